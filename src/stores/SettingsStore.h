#pragma once
// Every user setting as an observable property, loaded from the user defaults once at creation and
// written back under its key on every assignment. Derived values and the write rules of single
// settings live in SettingsStoreRules.cpp, the writing styles in SettingsStoreStyles.cpp.

#include "foundation/NotificationCenter.h"
#include "models/AgentSettings.h"
#include "models/AudioInput.h"
#include "models/DictationShortcut.h"
#include "models/DisplayEnums.h"
#include "models/Language.h"
#include "models/ModuleMode.h"
#include "models/Retention.h"
#include "models/Session.h"
#include "models/WritingStyle.h"
#include "stores/AnnouncementSettings.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

class UserDefaults;

using ContextSelection = QHash<QString, QString>;                 // module slug -> context key
using StyleValues = QHash<QString, bool>;                         // writing-style key -> stored choice
using ModuleRetentionMap = QHash<QString, ModuleRetentionChoice>; // module slug -> retention choice
using ShortcutEntry = std::pair<std::optional<DictationShortcut>, DictationShortcut::Slot>;

class SettingsStore : public QObject, public AnnouncementSettings {
    Q_OBJECT
    Q_PROPERTY(DictationShortcut primaryShortcut READ primaryShortcut WRITE setPrimaryShortcut NOTIFY
                   primaryShortcutChanged)
    Q_PROPERTY(TriggerMode triggerMode READ triggerMode WRITE setTriggerMode NOTIFY triggerModeChanged)
    Q_PROPERTY(std::optional<DictationShortcut> secondaryShortcut READ secondaryShortcut WRITE
                   setSecondaryShortcut NOTIFY secondaryShortcutChanged)
    Q_PROPERTY(std::optional<DictationShortcut> quickDictionaryShortcut READ quickDictionaryShortcut WRITE
                   setQuickDictionaryShortcut NOTIFY quickDictionaryShortcutChanged)
    Q_PROPERTY(DictationShortcut assistantShortcut READ assistantShortcut WRITE setAssistantShortcut NOTIFY
                   assistantShortcutChanged)
    Q_PROPERTY(
        DictationShortcut agentShortcut READ agentShortcut WRITE setAgentShortcut NOTIFY agentShortcutChanged)
    Q_PROPERTY(DictationShortcut translationShortcut READ translationShortcut WRITE setTranslationShortcut
                   NOTIFY translationShortcutChanged)
    Q_PROPERTY(DictationShortcut anchorShortcut READ anchorShortcut WRITE setAnchorShortcut NOTIFY
                   anchorShortcutChanged)
    Q_PROPERTY(DictationShortcut nextFieldShortcut READ nextFieldShortcut WRITE setNextFieldShortcut NOTIFY
                   nextFieldShortcutChanged)
    Q_PROPERTY(DictationShortcut previousFieldShortcut READ previousFieldShortcut WRITE
                   setPreviousFieldShortcut NOTIFY previousFieldShortcutChanged)
    Q_PROPERTY(zv::ModuleMode moduleMode READ moduleMode WRITE setModuleMode NOTIFY moduleModeChanged)
    Q_PROPERTY(zv::ContextSelection selectedContext READ selectedContext WRITE setSelectedContext NOTIFY
                   selectedContextChanged)
    Q_PROPERTY(EnhancementLevel enhancementLevel READ enhancementLevel WRITE setEnhancementLevel NOTIFY
                   enhancementLevelChanged)
    Q_PROPERTY(QSet<QString> disabledCommands READ disabledCommands WRITE setDisabledCommands NOTIFY
                   disabledCommandsChanged)
    Q_PROPERTY(
        bool lowercaseOutput READ lowercaseOutput WRITE setLowercaseOutput NOTIFY lowercaseOutputChanged)
    Q_PROPERTY(bool removeFillerWords READ removeFillerWords WRITE setRemoveFillerWords NOTIFY
                   removeFillerWordsChanged)
    Q_PROPERTY(QStringList fillerWords READ fillerWords WRITE setFillerWords NOTIFY fillerWordsChanged)
    Q_PROPERTY(
        bool spaceAfterInsert READ spaceAfterInsert WRITE setSpaceAfterInsert NOTIFY spaceAfterInsertChanged)
    Q_PROPERTY(bool autoDictionaryLearning READ autoDictionaryLearning WRITE setAutoDictionaryLearning NOTIFY
                   autoDictionaryLearningChanged)
    Q_PROPERTY(bool dictationStartSound READ dictationStartSound WRITE setDictationStartSound NOTIFY
                   dictationStartSoundChanged)
    Q_PROPERTY(DiktatKlang diktatKlang READ diktatKlang WRITE setDiktatKlang NOTIFY diktatKlangChanged)
    Q_PROPERTY(bool voiceEditCommands READ voiceEditCommands WRITE setVoiceEditCommands NOTIFY
                   voiceEditCommandsChanged)
    Q_PROPERTY(bool directOutput READ directOutput WRITE setDirectOutput NOTIFY directOutputChanged)
    Q_PROPERTY(bool pauseOtherAudioWhileDictating READ pauseOtherAudioWhileDictating WRITE
                   setPauseOtherAudioWhileDictating NOTIFY pauseOtherAudioWhileDictatingChanged)
    Q_PROPERTY(NotificationPosition notificationPosition READ notificationPosition WRITE
                   setNotificationPosition NOTIFY notificationPositionChanged)
    Q_PROPERTY(bool appContextDetection READ appContextDetection WRITE setAppContextDetection NOTIFY
                   appContextDetectionChanged)
    Q_PROPERTY(zv::StyleValues styleValues READ styleValues WRITE setStyleValues NOTIFY styleValuesChanged)
    Q_PROPERTY(
        bool agentModusAktiv READ agentModusAktiv WRITE setAgentModusAktiv NOTIFY agentModusAktivChanged)
    Q_PROPERTY(bool agentFertigMitteilungen READ agentFertigMitteilungen WRITE setAgentFertigMitteilungen
                   NOTIFY agentFertigMitteilungenChanged)
    Q_PROPERTY(bool agentFreisprechen READ agentFreisprechen WRITE setAgentFreisprechen NOTIFY
                   agentFreisprechenChanged)
    Q_PROPERTY(AgentVorleseUmfang agentVorleseUmfang READ agentVorleseUmfang WRITE setAgentVorleseUmfang
                   NOTIFY agentVorleseUmfangChanged)
    Q_PROPERTY(AgentHoerPause agentHoerPause READ agentHoerPause WRITE setAgentHoerPause NOTIFY
                   agentHoerPauseChanged)
    Q_PROPERTY(AgentHoerWartezeit agentHoerWartezeit READ agentHoerWartezeit WRITE setAgentHoerWartezeit
                   NOTIFY agentHoerWartezeitChanged)
    Q_PROPERTY(AgentBedenkzeit agentBedenkzeit READ agentBedenkzeit WRITE setAgentBedenkzeit NOTIFY
                   agentBedenkzeitChanged)
    Q_PROPERTY(AgentStimme agentStimme READ agentStimme WRITE setAgentStimme NOTIFY agentStimmeChanged)
    Q_PROPERTY(bool agentPanelFolgtSpaces READ agentPanelFolgtSpaces WRITE setAgentPanelFolgtSpaces NOTIFY
                   agentPanelFolgtSpacesChanged)
    Q_PROPERTY(bool agentAutoPause READ agentAutoPause WRITE setAgentAutoPause NOTIFY agentAutoPauseChanged)
    Q_PROPERTY(bool speechMikeEnabled READ speechMikeEnabled WRITE setSpeechMikeEnabled NOTIFY
                   speechMikeEnabledChanged)
    Q_PROPERTY(bool speechMikeMicRouting READ speechMikeMicRouting WRITE setSpeechMikeMicRouting NOTIFY
                   speechMikeMicRoutingChanged)
    Q_PROPERTY(zv::ModuleRetentionMap moduleRetention READ moduleRetention WRITE setModuleRetention NOTIFY
                   moduleRetentionChanged)
    Q_PROPERTY(
        QStringList quickTriggers READ quickTriggers WRITE setQuickTriggers NOTIFY quickTriggersChanged)
    Q_PROPERTY(
        QStringList dialogTriggers READ dialogTriggers WRITE setDialogTriggers NOTIFY dialogTriggersChanged)
    Q_PROPERTY(QString mainLanguage READ mainLanguage WRITE setMainLanguage NOTIFY mainLanguageChanged)
    Q_PROPERTY(QStringList additionalLanguages READ additionalLanguages WRITE setAdditionalLanguages NOTIFY
                   additionalLanguagesChanged)
    Q_PROPERTY(bool multilingual READ multilingual WRITE setMultilingual NOTIFY multilingualChanged)
    Q_PROPERTY(bool translationEnabled READ translationEnabled WRITE setTranslationEnabled NOTIFY
                   translationEnabledChanged)
    Q_PROPERTY(QString translationTargetLanguage READ translationTargetLanguage WRITE
                   setTranslationTargetLanguage NOTIFY translationTargetLanguageChanged)
    Q_PROPERTY(QStringList translationRecentTargets READ translationRecentTargets WRITE
                   setTranslationRecentTargets NOTIFY translationRecentTargetsChanged)
    Q_PROPERTY(QString translationSourceLanguage READ translationSourceLanguage WRITE
                   setTranslationSourceLanguage NOTIFY translationSourceLanguageChanged)
    Q_PROPERTY(AppUILanguage uiLanguage READ uiLanguage WRITE setUiLanguage NOTIFY uiLanguageChanged)
    Q_PROPERTY(bool uiLanguageNeedsRestart READ uiLanguageNeedsRestart WRITE setUiLanguageNeedsRestart NOTIFY
                   uiLanguageNeedsRestartChanged)
    Q_PROPERTY(AudioInputMode audioInputMode READ audioInputMode WRITE setAudioInputMode NOTIFY
                   audioInputModeChanged)
    Q_PROPERTY(std::optional<QString> inputDeviceUID READ inputDeviceUID WRITE setInputDeviceUID NOTIFY
                   inputDeviceUIDChanged)
    Q_PROPERTY(QStringList priorityDeviceUIDs READ priorityDeviceUIDs WRITE setPriorityDeviceUIDs NOTIFY
                   priorityDeviceUIDsChanged)
    Q_PROPERTY(HistoryRetention transcriptRetention READ transcriptRetention WRITE setTranscriptRetention
                   NOTIFY transcriptRetentionChanged)
    Q_PROPERTY(bool fieldContextEnabled READ fieldContextEnabled WRITE setFieldContextEnabled NOTIFY
                   fieldContextEnabledChanged)
    Q_PROPERTY(
        RecorderStyle recorderStyle READ recorderStyle WRITE setRecorderStyle NOTIFY recorderStyleChanged)
    Q_PROPERTY(
        bool liveTextPreview READ liveTextPreview WRITE setLiveTextPreview NOTIFY liveTextPreviewChanged)
    Q_PROPERTY(StatusLabelMode statusLabelMode READ statusLabelMode WRITE setStatusLabelMode NOTIFY
                   statusLabelModeChanged)
    Q_PROPERTY(double statusLabelDelay READ statusLabelDelay WRITE setStatusLabelDelay NOTIFY
                   statusLabelDelayChanged)
    Q_PROPERTY(bool horizontalCloseCollapse READ horizontalCloseCollapse WRITE setHorizontalCloseCollapse
                   NOTIFY horizontalCloseCollapseChanged)
    Q_PROPERTY(double maxLiveTextHeight READ maxLiveTextHeight WRITE setMaxLiveTextHeight NOTIFY
                   maxLiveTextHeightChanged)
    Q_PROPERTY(double scrollFadeHeight READ scrollFadeHeight WRITE setScrollFadeHeight NOTIFY
                   scrollFadeHeightChanged)
    Q_PROPERTY(bool restoreClipboardAfterPaste READ restoreClipboardAfterPaste WRITE
                   setRestoreClipboardAfterPaste NOTIFY restoreClipboardAfterPasteChanged)
    Q_PROPERTY(double clipboardRestoreDelay READ clipboardRestoreDelay WRITE setClipboardRestoreDelay NOTIFY
                   clipboardRestoreDelayChanged)
    Q_PROPERTY(bool forceWelcomeBanner READ forceWelcomeBanner WRITE setForceWelcomeBanner NOTIFY
                   forceWelcomeBannerChanged)
    Q_PROPERTY(bool testerShowLiveAnnouncements READ testerShowLiveAnnouncements WRITE
                   setTesterShowLiveAnnouncements NOTIFY testerShowLiveAnnouncementsChanged)
    Q_PROPERTY(bool testerHistoryDetails READ testerHistoryDetails WRITE setTesterHistoryDetails NOTIFY
                   testerHistoryDetailsChanged)
    Q_PROPERTY(
        bool historyFullText READ historyFullText WRITE setHistoryFullText NOTIFY historyFullTextChanged)
    Q_PROPERTY(bool testerShadowCompare READ testerShadowCompare WRITE setTesterShadowCompare NOTIFY
                   testerShadowCompareChanged)
    Q_PROPERTY(bool testerKeepEngineMarks READ testerKeepEngineMarks WRITE setTesterKeepEngineMarks NOTIFY
                   testerKeepEngineMarksChanged)
    Q_PROPERTY(bool testerAnchorFocusReturn READ testerAnchorFocusReturn WRITE setTesterAnchorFocusReturn
                   NOTIFY testerAnchorFocusReturnChanged)
    Q_PROPERTY(
        QString testerSttEngine READ testerSttEngine WRITE setTesterSttEngine NOTIFY testerSttEngineChanged)
    Q_PROPERTY(bool testerEntitled READ testerEntitled WRITE setTesterEntitled NOTIFY testerEntitledChanged)
    Q_PROPERTY(
        bool testerViewAsUser READ testerViewAsUser WRITE setTesterViewAsUser NOTIFY testerViewAsUserChanged)
    Q_PROPERTY(bool testerUIActive READ testerUIActive WRITE setTesterUIActive NOTIFY testerUIActiveChanged)

public:
    static inline const QString authDidClearNotification =
        QStringLiteral("at.qelto.zelvan.zodi.authDidClear");
    static inline const QString onboardingDidResetNotification =
        QStringLiteral("at.qelto.zelvan.zodi.onboardingDidReset");
    static inline const QString onboardingDidCompleteNotification =
        QStringLiteral("at.qelto.zelvan.zodi.onboardingDidComplete");

