// The end of a dictation's delivery: its one end-of-dictation record, the upload of delivery
// traces, the window in which Return presses wait for the text, the outcome of a paste, and what
// the user sees around a dictation until it is back at idle.

#include "controller/DictationDelivery.h"

#include "controller/DictationResults.h"
#include "controller/LiveDictationDriver.h"
#include "controller/RescueFlow.h"
#include "controller/ReturnHoldWindow.h"
#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryUploader.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "networking/APIClient.h"
#include "paste/TextInserter.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "text/DictationMarkers.h"
#include "text/InlineMarkupConverter.h"

#include <QCoreApplication>

namespace zv {

namespace detail_DictationDeliveryEnd {

using Outcome = TelemetryEvent::DictationOutcome;
using Reason = TelemetryEvent::TerminalReason;
using Degradation = TelemetryEvent::Degradation;
using Card = TelemetryEvent::CardCause;

TelemetryEvent::DeliveryDetail card(Card cause) {
    return {cause, std::nullopt, std::nullopt};
}

QString tr(const char* text) {
    return QCoreApplication::translate("DictationPipeline", text);
}

} // namespace detail_DictationDeliveryEnd

// ---- collaborators ----

DictationDelivery::DictationDelivery(const ControllerContext& context, DictationRuns& runs,
                                     LiveDictationDriver& live, ReturnHoldWindow& returnHold,
                                     RecoveryOffers& recovery)
    : ControllerPart(context, runs), live_(live), returnHold_(returnHold), recovery_(recovery) {}

void DictationDelivery::resolveOpenPasteOutcomes() {
    for (const auto& [id, latch] : std::map(state_.openPasteOutcomes))
        if (latch && !latch->result)
            latch->resolveUnknown();
}

void DictationDelivery::cancelRecorderHide() {
    if (state_.hideWork)
        state_.hideWork->cancel();
    state_.hideWork.reset();
}

void DictationDelivery::emptyOwnInsertStack() {
    editExecutor().clearInsertStack();
    seams().editing.clearOwnInsertStack();
}

// ---- end-of-dictation telemetry ----

void DictationDelivery::emitDeliveryEnd(const DictationEnding& ending, TextInserter::Outcome outcome,
                                        TelemetryEvent::DictationKind kind) {
    using namespace detail_DictationDeliveryEnd;
    const DictationEnding* s = &ending;
    using O = TextInserter::Outcome;
    switch (outcome) {
    case O::pasted:
        s->write(Outcome::success, std::nullopt, kind, std::nullopt, std::nullopt,
                 TelemetryEvent::DeliveryDetail{std::nullopt, std::nullopt,
                                                TelemetryEvent::DeliveryProof::unknown});
        return;
    case O::recoveryRequiredSecureTarget:
        s->write(Outcome::success, std::nullopt, kind, Degradation::clipboardOnly, std::nullopt,
                 card(Card::secure));
        return;
    case O::recoveryRequiredNoAccessibility:
        s->write(Outcome::success, std::nullopt, kind, Degradation::clipboardNoAx, std::nullopt,
                 card(Card::noAx));
        return;
    case O::skipped:
        s->write(Outcome::failed, Reason::insertFail, kind);
        return;
    case O::recoveryRequiredNoTarget:
        s->write(Outcome::success, std::nullopt, kind, Degradation::clipboardOnly, std::nullopt,
                 card(Card::noTarget));
        return;
    case O::recoveryRequiredClipboard:
        s->write(Outcome::success, std::nullopt, kind, Degradation::clipboardOnly, std::nullopt,
                 card(Card::clipboard));
        return;
    case O::recoveryRequiredTargetChanged:
        s->write(Outcome::success, std::nullopt, kind, Degradation::clipboardOnly, std::nullopt,
                 card(Card::appChanged));
        return;
    }
}

void DictationDelivery::emitDeliverySuccess(const DictationEnding& ending,
                                            TelemetryEvent::DictationKind kind) {
    ending.write(TelemetryEvent::DictationOutcome::success, std::nullopt, kind);
}

void DictationDelivery::emitLiveDeliveryEnd(const DictationEnding& ending, const LiveDeliverySummary& end) {
    using namespace detail_DictationDeliveryEnd;
    Outcome outcome = Outcome::success;
    std::optional<Reason> reason;
    std::optional<Degradation> degraded;
    if (end.webResult) {
        if (end.deliveryAbandoned) {
            outcome = Outcome::userAbort;
        } else {
            switch (*end.webResult) {
            case WebResult::delivered:
                break;
            case WebResult::unconfirmed:
                outcome = Outcome::failed;
                reason = Reason::startFieldUnconfirmed;
                break;
            case WebResult::failed:
                outcome = Outcome::failed;
                reason = Reason::insertFocusLost;
                break;
            }
        }
    } else {
        using E = live::EndReason;
        switch (end.endReason) {
        case E::normal:
            break;
        case E::focusLost:
            outcome = Outcome::failed;
            reason = Reason::insertFocusLost;
            break;
        case E::secureInput:
            degraded = Degradation::clipboardOnly;
            break;
        case E::fieldUnclear:
            outcome = Outcome::failed;
            reason = Reason::commandFieldUnclear;
            break;
        case E::noTarget:
        case E::targetUnclear:
        case E::notFetched:
            outcome = Outcome::failed;
            reason = Reason::insertFail;
            break;
        }
    }
    ending.write(outcome, reason, TelemetryEvent::DictationKind::dictation, degraded, std::nullopt,
                 end.detail);
}

DictationDelivery::DiagnosticsContext
DictationDelivery::diagnosticsContext(const std::optional<QString>& clientReference) const {
    if (clientReference.value_or(QString()).isEmpty() || !store().session())
        return {};
    const QString& token = store().session()->token;
    if (token.isEmpty())
        return {};
    return {*clientReference, token};
}

void DictationDelivery::uploadDiagSegments(const QList<DiagSegment>& segments, const QString& clientReference,
                                           const QString& token) {
    if (clientReference.isEmpty() || segments.isEmpty())
        return;
    QPointer<DictationDelivery> self(this);
    collaborators().api.uploadDiagTrace(clientReference, segments, token,
                                        [self, token](APIResult<void> answer) {
                                            if (answer || answer.error().kind != APIError::Kind::Unauthorized)
                                                return;
                                            if (self)
                                                self->store().handleUnauthorized(token);
                                        });
}

// ---- paste outcomes ----

void DictationDelivery::forgetPasteOutcome(std::uint64_t id) {
    state_.openPasteOutcomes.erase(id);
}

bool DictationDelivery::isRescueStartTargetUsable(const RescueStartTarget& target) {
    FieldTextAccessor* fx = &fields();
    if (fx->workspace().isTerminated(target.app))
        return false;
    if (target.pageGuard() == false)
        return false;
    return target.anchorGuard() != false;
}

bool DictationDelivery::prePasteGuard(const PasteHandlers& h) {
    DictationDelivery* c = h.delivery.data();
    if (!c)
        return false;
    if (h.replacement && h.replacement->selectionIsCurrent) {
        if (!h.replacement->selectionIsCurrent->holds() || anyOwnPanelIsKey(c->seams()))
            return false;
    }
    if (!h.startTarget)
        return true;
    return h.startTarget->isStillValid(c->fields().workspace());
}

bool DictationDelivery::RescueStartTarget::isFrontmost(Workspace& workspace) const {
    const auto front = workspace.frontmostApplication();
    return front && front->pid == app.pid;
}

bool DictationDelivery::RescueStartTarget::isStillValid(Workspace& workspace) const {
    if (workspace.isTerminated(app) || !isFrontmost(workspace))
        return false;
    if (pageGuard() == false)
        return false;
    if (anchorGuard() == false)
        return false;
    // The guards take time: the user may have switched away meanwhile.
    return isFrontmost(workspace);
}

void DictationDelivery::reportNotInserted(const QString& text, const std::optional<QString>& shownText,
                                          bool rich, const std::optional<QString>& title,
                                          const std::optional<QString>& detail,
                                          const std::optional<QUuid>& dictationID,
                                          std::optional<RunningApplication> app) {
    using detail_DictationDeliveryEnd::tr;
    returnHold_.closeAfterFailedDelivery(dictationID);
    // The text as the user reads it: without markup and without the service's punctuation markers.
    const QString shown =
        shownText ? *shownText
                  : DictationMarkers::replace(rich ? InlineMarkupConverter::plainText(text) : text);
    // "Einfügen" goes to the application the text was meant for; where nobody knows it, to the
    // one in front now.
    if (!app)
        app = seams().frontApp.frontmostOther();
    NotInsertedText t{text, shown, rich, std::nullopt, dictationID};
    if (app)
        t.target = TargetApplication{app->pid};
    seams().notices.post(notInsertedNotice(
        t, title.value_or(QCoreApplication::translate("DictationPipeline", "Nicht eingefügt")), detail));
}

NotificationEvent DictationDelivery::notInsertedNotice(const NotInsertedText& t, const QString& title,
                                                       const std::optional<QString>& detail) {
    NotificationEvent e = NotificationEvent::make(
        NotificationRootCause::insertUnconfirmed, NotificationSeverity::warning,
        NotificationLifecycle::actionRequired, NotificationUntilAction{}, ZVIcon::cursorText, title, detail);
    QPointer<DictationDelivery> self(this);
    NotificationAction::Perform insert = [self, t, title, id = e.id](std::function<void(bool)> done) {
        if (!self)
            return done(false);
        self->clickInsert(t.text, t.rich, t.target, [self, t, title, id, done](const ClickInsertion& click) {
            // Nothing could take the text: the notice says so and keeps the text for a next try
            // or a copy.
            if (click.refused && self) {
                NotificationEvent again = self->notInsertedNotice(
                    t, title,
                    QCoreApplication::translate("DictationPipeline",
                                                "Kein Ziel für den Text gefunden. Klicke in ein Textfeld "
                                                "und wähle dann noch einmal „Einfügen“ – oder „Kopieren“."));
                again.id = id;
                self->seams().notices.post(again);
            }
            done(click.outcome == TextInserter::Outcome::pasted);
        });
    };
    e.dictationID = t.dictationID;
    e.dataAtRisk = true;
    e.payload = NotificationBodyText{t.shown.trimmed()};
    e.actions =
        NotificationAction::insertAndCopy(t.shown, std::move(insert), collaborators().pasteboard.weak());
    e.historyTarget = NotificationHistoryTarget::selectiveList;
    return e;
}

void DictationDelivery::handlePasteNotConfirmed(const PasteHandlers& h,
                                                std::optional<TargetApplication> frontmost) {
    if (h.latch)
        h.latch->resolve(false);
    DictationDelivery* c = h.delivery.data();
    if (!c || c->runs().insertCallbackEpoch() != h.epoch)
        return;
    c->emptyOwnInsertStack();
    c->returnHold_.closeAfterFailedDelivery(h.dictationID);
    if (!h.replacement) {
        std::optional<RunningApplication> app;
        if (frontmost) {
            app = RunningApplication{};
            app->pid = frontmost->pid;
        }
        // The notice offers the text as the user saw it; "Einfügen" repeats the paste as it was.
        c->reportNotInserted(h.text, h.displayText, h.rich, std::nullopt, std::nullopt, h.dictationID, app);
        return;
    }
    if (c->context().published().phase() != DictationSession::Phase::idle &&
        c->current().dictationID() != h.dictationID) {
        c->state_.deferredAssistantFallback = h.replacement;
        return;
    }
    if (c->seams().assistant.deliverAnswer(*h.replacement))
        Q_EMIT c->assistantResultShown();
}

void DictationDelivery::handleLatePasteConfirmation(const PasteHandlers& h) {
    DictationDelivery* c = h.delivery.data();
    if (!c || c->runs().insertCallbackEpoch() != h.epoch || !h.replacement)
        return;
    if (c->state_.deferredAssistantFallback &&
        c->state_.deferredAssistantFallback->sameAnswer(*h.replacement)) {
        c->state_.deferredAssistantFallback.reset();
        return;
    }
    c->seams().assistant.withdrawFallbackPanel(*h.replacement);
}

void DictationDelivery::handlePasteConfirmed(const PasteHandlers& h) {
    if (h.latch)
        h.latch->resolve(true);
    DictationDelivery* c = h.delivery.data();
    if (!c || c->runs().insertCallbackEpoch() != h.epoch)
        return;
    if (h.replacement)
        c->seams().assistant.confirmCursorPaste(*h.replacement);
    if (h.partialCard)
        Q_EMIT c->partlyDelivered(*h.partialCard);
}

// ---- indicators and the return to idle ----

namespace detail_DictationDeliveryEnd {
// How long the recorder stays to let its line be read.
constexpr auto kErrorLineHold = std::chrono::milliseconds(1600);
constexpr auto kNoticeLineHold = std::chrono::milliseconds(4000);
} // namespace detail_DictationDeliveryEnd

void DictationDelivery::scheduleRecorderHide() {
    using namespace detail_DictationDeliveryEnd;
    if (state_.hideWork) {
        state_.hideWork->cancel();
        state_.hideWork.reset();
    }
    DictationSession& s = session();
    if ((!s.errorMessage() && !s.noticeMessage())) {
        seams().panels.hideRecorder();
        return;
    }
    QPointer<DictationDelivery> self(this);
    state_.hideWork = Scheduler::current().after(
        MainQueue::instance(), s.noticeMessage() ? kNoticeLineHold : kErrorLineHold, [self] {
            if (self)
                self->seams().panels.hideRecorder();
        });
}

void DictationDelivery::showIndicator(DictationSession::Phase phase) {
    using P = DictationSession::Phase;
    using A = AnswerLiveDictation;
    if (state_.hideWork) {
        state_.hideWork->cancel();
        state_.hideWork.reset();
    }
    if (phase == P::rescuing) {
        Q_EMIT rescueIndicatorLatched();
        Q_EMIT livePillHidden();
        if (const auto state = seams().assistant.answerLiveDictation(); state && *state != A::idle)
            seams().assistant.setAnswerLiveDictation(A::idle);
        if (current().assistantStage() && seams().assistant.answerPanelHasContent() == false)
            seams().assistant.hideAnswerPanel();
        if (current().cursorStage())
            seams().assistant.endCursorSession(false);
        seams().panels.showRecorder();
        return;
    }
    if (current().agentCapture())
        return;
    if (current().outputMode() != DictationOutputMode::panelLive) {
        if (current().cursorStage()) {
            seams().assistant.setCursorBadge(phase == P::connecting || phase == P::recording
                                                 ? CursorBadge::listening
                                                 : CursorBadge::thinking);
            return;
        }
        if (!current().assistantStage()) {
            if (current().outputMode() == DictationOutputMode::standard) {
                seams().panels.showRecorder();
            } else if (current().record().rescueUILatch) {
                Q_EMIT livePillHidden();
            } else {
                Q_EMIT livePillShown();
            }
            return;
        }
    }
    const std::optional<A> state = seams().assistant.answerLiveDictation();
    if (!state)
        return;
    if (phase == P::recording) {
        if (*state != A::idle)
            seams().assistant.setAnswerLiveDictation(A::recording);
    } else if (phase != P::connecting && *state == A::recording) {
        seams().assistant.setAnswerLiveDictation(A::connecting);
    }
}

void DictationDelivery::clearTelemetryContext() {
    if (TelemetryUploader* uploader = TelemetryUploader::shared())
        uploader->setDictationActive(false);
    TelemetryContext& context = TelemetryContext::shared();
    context.setMode(std::nullopt);
    context.setTargetCategory(std::nullopt);
    context.setLanguage(std::nullopt);
    context.setModule(std::nullopt);
}

void DictationDelivery::finishIdle() {
    using A = AnswerLiveDictation;
    clearTelemetryContext();
    if (TelemetryUploader* uploader = TelemetryUploader::shared())
        uploader->flush(ControllerPart::context().sessionToken());
    Q_EMIT livePillHidden();
    if (const auto state = seams().assistant.answerLiveDictation(); state && *state != A::idle)
        seams().assistant.setAnswerLiveDictation(A::idle);
    if (live_.coordinator() && !live_.coordinator()->hasFinished())
        live_.coordinator()->cancel(false);
    DictationSession& s = session();
    if ((deliversLive(current().outputMode()) ||
         current().outputMode() == DictationOutputMode::liveCollection || current().agentCapture() ||
         current().assistantStage() || current().cursorStage()) &&
        (s.errorMessage() || s.noticeMessage()))
        seams().panels.showRecorder();
    if (current().cursorStage())
        seams().assistant.endCursorSession(true);
    const bool assistantStage = current().assistantStage();
    seams().assistant.resetStageFlags();
    Q_EMIT assistantStagesEnded();
    if (assistantStage && seams().assistant.endCaptureStage()) {
        seams().assistant.clearTransientState();
        if (seams().assistant.answerPanelHasContent() == false)
            seams().assistant.hideAnswerPanel();
    }
    if (auto fallback = std::exchange(state_.deferredAssistantFallback, std::nullopt))
        if (seams().assistant.deliverAnswer(*fallback))
            Q_EMIT assistantResultShown();
    seams().agentMode.flushPendingCapture();
    scheduleRecorderHide();
}

} // namespace zv
