#pragma once
// The microphone side of a machine without audio input: no devices, every property unreadable,
// and no engine object can be made, so a start fails the way a missing input does.

#include "platform/audio/AudioCapture.h"

namespace zv {

class UnavailableAudioCapture final : public AudioCapture {
public:
    // The status of a property read on a device that does not exist.
    static constexpr AudioStatus kNoDevice = -50;

    std::optional<std::vector<AudioInputDevice>> inputDevices() const override {
        return std::vector<AudioInputDevice>{};
    }
    AudioDevicePresence presence(const QString&) const override { return AudioDevicePresence::absent; }
    std::expected<std::uint32_t, AudioStatus> defaultInputDevice() const override {
        return std::unexpected(kNoDevice);
    }
    std::optional<QString> deviceUID(std::uint32_t) const override { return std::nullopt; }
    std::expected<bool, AudioStatus> isAliveOnInput(std::uint32_t) const override {
        return std::unexpected(kNoDevice);
    }
    std::expected<std::vector<std::uint32_t>, AudioStatus> inputStreamChannels(std::uint32_t) const override {
        return std::unexpected(kNoDevice);
    }
    std::expected<std::uint32_t, AudioStatus> transportType(std::uint32_t) const override {
        return std::unexpected(kNoDevice);
    }
    std::expected<std::vector<std::uint32_t>, AudioStatus> activeSubDevices(std::uint32_t) const override {
        return std::unexpected(kNoDevice);
    }
    std::optional<QString> manufacturer(std::uint32_t) const override { return std::nullopt; }
    std::optional<QString> modelUID(std::uint32_t) const override { return std::nullopt; }
    AudioStatus watchDevices() override { return 0; }
    void unwatchDevices() override {}
    std::unique_ptr<AudioInputEngine> makeEngine() override { return nullptr; }
};

} // namespace zv
