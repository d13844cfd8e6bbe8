#pragma once
// A hold on the start field whose answers the test gives as lambdas; one it left out does nothing
// (restore, cancel, confirm), keeps the gate closed, or knows no check.

#include "delivery/LiveDeliveryTypes.h"

#include <functional>
#include <memory>
#include <optional>

namespace zv::test {

class StartFieldHoldFake final : public live::StartFieldHold {
public:
    std::function<void(Restored)> onRestore;
    std::function<bool()> onGate;
    std::function<void()> onCancel;
    std::function<void(QString, QString, Confirmed)> onConfirm;
    std::function<std::optional<StartFieldCheck>()> onCheck;

    void restore(Restored done) override {
        if (onRestore)
            onRestore(std::move(done));
    }
    bool gate() override { return onGate && onGate(); }
    void cancel() override {
        if (onCancel)
            onCancel();
    }
    void confirm(QString prefix, QString rest, Confirmed done) override {
        if (onConfirm)
            onConfirm(std::move(prefix), std::move(rest), std::move(done));
    }
    std::optional<StartFieldCheck> check() override { return onCheck ? onCheck() : std::nullopt; }
};

} // namespace zv::test
