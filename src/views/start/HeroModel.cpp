#include "views/start/HeroModel.h"

#include "components/LanguagePicker.h"
#include "controller/DictationPipeline.h"
#include "devices/DictationDeviceController.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "models/Language.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QLocale>
#include <QVariantMap>

namespace zv {

namespace detail_HeroModel {

QString tr(const char* source) {
    return QCoreApplication::translate("HeroModel", source);
}

const AudioInputDevice* deviceWithUID(const std::vector<AudioInputDevice>& devices, const QString& uid) {
    for (const AudioInputDevice& d : devices) {
        if (d.uid == uid)
            return &d;
    }
    return nullptr;
}

} // namespace detail_HeroModel

std::optional<QString> chosenMicrophoneUID(AudioInputMode mode, const std::optional<QString>& inputDeviceUID,
                                           const QStringList& priorityDeviceUIDs,
                                           const std::vector<AudioInputDevice>& devices) {
    switch (mode) {
    case AudioInputMode::systemDefault:
        return std::nullopt;
    case AudioInputMode::specificDevice:
        return inputDeviceUID;
    case AudioInputMode::priorityList:
        for (const QString& uid : priorityDeviceUIDs) {
            if (detail_HeroModel::deviceWithUID(devices, uid))
                return uid;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QString microphoneCaption(const std::optional<MicrophoneInputs>& inputs, AudioInputMode mode,
                          const std::optional<QString>& inputDeviceUID,
                          const QStringList& priorityDeviceUIDs) {
    using namespace detail_HeroModel;
    if (!inputs)
        return {};
    if (inputs->devices.empty())
        return QCoreApplication::translate("HeroModel", "Kein Mikrofon gefunden");
    if (const auto* switched = std::get_if<AudioInputDevices::Switched>(&inputs->clamshell))
        return switched->label;
    if (std::holds_alternative<AudioInputDevices::NoCandidate>(inputs->clamshell) ||
        std::holds_alternative<AudioInputDevices::Ambiguous>(inputs->clamshell))
        return QCoreApplication::translate("HeroModel", "Mikrofon gerade nicht verfügbar");
    if (mode == AudioInputMode::specificDevice && inputDeviceUID) {
        const AudioInputDevice* device = deviceWithUID(inputs->devices, *inputDeviceUID);
        return device ? device->name : QCoreApplication::translate("HeroModel", "Mikrofon nicht verbunden");
    }
    if (mode == AudioInputMode::priorityList) {
        if (const auto uid = chosenMicrophoneUID(mode, inputDeviceUID, priorityDeviceUIDs, inputs->devices))
            return deviceWithUID(inputs->devices, *uid)->name;
    }
    if (inputs->defaultUID) {
        if (const AudioInputDevice* device = deviceWithUID(inputs->devices, *inputs->defaultUID))
            return device->name;
    }
    return QCoreApplication::translate("HeroModel", "Kein Mikrofon gefunden");
}

HeroModel::HeroModel(SettingsStore& settings, DictationPipeline* controller,
                     DictationDeviceController* devices, std::shared_ptr<AudioInputDevices> inputs,
                     std::shared_ptr<MicrophonePermission> permission)
    : settings_(settings), controller_(controller), devices_(devices), inputDevices_(std::move(inputs)),
      permission_(std::move(permission)),
      queue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.hero-microphones"))) {
    readPermission();
    connect(&settings_, &SettingsStore::primaryShortcutChanged, this, &HeroModel::readinessChanged);
    connect(&settings_, &SettingsStore::mainLanguageChanged, this, &HeroModel::languageChanged);
    // The caption and the marked row read these settings at once; the snapshot follows.
    for (auto signal : {&SettingsStore::audioInputModeChanged, &SettingsStore::inputDeviceUIDChanged})
        connect(&settings_, signal, this, [this] {
            Q_EMIT microphoneChanged();
            refreshMicrophones();
        });
    if (controller_)
        connect(controller_, &DictationPipeline::needsAccessibilityChanged, this,
                &HeroModel::readinessChanged);
    if (devices_) {
        connect(devices_, &DictationDeviceController::isConnectedChanged, this, &HeroModel::deviceChanged);
        connect(devices_, &DictationDeviceController::modelLabelChanged, this, &HeroModel::deviceChanged);
    }
}

HeroModel::~HeroModel() = default;

HeroModel::Readiness HeroModel::readiness() const {
    if (controller_ && controller_->needsAccessibility())
        return Readiness::accessibilityMissing;
    if (microphoneDenied_)
        return Readiness::microphoneAccessMissing;
    const DictationShortcut& primary = settings_.primaryShortcut();
    if (!primary.keyCode && !primary.isFnKey)
        return Readiness::shortcutMissing;
    return Readiness::ready;
}

QString HeroModel::readinessText() const {
    using namespace detail_HeroModel;
    switch (readiness()) {
    case Readiness::accessibilityMissing:
        return QCoreApplication::translate("HeroModel", "Bedienungshilfen-Zugriff fehlt");
    case Readiness::microphoneAccessMissing:
        return QCoreApplication::translate("HeroModel", "Mikrofon-Zugriff fehlt");
    case Readiness::shortcutMissing:
        return QCoreApplication::translate("HeroModel", "Kürzel in den Einstellungen festlegen");
    case Readiness::ready:
        break;
    }
    return QCoreApplication::translate("HeroModel", "Bereit zum Diktieren");
}

QString HeroModel::microphoneCaption() const {
    return zv::microphoneCaption(inputs_, settings_.audioInputMode(), settings_.inputDeviceUID(),
                                 settings_.priorityDeviceUIDs());
}

QVariantList HeroModel::microphoneRows() const {
    QVariantList rows;
    rows.push_back(
        QVariantMap{{QStringLiteral("option"), QString()},
                    {QStringLiteral("label"), QCoreApplication::translate("HeroModel", "Systemstandard")}});
    const std::vector<MicrophoneChoice::Option> options =
        MicrophoneChoice::deviceOptions(inputs_ ? inputs_->devices : std::vector<AudioInputDevice>{});
    if (!options.empty())
        rows.push_back(QVariantMap{{QStringLiteral("divider"), true}});
    for (const MicrophoneChoice::Option& option : options)
        rows.push_back(
            QVariantMap{{QStringLiteral("option"), option.uid}, {QStringLiteral("label"), option.label}});
    return rows;
}

QVariant HeroModel::microphoneSelection() const {
    switch (settings_.audioInputMode()) {
    case AudioInputMode::systemDefault:
        return QString();
    case AudioInputMode::specificDevice:
        if (settings_.inputDeviceUID())
            return *settings_.inputDeviceUID();
        break;
    case AudioInputMode::priorityList:
        break;
    }
    return {};
}

QStringList HeroModel::languagePool() const {
    QStringList codes;
    for (const Language& language : Language::sortedByDisplayName())
        codes.push_back(language.code);
    return codes;
}

// The name is looked up again only for another language or another locale of the interface: the
// hero reads it each time the main window opens.
// A listed code's canonical form is the same text, so the setting is compared as it is stored and
// the list searched only when it changed.
QString HeroModel::languageName() const {
    const QString stored = settings_.mainLanguage();
    const QString locale = QLocale().name();
    if (stored != namedLanguage_.code || locale != namedLanguage_.locale) {
        const QString code = Language::canonicalCode(stored);
        namedLanguage_ = {code, locale, Language::displayName(code)};
    }
    return namedLanguage_.name;
}

bool HeroModel::deviceConnected() const {
    return devices_ && devices_->isConnected();
}

QString HeroModel::deviceLabel() const {
    if (!devices_)
        return {};
    return devices_->modelLabel().value_or(QStringLiteral("SpeechMike"));
}

void HeroModel::shown() {
    readPermission();
    refreshMicrophones();
}

void HeroModel::applicationBecameActive() {
    readPermission();
    refreshMicrophones();
}

void HeroModel::readPermission() {
    const bool denied = permission_ && (permission_->status() == MicrophoneAuthorization::denied ||
                                        permission_->status() == MicrophoneAuthorization::restricted);
    if (denied == microphoneDenied_)
        return;
    microphoneDenied_ = denied;
    Q_EMIT readinessChanged();
}

void HeroModel::refreshMicrophones() {
    if (!inputDevices_)
        return;
    const AudioInputMode mode = settings_.audioInputMode();
    const std::optional<QString> uid = settings_.inputDeviceUID();
    const QStringList priority = settings_.priorityDeviceUIDs();
    const std::uint64_t number = ++snapshotNumber_;
    std::weak_ptr<AudioInputDevices> weakDevices = inputDevices_;
    QPointer<HeroModel> self(this);
    queue_->post([weakDevices, mode, uid, priority, number, self] {
        const std::shared_ptr<AudioInputDevices> devices = weakDevices.lock();
        if (!devices)
            return;
        MicrophoneInputs inputs;
        inputs.devices = devices->inputDevices();
        const std::optional<QString> chosen = chosenMicrophoneUID(mode, uid, priority, inputs.devices);
        inputs.defaultUID = devices->defaultInputUID();
        inputs.clamshell = devices->resolveClamshell(chosen, devices->isLidOpen());
        MainQueue::instance().post([self, number, inputs = std::move(inputs)]() mutable {
            if (self)
                self->applySnapshot(number, std::move(inputs));
        });
    });
}

void HeroModel::applySnapshot(std::uint64_t number, MicrophoneInputs inputs) {
    // An older snapshot that finishes after a newer one started says nothing about now.
    if (number != snapshotNumber_ || inputs_ == inputs)
        return;
    inputs_ = std::move(inputs);
    Q_EMIT microphoneChanged();
}

void HeroModel::pickMicrophone(const QString& uid) {
    if (uid.isEmpty())
        MicrophoneChoice::apply(MicrophoneChoice::SystemDefault{}, settings_);
    else
        MicrophoneChoice::apply(MicrophoneChoice::Device{uid}, settings_);
}

void HeroModel::chooseLanguage(const QString& code) {
    zv::chooseMainLanguage(settings_, code);
}

} // namespace zv
