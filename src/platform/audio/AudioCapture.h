#pragma once
// The audio hardware as the capture engine sees it: a device catalogue with properties that can
// fail to read, a listener for default-input and device-list changes, and capture engine objects.
//
// An engine object is one input unit pinned to a device, with an input node whose tap receives
// float buffers on the backend's audio thread. Reads answer a status (0 = success) the way the
// hardware layer does; engine operations may also fail with a backend exception, which callers
// report separately from plain errors.

#include "platform/PlatformChoice.h"
#include "platform/audio/AudioInputDevice.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace zv {

using AudioStatus = std::int32_t;

struct AudioStreamFormat {
    double sampleRate = 0;
    std::uint32_t channels = 0;
    bool float32 = true;
    bool interleaved = false;
    bool operator==(const AudioStreamFormat&) const = default;
};

// One buffer handed to a tap. `channels` is one pointer per channel (planar) or one pointer to
// frame-ordered samples (interleaved). `hostTimeNs` is the uptime of the first frame when known.
struct AudioTapBuffer {
    const float* const* channels = nullptr;
    std::uint32_t channelCount = 0;
    std::uint32_t frames = 0;
    bool interleaved = false;
    double sampleRate = 0;
    std::optional<std::uint64_t> hostTimeNs;
};
// Receives every buffer of an installed tap on the backend's audio thread; it must return quickly
// and never wait.
class AudioTapSink {
public:
    virtual ~AudioTapSink() = default;
    virtual void tapBuffer(const AudioTapBuffer& buffer) = 0;
};

// A failure of an engine operation: a plain error of the backend (domain, code, description) or an
// exception the backend raised.
struct AudioBackendError {
    QString domain;
    std::int64_t code = 0;
    QString description;
    bool operator==(const AudioBackendError&) const = default;
};
struct AudioBackendException {
    QString reason;
    bool operator==(const AudioBackendException&) const = default;
};
using AudioEngineFailure = std::variant<AudioBackendError, AudioBackendException>;
using AudioEngineResult = std::expected<void, AudioEngineFailure>;

class AudioInputEngine : public QObject {
    Q_OBJECT
public:
    ~AudioInputEngine() override = default;

    // The input unit; without one nothing below the node can be read or pinned.
    virtual bool hasInputUnit() const = 0;
    virtual std::expected<std::uint32_t, AudioStatus> currentDevice() const = 0;
    virtual AudioStatus setCurrentDevice(std::uint32_t deviceId) = 0;
    virtual std::expected<bool, AudioStatus> inputEnabled() const = 0;
    virtual AudioStatus setInputEnabled(bool enabled) = 0;
    virtual std::expected<bool, AudioStatus> outputEnabled() const = 0;
    virtual AudioStatus setOutputEnabled(bool enabled) = 0;
    // The device side and the client side of the input unit's input element.
    virtual std::expected<AudioStreamFormat, AudioStatus> hardwareFormat() const = 0;
    virtual std::expected<AudioStreamFormat, AudioStatus> clientFormat() const = 0;
    virtual AudioStatus setClientFormat(const AudioStreamFormat& format) = 0;
    // What the input node delivers; rate 0 or no channels while the unit is not ready.
    virtual AudioStreamFormat nodeOutputFormat() const = 0;

    virtual AudioEngineResult reset() = 0;
    virtual AudioEngineResult installTap(std::uint32_t bufferFrames, std::shared_ptr<AudioTapSink> tap) = 0;
    // Returns once no tap call is in flight any more.
    virtual void removeTap() = 0;
    virtual AudioEngineResult start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    // Emitted on any thread when the engine's configuration changed behind its back (it has then
    // stopped): connect directly.
    void configurationChanged();
};

class AudioCapture : public QObject {
    Q_OBJECT
public:
    ~AudioCapture() override = default;

    // Every device with input streams, in the backend's order; nothing when the list is unreadable.
    virtual std::optional<std::vector<AudioInputDevice>> inputDevices() const = 0;
    virtual AudioDevicePresence presence(const QString& uid) const = 0;
    virtual std::expected<std::uint32_t, AudioStatus> defaultInputDevice() const = 0;
    virtual std::optional<QString> deviceUID(std::uint32_t deviceId) const = 0;
    virtual std::expected<bool, AudioStatus> isAliveOnInput(std::uint32_t deviceId) const = 0;
    // Channel count of each input stream buffer.
    virtual std::expected<std::vector<std::uint32_t>, AudioStatus>
    inputStreamChannels(std::uint32_t deviceId) const = 0;
    virtual std::expected<std::uint32_t, AudioStatus> transportType(std::uint32_t deviceId) const = 0;
    virtual std::expected<std::vector<std::uint32_t>, AudioStatus>
    activeSubDevices(std::uint32_t deviceId) const = 0;
    virtual std::optional<QString> manufacturer(std::uint32_t deviceId) const = 0;
    virtual std::optional<QString> modelUID(std::uint32_t deviceId) const = 0;

    // Starts watching the default input and the device list: until unwatchDevices(),
    // `devicesChanged` is emitted on a backend thread whenever either changed. Answers a status.
    virtual AudioStatus watchDevices() = 0;
    virtual void unwatchDevices() = 0;

    // A new engine object, not yet pinned or running; nothing when the backend cannot make one.
    virtual std::unique_ptr<AudioInputEngine> makeEngine() = 0;

Q_SIGNALS:
    // On a backend thread, while watched: connect directly.
    void devicesChanged();
};

std::shared_ptr<AudioCapture> makeAudioCapture(PlatformChoice choice);

} // namespace zv
