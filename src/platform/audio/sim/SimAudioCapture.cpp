#include "platform/audio/sim/SimAudioCapture.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Scheduler.h"

#include <cmath>
#include <numbers>

namespace zv::sim {

namespace detail_SimAudioCapture {
constexpr AudioStatus kNotFound = -50;            // unreadable property
constexpr std::int64_t kStartFailedCode = -10851; // the engine refused to start
} // namespace detail_SimAudioCapture

class SimEngineImpl;

struct SimAudioCapture::Shared {
    mutable std::mutex mutex;
    std::vector<SimInputDevice> devices;
    std::map<QString, AudioDevicePresence> otherPresence;
    std::optional<std::uint32_t> defaultInput = 0;
    bool listReadable = true;
    bool watched = false;
    int failStarts = 0;
    int throwStarts = 0;
    std::optional<AudioStatus> pinFailure;
    bool inputDisabled = false;
    Duration startLatency{0};
    std::optional<std::uint32_t> bufferFrames;
    int enginesMade = 0;
    int startsAttempted = 0;
    std::vector<std::weak_ptr<SimEngineImpl>> engines;
    std::shared_ptr<DispatchQueue> tapQueue =
        DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.sim-audio-tap"));

    const SimInputDevice* findLocked(std::uint32_t id) const {
        for (const SimInputDevice& s : devices)
            if (s.id == id)
                return &s;
        return nullptr;
    }
    std::optional<SimInputDevice> find(std::uint32_t id) const {
        std::lock_guard lock(mutex);
        const SimInputDevice* s = findLocked(id);
        return s ? std::optional(*s) : std::nullopt;
    }
    std::vector<std::shared_ptr<SimEngineImpl>> liveEngines() {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<SimEngineImpl>> out;
        for (const auto& w : engines)
            if (auto e = w.lock())
                out.push_back(e);
        return out;
    }
};

class SimEngineImpl final : public SimAudioEngine, public std::enable_shared_from_this<SimEngineImpl> {
public:
    explicit SimEngineImpl(std::shared_ptr<SimAudioCapture::Shared> shared, bool inputOn)
        : shared_(std::move(shared)), inputOn_(inputOn) {}

    std::uint32_t pinnedDevice() const override {
        std::lock_guard lock(mutex_);
        return pinned_;
    }
    bool running() const override {
        std::lock_guard lock(mutex_);
        return running_;
    }
    bool tapInstalled() const override {
        std::lock_guard lock(mutex_);
        return tap_ != nullptr;
    }

