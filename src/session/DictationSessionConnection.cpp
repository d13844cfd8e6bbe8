#include "session/DictationSession.h"

#include "audio/CaptureEngine.h"
#include "audio/DictationRecorder.h"
#include "diagnostics/RawEnum.h"
#include "foundation/MainQueue.h"
#include "session/SessionLog.h"
#include "stream/StreamingClient.h"
#include <QCoreApplication>

namespace zv {

namespace detail_DictationSessionConnection {

constexpr Duration kConnectWatchdog = std::chrono::seconds(5);
constexpr Duration kWatchTick = std::chrono::milliseconds(250);
constexpr Duration kVisibleMargin = std::chrono::seconds(8);
constexpr Duration kStallLimit = std::chrono::seconds(4);
constexpr Duration kAckGrace = std::chrono::seconds(3);
constexpr Duration kDetachedDeadline = std::chrono::seconds(16);

QString lostText() {
    return QCoreApplication::translate("DictationSession", "Verbindung zur Spracherkennung verloren.");
}
QString unreachableText() {
    return QCoreApplication::translate("DictationSession", "Spracherkennung nicht erreichbar");
}
QString droppedText() {
    return QCoreApplication::translate("DictationSession", "Verbindung abgebrochen");
}
QString partLostText() {
    return QCoreApplication::translate("DictationSession",
                                       "Die Verbindung riss ab – ein Teil des Diktats kann fehlen.");
}
QString sessionExpiredText() {
    return QCoreApplication::translate("DictationSession", "Sitzung abgelaufen. Bitte erneut anmelden.");
}

QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

} // namespace detail_DictationSessionConnection

// --- connection events ---

void DictationSession::handleConfigSent(int generation) {
    if (client_->hasReportedTransportError())
        return;
    cancelConnectTimers();
    configSentSeen_ = true;
    raiseStage(Stage::audioReady, Stage::wsReady);
    client_->flushSendBuffer(generation);
}

void DictationSession::handleStreamClosed(int code) {
    using namespace detail_DictationSessionConnection;
    if ((phase_ != Phase::connecting && phase_ != Phase::recording && phase_ != Phase::finalizing) ||
        detachedAt_)
        return;
    if (code == 4001) {
        setErrorMessage(sessionExpiredText());
        emitTerminalTelemetry(Outcome::failed, Reason::session401, TelemetryEvent::DictationKind::dictation,
                              std::nullopt, 4001);
        cancelKeepingRecording(TelemetryEvent::AbortSource::afterError, nullptr);
        account().authExpired();
        return;
    }
    if (phase_ == Phase::finalizing) {
        if (canRescue(RescueStage::finalizing)) {
            connectionLost(Reason::streamAbort, lostText(), code);
        } else {
            setNoticeMessage(partLostText());
            endedAbnormally_ = true;
            emitTerminalTelemetry(Outcome::failed, Reason::streamAbort,
                                  TelemetryEvent::DictationKind::dictation, std::nullopt, code);
            acceptFinalText();
        }
        return;
    }
    failStream(streamNotice(NotificationRootCause::connectionDropped, NotificationSeverity::error,
                            droppedText(), std::nullopt, retryAction()),
               droppedText(), Reason::streamAbort, code, true);
}

void DictationSession::handleTransportError() {
    using namespace detail_DictationSessionConnection;
    if ((phase_ != Phase::connecting && phase_ != Phase::recording && phase_ != Phase::finalizing) ||
        detachedAt_)
        return;
    if (!configSentSeen_) {
        connectFailedSeen_ = true;
        if ((phase_ == Phase::connecting || phase_ == Phase::recording) && connectAttempt_ <= 2 &&
            connectToken_ && connectConfig_) {
            retryConnect();
            return;
        }
    }
    if (phase_ == Phase::finalizing) {
        if (canRescue(RescueStage::finalizing)) {
            connectionLost(Reason::connectFail, QStringLiteral("Keine Verbindung zur Spracherkennung."),
                           std::nullopt);
        } else {
            setNoticeMessage(partLostText());
            endedAbnormally_ = true;
            emitTerminalTelemetry(Outcome::failed, Reason::connectFail);
            acceptFinalText();
        }
        return;
    }
    const NotificationEvent notice =
        configSentSeen_ ? streamNotice(NotificationRootCause::connectionDropped, NotificationSeverity::error,
                                       droppedText(), std::nullopt, retryAction())
                        : streamNotice(NotificationRootCause::connectBlocked, NotificationSeverity::error,
                                       unreachableText(), std::nullopt, retryAction());
    failStream(notice, *notice.title, Reason::connectFail, std::nullopt, true);
}

void DictationSession::retryConnect() {
    ++connectAttempt_;
    const Duration delay = std::chrono::milliseconds(connectAttempt_ == 2 ? 400 : 600);
    log(DiagCategory::stream, QStringLiteral("connect_retry"),
        {{QStringLiteral("attempt"), QString::number(connectAttempt_)}});
    if (connectRetryTask_)
        connectRetryTask_->cancel();
    const QString token = *connectToken_;
    const DictationConfig config = *connectConfig_;
    connectRetryTask_ = Cancellable();
    const Cancellable handle = *connectRetryTask_;
    Scheduler::current().after(MainQueue::instance(), delay, [w = weak(), handle, token, config] {
        auto self = w.lock();
        if (!self || handle.isCancelled())
            return;
        if ((self->phase_ != Phase::connecting && self->phase_ != Phase::recording) || self->configSentSeen_)
            return;
        self->connectFailedSeen_ = false;
        self->client_->connect(token);
        self->client_->sendConfig(config);
    });
}

void DictationSession::handleUplinkFailure() {
    using namespace detail_DictationSessionConnection;
    if ((phase_ != Phase::connecting && phase_ != Phase::recording && phase_ != Phase::finalizing) ||
        detachedAt_)
        return;
    if (connectRetryTask_) {
        connectRetryTask_->cancel();
        connectRetryTask_.reset();
    }
    log(DiagCategory::stream, QStringLiteral("uplink_codec"),
        {{QStringLiteral("codec"), QStringLiteral("opus")},
         {QStringLiteral("reason"), QStringLiteral("encoder_failed")}});
    const QString title = QStringLiteral("Spracherkennung fehlgeschlagen");
    failStream(streamNotice(NotificationRootCause::speechProblem, NotificationSeverity::error, title,
                            std::nullopt, retryAction()),
               title, Reason::streamAbort, std::nullopt, true);
}

void DictationSession::cancelConnectTimers() {
    if (connectWatchdog_)
        connectWatchdog_->cancel();
    if (connectRetryTask_)
        connectRetryTask_->cancel();
    connectWatchdog_.reset();
    connectRetryTask_.reset();
}

void DictationSession::armConnectWatchdog() {
    if (connectWatchdog_)
        connectWatchdog_->cancel();
    connectWatchdog_ = after(
        detail_DictationSessionConnection::kConnectWatchdog,
        [](DictationSession& s) { s.connectWatchdogFired(); }, TimeBase::Continuous);
}

void DictationSession::connectWatchdogFired() {
    using namespace detail_DictationSessionConnection;
    if (phase_ != Phase::connecting && phase_ != Phase::recording)
        return;
    qCInfo(lcDictation) << "Connect-Watchdog: WS nicht offen → Abbruch.";
    if (canContinueDetached(RescueStage::connecting)) {
        continueDetached(QStringLiteral("watchdog"));
        return;
    }
    if (canRescue(RescueStage::connecting)) {
        connectionLost(Reason::connectFail, unreachableText(), std::nullopt);
        return;
    }
    present(streamNotice(NotificationRootCause::connectBlocked, NotificationSeverity::error,
                         unreachableText(), std::nullopt, retryAction()));
    emitTerminalTelemetry(Outcome::failed, Reason::connectFail);
    cancelKeepingRecording(TelemetryEvent::AbortSource::afterError, results().keptRecordingOffer());
}

// --- connection loss and rescue ---

bool DictationSession::canRescue(RescueStage stage) const {
    if (!rescue().available() || !recorder() || !isMeasuredDictation_ || translationActive_ ||
        serviceDisruptionSeen_)
        return false;
    if (stage == RescueStage::connecting)
        return captureStartRequested_ && engine_ &&
               engine_->sessionEvidence().signal != CaptureEvidence::Signal::noData;
    return !(directMode_ && firstResultSeen_);
}

void DictationSession::connectionLost(Reason reason, const QString& message,
                                      std::optional<std::int64_t> serverCode) {
    using namespace detail_DictationSessionConnection;
    dropProbeHold();
    const bool started =
        configSentSeen_ || (captureStartRequested_ && engine_ &&
                            engine_->sessionEvidence().signal != CaptureEvidence::Signal::noData);
    auto rec = recorder();
    if (started && rescue().available() && rec) {
        if (!detachedAt_) {
            if (epochModeActive_ && !epochDead_)
                rescueSalvageText_ = currentSalvageText();
            else
                rescueSalvageText_ = trimBlanks(committed_ + cleanEngineText(rawSegment_ + partial_));
        }
        keyupCommittedSnapshot_.reset();
        cancelTail();
        if (engine_) {
            engine_->setEmitGate(false);
            engine_->stop();
        }
        if (!stopRequestedAt_) {
            captureEndedAt_ = now();
            captureEndedUptime_ = uptime();
        }
        client_->close();
        cancelConnectTimers();
        disarmFinalizeWatch();
        levelMeter_.freeze();
        closeRawDump();
        rescueActive_ = true;
        rescueWhy_ = reason;
        changePhase(Phase::rescuing);
        connectionLostEventID_ = QUuid::createUuid();
        setNoticeMessage(
            detachedAt_ ? std::nullopt
                        : std::optional(QCoreApplication::translate(
                              "DictationSession",
                              "Verbindung verloren – Aufnahme beendet, Diktat wird wiederhergestellt …")));
        const std::optional<QUuid> id = currentDictationID_;
        RescuedCallback rescued = [w = weak(), id,
                                   serverCode](std::optional<RescueResult> result,
                                               std::optional<TelemetryEvent::RescueFailure> failure) {
            auto self = w.lock();
            if (!self || self->currentDictationID_ != id)
                return;
            self->rescueResultArrived(std::move(result), failure, serverCode);
        };
        rescueDelivery_ =
            rescue().prepare(rec, std::move(rescued), std::make_shared<RescueLetGo>(weak(), id));
        if (rescueDelivery_) {
            if (visibleBudgetEnd_)
                scheduleRescueBackgrounding(toSeconds(*visibleBudgetEnd_ - uptime()));
        } else {
            setNoticeMessage(std::nullopt);
            rescueActive_ = false;
            connectionLostEventID_.reset();
            emitTerminalTelemetry(Outcome::failed, Reason::rescueFailed,
                                  TelemetryEvent::DictationKind::dictation, std::nullopt, serverCode);
            setRecorder(nullptr);
            lastAudioTempURL_.reset();
            changePhase(Phase::idle);
        }
        return;
    }
    if (started)
        setErrorMessage(message);
    else
        present(streamNotice(NotificationRootCause::connectBlocked, NotificationSeverity::error,
                             unreachableText(), std::nullopt, retryAction()));
    emitTerminalTelemetry(Outcome::failed, reason, TelemetryEvent::DictationKind::dictation, std::nullopt,
                          serverCode);
    cancel(TelemetryEvent::AbortSource::afterError, false);
}

void DictationSession::rescueResultArrived(std::optional<RescueResult> result,
                                           std::optional<TelemetryEvent::RescueFailure> failure,
                                           std::optional<std::int64_t> serverCode) {
    if (phase_ != Phase::rescuing)
        return;
    rescueDelivery_.reset();
    if (result && !result->text.isEmpty()) {
        acceptRescuedResult(*result);
        return;
    }
    endRescueFailed(serverCode, failure);
}

void DictationSession::endRescueFailed(std::optional<std::int64_t> serverCode,
                                       std::optional<TelemetryEvent::RescueFailure> failure) {
    emitTerminalTelemetry(Outcome::failed, Reason::rescueFailed, TelemetryEvent::DictationKind::dictation,
                          std::nullopt, serverCode, std::nullopt, failure);
    setNoticeMessage(std::nullopt);
    connectionLostEventID_.reset();
    rescueActive_ = false;
    setRecorder(nullptr);
    lastAudioTempURL_.reset();
    changePhase(Phase::idle);
}

void DictationSession::acceptRescuedResult(const RescueResult& result) {
    firstResultSeen_ = true;
    notices().speechResponding();
    committed_ = result.text;
    rawSegment_.clear();
    partial_.clear();
    targetSalvageAccum_.clear();
    salvageSuppressedRawCount_ = 0;
    salvageSuppressedTargetCount_ = 0;
    epochDead_ = true;
    completedRescueResult_ = result;
    auto rec = recorder();
    if (detachedAt_)
        setDetachedDelivery(rec && rec->state().failed ? TelemetryEvent::DetachedDelivery::inserted
                                                       : TelemetryEvent::DetachedDelivery::full);
    rescueSkipCleanup_ = true;
    resultIsRescued_ = true;
    connectionLostEventID_.reset();
    setNoticeMessage(result.usedRawFallback ? std::optional(QStringLiteral("Text ohne Nachbearbeitung."))
                                            : std::nullopt);
    lastAudioTempURL_ = rec ? rec->tempURL() : std::nullopt;
    changePhase(Phase::finalizing);
    acceptFinalText();
}

std::shared_ptr<RescueEndReport> DictationSession::endRescueWithoutText() {
    if (phase_ != Phase::rescuing)
        return nullptr;
    const std::shared_ptr<RescueEndReport> emitter = ending().rescueEndReport();
    keyupCommittedSnapshot_.reset();
    rescueActive_ = false;
    setRecorder(nullptr);
    rescueDelivery_.reset();
    lastAudioTempURL_.reset();
    setErrorMessage(std::nullopt);
    setNoticeMessage(std::nullopt);
    connectionLostEventID_.reset();
    changePhase(Phase::idle);
    return emitter;
}

void DictationSession::scheduleRescueBackgrounding(double remainingSeconds) {
    if (phase_ != Phase::rescuing || !rescueDelivery_ || !(remainingSeconds < 8.0))
        return;
    std::weak_ptr<RescueDelivery> delivery = rescueDelivery_;
    const std::optional<QUuid> id = currentDictationID_;
    auto job = [delivery, id](DictationSession& s) {
        auto d = delivery.lock();
        if (d && s.currentDictationID_ == id && s.phase_ == Phase::rescuing && s.rescueDelivery_ == d)
            d->deferToBackground();
    };
    after(remainingSeconds > 0 ? fromSeconds(remainingSeconds) : Duration::zero(), job, TimeBase::Continuous);
}

// --- the finalize watch ---

void DictationSession::armFinalizeWatch() {
    using namespace detail_DictationSessionConnection;
    if (finalizeWatchdog_)
        finalizeWatchdog_->cancel();
    const Duration budget = epochModeActive_ ? std::chrono::seconds(12) : std::chrono::seconds(8);
    const Duration armedAt = uptime();
    finalizeWatchArmedAt_ = armedAt;
    finalizeWatchBaseEnd_ = armedAt + budget;
    visibleBudgetEnd_ = armedAt + budget + kVisibleMargin;
    finalizeWatchdog_ = Cancellable();
    const Cancellable handle = *finalizeWatchdog_;
    Scheduler::current().after(
        MainQueue::instance(), kWatchTick,
        [w = weak(), handle, armedAt, budget] {
            auto self = w.lock();
            if (self && !handle.isCancelled())
                self->finalizeWatchTick(armedAt, budget);
        },
        TimeBase::Continuous);
}

void DictationSession::finalizeWatchTick(Duration armedAt, Duration budget) {
    using namespace detail_DictationSessionConnection;
    if (phase_ != Phase::finalizing || !finalizeWatchdog_)
        return;
    const Cancellable handle = *finalizeWatchdog_;
    const Duration t = uptime();
    const Duration base = armedAt + budget;
    const bool stallEligible = rescue().available() && recorder() && isMeasuredDictation_ &&
                               !translationActive_ && !serviceDisruptionSeen_ &&
                               !(directMode_ && firstResultSeen_);
    Duration extended = base;
    if (finalizeAckAt_) {
        extended = std::max(*finalizeAckAt_ + budget, base);
    } else if (lastAckAt_) {
        const Duration lastSeen = std::max(*lastAckAt_, armedAt);
        if (stallEligible && t - lastSeen >= kStallLimit) {
            finalizeWatchExpired(QStringLiteral("stall"), armedAt);
            return;
        }
        extended = std::max(base, lastSeen + kAckGrace);
    }
    if (t >= std::min(base + kVisibleMargin, extended)) {
        finalizeWatchExpired(QStringLiteral("timeout"), armedAt);
        return;
    }
    Scheduler::current().after(
        MainQueue::instance(), kWatchTick,
        [w = weak(), handle, armedAt, budget] {
            auto self = w.lock();
            if (self && !handle.isCancelled())
                self->finalizeWatchTick(armedAt, budget);
        },
        TimeBase::Continuous);
}

void DictationSession::disarmFinalizeWatch() {
    if (finalizeWatchdog_)
        finalizeWatchdog_->cancel();
    finalizeWatchdog_.reset();
    finalizeWatchArmedAt_.reset();
    finalizeWatchBaseEnd_.reset();
}

void DictationSession::finalizeWatchExpired(const QString& reason, Duration armedAt) {
    using namespace detail_DictationSessionConnection;
    finalizeWatchArmedAt_.reset();
    finalizeWatchBaseEnd_.reset();
    qCInfo(lcDictation).noquote()
        << QStringLiteral("Finalize-Wache abgelaufen (%1) → Rettung bzw. Abschluss mit bisherigem Text.")
               .arg(reason);
    log(DiagCategory::stream, QStringLiteral("finalize_watch"),
        {{QStringLiteral("reason"), reason},
         {QStringLiteral("ms"),
          QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(uptime() - armedAt).count())},
         {QStringLiteral("ack"), lastAckAt_ ? QStringLiteral("1") : QStringLiteral("0")},
         {QStringLiteral("fin_ack"), finalizeAckAt_ ? QStringLiteral("1") : QStringLiteral("0")}});
    if (canRescue(RescueStage::finalizing)) {
        connectionLost(Reason::finalizeTimeout, lostText(), std::nullopt);
        return;
    }
    setNoticeMessage(partLostText());
    endedAbnormally_ = true;
    emitTerminalTelemetry(Outcome::failed, Reason::finalizeTimeout);
    acceptFinalText();
}