    // Loads every setting, running the migrations of older keys on the way. Never fails.
    SettingsStore(UserDefaults& defaults, LanguageEnvironment languages = LanguageEnvironment::fromSystem(),
                  QObject* parent = nullptr);
    ~SettingsStore() override;

    UserDefaults& defaults() const { return defaults_; }

    const DictationShortcut& primaryShortcut() const { return primaryShortcut_; }
    TriggerMode triggerMode() const { return triggerMode_; }
    const std::optional<DictationShortcut>& secondaryShortcut() const { return secondaryShortcut_; }
    const std::optional<DictationShortcut>& quickDictionaryShortcut() const {
        return quickDictionaryShortcut_;
    }
    const DictationShortcut& assistantShortcut() const { return assistantShortcut_; }
    const DictationShortcut& agentShortcut() const { return agentShortcut_; }
    const DictationShortcut& translationShortcut() const { return translationShortcut_; }
    const DictationShortcut& anchorShortcut() const { return anchorShortcut_; }
    const DictationShortcut& nextFieldShortcut() const { return nextFieldShortcut_; }
    const DictationShortcut& previousFieldShortcut() const { return previousFieldShortcut_; }
    const zv::ModuleMode& moduleMode() const { return moduleMode_; }
    const zv::ContextSelection& selectedContext() const { return selectedContext_; }
    EnhancementLevel enhancementLevel() const { return enhancementLevel_; }
    const QSet<QString>& disabledCommands() const { return disabledCommands_; }
    bool lowercaseOutput() const { return lowercaseOutput_; }
    bool removeFillerWords() const { return removeFillerWords_; }
    const QStringList& fillerWords() const { return fillerWords_; }
    bool spaceAfterInsert() const { return spaceAfterInsert_; }
    bool autoDictionaryLearning() const { return autoDictionaryLearning_; }
    bool dictationStartSound() const { return dictationStartSound_; }
    DiktatKlang diktatKlang() const { return diktatKlang_; }
    bool voiceEditCommands() const { return voiceEditCommands_; }
    bool directOutput() const { return directOutput_; }
    bool pauseOtherAudioWhileDictating() const { return pauseOtherAudioWhileDictating_; }
    NotificationPosition notificationPosition() const { return notificationPosition_; }
    bool appContextDetection() const { return appContextDetection_; }
    const zv::StyleValues& styleValues() const { return styleValues_; }
    bool agentModusAktiv() const { return agentModusAktiv_; }
    bool agentFertigMitteilungen() const { return agentFertigMitteilungen_; }
    bool agentFreisprechen() const { return agentFreisprechen_; }
    AgentVorleseUmfang agentVorleseUmfang() const { return agentVorleseUmfang_; }
    AgentHoerPause agentHoerPause() const { return agentHoerPause_; }
    AgentHoerWartezeit agentHoerWartezeit() const { return agentHoerWartezeit_; }
    AgentBedenkzeit agentBedenkzeit() const { return agentBedenkzeit_; }
    AgentStimme agentStimme() const { return agentStimme_; }
    bool agentPanelFolgtSpaces() const { return agentPanelFolgtSpaces_; }
    bool agentAutoPause() const { return agentAutoPause_; }
    bool speechMikeEnabled() const { return speechMikeEnabled_; }
    bool speechMikeMicRouting() const { return speechMikeMicRouting_; }
    const zv::ModuleRetentionMap& moduleRetention() const { return moduleRetention_; }
    const QStringList& quickTriggers() const { return quickTriggers_; }
    const QStringList& dialogTriggers() const { return dialogTriggers_; }
    const QString& mainLanguage() const { return mainLanguage_; }
    const QStringList& additionalLanguages() const { return additionalLanguages_; }
    bool multilingual() const { return multilingual_; }
    bool translationEnabled() const { return translationEnabled_; }
    const QString& translationTargetLanguage() const { return translationTargetLanguage_; }
    const QStringList& translationRecentTargets() const { return translationRecentTargets_; }
    const QString& translationSourceLanguage() const { return translationSourceLanguage_; }
    AppUILanguage uiLanguage() const { return uiLanguage_; }
    bool uiLanguageNeedsRestart() const { return uiLanguageNeedsRestart_; }
    AudioInputMode audioInputMode() const { return audioInputMode_; }
    const std::optional<QString>& inputDeviceUID() const { return inputDeviceUID_; }
    const QStringList& priorityDeviceUIDs() const { return priorityDeviceUIDs_; }
    HistoryRetention transcriptRetention() const { return transcriptRetention_; }
    bool fieldContextEnabled() const { return fieldContextEnabled_; }
    RecorderStyle recorderStyle() const { return recorderStyle_; }
    bool liveTextPreview() const { return liveTextPreview_; }
    StatusLabelMode statusLabelMode() const { return statusLabelMode_; }
    double statusLabelDelay() const { return statusLabelDelay_; }
    bool horizontalCloseCollapse() const { return horizontalCloseCollapse_; }
    double maxLiveTextHeight() const { return maxLiveTextHeight_; }
    double scrollFadeHeight() const { return scrollFadeHeight_; }
    bool restoreClipboardAfterPaste() const { return restoreClipboardAfterPaste_; }
    double clipboardRestoreDelay() const { return clipboardRestoreDelay_; }
    bool forceWelcomeBanner() const { return forceWelcomeBanner_; }
    bool testerShowLiveAnnouncements() const { return testerShowLiveAnnouncements_; }
    bool testerHistoryDetails() const { return testerHistoryDetails_; }
    bool historyFullText() const { return historyFullText_; }
    bool testerShadowCompare() const { return testerShadowCompare_; }
    bool testerKeepEngineMarks() const { return testerKeepEngineMarks_; }
    bool testerAnchorFocusReturn() const { return testerAnchorFocusReturn_; }
    const QString& testerSttEngine() const { return testerSttEngine_; }
    bool testerEntitled() const { return testerEntitled_; }
    bool testerViewAsUser() const { return testerViewAsUser_; }
    bool testerUIActive() const { return testerUIActive_; }
    QString announcementLanguage() const override;
    bool announcementPreview() const override;