    std::expected<std::uint32_t, AudioStatus> currentDevice() const { return pinnedDevice(); }
    AudioStatus setCurrentDevice(std::uint32_t id) {
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->pinFailure)
                return *shared_->pinFailure;
        }
        std::lock_guard lock(mutex_);
        pinned_ = id;
        return 0;
    }
    std::expected<bool, AudioStatus> inputEnabled() const {
        std::lock_guard lock(mutex_);
        return inputOn_;
    }
    AudioStatus setInputEnabled(bool on) {
        std::lock_guard lock(mutex_);
        inputOn_ = on;
        return 0;
    }
    std::expected<bool, AudioStatus> outputEnabled() const {
        std::lock_guard lock(mutex_);
        return outputOn_;
    }
    AudioStatus setOutputEnabled(bool on) {
        std::lock_guard lock(mutex_);
        outputOn_ = on;
        return 0;
    }
    std::expected<AudioStreamFormat, AudioStatus> hardwareFormat() const {
        const auto device = shared_->find(pinnedDevice());
        if (!device)
            return std::unexpected(detail_SimAudioCapture::kNotFound);
        return AudioStreamFormat{device->sampleRate, device->inputChannels, device->float32, false};
    }
    std::expected<AudioStreamFormat, AudioStatus> clientFormat() const {
        std::lock_guard lock(mutex_);
        return client_;
    }
    AudioStatus setClientFormat(const AudioStreamFormat& f) {
        std::lock_guard lock(mutex_);
        client_ = f;
        return 0;
    }
    AudioStreamFormat nodeOutputFormat() const {
        const auto device = shared_->find(pinnedDevice());
        if (!device || !inputEnabled().value_or(false))
            return {};
        return {device->sampleRate, device->inputChannels, device->float32, false};
    }
    AudioEngineResult installTap(std::uint32_t frames, std::shared_ptr<AudioTapSink> tap) {
        std::lock_guard lock(mutex_);
        tap_ = std::move(tap);
        tapFrames_ = frames;
        return {};
    }
    void removeTap() {
        std::lock_guard tapLock(tapMutex_);
        std::lock_guard lock(mutex_);
        tap_.reset();
    }
    AudioEngineResult start() {
        Duration latency{0};
        bool fail = false;
        bool raise = false;
        {
            std::lock_guard lock(shared_->mutex);
            ++shared_->startsAttempted;
            latency = shared_->startLatency;
            if (shared_->throwStarts > 0) {
                --shared_->throwStarts;
                raise = true;
            } else if (shared_->failStarts > 0) {
                --shared_->failStarts;
                fail = true;
            }
        }
        if (latency > Duration::zero()) {
            Latch never;
            Scheduler::current().wait(never, latency);
        }
        if (raise)
            return std::unexpected(AudioBackendException{QStringLiteral("simulated engine exception")});
        const auto device = shared_->find(pinnedDevice());
        if (fail || !device || !device->alive || !inputEnabled().value_or(false))
            return std::unexpected(
                AudioBackendError{QStringLiteral("SimAudio"), detail_SimAudioCapture::kStartFailedCode,
                                  QStringLiteral("Der Audio-Motor ließ sich nicht starten.")});
        {
            std::lock_guard lock(mutex_);
            if (running_)
                return {};
            running_ = true;
        }
        scheduleNext();
        return {};
    }
    void stop() {
        std::lock_guard lock(mutex_);
        running_ = false;
        timer_.cancel();
    }
    // The engine object the platform hands out, which announces the changes; none once it is gone.
    void setOwner(AudioInputEngine* owner) {
        std::lock_guard lock(mutex_);
        owner_ = owner;
    }
    void raiseConfigurationChange(bool stopsEngine) {
        AudioInputEngine* owner = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (stopsEngine) {
                running_ = false;
                timer_.cancel();
            }
            owner = owner_;
        }
        if (owner)
            Q_EMIT owner->configurationChanged();
    }

    void deliver(std::uint32_t forcedFrames, std::optional<std::uint64_t> hostTime, bool fromTimer) {
        std::lock_guard tapLock(tapMutex_);
        std::shared_ptr<AudioTapSink> tap;
        std::uint32_t frames = forcedFrames;
        {
            std::lock_guard lock(mutex_);
            if (!running_ || !tap_)
                return;
            tap = tap_;
            if (frames == 0)
                frames = tapFrames_;
        }
        const auto device = shared_->find(pinnedDevice());
        if (!device || (fromTimer && !device->delivers) || device->inputChannels == 0)
            return;
        const std::uint32_t ch = device->inputChannels;
        samples_.assign(std::size_t(frames) * ch, 0.0f);
        const bool nullBuffer = device->amplitude == 0 ||
                                (!device->nullPattern.empty() &&
                                 device->nullPattern[std::size_t(bufferIndex_) % device->nullPattern.size()]);
        ++bufferIndex_;
        if (!nullBuffer) {
            // A rotating phasor: one complex multiplication per frame instead of a sine call.
            const double w = 2.0 * std::numbers::pi * 440.0 / device->sampleRate;
            const double start = w * double(phase_ % std::uint64_t(device->sampleRate));
            double re = std::cos(start), im = std::sin(start);
            const double cr = std::cos(w), ci = std::sin(w);
            for (std::uint32_t i = 0; i < frames; ++i) {
                const float v = device->amplitude * float(im);
                for (std::uint32_t c = 0; c < ch; ++c)
                    samples_[std::size_t(c) * frames + i] = v;
                const double nr = re * cr - im * ci;
                im = re * ci + im * cr;
                re = nr;
            }
        }
        phase_ += frames;
        pointers_.resize(ch);
        for (std::uint32_t c = 0; c < ch; ++c)
            pointers_[c] = samples_.data() + std::size_t(c) * frames;
        AudioTapBuffer buffer{pointers_.data(), ch, frames, false, device->sampleRate, hostTime};
        tap->tapBuffer(buffer);
    }

    void scheduleNext() {
        std::uint32_t frames = 0;
        double rate = 0;
        {
            std::lock_guard lock(shared_->mutex);
            frames = shared_->bufferFrames.value_or(0);
        }
        const auto device = shared_->find(pinnedDevice());
        rate = device ? device->sampleRate : 48000;
        {
            std::lock_guard lock(mutex_);
            if (frames == 0)
                frames = tapFrames_ ? tapFrames_ : 2048;
        }
        const Duration period{std::int64_t(double(frames) * 1e9 / rate)};
        std::weak_ptr<SimEngineImpl> weak = weak_from_this();
        Cancellable handle = Scheduler::current().after(*shared_->tapQueue, period, [weak, frames, period] {
            auto self = weak.lock();
            if (!self || !self->running())
                return;
            const auto now = std::uint64_t(Scheduler::current().uptime().count());
            self->deliver(frames, now - std::uint64_t(period.count()), true);
            self->scheduleNext();
        });
        std::lock_guard lock(mutex_);
        if (running_)
            timer_ = handle;
        else
            handle.cancel();
    }