void DictationSession::expireOverdueFinalizeWatch() {
    if (phase_ != Phase::finalizing || !finalizeWatchBaseEnd_ || uptime() < *finalizeWatchBaseEnd_ ||
        !canRescue(RescueStage::finalizing) || !finalizeWatchArmedAt_)
        return;
    const Duration armedAt = *finalizeWatchArmedAt_;
    if (finalizeWatchdog_)
        finalizeWatchdog_->cancel();
    finalizeWatchdog_.reset();
    finalizeWatchExpired(QStringLiteral("new_dictation"), armedAt);
}

// --- stream failure and detached recording ---

void DictationSession::failStream(const NotificationEvent& notice, const QString& message, Reason reason,
                                  std::optional<std::int64_t> serverCode, bool allowRescue) {
    using namespace detail_DictationSessionConnection;
    if (allowRescue && canContinueDetached(RescueStage::recording)) {
        continueDetached(rawValue(reason));
        return;
    }
    if (epochModeActive_)
        epochEndFlush();
    if (allowRescue && ((phase_ == Phase::recording && canRescue(RescueStage::recording)) ||
                        (phase_ == Phase::finalizing && canRescue(RescueStage::finalizing)))) {
        connectionLost(reason, message, serverCode);
        return;
    }
    if (!notices().post(notice))
        setErrorMessage(message);
    const QString atHand = trimBlanks(
        committed_ + rawSegment_.mid(std::min(salvageSuppressedRawCount_, rawSegment_.size())) + partial_);
    emitTerminalTelemetry(Outcome::failed, reason, TelemetryEvent::DictationKind::dictation, std::nullopt,
                          serverCode);
    if ((phase_ == Phase::recording || phase_ == Phase::finalizing || phase_ == Phase::connecting) &&
        !atHand.isEmpty()) {
        endedAbnormally_ = true;
        changePhase(Phase::finalizing);
        acceptFinalText();
        return;
    }
    cancelKeepingRecording(TelemetryEvent::AbortSource::afterError, results().keptRecordingOffer());
}