    void setPrimaryShortcut(const DictationShortcut& value);
    void setTriggerMode(TriggerMode value);
    void setSecondaryShortcut(const std::optional<DictationShortcut>& value);
    void setQuickDictionaryShortcut(const std::optional<DictationShortcut>& value);
    void setAssistantShortcut(const DictationShortcut& value);
    void setAgentShortcut(const DictationShortcut& value);
    void setTranslationShortcut(const DictationShortcut& value);
    void setAnchorShortcut(const DictationShortcut& value);
    void setNextFieldShortcut(const DictationShortcut& value);
    void setPreviousFieldShortcut(const DictationShortcut& value);
    void setModuleMode(const zv::ModuleMode& value);
    void setSelectedContext(const zv::ContextSelection& value);
    void setEnhancementLevel(EnhancementLevel value);
    void setDisabledCommands(const QSet<QString>& value);
    void setLowercaseOutput(bool value);
    void setRemoveFillerWords(bool value);
    void setFillerWords(const QStringList& value);
    void setSpaceAfterInsert(bool value);
    void setAutoDictionaryLearning(bool value);
    void setDictationStartSound(bool value);
    void setDiktatKlang(DiktatKlang value);
    void setVoiceEditCommands(bool value);
    void setDirectOutput(bool value);
    void setPauseOtherAudioWhileDictating(bool value);
    void setNotificationPosition(NotificationPosition value);
    void setAppContextDetection(bool value);
    void setStyleValues(const zv::StyleValues& value);
    void setAgentModusAktiv(bool value);
    void setAgentFertigMitteilungen(bool value);
    void setAgentFreisprechen(bool value);
    void setAgentVorleseUmfang(AgentVorleseUmfang value);
    void setAgentHoerPause(AgentHoerPause value);
    void setAgentHoerWartezeit(AgentHoerWartezeit value);
    void setAgentBedenkzeit(AgentBedenkzeit value);
    void setAgentStimme(AgentStimme value);
    void setAgentPanelFolgtSpaces(bool value);
    void setAgentAutoPause(bool value);
    void setSpeechMikeEnabled(bool value);
    void setSpeechMikeMicRouting(bool value);
    void setModuleRetention(const zv::ModuleRetentionMap& value);
    void setQuickTriggers(const QStringList& value);
    void setDialogTriggers(const QStringList& value);
    void setMainLanguage(const QString& value);
    void setAdditionalLanguages(const QStringList& value);
    void setMultilingual(bool value);
    void setTranslationEnabled(bool value);
    void setTranslationTargetLanguage(const QString& value);
    void setTranslationRecentTargets(const QStringList& value);
    void setTranslationSourceLanguage(const QString& value);
    void setUiLanguage(AppUILanguage value);
    void setUiLanguageNeedsRestart(bool value);
    void setAudioInputMode(AudioInputMode value);
    void setInputDeviceUID(const std::optional<QString>& value);
    void setPriorityDeviceUIDs(const QStringList& value);
    void setTranscriptRetention(HistoryRetention value);
    void setFieldContextEnabled(bool value);
    void setRecorderStyle(RecorderStyle value);
    void setLiveTextPreview(bool value);
    void setStatusLabelMode(StatusLabelMode value);
    void setStatusLabelDelay(double value);
    void setHorizontalCloseCollapse(bool value);
    void setMaxLiveTextHeight(double value);
    void setScrollFadeHeight(double value);
    void setRestoreClipboardAfterPaste(bool value);
    void setClipboardRestoreDelay(double value);
    void setForceWelcomeBanner(bool value);
    void setTesterShowLiveAnnouncements(bool value);
    void setTesterHistoryDetails(bool value);
    void setHistoryFullText(bool value);
    void setTesterShadowCompare(bool value);
    void setTesterKeepEngineMarks(bool value);
    void setTesterAnchorFocusReturn(bool value);
    void setTesterSttEngine(const QString& value);
    void setTesterEntitled(bool value);
    void setTesterViewAsUser(bool value);
    void setTesterUIActive(bool value);

