#include "views/settings/AudioInputPageModel.h"

#include "audio/AudioInputDevices.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "models/AudioInput.h"
#include "stores/SettingsStore.h"

#include <QPointer>

namespace zv {

std::vector<AudioInputDevice> builtInFirst(std::vector<AudioInputDevice> devices) {
    std::stable_partition(devices.begin(), devices.end(),
                          [](const AudioInputDevice& d) { return d.isBuiltIn; });
    return devices;
}

QString currentDefaultInputLabel(const std::vector<AudioInputDevice>& devices,
                                 const std::optional<QString>& uid) {
    if (uid) {
        for (const AudioInputDevice& device : devices) {
            if (device.uid == *uid)
                return AudioInputDevices::label(device, devices);
        }
    }
    return QObject::tr("Kein Mikrofon gefunden");
}

QString priorityEntryName(const QString& uid, const std::vector<AudioInputDevice>& devices) {
    for (const AudioInputDevice& device : devices) {
        if (device.uid == uid)
            return AudioInputDevices::label(device, devices);
    }
    return QObject::tr("Unbekanntes Gerät");
}

std::vector<AudioInputDevice> addablePriorityDevices(const std::vector<AudioInputDevice>& devices,
                                                     const QStringList& list) {
    std::vector<AudioInputDevice> out;
    for (const AudioInputDevice& device : devices) {
        if (!list.contains(device.uid))
            out.push_back(device);
    }
    return out;
}

std::optional<QStringList> movedPriorityEntry(const QStringList& list, int index, int step) {
    const int target = index + step;
    if (index < 0 || index >= list.size() || target < 0 || target >= list.size())
        return std::nullopt;
    QStringList moved = list;
    moved.swapItemsAt(index, target);
    return moved;
}

AudioInputPageModel::AudioInputPageModel(SettingsStore& settings, const InputDeviceCatalogue& inputs)
    : settings_(settings), inputs_(inputs),
      queue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.input-devices"))) {
    for (const auto signal : {&SettingsStore::audioInputModeChanged, &SettingsStore::inputDeviceUIDChanged,
                              &SettingsStore::priorityDeviceUIDsChanged})
        connect(&settings_, signal, this, &AudioInputPageModel::changed);
}

AudioInputPageModel::~AudioInputPageModel() = default;

QString AudioInputPageModel::mode() const {
    return toRaw(settings_.audioInputMode());
}

QVariantList AudioInputPageModel::modeRows() const {
    QVariantList rows;
    for (const AudioInputMode m : {AudioInputMode::systemDefault, AudioInputMode::specificDevice})
        rows.push_back(QVariantMap{{QStringLiteral("value"), toRaw(m)},
                                   {QStringLiteral("title"), title(m)},
                                   {QStringLiteral("desc"), detail(m)},
                                   {QStringLiteral("selected"), settings_.audioInputMode() == m}});
    return rows;
}

QVariantList AudioInputPageModel::deviceRows() const {
    QVariantList rows;
    const std::optional<QString>& chosen = settings_.inputDeviceUID();
    for (const AudioInputDevice& device : devices_)
        rows.push_back(
            QVariantMap{{QStringLiteral("uid"), device.uid},
                        {QStringLiteral("label"), AudioInputDevices::label(device, devices_)},
                        {QStringLiteral("badge"), device.isBuiltIn ? tr("Empfohlen") : QString()},
                        {QStringLiteral("selected"), chosen && !chosen->isEmpty() && *chosen == device.uid}});
    return rows;
}

QString AudioInputPageModel::defaultInputLabel() const {
    return currentDefaultInputLabel(devices_, inputs_.defaultInputUID());
}

QVariantList AudioInputPageModel::priorityRows() const {
    QVariantList rows;
    const QStringList& list = settings_.priorityDeviceUIDs();
    for (int i = 0; i < list.size(); ++i) {
        const bool available = std::any_of(devices_.begin(), devices_.end(),
                                           [&](const AudioInputDevice& d) { return d.uid == list[i]; });
        rows.push_back(QVariantMap{{QStringLiteral("uid"), list[i]},
                                   {QStringLiteral("position"), QStringLiteral("%1.").arg(i + 1)},
                                   {QStringLiteral("name"), priorityEntryName(list[i], devices_)},
                                   {QStringLiteral("available"), available},
                                   {QStringLiteral("canMoveUp"), i > 0},
                                   {QStringLiteral("canMoveDown"), i < list.size() - 1}});
    }
    return rows;
}

QVariantList AudioInputPageModel::addableRows() const {
    QVariantList rows;
    for (const AudioInputDevice& device : addablePriorityDevices(devices_, settings_.priorityDeviceUIDs()))
        rows.push_back(QVariantMap{{QStringLiteral("uid"), device.uid},
                                   {QStringLiteral("label"), AudioInputDevices::label(device, devices_)}});
    return rows;
}

void AudioInputPageModel::begin() {
    if (!devices_.empty()) {
        devices_.clear();
        Q_EMIT changed();
    }
    refreshDevices();
}

void AudioInputPageModel::refreshDevices() {
    const std::uint64_t generation = ++generation_;
    const InputDeviceCatalogue* inputs = &inputs_;
    queue_->async([self = QPointer<AudioInputPageModel>(this), inputs, generation] {
        std::vector<AudioInputDevice> devices = inputs->inputDevices();
        MainQueue::instance().async([self, generation, devices = std::move(devices)]() mutable {
            if (self)
                self->apply(generation, std::move(devices));
        });
    });
}

void AudioInputPageModel::apply(std::uint64_t generation, std::vector<AudioInputDevice> devices) {
    // An older refresh that finishes after a newer one was started is dropped.
    if (generation != generation_)
        return;
    devices_ = builtInFirst(std::move(devices));
    Q_EMIT changed();
}

void AudioInputPageModel::pickMode(const QString& raw) {
    if (const auto m = fromRaw<AudioInputMode>(raw))
        settings_.setAudioInputMode(*m);
}

void AudioInputPageModel::pickDevice(const QString& uid) {
    settings_.setInputDeviceUID(uid);
}

void AudioInputPageModel::addDevice(const QString& uid) {
    QStringList list = settings_.priorityDeviceUIDs();
    if (list.contains(uid))
        return;
    list.push_back(uid);
    settings_.setPriorityDeviceUIDs(list);
}

void AudioInputPageModel::moveEntry(int index, int step) {
    if (const auto moved = movedPriorityEntry(settings_.priorityDeviceUIDs(), index, step))
        settings_.setPriorityDeviceUIDs(*moved);
}

void AudioInputPageModel::removeEntry(const QString& uid) {
    QStringList list = settings_.priorityDeviceUIDs();
    list.removeAll(uid);
    settings_.setPriorityDeviceUIDs(list);
}

} // namespace zv
