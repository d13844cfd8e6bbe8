#pragma once
// Fakes of the dictation pipeline's seams, one per peer: each has a hook per member, named as the
// controller's own callback was; an unset hook answers as the unavailable peer. `SeamFakes` holds
// one of each and hands them to a controller.

#include "UnavailableControllerPeers.h"
#include "controller/DictationPipeline.h"
#include "session/DictationSession.h"

#include <functional>

namespace zv::test {

// NoticeSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeNotice : UnavailableNotice {
    struct Hooks {
        std::function<void(const NotificationEvent&)> postNotice;
        std::function<void(const QString&)> resolveNoticeKind;
        std::function<void()> resetNoticeActions;
        std::function<void(const std::optional<QUuid>&)> noticeDictationReset;
        std::function<void(const std::optional<QUuid>&)> noticeDictationEnded;
        std::function<bool()> hasUnconfirmedInsertNotice;
        std::function<bool(const QUuid&, NotificationRootCause)> hasNotice;
        std::function<void(const QUuid&)> dismissNotice;
        std::function<quint64()> noticeRevision;
        std::function<void(quint64)> clearConnectionNotices;
        std::function<void()> resolveOfflineNotices;
        std::function<void(const APIError&, const QString&)> handleExpiredSignIn;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    void post(const NotificationEvent& event) override {
        if (on.postNotice)
            return on.postNotice(event);
        UnavailableNotice::post(event);
    }
    void resolveKind(const QString& kindKey) override {
        if (on.resolveNoticeKind)
            return on.resolveNoticeKind(kindKey);
        UnavailableNotice::resolveKind(kindKey);
    }
    void resetActions() override {
        if (on.resetNoticeActions)
            return on.resetNoticeActions();
        UnavailableNotice::resetActions();
    }
    void dictationReset(const std::optional<QUuid>& dictationID) override {
        if (on.noticeDictationReset)
            return on.noticeDictationReset(dictationID);
        UnavailableNotice::dictationReset(dictationID);
    }
    void dictationEnded(const std::optional<QUuid>& dictationID) override {
        if (on.noticeDictationEnded)
            return on.noticeDictationEnded(dictationID);
        UnavailableNotice::dictationEnded(dictationID);
    }
    bool hasUnconfirmedInsert() const override {
        return on.hasUnconfirmedInsertNotice ? on.hasUnconfirmedInsertNotice()
                                             : UnavailableNotice::hasUnconfirmedInsert();
    }
    bool has(const QUuid& dictationID, NotificationRootCause cause) const override {
        return on.hasNotice ? on.hasNotice(dictationID, cause) : UnavailableNotice::has(dictationID, cause);
    }
    void dismiss(const QUuid& id) override {
        if (on.dismissNotice)
            return on.dismissNotice(id);
        UnavailableNotice::dismiss(id);
    }
    quint64 revision() const override {
        return on.noticeRevision ? on.noticeRevision() : UnavailableNotice::revision();
    }
    void clearConnectionNotices(quint64 revision) override {
        if (on.clearConnectionNotices)
            return on.clearConnectionNotices(revision);
        UnavailableNotice::clearConnectionNotices(revision);
    }
    void resolveOffline() override {
        if (on.resolveOfflineNotices)
            return on.resolveOfflineNotices();
        UnavailableNotice::resolveOffline();
    }
    void expiredSignIn(const APIError& error, const QString& text) override {
        if (on.handleExpiredSignIn)
            return on.handleExpiredSignIn(error, text);
        UnavailableNotice::expiredSignIn(error, text);
    }
};

// PanelSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakePanel : UnavailablePanels {
    struct Hooks {
        std::function<void()> showRecorder;
        std::function<void()> hideRecorder;
        std::function<void()> showLivePill;
        std::function<void()> hideLivePill;
        std::function<bool()> livePillVisible;
        std::function<bool()> ownPanelIsKey;
        std::function<bool()> ownInputPanelVisible;
        std::function<double()> cursorPanelReservedHeight;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    void showRecorder() override {
        if (on.showRecorder)
            return on.showRecorder();
        UnavailablePanels::showRecorder();
    }
    void hideRecorder() override {
        if (on.hideRecorder)
            return on.hideRecorder();
        UnavailablePanels::hideRecorder();
    }
    void showLivePill() override {
        if (on.showLivePill)
            return on.showLivePill();
        UnavailablePanels::showLivePill();
    }
    void hideLivePill() override {
        if (on.hideLivePill)
            return on.hideLivePill();
        UnavailablePanels::hideLivePill();
    }
    bool livePillVisible() const override {
        return on.livePillVisible ? on.livePillVisible() : UnavailablePanels::livePillVisible();
    }
    bool ownPanelIsKey() const override {
        return on.ownPanelIsKey ? on.ownPanelIsKey() : UnavailablePanels::ownPanelIsKey();
    }
    bool ownInputPanelVisible() const override {
        return on.ownInputPanelVisible ? on.ownInputPanelVisible()
                                       : UnavailablePanels::ownInputPanelVisible();
    }
    double cursorPanelReservedHeight() const override {
        return on.cursorPanelReservedHeight ? on.cursorPanelReservedHeight()
                                            : UnavailablePanels::cursorPanelReservedHeight();
    }
};

// FormPanelSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeForms : UnavailableForms {
    struct Hooks {
        std::function<void()> showQuickDictionary;
        std::function<void()> closeQuickDictionaryPanel;
        std::function<bool()> quickDictionaryPanelVisible;
        std::function<void(FeedbackContext)> showFeedbackPanel;
        std::function<void()> hideFeedbackPanel;
        std::function<bool()> feedbackPanelVisible;
    };
    Hooks on;