    // Loading helpers, also used by the settings pages.
    std::optional<DictationShortcut> loadShortcut(const QString& key) const;
    // The stored field shortcut, else the default unless a shortcut in force collides with it; a
    // collision stores the empty shortcut so the decision holds at later starts.
    DictationShortcut loadFieldShortcut(const QString& key, const DictationShortcut& fallback,
                                        const std::vector<ShortcutEntry>& existing);
    static bool loadModeSwitches(bool live, const UserDefaults& defaults);
    ContextSelection loadSelectedContext() const;
    ModuleRetentionMap loadModuleRetention() const;

    // What a newly recorded shortcut is checked against.
    std::vector<ShortcutEntry> commandShortcutEntries() const;
    std::vector<ShortcutEntry> fieldShortcutEntries(bool included) const;

    void resetOnboarding();
    // The end of the first-run flow: records it under "hasCompletedOnboarding" and tells the
    // observers of its completion.
    void completeOnboarding();

    // Writes a shortcut setting: absent removes the key.
    void storeShortcut(const std::optional<DictationShortcut>& shortcut, const QString& key);
    void persistModeSwitches();

    // Derived values that other parts read instead of the raw settings.
    EnhancementLevel effectiveEnhancementLevel() const;
    bool effectiveLowercaseOutput() const;
    bool effectiveSpaceAfterInsert() const;
    bool effectiveRestoreClipboardAfterPaste() const;
    double effectiveClipboardRestoreDelay() const;
    QString effectiveTranslationSourceLanguage() const;
    QStringList activeLanguages() const;
    QStringList sourceLanguageChoices() const;
    QString selectedContext(const QString& moduleSlug) const;
    HistoryRetention effectiveRetention(const std::optional<QString>& moduleSlug) const;
    bool hasModuleRetentionLimit(const QString& moduleSlug) const;
    bool voiceEditCommandsEnabled(bool live) const;
    static QStringList uniqueLanguages(const QStringList& languages);

