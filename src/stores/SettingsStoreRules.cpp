// Write rules of single settings, derived values and the tester gate.

#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zv::detail_SettingsStoreRules {

constexpr qsizetype maxRecentTargets = 6;

bool roleGrantsTesterAccess(const std::optional<Session>& session) {
    if (!session)
        return false;
    const QString role = session->profile.role.toLower();
    return role == u"tester" || role == u"superadmin" || role == u"admin";
}

} // namespace zv::detail_SettingsStoreRules

namespace zv {

void SettingsStore::storeShortcut(const std::optional<DictationShortcut>& shortcut, const QString& key) {
    if (!shortcut) {
        defaults_.remove(key);
        return;
    }
    defaults_.set(key, encodeShortcut(*shortcut));
}

void SettingsStore::setModuleMode(const ModuleMode& value) {
    publish(moduleMode_, value, &SettingsStore::moduleModeChanged);
    defaults_.setString(SettingsKey::moduleMode, storageValue(value));
}

void SettingsStore::setSelectedContext(const ContextSelection& value) {
    publish(selectedContext_, value, &SettingsStore::selectedContextChanged);
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it)
        object.insert(it.key(), it.value());
    defaults_.set(SettingsKey::selectedContext, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void SettingsStore::setModuleRetention(const ModuleRetentionMap& value) {
    publish(moduleRetention_, value, &SettingsStore::moduleRetentionChanged);
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it)
        object.insert(it.key(), encodeRetentionChoice(it.value()));
    defaults_.set(SettingsKey::moduleRetention, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void SettingsStore::setDisabledCommands(const QSet<QString>& value) {
    publish(disabledCommands_, value, &SettingsStore::disabledCommandsChanged);
    QStringList list(value.begin(), value.end());
    list.sort();
    defaults_.set(SettingsKey::disabledCommands, list);
}

void SettingsStore::setVoiceEditCommands(bool value) {
    publish(voiceEditCommands_, value, &SettingsStore::voiceEditCommandsChanged);
    persistModeSwitches();
}

void SettingsStore::persistModeSwitches() {
    if (isReloadingSwitches_)
        return;
    defaults_.set(directOutput_ ? SettingsKey::modeSwitchesLive : SettingsKey::modeSwitchesStandard,
                  encodeModeSwitches(DictationModeSwitches{voiceEditCommands_}));
}

void SettingsStore::setDirectOutput(bool value) {
    if (value == directOutput_)
        return;
    publish(directOutput_, value, &SettingsStore::directOutputChanged);
    defaults_.setBool(SettingsKey::directOutput, value);
    // Each output mode keeps its own switch; show the new mode's without writing it back.
    const bool switchForMode = loadModeSwitches(value, defaults_);
    isReloadingSwitches_ = true;
    setVoiceEditCommands(switchForMode);
    isReloadingSwitches_ = false;
}

bool SettingsStore::voiceEditCommandsEnabled(bool live) const {
    return live ? loadModeSwitches(true, defaults_) : voiceEditCommands_;
}

void SettingsStore::setMainLanguage(const QString& value) {
    const QString old = mainLanguage_;
    publish(mainLanguage_, value, &SettingsStore::mainLanguageChanged);
    defaults_.setString(SettingsKey::mainLanguage, value);
    if (value == old || defaults_.boolValue(SettingsKey::translationTargetExplicit).value_or(false))
        return;
    const QString followed = value.toLower().startsWith(u"en") ? QStringLiteral("de") : QStringLiteral("en");
    if (translationTargetLanguage_ == followed)
        return;
    suppressTranslationExplicitMark_ = true;
    setTranslationTargetLanguage(followed);
    suppressTranslationExplicitMark_ = false;
}

void SettingsStore::setTranslationTargetLanguage(const QString& value) {
    const bool changed =
        publish(translationTargetLanguage_, value, &SettingsStore::translationTargetLanguageChanged);
    defaults_.setString(SettingsKey::translationTargetLanguage, value);
    if (!suppressTranslationExplicitMark_)
        defaults_.setBool(SettingsKey::translationTargetExplicit, true);
    if (!changed || suppressTranslationExplicitMark_)
        return;
    if (additionalLanguages_.contains(value) || translationRecentTargets_.contains(value))
        return;
    QStringList recent = translationRecentTargets_;
    recent.push_back(value);
    while (recent.size() > detail_SettingsStoreRules::maxRecentTargets)
        recent.removeFirst();
    setTranslationRecentTargets(recent);
}

void SettingsStore::setUiLanguage(AppUILanguage value) {
    if (value == uiLanguage_)
        return;
    publish(uiLanguage_, value, &SettingsStore::uiLanguageChanged);
    UILanguage::choose(defaults_, value);
    setUiLanguageNeedsRestart(true);
}

void SettingsStore::setInputDeviceUID(const std::optional<QString>& value) {
    publish(inputDeviceUID_, value, &SettingsStore::inputDeviceUIDChanged);
    if (value)
        defaults_.setString(SettingsKey::inputDeviceUID, *value);
    else
        defaults_.remove(SettingsKey::inputDeviceUID);
}

void SettingsStore::setStyleValues(const StyleValues& value) {
    const StyleValues old = styleValues_;
    publish(styleValues_, value, &SettingsStore::styleValuesChanged);
    for (auto it = value.begin(); it != value.end(); ++it) {
        const auto previous = old.constFind(it.key());
        if (previous == old.constEnd() || previous.value() != it.value())
            defaults_.setBool(it.key(), it.value());
    }
}

void SettingsStore::setTesterViewAsUser(bool value) {
    if (value == testerViewAsUser_)
        return;
    publish(testerViewAsUser_, value, &SettingsStore::testerViewAsUserChanged);
    defaults_.setBool(SettingsKey::testerViewAsUser, value);
    refreshTesterAccess();
}

void SettingsStore::testerSessionChanged(const std::optional<Session>& session) {
    testerByRole_ = detail_SettingsStoreRules::roleGrantsTesterAccess(session);
    combineTesterInputs();
}

void SettingsStore::testerAccountEntitlementChanged(bool entitled) {
    testerByAccount_ = entitled;
    combineTesterInputs();
}

void SettingsStore::combineTesterInputs() {
    if (!testerByRole_ || !testerByAccount_)
        return;
    const bool result = *testerByRole_ || *testerByAccount_;
    if (testerLastResult_ == result)
        return;
    testerLastResult_ = result;
    receiveTesterEntitlement(result);
}

void SettingsStore::receiveTesterEntitlement(bool entitled) {
    setTesterEntitled(entitled);
    refreshTesterAccess();
}

void SettingsStore::refreshTesterAccess() {
    setTesterUIActive(testerEntitled_ && !testerViewAsUser_);
    // The comparison level is for testers only: whoever is not entitled loses it for good. (The
    // gate's first answer comes only once both of its inputs have spoken, the restored sign-in
    // among them, so a tester's stored choice survives the start.)
    if (!testerEntitled_ && enhancementLevel_ == EnhancementLevel::compareB)
        setEnhancementLevel(EnhancementLevel::full);
}

EnhancementLevel SettingsStore::effectiveEnhancementLevel() const {
    return testerUIActive_ ? enhancementLevel_ : EnhancementLevel::full;
}
bool SettingsStore::effectiveLowercaseOutput() const {
    return testerUIActive_ && lowercaseOutput_;
}
bool SettingsStore::effectiveSpaceAfterInsert() const {
    return testerUIActive_ ? spaceAfterInsert_ : true;
}
bool SettingsStore::effectiveRestoreClipboardAfterPaste() const {
    return testerUIActive_ ? restoreClipboardAfterPaste_ : true;
}
double SettingsStore::effectiveClipboardRestoreDelay() const {
    return testerUIActive_ ? clipboardRestoreDelay_ : SettingsDefault::clipboardRestoreDelay;
}

QString SettingsStore::effectiveTranslationSourceLanguage() const {
    return translationSourceLanguage_.isEmpty() ? mainLanguage_ : translationSourceLanguage_;
}

QStringList SettingsStore::uniqueLanguages(const QStringList& languages) {
    QStringList kept;
    QStringList keptLower;
    for (const QString& language : languages) {
        if (language.isEmpty())
            continue;
        const QString lower = language.toLower();
        if (keptLower.contains(lower))
            continue;
        kept.push_back(language);
        keptLower.push_back(lower);
    }
    return kept;
}

QStringList SettingsStore::activeLanguages() const {
    return uniqueLanguages(QStringList{translationTargetLanguage_} + additionalLanguages_ +
                           translationRecentTargets_);
}

QStringList SettingsStore::sourceLanguageChoices() const {
    return uniqueLanguages(QStringList{mainLanguage_} + additionalLanguages_);
}

QString SettingsStore::selectedContext(const QString& moduleSlug) const {
    const ContentModule* module = ContentModule::find(moduleSlug);
    if (!module)
        return QStringLiteral("default");
    const auto stored = selectedContext_.constFind(moduleSlug);
    if (stored != selectedContext_.constEnd())
        for (const ContentModule::Context& context : module->contexts)
            if (context.key == stored.value())
                return stored.value();
    return module->contexts.empty() ? QStringLiteral("default") : module->contexts.front().key;
}

HistoryRetention SettingsStore::effectiveRetention(const std::optional<QString>& moduleSlug) const {
    const ContentModule* module = moduleSlug ? ContentModule::find(*moduleSlug) : nullptr;
    if (!module || !module->hasOwnRetention)
        return transcriptRetention_;
    const auto entry = moduleRetention_.constFind(*moduleSlug);
    if (entry == moduleRetention_.constEnd())
        return module->defaultRetention;
    if (const auto* explicitChoice = std::get_if<RetentionExplicit>(&entry.value()))
        return explicitChoice->period;
    return transcriptRetention_;
}

bool SettingsStore::hasModuleRetentionLimit(const QString& moduleSlug) const {
    const ContentModule* module = ContentModule::find(moduleSlug);
    if (!module || !module->hasOwnRetention)
        return false;
    const auto entry = moduleRetention_.constFind(moduleSlug);
    if (entry != moduleRetention_.constEnd() &&
        std::holds_alternative<RetentionFollowsGeneral>(entry.value()))
        return false;
    return effectiveRetention(moduleSlug) != HistoryRetention::unlimited;
}

} // namespace zv