    void showQuickDictionary() override {
        if (on.showQuickDictionary)
            on.showQuickDictionary();
    }
    void closeQuickDictionary() override {
        if (on.closeQuickDictionaryPanel)
            on.closeQuickDictionaryPanel();
    }
    bool quickDictionaryVisible() const override {
        return on.quickDictionaryPanelVisible ? on.quickDictionaryPanelVisible() : false;
    }
    void showFeedback(FeedbackContext context) override {
        if (on.showFeedbackPanel)
            on.showFeedbackPanel(context);
    }
    void hideFeedback() override {
        if (on.hideFeedbackPanel)
            on.hideFeedbackPanel();
    }
    bool feedbackVisible() const override {
        return on.feedbackPanelVisible ? on.feedbackPanelVisible() : false;
    }
};

// AssistantSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeAssistant : UnavailableAssistant {
    struct Hooks {
        std::function<bool()> isAnswerInputFocused;
        std::function<void(const QString&, const QString&, const std::optional<QString>&, Done)>
            respondToRequest;
        std::function<void(const QString&, const QString&, const std::optional<QString>&, Done)> askInPanel;
        std::function<void(const QString&)> presentDictatedAnswer;
        std::function<std::optional<AssistantReplacement>(const QString&)> takePendingReplace;
        std::function<std::optional<AssistantReplacement>()> pendingReplace;
        std::function<bool(const AssistantReplacement&)> deliverAnswer;
        std::function<void(const AssistantReplacement&)> withdrawFallbackPanel;
        std::function<void(const AssistantReplacement&)> confirmCursorPaste;
        std::function<AnswerLiveDictation()> answerLiveDictation;
        std::function<void(AnswerLiveDictation)> setAnswerLiveDictation;
        std::function<void()> attachPanelLiveMeter;
        std::function<bool()> answerPanelExists;
        std::function<bool()> answerPanelHasContent;
        std::function<void()> hideAnswerPanel;
        std::function<void(CursorBadge)> setCursorBadge;
        std::function<void(bool)> endCursorSession;
        std::function<bool()> endAssistantCaptureStage;
        std::function<void()> clearAnswerTransientState;
        std::function<void()> resetStageFlags;
        std::function<void(const QString&)> appendToQuestion;
        std::function<void(bool)> endLiveDictation;
        std::function<void()> resetAssistantConversation;
        std::function<void()> clearAnswerDraft;
        std::function<bool()> hasCursorRequest;
        std::function<void(bool)> captureCursorRequest;
        std::function<bool()> answerPanelOpen;
        std::function<bool()> answerPanelOpenedByCapture;
        std::function<bool()> conversationHasSpecialtyContext;
        std::function<bool(bool)> openCursorStage;
        std::function<bool(bool)> openCursorPanelStage;
        std::function<bool(bool)> restartCursorStageAtScreen;
        std::function<void(bool)> handOverCursorQuestionToPanel;
        std::function<void()> cancelAssistant;
        std::function<void()> cancelCursorRequestFetch;
        std::function<std::optional<QString>()> readSelectedText;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    bool isAnswerInputFocused() const override {
        return on.isAnswerInputFocused ? on.isAnswerInputFocused()
                                       : UnavailableAssistant::isAnswerInputFocused();
    }
    void respondToRequest(const QString& question, const QString& token,
                          const std::optional<QString>& moduleSlug, Done done) override {
        if (on.respondToRequest)
            return on.respondToRequest(question, token, moduleSlug, done);
        UnavailableAssistant::respondToRequest(question, token, moduleSlug, done);
    }
    void askInPanel(const QString& question, const QString& token, const std::optional<QString>& moduleSlug,
                    Done done) override {
        if (on.askInPanel)
            return on.askInPanel(question, token, moduleSlug, done);
        UnavailableAssistant::askInPanel(question, token, moduleSlug, done);
    }
    void presentDictatedAnswer(const QString& answer) override {
        if (on.presentDictatedAnswer)
            return on.presentDictatedAnswer(answer);
        UnavailableAssistant::presentDictatedAnswer(answer);
    }
    std::optional<AssistantReplacement> takePendingReplace(const QString& text) override {
        return on.takePendingReplace ? on.takePendingReplace(text)
                                     : UnavailableAssistant::takePendingReplace(text);
    }
    std::optional<AssistantReplacement> pendingReplace() const override {
        return on.pendingReplace ? on.pendingReplace() : UnavailableAssistant::pendingReplace();
    }
    bool deliverAnswer(const AssistantReplacement& replacement) override {
        return on.deliverAnswer ? on.deliverAnswer(replacement)
                                : UnavailableAssistant::deliverAnswer(replacement);
    }
    void withdrawFallbackPanel(const AssistantReplacement& replacement) override {
        if (on.withdrawFallbackPanel)
            return on.withdrawFallbackPanel(replacement);
        UnavailableAssistant::withdrawFallbackPanel(replacement);
    }
    void confirmCursorPaste(const AssistantReplacement& replacement) override {
        if (on.confirmCursorPaste)
            return on.confirmCursorPaste(replacement);
        UnavailableAssistant::confirmCursorPaste(replacement);
    }
    std::optional<AnswerLiveDictation> answerLiveDictation() const override {
        return on.answerLiveDictation ? std::optional(on.answerLiveDictation()) : std::nullopt;
    }
    void setAnswerLiveDictation(AnswerLiveDictation state) override {
        if (on.setAnswerLiveDictation)
            return on.setAnswerLiveDictation(state);
        UnavailableAssistant::setAnswerLiveDictation(state);
    }
    void attachPanelLiveMeter() override {
        if (on.attachPanelLiveMeter)
            on.attachPanelLiveMeter();
    }
    bool answerPanelExists() const override {
        return on.answerPanelExists ? on.answerPanelExists() : UnavailableAssistant::answerPanelExists();
    }
    std::optional<bool> answerPanelHasContent() const override {
        return on.answerPanelHasContent ? std::optional(on.answerPanelHasContent()) : std::nullopt;
    }
    void hideAnswerPanel() override {
        if (on.hideAnswerPanel)
            return on.hideAnswerPanel();
        UnavailableAssistant::hideAnswerPanel();
    }
    void setCursorBadge(CursorBadge badge) override {
        if (on.setCursorBadge)
            return on.setCursorBadge(badge);
        UnavailableAssistant::setCursorBadge(badge);
    }
    void endCursorSession(bool waitForPaste) override {
        if (on.endCursorSession)
            return on.endCursorSession(waitForPaste);
        UnavailableAssistant::endCursorSession(waitForPaste);
    }
    bool endCaptureStage() override {
        return on.endAssistantCaptureStage ? on.endAssistantCaptureStage()
                                           : UnavailableAssistant::endCaptureStage();
    }
    void clearTransientState() override {
        if (on.clearAnswerTransientState)
            return on.clearAnswerTransientState();
        UnavailableAssistant::clearTransientState();
    }
    void resetStageFlags() override {
        if (on.resetStageFlags)
            return on.resetStageFlags();
        UnavailableAssistant::resetStageFlags();
    }
    bool appendToQuestion(const QString& text) override {
        if (!on.appendToQuestion)
            return false;
        on.appendToQuestion(text);
        return true;
    }
    void endLiveDictation(bool followUp) override {
        if (on.endLiveDictation)
            return on.endLiveDictation(followUp);
        UnavailableAssistant::endLiveDictation(followUp);
    }
    void resetConversation() override {
        if (on.resetAssistantConversation)
            return on.resetAssistantConversation();
        UnavailableAssistant::resetConversation();
    }
    void clearAnswerDraft() override {
        if (on.clearAnswerDraft)
            return on.clearAnswerDraft();
        UnavailableAssistant::clearAnswerDraft();
    }
    bool hasCursorRequest() const override {
        return on.hasCursorRequest ? on.hasCursorRequest() : UnavailableAssistant::hasCursorRequest();
    }
    void captureCursorRequest(bool fieldContextAllowed) override {
        if (on.captureCursorRequest)
            return on.captureCursorRequest(fieldContextAllowed);
        UnavailableAssistant::captureCursorRequest(fieldContextAllowed);
    }
    bool answerPanelOpen() const override {
        return on.answerPanelOpen ? on.answerPanelOpen() : UnavailableAssistant::answerPanelOpen();
    }
    bool answerPanelOpenedByCapture() const override {
        return on.answerPanelOpenedByCapture ? on.answerPanelOpenedByCapture()
                                             : UnavailableAssistant::answerPanelOpenedByCapture();
    }
    bool conversationHasSpecialtyContext() const override {
        return on.conversationHasSpecialtyContext ? on.conversationHasSpecialtyContext()
                                                  : UnavailableAssistant::conversationHasSpecialtyContext();
    }
    bool openCursorStage(bool listening) override {
        return on.openCursorStage ? on.openCursorStage(listening)
                                  : UnavailableAssistant::openCursorStage(listening);
    }
    bool openCursorPanelStage(bool listening) override {
        return on.openCursorPanelStage ? on.openCursorPanelStage(listening)
                                       : UnavailableAssistant::openCursorPanelStage(listening);
    }
    bool restartCursorStageAtScreen(bool listening) override {
        return on.restartCursorStageAtScreen ? on.restartCursorStageAtScreen(listening)
                                             : UnavailableAssistant::restartCursorStageAtScreen(listening);
    }
    void handOverCursorQuestionToPanel(bool listening) override {
        if (on.handOverCursorQuestionToPanel)
            on.handOverCursorQuestionToPanel(listening);
    }
    void cancel() override {
        if (on.cancelAssistant)
            return on.cancelAssistant();
        UnavailableAssistant::cancel();
    }
    void cancelCursorRequestFetch() override {
        if (on.cancelCursorRequestFetch)
            return on.cancelCursorRequestFetch();
        UnavailableAssistant::cancelCursorRequestFetch();
    }
    std::optional<QString> readSelectedText() const override {
        return on.readSelectedText ? on.readSelectedText() : UnavailableAssistant::readSelectedText();
    }
};

// DictionarySeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeDictionary : UnavailableDictionary {
    struct Hooks {
        std::function<void(const QString&, std::int64_t, const QString&, const QString&)> beginLearning;
        std::function<std::optional<QString>()> learningObservationID;
        std::function<void(const QString&)> closeLearning;
        std::function<void(const QString&, std::int64_t, const QString&, const QString&)> beginAutoDictionary;
        std::function<void()> cancelAutoDictionary;
        std::function<void()> resetDictionaryLearning;
        std::function<void(bool, bool)> autoDictionaryUserActivity;
        std::function<void(const QString&)> closeAutoDictionaryObservation;
        std::function<QStringList()> enabledReplacements;
        std::function<QStringList()> periodAbbreviationRules;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    void beginLearning(const QString& text, std::int64_t pid, const QString& dictationID,
                       const QString& language) override {
        if (on.beginLearning)
            return on.beginLearning(text, pid, dictationID, language);
        UnavailableDictionary::beginLearning(text, pid, dictationID, language);
    }
    std::optional<QString> learningObservationID() const override {
        return on.learningObservationID ? on.learningObservationID()
                                        : UnavailableDictionary::learningObservationID();
    }
    void closeLearning(const QString& reason) override {
        if (on.closeLearning)
            return on.closeLearning(reason);
        UnavailableDictionary::closeLearning(reason);
    }
    void beginAutoDictionary(const QString& text, std::int64_t pid, const QString& dictationID,
                             const QString& language) override {
        if (on.beginAutoDictionary)
            return on.beginAutoDictionary(text, pid, dictationID, language);
        UnavailableDictionary::beginAutoDictionary(text, pid, dictationID, language);
    }
    void cancelAutoDictionary() override {
        if (on.cancelAutoDictionary)
            return on.cancelAutoDictionary();
        UnavailableDictionary::cancelAutoDictionary();
    }
    void resetLearning() override {
        if (on.resetDictionaryLearning)
            return on.resetDictionaryLearning();
        UnavailableDictionary::resetLearning();
    }
    void userActivity(bool editingKey, bool plainReturn) override {
        if (on.autoDictionaryUserActivity)
            return on.autoDictionaryUserActivity(editingKey, plainReturn);
        UnavailableDictionary::userActivity(editingKey, plainReturn);
    }
    void closeObservation(const QString& reason) override {
        if (on.closeAutoDictionaryObservation)
            return on.closeAutoDictionaryObservation(reason);
        UnavailableDictionary::closeObservation(reason);
    }
    QStringList enabledReplacements() const override {
        return on.enabledReplacements ? on.enabledReplacements()
                                      : UnavailableDictionary::enabledReplacements();
    }
    QStringList periodAbbreviationRules() const override {
        return on.periodAbbreviationRules ? on.periodAbbreviationRules()
                                          : UnavailableDictionary::periodAbbreviationRules();
    }
};

// TextModuleSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeTextModule : UnavailableTextModules {
    struct Hooks {
        std::function<bool()> textModulesUsable;
        std::function<bool()> textModulesReady;
        std::function<std::optional<TextModuleCommand>(const QString&, const std::optional<QString>&,
                                                       const QString&)>
            textModuleMatcher;
        std::function<void()> advanceTextModuleGeneration;
        std::function<void(const QUuid&, WallTime)> recordTextModuleUse;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    bool usable() const override {
        return on.textModulesUsable ? on.textModulesUsable() : UnavailableTextModules::usable();
    }
    bool ready() const override {
        return on.textModulesReady ? on.textModulesReady() : UnavailableTextModules::ready();
    }
    std::optional<TextModuleCommand> match(const QString& text, const std::optional<QString>& before,
                                           const QString& language) const override {
        return on.textModuleMatcher ? on.textModuleMatcher(text, before, language)
                                    : UnavailableTextModules::match(text, before, language);
    }
    void advanceGeneration() override {
        if (on.advanceTextModuleGeneration)
            return on.advanceTextModuleGeneration();
        UnavailableTextModules::advanceGeneration();
    }
    void recordUse(const QUuid& moduleID, WallTime usedAt) override {
        if (on.recordTextModuleUse)
            return on.recordTextModuleUse(moduleID, usedAt);
        UnavailableTextModules::recordUse(moduleID, usedAt);
    }
};

// AgentModeSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeAgentMode : UnavailableAgentMode {
    struct Hooks {
        std::function<bool()> agentModeActive;
        std::function<bool()> agentPanelTakesSpeechKey;
        std::function<void()> openAgentPanel;
        std::function<void()> flushPendingAgentCapture;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    bool active() const override {
        return on.agentModeActive ? on.agentModeActive() : UnavailableAgentMode::active();
    }
    bool panelTakesSpeechKey() override {
        return on.agentPanelTakesSpeechKey ? on.agentPanelTakesSpeechKey()
                                           : UnavailableAgentMode::panelTakesSpeechKey();
    }
    void openPanel() override {
        if (on.openAgentPanel)
            return on.openAgentPanel();
        UnavailableAgentMode::openPanel();
    }
    void flushPendingCapture() override {
        if (on.flushPendingAgentCapture)
            return on.flushPendingAgentCapture();
        UnavailableAgentMode::flushPendingCapture();
    }
};

// FrontAppSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeFrontApp : UnavailableFrontApp {
    struct Hooks {
        std::function<std::optional<RunningApplication>()> frontmostOtherApplication;
        std::function<std::optional<QString>(const QString&, const std::optional<QString>&)>
            contextKeyForApplication;
        std::function<std::optional<QString>(const RunningApplication&)> contextCategoryOf;
        std::function<std::optional<QString>(const RunningApplication&)> browserPageHost;
        std::function<std::optional<EditOverrideRule>(const QString&, const std::optional<QString>&)>
            editOverrideRule;
        std::function<void()> prewarmContext;
        std::function<void()> releaseContextWarmup;
        std::function<void()> restoreWokenApps;
        std::function<bool()> applicationActive;
        std::function<UserInputSnapshot()> inputSnapshot;
        std::function<DictationConfig::Inputs()> dictationInputs;
        std::function<bool()> relaunchApp;
        std::function<void()> openMicrophonePrivacySettings;
        std::function<void()> openAccessibilityPrivacySettings;
        std::function<void(const QString&)> showSafariExtensionPreferences;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    std::optional<RunningApplication> frontmostOther() const override {
        return on.frontmostOtherApplication ? on.frontmostOtherApplication()
                                            : UnavailableFrontApp::frontmostOther();
    }
    std::optional<QString> contextKey(const QString& bundleID,
                                      const std::optional<QString>& host) const override {
        return on.contextKeyForApplication ? on.contextKeyForApplication(bundleID, host)
                                           : UnavailableFrontApp::contextKey(bundleID, host);
    }
    std::shared_ptr<const ContextCategoryRead> contextCategoryReader() const override {
        struct HookRead final : ContextCategoryRead {
            std::function<std::optional<QString>(const RunningApplication&)> read;
            std::optional<QString> categoryOf(const RunningApplication& app) const override {
                return read(app);
            }
        };
        if (!on.contextCategoryOf)
            return nullptr;
        auto reader = std::make_shared<HookRead>();
        reader->read = on.contextCategoryOf;
        return reader;
    }
    std::optional<QString> pageHost(const RunningApplication& app) const override {
        return on.browserPageHost ? on.browserPageHost(app) : UnavailableFrontApp::pageHost(app);
    }
    std::optional<EditOverrideRule> editOverride(const QString& bundleID,
                                                 const std::optional<QString>& host) const override {
        return on.editOverrideRule ? on.editOverrideRule(bundleID, host)
                                   : UnavailableFrontApp::editOverride(bundleID, host);
    }
    void prewarmContext() override {
        if (on.prewarmContext)
            return on.prewarmContext();
        UnavailableFrontApp::prewarmContext();
    }
    void releaseContextWarmup() override {
        if (on.releaseContextWarmup)
            return on.releaseContextWarmup();
        UnavailableFrontApp::releaseContextWarmup();
    }
    void restoreWokenApps() override {
        if (on.restoreWokenApps)
            return on.restoreWokenApps();
        UnavailableFrontApp::restoreWokenApps();
    }
    bool applicationActive() const override {
        return on.applicationActive ? on.applicationActive() : UnavailableFrontApp::applicationActive();
    }
    std::optional<UserInputSnapshot> inputSnapshot() const override {
        return on.inputSnapshot ? std::optional(on.inputSnapshot()) : std::nullopt;
    }
    std::optional<DictationConfig::Inputs> dictationInputs() const override {
        return on.dictationInputs ? std::optional(on.dictationInputs()) : std::nullopt;
    }
    bool relaunchApp() override {
        return on.relaunchApp ? on.relaunchApp() : UnavailableFrontApp::relaunchApp();
    }
    void openMicrophonePrivacySettings() override {
        if (on.openMicrophonePrivacySettings)
            return on.openMicrophonePrivacySettings();
        UnavailableFrontApp::openMicrophonePrivacySettings();
    }
    void openAccessibilityPrivacySettings() override {
        if (on.openAccessibilityPrivacySettings)
            return on.openAccessibilityPrivacySettings();
        UnavailableFrontApp::openAccessibilityPrivacySettings();
    }
    void showSafariExtensionPreferences(const QString& extensionIdentifier) override {
        if (on.showSafariExtensionPreferences)
            return on.showSafariExtensionPreferences(extensionIdentifier);
        UnavailableFrontApp::showSafariExtensionPreferences(extensionIdentifier);
    }
};

// AudioSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeAudio : UnavailableAudio {
    struct Hooks {
        std::function<void()> warmUpAudio;
        std::function<bool()> outputMuteInForce;
        std::function<void()> restoreOutput;
        std::function<void()> muteOutput;
        std::function<void(const QString&)> healPendingUnmutes;
        std::function<bool()> otherAudioCanBeSilenced;
        std::function<bool()> otherAudioMutesOutput;
        std::function<void()> muteOtherOutput;
        std::function<bool(const std::optional<QString>&)> captureOrderKnown;
        std::function<bool()> otherAudioMuted;
        std::function<void()> otherAudioRestoreOutput;
        std::function<void()> restoreOtherAudioOutput;
        std::function<bool()> outputMutedForDictation;
        std::function<bool()> isDefaultOutputWireless;
        std::function<bool()> isDefaultOutputRunning;
        std::function<QString()> outputRouteLabel;
        std::function<std::optional<double>()> playStartTone;
        std::function<void()> playEndToneSound;
        std::function<void()> playRefusalSoundEffect;
        std::function<void()> playRefusalSoundFromStart;
        std::function<std::optional<bool>()> isLidOpen;
        std::function<ClamshellAnswer(const std::optional<QString>&, std::optional<bool>)> resolveClamshell;
        std::function<QStringList()> connectedInputDeviceUIDs;
        std::function<DeviceMicMatch(const DictationDeviceProduct&)> matchDictationMic;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    void warmUp() override {
        if (on.warmUpAudio)
            return on.warmUpAudio();
        UnavailableAudio::warmUp();
    }
    bool outputMuteInForce() const override {
        return on.outputMuteInForce ? on.outputMuteInForce() : UnavailableAudio::outputMuteInForce();
    }
    void restoreOutput() override {
        if (on.restoreOutput)
            return on.restoreOutput();
        UnavailableAudio::restoreOutput();
    }
    void muteOutput() override {
        if (on.muteOutput)
            return on.muteOutput();
        UnavailableAudio::muteOutput();
    }
    void healPendingUnmutes(const QString& path) override {
        if (on.healPendingUnmutes)
            on.healPendingUnmutes(path);
    }
    bool otherAudioCanBeSilenced() const override {
        return on.otherAudioCanBeSilenced ? on.otherAudioCanBeSilenced()
                                          : UnavailableAudio::otherAudioCanBeSilenced();
    }
    bool otherAudioMutesOutput() const override {
        return on.otherAudioMutesOutput ? on.otherAudioMutesOutput()
                                        : UnavailableAudio::otherAudioMutesOutput();
    }
    void muteOtherOutput() override {
        if (on.muteOtherOutput)
            return on.muteOtherOutput();
        UnavailableAudio::muteOtherOutput();
    }
    bool captureOrderKnown(const std::optional<QString>& inputDevice) const override {
        return on.captureOrderKnown ? on.captureOrderKnown(inputDevice)
                                    : UnavailableAudio::captureOrderKnown(inputDevice);
    }
    bool otherAudioMuted() const override {
        return on.otherAudioMuted ? on.otherAudioMuted() : UnavailableAudio::otherAudioMuted();
    }
    void restoreOtherAudio() override {
        if (on.otherAudioRestoreOutput)
            return on.otherAudioRestoreOutput();
        UnavailableAudio::restoreOtherAudio();
    }
    void resumeOtherAudio() override {
        if (on.restoreOtherAudioOutput)
            return on.restoreOtherAudioOutput();
        UnavailableAudio::resumeOtherAudio();
    }
    bool outputMutedForDictation() const override {
        return on.outputMutedForDictation ? on.outputMutedForDictation()
                                          : UnavailableAudio::outputMutedForDictation();
    }
    bool isDefaultOutputWireless() const override {
        return on.isDefaultOutputWireless ? on.isDefaultOutputWireless()
                                          : UnavailableAudio::isDefaultOutputWireless();
    }
    bool isDefaultOutputRunning() const override {
        return on.isDefaultOutputRunning ? on.isDefaultOutputRunning()
                                         : UnavailableAudio::isDefaultOutputRunning();
    }
    QString outputRouteLabel() const override {
        return on.outputRouteLabel ? on.outputRouteLabel() : UnavailableAudio::outputRouteLabel();
    }
    std::optional<double> playStartTone() override {
        return on.playStartTone ? on.playStartTone() : UnavailableAudio::playStartTone();
    }
    void playEndTone() override {
        if (on.playEndToneSound)
            return on.playEndToneSound();
        UnavailableAudio::playEndTone();
    }
    void playRefusalSound() override {
        if (on.playRefusalSoundEffect)
            return on.playRefusalSoundEffect();
        UnavailableAudio::playRefusalSound();
    }
    void playRefusalSoundFromStart() override {
        if (on.playRefusalSoundFromStart)
            return on.playRefusalSoundFromStart();
        UnavailableAudio::playRefusalSoundFromStart();
    }
    std::optional<bool> isLidOpen() const override {
        return on.isLidOpen ? on.isLidOpen() : UnavailableAudio::isLidOpen();
    }
    ClamshellAnswer resolveClamshell(const std::optional<QString>& preferredUID,
                                     std::optional<bool> lidOpen) const override {
        return on.resolveClamshell ? on.resolveClamshell(preferredUID, lidOpen)
                                   : UnavailableAudio::resolveClamshell(preferredUID, lidOpen);
    }
    QStringList connectedInputDeviceUIDs() const override {
        return on.connectedInputDeviceUIDs ? on.connectedInputDeviceUIDs()
                                           : UnavailableAudio::connectedInputDeviceUIDs();
    }
    DeviceMicMatch matchDictationMic(const DictationDeviceProduct& product) const override {
        return on.matchDictationMic ? on.matchDictationMic(product)
                                    : UnavailableAudio::matchDictationMic(product);
    }
};

// TelemetrySeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeTelemetry : UnavailableTelemetry {
    struct Hooks {
        std::function<void(const TelemetryEvent&)> recordTelemetry;
        std::function<void(TelemetryCounter)> countTelemetry;
        std::function<void(TelemetryEvent::FieldNavResult, std::optional<bool>, bool, int)>
            recordFieldNavFailed;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    void record(const TelemetryEvent& event) override {
        if (on.recordTelemetry)
            return on.recordTelemetry(event);
        UnavailableTelemetry::record(event);
    }
    bool count(TelemetryCounter counter) override {
        if (!on.countTelemetry)
            return false;
        on.countTelemetry(counter);
        return true;
    }
    bool fieldNavFailed(TelemetryEvent::FieldNavResult result, std::optional<bool> restored, bool forward,
                        int strokes) override {
        if (!on.recordFieldNavFailed)
            return false;
        on.recordFieldNavFailed(result, restored, forward, strokes);
        return true;
    }
};

// NavigationSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeNavigation : UnavailableNavigation {
    struct Hooks {
        std::function<void()> onShowAccount;
        std::function<void()> onShowHistory;
        std::function<void()> onShowTranslation;
        std::function<void(const QString&)> onShowModuleSetup;
        std::function<void()> onShowMicrophoneSettings;
        std::function<void()> quitDeviceCleanup;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    void showAccount() override {
        if (on.onShowAccount)
            return on.onShowAccount();
        UnavailableNavigation::showAccount();
    }
    void showHistory() override {
        if (on.onShowHistory)
            return on.onShowHistory();
        UnavailableNavigation::showHistory();
    }
    void showTranslation() override {
        if (on.onShowTranslation)
            return on.onShowTranslation();
        UnavailableNavigation::showTranslation();
    }
    void showModuleSetup(const QString& slug) override {
        if (on.onShowModuleSetup)
            return on.onShowModuleSetup(slug);
        UnavailableNavigation::showModuleSetup(slug);
    }
    bool showsMicrophoneSettings() const override { return bool(on.onShowMicrophoneSettings); }
    void showMicrophoneSettings() override {
        if (on.onShowMicrophoneSettings)
            return on.onShowMicrophoneSettings();
        UnavailableNavigation::showMicrophoneSettings();
    }
    void quitDeviceCleanup() override {
        if (on.quitDeviceCleanup)
            return on.quitDeviceCleanup();
        UnavailableNavigation::quitDeviceCleanup();
    }
};

// EditingSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeEditing : UnavailableEditing {
    struct Hooks {
        std::function<void(const EditCommandRequest&, const EditCommandContext&,
                           std::function<void(LiveCommandOutcome)>)>
            executeLiveEditCommand;
        std::function<void(EditCommandAction, const QStringList&, const DictationRunRecord&,
                           std::function<void(std::optional<CommandRefusal>)>)>
            reportCommandRefusal;
        std::function<void()> clearEditInsertStack;
        std::function<std::optional<OwnInsert>()> lastOwnInsert;
        std::function<void(const QString&)> recordOwnInsert;
        std::function<void()> clearOwnInsertStack;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    bool runsLiveCommands() const override { return bool(on.executeLiveEditCommand); }
    bool runsHeldCommands() const override { return bool(on.reportCommandRefusal); }
    void runLive(const EditCommandRequest& request, const EditCommandContext& context,
                 std::function<void(LiveCommandOutcome)> done) override {
        if (on.executeLiveEditCommand)
            on.executeLiveEditCommand(request, context, std::move(done));
    }
    void runHeld(EditCommandAction action, const QStringList& arguments, const DictationRunRecord& run,
                 const EditCommandContext&,
                 std::function<void(std::optional<CommandRefusal>)> answer) override {
        if (on.reportCommandRefusal)
            on.reportCommandRefusal(action, arguments, run, std::move(answer));
    }
    void clearInsertStack() override {
        if (on.clearEditInsertStack)
            on.clearEditInsertStack();
    }
    std::optional<OwnInsert> lastOwnInsert() const override {
        return on.lastOwnInsert ? on.lastOwnInsert() : std::nullopt;
    }
    void recordOwnInsert(const QString& text) override {
        if (on.recordOwnInsert)
            on.recordOwnInsert(text);
    }
    void clearOwnInsertStack() override {
        if (on.clearOwnInsertStack)
            on.clearOwnInsertStack();
    }
};

// KeyMonitorSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeKeyMonitor : UnavailableKeyMonitor {
    struct Hooks {
        std::function<void(std::int64_t, std::int32_t, double)> armReturnHold;
        std::function<void(std::int64_t, const QString&, bool)> endReturnHold;
        std::function<void(double)> writeMainBeat;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    void armReturnHold(std::int64_t generation, std::int32_t pid, double limit) override {
        if (on.armReturnHold)
            return on.armReturnHold(generation, pid, limit);
        UnavailableKeyMonitor::armReturnHold(generation, pid, limit);
    }
    void endReturnHold(std::int64_t generation, const QString& reason, bool release) override {
        if (on.endReturnHold)
            return on.endReturnHold(generation, reason, release);
        UnavailableKeyMonitor::endReturnHold(generation, reason, release);
    }
    void writeMainBeat(double uptime) override {
        if (on.writeMainBeat)
            return on.writeMainBeat(uptime);
        UnavailableKeyMonitor::writeMainBeat(uptime);
    }
};

// DictationFlowSeam with a hook per member; an unset hook answers as the unavailable peer.
// RestoreServiceSeam with a hook per member; an unset hook answers as the unavailable peer.
struct FakeRestoreService : UnavailableRestoreService {
    struct Hooks {
        std::function<void(KeptTranscription, std::function<void(RescueOutcome)>)> transcribe;
        std::function<void(CleanupRequest, std::function<void(CleanupAnswer)>)> cleanUp;
        std::function<Duration()> autoRecoveryStartDelay;
    };
    Hooks on;

    void transcribe(KeptTranscription job, Transcribed done) override {
        if (on.transcribe)
            return on.transcribe(std::move(job), std::move(done));
        UnavailableRestoreService::transcribe(std::move(job), std::move(done));
    }
    void cleanUp(CleanupRequest request, Cleaned done) override {
        if (on.cleanUp)
            return on.cleanUp(std::move(request), std::move(done));
        UnavailableRestoreService::cleanUp(std::move(request), std::move(done));
    }
    std::optional<Duration> autoRecoveryStartDelay() const override {
        return on.autoRecoveryStartDelay ? std::optional(on.autoRecoveryStartDelay())
                                         : UnavailableRestoreService::autoRecoveryStartDelay();
    }
};

struct FakeDictationFlow : UnavailableFlow {
    struct Hooks {
        std::function<void()> startTranslationDictation;
        std::function<void(const HistoryHandover&, std::function<void(bool)>)> storeHistoryRecord;
    };
    // The hooks; each one unset answers as the unavailable peer.
    Hooks on;

    bool startTranslationDictation() override {
        if (!on.startTranslationDictation)
            return false;
        on.startTranslationDictation();
        return true;
    }
    bool storeHistoryRecord(const HistoryHandover& handover, Stored done) override {
        if (!on.storeHistoryRecord)
            return false;
        on.storeHistoryRecord(handover, std::move(done));
        return true;
    }
};

struct SeamFakes {
    FakeNotice notices;
    FakePanel panels;
    FakeForms forms;
    FakeAssistant assistant;
    FakeDictionary dictionary;
    FakeTextModule textModules;
    FakeAgentMode agentMode;
    FakeFrontApp frontApp;
    FakeAudio audio;
    FakeTelemetry telemetry;
    FakeNavigation navigation;
    FakeEditing editing;
    FakeKeyMonitor keyMonitor;
    FakeDictationFlow flow;
    FakeRestoreService restore;

    ControllerSeams seams() {
        return {notices, panels,    forms,      assistant, dictionary, textModules, agentMode, frontApp,
                audio,   telemetry, navigation, editing,   keyMonitor, flow,        restore};
    }
};

} // namespace zv::test
