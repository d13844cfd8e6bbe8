#pragma once
// "Audio-Eingang": which microphone dictation records from. Two modes are offered (the system's
// default input, one chosen device); a stored priority list shows its own section, where entries
// are added, moved and removed. The page lists the input devices present at its last refresh,
// built-in devices first: refreshed when the page comes on screen and whenever the program
// becomes active, read off the main thread; of overlapping refreshes only the newest applies.

#include "platform/audio/AudioInputDevice.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class DispatchQueue;
class InputDeviceCatalogue;
class SettingsStore;

// Built-in devices first, each group in delivered order.
std::vector<AudioInputDevice> builtInFirst(std::vector<AudioInputDevice> devices);
// The default input's label among `devices`; "Kein Mikrofon gefunden" when it is absent or not listed.
QString currentDefaultInputLabel(const std::vector<AudioInputDevice>& devices,
                                 const std::optional<QString>& uid);
// The label of the present device with `uid`; "Unbekanntes Gerät" when none has it.
QString priorityEntryName(const QString& uid, const std::vector<AudioInputDevice>& devices);
std::vector<AudioInputDevice> addablePriorityDevices(const std::vector<AudioInputDevice>& devices,
                                                     const QStringList& list);
// Swaps the entry at `index` with its neighbour `step` away; none when either lies outside.
std::optional<QStringList> movedPriorityEntry(const QStringList& list, int index, int step);

class AudioInputPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the audio input page's model")
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    // The two offered modes: [{value, title, desc, selected}].
    Q_PROPERTY(QVariantList modeRows READ modeRows NOTIFY changed)
    // [{uid, label, badge, selected}] in page order.
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY changed)
    Q_PROPERTY(QString defaultInputLabel READ defaultInputLabel NOTIFY changed)
    // [{uid, position, name, available, canMoveUp, canMoveDown}].
    Q_PROPERTY(QVariantList priorityRows READ priorityRows NOTIFY changed)
    // [{uid, label}] of present devices not in the list.
    Q_PROPERTY(QVariantList addableRows READ addableRows NOTIFY changed)

public:
    // `inputs` is read on the page's own queue and outlives the page.
    AudioInputPageModel(SettingsStore& settings, const InputDeviceCatalogue& inputs);
    ~AudioInputPageModel() override;

    QString mode() const;
    QVariantList modeRows() const;
    QVariantList deviceRows() const;
    QString defaultInputLabel() const;
    QVariantList priorityRows() const;
    QVariantList addableRows() const;
    const std::vector<AudioInputDevice>& devices() const { return devices_; }

    // The page came on screen: its list starts empty and is read again.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void refreshDevices();
    Q_INVOKABLE void pickMode(const QString& raw);
    Q_INVOKABLE void pickDevice(const QString& uid);
    Q_INVOKABLE void addDevice(const QString& uid);
    Q_INVOKABLE void moveEntry(int index, int step);
    Q_INVOKABLE void removeEntry(const QString& uid);

Q_SIGNALS:
    void changed();

private:
    void apply(std::uint64_t generation, std::vector<AudioInputDevice> devices);

    SettingsStore& settings_;
    const InputDeviceCatalogue& inputs_;
    std::shared_ptr<DispatchQueue> queue_;
    std::vector<AudioInputDevice> devices_;
    std::uint64_t generation_ = 0;
};

} // namespace zv
