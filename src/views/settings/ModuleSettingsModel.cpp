#include "views/settings/ModuleSettingsModel.h"

#include "audio/AudioInputDevices.h"
#include "controller/DictationPipeline.h"
#include "controller/FieldAnchoring.h"
#include "devices/DictationDeviceController.h"
#include "devices/DictationMicMatcher.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "views/settings/DeviceKeyTable.h"
#include "views/settings/ModulePickers.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace zv::detail_ModuleSettingsModel {

QString tr(const char* text) {
    return QCoreApplication::translate("ModuleSettingsView", text);
}

} // namespace zv::detail_ModuleSettingsModel

namespace zv {

bool dictationMicIsCaptureInput(AudioInputMode mode, const std::optional<QString>& defaultInputUID,
                                const std::optional<QString>& chosenInputUID,
                                const std::vector<DictationDeviceProduct>& microphones,
                                const std::vector<AudioInputDevice>& inputs) {
    std::optional<QString> uid;
    switch (mode) {
    case AudioInputMode::priorityList:
        return true;
    case AudioInputMode::systemDefault:
        uid = defaultInputUID;
        break;
    case AudioInputMode::specificDevice:
        uid = chosenInputUID;
        break;
    }
    if (!uid)
        return false;
    for (const DictationDeviceProduct& product : microphones) {
        const auto match =
            DictationMicMatcher::match(product.vendorID, product.productName, product.hasMicrophone, inputs);
        if (const auto* matched = std::get_if<DictationMicMatcher::Matched>(&match);
            matched && matched->device.uid == *uid)
            return true;
    }
    return false;
}

// ---- FieldShortcutFieldModel ----

FieldShortcutFieldModel::FieldShortcutFieldModel(SettingsStore& settings, Kind kind)
    : settings_(settings), kind_(kind), recorder_(DictationShortcut::Slot::field, *this) {
    QObject::connect(&recorder_, &HotkeyRecorderModel::captured, this,
                     [this](const DictationShortcut& captured) { setShortcut(captured); });
    const auto changed = kind == Kind::anchor ? &SettingsStore::anchorShortcutChanged
                         : kind == Kind::next ? &SettingsStore::nextFieldShortcutChanged
                                              : &SettingsStore::previousFieldShortcutChanged;
    connect(&settings_, changed, this, &FieldShortcutFieldModel::shortcutChanged);
}

std::optional<DictationShortcut> FieldShortcutFieldModel::shortcut() const {
    return shortcutFieldValue(kind_ == Kind::anchor ? settings_.anchorShortcut()
                              : kind_ == Kind::next ? settings_.nextFieldShortcut()
                                                    : settings_.previousFieldShortcut());
}

QVariantMap FieldShortcutFieldModel::shortcutMap() const {
    return shortcutFieldMap(shortcut());
}

void FieldShortcutFieldModel::setShortcut(const std::optional<DictationShortcut>& shortcut) {
    const DictationShortcut value = shortcut.value_or(DictationShortcut{});
    switch (kind_) {
    case Kind::anchor:
        settings_.setAnchorShortcut(value);
        break;
    case Kind::next:
        settings_.setNextFieldShortcut(value);
        break;
    case Kind::previous:
        settings_.setPreviousFieldShortcut(value);
        break;
    }
}

std::vector<ShortcutEntry> FieldShortcutFieldModel::conflicts() const {
    std::vector<ShortcutEntry> entries = settings_.commandShortcutEntries();
    const auto field = DictationShortcut::Slot::field;
    if (kind_ != Kind::anchor)
        entries.push_back({settings_.anchorShortcut(), field});
    if (kind_ != Kind::next)
        entries.push_back({settings_.nextFieldShortcut(), field});
    if (kind_ != Kind::previous)
        entries.push_back({settings_.previousFieldShortcut(), field});
    return entries;
}

// ---- ModuleSettingsModel ----

ModuleSettingsModel::ModuleSettingsModel(const ContentModule& module, ModuleViewStores stores)
    : module_(module), stores_(stores), anchor_(std::make_unique<FieldShortcutFieldModel>(
                                            *stores.settings, FieldShortcutFieldModel::Kind::anchor)),
      next_(std::make_unique<FieldShortcutFieldModel>(*stores.settings, FieldShortcutFieldModel::Kind::next)),
      previous_(std::make_unique<FieldShortcutFieldModel>(*stores.settings,
                                                          FieldShortcutFieldModel::Kind::previous)) {
    SettingsStore* s = stores_.settings;
    for (const auto signal :
         {&SettingsStore::moduleModeChanged, &SettingsStore::selectedContextChanged,
          &SettingsStore::moduleRetentionChanged, &SettingsStore::transcriptRetentionChanged,
          &SettingsStore::appContextDetectionChanged, &SettingsStore::testerUIActiveChanged,
          &SettingsStore::speechMikeEnabledChanged, &SettingsStore::speechMikeMicRoutingChanged,
          &SettingsStore::audioInputModeChanged, &SettingsStore::inputDeviceUIDChanged})
        connect(s, signal, this, &ModuleSettingsModel::changed);
    if (auto* d = stores_.devices) {
        for (const auto signal :
             {&DictationDeviceController::isConnectedChanged, &DictationDeviceController::modelLabelChanged,
              &DictationDeviceController::eventModeProblemChanged,
              &DictationDeviceController::connectedProductsChanged})
            connect(d, signal, this, &ModuleSettingsModel::changed);
    }
    if (auto* c = stores_.controller) {
        connect(c, &DictationPipeline::fieldAnchorChanged, this, &ModuleSettingsModel::changed);
        connect(c, &DictationPipeline::fieldAnchorChanged, this, &ModuleSettingsModel::changed);
        connect(c, &DictationPipeline::chromeExtensionStateChanged, this, &ModuleSettingsModel::changed);
        connect(c, &DictationPipeline::safariExtensionStateChanged, this, &ModuleSettingsModel::changed);
    }
}

ModuleSettingsModel::~ModuleSettingsModel() = default;

QVariantList ModuleSettingsModel::modeOptions() const {
    return modulepickers::modeOptions(module_);
}

QString ModuleSettingsModel::modeSelection() const {
    return modulepickers::modeSelection(*stores_.settings);
}

bool ModuleSettingsModel::isActiveVerticalModule() const {
    const auto* vertical = std::get_if<ModuleModeVertical>(&stores_.settings->moduleMode());
    return vertical && vertical->slug == module_.slug;
}

QString ModuleSettingsModel::modeFootnote() const {
    return isActiveVerticalModule() ? module_.copy.verticalFootnote : module_.copy.adaptiveFootnote;
}

QVariantList ModuleSettingsModel::contextRows() const {
    return modulepickers::contextRows(module_);
}

QString ModuleSettingsModel::contextSelection() const {
    return stores_.settings->selectedContext(module_.slug);
}

QVariantList ModuleSettingsModel::recognizedApps() const {
    QVariantList apps;
    for (const ContentModule::RecognizedApp& app : module_.copy.recognizedApps)
        apps.push_back(QVariantMap{{QStringLiteral("name"), app.name}, {QStringLiteral("host"), app.host}});
    return apps;
}

bool ModuleSettingsModel::detectionNoticeShown() const {
    return stores_.settings->testerUIActive() && !stores_.settings->appContextDetection();
}

QVariantList ModuleSettingsModel::retentionRows() const {
    return modulepickers::retentionRows();
}

QString ModuleSettingsModel::retentionSelection() const {
    return modulepickers::retentionSelection(*stores_.settings, module_.slug);
}

bool ModuleSettingsModel::devicesConnected() const {
    return stores_.devices && stores_.devices->isConnected();
}

bool ModuleSettingsModel::eventModeProblem() const {
    return stores_.devices && stores_.devices->eventModeProblem();
}

bool ModuleSettingsModel::micRoutingNoticeShown() const {
    if (!stores_.devices || stores_.settings->speechMikeMicRouting())
        return false;
    const auto microphones = stores_.devices->connectedMicrophoneProducts();
    if (microphones.empty())
        return false;
    const auto defaultUID = stores_.inputs ? stores_.inputs->defaultInputUID() : std::nullopt;
    const auto inputs = stores_.inputs ? stores_.inputs->inputDevices() : std::vector<AudioInputDevice>{};
    return !dictationMicIsCaptureInput(stores_.settings->audioInputMode(), defaultUID,
                                       stores_.settings->inputDeviceUID(), microphones, inputs);
}

bool ModuleSettingsModel::speechMikeEnabled() const {
    return stores_.settings->speechMikeEnabled();
}

void ModuleSettingsModel::setSpeechMikeEnabled(bool on) {
    stores_.settings->setSpeechMikeEnabled(on);
}

bool ModuleSettingsModel::speechMikeMicRouting() const {
    return stores_.settings->speechMikeMicRouting();
}

void ModuleSettingsModel::setSpeechMikeMicRouting(bool on) {
    stores_.settings->setSpeechMikeMicRouting(on);
}

QString ModuleSettingsModel::deviceLabel() const {
    if (!stores_.devices)
        return deviceRowLabel(std::nullopt, {});
    return deviceRowLabel(stores_.devices->modelLabel(), stores_.devices->connectedProducts());
}

QVariantList ModuleSettingsModel::keyRows() const {
    return stores_.devices ? deviceKeyRowList(stores_.devices->connectedProducts()) : QVariantList{};
}

bool ModuleSettingsModel::hasAnchor() const {
    return stores_.controller && stores_.controller->hasFieldAnchor();
}

QString ModuleSettingsModel::anchorLabel() const {
    return stores_.controller ? stores_.controller->anchoredFieldLabel() : QString();
}

QString ModuleSettingsModel::chromeStateText() const {
    using detail_ModuleSettingsModel::tr;
    using S = FieldAnchoring::ChromeExtensionState;
    const auto state = stores_.controller ? stores_.controller->chromeExtensionState() : std::nullopt;
    if (!state)
        return {};
    switch (*state) {
    case S::connected:
        return QCoreApplication::translate("ModuleSettingsView", "Verbunden");
    case S::disconnected:
        return QCoreApplication::translate("ModuleSettingsView", "Nicht verbunden");
    case S::outdated:
        break;
    }
    return QCoreApplication::translate("ModuleSettingsView", "Veraltet");
}

bool ModuleSettingsModel::showsSafariRow() const {
    return stores_.controller && stores_.controller->safariExtensionState().has_value();
}

bool ModuleSettingsModel::safariOffersButton() const {
    return stores_.controller &&
           stores_.controller->safariExtensionState() == FieldAnchoring::SafariExtensionState::disabled;
}

QString ModuleSettingsModel::safariStateText() const {
    using detail_ModuleSettingsModel::tr;
    using S = FieldAnchoring::SafariExtensionState;
    const auto state = stores_.controller ? stores_.controller->safariExtensionState() : std::nullopt;
    if (!state)
        return {};
    switch (*state) {
    case S::connected:
        return QCoreApplication::translate("ModuleSettingsView", "Verbunden");
    case S::disconnected:
        return QCoreApplication::translate("ModuleSettingsView", "Nicht verbunden");
    case S::disabled:
        return {};
    case S::safariTooOld:
        break;
    }
    return QCoreApplication::translate("ModuleSettingsView", "Safari 26.2 oder neuer nötig");
}

void ModuleSettingsModel::pickMode(const QString& value) {
    modulepickers::pickMode(*stores_.settings, value);
}

void ModuleSettingsModel::pickContext(const QString& key) {
    modulepickers::pickContext(*stores_.settings, module_.slug, key);
}

void ModuleSettingsModel::pickRetention(const QString& value) {
    std::optional<HistoryRetention> choice;
    if (!value.isEmpty()) {
        choice = fromRaw<HistoryRetention>(value);
        if (!choice)
            return;
    }
    modulepickers::pickRetention(*stores_.settings, *stores_.confirm, module_.slug, choice);
}

void ModuleSettingsModel::releaseAnchor() {
    if (stores_.controller)
        stores_.controller->releaseFieldAnchorForUser();
}

void ModuleSettingsModel::openSafariExtensionSettings() {
    if (stores_.controller)
        stores_.controller->openSafariExtensionSettings();
}

void ModuleSettingsModel::refreshSafariExtensionState() {
    if (stores_.controller)
        stores_.controller->refreshSafariExtensionState();
}

void ModuleSettingsModel::startSetup() {
    if (stores_.router)
        stores_.router->requestModuleSetup(module_.slug, false);
}

// ---- ModuleViews ----

ModuleViews::ModuleViews(ModuleViewStores stores) {
    for (const ContentModule& module : ContentModule::all()) {
        models_.push_back(std::make_unique<ModuleSettingsModel>(module, stores));
        // Handed to views through model(): they stay ours, whatever the views' engine collects.
        QQmlEngine::setObjectOwnership(models_.back().get(), QQmlEngine::CppOwnership);
    }
}

ModuleViews::~ModuleViews() = default;

ModuleSettingsModel* ModuleViews::model(const QString& slug) const {
    for (const auto& m : models_)
        if (m->slug() == slug)
            return m.get();
    return nullptr;
}

} // namespace zv
