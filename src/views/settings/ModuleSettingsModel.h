#pragma once
// The page of one content module in the settings: its mode, context and recognised programs, its
// own retention, the connected dictation microphone with its key table, the anchored field with
// the browser extensions and the three field shortcuts, and the entry to its setup card. It keeps
// no copy of a setting: every property reads the stores as they are now and every action writes
// straight into them. The module's pickers use the same model.

#include "components/HotkeyRecorderModel.h"
#include "models/AudioInput.h"
#include "models/ContentModule.h"
#include "platform/audio/AudioInputDevice.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class AppRouter;
class AudioInputDevices;
class ConfirmCenter;
class DictationPipeline;
class DictationDeviceController;
class SettingsStore;
struct DictationDeviceProduct;

// What the module views read and write; the application object hands in its stores.
struct ModuleViewStores {
    SettingsStore* settings = nullptr;
    ConfirmCenter* confirm = nullptr;
    AppRouter* router = nullptr;
    DictationDeviceController* devices = nullptr;
    DictationPipeline* controller = nullptr;
    AudioInputDevices* inputs = nullptr;
};

// Whether capture already records from a connected dictation microphone: the input in use (the
// system default, the chosen device, or always yes for a priority list) matched against the
// connected microphones' audio inputs.
bool dictationMicIsCaptureInput(AudioInputMode mode, const std::optional<QString>& defaultInputUID,
                                const std::optional<QString>& chosenInputUID,
                                const std::vector<DictationDeviceProduct>& microphones,
                                const std::vector<AudioInputDevice>& inputs);

// One of the three field shortcuts, bound to its setting; a new key is checked against the
// command shortcuts and the other two field shortcuts.
class FieldShortcutFieldModel : public QObject, public ShortcutConflictSource {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a module page makes its field shortcut fields")
    Q_PROPERTY(zv::HotkeyRecorderModel* recorder READ recorder CONSTANT)
    Q_PROPERTY(QVariantMap shortcut READ shortcutMap NOTIFY shortcutChanged)
    Q_PROPERTY(bool hasShortcut READ hasShortcut NOTIFY shortcutChanged)

public:
    enum class Kind { anchor, next, previous };

    FieldShortcutFieldModel(SettingsStore& settings, Kind kind);

    HotkeyRecorderModel* recorder() { return &recorder_; }
    // None while the stored shortcut has neither a key code nor the Fn key.
    std::optional<DictationShortcut> shortcut() const;
    QVariantMap shortcutMap() const;
    bool hasShortcut() const { return shortcut().has_value(); }
    // None stores the empty shortcut.
    void setShortcut(const std::optional<DictationShortcut>& shortcut);
    Q_INVOKABLE void clear() { setShortcut(std::nullopt); }
    // The command shortcuts, then the other two field shortcuts as stored.
    std::vector<ShortcutEntry> conflicts() const;
    std::vector<ShortcutEntry> otherShortcuts() const override { return conflicts(); }

Q_SIGNALS:
    void shortcutChanged();

private:
    SettingsStore& settings_;
    Kind kind_;
    HotkeyRecorderModel recorder_;
};

class ModuleSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the module pages' models")
    Q_PROPERTY(QString slug READ slug CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // Mode group.
    Q_PROPERTY(QVariantList modeOptions READ modeOptions CONSTANT)
    Q_PROPERTY(QString modeSelection READ modeSelection NOTIFY changed)
    Q_PROPERTY(QString modeFootnote READ modeFootnote NOTIFY changed)
    Q_PROPERTY(bool showsContextRow READ showsContextRow CONSTANT)
    Q_PROPERTY(QString contextRowTitle READ contextRowTitle CONSTANT)
    Q_PROPERTY(QVariantList contextRows READ contextRows CONSTANT)
    Q_PROPERTY(QString contextSelection READ contextSelection NOTIFY changed)
    // Recognised programs.
    Q_PROPERTY(bool showsRecognizedApps READ showsRecognizedApps CONSTANT)
    Q_PROPERTY(QString recognizedAppsTitle READ recognizedAppsTitle CONSTANT)
    Q_PROPERTY(QString recognizedAppsIntro READ recognizedAppsIntro CONSTANT)
    Q_PROPERTY(QVariantList recognizedApps READ recognizedApps CONSTANT)
    Q_PROPERTY(bool detectionNoticeShown READ detectionNoticeShown NOTIFY changed)
    Q_PROPERTY(QString detectionDisabledBody READ detectionDisabledBody CONSTANT)
    // Retention.
    Q_PROPERTY(bool hasOwnRetention READ hasOwnRetention CONSTANT)
    Q_PROPERTY(QString retentionRowTitle READ retentionRowTitle CONSTANT)
    Q_PROPERTY(QString retentionRowSubtitle READ retentionRowSubtitle CONSTANT)
    Q_PROPERTY(QVariantList retentionRows READ retentionRows CONSTANT)
    Q_PROPERTY(QString retentionSelection READ retentionSelection NOTIFY changed)
    // Dictation microphone.
    Q_PROPERTY(bool usesDictationDevices READ usesDictationDevices CONSTANT)
    Q_PROPERTY(bool devicesConnected READ devicesConnected NOTIFY changed)
    Q_PROPERTY(bool eventModeProblem READ eventModeProblem NOTIFY changed)
    Q_PROPERTY(bool micRoutingNoticeShown READ micRoutingNoticeShown NOTIFY changed)
    Q_PROPERTY(bool speechMikeEnabled READ speechMikeEnabled WRITE setSpeechMikeEnabled NOTIFY changed)
    Q_PROPERTY(
        bool speechMikeMicRouting READ speechMikeMicRouting WRITE setSpeechMikeMicRouting NOTIFY changed)
    Q_PROPERTY(QString deviceLabel READ deviceLabel NOTIFY changed)
    Q_PROPERTY(QVariantList keyRows READ keyRows NOTIFY changed)
    // Anchoring.
    Q_PROPERTY(bool hasAnchor READ hasAnchor NOTIFY changed)
    Q_PROPERTY(QString anchorLabel READ anchorLabel NOTIFY changed)
    // Empty: the row is hidden.
    Q_PROPERTY(QString chromeStateText READ chromeStateText NOTIFY changed)
    Q_PROPERTY(bool showsSafariRow READ showsSafariRow NOTIFY changed)
    Q_PROPERTY(bool safariOffersButton READ safariOffersButton NOTIFY changed)
    Q_PROPERTY(QString safariStateText READ safariStateText NOTIFY changed)
    Q_PROPERTY(zv::FieldShortcutFieldModel* anchorShortcut READ anchorShortcut CONSTANT)
    Q_PROPERTY(zv::FieldShortcutFieldModel* nextFieldShortcut READ nextFieldShortcut CONSTANT)
    Q_PROPERTY(zv::FieldShortcutFieldModel* previousFieldShortcut READ previousFieldShortcut CONSTANT)

public:
    ModuleSettingsModel(const ContentModule& module, ModuleViewStores stores);
    ~ModuleSettingsModel() override;

    const ContentModule& module() const { return module_; }
    QString slug() const { return module_.slug; }
    QString title() const { return module_.displayName; }

    QVariantList modeOptions() const;
    QString modeSelection() const;
    bool isActiveVerticalModule() const;
    QString modeFootnote() const;
    bool showsContextRow() const { return module_.contexts.size() >= 2; }
    QString contextRowTitle() const { return module_.copy.contextRowTitle; }
    QVariantList contextRows() const;
    QString contextSelection() const;

    bool showsRecognizedApps() const { return !module_.copy.recognizedApps.empty(); }
    QString recognizedAppsTitle() const { return module_.copy.recognizedAppsTitle; }
    QString recognizedAppsIntro() const { return module_.copy.recognizedAppsIntro; }
    QVariantList recognizedApps() const;
    bool detectionNoticeShown() const;
    QString detectionDisabledBody() const { return module_.copy.detectionDisabledBody; }

    bool hasOwnRetention() const { return module_.hasOwnRetention; }
    QString retentionRowTitle() const { return module_.copy.retentionRowTitle; }
    QString retentionRowSubtitle() const { return module_.copy.retentionRowSubtitle; }
    QVariantList retentionRows() const;
    QString retentionSelection() const;

    bool usesDictationDevices() const { return module_.usesDictationDevices; }
    bool devicesConnected() const;
    bool eventModeProblem() const;
    bool micRoutingNoticeShown() const;
    bool speechMikeEnabled() const;
    void setSpeechMikeEnabled(bool on);
    bool speechMikeMicRouting() const;
    void setSpeechMikeMicRouting(bool on);
    QString deviceLabel() const;
    QVariantList keyRows() const;

    bool hasAnchor() const;
    QString anchorLabel() const;
    QString chromeStateText() const;
    bool showsSafariRow() const;
    bool safariOffersButton() const;
    QString safariStateText() const;
    FieldShortcutFieldModel* anchorShortcut() { return anchor_.get(); }
    FieldShortcutFieldModel* nextFieldShortcut() { return next_.get(); }
    FieldShortcutFieldModel* previousFieldShortcut() { return previous_.get(); }

    Q_INVOKABLE void pickMode(const QString& value);
    Q_INVOKABLE void pickContext(const QString& key);
    // "" follows the general retention; else a retention's raw value.
    Q_INVOKABLE void pickRetention(const QString& value);
    Q_INVOKABLE void releaseAnchor();
    Q_INVOKABLE void openSafariExtensionSettings();
    // Each time the anchoring group comes on screen.
    Q_INVOKABLE void refreshSafariExtensionState();
    // "Einrichtung starten": a new setup request for this module, without the welcome page.
    Q_INVOKABLE void startSetup();

Q_SIGNALS:
    // After any change of a store value the page reads.
    void changed();

private:
    ContentModule module_;
    ModuleViewStores stores_;
    std::unique_ptr<FieldShortcutFieldModel> anchor_;
    std::unique_ptr<FieldShortcutFieldModel> next_;
    std::unique_ptr<FieldShortcutFieldModel> previous_;
};

// The module pages of the catalogue, one model per module, for the settings layer and the setup card.
class ModuleViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the module views")

public:
    explicit ModuleViews(ModuleViewStores stores);
    ~ModuleViews() override;

    // The model of the module with this slug; null for a slug that names no module.
    Q_INVOKABLE zv::ModuleSettingsModel* model(const QString& slug) const;
    ModuleSettingsModel* first() const { return models_.empty() ? nullptr : models_.front().get(); }

private:
    std::vector<std::unique_ptr<ModuleSettingsModel>> models_;
};

} // namespace zv
