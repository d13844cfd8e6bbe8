#include "delivery/StartFieldReturnBinding.h"

#include "diagnostics/ZVDiag.h"

namespace zv {

std::shared_ptr<StartFieldReturnBinding>
StartFieldReturnBinding::create(std::unique_ptr<StartFieldReturn> startFieldReturn) {
    return std::shared_ptr<StartFieldReturnBinding>(new StartFieldReturnBinding(std::move(startFieldReturn)));
}

StartFieldReturnBinding::StartFieldReturnBinding(std::unique_ptr<StartFieldReturn> startFieldReturn)
    : return_(std::move(startFieldReturn)) {}

StartFieldReturnBinding::~StartFieldReturnBinding() = default;

live::StartFieldReturnAction StartFieldReturnBinding::action() {
    std::weak_ptr<StartFieldReturnBinding> weak = weak_from_this();
    live::StartFieldReturnAction a;
    a.restore = [weak](std::function<void(bool)> done) {
        if (auto self = weak.lock())
            self->tasks_.start(runRestore(weak, std::move(done)));
        else if (done)
            done(false);
    };
    a.gate = [weak] {
        auto self = weak.lock();
        return self && self->return_->check();
    };
    a.cancel = [weak] {
        if (auto self = weak.lock()) {
            self->return_->interruption()->raise();
            self->tasks_.cancel();
        }
    };
    // The text delivered before the return and the text delivered after it sit in different
    // places of the field, so each is confirmed on its own.
    a.confirm = [weak](QString prefix, QString rest, std::function<void(bool, bool)> done) {
        if (auto self = weak.lock())
            self->tasks_.start(runConfirm(weak, std::move(prefix), std::move(rest), std::move(done)));
        else if (done)
            done(false, false);
    };
    a.check = [weak]() -> std::optional<StartFieldCheck> {
        if (auto self = weak.lock())
            return self->return_->lastCheck();
        return std::nullopt;
    };
    return a;
}

Task<void> StartFieldReturnBinding::runRestore(std::weak_ptr<StartFieldReturnBinding> weak,
                                               std::function<void(bool)> done) {
    StartFieldReturn* startField = nullptr;
    if (auto self = weak.lock())
        startField = self->return_.get();
    if (!startField)
        co_return;
    // The frame belongs to the binding's scope, which frees it unresumed when the binding goes, so
    // the raw pointer stays valid whenever the frame resumes.
    const bool restored = co_await startField->perform(true);
    ZVDiag::shared().log(DiagCategory::insert,
                         restored ? QStringLiteral("start_field_restored")
                                  : QStringLiteral("start_field_restore_failed"),
                         {{QStringLiteral("check"), toRaw(startField->lastCheck())},
                          {QStringLiteral("stage"), StartFieldReturn::toRaw(startField->stage())}});
    if (done)
        done(restored);
}

Task<void> StartFieldReturnBinding::runConfirm(std::weak_ptr<StartFieldReturnBinding> weak, QString prefix,
                                               QString rest, std::function<void(bool, bool)> done) {
    StartFieldReturn* startField = nullptr;
    if (auto self = weak.lock())
        startField = self->return_.get();
    if (!startField)
        co_return;
    const auto [prefixOK, restOK] = co_await startField->confirmDelivery(std::move(prefix), std::move(rest));
    if (done)
        done(prefixOK, restOK);
}

} // namespace zv
