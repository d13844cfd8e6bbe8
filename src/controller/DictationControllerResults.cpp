// Where the final text of a dictation goes: dropped when no audio supports it, acted on as a
// text-module or edit command, handed to an agent capture or the answer panel, or delivered into
// the field and kept in the history. Also the assistant's answer and errors of a dictation.

#include "controller/DictationController.h"

#include "delivery/DirectDictationCoordinator.h"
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
#include "stream/DictationMarkers.h"
#include "text/InlineMarkupConverter.h"

#include <QCoreApplication>

namespace zv {

namespace detail_DictationControllerResults {

using Outcome = TelemetryEvent::DictationOutcome;
using Reason = TelemetryEvent::TerminalReason;
using Kind = TelemetryEvent::DictationKind;

// Speech at this level or above was loud enough to be words the service missed.
constexpr double kSpeechLevelDb = -55.0;

} // namespace detail_DictationControllerResults

std::function<void(const QString&)> DictationController::keptRecordingOffer() {
    std::optional<QString> token;
    std::optional<qint64> userID;
    if (links().store && links().store->session()) {
        token = links().store->session()->token;
        userID = links().store->session()->profile.id;
    }
    std::optional<QString> generation;
    if (links().history)
        generation = links().history->recovery().generation();
    QPointer<DictationController> self(this);
    return [self, token, userID, generation](const QString& url) {
        if (self)
            self->recovery().offerKeptRecording(url, token, userID, generation);
    };
}

void DictationController::handleSessionResult(const QString& text) {
    using namespace detail_DictationControllerResults;
    if (!current_.enabled)
        return;
    QString working = DictationMarkers::replace(text);
    const auto s = links().session.lock();
    const bool rescued = s && s->resultIsRescued();
    const bool resultIsPartial = s && s->resultIsPartial();
    const std::optional<PendingPartialCard> pending = rescue().takePendingPartialCard();
    const std::optional<PendingPartialCard> partial = resultIsPartial ? pending : std::nullopt;
    const bool posthoc = std::exchange(current_.run.pendingDiagPosthocS4, false);
    const std::optional<QString> tempURL = s ? s->lastAudioTempURL() : std::nullopt;

    // Only a capture that heard a signal backs a text; without one, a blocked microphone is the
    // likely reason and the session reports it with its own failure.
    const CaptureEvidence::Signal signal =
        s && s->captureStartRequested() ? s->captureSignal() : CaptureEvidence::Signal::noData;
    const bool backed = signal == CaptureEvidence::Signal::signal;
    if (!backed)
        if (const auto blocker = seams().audio->captureBlocker(); blocker && s)
            s->noteCaptureFailure(*blocker);

    const bool captureFailed = s && s->captureFailure();
    CaptureTiming timing;
    timing.unknown = true;
    if (s && isPlainHoldKeyDictation()) {
        if (const auto t = s->captureTimings()) {
            timing.unknown = false;
            timing.recordedSeconds = t->recordingSeconds;
            timing.micLiveSeconds = t->liveSeconds;
            timing.speechDb = s->speechLevelDb();
        }
    }
    const auto kind = captureNoticePolicy.decide(signal, !working.isEmpty(), captureFailed, timing);
    if (kind) {
        const bool hidden = (current_.agentCapture && *kind == CaptureNoticePolicy::Notice::noText) ||
                            (s && s->aufnahmeFehlerLeise);
        if (!hidden)
            reportCaptureProblem(*kind);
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
        if (posthoc) {
            const DiagnosticsContext context = diagnosticsContext();
            uploadDiagSegments({DiagSegment{kPosthocSegmentIndex, QString(), std::nullopt}},
                               context.clientReference, context.token);
        }
        const std::optional<double> level = s ? s->speechLevelDb() : std::nullopt;
        const bool keep = s && s->captureTimings() && level && kind == CaptureNoticePolicy::Notice::noText &&
                          *level >= kSpeechLevelDb && epochTextModuleSeqs.empty();
        if (working.isEmpty() && backed && keep && s->keepRecordingForOffer(false, keptRecordingOffer()))
            return;
        discard();
        return;
    }

    if (current_.run.demoTriggerMissing) {
        current_.run.demoTriggerMissing = false;
        discard();
        if (s)
            s->emitTerminalTelemetry(Outcome::failed, Reason::emptyResult, Kind::dictation);
        return;
    }

    if (auto command = std::exchange(current_.run.textModuleCommand, std::nullopt)) {
        if (const auto* literal = std::get_if<TextModuleCommandCase::Literal>(&*command)) {
            working = literal->text;
        } else {
            if (tempURL)
                discardDictationRecording(*tempURL);
            auto request = std::exchange(current_.run.textModuleRequest, std::nullopt);
            handleTextModuleCommand(*command, std::move(request), std::nullopt, {});
            if (s)
                s->emitTerminalTelemetry(Outcome::success, std::nullopt, Kind::command);
            return;
        }
    }

    if (auto command = std::exchange(current_.run.editCommand, std::nullopt)) {
        if (tempURL)
            discardDictationRecording(*tempURL);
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
        if (runEditCommand)
            runEditCommand(*command, std::move(ended));
        else
            ended(1);
        return;
    }

    if (current_.agentCapture)
        return finishAgentCapture(tempURL);
    if (current_.outputMode == DictationOutputMode::panelLive)
        return finishPanelLive(working, rescued, tempURL);
    routeStandardResult(working, rescued, partial, tempURL, posthoc);
}

void DictationController::routeStandardResult(const QString& text, bool rescued,
                                              const std::optional<PendingPartialCard>& partial,
                                              const std::optional<QString>& tempURL, bool posthoc) {
    const auto s = links().session.lock();
    const bool resultIsPartial = s && s->resultIsPartial();
    // The question collected for the assistant has been answered elsewhere by now.
    if (directCoordinator && directCoordinator->assistantCollecting)
        directCoordinator.reset();

    std::optional<RescueStartTarget> startTarget;
    bool handedToCoordinator = false;
    if (rescued) {
        startTarget = currentRescueStartTarget(std::exchange(rescueStartTarget, std::nullopt));
        if (directCoordinator && directCoordinator->webWrite) {
            const bool rich = current_.run.richMarkupText && *current_.run.richMarkupText == text;
            current_.run.richMarkupText.reset();
            directCoordinator->submitFinalText(rich ? InlineMarkupConverter::plainText(text) : text);
            handedToCoordinator = true;
        } else {
            directCoordinator.reset();
        }
    }

    if (current_.outputMode == DictationOutputMode::direct && directCoordinator &&
        (!rescued || handedToCoordinator)) {
        if (!deliverFinalText(directCoordinator, handedToCoordinator, partial, tempURL))
            return;
    } else {
        composeInsertion(text, startTarget, resultIsPartial, partial, posthoc);
    }

    if (current_.run.recordingStartedAt) {
        const WallTime now = Scheduler::current().clock().wall();
        current_.run.recordingDuration =
            std::chrono::duration<double>(now - *current_.run.recordingStartedAt).count();
        current_.run.recordingStartedAt.reset();
    }
    saveToHistory(text, rescued, resultIsPartial, tempURL);
}

void DictationController::handleSessionAnswer(const QString& text) {
    const auto s = links().session.lock();
    if (s && s->lastAudioTempURL() && links().history)
        links().history->audioStore().discardCapture(*s->lastAudioTempURL());
    seams().assistant->presentDictatedAnswer(text);
    ++assistantResultTick;
    if (s)
        s->emitTerminalTelemetry(TelemetryEvent::DictationOutcome::success, std::nullopt,
                                 TelemetryEvent::DictationKind::assistant);
}

void DictationController::reportAssistantError(const APIError& error, const QString& message,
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
    QPointer<DictationController> self(this);
    MainQueue::instance().post([self, token = *token] {
        if (self && self->links().store)
            self->links().store->handleUnauthorized(token);
    });
}

} // namespace zv