private:
    std::shared_ptr<SimAudioCapture::Shared> shared_;
    mutable std::mutex mutex_;
    std::mutex tapMutex_;
    std::uint32_t pinned_ = 0;
    bool inputOn_ = true;
    bool outputOn_ = true;
    AudioStreamFormat client_{};
    bool running_ = false;
    std::shared_ptr<AudioTapSink> tap_;
    std::uint32_t tapFrames_ = 0;
    AudioInputEngine* owner_ = nullptr;
    Cancellable timer_;
    std::uint64_t phase_ = 0;
    std::int64_t bufferIndex_ = 0;
    std::vector<float> samples_;
    std::vector<const float*> pointers_;
};

namespace detail_SimAudioCapture {

class Handle final : public AudioInputEngine {
public:
    explicit Handle(std::shared_ptr<SimEngineImpl> impl) : impl_(std::move(impl)) { impl_->setOwner(this); }
    ~Handle() override {
        impl_->setOwner(nullptr);
        impl_->removeTap();
        impl_->stop();
    }
    bool hasInputUnit() const override { return true; }
    std::expected<std::uint32_t, AudioStatus> currentDevice() const override {
        return impl_->currentDevice();
    }
    AudioStatus setCurrentDevice(std::uint32_t id) override { return impl_->setCurrentDevice(id); }
    std::expected<bool, AudioStatus> inputEnabled() const override { return impl_->inputEnabled(); }
    AudioStatus setInputEnabled(bool on) override { return impl_->setInputEnabled(on); }
    std::expected<bool, AudioStatus> outputEnabled() const override { return impl_->outputEnabled(); }
    AudioStatus setOutputEnabled(bool on) override { return impl_->setOutputEnabled(on); }
    std::expected<AudioStreamFormat, AudioStatus> hardwareFormat() const override {
        return impl_->hardwareFormat();
    }
    std::expected<AudioStreamFormat, AudioStatus> clientFormat() const override {
        return impl_->clientFormat();
    }
    AudioStatus setClientFormat(const AudioStreamFormat& f) override { return impl_->setClientFormat(f); }
    AudioStreamFormat nodeOutputFormat() const override { return impl_->nodeOutputFormat(); }
    AudioEngineResult reset() override { return {}; }
    AudioEngineResult installTap(std::uint32_t frames, std::shared_ptr<AudioTapSink> tap) override {
        return impl_->installTap(frames, std::move(tap));
    }
    void removeTap() override { impl_->removeTap(); }
    AudioEngineResult start() override { return impl_->start(); }
    void stop() override { impl_->stop(); }
    bool isRunning() const override { return impl_->running(); }

private:
    std::shared_ptr<SimEngineImpl> impl_;
};

} // namespace detail_SimAudioCapture

