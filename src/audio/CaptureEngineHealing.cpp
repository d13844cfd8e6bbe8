// Keeping a recording alive: the health tick, the two-stage healing cascade, the single exit for a
// fatal capture problem, and the re-setup after device or configuration changes.

#include "audio/CaptureEngine.h"
#include "audio/Log.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Scheduler.h"

namespace zv {

namespace detail_CaptureEngineHealing {
constexpr std::uint64_t kInputSilentAfterNs = 4'000'000'000;
constexpr std::uint64_t kEchoWindowNs = 1'000'000'000;
constexpr double kEchoCheckDelay = 0.25;
constexpr double kDeadShare = 0.25;
} // namespace detail_CaptureEngineHealing

void CaptureEngine::healthTick() {
    if (!running_ || !engine_)
        return;
    const std::int64_t total = framesTotal_.get();
    const std::int64_t nulls = framesNull_.get();
    const std::int64_t lead = framesLeadingNull_.get();
    const std::uint64_t now = nowNs();
    const auto noDataCheck = [&] {
        if (now >= bindDeadlineUptimeNs_)
            heal(QStringLiteral("stall"));
        else
            scheduleHealthTick();
    };
    if (sawRealFrame_.get()) {
        if (!firstFrameLogged_) {
            firstFrameLogged_ = true;
            const std::uint64_t first = firstRealUptimeNs_.get();
            if (first > bindStartUptimeNs_) {
                diag(QStringLiteral("first_frame"),
                     {{QStringLiteral("ms"), QString::number((first - bindStartUptimeNs_) / 1'000'000)},
                      {QStringLiteral("lead"), QString::number(lead)}});
                if (sessionStartUptimeNs_ != 0 && sessionStartUptimeNs_ < first) {
                    std::lock_guard lock(sessionFirstFrameMs_.mutex());
                    if (!sessionFirstFrameMs_.locked())
                        sessionFirstFrameMs_.locked() =
                            std::int64_t((first - sessionStartUptimeNs_) / 1'000'000);
                }
            }
            logStartSteps(first);
        }
        if (total == 0)
            return noDataCheck();
        const std::int64_t dT = total - lastTotal_;
        const std::int64_t dN = nulls - lastNull_;
        const std::int64_t dL = lead - lastLead_;
        lastTotal_ = total;
        lastNull_ = nulls;
        lastLead_ = lead;
        inputSilentUpdate();
        if (dT == 0) {
            healthyStreak_ = 0;
            if (++stallIntervals_ >= kStallThreshold) {
                stallIntervals_ = 0;
                heal(QStringLiteral("stall"));
            } else {
                scheduleHealthTick();
            }
            return;
        }
        stallIntervals_ = 0;
        const std::int64_t full = dT - dL;
        const std::int64_t null = dN - dL;
        if (full < null)
            return scheduleHealthTick();
        if (full > 0 && null > 0 && double(null) / double(full) >= detail_CaptureEngineHealing::kDeadShare) {
            if (boundRebuildCanHelp_) {
                healthyStreak_ = 0;
                qCInfo(lcAudio).noquote()
                    << QStringLiteral("Tot-Signal erkannt (null=%1/%2, full=%3) – Heilung.")
                           .arg(null)
                           .arg(full)
                           .arg(null == full ? QStringLiteral("true") : QStringLiteral("false"));
                heal(QStringLiteral("silence"));
                return;
            }
            if (!deadToleratedLogged_) {
                deadToleratedLogged_ = true;
                diag(QStringLiteral("dead_tolerated"), {{QStringLiteral("null"), QString::number(null)},
                                                        {QStringLiteral("total"), QString::number(full)},
                                                        {QStringLiteral("transport"), boundTransport_}});
            }
            return scheduleHealthTick();
        }
        if (recoveryAttempt_ > 0 && ++healthyStreak_ >= kHealthyResetStreak) {
            recoveryAttempt_ = 0;
            healthyStreak_ = 0;
            Q_EMIT healConfirmed();
        }
        return scheduleHealthTick();
    }
    if (total == 0)
        return noDataCheck();
    if (now >= silenceDeadlineUptimeNs_) {
        // Where a rebuild cannot help, an input that has only ever delivered zeros is a silent or
        // muted source (the sound server hands true zeros for those), not a broken device: it is
        // noted once and listened to further, so the first word or the unmuting still arrives.
        if (!boundRebuildCanHelp_) {
            if (!deadToleratedLogged_) {
                deadToleratedLogged_ = true;
                diag(QStringLiteral("dead_tolerated"), {{QStringLiteral("null"), QString::number(lead)},
                                                        {QStringLiteral("total"), QString::number(total)},
                                                        {QStringLiteral("transport"), boundTransport_}});
            }
        } else if (deadlineGraceUsed_ || consecutiveReal_.get() <= 0) {
            heal(QStringLiteral("silence"));
            return;
        } else {
            deadlineGraceUsed_ = true;
        }
    }
    lastTotal_ = total;
    lastNull_ = nulls;
    lastLead_ = lead;
    scheduleHealthTick();
}

void CaptureEngine::inputSilentUpdate() {
    const std::uint64_t now = nowNs();
    const std::uint64_t last = lastLiveBufferUptimeNs_.get();
    const bool silent = !boundRebuildCanHelp_ && last != 0 && last <= now &&
                        now - last >= detail_CaptureEngineHealing::kInputSilentAfterNs;
    if (silent == silentAnnounced_)
        return;
    silentAnnounced_ = silent;
    diag(QStringLiteral("input_silent"),
         {{QStringLiteral("on"), silent ? QStringLiteral("1") : QStringLiteral("0")},
          {QStringLiteral("transport"), boundTransport_}});
    Q_EMIT inputSilenceChanged(silent, startToken_);
}

void CaptureEngine::heal(const QString& path) {
    if (!running_ || !engine_ || !stopGenerationIs(runningStopGeneration_))
        return;
    ++recoveryAttempt_;
    diag(QStringLiteral("recover"),
         {{QStringLiteral("path"), path}, {QStringLiteral("attempt"), QString::number(recoveryAttempt_)}});
    if (recoveryAttempt_ > 2) {
        qCWarning(lcAudio).noquote()
            << QStringLiteral("Heilungs-Kaskade erschöpft (%1) → Aufnahme beenden.").arg(path);
        CaptureFailure failure = CaptureFailure::stalled;
        if (path == QLatin1String("silence") &&
            sessionEvidence_.get().signal != CaptureEvidence::Signal::signal)
            failure = CaptureFailure::silence;
        failCapture(failure);
        return;
    }
    const QString previous = controlStage_.get();
    struct Restore {
        CaptureCell<QString>& cell;
        QString value;
        ~Restore() { cell.set(value); }
    } restore{controlStage_, previous};
    setStage(recoveryAttempt_ == 1 ? QStringLiteral("heal1") : QStringLiteral("heal2"));
    qCInfo(lcAudio).noquote() << QStringLiteral("Heilung Stufe %1 (%2).").arg(recoveryAttempt_).arg(path);
    const std::int64_t gen = runningStopGeneration_;
    const auto stopped = [&] { return !stopGenerationIs(gen); };
    if (recoveryAttempt_ == 2) {
        teardown(false);
        sleepFor(kRecoverySettleDelay);
        if (stopped())
            return;
    }
    auto resolved = resolveWithRetries();
    if (stopped())
        return;
    CaptureResult bound =
        resolved ? bind(*resolved, recoveryAttempt_, gen) : std::unexpected(resolved.error());
    if (bound)
        return;
    if (recoveryAttempt_ == 1) {
        qCInfo(lcAudio).noquote() << QStringLiteral(
                                         "Heilung Stufe 1 fehlgeschlagen: %1 → Eskalation auf Stufe 2.")
                                         .arg(bound.error().description());
        recoveryAttempt_ = 2;
        setStage(QStringLiteral("heal2"));
        diag(QStringLiteral("recover"),
             {{QStringLiteral("path"), path}, {QStringLiteral("attempt"), QStringLiteral("2")}});
        teardown(false);
        sleepFor(kRecoverySettleDelay);
        if (stopped())
            return;
        resolved = resolveWithRetries();
        if (stopped())
            return;
        bound = resolved ? bind(*resolved, 2, gen) : std::unexpected(resolved.error());
        if (bound)
            return;
        qCWarning(lcAudio).noquote() << QStringLiteral(
                                            "Heilung Stufe 2 fehlgeschlagen: %1 → Aufnahme beenden.")
                                            .arg(bound.error().description());
    } else {
        qCWarning(lcAudio).noquote() << QStringLiteral("Heilung fehlgeschlagen: %1 → Aufnahme beenden.")
                                            .arg(bound.error().description());
    }
    failCapture(captureFailureKind(bound.error(), CaptureFailure::reconfigurationFailed));
}

void CaptureEngine::failCapture(CaptureFailure failure) {
    const QString previous = controlStage_.get();
    setStage(QStringLiteral("failure"));
    std::optional<std::int64_t> newGen;
    {
        std::lock_guard lock(stopGeneration_.mutex());
        if (stopGeneration_.locked() == runningStopGeneration_) {
            newGen = ++stopGeneration_.locked();
            bindGeneration_.with([](std::int64_t& g) { ++g; });
        }
    }
    if (!newGen) {
        diag(QStringLiteral("failure_stale"), {{QStringLiteral("reason"), toRaw(failure)}});
        setStage(previous);
        return;
    }
    diag(QStringLiteral("capture_failed"), {{QStringLiteral("reason"), toRaw(failure)}});
    if (failure == CaptureFailure::deviceDisconnected)
        count(TelemetryCounter::audioDeviceLost);
    if (auto summary = computeLevelSummary()) {
        diag(QStringLiteral("level"), *summary);
        lastLevelFields_.set(summary);
    }
    logStartSteps(firstRealUptimeNs_.get());
    writeTapCounters();
    silentAnnounced_ = false;
    const std::uint64_t before = nowNs();
    removeDeviceListeners();
    removeConfigObserver();
    teardown(false);
    logTeardownTime(before, "failure");
    running_ = false;
    {
        std::lock_guard lock(stopGeneration_.mutex());
        if (stopGeneration_.locked() == *newGen)
            muteUntilUptimeNs_.set(0);
    }
    Q_EMIT captureFailed(failure, startToken_);
    setStage(previous);
}

// --- device and configuration changes ---

void CaptureEngine::noteConfigurationChange(std::int64_t token, const AudioInputEngine* platformEngine) {
    if (engine_.get() != platformEngine || token != configChangeToken_)
        return;
    configChangePending_ = true;
    scheduleDeviceChange();
}

void CaptureEngine::runDebouncedDeviceChange(std::int64_t generation) {
    if (generation != deviceChangeGeneration_)
        return;
    evaluateDeviceChange();
}

void CaptureEngine::evaluateDeviceChange() {
    if (!running_ || !engine_)
        return;
    const QString previous = controlStage_.get();
    setStage(QStringLiteral("device_eval"));
    const bool wasConfigChange = configChangePending_;
    configChangePending_ = false;
    const auto resolved = resolveWithRetries();
    if (!resolved) {
        failCapture(captureFailureKind(resolved.error(), CaptureFailure::inputUnavailable));
        setStage(previous);
        return;
    }
    bool rebind = false;
    if (wasConfigChange) {
        if (isPinningEcho(*resolved)) {
            setStage(previous);
            return;
        }
        rebind = true;
    } else {
        rebind = *resolved != boundDeviceID_;
    }
    diag(QStringLiteral("device_change"),
         {{QStringLiteral("rebind"), rebind ? QStringLiteral("1") : QStringLiteral("0")}});
    if (rebind)
        reSetup(*resolved);
    setStage(previous);
}

bool CaptureEngine::isPinningEcho(std::uint32_t deviceId) {
    const std::uint64_t pinned = pinSetUptimeNs_;
    pinSetUptimeNs_ = 0;
    if (!engine_)
        return false;
    const std::uint64_t now = nowNs();
    const QString transport = transportName(boundDeviceID_);
    const auto format = inputStreamFormat();
    const bool echo = pinned != 0 && pinned <= now &&
                      now - pinned <= detail_CaptureEngineHealing::kEchoWindowNs &&
                      deviceId == boundDeviceID_ &&
                      (transport == QLatin1String("builtin") || transport == QLatin1String("usb")) &&
                      engine_->isRunning() && format && format->sampleRate > 0 && format->channels > 0 &&
                      std::int64_t(format->sampleRate) == boundInputRate_ &&
                      std::int64_t(format->channels) == boundInputChannels_;
    if (!echo)
        return false;
    diag(QStringLiteral("device_change"),
         {{QStringLiteral("rebind"), QStringLiteral("0")}, {QStringLiteral("echo"), QStringLiteral("1")}});
    scheduleEchoCheck();
    return true;
}

void CaptureEngine::scheduleEchoCheck() {
    const std::int64_t bindGen = bindGeneration_.get();
    const std::int64_t stopGen = stopGeneration_.get();
    const std::int64_t frames = framesTotal_.get();
    const AudioInputEngine* platformEngine = engine_.get();
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    Scheduler::current().after(
        *controlQueue_, Duration(std::int64_t(detail_CaptureEngineHealing::kEchoCheckDelay * 1e9)),
        [weak, bindGen, stopGen, frames, platformEngine] {
            auto self = weak.lock();
            if (!self || !self->running_ || self->engine_.get() != platformEngine ||
                self->bindGeneration_.get() != bindGen || !self->stopGenerationIs(stopGen))
                return;
            if (self->engine_->isRunning() && self->framesTotal_.get() > frames)
                return;
            const QString previous = self->controlStage_.get();
            self->setStage(QStringLiteral("echo_check"));
            const auto resolved = self->resolveWithRetries();
            if (self->running_ && self->stopGenerationIs(stopGen)) {
                if (!resolved) {
                    self->failCapture(captureFailureKind(resolved.error(), CaptureFailure::inputUnavailable));
                } else {
                    self->diag(QStringLiteral("device_change"),
                               {{QStringLiteral("rebind"), QStringLiteral("1")},
                                {QStringLiteral("echo"), QStringLiteral("stalled")}});
                    self->reSetup(*resolved);
                }
            }
            self->setStage(previous);
        });
}

void CaptureEngine::reSetup(std::uint32_t deviceId) {
    const QString previous = controlStage_.get();
    struct Restore {
        CaptureCell<QString>& cell;
        QString value;
        ~Restore() { cell.set(value); }
    } restore{controlStage_, previous};
    setStage(QStringLiteral("rebind"));
    qCInfo(lcAudio).noquote()
        << QStringLiteral("Geräte-/Konfigurations-Wechsel mid-session → Re-Setup auf %1").arg(deviceId);
    const std::int64_t gen = runningStopGeneration_;
    CaptureError lastError = CaptureError::of(CaptureError::Kind::noInput);
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
        if (!running_ || !stopGenerationIs(gen)) {
            qCInfo(lcAudio) << "Re-Setup-Anläufe abgebrochen (stop/shutdown seit dem Aufnahmestart).";
            return;
        }
        const auto resolved = resolveWithRetries();
        if (resolved && (!running_ || !stopGenerationIs(gen))) {
            qCInfo(lcAudio) << "Re-Setup abgebrochen (stop/shutdown während Auflösung/Bind).";
            return;
        }
        CaptureResult bound = resolved ? bind(*resolved, 0, gen) : std::unexpected(resolved.error());
        if (bound) {
            if (running_ && stopGenerationIs(gen)) {
                if (attempt >= 2)
                    diag(QStringLiteral("reconfig_retry_ok"),
                         {{QStringLiteral("attempts"), QString::number(attempt)}});
            } else {
                qCInfo(lcAudio) << "Re-Setup abgebrochen (stop/shutdown während Auflösung/Bind).";
            }
            return;
        }
        lastError = bound.error();
        qCInfo(lcAudio).noquote() << QStringLiteral("Re-Setup-Anlauf %1/%2 fehlgeschlagen: %3")
                                         .arg(attempt)
                                         .arg(kStartAttempts)
                                         .arg(lastError.description());
        teardown(lastError.kind != CaptureError::Kind::inputIODisabled);
        if (attempt < kStartAttempts)
            sleepFor(kStartRetryDelay);
    }
    diag(QStringLiteral("reconfig_fail"), {{QStringLiteral("err"), lastError.description().left(250)},
                                           {QStringLiteral("attempts"), QString::number(kStartAttempts)}});
    qCWarning(lcAudio).noquote() << QStringLiteral(
                                        "Re-Setup nach %1 Anläufen fehlgeschlagen: %2 → Aufnahme beenden.")
                                        .arg(kStartAttempts)
                                        .arg(lastError.description());
    failCapture(captureFailureKind(lastError, CaptureFailure::reconfigurationFailed));
}

} // namespace zv
