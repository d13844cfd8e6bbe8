#pragma once
// Records the microphone and hands 16 kHz mono signed 16-bit frames to its owner.
//
// The engine binds one input device (resolved from a UID or the system default), installs a tap
// on the input, converts every tap buffer (downmix, resampling, 16-bit conversion), filters,
// mutes and meters it, and delivers it to its sink. It heals an input that goes dead,
// re-binds when devices or the engine's configuration change, and reports a final failure once.
//
// Threads: public calls come from the owner's thread; every control step runs on the serial
// "audio-control-avf" queue; the tap body runs on the backend's audio thread and touches only the
// locked cells below, never waiting for the control queue. Time-outs and pauses run on
// Scheduler::current().

#include "audio/CaptureDiagnostics.h"
#include "audio/CaptureFailure.h"
#include "audio/CaptureSignal.h"
#include "diagnostics/DictationLevelMetrics.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Cancellable.h"
#include "platform/audio/AudioCapture.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace zv {

class DispatchQueue;
class CaptureConverter;

// A value guarded by its own lock; every read and write happens inside it.
template <class T> class CaptureCell {
public:
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    template <class F> auto with(F&& fn) {
        std::lock_guard lock(mutex_);
        return fn(value_);
    }
    std::mutex& mutex() const { return mutex_; }
    // Only while holding mutex().
    T& locked() { return value_; }

private:
    mutable std::mutex mutex_;
    T value_{};
};

struct CaptureError {
    enum class Kind {
        pinFailed,
        inputIODisabled,
        engineException,
        noInput,
        deviceUnavailable,
        deviceDisconnected,
        converterUnavailable,
        // A plain error of the backend (domain, code).
        backend,
        // A stop or shutdown overtook the start.
        cancelled,
    };
    Kind kind = Kind::noInput;
    AudioStatus status = 0;
    QString operation;
    QString reason;
    AudioBackendError backendError;

    static CaptureError of(Kind kind) { return {kind, 0, {}, {}, {}}; }
    // The short form diagnostic lines carry ("pinFailed:-50", "noInput", "SimAudio:-10851").
    QString compactText() const;
    // The full description for log lines.
    QString description() const;
    bool operator==(const CaptureError&) const = default;
};

using CaptureResult = std::expected<void, CaptureError>;

// Transport name of a four-character transport code ("builtin", "usb", "other(1234)").
QString captureTransportName(std::uint32_t transportType);
// Whether binding again can repair a dead signal on this transport.
bool captureRebuildCanHelp(const QString& transport, const std::vector<QString>& subTransports);

// Where the engine's audio goes. Every member runs on the audio thread for every buffer of a
// running capture: it must return quickly and never wait.
class CaptureSink {
public:
    virtual ~CaptureSink() = default;
    // The converted frames, inside the emit gate.
    virtual void capturedFrames(const QByteArray& frames) = 0;
    // The same frames before filter and mute, gate or not; the samples are only valid during the
    // call.
    virtual void rawFrames(std::span<const std::int16_t> samples) = 0;
    // The smoothed meter level after each buffer.
    virtual void inputLevel(float level) = 0;
};

class CaptureEngine : public QObject, public std::enable_shared_from_this<CaptureEngine> {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTapBufferSize = 2048;
    static constexpr int kDeviceSetupRetries = 5;
    static constexpr double kDeviceSetupRetryDelay = 0.08;
    static constexpr int kStartAttempts = 5;
    static constexpr double kStartRetryDelay = 0.5;
    static constexpr double kDeviceChangeDebounce = 0.2;
    static constexpr double kDeviceChangeDebounceEngineStopped = 0.04;
    static constexpr int kRealActivationStreak = 3;
    static constexpr double kHealthInterval = 0.5;
    static constexpr int kStallThreshold = 2;
    static constexpr double kStartFrameDeadline = 4.0;
    static constexpr double kSilenceRetryDeadline = 2.0;
    static constexpr int kHealthyResetStreak = 4;
    static constexpr double kRecoverySettleDelay = 0.3;
    static constexpr double kRealSignalShare = 0.5;
    // "Mute until further notice".
    static constexpr std::uint64_t kMuteIndefinitely = 0x7FFF'FFFF'FFFF'FFFFull;

    struct RawPeak {
        float peak = 0;
        std::int64_t overs = 0;
    };
    struct TapMarks {
        std::uint64_t buf = 0, live = 0, ready = 0;
    };
    struct StartSteps {
        std::uint64_t res = 0;
        int resTries = 0;
        std::uint64_t node = 0, fmt = 0;
        int fmtTries = 0;
        std::uint64_t run = 0;
        int attempts = 0;
        bool logged = false;
    };
    struct LevelContext {
        QString transport;
        std::int64_t inputRate = 0, inputChannels = 0, bindCount = 0;
        std::optional<QString> manufacturer, model;
        std::int64_t token = 0;
    };
    struct StaleGuardState {
        std::uint64_t anchorNs = 0, windowStartNs = 0;
        bool armed = false;
        std::int64_t dropCount = 0;
        std::uint64_t minStartNs = 0, maxEndNs = 0;
        int disarm = 0;
    };
    struct CountPair {
        std::int64_t count = 0, max = 0;
    };

