#include "devices/MicrophoneChoice.h"

#include "audio/AudioInputDevices.h"
#include "stores/SettingsStore.h"

namespace zv::MicrophoneChoice {

std::vector<Option> deviceOptions(const std::vector<AudioInputDevice>& devices) {
    std::vector<Option> out;
    out.reserve(devices.size());
    for (const AudioInputDevice& d : devices)
        out.push_back({d.uid, AudioInputDevices::label(d, devices)});
    return out;
}

void apply(const Choice& choice, SettingsStore& settings) {
    if (const auto* device = std::get_if<Device>(&choice)) {
        settings.setInputDeviceUID(device->uid);
        settings.setAudioInputMode(AudioInputMode::specificDevice);
        return;
    }
    settings.setAudioInputMode(AudioInputMode::systemDefault);
}

} // namespace zv::MicrophoneChoice
