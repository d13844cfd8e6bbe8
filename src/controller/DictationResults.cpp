// Where the final text of a dictation goes: dropped when no audio supports it, acted on as a
// text-module or edit command, handed to an agent capture or the answer panel, or delivered into
// the field and kept in the history. Also the assistant's answer and errors of a dictation.

#include "controller/DictationResults.h"

#include "controller/RecoveryOffers.h"
#include "controller/RescueFlow.h"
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

// Speech at this level or above was loud enough to be words the service missed.
constexpr double kSpeechLevelDb = -55.0;

} // namespace detail_DictationResults

DictationResults::DictationResults(const ControllerContext& context, CurrentDictation& current,
                                   const ControllerSteps& steps, ResultSteps& dictation,
                                   ReturnHoldWindow& returnHold, RescueFlow& rescue, RecoveryOffers& recovery)
    : ControllerPart(context, current), steps_(steps), dictation_(dictation), returnHold_(returnHold),
      rescue_(rescue), recovery_(recovery) {}

std::function<void(const QString&)> DictationResults::keptRecordingOffer() {
    return recovery_.keptRecordingOffer();
}

void DictationResults::handleSessionResult(const QString& text) {
    using namespace detail_DictationResults;
    if (!current().enabled)
        return;
    QString working = DictationMarkers::replace(text);
    const auto s = links().session.lock();
    const bool rescued = s && s->resultIsRescued();
    const bool resultIsPartial = s && s->resultIsPartial();
    const std::optional<PendingPartialCard> pending = rescue_.takePendingPartialCard();
    const std::optional<PendingPartialCard> partial = resultIsPartial ? pending : std::nullopt;
    const bool posthoc = std::exchange(current().run.pendingDiagPosthocS4, false);
    const std::optional<QString> tempURL = s ? s->lastAudioTempURL() : std::nullopt;

    // Only a capture that heard a signal backs a text; without one, a blocked microphone is the
    // likely reason and the session reports it with its own failure.
    const CaptureEvidence::Signal signal =
        s && s->captureStartRequested() ? s->captureSignal() : CaptureEvidence::Signal::noData;
    const bool backed = signal == CaptureEvidence::Signal::signal;
    if (!backed)
        if (const auto blocker = seams().audio.captureBlocker(); blocker && s)
            s->noteCaptureFailure(*blocker);

    const bool captureFailed = s && s->captureFailure();
    CaptureTiming timing;
    timing.unknown = true;
    if (s && dictation_.isPlainHoldKeyDictation()) {
        if (const auto t = s->captureTimings()) {
            timing.unknown = false;
            timing.recordedSeconds = t->recordingSeconds;
            timing.micLiveSeconds = t->liveSeconds;
            timing.speechDb = s->speechLevelDb();
        }
    }
    const auto kind = state_.captureNoticePolicy.decide(signal, !working.isEmpty(), captureFailed, timing);
    if (kind) {
        const bool hidden = (current().agentCapture && *kind == CaptureNoticePolicy::Notice::noText) ||
                            (s && s->aufnahmeFehlerLeise());
        if (!hidden)
            dictation_.reportCaptureProblem(*kind);
    }

    const auto discard = [this, &tempURL] {
        if (tempURL && links().history)
            links().history->audioStore().discardCapture(*tempURL);
    };

    // A text that no audio supports is never delivered.
    if (working.isEmpty() || !backed) {
        if (!working.isEmpty()) {
            ZVDiag::shared().log(
                DiagCategory::dictation, QStringLiteral("phantom_text_dropped"),
                {{QStringLiteral("len"), QString::number(fieldtext::graphemes(working).size())}});
            if (s)
                s->emitTerminalTelemetry(Outcome::failed, Reason::emptyResult, Kind::dictation);
        } else {
            ZVDiag::shared().count(TelemetryCounter::dictationEmptyResult);
        }
        if (posthoc)
            dictation_.uploadEmptyPosthocSegment();
        const std::optional<double> level = s ? s->speechLevelDb() : std::nullopt;
        const bool keep = s && s->captureTimings() && level && kind == CaptureNoticePolicy::Notice::noText &&
                          *level >= kSpeechLevelDb && !dictation_.liveTextModulesTaken();
        if (working.isEmpty() && backed && s && s->recordingEvidence(keep, keptRecordingOffer()))
            return;
        discard();
        return;
    }

    if (current().run.demoTriggerMissing) {
        current().run.demoTriggerMissing = false;
        discard();
        if (s)
            s->emitTerminalTelemetry(Outcome::failed, Reason::emptyResult, Kind::dictation);
        return;
    }

    if (auto command = std::exchange(current().run.textModuleCommand, std::nullopt)) {
        if (const auto* literal = std::get_if<TextModuleCommandCase::Literal>(&*command)) {
            working = literal->text;
        } else {
            if (tempURL)
                dictation_.discardDictationRecording(*tempURL);
            auto request = std::exchange(current().run.textModuleRequest, std::nullopt);
            dictation_.handleTextModuleCommand(*command, std::move(request));
            if (s)
                s->emitTerminalTelemetry(Outcome::success, std::nullopt, Kind::command);
            return;
        }
    }

    if (auto command = std::exchange(current().run.editCommand, std::nullopt)) {
        if (tempURL)
            dictation_.discardDictationRecording(*tempURL);
        // The command may wait for the field; its end is reported for this dictation only.
        const std::weak_ptr<DictationSession> weak = s;
        const std::optional<QUuid> dictationID = s ? s->currentDictationID() : std::nullopt;
        auto ended = [weak, dictationID](int answer) {
            const auto session = weak.lock();
            if (!session || session->currentDictationID() != dictationID)
                return;
            if (answer == 0)
                session->emitTerminalTelemetry(Outcome::success, std::nullopt, Kind::command);
            else
                session->emitTerminalTelemetry(
                    Outcome::failed, answer == 2 ? Reason::commandFieldUnclear : Reason::commandRefused,
                    Kind::command);
        };
        if (state_.runEditCommand)
            state_.runEditCommand(*command, std::move(ended));
        else
            ended(1);
        return;
    }

    if (current().agentCapture)
        return dictation_.finishAgentCapture(tempURL);
    if (current().outputMode == DictationOutputMode::panelLive)
        return dictation_.finishPanelLive(working, rescued, tempURL);
    dictation_.routeStandardResult(working, rescued, partial, tempURL, posthoc);
}

