#pragma once
// The readiness hero of the start page: whether dictation works now, the microphone the next
// dictation uses (from a snapshot of the inputs taken off the main thread), the main language and
// the dictation device. The view calls `shown()` when it comes on screen; the application object
// calls `applicationBecameActive()`.

#include "audio/AudioInputDevices.h"
#include "devices/MicrophoneChoice.h"
#include "models/AudioInput.h"
#include "platform/microphone/MicrophonePermission.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class DictationPipeline;
class DictationDeviceController;
class DispatchQueue;
class SettingsStore;

struct MicrophoneInputs {
    std::vector<AudioInputDevice> devices;
    std::optional<QString> defaultUID;
    AudioInputDevices::ClamshellResolution clamshell;
    bool operator==(const MicrophoneInputs&) const = default;
};

// The UID the settings choose among `devices`: none for the system default.
std::optional<QString> chosenMicrophoneUID(AudioInputMode mode, const std::optional<QString>& inputDeviceUID,
                                           const QStringList& priorityDeviceUIDs,
                                           const std::vector<AudioInputDevice>& devices);
// The hero's microphone caption; empty before the first snapshot.
QString microphoneCaption(const std::optional<MicrophoneInputs>& inputs, AudioInputMode mode,
                          const std::optional<QString>& inputDeviceUID,
                          const QStringList& priorityDeviceUIDs);

class HeroModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the hero's model")
    Q_PROPERTY(QString readinessText READ readinessText NOTIFY readinessChanged FINAL)
    Q_PROPERTY(bool ready READ ready NOTIFY readinessChanged FINAL)
    Q_PROPERTY(QString microphoneCaption READ microphoneCaption NOTIFY microphoneChanged FINAL)
    // Rows of the device list: {option: uid ("" for the system default), label} and a divider.
    Q_PROPERTY(QVariantList microphoneRows READ microphoneRows NOTIFY microphoneChanged FINAL)
    // The marked row's uid; none in the priority mode or without a stored device.
    Q_PROPERTY(QVariant microphoneSelection READ microphoneSelection NOTIFY microphoneChanged FINAL)
    Q_PROPERTY(QStringList languagePool READ languagePool CONSTANT FINAL)
    Q_PROPERTY(QString languageName READ languageName NOTIFY languageChanged FINAL)
    Q_PROPERTY(bool deviceConnected READ deviceConnected NOTIFY deviceChanged FINAL)
    Q_PROPERTY(QString deviceLabel READ deviceLabel NOTIFY deviceChanged FINAL)

public:
    enum class Readiness { accessibilityMissing, microphoneAccessMissing, shortcutMissing, ready };

    HeroModel(SettingsStore& settings, DictationPipeline* controller, DictationDeviceController* devices,
              std::shared_ptr<AudioInputDevices> inputs, std::shared_ptr<MicrophonePermission> permission);
    ~HeroModel() override;

    Readiness readiness() const;
    QString readinessText() const;
    bool ready() const { return readiness() == Readiness::ready; }
    QString microphoneCaption() const;
    QVariantList microphoneRows() const;
    QVariant microphoneSelection() const;
    QStringList languagePool() const;
    QString languageName() const;
    bool deviceConnected() const;
    QString deviceLabel() const;
    const std::optional<MicrophoneInputs>& inputs() const { return inputs_; }
    // How many snapshots were started; a result is applied only while it is the newest.
    std::uint64_t snapshotNumber() const { return snapshotNumber_; }

    // On screen: the permission is read again and a snapshot is taken.
    Q_INVOKABLE void shown();
    void applicationBecameActive();
    // The button was pressed: a new snapshot, the list opens at once.
    Q_INVOKABLE void refreshMicrophones();
    // "" chooses the system default.
    Q_INVOKABLE void pickMicrophone(const QString& uid);
    Q_INVOKABLE void chooseLanguage(const QString& code);

Q_SIGNALS:
    void readinessChanged();
    void microphoneChanged();
    void languageChanged();
    void deviceChanged();

private:
    void readPermission();
    void applySnapshot(std::uint64_t number, MicrophoneInputs inputs);

    SettingsStore& settings_;
    QPointer<DictationPipeline> controller_;
    QPointer<DictationDeviceController> devices_;
    std::shared_ptr<AudioInputDevices> inputDevices_;
    std::shared_ptr<MicrophonePermission> permission_;
    std::shared_ptr<DispatchQueue> queue_;
    bool microphoneDenied_ = false;
    std::optional<MicrophoneInputs> inputs_;
    std::uint64_t snapshotNumber_ = 0;
    // The main language's name, for the language and the interface's locale it was looked up for.
    struct NamedLanguage {
        QString code, locale, name;
    };
    mutable NamedLanguage namedLanguage_;
};

} // namespace zv