bool DictationSession::canContinueDetached(RescueStage stage) {
    if (detachedAt_ || (phase_ != Phase::recording && phase_ != Phase::connecting))
        return false;
    auto rec = recorder();
    if (!rec || !canRescue(stage))
        return false;
    if (phase_ != Phase::recording && !(captureStartRequested_ && engine_ &&
                                        engine_->sessionEvidence().signal != CaptureEvidence::Signal::noData))
        return false;
    const DictationRecorder::State state = rec->state();
    if (state.opened && !state.failed)
        return true;
    log(DiagCategory::dictation, QStringLiteral("detach_refused"),
        {{QStringLiteral("recorder"), state.failed ? QStringLiteral("failed") : QStringLiteral("opening")}});
    return false;
}

void DictationSession::continueDetached(const QString& reason) {
    {
        std::lock_guard lock(sharedLock_);
        shared_.streamDetachedFlag = true;
    }
    auto rec = recorder();
    detachedAudioSeconds_ = rec ? std::optional(double(rec->state().enqueuedFrames) / 16000.0) : std::nullopt;
    client_->abandon();
    cancelConnectTimers();
    dropProbeHold();
    rescueSalvageText_ = currentSalvageText();
    epochDead_ = true;
    keyupCommittedSnapshot_.reset();
    detachedAt_ = now();
    setStreamDetached(true);
    std::int64_t atMs = 0;
    if (recordingStartedAt_)
        atMs = std::max<std::int64_t>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(*detachedAt_ - *recordingStartedAt_)
                   .count());
    log(DiagCategory::dictation, QStringLiteral("stream_detached"),
        {{QStringLiteral("reason"), reason}, {QStringLiteral("at_ms"), QString::number(atMs)}});
    rescue().streamDetached();
}