    // The two published inputs of the tester gate, fed with the current value and then every
    // change: the signed-in session (its role) and the account's tester entitlement. Both must have
    // arrived once before the gate decides; equal results in a row are dropped.
    void testerSessionChanged(const std::optional<Session>& session);
    void testerAccountEntitlementChanged(bool entitled);
    void refreshTesterAccess();

    // Writing styles.
    bool isStyleGroupEnabled(StyleGroup group) const;
    bool styleOption(StyleOption option, StyleGroup group) const;
    void setStyleGroupEnabled(StyleGroup group, bool value);
    void setStyleOption(StyleOption option, StyleGroup group, bool value);
    StyleFlags styleFlags(const std::optional<QString>& category) const;
    std::optional<QString> cleanupCategory(const std::optional<QString>& category) const;
    std::optional<QString> wireCategory(const std::optional<QString>& category, bool flag) const;

Q_SIGNALS:
    // Fires before any observable property changes.
    void willChange();
    void primaryShortcutChanged();
    void triggerModeChanged();
    void secondaryShortcutChanged();
    void quickDictionaryShortcutChanged();
    void assistantShortcutChanged();
    void agentShortcutChanged();
    void translationShortcutChanged();
    void anchorShortcutChanged();
    void nextFieldShortcutChanged();
    void previousFieldShortcutChanged();
    void moduleModeChanged();
    void selectedContextChanged();
    void enhancementLevelChanged();
    void disabledCommandsChanged();
    void lowercaseOutputChanged();
    void removeFillerWordsChanged();
    void fillerWordsChanged();
    void spaceAfterInsertChanged();
    void autoDictionaryLearningChanged();
    void dictationStartSoundChanged();
    void diktatKlangChanged();
    void voiceEditCommandsChanged();
    void directOutputChanged();
    void pauseOtherAudioWhileDictatingChanged();
    void notificationPositionChanged();
    void appContextDetectionChanged();
    void styleValuesChanged();
    void agentModusAktivChanged();
    void agentFertigMitteilungenChanged();
    void agentFreisprechenChanged();
    void agentVorleseUmfangChanged();
    void agentHoerPauseChanged();
    void agentHoerWartezeitChanged();
    void agentBedenkzeitChanged();
    void agentStimmeChanged();
    void agentPanelFolgtSpacesChanged();
    void agentAutoPauseChanged();
    void speechMikeEnabledChanged();
    void speechMikeMicRoutingChanged();
    void moduleRetentionChanged();
    void quickTriggersChanged();
    void dialogTriggersChanged();
    void mainLanguageChanged();
    void additionalLanguagesChanged();
    void multilingualChanged();
    void translationEnabledChanged();
    void translationTargetLanguageChanged();
    void translationRecentTargetsChanged();
    void translationSourceLanguageChanged();
    void uiLanguageChanged();
    void uiLanguageNeedsRestartChanged();
    void audioInputModeChanged();
    void inputDeviceUIDChanged();
    void priorityDeviceUIDsChanged();
    void transcriptRetentionChanged();
    void fieldContextEnabledChanged();
    void recorderStyleChanged();
    void liveTextPreviewChanged();
    void statusLabelModeChanged();
    void statusLabelDelayChanged();
    void horizontalCloseCollapseChanged();
    void maxLiveTextHeightChanged();
    void scrollFadeHeightChanged();
    void restoreClipboardAfterPasteChanged();
    void clipboardRestoreDelayChanged();
    void forceWelcomeBannerChanged();
    void testerShowLiveAnnouncementsChanged();
    void testerHistoryDetailsChanged();
    void historyFullTextChanged();
    void testerShadowCompareChanged();
    void testerKeepEngineMarksChanged();
    void testerAnchorFocusReturnChanged();
    void testerSttEngineChanged();
    void testerEntitledChanged();
    void testerViewAsUserChanged();
    void testerUIActiveChanged();

private:
    void load();
    void loadShortcuts();
    void loadLanguages();
    DictationShortcut resolveShortcut(const QString& key, const DictationShortcut& fallback,
                                      DictationShortcut::Slot slot,
                                      const std::vector<ShortcutEntry>& existing);
    void handleAuthDidClear(const QVariantMap& userInfo);
    void receiveTesterEntitlement(bool entitled);
    void combineTesterInputs();

