#pragma once
// The user-defaults keys of the settings and the built-in default shortcuts.

#include "models/DictationShortcut.h"

#include <QString>

namespace zv::SettingsKey {

inline const QString primaryShortcut = QStringLiteral("settings.primaryShortcut");
inline const QString triggerMode = QStringLiteral("settings.triggerMode");
inline const QString secondaryShortcut = QStringLiteral("settings.secondaryShortcut");
inline const QString quickDictionaryShortcut = QStringLiteral("settings.quickZodiShortcut");
inline const QString assistantShortcut = QStringLiteral("settings.assistantShortcut");
inline const QString agentShortcut = QStringLiteral("settings.agentShortcut");
inline const QString translationShortcut = QStringLiteral("settings.translationShortcut");
inline const QString anchorShortcut = QStringLiteral("settings.anchorShortcut");
inline const QString nextFieldShortcut = QStringLiteral("settings.nextFieldShortcut");
inline const QString previousFieldShortcut = QStringLiteral("settings.previousFieldShortcut");
inline const QString moduleMode = QStringLiteral("settings.moduleMode");
inline const QString selectedContext = QStringLiteral("settings.selectedContext");
inline const QString enhancementLevel = QStringLiteral("settings.enhancementLevel");
inline const QString directOutput = QStringLiteral("settings.directOutput");
inline const QString modeSwitchesLive = QStringLiteral("settings.modeSwitches.live");
inline const QString modeSwitchesStandard = QStringLiteral("settings.modeSwitches.standard");
inline const QString disabledCommands = QStringLiteral("settings.disabledCommands");
inline const QString lowercaseOutput = QStringLiteral("settings.lowercaseOutput");
inline const QString removeFillerWords = QStringLiteral("settings.removeFillerWords");
inline const QString fillerWords = QStringLiteral("settings.fillerWords");
inline const QString spaceAfterInsert = QStringLiteral("settings.spaceAfterInsert");
inline const QString autoDictionaryLearning = QStringLiteral("settings.autoDictionaryLearning");
inline const QString dictationStartSound = QStringLiteral("settings.dictationStartSound");
inline const QString diktatKlang = QStringLiteral("settings.diktatKlang");
inline const QString pauseOtherAudio = QStringLiteral("settings.pauseOtherAudio");
inline const QString appContextDetection = QStringLiteral("settings.appContextDetection");
inline const QString quickTriggers = QStringLiteral("settings.quickTriggers");
inline const QString dialogTriggers = QStringLiteral("settings.dialogTriggers");
inline const QString fieldContextEnabled = QStringLiteral("settings.fieldContextEnabled");
inline const QString notificationPosition = QStringLiteral("settings.notificationPosition");
inline const QString recorderStyle = QStringLiteral("settings.recorderStyle");
inline const QString liveTextPreview = QStringLiteral("settings.liveTextPreview");
inline const QString statusLabelMode = QStringLiteral("settings.statusLabelMode");
inline const QString statusLabelDelay = QStringLiteral("settings.statusLabelDelay");
inline const QString horizontalCloseCollapse = QStringLiteral("settings.horizontalCloseCollapse");
inline const QString maxLiveTextHeight = QStringLiteral("settings.maxLiveTextHeight");
inline const QString scrollFadeHeight = QStringLiteral("settings.scrollFadeHeight");
inline const QString restoreClipboardAfterPaste = QStringLiteral("settings.restoreClipboardAfterPaste");
inline const QString clipboardRestoreDelay = QStringLiteral("settings.clipboardRestoreDelay");
inline const QString forceWelcomeBanner = QStringLiteral("settings.forceWelcomeBanner");
inline const QString mainLanguage = QStringLiteral("settings.mainLanguage");
inline const QString additionalLanguages = QStringLiteral("settings.additionalLanguages");
inline const QString multilingual = QStringLiteral("settings.multilingual");
inline const QString translationEnabled = QStringLiteral("settings.translationEnabled");
inline const QString translationTargetLanguage = QStringLiteral("settings.translationTargetLanguage");
inline const QString translationTargetExplicit = QStringLiteral("settings.translationTargetExplicit");
inline const QString translationRecentTargets = QStringLiteral("settings.translationRecentTargets");
inline const QString translationSourceLanguage = QStringLiteral("settings.translationSourceLanguage");
inline const QString agentModusAktiv = QStringLiteral("settings.agentModusAktiv");
inline const QString agentFertigMitteilungen = QStringLiteral("settings.agentFertigMitteilungen");
inline const QString agentFreisprechen = QStringLiteral("settings.agentFreisprechen");
inline const QString agentVorleseUmfang = QStringLiteral("settings.agentVorleseUmfang");
inline const QString agentHoerPause = QStringLiteral("settings.agentHoerPause");
inline const QString agentHoerWartezeit = QStringLiteral("settings.agentHoerWartezeit");
inline const QString agentBedenkzeit = QStringLiteral("settings.agentBedenkzeit");
inline const QString agentStimme = QStringLiteral("settings.agentStimme");
inline const QString agentPanelFolgtSpaces = QStringLiteral("settings.agentPanelFolgtSpaces");
inline const QString agentAutoPause = QStringLiteral("agent.autoPause");
inline const QString speechMikeEnabled = QStringLiteral("settings.speechMikeEnabled");
inline const QString speechMikeMicRouting = QStringLiteral("settings.speechMikeMicRouting");
inline const QString audioInputMode = QStringLiteral("settings.audioInputMode");
inline const QString inputDeviceUID = QStringLiteral("settings.inputDeviceUID");
inline const QString priorityDeviceUIDs = QStringLiteral("settings.priorityDeviceUIDs");
inline const QString moduleRetention = QStringLiteral("settings.moduleRetention");
inline const QString transcriptRetention = QStringLiteral("settings.transcriptRetention");
inline const QString historyFullText = QStringLiteral("settings.historyFullText");
inline const QString testerShowLiveAnnouncements = QStringLiteral("settings.testerShowLiveAnnouncements");
inline const QString testerHistoryDetails = QStringLiteral("settings.testerHistoryDetails");
inline const QString testerShadowCompare = QStringLiteral("settings.testerShadowCompare");
inline const QString testerKeepEngineMarks = QStringLiteral("settings.testerKeepEngineMarks");
inline const QString testerAnchorFocusReturn = QStringLiteral("settings.testerAnchorFocusReturn");
inline const QString testerSttEngine = QStringLiteral("settings.testerSttEngine");
inline const QString testerViewAsUser = QStringLiteral("settings.testerViewAsUser");

// Older keys and one-time flags read while loading.
inline const QString legacyDictationMode = QStringLiteral("settings.dictationMode");
inline const QString legacyMedicalSpecialty = QStringLiteral("settings.medicalSpecialty");
inline const QString legacyMedicalRetention = QStringLiteral("settings.medicalRetention");
inline const QString retiredAudioRetention = QStringLiteral("settings.audioRetention");
inline const QString enhancementLevelLifted = QStringLiteral("settings.enhancementLevelLifted.20260723");
inline const QString semicolonSplitMigrated = QStringLiteral("settings.strichpunktSplitMigrated");

// Kept by the application shell and the settings pages directly.
inline const QString hideDockIcon = QStringLiteral("settings.hideDockIcon");
inline const QString menuBarIconVisible = QStringLiteral("settings.menuBarIconVisible");
inline const QString appearanceMode = QStringLiteral("appearanceMode");
inline const QString hasCompletedOnboarding = QStringLiteral("hasCompletedOnboarding");
inline const QString onboardingStep = QStringLiteral("onboardingStep");

} // namespace zv::SettingsKey