SimAudioCapture::SimAudioCapture() : d(std::make_shared<Shared>()) {}
SimAudioCapture::~SimAudioCapture() = default;

void SimAudioCapture::addDevice(const SimInputDevice& device) {
    std::lock_guard lock(d->mutex);
    d->devices.push_back(device);
}

void SimAudioCapture::removeDevice(const QString& uid) {
    std::lock_guard lock(d->mutex);
    std::erase_if(d->devices, [&](const SimInputDevice& s) { return s.uid == uid; });
}

void SimAudioCapture::updateDevice(const QString& uid, const std::function<void(SimInputDevice&)>& change) {
    std::lock_guard lock(d->mutex);
    for (SimInputDevice& s : d->devices)
        if (s.uid == uid)
            change(s);
}

void SimAudioCapture::setDefaultInput(std::optional<std::uint32_t> id) {
    std::lock_guard lock(d->mutex);
    d->defaultInput = id;
}

void SimAudioCapture::setOtherPresence(const QString& uid, AudioDevicePresence presence) {
    std::lock_guard lock(d->mutex);
    d->otherPresence[uid] = presence;
}

void SimAudioCapture::setDeviceListReadable(bool readable) {
    std::lock_guard lock(d->mutex);
    d->listReadable = readable;
}

void SimAudioCapture::notifyDeviceChange() {
    bool watched = false;
    {
        std::lock_guard lock(d->mutex);
        watched = d->watched;
    }
    if (watched)
        Q_EMIT devicesChanged();
}

void SimAudioCapture::raiseConfigurationChange(bool stopsEngine) {
    for (const auto& e : d->liveEngines())
        e->raiseConfigurationChange(stopsEngine);
}

void SimAudioCapture::failNextStarts(int n) {
    std::lock_guard lock(d->mutex);
    d->failStarts = n;
}

void SimAudioCapture::throwOnNextStarts(int n) {
    std::lock_guard lock(d->mutex);
    d->throwStarts = n;
}

void SimAudioCapture::setPinFailure(std::optional<AudioStatus> status) {
    std::lock_guard lock(d->mutex);
    d->pinFailure = status;
}

void SimAudioCapture::setInputDisabledOnNewEngines(bool disabled) {
    std::lock_guard lock(d->mutex);
    d->inputDisabled = disabled;
}

void SimAudioCapture::setStartLatency(Duration latency) {
    std::lock_guard lock(d->mutex);
    d->startLatency = latency;
}

void SimAudioCapture::setBufferFrames(std::optional<std::uint32_t> frames) {
    std::lock_guard lock(d->mutex);
    d->bufferFrames = frames;
}

void SimAudioCapture::deliverNow(std::uint32_t frames, std::optional<std::uint64_t> hostTimeNs) {
    for (const auto& e : d->liveEngines())
        e->deliver(frames, hostTimeNs, false);
}

int SimAudioCapture::enginesMade() const {
    std::lock_guard lock(d->mutex);
    return d->enginesMade;
}

int SimAudioCapture::startsAttempted() const {
    std::lock_guard lock(d->mutex);
    return d->startsAttempted;
}

bool SimAudioCapture::hasDeviceListener() const {
    std::lock_guard lock(d->mutex);
    return d->watched;
}

