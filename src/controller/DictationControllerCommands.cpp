// Commands the controller answers itself: text from the menu inserted at the focus.

#include "controller/DictationController.h"

#include "fields/FieldTextAccessor.h"
#include "foundation/Scheduler.h"
#include "stores/SettingsStore.h"
#include <QCoreApplication>

namespace zv::detail_DictationControllerCommands {

// The caller's own check of its target, asked right before the paste chord; none lets it through.
struct FunctionTargetCheck final : PasteTargetCheck {
    explicit FunctionTargetCheck(const std::function<bool()>& check) : check(check) {}
    bool stillTarget() const override { return !check || check(); }
    const std::function<bool()>& check;
};

} // namespace zv::detail_DictationControllerCommands

namespace zv {

void DictationController::insertText(const QString& text, bool markup) {
    using Outcome = TextInserter::Outcome;
    const Outcome outcome = insertAtFocus(text, markup, std::nullopt, {}, {});
    if (outcome == Outcome::pasted || outcome == Outcome::skipped)
        return;
    returnHold().closeAfterFailedDelivery(std::nullopt);
    std::optional<RunningApplication> app = seams().frontApp.frontmostOther();
    delivery().reportNotInserted(text, std::nullopt, markup,
                                 QCoreApplication::translate("DictationController", "Nicht eingefügt"),
                                 std::nullopt, std::nullopt, app);
}

TextInserter::Outcome DictationController::insertAtFocus(const QString& text, bool markup,
                                                         std::optional<TargetApplication> app,
                                                         std::function<bool()> targetCheck,
                                                         std::function<void()> failureContinuation) {
    using Outcome = TextInserter::Outcome;
    if (!steps().live->deliveringCoordinatorSerials().empty()) {
        logDiag(DiagCategory::insert, QStringLiteral("insert_refused"),
                {{QStringLiteral("reason"), QStringLiteral("live_delivery")}});
        return Outcome::recoveryRequiredClipboard;
    }
    if (isOwnInputPanelVisible()) {
        logDiag(DiagCategory::insert, QStringLiteral("insert_refused"),
                {{QStringLiteral("reason"), QStringLiteral("input_window")}});
        return Outcome::recoveryRequiredClipboard;
    }
    if (!links().inserter)
        return Outcome::recoveryRequiredNoTarget;
    TextInserter::Request request;
    request.text = text;
    request.markup = markup;
    const bool tester = links().settings && links().settings->testerUIActive();
    request.restoreClipboard = tester ? links().settings->restoreClipboardAfterPaste() : true;
    request.restoreDelay = tester ? links().settings->clipboardRestoreDelay() : 0.5;
    request.boundApplication = app;
    QPointer<DictationController> self(this);
    const int epoch = current_.insertCallbackEpoch;
    followNextPaste(*links().inserter, {.notFetched = [self, epoch, text, markup, failureContinuation](
                                                          std::optional<TargetApplication>) {
        if (!self || self->current_.insertCallbackEpoch != epoch)
            return;
        if (failureContinuation)
            return failureContinuation();
        self->delivery().reportNotInserted(
            text, std::nullopt, markup, QCoreApplication::translate("DictationController", "Nicht eingefügt"),
            std::nullopt, std::nullopt, std::nullopt);
    }});
    const detail_DictationControllerCommands::FunctionTargetCheck check(targetCheck);
    return links().inserter->insert(std::move(request), &check);
}

} // namespace zv