namespace zv::SettingsDefault {

inline DictationShortcut emptyShortcut() {
    return {};
}
inline DictationShortcut primaryShortcut() {
    return {std::nullopt, 0, true, QStringLiteral("Fn")};
}
inline DictationShortcut assistantShortcut() {
    return {quint16(49), ModifierFlag::function, true, QStringLiteral("fnSpace")};
}
inline DictationShortcut translationShortcut() {
    return {std::nullopt, ModifierFlag::function | ModifierFlag::shift, true, QStringLiteral("fn⇧")};
}
inline DictationShortcut anchorShortcut() {
    return {quint16(0), ModifierFlag::control | ModifierFlag::command, false, QStringLiteral("⌃⌘A")};
}
inline DictationShortcut nextFieldShortcut() {
    return {quint16(124), ModifierFlag::control | ModifierFlag::command, false, QStringLiteral("⌃⌘→")};
}
inline DictationShortcut previousFieldShortcut() {
    return {quint16(123), ModifierFlag::control | ModifierFlag::command, false, QStringLiteral("⌃⌘←")};
}
inline QStringList quickTriggers() {
    return {QStringLiteral("hey voice")};
}
inline constexpr double statusLabelDelay = 0.7;
inline constexpr double clipboardRestoreDelay = 0.5;
inline constexpr double maxLiveTextHeight = 250;
inline constexpr double scrollFadeHeight = 48;

} // namespace zv::SettingsDefault
