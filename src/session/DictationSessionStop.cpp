#include "session/DictationSession.h"

#include "audio/CaptureEngine.h"
#include "audio/DictationRecorder.h"
#include "audio/SideRecording.h"
#include "foundation/MainQueue.h"
#include "stream/StreamingClient.h"

#include <QCoreApplication>
#include <cmath>

namespace zv {

namespace detail_DictationSessionStop {

constexpr Duration kTailStep = std::chrono::milliseconds(50);
constexpr double kTailQuiet = 0.25;
constexpr double kTailCap = 1.0;
constexpr double kKeepMinimumSeconds = 2.0;
constexpr Duration kKeepingCloseBudget = std::chrono::milliseconds(1500);
constexpr Duration kDetachedDeadline = std::chrono::seconds(16);

QString oneDecimal(double v) {
    return QString::number(v, 'f', 1);
}

} // namespace detail_DictationSessionStop

bool DictationSession::isStopDuringStart() const {
    return phase_ == Phase::connecting && captureStartRequested_ && micLive_ && engineStartPending_ &&
           !detachedAt_ && !deferredMuteWork_;
}

std::optional<double> DictationSession::liveSecondsBeforeEarlyStop() const {
    if (!stoppedWhileStarting_ || !micLiveAt_ || !stopRequestedAt_)
        return std::nullopt;
    return std::max(0.0, std::chrono::duration<double>(*stopRequestedAt_ - *micLiveAt_).count());
}

void DictationSession::stop() {
    using namespace detail_DictationSessionStop;
    const bool duringStart = isStopDuringStart();
    if (phase_ != Phase::recording && !duringStart)
        return;
    if (duringStart) {
        stoppedWhileStarting_ = true;
        log(DiagCategory::audio, QStringLiteral("stop_while_starting"),
            {{QStringLiteral("stage"), engine_ ? engine_->controlStageDescription() : QString()}});
    }
    stopRequestedAt_ = now();
    stopRequestedUptime_ = uptime();
    if (detachedAt_)
        detachedDeadline_ = uptime() + kDetachedDeadline;
    if (!directMode_ && !translationActive_) {
        if (committed_.isEmpty() || !rawSegment_.isEmpty()) {
            keyupStreamFinal_ = false;
            keyupCommittedSnapshot_.reset();
        } else {
            keyupStreamFinal_ = partial_.isEmpty();
            keyupCommittedSnapshot_ = partial_.isEmpty() ? std::optional(committed_) : std::nullopt;
        }
    }
    cancelConnectTimers();
    levelMeter_.freeze();
    startTail();
    if (attemptStage_ <= Stage::firstResult)
        attemptStage_ = Stage::finalize;
    changePhase(Phase::finalizing);
}

void DictationSession::cancel(TelemetryEvent::AbortSource source, bool keepRecording) {
    dropProbeHold();
    recordCancel(source);
    disarmFinalizeWatch();
    cancelConnectTimers();
    if (tailTask_) {
        ++stopEpoch_;
        tailTask_->cancel();
        tailTask_.reset();
        tailStartedUptime_.reset();
    }
    keyupCommittedSnapshot_.reset();
    const Phase p = phase_;
    setStreamDetached(false);
    if (rescueDelivery_)
        rescueDelivery_->cancel();
    rescueDelivery_.reset();
    if (engine_)
        engine_->setEmitGate(false);
    if (auto rec = recorder()) {
        if (keepRecording || p == Phase::rescuing)
            rec->closeForQuit(detail_DictationSessionStop::kKeepingCloseBudget);
        else
            rec->discard();
    }
    setRecorder(nullptr);
    closeRawDump();
    client_->close();
    levelMeter_.freeze();
    const Phase next =
        (phase_ == Phase::connecting && captureStartRequested_) ? Phase::cancelling : Phase::idle;
    if (engine_)
        engine_->stop();
    changePhase(next);
}

void DictationSession::cancelKeepingRecording(TelemetryEvent::AbortSource source,
                                              std::shared_ptr<KeptRecordingOffer> offer) {
    auto rec = recorder();
    if (phase_ != Phase::rescuing && isMeasuredDictation_ && captureStartRequested_ && engine_ &&
        engine_->sessionEvidence().signal != CaptureEvidence::Signal::noData && rec) {
        engine_->setEmitGate(false);
        setRecorder(nullptr);
        ++*recordingClosures_;
        cancel(source, false);
        rec->closeKeeping(detail_DictationSessionStop::kKeepMinimumSeconds,
                          [closures = recordingClosures_, rec, offer](std::optional<QString> url) {
                              if (url && offer)
                                  offer->offer(*url);
                              --*closures;
                          });
        return;
    }
    cancel(source, false);
}

bool DictationRecording::keepForOffer(bool keep, std::shared_ptr<KeptRecordingOffer> offer) const {
    if (!hold_ || (!keep && !needsOffer_) || !keepable_ || !hold_->recorder)
        return false;
    std::shared_ptr<DictationRecorder> rec = std::exchange(hold_->recorder, nullptr);
    hold_->handedOver = true;
    ++*hold_->closures;
    rec->closeKeeping(detail_DictationSessionStop::kKeepMinimumSeconds,
                      [closures = hold_->closures, rec, offer](std::optional<QString> url) {
                          if (url && offer)
                              offer->offer(*url);
                          --*closures;
                      });
    return true;
}

void DictationSession::salvageText(const QString& text) {
    if (phase_ != Phase::idle || text.isEmpty())
        return;
    committed_ = text;
    rawSegment_.clear();
    partial_.clear();
    targetSalvageAccum_.clear();
    salvageSuppressedRawCount_ = 0;
    salvageSuppressedTargetCount_ = 0;
    completedRescueResult_.reset();
    rescueSkipCleanup_ = true;
    resultIsRescued_ = true;
    resultIsPartial_ = true;
    setRecorder(nullptr);
    lastAudioTempURL_.reset();
    changePhase(Phase::finalizing);
    acceptFinalText();
}

bool DictationSession::stopDetachedWhileConnecting() {
    if (phase_ != Phase::connecting || !detachedAt_)
        return false;
    stopRequestedAt_ = now();
    stopRequestedUptime_ = uptime();
    if (engine_)
        engine_->setEmitGate(false);
    markDetachedCaptureLost();
    return true;
}

// --- the tail after a stop ---

void DictationSession::startTail() {
    ++stopEpoch_;
    finalizeSent_ = false;
    tailStartedUptime_ = uptime();
    tailDeliveredBase_ = engine_ ? engine_->speechDetector().deliveredSeconds : 0;
    tailOutcome_ = TailOutcome::quiet;
    const std::int64_t epoch = stopEpoch_;
    tailTask_ = Cancellable();
    // The first look happens at once; the loop then steps every 50 ms.
    const Cancellable handle = *tailTask_;
    MainQueue::instance().post([w = weak(), epoch, handle] {
        auto self = w.lock();
        if (self && !handle.isCancelled())
            self->tailStep(epoch);
    });
}

void DictationSession::tailStep(std::int64_t epoch) {
    using namespace detail_DictationSessionStop;
    if (!tailTask_ || tailTask_->isCancelled() || epoch != stopEpoch_)
        return;
    const Duration t0 = tailStartedUptime_.value_or(uptime());
    const SpeechDetectorState detector = engine_ ? engine_->speechDetector() : SpeechDetectorState{};
    const double elapsed = toSeconds(uptime() - t0);
    const double delivered = std::max(0.0, detector.deliveredSeconds - tailDeliveredBase_);
    bool done = false;
    if (elapsed >= kTailCap) {
        tailOutcome_ = TailOutcome::capped;
        done = true;
    } else if (elapsed >= kTailQuiet && std::min(delivered, detector.quietRunSeconds) >= kTailQuiet &&
               (detector.lastLoudUptimeNs == 0 ||
                double(std::uint64_t(uptime().count()) - detector.lastLoudUptimeNs) >= kTailQuiet * 1e9)) {
        tailOutcome_ = TailOutcome::quiet;
        done = true;
    }
    if (done) {
        finishTail(epoch);
        return;
    }
    // The looks keep to a 50 ms beat counted from the stop: a look that ran late, behind other
    // work of the main thread, does not put off the ones after it.
    const Duration sinceStop = uptime() - t0;
    const Duration untilNext = kTailStep * (sinceStop / kTailStep + 1) - sinceStop;
    const Cancellable handle = *tailTask_;
    Scheduler::current().after(
        MainQueue::instance(), untilNext,
        [w = weak(), epoch, handle] {
            auto self = w.lock();
            if (self && !handle.isCancelled())
                self->tailStep(epoch);
        },
        TimeBase::Continuous);
}

void DictationSession::cutTailShort() {
    if (phase_ != Phase::finalizing || !tailTask_)
        return;
    tailOutcome_ = TailOutcome::early;
    tailTask_->cancel();
    finishTail(stopEpoch_);
}

void DictationSession::cancelTail() {
    if (!tailTask_)
        return;
    ++stopEpoch_;
    tailTask_->cancel();
    tailTask_.reset();
    tailStartedUptime_.reset();
}

void DictationSession::finishTail(std::int64_t epoch) {
    using namespace detail_DictationSessionStop;
    if (epoch != stopEpoch_ || finalizeSent_)
        return;
    finalizeSent_ = true;
    tailTask_.reset();
    if (engine_)
        engine_->setEmitGate(false);
    const bool queued = !detachedAt_;
    if (queued) {
        client_->finalize();
        finalizeSentAt_ = now();
        armFinalizeWatch();
    }
    if (engine_)
        engine_->stop();
    if (auto rec = recorder())
        rec->close();
    closeRawDump();
    liveText().captureClosed();
    if (tailStartedUptime_) {
        const SpeechDetectorState detector = engine_ ? engine_->speechDetector() : SpeechDetectorState{};
        const Duration nowUp = uptime();
        const std::int64_t ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(nowUp - *tailStartedUptime_).count();
        DiagFields fields{
            {QStringLiteral("ms"), QString::number(ms)},
            {QStringLiteral("capped"),
             tailOutcome_ == TailOutcome::capped ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("early"),
             tailOutcome_ == TailOutcome::early ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("deliv_ms"),
             QString::number(
                 std::int64_t(std::max(0.0, detector.deliveredSeconds - tailDeliveredBase_) * 1000))},
        };
        if (detector.lastLoudUptimeNs != 0) {
            const auto nowNs = std::uint64_t(nowUp.count());
            const std::int64_t loudMs = nowNs > detector.lastLoudUptimeNs
                                            ? std::int64_t((nowNs - detector.lastLoudUptimeNs) / 1000000)
                                            : 0;
            fields[QStringLiteral("loud_ms")] = QString::number(loudMs);
            fields[QStringLiteral("late_loud_ms")] = QString::number(std::max<std::int64_t>(0, ms - loudMs));
        }
        if (detector.floorDb) {
            fields[QStringLiteral("thr_db")] = oneDecimal(std::max(-70.0, *detector.floorDb + 12));
            fields[QStringLiteral("floor_db")] = oneDecimal(*detector.floorDb);
        }
        log(DiagCategory::audio, QStringLiteral("tail"), fields);
        tailStartedUptime_.reset();
    }
    if (queued && !configSentSeen_ && connectFailedSeen_ && canRescue(RescueStage::finalizing)) {
        connectionLost(Reason::connectFail,
                       QCoreApplication::translate("DictationSession", "Spracherkennung nicht erreichbar"),
                       std::nullopt);
    } else if (!queued) {
        setStreamDetached(false);
        connectionLost(Reason::streamAbort, QStringLiteral("Verbindung zur Spracherkennung verloren."),
                       std::nullopt);
    }
}

} // namespace zv
