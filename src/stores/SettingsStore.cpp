#include "stores/SettingsStore.h"

#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "stores/SettingsKeys.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zv::detail_SettingsStore {

template <class E> E readRaw(const UserDefaults& d, const QString& key, E fallback) {
    if (const auto text = d.stringValue(key))
        if (const auto value = fromRaw<E>(*text))
            return *value;
    return fallback;
}

bool readBool(const UserDefaults& d, const QString& key, bool fallback) {
    return d.boolValue(key).value_or(fallback);
}
double readDouble(const UserDefaults& d, const QString& key, double fallback) {
    return d.doubleValue(key).value_or(fallback);
}
QStringList readList(const UserDefaults& d, const QString& key, QStringList fallback = {}) {
    return d.stringListValue(key).value_or(std::move(fallback));
}

// The target that follows the main language until the user picks one.
QString followedTarget(const QString& mainLanguage) {
    return mainLanguage.toLower().startsWith(u"en") ? QStringLiteral("de") : QStringLiteral("en");
}

} // namespace zv::detail_SettingsStore

namespace zv {

SettingsStore::SettingsStore(UserDefaults& defaults, LanguageEnvironment languages, QObject* parent)
    : QObject(parent), defaults_(defaults), languages_(std::move(languages)) {
    load();
}

SettingsStore::~SettingsStore() {
    if (authClearObserver_)
        NotificationCenter::defaultCenter().removeObserver(*authClearObserver_);
}

void SettingsStore::load() {
    using namespace detail_SettingsStore;
    const UserDefaults& d = defaults_;

    loadShortcuts();

    if (const auto stored = d.stringValue(SettingsKey::moduleMode);
        stored && moduleModeFromStorage(*stored)) {
        moduleMode_ = *moduleModeFromStorage(*stored);
    } else {
        // Older versions kept only whether the medical vocabulary was chosen.
        const bool medical = d.stringValue(SettingsKey::legacyDictationMode) == QStringLiteral("medical");
        moduleMode_ = medical ? ModuleMode{ModuleModeVertical{QStringLiteral("medical")}}
                              : ModuleMode{ModuleModeAdaptive{}};
        defaults_.setString(SettingsKey::moduleMode, storageValue(moduleMode_));
    }

    if (d.dataValue(SettingsKey::selectedContext)) {
        selectedContext_ = loadSelectedContext();
    } else if (const auto specialty = d.stringValue(SettingsKey::legacyMedicalSpecialty)) {
        selectedContext_ = {{QStringLiteral("medical"), *specialty}};
        setSelectedContext(selectedContext_);
    }

    const EnhancementLevel foundLevel = readRaw(d, SettingsKey::enhancementLevel, EnhancementLevel::full);
    enhancementLevel_ = foundLevel;
    if (!d.boolValue(SettingsKey::enhancementLevelLifted).value_or(false)) {
        defaults_.setBool(SettingsKey::enhancementLevelLifted, true);
        enhancementLevel_ = EnhancementLevel::full;
        if (foundLevel != EnhancementLevel::full)
            defaults_.setString(SettingsKey::enhancementLevel, toRaw(EnhancementLevel::full));
    }

    directOutput_ = readBool(d, SettingsKey::directOutput, false);
    voiceEditCommands_ = loadModeSwitches(directOutput_, d);

    const QStringList disabled = readList(d, SettingsKey::disabledCommands);
    disabledCommands_ = QSet<QString>(disabled.begin(), disabled.end());
    if (!d.boolValue(SettingsKey::semicolonSplitMigrated).value_or(false)) {
        // "strichpunkt" became a command of its own; whoever had switched off the semicolon keeps both off.
        if (disabledCommands_.contains(QStringLiteral("semikolon"))) {
            disabledCommands_.insert(QStringLiteral("strichpunkt"));
            QStringList list(disabledCommands_.begin(), disabledCommands_.end());
            list.sort();
            defaults_.set(SettingsKey::disabledCommands, list);
        }
        defaults_.setBool(SettingsKey::semicolonSplitMigrated, true);
    }

    lowercaseOutput_ = readBool(d, SettingsKey::lowercaseOutput, false);
    removeFillerWords_ = readBool(d, SettingsKey::removeFillerWords, false);
    fillerWords_ = readList(d, SettingsKey::fillerWords);
    autoDictionaryLearning_ = readBool(d, SettingsKey::autoDictionaryLearning, true);
    spaceAfterInsert_ = readBool(d, SettingsKey::spaceAfterInsert, true);
    dictationStartSound_ = readBool(d, SettingsKey::dictationStartSound, true);
    diktatKlang_ = readRaw(d, SettingsKey::diktatKlang, DiktatKlang::sanft);
    pauseOtherAudioWhileDictating_ = readBool(d, SettingsKey::pauseOtherAudio, true);
    appContextDetection_ = readBool(d, SettingsKey::appContextDetection, true);

    for (const QString& key : allStyleKeys())
        if (const auto value = d.boolValue(key))
            styleValues_.insert(key, *value);

    notificationPosition_ = readRaw(d, SettingsKey::notificationPosition, NotificationPosition::topRight);

    agentModusAktiv_ = readBool(d, SettingsKey::agentModusAktiv, false);
    agentFertigMitteilungen_ = readBool(d, SettingsKey::agentFertigMitteilungen, false);
    agentFreisprechen_ = readBool(d, SettingsKey::agentFreisprechen, false);
    agentVorleseUmfang_ = readRaw(d, SettingsKey::agentVorleseUmfang, AgentVorleseUmfang::kurz);
    agentHoerPause_ = readRaw(d, SettingsKey::agentHoerPause, AgentHoerPause::normal);
    agentHoerWartezeit_ = readRaw(d, SettingsKey::agentHoerWartezeit, AgentHoerWartezeit::normal);
    agentBedenkzeit_ = readRaw(d, SettingsKey::agentBedenkzeit, AgentBedenkzeit::normal);
    agentStimme_ = AgentStimme::weiblich1; // the only voice, whatever is stored
    agentPanelFolgtSpaces_ = readBool(d, SettingsKey::agentPanelFolgtSpaces, true);
    agentAutoPause_ = readBool(d, SettingsKey::agentAutoPause, true);
    speechMikeEnabled_ = readBool(d, SettingsKey::speechMikeEnabled, true);
    speechMikeMicRouting_ = readBool(d, SettingsKey::speechMikeMicRouting, true);

    if (d.dataValue(SettingsKey::moduleRetention)) {
        moduleRetention_ = loadModuleRetention();
    } else if (const auto legacy = d.stringValue(SettingsKey::legacyMedicalRetention)) {
        ModuleRetentionChoice choice = RetentionExplicit{HistoryRetention::thirtyDays};
        if (*legacy == u"general")
            choice = RetentionFollowsGeneral{};
        else if (const auto period = fromRaw<HistoryRetention>(*legacy))
            choice = RetentionExplicit{*period};
        setModuleRetention({{QStringLiteral("medical"), choice}});
    }

    quickTriggers_ = readList(d, SettingsKey::quickTriggers, SettingsDefault::quickTriggers());
    dialogTriggers_ = readList(d, SettingsKey::dialogTriggers);
    fieldContextEnabled_ = readBool(d, SettingsKey::fieldContextEnabled, true);

    if (const auto stored = d.stringValue(SettingsKey::transcriptRetention))
        transcriptRetention_ = historyRetentionFromStoredValue(*stored).value_or(HistoryRetention::immediate);
    else
        transcriptRetention_ = HistoryRetention::unlimited;
    defaults_.remove(SettingsKey::retiredAudioRetention);

    loadLanguages();

    uiLanguage_ = UILanguage::current(d, languages_);

    audioInputMode_ = readRaw(d, SettingsKey::audioInputMode, AudioInputMode::specificDevice);
    inputDeviceUID_ = d.stringValue(SettingsKey::inputDeviceUID);
    priorityDeviceUIDs_ = readList(d, SettingsKey::priorityDeviceUIDs);

    recorderStyle_ = readRaw(d, SettingsKey::recorderStyle, RecorderStyle::notch);
    liveTextPreview_ = readBool(d, SettingsKey::liveTextPreview, true);
    statusLabelMode_ = readRaw(d, SettingsKey::statusLabelMode, StatusLabelMode::delayed);
    statusLabelDelay_ = readDouble(d, SettingsKey::statusLabelDelay, SettingsDefault::statusLabelDelay);
    horizontalCloseCollapse_ = readBool(d, SettingsKey::horizontalCloseCollapse, false);
    maxLiveTextHeight_ = readDouble(d, SettingsKey::maxLiveTextHeight, SettingsDefault::maxLiveTextHeight);
    scrollFadeHeight_ = readDouble(d, SettingsKey::scrollFadeHeight, SettingsDefault::scrollFadeHeight);
    restoreClipboardAfterPaste_ = readBool(d, SettingsKey::restoreClipboardAfterPaste, true);
    clipboardRestoreDelay_ =
        readDouble(d, SettingsKey::clipboardRestoreDelay, SettingsDefault::clipboardRestoreDelay);
    forceWelcomeBanner_ = readBool(d, SettingsKey::forceWelcomeBanner, false);

    testerShowLiveAnnouncements_ = readBool(d, SettingsKey::testerShowLiveAnnouncements, false);
    testerHistoryDetails_ = readBool(d, SettingsKey::testerHistoryDetails, false);
    historyFullText_ = readBool(d, SettingsKey::historyFullText, true);
    testerShadowCompare_ = readBool(d, SettingsKey::testerShadowCompare, false);
    testerSttEngine_ = d.stringValue(SettingsKey::testerSttEngine).value_or(QString());
    testerKeepEngineMarks_ = readBool(d, SettingsKey::testerKeepEngineMarks, false);
    testerAnchorFocusReturn_ = readBool(d, SettingsKey::testerAnchorFocusReturn, false);
    testerViewAsUser_ = readBool(d, SettingsKey::testerViewAsUser, false);

    authClearObserver_ = NotificationCenter::defaultCenter().addObserver(
        authDidClearNotification, this,
        [this](const QVariantMap& userInfo) { handleAuthDidClear(userInfo); });
}

void SettingsStore::loadShortcuts() {
    using Slot = DictationShortcut::Slot;
    primaryShortcut_ =
        loadShortcut(SettingsKey::primaryShortcut).value_or(SettingsDefault::primaryShortcut());
    secondaryShortcut_ = loadShortcut(SettingsKey::secondaryShortcut);
    quickDictionaryShortcut_ = loadShortcut(SettingsKey::quickDictionaryShortcut);
    assistantShortcut_ =
        loadShortcut(SettingsKey::assistantShortcut).value_or(SettingsDefault::assistantShortcut());
    agentShortcut_ = loadShortcut(SettingsKey::agentShortcut).value_or(SettingsDefault::emptyShortcut());

    triggerMode_ = detail_SettingsStore::readRaw(defaults_, SettingsKey::triggerMode, TriggerMode::hybrid);

    std::vector<ShortcutEntry> inForce{{primaryShortcut_, Slot::dictation},
                                       {secondaryShortcut_, Slot::dictation},
                                       {quickDictionaryShortcut_, Slot::quickDictionary},
                                       {assistantShortcut_, Slot::assistant},
                                       {agentShortcut_, Slot::agent}};
    translationShortcut_ = resolveShortcut(
        SettingsKey::translationShortcut, SettingsDefault::translationShortcut(), Slot::translation, inForce);
    inForce.emplace_back(translationShortcut_, Slot::translation);
    anchorShortcut_ =
        loadFieldShortcut(SettingsKey::anchorShortcut, SettingsDefault::anchorShortcut(), inForce);
    inForce.emplace_back(anchorShortcut_, Slot::field);
    nextFieldShortcut_ =
        loadFieldShortcut(SettingsKey::nextFieldShortcut, SettingsDefault::nextFieldShortcut(), inForce);
    inForce.emplace_back(nextFieldShortcut_, Slot::field);
    previousFieldShortcut_ = loadFieldShortcut(SettingsKey::previousFieldShortcut,
                                               SettingsDefault::previousFieldShortcut(), inForce);
}

void SettingsStore::loadLanguages() {
    using namespace detail_SettingsStore;
    const UserDefaults& d = defaults_;
    if (const auto main = d.stringValue(SettingsKey::mainLanguage)) {
        mainLanguage_ = *main;
        additionalLanguages_ = readList(d, SettingsKey::additionalLanguages);
    } else {
        QStringList codes = Language::systemPreferredCodes(languages_);
        mainLanguage_ = codes.isEmpty() ? QStringLiteral("en") : codes.takeFirst();
        additionalLanguages_ = codes;
        defaults_.setString(SettingsKey::mainLanguage, mainLanguage_);
        defaults_.set(SettingsKey::additionalLanguages, additionalLanguages_);
    }
    multilingual_ = readBool(d, SettingsKey::multilingual, true);
    translationEnabled_ = readBool(d, SettingsKey::translationEnabled, false);

    const QString defaultTarget =
        followedTarget(d.stringValue(SettingsKey::mainLanguage).value_or(QString()));
    const auto storedTarget = d.stringValue(SettingsKey::translationTargetLanguage);
    translationTargetLanguage_ = storedTarget.value_or(defaultTarget);
    translationRecentTargets_ =
        readList(d, SettingsKey::translationRecentTargets, {storedTarget.value_or(defaultTarget)});
    translationSourceLanguage_ = d.stringValue(SettingsKey::translationSourceLanguage).value_or(QString());
}

std::optional<DictationShortcut> SettingsStore::loadShortcut(const QString& key) const {
    const auto data = defaults_.dataValue(key);
    if (!data)
        return std::nullopt;
    return decodeShortcut(*data);
}

DictationShortcut SettingsStore::resolveShortcut(const QString& key, const DictationShortcut& fallback,
                                                 DictationShortcut::Slot slot,
                                                 const std::vector<ShortcutEntry>& existing) {
    if (auto stored = loadShortcut(key))
        return *stored;
    for (const auto& [shortcut, otherSlot] : existing) {
        if (fallback.conflict(shortcut, slot, otherSlot)) {
            // A shortcut already in force wins; remembering the empty one keeps the decision at later starts.
            const DictationShortcut empty = SettingsDefault::emptyShortcut();
            defaults_.set(key, encodeShortcut(empty));
            return empty;
        }
    }
    return fallback;
}

DictationShortcut SettingsStore::loadFieldShortcut(const QString& key, const DictationShortcut& fallback,
                                                   const std::vector<ShortcutEntry>& existing) {
    return resolveShortcut(key, fallback, DictationShortcut::Slot::field, existing);
}

bool SettingsStore::loadModeSwitches(bool live, const UserDefaults& defaults) {
    const auto data =
        defaults.dataValue(live ? SettingsKey::modeSwitchesLive : SettingsKey::modeSwitchesStandard);
    if (!data)
        return live;
    const auto switches = decodeModeSwitches(*data);
    return switches ? switches->voiceEditCommands : live;
}

ContextSelection SettingsStore::loadSelectedContext() const {
    const auto data = defaults_.dataValue(SettingsKey::selectedContext);
    if (!data)
        return {};
    const auto object = json::parseObject(*data);
    if (!object)
        return {};
    ContextSelection out;
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (!it.value().isString())
            return {};
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

ModuleRetentionMap SettingsStore::loadModuleRetention() const {
    const auto data = defaults_.dataValue(SettingsKey::moduleRetention);
    if (!data)
        return {};
    const auto object = json::parseObject(*data);
    if (!object)
        return {};
    ModuleRetentionMap out;
    for (auto it = object->begin(); it != object->end(); ++it) {
        const auto choice = decodeRetentionChoice(it.value());
        if (!choice)
            return {};
        out.insert(it.key(), *choice);
    }
    return out;
}

std::vector<ShortcutEntry> SettingsStore::commandShortcutEntries() const {
    using Slot = DictationShortcut::Slot;
    return {{primaryShortcut_, Slot::dictation},
            {testerUIActive_ ? secondaryShortcut_ : std::nullopt, Slot::dictation},
            {quickDictionaryShortcut_, Slot::quickDictionary},
            {assistantShortcut_, Slot::assistant},
            {agentShortcut_, Slot::agent},
            {translationShortcut_, Slot::translation}};
}

std::vector<ShortcutEntry> SettingsStore::fieldShortcutEntries(bool included) const {
    if (!included)
        return {};
    using Slot = DictationShortcut::Slot;
    return {{anchorShortcut_, Slot::field},
            {nextFieldShortcut_, Slot::field},
            {previousFieldShortcut_, Slot::field}};
}

void SettingsStore::resetOnboarding() {
    defaults_.remove(SettingsKey::hasCompletedOnboarding);
    defaults_.remove(SettingsKey::onboardingStep);
    NotificationCenter::defaultCenter().post(onboardingDidResetNotification);
}

void SettingsStore::completeOnboarding() {
    defaults_.setBool(SettingsKey::hasCompletedOnboarding, true);
    NotificationCenter::defaultCenter().post(onboardingDidCompleteNotification);
}

void SettingsStore::handleAuthDidClear(const QVariantMap& userInfo) {
    const QVariant reason = userInfo.value(QStringLiteral("reason"));
    if (reason.typeId() != QMetaType::QString || reason.toString() != u"accountDeleted")
        return;
    defaults_.remove(SettingsKey::hasCompletedOnboarding);
    defaults_.remove(SettingsKey::onboardingStep);
    static const char* const prefixes[] = {"welcomeShown.", "retentionNoticeShown.", "moduleSetupOfferShown.",
                                           "moduleSetupPresetApplied."};
    for (const ContentModule& module : ContentModule::all())
        for (const char* prefix : prefixes)
            defaults_.remove(QString::fromLatin1(prefix) + module.slug);
}

void SettingsStore::write(const QString& key, bool value) {
    defaults_.setBool(key, value);
}
void SettingsStore::write(const QString& key, double value) {
    defaults_.setDouble(key, value);
}
void SettingsStore::write(const QString& key, const QString& value) {
    defaults_.setString(key, value);
}
void SettingsStore::write(const QString& key, const QStringList& value) {
    defaults_.set(key, value);
}

// Plain settings: publish, then write the stored form under the key.

void SettingsStore::setPrimaryShortcut(const DictationShortcut& value) {
    publish(primaryShortcut_, value, &SettingsStore::primaryShortcutChanged);
    storeShortcut(value, SettingsKey::primaryShortcut);
}

void SettingsStore::setTriggerMode(TriggerMode value) {
    publish(triggerMode_, value, &SettingsStore::triggerModeChanged);
    defaults_.setString(SettingsKey::triggerMode, toRaw(value));
}

void SettingsStore::setSecondaryShortcut(const std::optional<DictationShortcut>& value) {
    publish(secondaryShortcut_, value, &SettingsStore::secondaryShortcutChanged);
    storeShortcut(value, SettingsKey::secondaryShortcut);
}

void SettingsStore::setQuickDictionaryShortcut(const std::optional<DictationShortcut>& value) {
    publish(quickDictionaryShortcut_, value, &SettingsStore::quickDictionaryShortcutChanged);
    storeShortcut(value, SettingsKey::quickDictionaryShortcut);
}

void SettingsStore::setAssistantShortcut(const DictationShortcut& value) {
    publish(assistantShortcut_, value, &SettingsStore::assistantShortcutChanged);
    storeShortcut(value, SettingsKey::assistantShortcut);
}

void SettingsStore::setAgentShortcut(const DictationShortcut& value) {
    publish(agentShortcut_, value, &SettingsStore::agentShortcutChanged);
    storeShortcut(value, SettingsKey::agentShortcut);
}

void SettingsStore::setTranslationShortcut(const DictationShortcut& value) {
    publish(translationShortcut_, value, &SettingsStore::translationShortcutChanged);
    storeShortcut(value, SettingsKey::translationShortcut);
}

void SettingsStore::setAnchorShortcut(const DictationShortcut& value) {
    publish(anchorShortcut_, value, &SettingsStore::anchorShortcutChanged);
    storeShortcut(value, SettingsKey::anchorShortcut);
}

void SettingsStore::setNextFieldShortcut(const DictationShortcut& value) {
    publish(nextFieldShortcut_, value, &SettingsStore::nextFieldShortcutChanged);
    storeShortcut(value, SettingsKey::nextFieldShortcut);
}

void SettingsStore::setPreviousFieldShortcut(const DictationShortcut& value) {
    publish(previousFieldShortcut_, value, &SettingsStore::previousFieldShortcutChanged);
    storeShortcut(value, SettingsKey::previousFieldShortcut);
}

void SettingsStore::setEnhancementLevel(EnhancementLevel value) {
    publish(enhancementLevel_, value, &SettingsStore::enhancementLevelChanged);
    defaults_.setString(SettingsKey::enhancementLevel, toRaw(value));
}

void SettingsStore::setLowercaseOutput(bool value) {
    publish(lowercaseOutput_, value, &SettingsStore::lowercaseOutputChanged);
    write(SettingsKey::lowercaseOutput, value);
}

void SettingsStore::setRemoveFillerWords(bool value) {
    publish(removeFillerWords_, value, &SettingsStore::removeFillerWordsChanged);
    write(SettingsKey::removeFillerWords, value);
}

void SettingsStore::setFillerWords(const QStringList& value) {
    publish(fillerWords_, value, &SettingsStore::fillerWordsChanged);
    write(SettingsKey::fillerWords, value);
}

void SettingsStore::setSpaceAfterInsert(bool value) {
    publish(spaceAfterInsert_, value, &SettingsStore::spaceAfterInsertChanged);
    write(SettingsKey::spaceAfterInsert, value);
}

void SettingsStore::setAutoDictionaryLearning(bool value) {
    publish(autoDictionaryLearning_, value, &SettingsStore::autoDictionaryLearningChanged);
    write(SettingsKey::autoDictionaryLearning, value);
}

void SettingsStore::setDictationStartSound(bool value) {
    publish(dictationStartSound_, value, &SettingsStore::dictationStartSoundChanged);
    write(SettingsKey::dictationStartSound, value);
}

void SettingsStore::setDiktatKlang(DiktatKlang value) {
    publish(diktatKlang_, value, &SettingsStore::diktatKlangChanged);
    defaults_.setString(SettingsKey::diktatKlang, toRaw(value));
}

void SettingsStore::setPauseOtherAudioWhileDictating(bool value) {
    publish(pauseOtherAudioWhileDictating_, value, &SettingsStore::pauseOtherAudioWhileDictatingChanged);
    write(SettingsKey::pauseOtherAudio, value);
}

void SettingsStore::setNotificationPosition(NotificationPosition value) {
    publish(notificationPosition_, value, &SettingsStore::notificationPositionChanged);
    defaults_.setString(SettingsKey::notificationPosition, toRaw(value));
}

void SettingsStore::setAppContextDetection(bool value) {
    publish(appContextDetection_, value, &SettingsStore::appContextDetectionChanged);
    write(SettingsKey::appContextDetection, value);
}

void SettingsStore::setAgentModusAktiv(bool value) {
    publish(agentModusAktiv_, value, &SettingsStore::agentModusAktivChanged);
    write(SettingsKey::agentModusAktiv, value);
}

void SettingsStore::setAgentFertigMitteilungen(bool value) {
    publish(agentFertigMitteilungen_, value, &SettingsStore::agentFertigMitteilungenChanged);
    write(SettingsKey::agentFertigMitteilungen, value);
}

void SettingsStore::setAgentFreisprechen(bool value) {
    publish(agentFreisprechen_, value, &SettingsStore::agentFreisprechenChanged);
    write(SettingsKey::agentFreisprechen, value);
}

void SettingsStore::setAgentVorleseUmfang(AgentVorleseUmfang value) {
    publish(agentVorleseUmfang_, value, &SettingsStore::agentVorleseUmfangChanged);
    defaults_.setString(SettingsKey::agentVorleseUmfang, toRaw(value));
}

void SettingsStore::setAgentHoerPause(AgentHoerPause value) {
    publish(agentHoerPause_, value, &SettingsStore::agentHoerPauseChanged);
    defaults_.setString(SettingsKey::agentHoerPause, toRaw(value));
}

void SettingsStore::setAgentHoerWartezeit(AgentHoerWartezeit value) {
    publish(agentHoerWartezeit_, value, &SettingsStore::agentHoerWartezeitChanged);
    defaults_.setString(SettingsKey::agentHoerWartezeit, toRaw(value));
}

void SettingsStore::setAgentBedenkzeit(AgentBedenkzeit value) {
    publish(agentBedenkzeit_, value, &SettingsStore::agentBedenkzeitChanged);
    defaults_.setString(SettingsKey::agentBedenkzeit, toRaw(value));
}

void SettingsStore::setAgentStimme(AgentStimme value) {
    publish(agentStimme_, value, &SettingsStore::agentStimmeChanged);
    defaults_.setString(SettingsKey::agentStimme, toRaw(value));
}

void SettingsStore::setAgentPanelFolgtSpaces(bool value) {
    publish(agentPanelFolgtSpaces_, value, &SettingsStore::agentPanelFolgtSpacesChanged);
    write(SettingsKey::agentPanelFolgtSpaces, value);
}

void SettingsStore::setAgentAutoPause(bool value) {
    publish(agentAutoPause_, value, &SettingsStore::agentAutoPauseChanged);
    write(SettingsKey::agentAutoPause, value);
}

void SettingsStore::setSpeechMikeEnabled(bool value) {
    publish(speechMikeEnabled_, value, &SettingsStore::speechMikeEnabledChanged);
    write(SettingsKey::speechMikeEnabled, value);
}

void SettingsStore::setSpeechMikeMicRouting(bool value) {
    publish(speechMikeMicRouting_, value, &SettingsStore::speechMikeMicRoutingChanged);
    write(SettingsKey::speechMikeMicRouting, value);
}

void SettingsStore::setQuickTriggers(const QStringList& value) {
    publish(quickTriggers_, value, &SettingsStore::quickTriggersChanged);
    write(SettingsKey::quickTriggers, value);
}

void SettingsStore::setDialogTriggers(const QStringList& value) {
    publish(dialogTriggers_, value, &SettingsStore::dialogTriggersChanged);
    write(SettingsKey::dialogTriggers, value);
}

void SettingsStore::setAdditionalLanguages(const QStringList& value) {
    publish(additionalLanguages_, value, &SettingsStore::additionalLanguagesChanged);
    write(SettingsKey::additionalLanguages, value);
}

void SettingsStore::setMultilingual(bool value) {
    publish(multilingual_, value, &SettingsStore::multilingualChanged);
    write(SettingsKey::multilingual, value);
}

void SettingsStore::setTranslationEnabled(bool value) {
    publish(translationEnabled_, value, &SettingsStore::translationEnabledChanged);
    write(SettingsKey::translationEnabled, value);
}

void SettingsStore::setTranslationRecentTargets(const QStringList& value) {
    publish(translationRecentTargets_, value, &SettingsStore::translationRecentTargetsChanged);
    write(SettingsKey::translationRecentTargets, value);
}

void SettingsStore::setTranslationSourceLanguage(const QString& value) {
    publish(translationSourceLanguage_, value, &SettingsStore::translationSourceLanguageChanged);
    write(SettingsKey::translationSourceLanguage, value);
}

void SettingsStore::setUiLanguageNeedsRestart(bool value) {
    publish(uiLanguageNeedsRestart_, value, &SettingsStore::uiLanguageNeedsRestartChanged);
}

void SettingsStore::setAudioInputMode(AudioInputMode value) {
    publish(audioInputMode_, value, &SettingsStore::audioInputModeChanged);
    defaults_.setString(SettingsKey::audioInputMode, toRaw(value));
}

void SettingsStore::setPriorityDeviceUIDs(const QStringList& value) {
    publish(priorityDeviceUIDs_, value, &SettingsStore::priorityDeviceUIDsChanged);
    write(SettingsKey::priorityDeviceUIDs, value);
}

void SettingsStore::setTranscriptRetention(HistoryRetention value) {
    publish(transcriptRetention_, value, &SettingsStore::transcriptRetentionChanged);
    defaults_.setString(SettingsKey::transcriptRetention, toRaw(value));
}

void SettingsStore::setFieldContextEnabled(bool value) {
    publish(fieldContextEnabled_, value, &SettingsStore::fieldContextEnabledChanged);
    write(SettingsKey::fieldContextEnabled, value);
}

void SettingsStore::setRecorderStyle(RecorderStyle value) {
    publish(recorderStyle_, value, &SettingsStore::recorderStyleChanged);
}

void SettingsStore::setLiveTextPreview(bool value) {
    publish(liveTextPreview_, value, &SettingsStore::liveTextPreviewChanged);
    write(SettingsKey::liveTextPreview, value);
}

void SettingsStore::setStatusLabelMode(StatusLabelMode value) {
    publish(statusLabelMode_, value, &SettingsStore::statusLabelModeChanged);
    defaults_.setString(SettingsKey::statusLabelMode, toRaw(value));
}

void SettingsStore::setStatusLabelDelay(double value) {
    publish(statusLabelDelay_, value, &SettingsStore::statusLabelDelayChanged);
    write(SettingsKey::statusLabelDelay, value);
}

void SettingsStore::setHorizontalCloseCollapse(bool value) {
    publish(horizontalCloseCollapse_, value, &SettingsStore::horizontalCloseCollapseChanged);
    write(SettingsKey::horizontalCloseCollapse, value);
}

void SettingsStore::setMaxLiveTextHeight(double value) {
    publish(maxLiveTextHeight_, value, &SettingsStore::maxLiveTextHeightChanged);
    write(SettingsKey::maxLiveTextHeight, value);
}

void SettingsStore::setScrollFadeHeight(double value) {
    publish(scrollFadeHeight_, value, &SettingsStore::scrollFadeHeightChanged);
    write(SettingsKey::scrollFadeHeight, value);
}

void SettingsStore::setRestoreClipboardAfterPaste(bool value) {
    publish(restoreClipboardAfterPaste_, value, &SettingsStore::restoreClipboardAfterPasteChanged);
    write(SettingsKey::restoreClipboardAfterPaste, value);
}

void SettingsStore::setClipboardRestoreDelay(double value) {
    publish(clipboardRestoreDelay_, value, &SettingsStore::clipboardRestoreDelayChanged);
    write(SettingsKey::clipboardRestoreDelay, value);
}

void SettingsStore::setForceWelcomeBanner(bool value) {
    publish(forceWelcomeBanner_, value, &SettingsStore::forceWelcomeBannerChanged);
    write(SettingsKey::forceWelcomeBanner, value);
}

void SettingsStore::setTesterShowLiveAnnouncements(bool value) {
    publish(testerShowLiveAnnouncements_, value, &SettingsStore::testerShowLiveAnnouncementsChanged);
    write(SettingsKey::testerShowLiveAnnouncements, value);
}

void SettingsStore::setTesterHistoryDetails(bool value) {
    publish(testerHistoryDetails_, value, &SettingsStore::testerHistoryDetailsChanged);
    write(SettingsKey::testerHistoryDetails, value);
}

void SettingsStore::setHistoryFullText(bool value) {
    publish(historyFullText_, value, &SettingsStore::historyFullTextChanged);
    write(SettingsKey::historyFullText, value);
}

void SettingsStore::setTesterShadowCompare(bool value) {
    publish(testerShadowCompare_, value, &SettingsStore::testerShadowCompareChanged);
    write(SettingsKey::testerShadowCompare, value);
}

void SettingsStore::setTesterKeepEngineMarks(bool value) {
    publish(testerKeepEngineMarks_, value, &SettingsStore::testerKeepEngineMarksChanged);
    write(SettingsKey::testerKeepEngineMarks, value);
}

void SettingsStore::setTesterAnchorFocusReturn(bool value) {
    publish(testerAnchorFocusReturn_, value, &SettingsStore::testerAnchorFocusReturnChanged);
    write(SettingsKey::testerAnchorFocusReturn, value);
}

void SettingsStore::setTesterSttEngine(const QString& value) {
    publish(testerSttEngine_, value, &SettingsStore::testerSttEngineChanged);
    write(SettingsKey::testerSttEngine, value);
}

void SettingsStore::setTesterEntitled(bool value) {
    publish(testerEntitled_, value, &SettingsStore::testerEntitledChanged);
}

void SettingsStore::setTesterUIActive(bool value) {
    publish(testerUIActive_, value, &SettingsStore::testerUIActiveChanged);
}
QString SettingsStore::announcementLanguage() const {
    return toRaw(uiLanguage());
}

bool SettingsStore::announcementPreview() const {
    return testerUIActive() && testerShowLiveAnnouncements();
}

} // namespace zv