std::shared_ptr<SimAudioEngine> SimAudioCapture::lastEngine() const {
    std::lock_guard lock(d->mutex);
    for (auto it = d->engines.rbegin(); it != d->engines.rend(); ++it)
        if (auto e = it->lock())
            return e;
    return nullptr;
}

std::optional<std::vector<AudioInputDevice>> SimAudioCapture::inputDevices() const {
    std::lock_guard lock(d->mutex);
    if (!d->listReadable)
        return std::nullopt;
    std::vector<AudioInputDevice> out;
    for (const SimInputDevice& s : d->devices)
        if (s.inputChannels > 0)
            out.push_back({s.id, s.uid, s.name, s.isBuiltIn, s.isVirtual});
    return out;
}

AudioDevicePresence SimAudioCapture::presence(const QString& uid) const {
    std::lock_guard lock(d->mutex);
    if (!d->listReadable)
        return AudioDevicePresence::unknown;
    for (const SimInputDevice& s : d->devices)
        if (s.uid == uid)
            return AudioDevicePresence::present;
    const auto it = d->otherPresence.find(uid);
    return it == d->otherPresence.end() ? AudioDevicePresence::absent : it->second;
}

std::expected<std::uint32_t, AudioStatus> SimAudioCapture::defaultInputDevice() const {
    std::lock_guard lock(d->mutex);
    if (!d->defaultInput)
        return std::unexpected(detail_SimAudioCapture::kNotFound);
    return *d->defaultInput;
}

std::optional<QString> SimAudioCapture::deviceUID(std::uint32_t id) const {
    const auto s = d->find(id);
    return s ? std::optional(s->uid) : std::nullopt;
}

std::expected<bool, AudioStatus> SimAudioCapture::isAliveOnInput(std::uint32_t id) const {
    const auto s = d->find(id);
    if (!s)
        return std::unexpected(detail_SimAudioCapture::kNotFound);
    return s->alive;
}

std::expected<std::vector<std::uint32_t>, AudioStatus>
SimAudioCapture::inputStreamChannels(std::uint32_t id) const {
    const auto s = d->find(id);
    if (!s)
        return std::unexpected(detail_SimAudioCapture::kNotFound);
    if (s->inputChannels == 0)
        return std::vector<std::uint32_t>{};
    return std::vector<std::uint32_t>{s->inputChannels};
}

std::expected<std::uint32_t, AudioStatus> SimAudioCapture::transportType(std::uint32_t id) const {
    const auto s = d->find(id);
    if (!s)
        return std::unexpected(detail_SimAudioCapture::kNotFound);
    return s->transport;
}

std::expected<std::vector<std::uint32_t>, AudioStatus>
SimAudioCapture::activeSubDevices(std::uint32_t id) const {
    const auto s = d->find(id);
    if (!s || !s->subDevicesReadable)
        return std::unexpected(detail_SimAudioCapture::kNotFound);
    return s->subDevices;
}

std::optional<QString> SimAudioCapture::manufacturer(std::uint32_t id) const {
    const auto s = d->find(id);
    return s ? s->manufacturer : std::nullopt;
}

std::optional<QString> SimAudioCapture::modelUID(std::uint32_t id) const {
    const auto s = d->find(id);
    return s ? s->model : std::nullopt;
}

AudioStatus SimAudioCapture::watchDevices() {
    std::lock_guard lock(d->mutex);
    d->watched = true;
    return 0;
}

void SimAudioCapture::unwatchDevices() {
    std::lock_guard lock(d->mutex);
    d->watched = false;
}

std::unique_ptr<AudioInputEngine> SimAudioCapture::makeEngine() {
    bool inputOn = true;
    {
        std::lock_guard lock(d->mutex);
        ++d->enginesMade;
        inputOn = !d->inputDisabled;
    }
    auto impl = std::make_shared<SimEngineImpl>(d, inputOn);
    {
        std::lock_guard lock(d->mutex);
        d->engines.push_back(impl);
    }
    return std::make_unique<detail_SimAudioCapture::Handle>(impl);
}

} // namespace zv::sim
