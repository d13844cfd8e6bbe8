#include "session/DictationSession.h"

#include "audio/CaptureEngine.h"
#include "audio/CaptureStartOrderPolicy.h"
#include "audio/DictationRecorder.h"
#include "audio/SideRecording.h"
#include "foundation/MainQueue.h"
#include "session/SessionLog.h"
#include "stream/StreamingClient.h"

namespace zv {

namespace detail_DictationSessionStart {

std::int64_t msBetween(Duration from, Duration to) {
    return std::max<std::int64_t>(0,
                                  std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

} // namespace detail_DictationSessionStart

void DictationSession::yieldRescueForNewDictation() {
    expireOverdueFinalizeWatch();
    if (phase_ == Phase::rescuing)
        rescueDeferredForNewDictation_ = true;
    if (rescueDelivery_)
        rescueDelivery_->deferToBackground();
}

void DictationSession::start(StartRequest request) {
    if (phase_ == Phase::rescuing) {
        expireOverdueFinalizeWatch();
        if (phase_ == Phase::rescuing)
            rescueDeferredForNewDictation_ = true;
        if (rescueDelivery_)
            rescueDelivery_->deferToBackground();
    }
    if (phase_ != Phase::idle)
        return;

    if (captureStartWork_)
        captureStartWork_->cancel();
    if (deferredMuteWork_)
        deferredMuteWork_->cancel();
    captureStartWork_.reset();
    deferredMuteWork_.reset();
    captureStartRequested_ = false;
    Q_EMIT readAloudDisplaced();
    {
        std::lock_guard lock(sharedLock_);
        shared_.erkennungAusgeblendet = false;
        ++shared_.aufnahmeZaehler;
    }
    const DictationConfig& config = request.config;
    directMode_ = request.direct;
    captureFailure_.reset();
    translationActive_ = config.targetLanguage && !config.targetLanguage->isEmpty();
    translationTargetLanguage_ = translationActive_ ? config.targetLanguage : std::nullopt;

    committed_.clear();
    rawSegment_.clear();
    partial_.clear();
    rawFinalAccum_.clear();
    targetSalvageAccum_.clear();
    consumedCmdSeqs_.clear();
    probeRawBySeq_.clear();
    probeSeen_ = false;
    dropProbeHold();
    literalCmdSeqs_.clear();
    speechProgressFinalChars_ = 0;
    speechProgressMark_ = 0;
    speechProgressTimes_.clear();
    lastSalvageTail_.clear();
    endedAbnormally_ = false;
    salvageSuppressedRawCount_ = 0;
    salvageSuppressedTargetCount_ = 0;

    epochModeActive_ = false;
    epochDead_ = false;
    epochLedger_.reset();
    epochHeldTail_.reset();
    epochCleanupPieces_ = 0;
    epochCleanupFallbacks_ = 0;
    epochRequested_ = config.epochMode.value_or(false);
    epochAbortRan_ = false;
    epochAssistantSuffixStart_.reset();

    keepEngineMarks_ = config.keepEngineMarks.value_or(false);
    autoPunctuationStripWords_ = config.punctuationMode == QLatin1String("removeAll")
                                     ? &TextSeamRules::continuationWords(config.language.main)
                                     : nullptr;

    diagActive_ = false;
    diagClientRef_.reset();
    lastMultilingualDetected_ = false;
    firstResultSeen_ = false;
    streamResponded_ = false;
    rescueActive_ = false;
    rescueSkipCleanup_ = false;
    resultIsRescued_ = false;
    rescueSalvageText_.clear();
    assistantQuestion_ = false;

    setStreamDetached(false);
    {
        std::lock_guard lock(sharedLock_);
        shared_.streamDetachedFlag = false;
    }
    detachedAt_.reset();
    detachedAudioSeconds_.reset();
    detachedDeadline_.reset();
    rescueDeferredForNewDictation_ = false;
    detachedDelivery_.reset();
    resultIsPartial_ = false;
    serviceDisruptionSeen_ = false;
    connectionLostEventID_.reset();

    setPreviewText(QString());
    setLastResult(std::nullopt);
    setErrorMessage(std::nullopt);
    setNoticeMessage(std::nullopt);

    currentDictationID_ = QUuid::createUuid();
    notices().dictationReset(currentDictationID_);

    isMeasuredDictation_ = request.measured;
    endWritten_ = std::make_shared<bool>(false);
    attemptStage_ = Stage::start;
    sourceDictationId_ = request.sourceDictationId;
    deviceTrigger_ = request.deviceTrigger;

    stopRequestedAt_.reset();
    stoppedWhileStarting_ = false;
    recordingStartedAt_ = now();
    captureEndedAt_.reset();
    recordingStartedUptime_ = uptime();
    stopRequestedUptime_.reset();
    captureEndedUptime_.reset();
    {
        std::lock_guard lock(sharedLock_);
        shared_.emittedAudioBytes = 0;
    }
    balanceTokens_ = 0;
    balancePreviewSeen_ = false;
    balanceTextDropped_ = false;
    rescueWhy_.reset();
    finalizeSentAt_.reset();
    finalTextAcceptedAt_.reset();
    keyupStreamFinal_.reset();
    keyupCommittedSnapshot_.reset();
    keyupTextUnchanged_.reset();
    finalizeSent_ = false;
    lastAckAt_.reset();
    finalizeAckAt_.reset();
    visibleBudgetEnd_.reset();
    finalizeWatchArmedAt_.reset();
    finalizeWatchBaseEnd_.reset();
    tailStartedUptime_.reset();

    levelMeter_.unfreeze();
    if (request.measured)
        count(TelemetryCounter::dictationAttempt);
    count(TelemetryCounter::audioStartAttempt);
    count(TelemetryCounter::streamAttempt);

    lastAudioTempURL_.reset();
    completedRescueResult_.reset();
    setRecorder(nullptr);
    // A new dictation's recording: the last one's result no longer shares the session's.
    recording_ = std::make_shared<DictationRecording::Hold>();
    recording_->closures = recordingClosures_;

    const std::optional<QString> captureFile = request.record && deps_.recordingQueue && deps_.audioFiles
                                                   ? recordings_.newCaptureFile(request.userId)
                                                   : std::nullopt;
    if (captureFile) {
        auto recorder =
            std::make_shared<DictationRecorder>(deps_.recordingQueue, deps_.audioFiles, deps_.heldRecordings);
        // The failure is heard on the file queue; the session handles it on the main queue.
        QObject::connect(recorder.get(), &DictationRecorder::failed, [w = weak(), id = currentDictationID_] {
            MainQueue::instance().post([w, id] {
                if (auto self = w.lock())
                    self->handleRecordingFailed(id);
            });
        });
        recorder->open(*captureFile);
        lastAudioTempURL_ = *captureFile;
        setRecorder(std::move(recorder));
    }

    closeRawDump();
    if (rawDumpEnabled_) {
        auto dump = recordings_.newRawRecording(
            sourceDictationId_.isEmpty() ? std::nullopt : std::optional(sourceDictationId_));
        std::lock_guard lock(sharedLock_);
        shared_.rawDump = std::move(dump);
    }

    setMicLive(false);
    micLiveAt_.reset();
    micLiveUptime_.reset();
    setMicSilent(false);
    sessionStartedAt_ = uptime();
    changePhase(Phase::connecting);

    DictationConfig working = config;
    std::unique_ptr<OpusUplinkEncoder> encoder;
    if (working.audioCodec == QLatin1String("opus")) {
        encoder = OpusUplinkEncoder::create(
            [codecs = deps_.opusCodecs] { return codecs ? codecs->makeCodec() : nullptr; });
        if (!encoder) {
            working.audioCodec.reset();
            log(DiagCategory::stream, QStringLiteral("uplink_codec"),
                {{QStringLiteral("codec"), QStringLiteral("pcm")},
                 {QStringLiteral("reason"), QStringLiteral("encoder_unavailable")}});
        }
    }
    connectAttempt_ = 1;
    connectToken_ = request.token;
    connectConfig_ = working;
    connectFailedSeen_ = false;
    configSentSeen_ = false;
    client_->beginSendEpoch();
    client_->connect(request.token);
    client_->beginAudio(std::move(encoder));
    client_->sendConfig(working);
    armConnectWatchdog();
    startCapture(request.inputDevice, request.toneEndUptime, request.silenceOtherAudio,
                 request.captureDuringTone);
}

// --- capture start against the start tone ---

void DictationSession::startCapture(std::optional<QString> device, std::optional<Duration> toneEnd,
                                    bool silenceOthers, bool overlapAllowed) {
    using Order = CaptureStartOrderPolicy::Order;
    const QUuid id = currentDictationID_.value_or(QUuid());
    const Duration t = uptime();
    // The silencing of other programs is the action at the tone's end.
    switch (CaptureStartOrderPolicy::order(toneEnd, silenceOthers, t, overlapAllowed)) {
    case Order::duringTone: {
        if (deferredMuteWork_)
            deferredMuteWork_->cancel();
        const Duration end = *toneEnd;
        deferredMuteWork_ = after(end - t, [id, end](DictationSession& s) { s.runDeferredMute(id, end); });
        startCaptureNow(false, true, id, QStringLiteral("tone"), toneEnd, device);
        return;
    }
    case Order::afterTone:
        if (engine_)
            engine_->preselect(device);
        if (captureStartWork_)
            captureStartWork_->cancel();
        captureStartWork_ = after(*toneEnd - t, [=](DictationSession& s) {
            s.startCaptureNow(true, false, id, QStringLiteral("wait"), toneEnd, device);
        });
        return;
    case Order::immediate:
        break;
    }
    startCaptureNow(silenceOthers, false, id, QStringLiteral("now"), toneEnd, device);
}

void DictationSession::startCaptureNow(bool silenceOthers, bool duringTone, QUuid id, const QString& order,
                                       std::optional<Duration> toneEnd, std::optional<QString> device) {
    using detail_DictationSessionStart::msBetween;
    if (currentDictationID_ != id || phase_ != Phase::connecting)
        return;
    captureStartWork_.reset();
    const Duration t0 = uptime();
    if (silenceOthers)
        Q_EMIT otherAudioSilenceDue();
    if (currentDictationID_ != id || phase_ != Phase::connecting)
        return;
    captureStartRequested_ = true;
    const Duration t1 = uptime();
    log(DiagCategory::audio, QStringLiteral("capture_request"),
        {{QStringLiteral("wait_ms"), QString::number(msBetween(sessionStartedAt_, t1))},
         {QStringLiteral("mute_ms"), QString::number(msBetween(t0, t1))},
         {QStringLiteral("order"), order}});
    if (!engine_)
        return;
    if (duringTone)
        engine_->setMuteUntilUptimeNs(CaptureEngine::kMuteIndefinitely);
    else if (toneEnd && *toneEnd > uptime())
        engine_->muteInput(toSeconds(*toneEnd - uptime()));
    else
        engine_->setMuteUntilUptimeNs(0);
    engine_->setEmitGate(true);
    engineStartPending_ = true;
    engine_->start(device, aufnahmeZaehler(), [w = weak(), id](CaptureResult result) {
        std::optional<CaptureError> error;
        if (!result)
            error = result.error();
        MainQueue::instance().post([w, id, ok = result.has_value(), error] {
            if (auto self = w.lock())
                self->handleEngineStart(id, ok, error);
        });
    });
    after(std::chrono::milliseconds(1500), [id](DictationSession& s) {
        if (s.currentDictationID_ != id || !s.engineStartPending_)
            return;
        s.log(DiagCategory::audio, QStringLiteral("start_slow"),
              {{QStringLiteral("ms"), QStringLiteral("1500")},
               {QStringLiteral("stage"), s.engine_->controlStageDescription()},
               {QStringLiteral("phase"), phaseName(s.phase_)}});
    });
}

void DictationSession::handleEngineStart(QUuid id, bool ok, std::optional<CaptureError> error) {
    if (currentDictationID_ != id)
        return;
    engineStartPending_ = false;
    if (ok) {
        if (stoppedWhileStarting_)
            return;
        if (phase_ == Phase::connecting) {
            raiseStage(Stage::start, Stage::audioReady);
            changePhase(Phase::recording);
            return;
        }
        engine_->stop([w = weak(), id] {
            MainQueue::instance().post([w, id] {
                auto self = w.lock();
                if (self && self->currentDictationID_ == id && self->phase_ == Phase::cancelling)
                    self->changePhase(Phase::idle);
            });
        });
        return;
    }
    const CaptureError err = error.value_or(CaptureError::of(CaptureError::Kind::noInput));
    qCWarning(lcDictation).noquote()
        << QStringLiteral("Audio-Start fehlgeschlagen: %1").arg(err.description());
    if (phase_ == Phase::rescuing)
        return;
    const CaptureFailure kind = CaptureEngine::captureFailureKind(err, CaptureFailure::startFailed);
    if (!detachedAt_) {
        if (phase_ != Phase::connecting && phase_ != Phase::cancelling)
            return;
        cancelConnectTimers();
        if (auto rec = recorder())
            rec->discard();
        setRecorder(nullptr);
        closeRawDump();
        if (phase_ == Phase::cancelling) {
            recordCancel(TelemetryEvent::AbortSource::afterError);
        } else {
            const CaptureFailure shown = reportCaptureFailure(kind);
            emitTerminalTelemetry(Outcome::failed, shown == CaptureFailure::deviceDisconnected
                                                       ? Reason::noDevice
                                                       : Reason::audioStartFail);
            client_->close();
        }
        changePhase(Phase::idle);
        return;
    }
    if (phase_ == Phase::connecting) {
        cancelConnectTimers();
        engine_->setEmitGate(false);
        reportCaptureFailure(kind);
        markDetachedCaptureLost();
    }
}

void DictationSession::runDeferredMute(QUuid id, Duration toneEnd) {
    using detail_DictationSessionStart::msBetween;
    if (currentDictationID_ != id || (phase_ != Phase::connecting && phase_ != Phase::recording))
        return;
    deferredMuteWork_.reset();
    const Duration t = uptime();
    Q_EMIT otherAudioSilenceDue();
    const Duration t2 = uptime();
    if (engine_)
        engine_->muteInput(0.04);
    log(DiagCategory::audio, QStringLiteral("capture_mute_deferred"),
        {{QStringLiteral("at_ms"), QString::number(msBetween(sessionStartedAt_, t))},
         {QStringLiteral("mute_ms"), QString::number(msBetween(t, t2))},
         {QStringLiteral("late_ms"), QString::number(msBetween(toneEnd, t))},
         {QStringLiteral("phase"), phaseName(phase_)}});
}

} // namespace zv
