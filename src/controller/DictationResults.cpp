// Where the final text of a dictation goes: dropped when no audio supports it, acted on as a
// text-module or edit command, handed to an agent capture or the answer panel, or delivered into
// the field and kept in the history. Also the assistant's answer and errors of a dictation.

#include "controller/DictationResults.h"
#include "controller/AdmissionStage.h"
#include "controller/LiveDictationDriver.h"

#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
#include "controller/ResultRouting.h"
#include "diagnostics/ZVDiag.h"
#include "fields/InsertionTarget.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "history/AudioFileStore.h"
#include "history/DictationRecoveryStore.h"
#include "history/HistoryStore.h"
#include "networking/APIError.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "text/DictationMarkers.h"

#include <QCoreApplication>

namespace zv {

namespace detail_DictationResults {

using Outcome = TelemetryEvent::DictationOutcome;
using Reason = TelemetryEvent::TerminalReason;
using Kind = TelemetryEvent::DictationKind;

} // namespace detail_DictationResults

DictationResults::DictationResults(const ControllerContext& context, DictationRuns& runs, ResultPeers peers,
                                   ReturnHoldWindow& returnHold, RescueFlow& rescue, RecoveryOffers& recovery)
    : ControllerPart(context, runs), peers_(peers), returnHold_(returnHold), rescue_(rescue),
      recovery_(recovery), writes_(runs) {
    connect(&context.published(), &PublishedDictation::processingCancelled, this,
            &DictationResults::cancelProcessing);
    installResultCallbacks();
    installTextModuleCallbacks();
}

void DictationResults::runEditCommand(const EditCommandRequest& request, std::function<void(int)> done) {
    if (!state_.runsEditCommands)
        return done(1);
    peers_.commands.runHeldCommand(
        request.action, request.arguments, [done = std::move(done)](HeldCommandResult result) {
            done(result == HeldCommandResult::executed ? 0 : result == HeldCommandResult::refused ? 1 : 2);
        });
}

std::shared_ptr<KeptRecordingOffer> DictationResults::keptRecordingOffer() {
    return recovery_.keptRecordingOffer();
}

void DictationResults::handleSessionFinished(const DictationResult& result) {
    state_.finished = State::Finished{result.dictationID, result.ending};
    if (result.kind == DictationResult::Kind::answer)
        return handleSessionAnswer(result);
    if (wantsProcessing(result))
        return startProcessing(result);
    handleSessionResult(result);
}

bool DictationResults::wantsProcessing(const DictationResult& result) {
    // Only a capture that heard speech has a text worth processing.
    if (result.signal != CaptureEvidence::Signal::signal)
        return false;
    // A rescued text is asked about even when empty: only an assistant request runs again.
    if (result.rescued) {
        const bool wants = decideProcessing(result);
        return !result.text.isEmpty() && wants;
    }
    return !result.text.isEmpty() && decideProcessing(result);
}

void DictationResults::startProcessing(const DictationResult& result) {
    auto cancelled = std::make_shared<bool>(false);
    state_.processing = State::Processing{result, cancelled, std::nullopt, std::nullopt};
    context().published().startProcessing();
    // An outcome that arrives later on the main thread (the service's answer) is taken at once;
    // one given while processResult still runs waits for the call to return.
    auto calling = std::make_shared<bool>(true);
    QPointer<DictationResults> self(this);
    processResult(result, cancelled, [self, cancelled, calling](DictationProcessOutcome outcome) {
        if (!*calling && MainQueue::instance().isCurrent()) {
            if (self)
                self->processOutcome(outcome, cancelled);
            return;
        }
        MainQueue::instance().post([self, cancelled, outcome] {
            if (self)
                self->processOutcome(outcome, cancelled);
        });
    });
    *calling = false;
}

DictationEnding DictationResults::processedEnding(const DictationResult& result) const {
    const auto& p = state_.processing;
    return result.ending.processed(context().published().phase() == DictationSession::Phase::assisting,
                                   p ? p->cleanupStartedAt : std::nullopt,
                                   p ? p->cleanupFinishedAt : std::nullopt);
}

void DictationResults::processOutcome(const DictationProcessOutcome& processed,
                                      const std::shared_ptr<bool>& cancelled) {
    using namespace detail_DictationResults;
    if (*cancelled || !state_.processing || state_.processing->cancelled != cancelled)
        return;
    DictationResult result = state_.processing->result;
    result.ending = processedEnding(result);
    if (const auto* insert = std::get_if<ProcessOutcome::Insert>(&processed)) {
        result.text = insert->text;
        context().published().publishProcessedResult(insert->text);
        handleSessionResult(result);
    } else if (const auto* answer = std::get_if<ProcessOutcome::Answer>(&processed)) {
        result.kind = DictationResult::Kind::answer;
        result.text = answer->text;
        handleSessionAnswer(result);
    } else {
        if (result.audioFile)
            history().audioStore().discardCapture(*result.audioFile);
        if (const auto* failed = std::get_if<ProcessOutcome::AssistantFailed>(&processed))
            result.ending.write(Outcome::failed, Reason::assistantFail, Kind::assistant, std::nullopt,
                                failed->serverCode);
        else if (std::holds_alternative<ProcessOutcome::AssistantAbandoned>(processed))
            result.ending.write(Outcome::userAbort, std::nullopt, Kind::assistant, std::nullopt, std::nullopt,
                                std::nullopt, std::nullopt, TelemetryEvent::AbortSource::assistantDropped);
        else
            reportEmptyProcessing(result);
    }
    state_.processing.reset();
    context().published().endProcessing();
}

void DictationResults::reportEmptyProcessing(const DictationResult& result) {
    using namespace detail_DictationResults;
    // An epoch dictation whose question to the assistant came out empty asked nothing.
    if (result.assistantSuffix && result.assistantSuffix->trimmed().isEmpty()) {
        result.ending.write(Outcome::userAbort, std::nullopt, Kind::assistant, std::nullopt, std::nullopt,
                            std::nullopt, std::nullopt, TelemetryEvent::AbortSource::noQuestion);
        return;
    }
    result.ending.write(Outcome::failed, Reason::emptyResult);
}

void DictationResults::cancelProcessing(TelemetryEvent::AbortSource source) {
    if (!state_.processing)
        return;
    const DictationEnding ending = processedEnding(state_.processing->result);
    ending.writeCancel(source, ending.cancelKind());
    *state_.processing->cancelled = true;
    state_.processing.reset();
}

void DictationResults::handleSessionResult(const DictationResult& result) {
    using namespace detail_DictationResults;
    if (!runs().enabled())
        return;
    const std::optional<PendingPartialCard> pending = rescue_.takePendingPartialCard();
    const std::optional<PendingPartialCard> partial = result.partial ? pending : std::nullopt;

    // Only a capture that heard a signal backs a text; without one, a blocked microphone is the
    // likely reason.
    const bool backed = backedByAudio(result);
    const bool captureFailed = result.captureFailure || (!backed && session().captureBlocker().has_value());
    CaptureTiming timing;
    timing.unknown = true;
    if (peers_.starts.isPlainHoldKeyDictation()) {
        if (const auto& t = result.timings) {
            timing.unknown = false;
            timing.recordedSeconds = t->recordingSeconds;
            timing.micLiveSeconds = t->liveSeconds;
            timing.speechDb = result.speechLevelDb;
        }
    }
    const QString working = deliveredText(result);
    const auto kind =
        state_.captureNoticePolicy.decide(result.signal, !working.isEmpty(), captureFailed, timing);
    if (kind) {
        const bool hidden = (current().agentCapture() && *kind == CaptureNoticePolicy::Notice::noText) ||
                            result.quietCaptureFailures;
        if (!hidden)
            Q_EMIT captureProblemFound(*kind);
    }

    const DeliveryPlan plan =
        route(result, outcome(),
              {current().agentCapture(), current().outputMode(), peers_.live.liveTextModulesTaken(), kind});
    takeFromRun(outcome(), plan);
    carryOut(plan, result, partial);
}

void DictationResults::carryOut(const DeliveryPlan& plan, const DictationResult& result,
                                const std::optional<PendingPartialCard>& partial) {
    using namespace detail_DictationResults;
    const std::optional<QString>& tempURL = result.audioFile;
    const DictationEnding& ending = result.ending;
    const auto discard = [this, &tempURL] {
        if (tempURL)
            history().audioStore().discardCapture(*tempURL);
    };

    if (const auto* drop = std::get_if<DeliveryStep::Drop>(&plan.step)) {
        if (drop->phantom) {
            ZVDiag::shared().log(DiagCategory::dictation, QStringLiteral("phantom_text_dropped"),
                                 {{QStringLiteral("len"),
                                   QString::number(fieldtext::graphemes(deliveredText(result)).size())}});
            ending.write(Outcome::failed, Reason::emptyResult, Kind::dictation);
        } else {
            ZVDiag::shared().count(TelemetryCounter::dictationEmptyResult);
        }
        if (drop->uploadPosthoc)
            Q_EMIT emptyPosthocSegmentDue(result.diagClientRef);
        if (drop->offerRecording && result.recording.keepForOffer(drop->keep, keptRecordingOffer()))
            return;
        return discard();
    }
    if (std::holds_alternative<DeliveryStep::DemoTriggerMissing>(plan.step)) {
        discard();
        ending.write(Outcome::failed, Reason::emptyResult, Kind::dictation);
        return;
    }
    if (const auto* module = std::get_if<DeliveryStep::TextModule>(&plan.step)) {
        if (tempURL)
            Q_EMIT recordingDiscarded(*tempURL, result.recording);
        Q_EMIT textModuleCommanded(module->command, module->request);
        ending.write(Outcome::success, std::nullopt, Kind::command);
        return;
    }
    if (const auto* edit = std::get_if<DeliveryStep::EditCommand>(&plan.step)) {
        if (tempURL)
            Q_EMIT recordingDiscarded(*tempURL, result.recording);
        // The command may wait for the field; its end is this dictation's.
        auto ended = [ending](int answer) {
            if (answer == 0)
                ending.write(Outcome::success, std::nullopt, Kind::command);
            else
                ending.write(Outcome::failed,
                             answer == 2 ? Reason::commandFieldUnclear : Reason::commandRefused,
                             Kind::command);
        };
        runEditCommand(edit->command, std::move(ended));
        return;
    }
    if (std::holds_alternative<DeliveryStep::AgentCapture>(plan.step)) {
        peers_.delivery.finishAgentCapture(result);
        return;
    }
    if (const auto* panel = std::get_if<DeliveryStep::PanelLive>(&plan.step)) {
        peers_.delivery.finishPanelLive(result, panel->text);
        return;
    }
    const auto& standard = std::get<DeliveryStep::Standard>(plan.step);
    peers_.delivery.routeStandardResult(result, standard.text, partial, standard.posthoc);
}

void DictationResults::handleSessionAnswer(const DictationResult& result) {
    if (result.audioFile)
        history().audioStore().discardCapture(*result.audioFile);
    seams().assistant.presentDictatedAnswer(result.text);
    Q_EMIT assistantAnswered();
    result.ending.write(TelemetryEvent::DictationOutcome::success, std::nullopt,
                        TelemetryEvent::DictationKind::assistant);
}

void DictationResults::reportAssistantError(const APIError& error, const QString& message,
                                            const std::optional<QString>& token) {
    DictationSession& s = session();
    if (!error.isUnauthorized()) {
        s.setErrorMessage(message);
        return;
    }
    s.setErrorMessage(
        QCoreApplication::translate("DictationPipeline", "Sitzung abgelaufen. Bitte erneut anmelden."));
    // While the text is processed its end is the processing's to write; once the run's
    // dictation handed on its result, the end record it came with; while it still records,
    // its capture's.
    if (state_.processing)
        processedEnding(state_.processing->result)
            .write(TelemetryEvent::DictationOutcome::failed, TelemetryEvent::TerminalReason::session401,
                   TelemetryEvent::DictationKind::assistant, std::nullopt, 401);
    else if (state_.finished && state_.finished->dictationID == current().dictationID())
        state_.finished->ending.write(TelemetryEvent::DictationOutcome::failed,
                                      TelemetryEvent::TerminalReason::session401,
                                      TelemetryEvent::DictationKind::assistant, std::nullopt, 401);
    else
        s.emitTerminalTelemetry(TelemetryEvent::DictationOutcome::failed,
                                TelemetryEvent::TerminalReason::session401,
                                TelemetryEvent::DictationKind::assistant, std::nullopt, 401);
    if (!token)
        return;
    QPointer<DictationResults> self(this);
    MainQueue::instance().post([self, token = *token] {
        if (self)
            self->store().handleUnauthorized(token);
    });
}

} // namespace zv
