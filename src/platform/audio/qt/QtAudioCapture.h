#pragma once
// Capture on Qt Multimedia over the sound server. Devices come from QMediaDevices: a device's UID is
// its sound-server source name, its transport is read from that name (Bluetooth, USB, PCI sound
// card, else virtual); changes of sources and of the default come from the sound server's event
// subscription (libpulse). Each engine object opens a float QAudioSource on its own event-loop thread
// and hands fixed-length buffers to its tap there. A stream that breaks (the source was unloaded
// or the server went away) is reported as a configuration change.

#include "platform/audio/AudioCapture.h"

namespace zv {

class QtAudioCapture final : public AudioCapture {
public:
    QtAudioCapture();
    ~QtAudioCapture() override;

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

    // The transport code a source name implies.
    static std::uint32_t transportForSourceName(const QString& name);

    struct Shared;

private:
    std::shared_ptr<Shared> d;
};

} // namespace zv
