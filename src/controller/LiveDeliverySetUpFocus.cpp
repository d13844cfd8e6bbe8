// Live delivery's hold on its field: bringing the start field (or the anchored field) back before
// a paste, confirming afterwards that the text arrived, sending the focus back to where the user
// was, pasting each block, and telling the user about text that could not be delivered.

#include "controller/LiveDeliverySetUp.h"

#include "controller/DictationDelivery.h"
#include "controller/FieldAnchoring.h"
#include "controller/LiveDictationDriver.h"
#include "session/DictationSession.h"

#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/MainQueue.h"
#include "stores/SettingsStore.h"
#include "text/DictationMarkers.h"

#include <QCoreApplication>
#include <QPointer>

namespace zv {

namespace detail_LiveDeliverySetUpFocus {

void logInsert(const QString& event, const DiagFields& fields = {}) {
    ZVDiag::shared().log(DiagCategory::insert, event, fields);
}

live::PasteStart pasteStartFor(TextInserter::Outcome outcome) {
    using R = live::EndReason;
    switch (outcome) {
    case TextInserter::Outcome::pasted:
        return live::PasteStart::postedNow();
    case TextInserter::Outcome::recoveryRequiredSecureTarget:
        return live::PasteStart::refused(R::secureInput);
    case TextInserter::Outcome::recoveryRequiredNoAccessibility:
    case TextInserter::Outcome::recoveryRequiredClipboard:
        return live::PasteStart::refused(R::targetUnclear);
    case TextInserter::Outcome::skipped:
    case TextInserter::Outcome::recoveryRequiredNoTarget:
        return live::PasteStart::refused(R::noTarget);
    case TextInserter::Outcome::recoveryRequiredTargetChanged:
        return live::PasteStart::refused(R::focusLost);
    }
    return live::PasteStart::refused(R::targetUnclear);
}

std::optional<QUuid> uuidOf(const std::optional<QString>& id) {
    if (!id)
        return std::nullopt;
    const QUuid uuid(*id);
    return uuid.isNull() ? std::nullopt : std::optional(uuid);
}

// A completion may let go of the restore, leaving this frame the last owner: freed here, its task
// scope would destroy the very frame that is still running. It goes once the frame has ended.
void keepUntilFrameEnds(std::shared_ptr<LiveDeliverySetUp::RestoreTask> restore) {
    MainQueue::instance().post([restore = std::move(restore)] {});
}

} // namespace detail_LiveDeliverySetUpFocus

void LiveDeliverySetUp::restoreStartField(std::shared_ptr<RestoreTask> restore,
                                          live::StartFieldHold::Restored completion) {
    if (!restore)
        return completion(false);
    const bool focusReturn =
        restore->anchor && settings().testerUIActive() && settings().testerAnchorFocusReturn();
    restore->task.start(runRestore(QPointer<LiveDeliverySetUp>(this), restore, std::move(completion),
                                   runs().insertCallbackEpoch(), focusReturn));
}

Task<> LiveDeliverySetUp::runRestore(QPointer<LiveDeliverySetUp> self, std::weak_ptr<RestoreTask> weak,
                                     live::StartFieldHold::Restored completion, int epoch, bool focusReturn) {
    using namespace detail_LiveDeliverySetUpFocus;
    StartFieldReturn* startField = nullptr;
    FieldTextAccessor* fields = nullptr;
    if (auto r = weak.lock()) {
        startField = r->startFieldReturn.get();
        r->restoring = true;
        r->focusReturn.reset();
    }
    if (!startField || !self)
        co_return;
    fields = &self->fx();
    // Where the user is now, to send the focus back there once the anchored field has the text.
    if (focusReturn) {
        auto capture = AnchorFocusReturn::capture(fields);
        auto captured = co_await std::move(capture);
        if (auto r = weak.lock())
            r->focusReturn = std::move(captured);
    }
    auto perform = startField->perform(true);
    const bool restored = co_await std::move(perform);
    auto r = weak.lock();
    if (!r)
        co_return;
    r->restoring = false;
    const bool current = self && self->runs().insertCallbackEpoch() == epoch;
    const bool ok = restored && current;
    logInsert(ok ? QStringLiteral("start_field_restored") : QStringLiteral("start_field_restore_failed"),
              {{QStringLiteral("check"), zv::toRaw(startField->lastCheck())},
               {QStringLiteral("stage"), StartFieldReturn::toRaw(startField->stage())}});
    if (!restored && self && r->anchor && r->anchor->invalidation()->latched() &&
        self->anchoring_.fieldAnchor() == r->anchor)
        self->anchoring_.releaseFieldAnchor(AnchorReleaseReason::lost, true);
    if (completion)
        completion(ok);
    keepUntilFrameEnds(std::move(r));
}

void LiveDeliverySetUp::confirmStartFieldDelivery(std::shared_ptr<RestoreTask> restore, QString prefix,
                                                  QString rest, live::StartFieldHold::Confirmed completion) {
    if (!restore)
        return completion(false, false);
    restore->task.start(runConfirm(QPointer<LiveDeliverySetUp>(this), restore, std::move(prefix),
                                   std::move(rest), std::move(completion)));
}

Task<> LiveDeliverySetUp::runConfirm(QPointer<LiveDeliverySetUp> self, std::weak_ptr<RestoreTask> weak,
                                     QString prefix, QString rest,
                                     live::StartFieldHold::Confirmed completion) {
    using namespace detail_LiveDeliverySetUpFocus;
    StartFieldReturn* startField = nullptr;
    if (auto r = weak.lock())
        startField = r->startFieldReturn.get();
    if (!startField)
        co_return;
    auto confirm = startField->confirmDelivery(std::move(prefix), std::move(rest));
    const auto [prefixOK, restOK] = co_await std::move(confirm);
    auto r = weak.lock();
    if (!r)
        co_return;
    if (prefixOK && restOK && r->focusReturn) {
        const std::shared_ptr<AnchorFocusReturn> back = std::exchange(r->focusReturn, nullptr);
        // A paste promise that the field has not fetched yet would be pasted where the focus goes.
        bool pasteOpen = false;
        if (self) {
            const auto& promise = self->inserter().pendingPromise();
            pasteOpen =
                promise && !promise->didFetch() && (!promise->timedOut() || self->progress_.pasteGraceOpen());
        }
        AnchorFocusReturn::Outcome outcome = AnchorFocusReturn::Outcome::pasteOpen;
        if (!pasteOpen && self) {
            const int epoch = self->runs().insertCallbackEpoch();
            auto ownerEpoch = [self]() -> std::optional<std::uint64_t> {
                if (!self)
                    return std::nullopt;
                return std::uint64_t(self->runs().insertCallbackEpoch());
            };
            auto run = back->run(r->focusRevoked, std::move(ownerEpoch), std::uint64_t(epoch));
            outcome = co_await std::move(run);
        }
        logInsert(QStringLiteral("anchor_focus_return"),
                  {{QStringLiteral("outcome"), AnchorFocusReturn::toRaw(outcome)}});
    }
    if (completion)
        completion(prefixOK, restOK);
    keepUntilFrameEnds(std::move(r));
}

live::PasteStart LiveDeliverySetUp::pasteLiveBlock(std::uint64_t serial, int epoch, const QString& text,
                                                   bool rich, std::shared_ptr<PasteWatch> watch,
                                                   std::optional<QString> dictationID) {
    using namespace detail_LiveDeliverySetUpFocus;
    const auto coordinator = live_.liveCoordinator(serial);
    if (!coordinator || runs().insertCallbackEpoch() != epoch)
        return live::PasteStart::refused(live::EndReason::targetUnclear);
    if (anyOwnInputPanelVisible(seams())) {
        logInsert(QStringLiteral("insert_refused"),
                  {{QStringLiteral("reason"), QStringLiteral("input_window")}});
        return live::PasteStart::refused(live::EndReason::targetUnclear);
    }
    TextInserter::Request request;
    request.text = text;
    request.markup = rich;
    request.dictationID = dictationID;
    request.restoreClipboard = settings().effectiveRestoreClipboardAfterPaste();
    request.restoreDelay = settings().effectiveClipboardRestoreDelay();
    QPointer<LiveDeliverySetUp> self(this);
    std::optional<TargetApplication> target;
    if (coordinator->target())
        target = TargetApplication{coordinator->target()->app.pid};
    PasteAttempt& paste = inserter().nextPaste();
    QObject::connect(&paste, &PasteAttempt::fetched, &paste, [self, epoch, watch] {
        if (self && self->runs().insertCallbackEpoch() == epoch && watch)
            watch->fetched();
    });
    QObject::connect(&paste, &PasteAttempt::notFetched, &paste,
                     [self, serial, epoch, watch, dictationID, target] {
                         if (self)
                             self->confirmPasteOutcome(serial, epoch, watch, dictationID, target);
                     });
    return pasteStartFor(inserter().insert(std::move(request)));
}

void LiveDeliverySetUp::confirmPasteOutcome(std::uint64_t serial, int epoch,
                                            const std::shared_ptr<PasteWatch>& watch,
                                            const std::optional<QString>& dictationID,
                                            std::optional<TargetApplication> target) {
    using namespace detail_LiveDeliverySetUpFocus;
    const auto coordinator = live_.liveCoordinator(serial);
    if (!coordinator || runs().insertCallbackEpoch() != epoch)
        return;
    const std::optional<live::HandBack> rescue = watch ? watch->notFetched() : std::nullopt;
    if (!rescue)
        return;
    const QString& text = rescue->text;
    std::optional<QString> title;
    std::optional<QString> detail;
    if (rescue->someUnconfirmed) {
        title = QCoreApplication::translate("DictationPipeline", "Einfügen nicht bestätigt");
        detail = QCoreApplication::translate("DictationPipeline", "Prüfe, ob der Text im Feld steht.");
    }
    std::optional<RunningApplication> app;
    if (target) {
        app = RunningApplication{};
        app->pid = target->pid;
    }
    delivery_.reportNotInserted(text, DictationMarkers::replace(text), false, title, detail,
                                uuidOf(dictationID), app);
}

void LiveDeliverySetUp::reportLateRescue(int epoch, const QString& text, bool unconfirmed,
                                         bool anchorInvolved, const std::shared_ptr<FieldAnchor>& anchor,
                                         const std::optional<QString>& dictationID) {
    using namespace detail_LiveDeliverySetUpFocus;
    if (runs().insertCallbackEpoch() != epoch)
        return;
    if (anchor && anchor->invalidation()->latched() && anchoring_.fieldAnchor() == anchor)
        anchoring_.releaseFieldAnchor(AnchorReleaseReason::lost, true);
    const auto [title, detail] =
        DictationDelivery::pasteOutcomeNoticeText(unconfirmed, anchorInvolved, false);
    delivery_.reportNotInserted(text, DictationMarkers::replace(text), false, title, detail,
                                uuidOf(dictationID), std::nullopt);
}

} // namespace zv
