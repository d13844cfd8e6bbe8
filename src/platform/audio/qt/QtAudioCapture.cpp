#include "platform/audio/qt/QtAudioCapture.h"

#include "foundation/EventLoopQueue.h"
#include "foundation/ExceptionBridge.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>

#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <QCoreApplication>
#include <cstring>
#include <map>
#include <mutex>

namespace zv {

namespace detail_QtAudioCapture {

constexpr AudioStatus kUnknownDevice = -50;
constexpr AudioStatus kNoListener = -1;
// Bound on every hop to the audio thread; the sound server answers in milliseconds.
constexpr Duration kHopBudget = std::chrono::seconds(3);

// Runs `fn` on the queue and waits (bounded) for it; false when the budget ran out.
bool hop(EventLoopQueue& queue, std::function<void()> fn) {
    if (queue.isCurrent()) {
        fn();
        return true;
    }
    auto latch = std::make_shared<Latch>();
    queue.post([latch, fn = std::move(fn)] {
        fn();
        latch->countDown();
    });
    return Scheduler::current().wait(*latch, kHopBudget);
}

// Tells the capture about sources coming and going and about a new default source, straight from
// the sound server's event subscription on libpulse's own thread.
class SourceWatch {
public:
    explicit SourceWatch(QtAudioCapture& capture) : capture_(capture) {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return;
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "ZelvanVoice capture devices");
        if (!context_)
            return;
        pa_context_set_state_callback(context_, &SourceWatch::stateChanged, this);
        pa_context_set_subscribe_callback(context_, &SourceWatch::event, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        ok_ = pa_threaded_mainloop_start(loop_) == 0;
    }
    ~SourceWatch() {
        if (loop_ && ok_)
            pa_threaded_mainloop_stop(loop_);
        if (context_) {
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_)
            pa_threaded_mainloop_free(loop_);
    }
    bool ok() const { return ok_; }

private:
    static void stateChanged(pa_context* c, void*) {
        if (pa_context_get_state(c) == PA_CONTEXT_READY)
            if (pa_operation* op = pa_context_subscribe(
                    c, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
                    nullptr, nullptr))
                pa_operation_unref(op);
    }
    static void event(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* self) {
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if ((facility == PA_SUBSCRIPTION_EVENT_SOURCE && kind != PA_SUBSCRIPTION_EVENT_CHANGE) ||
            facility == PA_SUBSCRIPTION_EVENT_SERVER)
            Q_EMIT static_cast<SourceWatch*>(self)->capture_.devicesChanged();
    }

    QtAudioCapture& capture_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool ok_ = false;
};

} // namespace detail_QtAudioCapture

struct QtAudioCapture::Shared {
    std::shared_ptr<EventLoopQueue> queue =
        EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.audio-input"));
    mutable std::mutex mutex;
    std::map<QByteArray, std::uint32_t> ids;
    std::uint32_t nextId = 1;
    std::unique_ptr<detail_QtAudioCapture::SourceWatch> watch;

    std::uint32_t idFor(const QByteArray& name) {
        std::lock_guard lock(mutex);
        auto [it, inserted] = ids.emplace(name, nextId);
        if (inserted)
            ++nextId;
        return it->second;
    }
    std::optional<QByteArray> nameFor(std::uint32_t id) const {
        std::lock_guard lock(mutex);
        for (const auto& [name, value] : ids)
            if (value == id)
                return name;
        return std::nullopt;
    }
    std::optional<QAudioDevice> device(std::uint32_t id) {
        const auto name = nameFor(id);
        if (!name)
            return std::nullopt;
        for (const QAudioDevice& d : QMediaDevices::audioInputs())
            if (d.id() == *name)
                return d;
        return std::nullopt;
    }
};

namespace detail_QtAudioCapture {

class Engine final : public AudioInputEngine {
public:
    explicit Engine(std::shared_ptr<QtAudioCapture::Shared> shared) : shared_(std::move(shared)) {}
    ~Engine() override {
        removeTap();
        stop();
    }

