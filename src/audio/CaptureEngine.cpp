#include "audio/CaptureEngine.h"

#include "audio/Log.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"

#include <cmath>

namespace zv {

namespace detail_CaptureEngine {

// Puts the remembered control stage back when a control step ends, whatever the outcome.
class StageScope {
public:
    StageScope(CaptureCell<QString>& cell, const QString& stage) : cell_(cell), previous_(cell.get()) {
        cell_.set(stage);
    }
    ~StageScope() { cell_.set(previous_); }
    const QString& previous() const { return previous_; }

private:
    CaptureCell<QString>& cell_;
    QString previous_;
};

QString ms(std::uint64_t ns) {
    return QString::number(ns / 1'000'000);
}

} // namespace detail_CaptureEngine

QString CaptureError::compactText() const {
    switch (kind) {
    case Kind::pinFailed:
        return QStringLiteral("pinFailed:%1").arg(status);
    case Kind::inputIODisabled:
        return QStringLiteral("inputIODisabled:%1").arg(status);
    case Kind::engineException:
        return QStringLiteral("engineException:") + operation;
    case Kind::noInput:
        return QStringLiteral("noInput");
    case Kind::deviceUnavailable:
        return QStringLiteral("deviceUnavailable");
    case Kind::deviceDisconnected:
        return QStringLiteral("deviceDisconnected");
    case Kind::converterUnavailable:
        return QStringLiteral("converterUnavailable");
    case Kind::backend:
        return backendError.domain + QLatin1Char(':') + QString::number(backendError.code);
    case Kind::cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

QString CaptureError::description() const {
    switch (kind) {
    case Kind::engineException:
        return QStringLiteral("engineException(%1: %2)").arg(operation, reason);
    case Kind::backend:
        return QStringLiteral("%1 (%2:%3)")
            .arg(backendError.description, backendError.domain)
            .arg(backendError.code);
    default:
        return compactText();
    }
}

std::shared_ptr<CaptureEngine> CaptureEngine::create(std::shared_ptr<AudioCapture> audio,
                                                     CaptureDiagnostics& diagnostics) {
    return std::shared_ptr<CaptureEngine>(new CaptureEngine(std::move(audio), diagnostics));
}

CaptureEngine::CaptureEngine(std::shared_ptr<AudioCapture> audio, CaptureDiagnostics& diagnostics)
    : audio_(std::move(audio)),
      controlQueue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.audio-control-avf"))),
      diagnostics_(diagnostics) {
    controlStage_.set(QStringLiteral("idle"));
}

CaptureEngine::~CaptureEngine() {
    if (deviceListenerRegistered_) {
        audio_->unwatchDevices();
        QObject::disconnect(deviceWatch_);
    }
    if (engine_) {
        QObject::disconnect(configWatch_);
        if (tapInstalled_)
            engine_->removeTap();
        if (engine_->isRunning())
            engine_->stop();
    }
    healthTimer_.cancel();
}

void CaptureEngine::diag(const QString& event, const DiagFields& fields) const {
    diagnostics_.captureEvent(event, fields);
}

void CaptureEngine::count(TelemetryCounter counter) const {
    diagnostics_.captureCount(counter);
}

std::uint64_t CaptureEngine::nowNs() {
    return std::uint64_t(Scheduler::current().uptime().count());
}

void CaptureEngine::sleepFor(double seconds) {
    Latch never;
    Scheduler::current().wait(never, Duration(std::int64_t(seconds * 1e9)));
}

bool CaptureEngine::isRunningForTests() const {
    return controlQueue_->sync([this] { return running_; }).value_or(false);
}

// --- start ---

void CaptureEngine::start(std::optional<QString> deviceUID, std::int64_t token,
                          std::function<void(CaptureResult)> completion) {
    const std::int64_t gen = stopGeneration_.get();
    const std::uint64_t t0 = nowNs();
    startsWaiting_.with([](std::int64_t& n) { ++n; });
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    controlQueue_->async(
        [weak, t0, uid = std::move(deviceUID), token, gen, completion = std::move(completion)] {
            if (auto self = weak.lock())
                self->startBody(t0, uid, token, gen, completion);
        });
}

CaptureResult CaptureEngine::cancelStart(const char* at, int attempt, std::int64_t gen) {
    Q_UNUSED(gen);
    const bool post = qstrcmp(at, "post") == 0;
    if (post)
        qCInfo(lcAudio) << "Start abgebrochen (stop/shutdown während Auflösung/Bind).";
    else
        qCInfo(lcAudio) << "Start-Anläufe abgebrochen (stop/shutdown während der Schleife).";
    diag(QStringLiteral("start_cancelled"), {{QStringLiteral("q"), QString::number(startQueueWaitMs_)},
                                             {QStringLiteral("att"), QString::number(attempt)},
                                             {QStringLiteral("at"), QString::fromLatin1(at)}});
    if (post)
        logStartSteps(0);
    setStage(QStringLiteral("start:teardown"));
    const std::uint64_t before = nowNs();
    teardown(false);
    logTeardownTime(before, "start");
    return std::unexpected(CaptureError::of(CaptureError::Kind::cancelled));
}

void CaptureEngine::startBody(std::uint64_t t0, std::optional<QString> uid, std::int64_t token,
                              std::int64_t gen, std::function<void(CaptureResult)> completion) {
    startsWaiting_.with([](std::int64_t& n) { n = n > 0 ? n - 1 : 0; });
    const std::uint64_t now = nowNs();
    startQueueWaitMs_ = now > t0 ? (now - t0) / 1'000'000 : 0;
    const auto result = [&]() -> CaptureResult {
        detail_CaptureEngine::StageScope stage(controlStage_, QStringLiteral("start:resolve"));
        if (running_)
            return {};
        startedDeviceUID_ = uid;
        recoveryAttempt_ = 0;
        sessionEvidence_.set({});
        sessionFirstFrameMs_.set(std::nullopt);
        sessionStartUptimeNs_ = nowNs();
        levelMetrics_.set(DictationLevelMetrics{});
        lastLevelFields_.set(std::nullopt);
        levelContext_.set(std::nullopt);
        lastResolvedDeviceID_ = 0;
        sessionBindCount_ = 0;
        startToken_ = token;
        startSteps_ = {};
        tapMarks_.set({});
        rawPeak_.set({});
        staleGuard_.set({sessionStartUptimeNs_, 0, true, 0, 0, 0, 0});
        oversizeDrops_.set({});
        splitTaps_.set({});
        speechDetector_.with([](SpeechDetectorState& s) { s.deliveredSeconds = 0; });
        silentAnnounced_ = false;

        if (!stopGenerationIs(gen))
            return cancelStart("pre", 1, gen);

        CaptureError lastError = CaptureError::of(CaptureError::Kind::noInput);
        for (int n = 1; n <= kStartAttempts; ++n) {
            const std::uint64_t attemptStart = nowNs();
            startSteps_.attempts = n;
            lastResolvedDeviceID_ = 0;
            setStage(QStringLiteral("start:resolve"));
            auto resolved = resolveWithRetries();
            CaptureResult bound;
            if (resolved) {
                lastResolvedDeviceID_ = *resolved;
                startSteps_.res = nowNs();
                setStage(QStringLiteral("start:bind"));
                bound = bind(*resolved, 0, gen);
            } else {
                bound = std::unexpected(resolved.error());
            }
            if (bound) {
                if (n > 1)
                    diag(QStringLiteral("start_retry_ok"), {{QStringLiteral("att"), QString::number(n)}});
                if (!stopGenerationIs(gen))
                    return cancelStart("post", n, gen);
                setStage(QStringLiteral("start:finish"));
                runningStopGeneration_ = gen;
                running_ = true;
                registerDeviceListeners();
                if (!uid) {
                    const auto again = resolveDevice(std::nullopt);
                    if (!again || *again != boundDeviceID_)
                        scheduleDeviceChange();
                }
                return {};
            }
            lastError = bound.error();
            diag(QStringLiteral("start_attempt_failed"),
                 {{QStringLiteral("att"), QString::number(n)},
                  {QStringLiteral("ms"), detail_CaptureEngine::ms(nowNs() - attemptStart)},
                  {QStringLiteral("err"), lastError.compactText()}});
            qCInfo(lcAudio).noquote() << QStringLiteral("Start-Anlauf %1/%2 fehlgeschlagen: %3")
                                             .arg(n)
                                             .arg(kStartAttempts)
                                             .arg(lastError.description());
            setStage(QStringLiteral("start:teardown"));
            const std::uint64_t before = nowNs();
            teardown(lastError.kind != CaptureError::Kind::inputIODisabled);
            logTeardownTime(before, "start");
            if (n < kStartAttempts) {
                setStage(QStringLiteral("start:retry_sleep"));
                sleepFor(kStartRetryDelay);
                if (!stopGenerationIs(gen))
                    return cancelStart("retry", n + 1, gen);
            }
        }

        DiagFields fields{{QStringLiteral("err"), lastError.description().left(250)},
                          {QStringLiteral("attempts"), QString::number(kStartAttempts)}};
        if (lastResolvedDeviceID_ != 0) {
            const QString transport = transportName(lastResolvedDeviceID_);
            const auto [mfr, model] = micIdentity(lastResolvedDeviceID_, transport);
            if (transport != QLatin1String("?"))
                fields[QStringLiteral("transport")] = transport;
            if (mfr)
                fields[QStringLiteral("mic_mfr")] = *mfr;
            if (model)
                fields[QStringLiteral("mic_mod")] = *model;
            if (startToken_ != 0 && (transport != QLatin1String("?") || mfr || model)) {
                std::lock_guard contextLock(levelContext_.mutex());
                auto& context = levelContext_.locked();
                if (stopGenerationIs(gen) && (!context || context->token != startToken_))
                    context = LevelContext{transport, 0, 0, 0, mfr, model, startToken_};
            }
        }
        diag(QStringLiteral("start_fail"), fields);
        const std::uint64_t before = nowNs();
        teardown(false);
        logTeardownTime(before, "start");
        {
            std::lock_guard stopLock(stopGeneration_.mutex());
            if (stopGeneration_.locked() == gen)
                muteUntilUptimeNs_.set(0);
        }
        return std::unexpected(lastError);
    }();
    if (completion)
        completion(result);
}

// --- stop and shutdown ---

void CaptureEngine::stop(std::function<void()> completion) {
    stopGeneration_.with([](std::int64_t& g) { ++g; });
    muteUntilUptimeNs_.set(0);
    bindGeneration_.with([](std::int64_t& g) { ++g; });
    if (!lastLevelFields_.get())
        if (auto summary = computeLevelSummary())
            lastLevelFields_.set(summary);
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    controlQueue_->async([weak, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            detail_CaptureEngine::StageScope stage(self->controlStage_, QStringLiteral("stop"));
            if (self->running_) {
                self->running_ = false;
                self->logStartSteps(self->firstRealUptimeNs_.get());
                const std::uint64_t before = nowNs();
                self->diag(QStringLiteral("stop"),
                           {{QStringLiteral("total"), QString::number(self->framesTotal_.get())},
                            {QStringLiteral("null"), QString::number(self->framesNull_.get())},
                            {QStringLiteral("lead"), QString::number(self->framesLeadingNull_.get())}});
                const CaptureEvidence evidence = self->sessionEvidence_.get();
                self->diag(QStringLiteral("input_summary"),
                           {{QStringLiteral("signal"), toRaw(evidence.signal)}});
                if (evidence.signal == CaptureEvidence::Signal::silence) {
                    const QString transport = self->transportName(self->boundDeviceID_);
                    if (transport == QLatin1String("bluetooth") || transport == QLatin1String("bluetoothle"))
                        self->count(TelemetryCounter::audioSilentBt);
                    else if (transport == QLatin1String("builtin"))
                        self->count(TelemetryCounter::audioSilentBuiltin);
                    else
                        self->count(TelemetryCounter::audioSilentOther);
                }
                if (const auto level = self->lastLevelFields_.get())
                    self->diag(QStringLiteral("level"), *level);
                const StaleGuardState guard = self->staleGuard_.get();
                if (guard.dropCount > 0) {
                    const std::uint64_t oldest = guard.minStartNs != 0 && guard.minStartNs < guard.anchorNs
                                                     ? guard.anchorNs - guard.minStartNs
                                                     : 0;
                    const std::uint64_t span =
                        guard.minStartNs < guard.maxEndNs ? guard.maxEndNs - guard.minStartNs : 0;
                    self->diag(QStringLiteral("stale_drop"),
                               {{QStringLiteral("n"), QString::number(guard.dropCount)},
                                {QStringLiteral("oldest_ms"), detail_CaptureEngine::ms(oldest)},
                                {QStringLiteral("span_ms"), detail_CaptureEngine::ms(span)},
                                {QStringLiteral("disarm"), guard.disarm == 1 ? QStringLiteral("first_accept")
                                                           : guard.disarm == 2 ? QStringLiteral("window")
                                                                               : QStringLiteral("-")}});
                }
                self->writeTapCounters();
                self->silentAnnounced_ = false;
                self->removeDeviceListeners();
                self->removeConfigObserver();
                self->teardown(false);
                self->logTeardownTime(before, "stop");
            } else if (self->engine_) {
                const std::uint64_t before = nowNs();
                self->teardown(false);
                self->logTeardownTime(before, "stop");
            }
        }
        if (completion)
            completion();
    });
}

void CaptureEngine::shutdown(std::function<void()> completion) {
    stopGeneration_.with([](std::int64_t& g) { ++g; });
    bindGeneration_.with([](std::int64_t& g) { ++g; });
    lastLevelFields_.set(std::nullopt);
    levelContext_.set(std::nullopt);
    muteUntilUptimeNs_.set(0);
    writeTapCounters();
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    controlQueue_->async([weak, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            detail_CaptureEngine::StageScope stage(self->controlStage_, QStringLiteral("shutdown"));
            self->running_ = false;
            self->silentAnnounced_ = false;
            self->removeDeviceListeners();
            self->removeConfigObserver();
            const std::uint64_t before = nowNs();
            self->teardown(false);
            self->logTeardownTime(before, "shutdown");
        }
        if (completion)
            completion();
    });
}

void CaptureEngine::writeTapCounters() {
    const CountPair oversize = oversizeDrops_.get();
    if (oversize.count > 0)
        diag(QStringLiteral("tap_oversize"), {{QStringLiteral("n"), QString::number(oversize.count)},
                                              {QStringLiteral("frames"), QString::number(oversize.max)}});
    const CountPair split = splitTaps_.get();
    if (split.count > 0)
        diag(QStringLiteral("tap_split"), {{QStringLiteral("n"), QString::number(split.count)},
                                           {QStringLiteral("pieces"), QString::number(split.max)}});
    oversizeDrops_.set({});
    splitTaps_.set({});
}

void CaptureEngine::teardown(bool keepEngine) {
    ++healthGeneration_;
    healthTimer_.cancel();
    if (engine_) {
        if (tapInstalled_) {
            engine_->removeTap();
            tapInstalled_ = false;
        }
        if (engine_->isRunning())
            engine_->stop();
    }
    bindGeneration_.with([](std::int64_t& g) { ++g; });
    boundDeviceID_ = 0;
    pinSetUptimeNs_ = 0;
    removeConfigObserver();
    if (!keepEngine) {
        engine_.reset();
        enginePreselected_ = false;
    }
}

void CaptureEngine::logTeardownTime(std::uint64_t before, const char* path) {
    const std::uint64_t now = nowNs();
    const std::uint64_t elapsed = now > before ? now - before : 0;
    if (elapsed >= 100'000'000)
        diag(QStringLiteral("teardown"), {{QStringLiteral("ms"), detail_CaptureEngine::ms(elapsed)},
                                          {QStringLiteral("path"), QString::fromLatin1(path)}});
}

void CaptureEngine::logStartSteps(std::uint64_t stable) {
    if (startSteps_.logged || sessionBindCount_ != 1 || sessionStartUptimeNs_ == 0)
        return;
    startSteps_.logged = true;
    const TapMarks marks = tapMarks_.get();
    DiagFields fields{{QStringLiteral("att"), QString::number(startSteps_.attempts)},
                      {QStringLiteral("res_try"), QString::number(startSteps_.resTries)},
                      {QStringLiteral("fmt_try"), QString::number(startSteps_.fmtTries)}};
    const std::pair<const char*, std::uint64_t> stamps[] = {
        {"res", startSteps_.res}, {"node", startSteps_.node}, {"fmt", startSteps_.fmt},
        {"run", startSteps_.run}, {"buf", marks.buf},         {"live", marks.live},
        {"ready", marks.ready},   {"stable", stable}};
    for (const auto& [key, stamp] : stamps)
        if (stamp > sessionStartUptimeNs_)
            fields[QString::fromLatin1(key)] = detail_CaptureEngine::ms(stamp - sessionStartUptimeNs_);
    diag(QStringLiteral("start_steps"), fields);
}

// --- small operations ---

void CaptureEngine::muteInput(double seconds) {
    muteUntilUptimeNs_.set(nowNs() + std::uint64_t(seconds * 1e9));
}

void CaptureEngine::setEmitGate(bool open) {
    emitGate_.set(open);
}

void CaptureEngine::setMuteUntilUptimeNs(std::uint64_t uptimeNs) {
    muteUntilUptimeNs_.set(uptimeNs);
}

QString CaptureEngine::controlStageDescription() const {
    QString stage = controlStage_.get();
    if (startsWaiting_.get() > 0)
        stage += QStringLiteral("+start_waiting");
    return stage;
}

std::optional<DiagFields> CaptureEngine::levelFields(std::int64_t token) const {
    if (token == 0)
        return std::nullopt;
    const auto context = levelContext_.get();
    if (!context || context->token != token)
        return std::nullopt;
    DiagFields fields{{QStringLiteral("transport"), context->transport}};
    if (context->inputRate > 0)
        fields[QStringLiteral("rate")] = QString::number(context->inputRate);
    if (context->inputChannels > 0)
        fields[QStringLiteral("ch")] = QString::number(context->inputChannels);
    if (context->manufacturer)
        fields[QStringLiteral("mic_mfr")] = *context->manufacturer;
    if (context->model)
        fields[QStringLiteral("mic_mod")] = *context->model;
    return fields;
}

std::optional<double> CaptureEngine::secondsSinceLastLoud() const {
    const std::uint64_t last = speechDetector_.get().lastLoudUptimeNs;
    if (last == 0)
        return std::nullopt;
    const std::uint64_t now = nowNs();
    return last < now ? double(now - last) / 1e9 : 0.0;
}

std::optional<DiagFields> CaptureEngine::levelSummary() const {
    return computeLevelSummary();
}

std::optional<DiagFields> CaptureEngine::computeLevelSummary() const {
    const auto context = levelContext_.get();
    if (!context || context->bindCount <= 0)
        return std::nullopt;
    const DictationLevelMetrics metrics = levelMetrics_.get();
    DiagFields fields = metrics.reportFields(context->transport, context->inputRate, context->inputChannels,
                                             context->bindCount - 1);
    if (context->manufacturer)
        fields[QStringLiteral("mic_mfr")] = *context->manufacturer;
    if (context->model)
        fields[QStringLiteral("mic_mod")] = *context->model;
    const RawPeak peak = rawPeak_.get();
    if (peak.peak > 0) {
        fields[QStringLiteral("raw_peak_db")] = QString::number(20.0 * std::log10(double(peak.peak)), 'f', 1);
        fields[QStringLiteral("raw_over")] = QString::number(peak.overs);
    }
    return fields;
}

CaptureFailure CaptureEngine::captureFailureKind(const CaptureError& error, CaptureFailure fallback) {
    switch (error.kind) {
    case CaptureError::Kind::noInput:
    case CaptureError::Kind::deviceUnavailable:
        return CaptureFailure::inputUnavailable;
    case CaptureError::Kind::deviceDisconnected:
        return CaptureFailure::deviceDisconnected;
    default:
        return fallback;
    }
}

} // namespace zv
