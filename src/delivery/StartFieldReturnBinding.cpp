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

class StartFieldReturnBinding::Hold final : public live::StartFieldHold {
public:
    explicit Hold(std::weak_ptr<StartFieldReturnBinding> binding) : binding_(std::move(binding)) {}

    void restore(Restored done) override {
        if (auto self = binding_.lock())
            self->tasks_.start(runRestore(binding_, std::move(done)));
        else if (done)
            done(false);
    }
    bool gate() override {
        auto self = binding_.lock();
        return self && self->return_->check();
    }
    void cancel() override {
        if (auto self = binding_.lock()) {
            self->return_->interruption()->raise();
            self->tasks_.cancel();
        }
    }
    // The text delivered before the return and the text delivered after it sit in different
    // places of the field, so each is confirmed on its own.
    void confirm(QString prefix, QString rest, Confirmed done) override {
        if (auto self = binding_.lock())
            self->tasks_.start(runConfirm(binding_, std::move(prefix), std::move(rest), std::move(done)));
        else if (done)
            done(false, false);
    }
    std::optional<StartFieldCheck> check() override {
        if (auto self = binding_.lock())
            return self->return_->lastCheck();
        return std::nullopt;
    }

private:
    std::weak_ptr<StartFieldReturnBinding> binding_;
};

std::shared_ptr<live::StartFieldHold> StartFieldReturnBinding::action() {
    return std::make_shared<Hold>(weak_from_this());
}

Task<void> StartFieldReturnBinding::runRestore(std::weak_ptr<StartFieldReturnBinding> weak,
                                               live::StartFieldHold::Restored done) {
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
                                               QString rest, live::StartFieldHold::Confirmed done) {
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
