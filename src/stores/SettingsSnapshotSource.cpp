#include "stores/SettingsSnapshotSource.h"

#include "models/ContentModule.h"
#include "platform/loginitems/LoginItem.h"
#include "stores/SettingID.h"
#include "stores/SettingsStore.h"

#include <array>

namespace zv {

namespace detail_SettingsSnapshotSource {

constexpr std::array<const char*, 64> kCaseNames = {"primaryShortcut",
                                                    "quickDictionaryShortcut",
                                                    "assistantShortcut",
                                                    "translationShortcut",
                                                    "notificationPosition",
                                                    "appearanceMode",
                                                    "hideDockIcon",
                                                    "menuBarIconVisible",
                                                    "launchAtLogin",
                                                    "directOutput",
                                                    "voiceEditCommands",
                                                    "dictationStartSound",
                                                    "diktatKlang",
                                                    "appContextDetection",
                                                    "pauseOtherAudioWhileDictating",
                                                    "lowercaseOutput",
                                                    "transcriptRetention",
                                                    "fieldContextEnabled",
                                                    "moduleMode",
                                                    "moduleContext",
                                                    "moduleRetention",
                                                    "speechMikeEnabled",
                                                    "speechMikeMicRouting",
                                                    "anchorShortcut",
                                                    "nextFieldShortcut",
                                                    "previousFieldShortcut",
                                                    "agentModusAktiv",
                                                    "agentFertigMitteilungen",
                                                    "agentFreisprechen",
                                                    "agentVorleseUmfang",
                                                    "agentHoerPause",
                                                    "agentShortcut",
                                                    "agentHoerWartezeit",
                                                    "agentBedenkzeit",
                                                    "agentStimme",
                                                    "agentPanelFolgtSpaces",
                                                    "agentAutoPause",
                                                    "styleEnabled",
                                                    "styleOption",
                                                    "autoDictionaryLearning",
                                                    "translationEnabled",
                                                    "enhancementLevel",
                                                    "quickTriggers",
                                                    "triggerMode",
                                                    "secondaryShortcut",
                                                    "multilingual",
                                                    "testerSttEngine",
                                                    "testerShadowCompare",
                                                    "spaceAfterInsert",
                                                    "testerKeepEngineMarks",
                                                    "testerAnchorFocusReturn",
                                                    "disabledCommands",
                                                    "removeFillerWords",
                                                    "fillerWords",
                                                    "testerShowLiveAnnouncements",
                                                    "testerHistoryDetails",
                                                    "historyFullText",
                                                    "liveTextPreview",
                                                    "forceWelcomeBanner",
                                                    "statusLabelMode",
                                                    "statusLabelDelay",
                                                    "horizontalCloseCollapse",
                                                    "restoreClipboardAfterPaste",
                                                    "clipboardRestoreDelay"};

} // namespace detail_SettingsSnapshotSource

QString settingSnapshotKey(const SettingID& id) {
    using C = SettingID::Case;
    switch (id.kind) {
    case C::moduleContext:
        return QStringLiteral("moduleContext.") + std::get<QString>(id.value);
    case C::moduleRetention:
        return QStringLiteral("moduleRetention.") + std::get<QString>(id.value);
    case C::styleEnabled:
        return QStringLiteral("styleEnabled.") + toRaw(std::get<StyleGroup>(id.value));
    case C::styleOption: {
        const auto& pair = std::get<SettingID::StylePair>(id.value);
        return QStringLiteral("styleOption.") + toRaw(pair.group) + QLatin1Char('.') + toRaw(pair.option);
    }
    default:
        return QString::fromLatin1(detail_SettingsSnapshotSource::kCaseNames[std::size_t(id.kind)]);
    }
}

std::optional<SettingsSnapshot> settingsSnapshot(const SettingsTelemetry& telemetry,
                                                 const SettingsStore& store, const LoginItem& loginItem,
                                                 std::int64_t nowMs) {
    QStringList slugs;
    for (const ContentModule& m : ContentModule::all())
        slugs << m.slug;
    SettingsSnapshotInput input;
    for (const SettingID& id : SettingID::modifiedSettings(slugs, slugs, true, true, true, store, loginItem))
        input.deviations << settingSnapshotKey(id);
    input.testerEntitled = store.testerEntitled();
    input.testerUIActive = store.testerUIActive();
    input.launchAtLogin = loginItem.isEnabled();
    return telemetry.makeSnapshot(store.defaults(), input, nowMs);
}

} // namespace zv
