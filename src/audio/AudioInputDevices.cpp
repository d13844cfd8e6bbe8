#include "audio/AudioInputDevices.h"

#include <QCoreApplication>

#include <algorithm>

namespace zv {

namespace detail_AudioInputDevices {
bool isSystemAggregate(const AudioInputDevice& d) {
    const QLatin1String prefix(kSystemAggregatePrefix);
    return d.name.startsWith(prefix) || d.uid.startsWith(prefix);
}
} // namespace detail_AudioInputDevices

bool isSilencerDeviceUID(const QString& uid) {
    return uid.startsWith(QLatin1String(kSilencerDeviceUIDPrefix));
}

AudioInputDevices::AudioInputDevices(std::shared_ptr<AudioCapture> capture, std::shared_ptr<LidSensor> lid)
    : capture_(std::move(capture)), lid_(std::move(lid)) {}

std::vector<AudioInputDevice> AudioInputDevices::inputDevices() const {
    std::vector<AudioInputDevice> out;
    if (const auto all = capture_->inputDevices())
        for (const AudioInputDevice& d : *all)
            if (!isSilencerDeviceUID(d.uid) && !detail_AudioInputDevices::isSystemAggregate(d))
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

std::optional<bool> AudioInputDevices::isLidOpen() const {
    return lid_ ? lid_->isLidOpen() : std::nullopt;
}

QString AudioInputDevices::label(const AudioInputDevice& device,
                                 const std::vector<AudioInputDevice>& devices) {
    QString out = device.name;
    std::vector<QString> uids;
    for (const AudioInputDevice& d : devices)
        if (d.name == device.name)
            uids.push_back(d.uid);
    if (uids.size() >= 2) {
        std::sort(uids.begin(), uids.end());
        if (const auto it = std::find(uids.begin(), uids.end(), device.uid); it != uids.end())
            out += QStringLiteral(" · ") + QString::number(it - uids.begin() + 1);
    }
    if (device.isBuiltIn)
        out += QLatin1Char(' ') + QCoreApplication::translate("AudioInputDevices", "(eingebaut)");
    if (device.isVirtual)
        out += QLatin1Char(' ') + QCoreApplication::translate("AudioInputDevices", "(virtuell)");
    return out;
}

AudioInputDevices::ClamshellResolution
AudioInputDevices::resolveClamshell(const std::optional<QString>& selectedUID,
                                    std::optional<bool> lidOpen) const {
    if (!lidOpen || *lidOpen)
        return NotApplicable{};
    return resolveClamshell(selectedUID, lidOpen, inputDevices(), defaultInputUID());
}

AudioInputDevices::ClamshellResolution
AudioInputDevices::resolveClamshell(const std::optional<QString>& selectedUID, std::optional<bool> lidOpen,
                                    const std::vector<AudioInputDevice>& devices,
                                    const std::optional<QString>& defaultInputUID) {
    if (!lidOpen || *lidOpen)
        return NotApplicable{};
    const auto builtIn =
        std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.isBuiltIn; });
    if (builtIn == devices.end())
        return NotApplicable{};
    const std::optional<QString> effective = selectedUID ? selectedUID : defaultInputUID;
    if (!effective || *effective != builtIn->uid)
        return NotApplicable{};
    std::vector<AudioInputDevice> candidates;
    for (const AudioInputDevice& d : devices)
        if (!d.isBuiltIn && !d.isVirtual)
            candidates.push_back(d);
    if (defaultInputUID)
        for (const AudioInputDevice& c : candidates)
            if (c.uid == *defaultInputUID)
                return Switched{c, label(c, devices)};
    if (candidates.empty())
        return NoCandidate{};
    if (candidates.size() > 1)
        return Ambiguous{};
    return Switched{candidates.front(), label(candidates.front(), devices)};
}

} // namespace zv