void DictationResults::handleSessionAnswer(const QString& text) {
    const auto s = links().session.lock();
    if (s && s->lastAudioTempURL() && links().history)
        links().history->audioStore().discardCapture(*s->lastAudioTempURL());
    seams().assistant.presentDictatedAnswer(text);
    dictation_.noteAssistantAnswer();
    if (s)
        s->emitTerminalTelemetry(TelemetryEvent::DictationOutcome::success, std::nullopt,
                                 TelemetryEvent::DictationKind::assistant);
}

void DictationResults::reportAssistantError(const APIError& error, const QString& message,
                                            const std::optional<QString>& token) {
    const auto s = links().session.lock();
    if (!error.isUnauthorized()) {
        if (s)
            s->setErrorMessage(message);
        return;
    }
    if (s) {
        s->setErrorMessage(
            QCoreApplication::translate("DictationController", "Sitzung abgelaufen. Bitte erneut anmelden."));
        s->emitTerminalTelemetry(TelemetryEvent::DictationOutcome::failed,
                                 TelemetryEvent::TerminalReason::session401,
                                 TelemetryEvent::DictationKind::assistant, std::nullopt, 401);
    }
    if (!token)
        return;
    QPointer<DictationResults> self(this);
    MainQueue::instance().post([self, token = *token] {
        if (self && self->links().store)
            self->links().store->handleUnauthorized(token);
    });
}

} // namespace zv
