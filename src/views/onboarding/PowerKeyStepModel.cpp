#include "views/onboarding/PowerKeyStepModel.h"

#include "components/MainShortcutFieldModel.h"
#include "components/WindowKeyTap.h"
#include "devices/DictationDeviceController.h"
#include "hotkeys/LocalKeyHoldMonitor.h"
#include "stores/SettingsStore.h"
#include "views/onboarding/OnboardingStepServices.h"

namespace zv {

namespace PowerKeyRules {

bool isFnAlone(const DictationShortcut& shortcut) {
    return !shortcut.keyCode && shortcut.isFnKey &&
           (shortcut.modifiers == 0 || shortcut.modifiers == ModifierFlag::function);
}

QString prompt(const DictationShortcut& shortcut) {
    return isFnAlone(shortcut) ? QObject::tr("Drücke die Menütaste unten rechts.")
                               : QObject::tr("Drücke einmal deine Tastenkombination.");
}

bool fnConflict(const std::optional<FnDictationPreferences>& preferences) {
    return preferences && (preferences->fnUsageType == 3 || preferences->dictationAutoEnable == 1);
}

} // namespace PowerKeyRules

PowerKeyStepModel::PowerKeyStepModel(QObject* parent)
    : QObject(parent), monitor_(LocalKeyHoldMonitor::create()) {
    connect(monitor_.get(), &LocalKeyHoldMonitor::pressed, this, &PowerKeyStepModel::keyPressed);
    connect(monitor_.get(), &LocalKeyHoldMonitor::released, this, &PowerKeyStepModel::keyReleased);
}

PowerKeyStepModel::~PowerKeyStepModel() {
    // The key still held is reported released by stop(): nobody listens any more.
    monitor_->disconnect(this);
    monitor_->stop();
}

void PowerKeyStepModel::setServices(OnboardingStepServices* services) {
    if (services_ == services)
        return;
    for (const auto& c : links_)
        disconnect(c);
    links_.clear();
    services_ = services;
    if (services) {
        links_.push_back(connect(services, &OnboardingStepServices::applicationActivated, this,
                                 &PowerKeyStepModel::refreshFnConflict));
        if (SettingsStore* settings = services->links().settings)
            links_.push_back(connect(settings, &SettingsStore::primaryShortcutChanged, this,
                                     &PowerKeyStepModel::shortcutChangedTo));
        if (DictationDeviceController* devices = services->links().devices) {
            links_.push_back(connect(devices, &DictationDeviceController::recordPressCountChanged, this,
                                     &PowerKeyStepModel::devicePressed));
            links_.push_back(connect(devices, &DictationDeviceController::modelLabelChanged, this,
                                     &PowerKeyStepModel::deviceLineChanged));
            links_.push_back(connect(devices, &DictationDeviceController::isConnectedChanged, this,
                                     &PowerKeyStepModel::deviceLineChanged));
        }
    }
    Q_EMIT servicesChanged();
    Q_EMIT shortcutChanged();
    Q_EMIT deviceLineChanged();
}

QString PowerKeyStepModel::prompt() const {
    const SettingsStore* settings = services_ ? services_->links().settings : nullptr;
    return PowerKeyRules::prompt(settings ? settings->primaryShortcut() : DictationShortcut{});
}

QVariantMap PowerKeyStepModel::shortcutMap() const {
    MainShortcutFieldModel* field = shortcutField();
    return field ? field->shortcutMap() : QVariantMap{};
}

MainShortcutFieldModel* PowerKeyStepModel::shortcutField() const {
    MainShortcutFields* fields = services_ ? services_->links().shortcuts : nullptr;
    return fields ? fields->dictation() : nullptr;
}

QString PowerKeyStepModel::deviceLine() const {
    const DictationDeviceController* devices = services_ ? services_->links().devices : nullptr;
    if (!devices || devices->connectedMicrophoneProducts().empty() || !devices->modelLabel())
        return {};
    return tr("Oder drück die Record-Taste deines %1.").arg(*devices->modelLabel());
}

void PowerKeyStepModel::refreshFnConflict() {
    const bool conflict =
        PowerKeyRules::fnConflict(services_ ? services_->fnDictation().read() : std::nullopt);
    if (conflict == fnConflict_)
        return;
    fnConflict_ = conflict;
    Q_EMIT fnConflictChanged();
}

void PowerKeyStepModel::handleNoticeLink(const QString& name) {
    if (name != QLatin1String("free-fn"))
        return;
    if (services_)
        services_->fnDictation().freeFnKey();
    refreshFnConflict();
}

void PowerKeyStepModel::appear() {
    refreshFnConflict();
    if (services_)
        services_->warmUpAudioOnce();
    startKeyTest();
}

void PowerKeyStepModel::disappear() {
    monitor_->stop();
}

void PowerKeyStepModel::startKeyTest() {
    const SettingsStore* settings = services_ ? services_->links().settings : nullptr;
    monitor_->setShortcut(settings ? std::optional(settings->primaryShortcut()) : std::nullopt);
    KeyCaptureSource* keys = services_ ? services_->links().keys : nullptr;
    if (keys && !monitor_->isWatching())
        monitor_->start(*keys);
}

void PowerKeyStepModel::keyPressed() {
    setKeyHeld(true);
    setKeyDetected(true);
}

void PowerKeyStepModel::keyReleased() {
    setKeyHeld(false);
}

void PowerKeyStepModel::shortcutChangedTo() {
    setKeyDetected(false);
    setKeyHeld(false);
    const SettingsStore* settings = services_ ? services_->links().settings : nullptr;
    if (settings)
        monitor_->setShortcut(settings->primaryShortcut());
    Q_EMIT shortcutChanged();
}

void PowerKeyStepModel::devicePressed() {
    setKeyDetected(true);
}

void PowerKeyStepModel::setKeyHeld(bool held) {
    if (keyHeld_ == held)
        return;
    keyHeld_ = held;
    Q_EMIT keyHeldChanged();
}

void PowerKeyStepModel::setKeyDetected(bool detected) {
    if (keyDetected_ == detected)
        return;
    keyDetected_ = detected;
    Q_EMIT keyDetectedChanged();
}

} // namespace zv