    template <class T> bool publish(T& field, const T& value, void (SettingsStore::*changed)()) {
        if (field == value)
            return false;
        Q_EMIT willChange();
        field = value;
        Q_EMIT(this->*changed)();
        return true;
    }
    void write(const QString& key, bool value);
    void write(const QString& key, double value);
    void write(const QString& key, const QString& value);
    void write(const QString& key, const QStringList& value);

    UserDefaults& defaults_;
    LanguageEnvironment languages_;

    DictationShortcut primaryShortcut_{};
    TriggerMode triggerMode_{};
    std::optional<DictationShortcut> secondaryShortcut_{};
    std::optional<DictationShortcut> quickDictionaryShortcut_{};
    DictationShortcut assistantShortcut_{};
    DictationShortcut agentShortcut_{};
    DictationShortcut translationShortcut_{};
    DictationShortcut anchorShortcut_{};
    DictationShortcut nextFieldShortcut_{};
    DictationShortcut previousFieldShortcut_{};
    zv::ModuleMode moduleMode_{};
    zv::ContextSelection selectedContext_{};
    EnhancementLevel enhancementLevel_{};
    QSet<QString> disabledCommands_{};
    bool lowercaseOutput_{};
    bool removeFillerWords_{};
    QStringList fillerWords_{};
    bool spaceAfterInsert_{};
    bool autoDictionaryLearning_{};
    bool dictationStartSound_{};
    DiktatKlang diktatKlang_{};
    bool voiceEditCommands_{};
    bool directOutput_{};
    bool pauseOtherAudioWhileDictating_{};
    NotificationPosition notificationPosition_{};
    bool appContextDetection_{};
    zv::StyleValues styleValues_{};
    bool agentModusAktiv_{};
    bool agentFertigMitteilungen_{};
    bool agentFreisprechen_{};
    AgentVorleseUmfang agentVorleseUmfang_{};
    AgentHoerPause agentHoerPause_{};
    AgentHoerWartezeit agentHoerWartezeit_{};
    AgentBedenkzeit agentBedenkzeit_{};
    AgentStimme agentStimme_{};
    bool agentPanelFolgtSpaces_{};
    bool agentAutoPause_{};
    bool speechMikeEnabled_{};
    bool speechMikeMicRouting_{};
    zv::ModuleRetentionMap moduleRetention_{};
    QStringList quickTriggers_{};
    QStringList dialogTriggers_{};
    QString mainLanguage_{};
    QStringList additionalLanguages_{};
    bool multilingual_{};
    bool translationEnabled_{};
    QString translationTargetLanguage_{};
    QStringList translationRecentTargets_{};
    QString translationSourceLanguage_{};
    AppUILanguage uiLanguage_{};
    bool uiLanguageNeedsRestart_{};
    AudioInputMode audioInputMode_{};
    std::optional<QString> inputDeviceUID_{};
    QStringList priorityDeviceUIDs_{};
    HistoryRetention transcriptRetention_{};
    bool fieldContextEnabled_{};
    RecorderStyle recorderStyle_{};
    bool liveTextPreview_{};
    StatusLabelMode statusLabelMode_{};
    double statusLabelDelay_{};
    bool horizontalCloseCollapse_{};
    double maxLiveTextHeight_{};
    double scrollFadeHeight_{};
    bool restoreClipboardAfterPaste_{};
    double clipboardRestoreDelay_{};
    bool forceWelcomeBanner_{};
    bool testerShowLiveAnnouncements_{};
    bool testerHistoryDetails_{};
    bool historyFullText_{};
    bool testerShadowCompare_{};
    bool testerKeepEngineMarks_{};
    bool testerAnchorFocusReturn_{};
    QString testerSttEngine_{};
    bool testerEntitled_{};
    bool testerViewAsUser_{};
    bool testerUIActive_{};

    std::optional<NotificationCenter::Token> authClearObserver_;
    std::optional<bool> testerByRole_, testerByAccount_, testerLastResult_;
    bool isReloadingSwitches_ = false;
    bool suppressTranslationExplicitMark_ = false;
};

} // namespace zv