// --- stream error codes ---

void DictationSession::handleStreamError(const StreamMessage& message) {
    if (detachedAt_)
        return;
    qCWarning(lcDictation).noquote() << QStringLiteral("Stream-Fehler: %1 code=%2")
                                            .arg(message.errorType.value_or(QStringLiteral("?")))
                                            .arg(message.errorCode.value_or(-1));
    if (phase_ != Phase::connecting && phase_ != Phase::recording && phase_ != Phase::finalizing)
        return;
    const QString type = message.errorType.value_or(QString());
    const QString text = message.errorMessage.value_or(QString());
    const std::optional<qint64> code = message.errorCode;
    auto endNow = [this](const NotificationEvent& notice, Reason reason, std::optional<std::int64_t> c) {
        present(notice);
        emitTerminalTelemetry(Outcome::failed, reason, TelemetryEvent::DictationKind::dictation, std::nullopt,
                              c);
        cancelKeepingRecording(TelemetryEvent::AbortSource::afterError, results().keptRecordingOffer());
    };
    const QString busyTitle = QStringLiteral("Gerade stark ausgelastet");
    const QString busyDetail =
        QCoreApplication::translate("DictationSession", "Versuch es in ein paar Minuten noch einmal.");
    if (type == QLatin1String("capacity_exceeded")) {
        const NotificationEvent notice =
            streamNotice(NotificationRootCause::capacityBusy, NotificationSeverity::warning, busyTitle,
                         busyDetail, retryAction());
        if (text == QLatin1String("at_capacity"))
            endNow(notice, Reason::streamAbort, code);
        else
            failStream(notice, busyTitle, Reason::streamAbort, code, true);
        return;
    }
    if (type == QLatin1String("service_disrupted")) {
        const QString title =
            QCoreApplication::translate("DictationSession", "Spracherkennung nicht verfügbar");
        serviceDisruptionSeen_ = true;
        failStream(
            streamNotice(NotificationRootCause::serviceDisrupted, NotificationSeverity::error, title,
                         QCoreApplication::translate("DictationSession", "Versuch es später noch einmal."),
                         std::nullopt),
            title, Reason::streamAbort, code, false);
        return;
    }
    if (code == 400 && text == QLatin1String("invalid_target_language")) {
        endNow(streamNotice(NotificationRootCause::speechProblem, NotificationSeverity::warning,
                            QCoreApplication::translate("DictationSession", "Zielsprache nicht verfügbar"),
                            QCoreApplication::translate("DictationSession", "Wähle eine andere Zielsprache."),
                            translationSettingsAction()),
               Reason::streamAbort, 400);
        return;
    }
    if (code == 401 && type == QLatin1String("authorize_failed")) {
        setErrorMessage(detail_DictationSessionConnection::sessionExpiredText());
        emitTerminalTelemetry(Outcome::failed, Reason::session401, TelemetryEvent::DictationKind::dictation,
                              std::nullopt, 401);
        cancelKeepingRecording(TelemetryEvent::AbortSource::afterError, nullptr);
        account().authExpired();
        return;
    }
    if (code == 429) {
        endNow(streamNotice(
                   NotificationRootCause::tooManyDictations, NotificationSeverity::warning,
                   QCoreApplication::translate("DictationSession", "Zu viele Diktate gleichzeitig"),
                   QCoreApplication::translate(
                       "DictationSession", "Beende ein laufendes Diktat und starte in ein paar Minuten neu."),
                   retryAction()),
               Reason::streamWindow, 429);
        return;
    }
    if (code == 503 && text == QLatin1String("translation_unavailable")) {
        endNow(
            streamNotice(
                NotificationRootCause::serviceDisrupted, NotificationSeverity::warning,
                QCoreApplication::translate("DictationSession", "Live-Übersetzung nicht verfügbar"),
                QCoreApplication::translate("DictationSession", "Schalte sie aus, um weiter zu diktieren."),
                translationSettingsAction()),
            Reason::streamAbort, 503);
        return;
    }
    const QString title = QStringLiteral("Spracherkennung fehlgeschlagen");
    failStream(streamNotice(NotificationRootCause::speechProblem, NotificationSeverity::error, title,
                            std::nullopt, retryAction()),
               title, Reason::streamAbort, code, true);
}

} // namespace zv
