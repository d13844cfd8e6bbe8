#pragma once
// The device catalogue of dictation input: devices with input streams, the system default input
// and whether a UID names any device at all. Aggregate devices of the app's own other-audio
// silencer never count as input.

#include "platform/audio/AudioCapture.h"

#include <memory>
#include <optional>
#include <vector>

namespace zv {

// Every aggregate device the other-audio silencer creates has a UID with this prefix.
inline constexpr char kSilencerDeviceUIDPrefix[] = "at.qelto.zelvan.fremdton-sperre.";
bool isSilencerDeviceUID(const QString& uid);

class AudioInputDevices {
public:
    explicit AudioInputDevices(std::shared_ptr<AudioCapture> capture);

    // Empty when the list cannot be read.
    std::vector<AudioInputDevice> inputDevices() const;
    AudioDevicePresence deviceID(const QString& uid) const;
    std::optional<QString> defaultInputUID() const;

private:
    std::shared_ptr<AudioCapture> capture_;
};

} // namespace zv
