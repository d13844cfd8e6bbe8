#pragma once
// The microphone page of the first run: it preselects a sensible input when the user has chosen
// none (the microphone of a connected dictation device, else the built-in one), lets the user pick
// another, and runs a level probe on the chosen input while microphone access is granted. Device
// lists are read off the main thread; each refresh supersedes the one before, so only the newest
// list lands. The level bars' geometry sits beside it as pure rules.

#include "components/LevelBars.h"
#include "devices/DictationDevice.h"
#include "models/AudioInput.h"
#include "platform/audio/AudioInputDevice.h"
#include "platform/microphone/MicrophonePermission.h"
#include "views/onboarding/OnboardingStepServices.h"

#include "foundation/Cancellable.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace zv {

class MicLevelProbe;

namespace MicTestRules {

// The device the page selects on a reload, or none when it leaves the settings alone.
// `autoPreselectedUID` is the device this page itself selected during the current visit.
std::optional<AudioInputDevice> preselection(AudioInputMode mode, const std::optional<QString>& storedUID,
                                             const std::optional<QString>& autoPreselectedUID,
                                             const std::vector<DictationDeviceProduct>& products,
                                             const std::vector<AudioInputDevice>& devices);

// The model label to name in the introduction: only while the stored input is the identified
// microphone of a connected dictation device.
std::optional<QString> dictationMicName(AudioInputMode mode, const std::optional<QString>& storedUID,
                                        const std::vector<DictationDeviceProduct>& products,
                                        const std::vector<AudioInputDevice>& devices,
                                        const std::optional<QString>& modelLabel);

// The picker's selection: none ("Systemstandard") for the system default and for a stored device
// that is not in the list.
std::optional<QString> shownSelection(AudioInputMode mode, const std::optional<QString>& storedUID,
                                      const std::vector<AudioInputDevice>& devices);

} // namespace MicTestRules

namespace MicTestBarRules {
inline constexpr double kBarWidth = 3;
inline constexpr double kMinHeight = 3;
// The gap between bars across `width`; at least 1, and 0 for a row of one bar or none.
double spacing(double width, int count);
// Bar `index` of `count` at `level` (clamped to 0…1), in a row `height` high, at `seconds` since
// 2001-01-01. A row of one bar has a flat envelope.
double barHeight(int index, int count, double level, double height, double seconds);
} // namespace MicTestBarRules

class MicTestStepModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zv::OnboardingStepServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool authorized READ authorized NOTIFY authorizedChanged)
    // {option: uid ("" for the system default), label} rows of the device picker.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY devicesChanged)
    // The shown selection: a device UID, or "" for "Systemstandard".
    Q_PROPERTY(QString selection READ selectionText NOTIFY selectionChanged)
    // The dictation device's model label when its microphone is the chosen input; "" otherwise.
    Q_PROPERTY(QString dictationMicName READ dictationMicNameText NOTIFY selectionChanged)
    Q_PROPERTY(bool hasDictationMicName READ hasDictationMicName NOTIFY selectionChanged)
    Q_PROPERTY(zv::LevelSource* level READ level CONSTANT)
    Q_PROPERTY(QString missingAccessText READ missingAccessText CONSTANT)

public:
    explicit MicTestStepModel(QObject* parent = nullptr);
    ~MicTestStepModel() override;

    OnboardingStepServices* services() const { return services_; }
    void setServices(OnboardingStepServices* services);

    bool authorized() const { return status_ == MicrophoneAuthorization::authorized; }
    QVariantList rows() const;
    std::optional<QString> selection() const;
    QString selectionText() const { return selection().value_or(QString()); }
    std::optional<QString> dictationMicName() const;
    QString dictationMicNameText() const { return dictationMicName().value_or(QString()); }
    bool hasDictationMicName() const { return dictationMicName().has_value(); }
    LevelSource* level() const { return level_.get(); }
    QString missingAccessText() const;
    const std::vector<AudioInputDevice>& devices() const { return devices_; }
    const std::optional<QString>& autoPreselectedUID() const { return autoPreselectedUID_; }
    MicLevelProbe* probe() const { return probe_.get(); }

    // The page came on screen, or the application became active: the status is read again and
    // the devices reloaded.
    Q_INVOKABLE void appear();
    // The page went away: the pending reload is dropped and the probe stopped.
    Q_INVOKABLE void disappear();
    // A pick in the device picker; "" is "Systemstandard".
    Q_INVOKABLE void pick(const QString& uid);

    // A reload now and, with `secondPass`, again 2 s later on the continuous clock.
    void refresh(bool secondPass);

Q_SIGNALS:
    void servicesChanged();
    void authorizedChanged();
    void devicesChanged();
    void selectionChanged();

private:
    void reload(int generation);
    void apply(int generation, std::vector<AudioInputDevice> devices);
    void preselect();
    void setStatus(MicrophoneAuthorization status);
    std::vector<DictationDeviceProduct> products() const;
    std::optional<QString> modelLabel() const;

    QPointer<OnboardingStepServices> services_;
    std::unique_ptr<MicLevelProbe> probe_;
    std::unique_ptr<LevelSource> level_;
    std::vector<AudioInputDevice> devices_;
    MicrophoneAuthorization status_ = MicrophoneAuthorization::notDetermined;
    std::optional<QString> autoPreselectedUID_;
    int generation_ = 0;
    bool shown_ = false;
    Cancellable secondPass_;
    std::vector<QMetaObject::Connection> links_;
};

} // namespace zv