    bool hasInputUnit() const override { return true; }
    std::expected<std::uint32_t, AudioStatus> currentDevice() const override {
        std::lock_guard lock(mutex_);
        return pinned_;
    }
    AudioStatus setCurrentDevice(std::uint32_t id) override {
        if (!shared_->nameFor(id))
            return kUnknownDevice;
        std::lock_guard lock(mutex_);
        pinned_ = id;
        return 0;
    }
    // The sound server has no separate input switch: the input side is always on.
    std::expected<bool, AudioStatus> inputEnabled() const override { return true; }
    AudioStatus setInputEnabled(bool) override { return 0; }
    std::expected<bool, AudioStatus> outputEnabled() const override { return false; }
    AudioStatus setOutputEnabled(bool) override { return 0; }
    std::expected<AudioStreamFormat, AudioStatus> hardwareFormat() const override {
        const auto device = shared_->device(currentDevice().value_or(0));
        if (!device)
            return std::unexpected(kUnknownDevice);
        const QAudioFormat f = device->preferredFormat();
        return AudioStreamFormat{double(f.sampleRate()), std::uint32_t(std::max(1, f.channelCount())), true,
                                 true};
    }
    std::expected<AudioStreamFormat, AudioStatus> clientFormat() const override {
        std::lock_guard lock(mutex_);
        return client_;
    }
    AudioStatus setClientFormat(const AudioStreamFormat& f) override {
        std::lock_guard lock(mutex_);
        client_ = f;
        return 0;
    }
    AudioStreamFormat nodeOutputFormat() const override {
        const auto hw = hardwareFormat();
        return hw ? *hw : AudioStreamFormat{};
    }
    AudioEngineResult reset() override { return {}; }
    AudioEngineResult installTap(std::uint32_t frames, std::shared_ptr<AudioTapSink> tap) override {
        std::lock_guard tapLock(tapMutex_);
        tap_ = std::move(tap);
        tapFrames_ = frames;
        return {};
    }
    void removeTap() override {
        std::lock_guard tapLock(tapMutex_);
        tap_.reset();
    }
    AudioEngineResult start() override {
        const auto device = shared_->device(currentDevice().value_or(0));
        const auto format = hardwareFormat();
        if (!device || !format)
            return std::unexpected(AudioBackendError{
                QStringLiteral("QtAudio"), kUnknownDevice,
                QCoreApplication::translate("AudioCapture", "Das Eingabegerät ist nicht mehr vorhanden.")});
        stop();
        // Shared, not on this stack: a late answer after the budget ran out must land somewhere.
        auto ok = std::make_shared<std::atomic<bool>>(false);
        auto thrown = std::make_shared<std::optional<BridgedError>>();
        const QAudioDevice dev = *device;
        const AudioStreamFormat fmt = *format;
        // The multimedia backend may throw from inside the open; that is a failed start, not the
        // end of the audio thread.
        const bool answered = hop(*shared_->queue, [this, dev, fmt, ok, thrown] {
            BridgedError error;
            if (!performCatchingException([&] { ok->store(openOnThread(dev, fmt)); }, &error))
                *thrown = std::move(error);
        });
        if (answered && *thrown) {
            stop();
            return std::unexpected(AudioBackendException{(*thrown)->description});
        }
        if (!answered || !ok->load()) {
            stop();
            return std::unexpected(AudioBackendError{
                QStringLiteral("QtAudio"), answered ? -10851 : -10873,
                QCoreApplication::translate("AudioCapture", "Die Aufnahme ließ sich nicht starten.")});
        }
        return {};
    }
    void stop() override {
        hop(*shared_->queue, [this] { closeOnThread(); });
    }
    bool isRunning() const override {
        std::lock_guard lock(mutex_);
        return running_;
    }

private:
    // Audio thread.
    bool openOnThread(const QAudioDevice& device, const AudioStreamFormat& fmt) {
        QAudioFormat format;
        format.setSampleRate(int(fmt.sampleRate));
        format.setChannelCount(int(fmt.channels));
        format.setSampleFormat(QAudioFormat::Float);
        auto* source = new QAudioSource(device, format, shared_->queue->context());
        // About 40 ms of buffering keeps the latency low without starving the stream.
        source->setBufferSize(qsizetype(fmt.sampleRate * fmt.channels * 4 / 25));
        QIODevice* io = source->start();
        if (!io || source->error() != QAudio::NoError) {
            delete source;
            return false;
        }
        source_ = source;
        channels_ = fmt.channels;
        rate_ = fmt.sampleRate;
        pending_.clear();
        QObject::connect(io, &QIODevice::readyRead, source, [this, io] { readOnThread(io); });
        QObject::connect(source, &QAudioSource::stateChanged, source, [this, source](QAudio::State state) {
            if (state == QAudio::StoppedState && source->error() != QAudio::NoError)
                brokenOnThread();
        });
        std::lock_guard lock(mutex_);
        running_ = true;
        return true;
    }

    void closeOnThread() {
        if (source_) {
            QAudioSource* source = source_;
            source_ = nullptr;
            source->disconnect();
            source->stop();
            delete source;
        }
        std::lock_guard lock(mutex_);
        running_ = false;
    }

    void brokenOnThread() {
        {
            std::lock_guard lock(mutex_);
            if (!running_)
                return;
            running_ = false;
        }
        Q_EMIT configurationChanged();
    }

    void readOnThread(QIODevice* io) {
        const QByteArray bytes = io->readAll();
        if (bytes.isEmpty())
            return;
        const std::size_t floats = std::size_t(bytes.size()) / sizeof(float);
        const std::size_t old = pending_.size();
        pending_.resize(old + floats);
        std::memcpy(pending_.data() + old, bytes.constData(), floats * sizeof(float));
        std::lock_guard tapLock(tapMutex_);
        const std::size_t chunk = std::size_t(tapFrames_ ? tapFrames_ : 2048) * channels_;
        std::size_t offset = 0;
        while (pending_.size() - offset >= chunk) {
            if (tap_) {
                const float* data = pending_.data() + offset;
                const float* const pointers[] = {data};
                tap_->tapBuffer(AudioTapBuffer{pointers, channels_, std::uint32_t(chunk / channels_), true,
                                               rate_, std::nullopt});
            }
            offset += chunk;
        }
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(offset));
    }