    // `diagnostics` receives the engine's diagnostic lines and counters and outlives it.
    static std::shared_ptr<CaptureEngine> create(std::shared_ptr<AudioCapture> audio,
                                                 CaptureDiagnostics& diagnostics);
    ~CaptureEngine();

    // --- owner's operations (any thread) ---
    void start(std::optional<QString> deviceUID, std::int64_t token,
               std::function<void(CaptureResult)> completion);
    void preselect(std::optional<QString> deviceUID);
    void stop(std::function<void()> completion = {});
    void shutdown(std::function<void()> completion = {});
    void muteInput(double seconds);
    QString controlStageDescription() const;
    std::optional<DiagFields> levelFields(std::int64_t token) const;
    std::optional<double> secondsSinceLastLoud() const;
    std::optional<DiagFields> levelSummary() const;
    static CaptureFailure captureFailureKind(const CaptureError& error, CaptureFailure fallback);

    // --- cells the owner uses directly ---
    void setEmitGate(bool open);
    void setMuteUntilUptimeNs(std::uint64_t uptimeNs);
    std::uint64_t muteUntilUptimeNs() const { return muteUntilUptimeNs_.get(); }
    CaptureEvidence sessionEvidence() const { return sessionEvidence_.get(); }
    std::optional<std::int64_t> sessionFirstFrameMs() const { return sessionFirstFrameMs_.get(); }
    SpeechDetectorState speechDetector() const { return speechDetector_.get(); }
    std::uint64_t lastLiveBufferUptimeNs() const { return lastLiveBufferUptimeNs_.get(); }
    std::optional<DiagFields> lastLevelFields() const { return lastLevelFields_.get(); }

    // --- the audio itself: set before start, unchanged while capture runs ---
    void setSink(std::shared_ptr<CaptureSink> sink) { sink_ = std::move(sink); }
    const std::shared_ptr<CaptureSink>& sink() const { return sink_; }

    DispatchQueue& controlQueue() const { return *controlQueue_; }
    bool isRunningForTests() const;

    // Emitted on the control queue (captureFailed, healConfirmed, inputSilenceChanged) or on the
    // audio thread (liveAudio): connect with Qt::DirectConnection and post onwards yourself.
Q_SIGNALS:
    void captureFailed(zv::CaptureFailure failure, std::int64_t token);
    // A dead input came back by itself after a rebuild.
    void healConfirmed();
    void inputSilenceChanged(bool silent, std::int64_t token);
    // The first live buffer of the capture with this start token.
    void liveAudio(std::int64_t token);

private:
    struct TapContext;
    CaptureEngine(std::shared_ptr<AudioCapture> audio, CaptureDiagnostics& diagnostics);

    // lifecycle
    void startBody(std::uint64_t t0, std::optional<QString> uid, std::int64_t token, std::int64_t gen,
                   std::function<void(CaptureResult)> completion);
    CaptureResult cancelStart(const char* at, int attempt, std::int64_t gen);
    void teardown(bool keepEngine);
    void logTeardownTime(std::uint64_t before, const char* path);
    void logStartSteps(std::uint64_t stable);
    void writeTapCounters();
    std::optional<DiagFields> computeLevelSummary() const;

    // devices
    std::expected<std::uint32_t, CaptureError> resolveDevice(const std::optional<QString>& uid);
    bool isAliveOnInput(std::uint32_t id) const;
    bool hasInputChannels(std::uint32_t id) const;
    QString transportName(std::uint32_t id) const;
    std::vector<QString> aggregateSubTransports(std::uint32_t id) const;
    std::pair<std::optional<QString>, std::optional<QString>> micIdentity(std::uint32_t id,
                                                                          const QString& transport) const;
    std::expected<bool, CaptureError> pinDevice(std::uint32_t id);
    std::expected<bool, CaptureError> ensureInputEnabled();
    std::optional<AudioStreamFormat> inputStreamFormat() const;
    void registerDeviceListeners();
    void removeDeviceListeners();
    void registerConfigObserver();
    void removeConfigObserver();
    void scheduleDeviceChange();
    // Resolution with retries, as start, healing and re-setup do it.
    std::expected<std::uint32_t, CaptureError> resolveWithRetries();

    // bind and tap
    CaptureResult bind(std::uint32_t deviceId, int recovery, std::int64_t stopGen);
    void withdrawSilence();
    void scheduleHealthTick();
    void tapBody(TapContext& ctx, const AudioTapBuffer& buffer);
    void deliver(TapContext& ctx, std::int16_t* samples, std::size_t n,
                 std::optional<std::uint64_t> hostTimeNs);
    void announceLive(std::uint64_t now, std::int64_t token);
    void reportConverterFailure(const TapContext& ctx);

