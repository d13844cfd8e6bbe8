// The bind of one device (format checks, conversion chain, tap, engine start), the tap body on the
// audio thread, and frame delivery with filter, mute fade and metering.

#include "audio/CaptureConverter.h"
#include "audio/CaptureEngine.h"
#include "audio/Log.h"
#include "audio/MonoDownmix.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Scheduler.h"

#include <cmath>

namespace zv {

// One bind's conversion state; it is the tap the input node delivers to.
struct CaptureEngine::TapContext final : AudioTapSink {
    // The tap holds no ownership of the engine: if it did, the audio thread could end up
    // destroying the engine from inside its own callback. Every tap is removed (which waits for a
    // buffer in flight) before the engine object that installed it goes away.
    explicit TapContext(CaptureEngine& engine) : owner(engine) {}
    void tapBuffer(const AudioTapBuffer& buffer) override { owner.tapBody(*this, buffer); }

    CaptureEngine& owner;
    double inputRate = 0;
    std::uint32_t inputChannels = 0;
    std::uint32_t maxFrames = 0;
    std::int64_t bindGeneration = 0;
    std::int64_t stopGeneration = 0;
    std::int64_t startToken = 0;
    std::unique_ptr<CaptureConverter> converter;
    std::vector<float> mono;
    std::size_t outCapacity = 0;
    std::vector<float> outFloat;
    std::vector<std::int16_t> out;
    SpeechHighpass highpass;
    DictationLevelBlockSplitter splitter;
    float meterSmoothed = 0;
};

namespace detail_CaptureEngineBind {

CaptureError exceptionError(const QString& operation, const AudioEngineFailure& failure) {
    if (const auto* ex = std::get_if<AudioBackendException>(&failure)) {
        CaptureError e = CaptureError::of(CaptureError::Kind::engineException);
        e.operation = operation;
        e.reason = ex->reason.isEmpty() ? QStringLiteral("?") : ex->reason;
        return e;
    }
    CaptureError e = CaptureError::of(CaptureError::Kind::backend);
    e.backendError = std::get<AudioBackendError>(failure);
    return e;
}

QString whole(double v) {
    return QString::number(std::int64_t(v));
}

} // namespace detail_CaptureEngineBind

CaptureResult CaptureEngine::bind(std::uint32_t deviceId, int recovery, std::int64_t stopGen) {
    using detail_CaptureEngineBind::exceptionError;
    using detail_CaptureEngineBind::whole;
    const QString base = controlStage_.get();
    struct Restore {
        CaptureCell<QString>& cell;
        QString value;
        ~Restore() { cell.set(value); }
    } restore{controlStage_, base};
    const auto step = [&](const char* word) { setStage(base + QLatin1Char(':') + QLatin1String(word)); };
    const auto fail = [](CaptureError::Kind kind) { return std::unexpected(CaptureError::of(kind)); };

    step("node");
    const bool reuse = engine_ && !enginePreselected_;
    enginePreselected_ = false;
    if (!engine_)
        engine_ = audio_->makeEngine();
    if (!engine_)
        return fail(CaptureError::Kind::noInput);
    if (sessionBindCount_ == 0)
        startSteps_.node = nowNs();

    step("engine_stop");
    removeConfigObserver();
    if (tapInstalled_) {
        engine_->removeTap();
        tapInstalled_ = false;
    }
    if (engine_->isRunning())
        engine_->stop();

    step("pin");
    if (!engine_->hasInputUnit())
        return fail(CaptureError::Kind::noInput);
    auto pinned = pinDevice(deviceId);

    step("enable_io");
    const auto enabled = ensureInputEnabled();
    if (!enabled)
        return std::unexpected(enabled.error());
    if (!pinned) {
        if (!*enabled)
            return std::unexpected(pinned.error());
        pinned = pinDevice(deviceId);
        if (!pinned)
            return std::unexpected(pinned.error());
        if (const auto again = ensureInputEnabled(); !again)
            return std::unexpected(again.error());
    }
    if (*enabled)
        pinSetUptimeNs_ = 0;

    step("format");
    const auto hw = engine_->hardwareFormat();
    const auto client = engine_->clientFormat();
    if (hw && client && hw->sampleRate > 0 && hw->channels != 0 &&
        (client->sampleRate != hw->sampleRate || client->channels != hw->channels)) {
        const AudioStatus st = engine_->setClientFormat({hw->sampleRate, hw->channels, true, false});
        if (st != 0)
            qCInfo(lcAudio).noquote() << QStringLiteral("Client-Format-Sync fehlgeschlagen: %1").arg(st);
        diag(QStringLiteral("format_sync"),
             {{QStringLiteral("hw_rate"), whole(hw->sampleRate)},
              {QStringLiteral("hw_ch"), QString::number(hw->channels)},
              {QStringLiteral("client_rate"), whole(client->sampleRate)},
              {QStringLiteral("client_ch"), QString::number(client->channels)},
              {QStringLiteral("st"), QString::number(st)},
              {QStringLiteral("node_rate"), whole(engine_->nodeOutputFormat().sampleRate)}});
    }
    AudioStreamFormat format;
    int reads = 0;
    for (reads = 1; reads <= 6; ++reads) {
        format = engine_->nodeOutputFormat();
        if ((format.sampleRate > 0 && format.channels > 0) || reads == 6)
            break;
        if (reads <= 4)
            sleepFor(kDeviceSetupRetryDelay);
    }
    if (sessionBindCount_ == 0) {
        startSteps_.fmt = nowNs();
        startSteps_.fmtTries = reads;
    }
    if (!(format.sampleRate >= 8000 && format.sampleRate <= 192000) || format.channels < 1 ||
        format.channels > 64) {
        qCWarning(lcAudio).noquote() << QStringLiteral(
                                            "Eingangsformat unplausibel (rate=%1 ch=%2) → kein Start.")
                                            .arg(format.sampleRate, 0, 'f', 6)
                                            .arg(format.channels);
        return fail(CaptureError::Kind::noInput);
    }
    if (!format.float32) {
        qCWarning(lcAudio).noquote()
            << QStringLiteral("Eingangsformat ist kein Float32 (commonFormat=%1) → kein Start.").arg(3);
        return fail(CaptureError::Kind::noInput);
    }

    auto ctx = std::make_shared<TapContext>(*this);
    ctx->inputRate = format.sampleRate;
    ctx->inputChannels = format.channels;
    const double scaled = std::floor(format.sampleRate * 1.024);
    ctx->maxFrames = scaled > 8192 ? std::uint32_t(scaled) : 8192;
    if (format.sampleRate != kCaptureTargetRate) {
        ctx->converter = CaptureConverter::make(format.sampleRate);
        if (!ctx->converter)
            return fail(CaptureError::Kind::converterUnavailable);
        ctx->outCapacity = std::size_t(std::ceil(kCaptureTargetRate * 8192.0 / format.sampleRate)) + 1024;
    } else {
        ctx->outCapacity = std::size_t(ctx->maxFrames) + 1024;
    }
    ctx->outFloat.resize(ctx->outCapacity);
    ctx->out.resize(ctx->outCapacity);
    if (format.channels >= 2)
        ctx->mono.resize(ctx->maxFrames);

    framesTotal_.set(0);
    framesNull_.set(0);
    framesLeadingNull_.set(0);
    consecutiveReal_.set(0);
    sawRealFrame_.set(false);
    speechDetector_.with([](SpeechDetectorState& s) {
        s.floorDb.reset();
        s.lastLoudUptimeNs = 0;
        s.quietRunSeconds = 0;
    });
    lastTotal_ = lastNull_ = lastLead_ = 0;
    stallIntervals_ = 0;
    healthyStreak_ = 0;
    boundRebuildCanHelp_ = true;
    withdrawSilence();
    deadlineGraceUsed_ = false;
    firstRealUptimeNs_.set(0);
    lastLiveBufferUptimeNs_.set(0);
    firstFrameLogged_ = false;
    const std::uint64_t now = nowNs();
    bindStartUptimeNs_ = now;
    bindDeadlineUptimeNs_ = now + std::uint64_t(kStartFrameDeadline * 1e9);
    silenceDeadlineUptimeNs_ =
        now + std::uint64_t((recovery == 0 ? kStartFrameDeadline : kSilenceRetryDeadline) * 1e9);
    ctx->bindGeneration = bindGeneration_.with([](std::int64_t& g) { return ++g; });
    ctx->stopGeneration = stopGen;
    ctx->startToken = startToken_;

    step("reset");
    if (auto r = engine_->reset(); !r)
        return std::unexpected(exceptionError(QStringLiteral("engine.reset"), r.error()));
    staleGuard_.with([](StaleGuardState& g) {
        if (g.armed)
            g.windowStartNs = 0;
    });

    step("tap");
    if (auto r = engine_->installTap(kTapBufferSize, ctx); !r)
        return std::unexpected(exceptionError(QStringLiteral("installTap"), r.error()));
    tapInstalled_ = true;

    step("start");
    if (auto r = engine_->start(); !r) {
        engine_->removeTap();
        tapInstalled_ = false;
        return std::unexpected(exceptionError(QStringLiteral("engine.start"), r.error()));
    }

    if (sessionBindCount_ == 0)
        startSteps_.run = nowNs();
    staleGuard_.with([](StaleGuardState& g) {
        if (g.armed)
            g.windowStartNs = nowNs();
    });
    boundDeviceID_ = deviceId;
    boundInputRate_ = std::int64_t(format.sampleRate);
    boundInputChannels_ = format.channels;
    ++sessionBindCount_;

    step("transport");
    boundTransport_ = transportName(deviceId);
    deadToleratedLogged_ = false;
    DiagFields fields{{QStringLiteral("rate"), QString::number(boundInputRate_)},
                      {QStringLiteral("ch"), QString::number(boundInputChannels_)},
                      {QStringLiteral("transport"), boundTransport_},
                      {QStringLiteral("reuse"), reuse ? QStringLiteral("1") : QStringLiteral("0")},
                      {QStringLiteral("recov"), QString::number(recovery)},
                      {QStringLiteral("pin"), pinned && *pinned ? QStringLiteral("1") : QStringLiteral("0")}};
    if (sessionBindCount_ == 1)
        fields[QStringLiteral("q")] = QString::number(startQueueWaitMs_);
    diag(QStringLiteral("start"), fields);

    scheduleHealthTick();
    registerConfigObserver();
    boundRebuildCanHelp_ = captureRebuildCanHelp(
        boundTransport_, boundTransport_ == QLatin1String("aggregate") ? aggregateSubTransports(deviceId)
                                                                       : std::vector<QString>{});
    const auto [mfr, model] = micIdentity(deviceId, boundTransport_);
    {
        std::lock_guard contextLock(levelContext_.mutex());
        if (stopGenerationIs(stopGen))
            levelContext_.locked() =
                LevelContext{boundTransport_, boundInputRate_, boundInputChannels_, sessionBindCount_, mfr,
                             model,           startToken_};
    }
    return {};
}

void CaptureEngine::withdrawSilence() {
    if (!silentAnnounced_)
        return;
    silentAnnounced_ = false;
    diag(QStringLiteral("input_silent"),
         {{QStringLiteral("on"), QStringLiteral("0")}, {QStringLiteral("transport"), boundTransport_}});
    Q_EMIT inputSilenceChanged(false, startToken_);
}

void CaptureEngine::scheduleHealthTick() {
    const std::int64_t gen = ++healthGeneration_;
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    healthTimer_ = Scheduler::current().after(
        *controlQueue_, Duration(std::int64_t(kHealthInterval * 1e9)), [weak, gen] {
            auto self = weak.lock();
            if (self && self->healthGeneration_ == gen && self->running_)
                self->healthTick();
        });
}

// --- audio thread ---

void CaptureEngine::tapBody(TapContext& ctx, const AudioTapBuffer& buffer) {
    if (buffer.frames == 0 || bindGeneration_.get() != ctx.bindGeneration ||
        stopGeneration_.get() != ctx.stopGeneration)
        return;
    if (buffer.sampleRate != ctx.inputRate || buffer.channelCount != ctx.inputChannels)
        return;
    if (buffer.frames > ctx.maxFrames) {
        std::lock_guard lock(oversizeDrops_.mutex());
        if (stopGenerationIs(ctx.stopGeneration)) {
            CountPair& pair = oversizeDrops_.locked();
            ++pair.count;
            pair.max = std::max<std::int64_t>(pair.max, buffer.frames);
        }
        return;
    }
    if (!buffer.channels || !buffer.channels[0])
        return;
    const int channels = int(buffer.channelCount);
    const int frames = int(buffer.frames);

    // Audio queued before this start (a device's backlog) must not leak into the recording.
    {
        std::lock_guard lock(staleGuard_.mutex());
        StaleGuardState& g = staleGuard_.locked();
        if (g.armed) {
            bool accept = true;
            int reason = 1;
            if (buffer.hostTimeNs) {
                const std::uint64_t start = *buffer.hostTimeNs;
                const std::uint64_t end = start + std::uint64_t(double(frames) / ctx.inputRate * 1e9);
                if (end + 200'000'000 < g.anchorNs) {
                    if (g.windowStartNs != 0 && g.windowStartNs + 2'000'000'000 < nowNs()) {
                        reason = 2;
                    } else {
                        ++g.dropCount;
                        if (g.minStartNs == 0 || g.minStartNs > start)
                            g.minStartNs = start;
                        if (end > g.maxEndNs)
                            g.maxEndNs = end;
                        accept = false;
                    }
                }
            }
            if (!accept)
                return;
            g.armed = false;
            g.disarm = reason;
        }
    }

    const NullReading reading = classifyBuffer(buffer.channels, channels, frames, buffer.interleaved);
    const std::uint64_t now = nowNs();
    tapMarks_.with([now](TapMarks& m) {
        if (m.buf == 0)
            m.buf = now;
    });
    framesTotal_.with([](std::int64_t& n) { ++n; });
    if (reading.isNull) {
        framesNull_.with([](std::int64_t& n) { ++n; });
        consecutiveReal_.set(0);
        if (!sawRealFrame_.get())
            framesLeadingNull_.with([](std::int64_t& n) { ++n; });
    } else {
        lastLiveBufferUptimeNs_.with([now](std::uint64_t& t) { t = std::max(t, now); });
        tapMarks_.with([now](TapMarks& m) {
            if (m.live == 0)
                m.live = now;
        });
        const RawPeakReading peak = measureRawPeak(buffer.channels, channels, frames, buffer.interleaved);
        {
            std::lock_guard lock(rawPeak_.mutex());
            if (stopGenerationIs(ctx.stopGeneration)) {
                RawPeak& p = rawPeak_.locked();
                p.peak = std::max(p.peak, peak.peak);
                p.overs += peak.overs;
            }
        }
        const std::int64_t streak = consecutiveReal_.with([](std::int64_t& n) { return ++n; });
        if (streak == kRealActivationStreak && !sawRealFrame_.get()) {
            sawRealFrame_.set(true);
            firstRealUptimeNs_.set(now);
        }
        if (liveAnnouncedToken_.get() != ctx.startToken &&
            (streak >= kRealActivationStreak || reading.nonNullShare >= kRealSignalShare))
            announceLive(now, ctx.startToken);
    }

    const float* source = buffer.channels[0];
    if (!ctx.mono.empty()) {
        if (ctx.mono.size() < std::size_t(frames))
            return;
        downmixToMono(buffer.channels, channels, frames, buffer.interleaved, ctx.mono.data());
        source = ctx.mono.data();
    }

    if (!ctx.converter) {
        if (ctx.outCapacity < std::size_t(frames))
            return;
        convertToInt16({source, std::size_t(frames)}, ctx.out.data());
        deliver(ctx, ctx.out.data(), std::size_t(frames), buffer.hostTimeNs);
        return;
    }
    const std::uint64_t base = buffer.hostTimeNs.value_or(now);
    std::size_t offset = 0;
    std::size_t produced = 0;
    int pieces = 0;
    for (int stepCount = 0; stepCount < 64; ++stepCount) {
        std::size_t used = 0;
        std::size_t got = 0;
        if (!ctx.converter->step(source + offset, std::size_t(frames) - offset, ctx.outFloat.data(),
                                 ctx.outCapacity, used, got)) {
            reportConverterFailure(ctx);
            return;
        }
        offset += used;
        const std::uint64_t stamp =
            base + (produced == 0 ? 0 : std::uint64_t(double(produced) / kCaptureTargetRate * 1e9));
        if (got > 0) {
            convertToInt16({ctx.outFloat.data(), got}, ctx.out.data());
            deliver(ctx, ctx.out.data(), got, stamp);
            produced += got;
            ++pieces;
        }
        const bool moreOutput = offset < std::size_t(frames) || got == ctx.outCapacity;
        if (!moreOutput || got == 0 || bindGeneration_.get() != ctx.bindGeneration ||
            stopGeneration_.get() != ctx.stopGeneration)
            break;
    }
    if (pieces > 1) {
        std::lock_guard lock(splitTaps_.mutex());
        if (stopGenerationIs(ctx.stopGeneration)) {
            CountPair& pair = splitTaps_.locked();
            ++pair.count;
            pair.max = std::max<std::int64_t>(pair.max, pieces);
        }
    }
}

void CaptureEngine::announceLive(std::uint64_t now, std::int64_t token) {
    const std::uint64_t mute = muteUntilUptimeNs_.get();
    if (mute != 0 && now < mute + kStartToneFadeNs)
        return;
    {
        std::lock_guard lock(liveAnnouncedToken_.mutex());
        if (liveAnnouncedToken_.locked() == token)
            return;
        liveAnnouncedToken_.locked() = token;
    }
    tapMarks_.with([now](TapMarks& m) {
        if (m.ready == 0)
            m.ready = now;
    });
    Q_EMIT liveAudio(token);
}

void CaptureEngine::deliver(TapContext& ctx, std::int16_t* samples, std::size_t n,
                            std::optional<std::uint64_t> hostTimeNs) {
    if (n == 0 || !samples)
        return;
    std::span<std::int16_t> piece(samples, n);
    CaptureSink* const sink = sink_.get();
    if (sink)
        sink->rawFrames(piece);
    ctx.highpass.process(piece);
    const std::uint64_t now = nowNs();
    const std::uint64_t start = hostTimeNs.value_or(now);
    const std::uint64_t mute = muteUntilUptimeNs_.get();
    applyMuteWindow(piece, start, kCaptureTargetRate, mute);
    const double level = pieceLevelDb(piece);
    const double seconds = double(n) / kCaptureTargetRate;
    const bool countsForFloor = level > -80.0 && (mute == 0 || start >= mute);
    speechDetector_.with(
        [&](SpeechDetectorState& s) { updateSpeechDetector(s, level, seconds, countsForFloor, now); });
    const bool quiet = isQuietPiece(piece);
    const QByteArray block(reinterpret_cast<const char*>(samples), qsizetype(n * 2));
    {
        std::lock_guard gate(emitGate_.mutex());
        if (emitGate_.locked() && bindGeneration_.get() == ctx.bindGeneration &&
            stopGeneration_.get() == ctx.stopGeneration) {
            sessionEvidence_.with([quiet](CaptureEvidence& e) {
                if (!quiet)
                    e.signal = CaptureEvidence::Signal::signal;
                else if (e.signal == CaptureEvidence::Signal::noData)
                    e.signal = CaptureEvidence::Signal::silence;
            });
            if (sink)
                sink->capturedFrames(block);
        }
    }
    if (sink) {
        ctx.meterSmoothed = nextMeterLevel(ctx.meterSmoothed, n, level);
        sink->inputLevel(ctx.meterSmoothed);
    }
    ctx.splitter.feed(piece, [&](int clip, double meanSquare, double peak) {
        std::lock_guard lock(levelMetrics_.mutex());
        if (stopGenerationIs(ctx.stopGeneration))
            levelMetrics_.locked().addBlock(clip, meanSquare, peak);
    });
}

void CaptureEngine::reportConverterFailure(const TapContext& ctx) {
    if (bindGeneration_.get() != ctx.bindGeneration || stopGeneration_.get() != ctx.stopGeneration)
        return;
    {
        std::lock_guard lock(converterFailureBind_.mutex());
        if (converterFailureBind_.locked() == ctx.bindGeneration)
            return;
        converterFailureBind_.locked() = ctx.bindGeneration;
    }
    std::weak_ptr<CaptureEngine> weak = weak_from_this();
    const std::int64_t bindGen = ctx.bindGeneration;
    const std::int64_t stopGen = ctx.stopGeneration;
    controlQueue_->async([weak, bindGen, stopGen] {
        auto self = weak.lock();
        if (!self || !self->running_ || self->bindGeneration_.get() != bindGen ||
            self->runningStopGeneration_ != stopGen || !self->stopGenerationIs(self->runningStopGeneration_))
            return;
        self->diag(QStringLiteral("converter_failed"),
                   {{QStringLiteral("attempt"), QString::number(self->recoveryAttempt_)}});
        self->heal(QStringLiteral("converter"));
    });
}

} // namespace zv
