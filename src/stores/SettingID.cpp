#include "stores/SettingID.h"

#include "foundation/UserDefaults.h"
#include "models/AppearanceMode.h"
#include "models/ContentModule.h"
#include "platform/loginitems/LoginItem.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"

#include <cmath>

namespace zv {

std::vector<SettingID> SettingID::catalogue(const QStringList& contextSlugs,
                                            const QStringList& retentionSlugs, bool includeDevices,
                                            bool includeTranslation, bool includeAgent) {
    using C = Case;
    std::vector<SettingID> out;
    const auto add = [&out](std::initializer_list<C> cases) {
        for (C c : cases)
            out.push_back(plain(c));
    };
    add({C::primaryShortcut,
         C::quickDictionaryShortcut,
         C::assistantShortcut,
         C::notificationPosition,
         C::appearanceMode,
         C::hideDockIcon,
         C::menuBarIconVisible,
         C::launchAtLogin,
         C::directOutput,
         C::voiceEditCommands,
         C::dictationStartSound,
         C::diktatKlang,
         C::appContextDetection,
         C::pauseOtherAudioWhileDictating,
         C::lowercaseOutput,
         C::transcriptRetention,
         C::fieldContextEnabled,
         C::enhancementLevel,
         C::quickTriggers,
         C::autoDictionaryLearning,
         C::triggerMode,
         C::secondaryShortcut,
         C::multilingual,
         C::testerSttEngine,
         C::testerShadowCompare,
         C::spaceAfterInsert,
         C::testerKeepEngineMarks,
         C::testerAnchorFocusReturn,
         C::disabledCommands,
         C::removeFillerWords,
         C::fillerWords,
         C::testerShowLiveAnnouncements,
         C::testerHistoryDetails,
         C::historyFullText,
         C::liveTextPreview,
         C::forceWelcomeBanner,
         C::statusLabelMode,
         C::statusLabelDelay,
         C::horizontalCloseCollapse,
         C::restoreClipboardAfterPaste,
         C::clipboardRestoreDelay});
    for (StyleGroup group : RawCases<StyleGroup>::all) {
        if (group != StyleGroup::other)
            out.push_back(styleEnabledOf(group));
        for (StyleOption option : options(group))
            out.push_back(styleOptionOf(group, option));
    }
    if (includeTranslation)
        add({C::translationEnabled, C::translationShortcut});
    if (includeAgent)
        add({C::agentModusAktiv, C::agentPanelFolgtSpaces, C::agentFertigMitteilungen, C::agentFreisprechen,
             C::agentAutoPause, C::agentStimme, C::agentVorleseUmfang, C::agentHoerWartezeit,
             C::agentHoerPause, C::agentBedenkzeit, C::agentShortcut});
    if (!retentionSlugs.isEmpty()) {
        add({C::moduleMode});
        if (includeDevices)
            add({C::speechMikeEnabled, C::speechMikeMicRouting});
        for (const QString& slug : retentionSlugs)
            out.push_back(moduleRetentionOf(slug));
    }
    for (const QString& slug : contextSlugs)
        out.push_back(moduleContextOf(slug));
    add({C::anchorShortcut, C::nextFieldShortcut, C::previousFieldShortcut});
    return out;
}

bool SettingID::isModified(const SettingsStore& s, const LoginItem& loginItem) const {
    using C = Case;
    const UserDefaults& d = s.defaults();
    const auto differs = [](double value, double fallback) { return std::abs(value - fallback) > 0.001; };
    switch (kind) {
    case C::directOutput:
        return s.directOutput();
    case C::lowercaseOutput:
        return s.lowercaseOutput();
    case C::agentModusAktiv:
        return s.agentModusAktiv();
    case C::agentFertigMitteilungen:
        return s.agentFertigMitteilungen();
    case C::agentFreisprechen:
        return s.agentFreisprechen();
    case C::translationEnabled:
        return s.translationEnabled();
    case C::testerShadowCompare:
        return s.testerShadowCompare();
    case C::testerKeepEngineMarks:
        return s.testerKeepEngineMarks();
    case C::testerAnchorFocusReturn:
        return s.testerAnchorFocusReturn();
    case C::removeFillerWords:
        return s.removeFillerWords();
    case C::testerShowLiveAnnouncements:
        return s.testerShowLiveAnnouncements();
    case C::testerHistoryDetails:
        return s.testerHistoryDetails();
    case C::forceWelcomeBanner:
        return s.forceWelcomeBanner();
    case C::horizontalCloseCollapse:
        return s.horizontalCloseCollapse();
    case C::dictationStartSound:
        return !s.dictationStartSound();
    case C::appContextDetection:
        return !s.appContextDetection();
    case C::pauseOtherAudioWhileDictating:
        return !s.pauseOtherAudioWhileDictating();
    case C::fieldContextEnabled:
        return !s.fieldContextEnabled();
    case C::speechMikeEnabled:
        return !s.speechMikeEnabled();
    case C::speechMikeMicRouting:
        return !s.speechMikeMicRouting();
    case C::agentPanelFolgtSpaces:
        return !s.agentPanelFolgtSpaces();
    case C::agentAutoPause:
        return !s.agentAutoPause();
    case C::autoDictionaryLearning:
        return !s.autoDictionaryLearning();
    case C::multilingual:
        return !s.multilingual();
    case C::spaceAfterInsert:
        return !s.spaceAfterInsert();
    case C::historyFullText:
        return !s.historyFullText();
    case C::liveTextPreview:
        return !s.liveTextPreview();
    case C::restoreClipboardAfterPaste:
        return !s.restoreClipboardAfterPaste();
    case C::notificationPosition:
        return s.notificationPosition() != NotificationPosition::topRight;
    case C::diktatKlang:
        return s.diktatKlang() != DiktatKlang::sanft;
    case C::transcriptRetention:
        return s.transcriptRetention() != HistoryRetention::unlimited;
    case C::agentVorleseUmfang:
        return s.agentVorleseUmfang() != AgentVorleseUmfang::kurz;
    case C::agentHoerPause:
        return s.agentHoerPause() != AgentHoerPause::normal;
    case C::agentHoerWartezeit:
        return s.agentHoerWartezeit() != AgentHoerWartezeit::normal;
    case C::agentBedenkzeit:
        return s.agentBedenkzeit() != AgentBedenkzeit::normal;
    case C::enhancementLevel:
        return s.enhancementLevel() != EnhancementLevel::full;
    case C::triggerMode:
        return s.triggerMode() != TriggerMode::hybrid;
    case C::statusLabelMode:
        return s.statusLabelMode() != StatusLabelMode::delayed;
    case C::agentStimme:
        return false;
    case C::moduleMode:
        return std::holds_alternative<ModuleModeVertical>(s.moduleMode());
    case C::quickDictionaryShortcut:
        return s.quickDictionaryShortcut().has_value();
    case C::secondaryShortcut:
        return s.secondaryShortcut().has_value();
    case C::primaryShortcut:
        return s.primaryShortcut() != SettingsDefault::primaryShortcut();
    case C::assistantShortcut:
        return s.assistantShortcut() != SettingsDefault::assistantShortcut();
    case C::translationShortcut:
        return s.translationShortcut() != SettingsDefault::translationShortcut();
    case C::anchorShortcut:
        return s.anchorShortcut() != SettingsDefault::anchorShortcut();
    case C::nextFieldShortcut:
        return s.nextFieldShortcut() != SettingsDefault::nextFieldShortcut();
    case C::previousFieldShortcut:
        return s.previousFieldShortcut() != SettingsDefault::previousFieldShortcut();
    case C::agentShortcut:
        return s.agentShortcut() != SettingsDefault::emptyShortcut();
    case C::quickTriggers:
        return s.quickTriggers() != SettingsDefault::quickTriggers();
    case C::disabledCommands:
        return !s.disabledCommands().isEmpty();
    case C::fillerWords:
        return !s.fillerWords().isEmpty();
    case C::testerSttEngine:
        return !s.testerSttEngine().isEmpty();
    case C::statusLabelDelay:
        return differs(s.statusLabelDelay(), SettingsDefault::statusLabelDelay);
    case C::clipboardRestoreDelay:
        return differs(s.clipboardRestoreDelay(), SettingsDefault::clipboardRestoreDelay);
    case C::voiceEditCommands:
        return s.voiceEditCommands() != s.directOutput();
    case C::appearanceMode:
        // Any stored text but "system" counts, also one that is no mode ("Dark") and so shows as
        // the default: the stored value differs from it until the user picks a segment.
        return d.stringValue(SettingsKey::appearanceMode).value_or(QStringLiteral("system")) !=
               toRaw(AppearanceMode::system);
    case C::hideDockIcon:
        return d.boolValue(SettingsKey::hideDockIcon) == true;
    case C::menuBarIconVisible:
        return d.boolValue(SettingsKey::menuBarIconVisible) == false;
    case C::launchAtLogin:
        return !loginItem.isEnabled();
    case C::moduleContext: {
        const QString slug = std::get<QString>(value);
        const ContentModule* module = ContentModule::find(slug);
        if (!module || module->contexts.empty())
            return false;
        return s.selectedContext(slug) != module->contexts.front().key;
    }
    case C::moduleRetention: {
        const QString slug = std::get<QString>(value);
        const ContentModule* module = ContentModule::find(slug);
        if (!module || !module->hasOwnRetention)
            return false;
        return s.effectiveRetention(slug) != module->defaultRetention;
    }
    case C::styleEnabled:
        return !s.isStyleGroupEnabled(std::get<StyleGroup>(value));
    case C::styleOption: {
        const auto [group, option] = std::get<StylePair>(value);
        return s.styleOption(option, group) != builtInDefault(option, group);
    }
    }
    return false;
}

std::vector<SettingID> SettingID::modifiedSettings(const QStringList& contextSlugs,
                                                   const QStringList& retentionSlugs, bool includeDevices,
                                                   bool includeTranslation, bool includeAgent,
                                                   const SettingsStore& store, const LoginItem& loginItem) {
    std::vector<SettingID> out;
    for (const SettingID& id :
         catalogue(contextSlugs, retentionSlugs, includeDevices, includeTranslation, includeAgent)) {
        // A delay only counts while the setting it belongs to is in use.
        if (id.kind == Case::statusLabelDelay && store.statusLabelMode() != StatusLabelMode::delayed)
            continue;
        if (id.kind == Case::clipboardRestoreDelay && !store.restoreClipboardAfterPaste())
            continue;
        if (id.isModified(store, loginItem))
            out.push_back(id);
    }
    return out;
}

size_t qHash(const SettingID& id, size_t seed) {
    seed = qHashMulti(seed, int(id.kind), id.value.index());
    if (const auto* slug = std::get_if<QString>(&id.value))
        return qHash(*slug, seed);
    if (const auto* group = std::get_if<StyleGroup>(&id.value))
        return qHashMulti(seed, int(*group));
    if (const auto* pair = std::get_if<SettingID::StylePair>(&id.value))
        return qHashMulti(seed, int(pair->group), int(pair->option));
    return seed;
}

} // namespace zv