    // healing and re-setup
    void healthTick();
    void inputSilentUpdate();
    void heal(const QString& path);
    void failCapture(CaptureFailure failure);
    void noteConfigurationChange(std::int64_t token, const AudioInputEngine* engine);
    void runDebouncedDeviceChange(std::int64_t generation);
    void evaluateDeviceChange();
    bool isPinningEcho(std::uint32_t deviceId);
    void scheduleEchoCheck();
    void reSetup(std::uint32_t deviceId);

    // helpers
    void diag(const QString& event, const DiagFields& fields = {}) const;
    void count(TelemetryCounter counter) const;
    static std::uint64_t nowNs();
    static void sleepFor(double seconds);
    void setStage(const QString& stage) { controlStage_.set(stage); }
    bool stopGenerationIs(std::int64_t gen) const { return stopGeneration_.get() == gen; }

    std::shared_ptr<AudioCapture> audio_;
    std::shared_ptr<DispatchQueue> controlQueue_;
    CaptureDiagnostics& diagnostics_;
    std::shared_ptr<CaptureSink> sink_;

    // control-queue state
    bool running_ = false;
    std::int64_t startToken_ = 0;
    std::int64_t runningStopGeneration_ = 0;
    std::unique_ptr<AudioInputEngine> engine_;
    bool tapInstalled_ = false;
    std::optional<QString> startedDeviceUID_;
    std::uint32_t boundDeviceID_ = 0;
    std::uint32_t lastResolvedDeviceID_ = 0;
    bool enginePreselected_ = false;
    std::uint64_t pinSetUptimeNs_ = 0;
    bool deviceListenerRegistered_ = false;
    bool configObserverRegistered_ = false;
    QMetaObject::Connection deviceWatch_;
    QMetaObject::Connection configWatch_;
    bool configChangePending_ = false;
    std::int64_t configChangeToken_ = 0;
    std::int64_t deviceChangeGeneration_ = 0;
    std::uint64_t bindStartUptimeNs_ = 0;
    std::uint64_t sessionStartUptimeNs_ = 0;
    bool firstFrameLogged_ = false;
    StartSteps startSteps_;
    std::uint64_t startQueueWaitMs_ = 0;
    bool boundRebuildCanHelp_ = true;
    QString boundTransport_ = QStringLiteral("?");
    bool deadToleratedLogged_ = false;
    bool silentAnnounced_ = false;
    std::int64_t healthGeneration_ = 0;
    std::uint64_t bindDeadlineUptimeNs_ = 0;
    std::uint64_t silenceDeadlineUptimeNs_ = 0;
    std::int64_t lastTotal_ = 0, lastNull_ = 0, lastLead_ = 0;
    int stallIntervals_ = 0;
    int recoveryAttempt_ = 0;
    int healthyStreak_ = 0;
    bool deadlineGraceUsed_ = false;
    int sessionBindCount_ = 0;
    std::int64_t boundInputRate_ = 0;
    std::int64_t boundInputChannels_ = 0;
    Cancellable healthTimer_;

    // locked cells (shared with the audio thread and the owner)
    CaptureCell<std::optional<std::int64_t>> liveAnnouncedToken_;
    CaptureCell<bool> emitGate_;
    CaptureCell<std::uint64_t> muteUntilUptimeNs_;
    CaptureCell<SpeechDetectorState> speechDetector_;
    CaptureCell<StaleGuardState> staleGuard_;
    CaptureCell<std::int64_t> bindGeneration_;
    CaptureCell<CountPair> oversizeDrops_;
    CaptureCell<CountPair> splitTaps_;
    CaptureCell<std::optional<std::int64_t>> converterFailureBind_;
    CaptureCell<std::int64_t> stopGeneration_;
    CaptureCell<std::int64_t> framesTotal_;
    CaptureCell<std::int64_t> framesNull_;
    CaptureCell<std::int64_t> framesLeadingNull_;
    CaptureCell<bool> sawRealFrame_;
    CaptureCell<CaptureEvidence> sessionEvidence_;
    CaptureCell<std::int64_t> consecutiveReal_;
    CaptureCell<std::uint64_t> firstRealUptimeNs_;
    CaptureCell<std::uint64_t> lastLiveBufferUptimeNs_;
    CaptureCell<std::optional<std::int64_t>> sessionFirstFrameMs_;
    CaptureCell<std::optional<DiagFields>> lastLevelFields_;
    CaptureCell<std::optional<LevelContext>> levelContext_;
    CaptureCell<QString> controlStage_;
    CaptureCell<std::int64_t> startsWaiting_;
    CaptureCell<TapMarks> tapMarks_;
    CaptureCell<RawPeak> rawPeak_;
    CaptureCell<DictationLevelMetrics> levelMetrics_;
};

} // namespace zv