    std::shared_ptr<QtAudioCapture::Shared> shared_;
    mutable std::mutex mutex_;
    std::mutex tapMutex_;
    std::uint32_t pinned_ = 0;
    AudioStreamFormat client_{};
    bool running_ = false;
    std::shared_ptr<AudioTapSink> tap_;
    std::uint32_t tapFrames_ = 0;
    // Audio thread only.
    QAudioSource* source_ = nullptr;
    std::uint32_t channels_ = 1;
    double rate_ = 0;
    std::vector<float> pending_;
};

} // namespace detail_QtAudioCapture

QtAudioCapture::QtAudioCapture() : d(std::make_shared<Shared>()) {}

QtAudioCapture::~QtAudioCapture() {
    unwatchDevices();
}

std::uint32_t QtAudioCapture::transportForSourceName(const QString& name) {
    if (name.startsWith(QLatin1String("bluez_")))
        return AudioTransport::bluetooth;
    if (name.contains(QLatin1String(".usb-")))
        return AudioTransport::usb;
    if (name.contains(QLatin1String(".pci-")))
        return AudioTransport::builtIn;
    return AudioTransport::virtualDevice;
}

std::optional<std::vector<AudioInputDevice>> QtAudioCapture::inputDevices() const {
    std::vector<AudioInputDevice> out;
    for (const QAudioDevice& dev : QMediaDevices::audioInputs()) {
        const QString uid = QString::fromUtf8(dev.id());
        const std::uint32_t transport = transportForSourceName(uid);
        out.push_back({d->idFor(dev.id()), uid, dev.description(), transport == AudioTransport::builtIn,
                       transport == AudioTransport::virtualDevice});
    }
    return out;
}

AudioDevicePresence QtAudioCapture::presence(const QString& uid) const {
    const QByteArray id = uid.toUtf8();
    for (const QAudioDevice& dev : QMediaDevices::audioInputs())
        if (dev.id() == id)
            return AudioDevicePresence::present;
    for (const QAudioDevice& dev : QMediaDevices::audioOutputs())
        if (dev.id() == id)
            return AudioDevicePresence::present;
    return AudioDevicePresence::absent;
}

std::expected<std::uint32_t, AudioStatus> QtAudioCapture::defaultInputDevice() const {
    const QAudioDevice dev = QMediaDevices::defaultAudioInput();
    if (dev.isNull())
        return 0;
    return d->idFor(dev.id());
}

std::optional<QString> QtAudioCapture::deviceUID(std::uint32_t id) const {
    const auto name = d->nameFor(id);
    return name ? std::optional(QString::fromUtf8(*name)) : std::nullopt;
}

std::expected<bool, AudioStatus> QtAudioCapture::isAliveOnInput(std::uint32_t id) const {
    if (!d->nameFor(id))
        return std::unexpected(detail_QtAudioCapture::kUnknownDevice);
    return d->device(id).has_value();
}

std::expected<std::vector<std::uint32_t>, AudioStatus>
QtAudioCapture::inputStreamChannels(std::uint32_t id) const {
    const auto dev = d->device(id);
    if (!dev)
        return std::unexpected(detail_QtAudioCapture::kUnknownDevice);
    return std::vector<std::uint32_t>{std::uint32_t(std::max(0, dev->maximumChannelCount()))};
}

std::expected<std::uint32_t, AudioStatus> QtAudioCapture::transportType(std::uint32_t id) const {
    const auto name = d->nameFor(id);
    if (!name)
        return std::unexpected(detail_QtAudioCapture::kUnknownDevice);
    return transportForSourceName(QString::fromUtf8(*name));
}

std::expected<std::vector<std::uint32_t>, AudioStatus> QtAudioCapture::activeSubDevices(std::uint32_t) const {
    return std::unexpected(detail_QtAudioCapture::kUnknownDevice);
}

std::optional<QString> QtAudioCapture::manufacturer(std::uint32_t) const {
    return std::nullopt;
}

std::optional<QString> QtAudioCapture::modelUID(std::uint32_t) const {
    return std::nullopt;
}

void QtAudioCapture::unwatchDevices() {
    std::unique_ptr<detail_QtAudioCapture::SourceWatch> old;
    {
        std::lock_guard lock(d->mutex);
        old = std::move(d->watch);
    }
    // Stopping the watch's loop outside the lock: no change is reported after this returns.
}

AudioStatus QtAudioCapture::watchDevices() {
    {
        std::lock_guard lock(d->mutex);
        if (d->watch)
            return 0;
    }
    // The watch's loop ends (unwatchDevices, the destructor) before this object does.
    auto watch = std::make_unique<detail_QtAudioCapture::SourceWatch>(*this);
    if (!watch->ok())
        return detail_QtAudioCapture::kNoListener;
    std::lock_guard lock(d->mutex);
    d->watch = std::move(watch);
    return 0;
}

std::unique_ptr<AudioInputEngine> QtAudioCapture::makeEngine() {
    return std::make_unique<detail_QtAudioCapture::Engine>(d);
}

} // namespace zv
