#pragma once
// What a microphone picker selects: the system default input or one device by its UID; the
// options a picker lists and how a choice is stored in the settings.

#include "platform/audio/AudioInputDevice.h"

#include <QString>

#include <variant>
#include <vector>

namespace zv {

class SettingsStore;

namespace MicrophoneChoice {

struct Device {
    QString uid;
    bool operator==(const Device&) const = default;
};
struct SystemDefault {
    bool operator==(const SystemDefault&) const = default;
};
using Choice = std::variant<Device, SystemDefault>;

struct Option {
    QString uid;
    QString label;
    bool operator==(const Option&) const = default;
};

// One option per device, in list order, labelled within the whole list.
std::vector<Option> deviceOptions(const std::vector<AudioInputDevice>& devices);
// A device choice stores its UID and the mode "specific device"; the default keeps the stored UID.
void apply(const Choice& choice, SettingsStore& settings);

} // namespace MicrophoneChoice

} // namespace zv
