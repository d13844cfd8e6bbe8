#pragma once
// Simulated audio hardware on virtual time. Devices are scripted (transport, channels, rate,
// liveness, a test signal or digital silence, whether they deliver at all); a running engine
// hands its tap one buffer per buffer period through a scheduler timer on its own queue, so tests
// move capture forward with ManualScheduler::advance. Starts, pins and input switches can be made
// to fail, starts can take time, and configuration changes can be raised by hand.

#include "platform/audio/AudioCapture.h"

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <map>
#include <mutex>

namespace zv {
class DispatchQueue;
}

namespace zv::sim {

struct SimInputDevice {
    std::uint32_t id = 0;
    QString uid;
    QString name;
    std::uint32_t transport = AudioTransport::builtIn;
    bool alive = true;
    // Channels of the device's input stream; 0 = an output-only device.
    std::uint32_t inputChannels = 1;
    double sampleRate = 48000;
    bool float32 = true;
    bool isBuiltIn = false;
    bool isVirtual = false;
    std::vector<std::uint32_t> subDevices;
    bool subDevicesReadable = true;
    std::optional<QString> manufacturer;
    std::optional<QString> model;
    // Peak of a 440 Hz sine in every channel; 0 gives digital silence (null buffers).
    float amplitude = 0.1f;
    // False: a running engine on this device hands out no buffers at all.
    bool delivers = true;
    // Repeating pattern of buffers, true = a null buffer; models a dead-signal device.
    std::vector<bool> nullPattern;
};

class SimAudioEngine;
class SimEngineImpl;

class SimAudioCapture final : public AudioCapture, public std::enable_shared_from_this<SimAudioCapture> {
public:
    SimAudioCapture();
    ~SimAudioCapture() override;

    // --- script ---
    void addDevice(const SimInputDevice& device);
    void removeDevice(const QString& uid);
    void updateDevice(const QString& uid, const std::function<void(SimInputDevice&)>& change);
    // nullopt: the default input cannot be read; 0: none.
    void setDefaultInput(std::optional<std::uint32_t> deviceId);
    // A UID that some non-input device carries (for presence checks), or whose presence is unknown.
    void setOtherPresence(const QString& uid, AudioDevicePresence presence);
    void setDeviceListReadable(bool readable);
    // Announces that the default input or the device list changed, while watched.
    void notifyDeviceChange();
    // Every engine announces a configuration change; the platform usually stops the engine
    // first, but the change an engine's own pinning provokes may leave it running.
    void raiseConfigurationChange(bool stopsEngine = true);

    // The next `n` engine starts fail with a plain error (domain "SimAudio", code -10851).
    void failNextStarts(int n);
    // The next `n` engine starts raise a backend exception.
    void throwOnNextStarts(int n);
    // Setting the current device fails with this status while set.
    void setPinFailure(std::optional<AudioStatus> status);
    // New engines come with their input side switched off.
    void setInputDisabledOnNewEngines(bool disabled);
    // Engine starts block the control queue for this long (virtual time).
    void setStartLatency(Duration latency);
    // Buffer length handed to taps (default: what the tap asked for).
    void setBufferFrames(std::optional<std::uint32_t> frames);
    // Pushes one buffer into every running engine now, with a given host time (or none).
    void deliverNow(std::uint32_t frames, std::optional<std::uint64_t> hostTimeNs);

    // --- observation ---
    int enginesMade() const;
    int startsAttempted() const;
    bool hasDeviceListener() const;
    std::shared_ptr<SimAudioEngine> lastEngine() const;

    // --- AudioCapture ---
    std::optional<std::vector<AudioInputDevice>> inputDevices() const override;
    AudioDevicePresence presence(const QString& uid) const override;
    std::expected<std::uint32_t, AudioStatus> defaultInputDevice() const override;
    std::optional<QString> deviceUID(std::uint32_t deviceId) const override;
    std::expected<bool, AudioStatus> isAliveOnInput(std::uint32_t deviceId) const override;
    std::expected<std::vector<std::uint32_t>, AudioStatus>
    inputStreamChannels(std::uint32_t deviceId) const override;
    std::expected<std::uint32_t, AudioStatus> transportType(std::uint32_t deviceId) const override;
    std::expected<std::vector<std::uint32_t>, AudioStatus>
    activeSubDevices(std::uint32_t deviceId) const override;
    std::optional<QString> manufacturer(std::uint32_t deviceId) const override;
    std::optional<QString> modelUID(std::uint32_t deviceId) const override;
    AudioStatus watchDevices() override;
    void unwatchDevices() override;
    std::unique_ptr<AudioInputEngine> makeEngine() override;

private:
    friend class SimEngineImpl;

public:
    struct Shared;

private:
    std::shared_ptr<Shared> d;
};

// The engine object the sim hands out; exposed so tests can look at its state.
class SimAudioEngine {
public:
    virtual ~SimAudioEngine() = default;
    virtual std::uint32_t pinnedDevice() const = 0;
    virtual bool running() const = 0;
    virtual bool tapInstalled() const = 0;
};

} // namespace zv::sim
