#pragma once
// The internal tester page: its switches over the settings store, the summary of every setting
// that differs from its default, the view as an ordinary user, and the tools (diagnostics, a
// manual update check, the onboarding reset and the hands-free probe).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace zv {

class AgentVorleser;
class AudioCapture;
class AudioInputDevices;
class DictationDeviceController;
class OnDeviceRecognizer;
class SoundServer;
class FreisprechSonde;
class LoginItem;
class SettingMarks;
class SettingsStore;
class UpdaterController;
struct SondenGeraet;

// Makes the hands-free probe of the tester page's card.
class HandsFreeProbes {
public:
    virtual ~HandsFreeProbes() = default;
    // A new probe, owned by `card` (it goes away with the card); none where none can run.
    virtual FreisprechSonde* makeProbe(QObject* card) = 0;
};

// What the hands-free probe listens and speaks with: the on-device recogniser, the capture, the
// sound server's default output, the interface language, the default input and the reader-aloud
// of agent mode for its test sentence.
struct HandsFreeProbeSources {
    std::shared_ptr<OnDeviceRecognizer> recognizer;
    std::shared_ptr<AudioCapture> capture;
    std::shared_ptr<SoundServer> soundServer;
    QPointer<SettingsStore> settings;
    AudioInputDevices* inputDevices = nullptr; // outlives the page
    QPointer<AgentVorleser> reader;
};

// The running program's probes: they share the default output the sound server last told.
class LiveHandsFreeProbes final : public HandsFreeProbes {
public:
    explicit LiveHandsFreeProbes(HandsFreeProbeSources sources);
    FreisprechSonde* makeProbe(QObject* card) override;

private:
    HandsFreeProbeSources sources_;
    std::shared_ptr<std::optional<SondenGeraet>> defaultOutput_;
};

class TesterPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the tester page's model")
    // Rises with every change the settings store publishes; bindings over flag() read it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(bool testerViewAsUser READ testerViewAsUser NOTIFY changed)
    Q_PROPERTY(int deviationCount READ deviationCount NOTIFY changed)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    // "title · page" per setting that differs, in catalogue order.
    Q_PROPERTY(QStringList summaryLines READ summaryLines NOTIFY changed)
    Q_PROPERTY(QString triggerMode READ triggerMode NOTIFY changed)
    Q_PROPERTY(QVariantList triggerModeOptions READ triggerModeOptions CONSTANT)
    Q_PROPERTY(QString sttEngine READ sttEngine NOTIFY changed)
    Q_PROPERTY(QVariantList sttEngineOptions READ sttEngineOptions CONSTANT)
    // The spoken-command catalogue by group: {heading, commands: [{id, name, symbol, english}]}.
    Q_PROPERTY(QVariantList commandGroups READ commandGroups CONSTANT)
    Q_PROPERTY(QStringList fillerWords READ fillerWords NOTIFY changed)
    Q_PROPERTY(QString statusLabelMode READ statusLabelMode NOTIFY changed)
    Q_PROPERTY(QVariantList statusLabelModeOptions READ statusLabelModeOptions CONSTANT)
    Q_PROPERTY(double statusLabelDelay READ statusLabelDelay NOTIFY changed)
    Q_PROPERTY(double clipboardRestoreDelay READ clipboardRestoreDelay NOTIFY changed)
    Q_PROPERTY(bool updateChecking READ updateChecking NOTIFY updateChanged)
    Q_PROPERTY(QString updateStatus READ updateStatus NOTIFY updateChanged)

public:
    // `probes` makes the hands-free probe of the page's card.
    TesterPageModel(SettingsStore& settings, SettingMarks& marks, const LoginItem& loginItem,
                    UpdaterController* updater, DictationDeviceController* devices, HandsFreeProbes& probes);

    int revision() const { return revision_; }
    bool testerViewAsUser() const;
    int deviationCount() const { return int(summaryLines().size()); }
    QString summaryText() const;
    QStringList summaryLines() const;
    QString triggerMode() const;
    static QVariantList triggerModeOptions();
    QString sttEngine() const;
    static QVariantList sttEngineOptions();
    bool updateChecking() const;
    QString updateStatus() const;
    static QVariantList commandGroups();
    QStringList fillerWords() const;
    QString statusLabelMode() const;
    static QVariantList statusLabelModeOptions();
    double statusLabelDelay() const;
    double clipboardRestoreDelay() const;

    // A switch of the page, by its settings-store property name.
    Q_INVOKABLE bool flag(const QString& name) const;
    Q_INVOKABLE void setFlag(const QString& name, bool on);
    Q_INVOKABLE void setTriggerMode(const QString& mode);
    Q_INVOKABLE void setSttEngine(const QString& engine);

    // A single spoken command is on while its identifier is not among the switched-off ones.
    Q_INVOKABLE bool commandEnabled(const QString& id) const;
    Q_INVOKABLE void setCommandEnabled(const QString& id, bool on);
    Q_INVOKABLE void enableAllCommands();
    Q_INVOKABLE void disableAllCommands();
    Q_INVOKABLE void setFillerWords(const QStringList& words);
    Q_INVOKABLE void setStatusLabelMode(const QString& mode);
    Q_INVOKABLE void setStatusLabelDelay(double seconds);
    Q_INVOKABLE void setClipboardRestoreDelay(double seconds);

    Q_INVOKABLE void sendDiagnostics();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void resetOnboarding();
    Q_INVOKABLE zv::FreisprechSonde* makeProbe(QObject* card);

    // The switches of the page (settings-store property names); anything else is refused.
    static const QStringList& switchNames();

Q_SIGNALS:
    // "Diagnose senden": the diagnostic log is read and offered to the support.
    void diagnosticsRequested();
    void changed();
    void updateChanged();

private:
    SettingsStore& settings_;
    const LoginItem& loginItem_;
    QPointer<UpdaterController> updater_;
    QPointer<DictationDeviceController> devices_;
    HandsFreeProbes& probes_;
    int revision_ = 0;
};

} // namespace zv
