#include "audio/AudioInputDevices.h"

namespace zv {

bool isSilencerDeviceUID(const QString& uid) {
    return uid.startsWith(QLatin1String(kSilencerDeviceUIDPrefix));
}

AudioInputDevices::AudioInputDevices(std::shared_ptr<AudioCapture> capture) : capture_(std::move(capture)) {}

std::vector<AudioInputDevice> AudioInputDevices::inputDevices() const {
    std::vector<AudioInputDevice> out;
    if (const auto all = capture_->inputDevices())
        for (const AudioInputDevice& d : *all)
            if (!isSilencerDeviceUID(d.uid))
                out.push_back(d);
    return out;
}

AudioDevicePresence AudioInputDevices::deviceID(const QString& uid) const {
    return capture_->presence(uid);
}

std::optional<QString> AudioInputDevices::defaultInputUID() const {
    const auto id = capture_->defaultInputDevice();
    if (!id || *id == 0)
        return std::nullopt;
    const auto uid = capture_->deviceUID(*id);
    if (!uid || isSilencerDeviceUID(*uid))
        return std::nullopt;
    return uid;
}

} // namespace zv
