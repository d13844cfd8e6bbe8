#pragma once
// Names of the user-visible settings (some exist once per module or writing style), their catalogue
// order, and whether each differs from its default.

#include "models/WritingStyle.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>
#include <vector>

namespace zv {

class SettingsStore;
class LoginItem;

struct SettingID {
    enum class Case {
        primaryShortcut,
        quickDictionaryShortcut,
        assistantShortcut,
        translationShortcut,
        notificationPosition,
        appearanceMode,
        hideDockIcon,
        menuBarIconVisible,
        launchAtLogin,
        directOutput,
        voiceEditCommands,
        dictationStartSound,
        diktatKlang,
        appContextDetection,
        pauseOtherAudioWhileDictating,
        lowercaseOutput,
        transcriptRetention,
        fieldContextEnabled,
        moduleMode,
        moduleContext,
        moduleRetention,
        speechMikeEnabled,
        speechMikeMicRouting,
        anchorShortcut,
        nextFieldShortcut,
        previousFieldShortcut,
        agentModusAktiv,
        agentFertigMitteilungen,
        agentFreisprechen,
        agentVorleseUmfang,
        agentHoerPause,
        agentShortcut,
        agentHoerWartezeit,
        agentBedenkzeit,
        agentStimme,
        agentPanelFolgtSpaces,
        agentAutoPause,
        styleEnabled,
        styleOption,
        autoDictionaryLearning,
        translationEnabled,
        enhancementLevel,
        quickTriggers,
        triggerMode,
        secondaryShortcut,
        multilingual,
        testerSttEngine,
        testerShadowCompare,
        spaceAfterInsert,
        testerKeepEngineMarks,
        testerAnchorFocusReturn,
        disabledCommands,
        removeFillerWords,
        fillerWords,
        testerShowLiveAnnouncements,
        testerHistoryDetails,
        historyFullText,
        liveTextPreview,
        forceWelcomeBanner,
        statusLabelMode,
        statusLabelDelay,
        horizontalCloseCollapse,
        restoreClipboardAfterPaste,
        clipboardRestoreDelay,
    };
    struct StylePair {
        StyleGroup group;
        StyleOption option;
        bool operator==(const StylePair&) const = default;
    };
    // moduleContext and moduleRetention carry a slug, styleEnabled a group, styleOption a pair.
    using Value = std::variant<std::monostate, QString, StyleGroup, StylePair>;

    Case kind;
    Value value;

    bool operator==(const SettingID&) const = default;

    // A setting's name and the settings section it lives in, in the interface language.
    struct DisplayLabel {
        QString title;
        QString section;
        bool operator==(const DisplayLabel&) const = default;
    };

    static SettingID plain(Case kind) { return {kind, std::monostate{}}; }
    static SettingID moduleContextOf(const QString& slug) { return {Case::moduleContext, slug}; }
    static SettingID moduleRetentionOf(const QString& slug) { return {Case::moduleRetention, slug}; }
    static SettingID styleEnabledOf(StyleGroup group) { return {Case::styleEnabled, group}; }
    static SettingID styleOptionOf(StyleGroup group, StyleOption option) {
        return {Case::styleOption, StylePair{group, option}};
    }

    DisplayLabel displayLabel() const;
    // The case name, with its payload after a colon: "primaryShortcut", "moduleContext:medizin",
    // "styleEnabled:work", "styleOption:work/fewerCommas" (the way views name a setting).
    QString toText() const;
    static std::optional<SettingID> fromText(QStringView text);

    static std::vector<SettingID> catalogue(const QStringList& contextSlugs,
                                            const QStringList& retentionSlugs, bool includeDevices,
                                            bool includeTranslation, bool includeAgent);
    // Compares the stored value, not the tester-gated effective one.
    bool isModified(const SettingsStore& store, const LoginItem& loginItem) const;
    static std::vector<SettingID> modifiedSettings(const QStringList& contextSlugs,
                                                   const QStringList& retentionSlugs, bool includeDevices,
                                                   bool includeTranslation, bool includeAgent,
                                                   const SettingsStore& store, const LoginItem& loginItem);
};

size_t qHash(const SettingID& id, size_t seed = 0);

} // namespace zv
