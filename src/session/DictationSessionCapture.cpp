#include "session/DictationSession.h"

#include "audio/CaptureEngine.h"
#include "audio/DictationRecorder.h"
#include "foundation/MainQueue.h"
#include "stream/StreamingClient.h"
#include <QCoreApplication>

namespace zv {

void DictationSession::handleCapturedFrames(const QByteArray& frames) {
    bool blanked = false;
    bool detached = false;
    std::int64_t wanted = 0;
    std::shared_ptr<DictationRecorder> rec;
    {
        std::lock_guard lock(sharedLock_);
        blanked = shared_.erkennungAusgeblendet;
        detached = shared_.streamDetachedFlag;
        shared_.emittedAudioBytes += frames.size();
        wanted = std::exchange(shared_.naechsterFrameGewuenscht, 0);
        rec = shared_.recorder;
    }
    if (!detached) {
        if (blanked)
            client_->sendAudio(QByteArray(frames.size(), '\0'));
        else
            client_->sendAudio(frames);
    }
    if (rec)
        rec->write(frames);
    if (wanted != 0) {
        MainQueue::instance().post([w = weak(), wanted] {
            auto self = w.lock();
            if (self && self->naechsterFrameGeneration_ == wanted)
                Q_EMIT self->nextFrameArrived();
        });
    }
}

void DictationSession::handleLiveAudio(std::int64_t counter) {
    if (!captureStartRequested_ || counter != aufnahmeZaehler() || micLive_ ||
        (phase_ != Phase::connecting && phase_ != Phase::recording))
        return;
    setMicLive(true);
    micLiveAt_ = now();
    micLiveUptime_ = uptime();
    liveText().microphoneLive();
}

void DictationSession::handleInputSilent(bool silent, std::int64_t counter) {
    if (counter != aufnahmeZaehler())
        return;
    setMicSilent(silent && phase_ == Phase::recording);
}

void DictationSession::handleCaptureFailure(CaptureFailure failure, std::int64_t counter) {
    if (!captureStartRequested_ || counter != aufnahmeZaehler())
        return;
    cancelConnectTimers();
    closeRawDump();
    auto endConnecting = [this, failure](bool cancelling) {
        client_->close();
        if (auto rec = recorder())
            rec->discard();
        setRecorder(nullptr);
        if (!cancelling)
            reportCaptureFailure(failure);
        levelMeter_.freeze();
        if (cancelling)
            recordCancel(TelemetryEvent::AbortSource::afterError);
        else
            emitTerminalTelemetry(Outcome::failed, Reason::audioStartFail);
        changePhase(Phase::idle);
    };
    switch (phase_) {
    case Phase::connecting:
    case Phase::recording:
        if (detachedAt_) {
            if (engine_)
                engine_->setEmitGate(false);
            reportCaptureFailure(failure);
            markDetachedCaptureLost();
            return;
        }
        if (phase_ == Phase::connecting) {
            endConnecting(false);
            return;
        }
        {
            if (engine_)
                engine_->setEmitGate(false);
            client_->finalize();
            const CaptureFailure shown = reportCaptureFailure(failure);
            levelMeter_.freeze();
            raiseStage(Stage::firstResult, Stage::finalize);
            emitTerminalTelemetry(Outcome::failed, shown == CaptureFailure::deviceDisconnected
                                                       ? Reason::deviceLost
                                                       : Reason::silenceStall);
            changePhase(Phase::finalizing);
            armFinalizeWatch();
            Q_EMIT recordingCaptureFailed();
        }
        return;
    case Phase::finalizing:
        if (tailTask_) {
            log(DiagCategory::audio, QStringLiteral("capture_failed_in_tail"),
                {{QStringLiteral("reason"), toRaw(failure)}});
            tailOutcome_ = TailOutcome::early;
            tailTask_->cancel();
            finishTail(stopEpoch_);
        }
        return;
    case Phase::cancelling:
        endConnecting(true);
        return;
    default:
        return;
    }
}

CaptureFailure DictationSession::reportCaptureFailure(CaptureFailure failure) {
    if (captureFailure_)
        return *captureFailure_;
    if (const std::optional<CaptureFailure> blocker = deps_.microphone->captureBlocker())
        failure = *blocker;
    captureFailure_ = failure;
    log(DiagCategory::audio, QStringLiteral("capture_failure_notice"),
        {{QStringLiteral("reason"), toRaw(failure)}});
    if (failure != CaptureFailure::permissionDenied && aufnahmeFehlerLeise_)
        return failure;
    present(captureFailureNotice(failure));
    return failure;
}

NotificationEvent DictationSession::captureFailureNotice(CaptureFailure failure) {
    NotificationEvent e;
    e.id = QUuid::createUuid();
    e.payload = NotificationNoPayload{};
    e.persistence = NotificationUntilAction{};
    e.surface = NotificationSurface::manager;
    e.historyTarget = NotificationHistoryTarget::none;
    e.iconName = ZVIcon::mic;
    e.title = title(failure);
    DictationSession* self = this;
    if (failure == CaptureFailure::permissionDenied) {
        e.rootCause = NotificationRootCause::permissionMissing;
        e.kind = NotificationKind::microphone;
        e.severity = NotificationSeverity::blocking;
        e.lifecycle = NotificationLifecycle::actionRequired;
        e.actions.push_back(NotificationAction::make(
            NotificationAction::Kind::openSettings, NotificationAction::Style::primary,
            QCoreApplication::translate("DictationSession", "Systemeinstellungen öffnen"),
            NotificationAction::openMicrophoneSettings(
                [microphone = deps_.microphone] { microphone->openPrivacySettings(); })));
        return e;
    }
    e.dictationID = currentDictationID_;
    e.rootCause = NotificationRootCause::micUnavailable;
    e.kind = NotificationKind::generic;
    e.severity = phase_ == Phase::connecting ? NotificationSeverity::error : NotificationSeverity::warning;
    e.lifecycle = NotificationLifecycle::terminal;
    std::optional<NotificationAction> action;
    if (failure == CaptureFailure::restartRequired) {
        e.detail = hint(failure);
        action = self->restartAction();
    } else {
        action = self->retryAction();
    }
    if (action)
        e.actions.push_back(std::move(*action));
    return e;
}

void DictationSession::markDetachedCaptureLost() {
    detachedDeadline_ = uptime() + std::chrono::seconds(16);
    levelMeter_.freeze();
    raiseStage(Stage::firstResult, Stage::finalize);
    setStreamDetached(false);
    connectionLost(Reason::streamAbort, QStringLiteral("Verbindung zur Spracherkennung verloren."),
                   std::nullopt);
}

void DictationSession::handleRecordingFailed(std::optional<QUuid> id) {
    if (id != currentDictationID_)
        return;
    log(DiagCategory::audio, QStringLiteral("recording_failed"),
        {{QStringLiteral("detached"), detachedAt_ ? QStringLiteral("1") : QStringLiteral("0")}});
    if (!detachedAt_ || (phase_ != Phase::recording && phase_ != Phase::connecting))
        return;
    if (engine_)
        engine_->setEmitGate(false);
    markDetachedCaptureLost();
}

} // namespace zv
