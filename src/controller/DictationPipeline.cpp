#include "controller/DictationPipeline.h"

#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

DictationPipeline::State::RescueParts::RescueParts(const ControllerContext& context, DictationRuns& runs,
                                                   DictationPipeline& pipeline)
    : rescue(context, runs, static_cast<RescuePipeline&>(pipeline), offers), offers(context, runs, rescue) {}

DictationPipeline::DictationPipeline(const ControllerSeams& seams, const PipelineCollaborators& collaborators)
    : state_(seams, collaborators, static_cast<const PipelineStatus&>(*this)) {
    state_.rescueParts = std::make_unique<State::RescueParts>(context_, runs_, *this);
    state_.deliveryStage = std::make_unique<DeliveryStage>(context_, runs_, recovery());
    DeliveryStage& stage = *state_.deliveryStage;
    state_.watches = std::make_unique<LifecycleWatches>(context_, runs_);
    state_.sounds = std::make_unique<DictationSounds>(context_, runs_);
    state_.agentCapture = std::make_unique<AgentVoiceCapture>(context_, runs_, *state_.sounds);
    state_.admission = std::make_unique<AdmissionStage>(
        context_, runs_, stage.anchoring(), stage.live(), stage.liveSetUp(), *state_.sounds,
        *state_.agentCapture, static_cast<AdmissionPipeline&>(*this));
    followAdmission();
    followWatches();
    state_.captureProblems = std::make_unique<CaptureProblems>(context_, runs_);
    state_.results = std::make_unique<DictationResults>(context_, runs_,
                                                        ResultPeers{stage.live(), *state_.admission,
                                                                    *state_.captureProblems, stage.progress(),
                                                                    stage.delivery(), stage.delivery()},
                                                        stage.returnHold(), rescue(), recovery());
    state_.termination = std::make_unique<TerminationCleanup>(context_, runs_);
    followTermination();
    followResults();
    followRescue();
    state_.wiring = std::make_unique<CollaboratorWiring>(context_, runs_,
                                                         WiringTargets{*state_.admission, *state_.watches,
                                                                       stage.anchoring(), *state_.results,
                                                                       rescue(), recovery(), stage.live()});
    followWiring();
    followRunWrites();

    // What the delivery stage tells the rest of the dictation. The rescue and its cards hang off
    // what it delivered.
    RescueFlow* rescue = &this->rescue();
    QObject::connect(&stage, &DeliveryStage::partlyDelivered, rescue, &RescueFlow::reportIncompleteRecording);
    QObject::connect(&stage, &DeliveryStage::rescuedTextSaved, rescue,
                     [rescue](const RescuedTextSaved& saved) {
                         rescue->followRescuePersistence(saved.audioURL, saved.persistence, saved.token,
                                                         saved.generation, saved.retain, saved.text);
                     });
    QObject::connect(&recovery(), &RecoveryOffers::textNotInserted, &stage,
                     &DeliveryStage::reportNotInserted);
    AgentVoiceCapture* agent = state_.agentCapture.get();
    QObject::connect(&stage, &DeliveryStage::agentCaptureText, agent, &AgentVoiceCapture::deliverText);
    QObject::connect(&stage, &DeliveryStage::agentCaptureActivity, agent, &AgentVoiceCapture::noteActivity);
    QObject::connect(&stage, &DeliveryStage::microphoneLive, state_.sounds.get(),
                     &DictationSounds::playReadyTone);
    QObject::connect(&stage, &DeliveryStage::captureClosed, state_.sounds.get(),
                     &DictationSounds::captureClosed);
    QObject::connect(&stage, &DeliveryStage::assistantResultShown, this,
                     &DictationPipeline::incrementAssistantResultTick);
    QObject::connect(&stage, &DeliveryStage::livePillShown, this, [this] { showLivePill(); });
    QObject::connect(&stage, &DeliveryStage::livePillHidden, this, [this] { hideLivePill(); });
    QObject::connect(&stage, &DeliveryStage::textLeftUnprocessed, this,
                     &DictationPipeline::reportTextLeftUnprocessed);
    QObject::connect(&stage, &DeliveryStage::fieldAnchorChanged, this,
                     &DictationPipeline::fieldAnchorChanged);
    QObject::connect(&stage, &DeliveryStage::chromeExtensionStateChanged, this,
                     &DictationPipeline::chromeExtensionStateChanged);
    QObject::connect(&stage, &DeliveryStage::safariExtensionStateChanged, this,
                     &DictationPipeline::safariExtensionStateChanged);
    // Refusals end in the refusal tone, a command without Accessibility in its notice.
    DictationSounds* sounds = state_.sounds.get();
    QObject::connect(&stage, &DeliveryStage::refused, sounds, &DictationSounds::playRefusalTone);
    QObject::connect(state_.captureProblems.get(), &CaptureProblems::refused, sounds,
                     &DictationSounds::playRefusalTone);
    QObject::connect(&stage, &DeliveryStage::accessibilityMissing, state_.admission.get(),
                     &AdmissionStage::reportAccessibilityMissing);
}

DictationPipeline::~DictationPipeline() = default;

void DictationPipeline::followAdmission() {
    AdmissionStage* stage = state_.admission.get();
    QObject::connect(stage, &AdmissionStage::triggerRefused, this, [this] { agentCapture().dropPending(); });
    QObject::connect(stage, &AdmissionStage::recordingShown, this,
                     &DictationPipeline::showRecordingIndicator);
    QObject::connect(stage, &AdmissionStage::streamConfigured, this,
                     &DictationPipeline::applyTelemetryContext);
    QObject::connect(stage, &AdmissionStage::captureProblem, this,
                     [this](CaptureNoticePolicy::Notice kind) { captureProblems().report(kind); });
    QObject::connect(stage, &AdmissionStage::enabledSwitched, this, &DictationPipeline::publishState);
    QObject::connect(stage, &AdmissionStage::switchedOn, this, [this] {
        watches().checkAccessibility();
        sounds().warmUpAudioOnce();
        watches().watchTapHealth(true);
        if (isConfigured() && runs_.enabled())
            recovery().startCrashRecovery();
        watches().startNetworkWatch();
    });
    QObject::connect(stage, &AdmissionStage::disableDropsWork, this, [this] {
        delivery().dropDeferredAssistantFallback();
        recovery().clearForDisable();
        rescue().resetRescueWork();
    });
    QObject::connect(stage, &AdmissionStage::disableRemovedKeyTap, this, [this] {
        watches().stopPermissionWatch();
        watches().watchTapHealth(false);
    });
    QObject::connect(stage, &AdmissionStage::disableClearsScreens, this, [this] {
        delivery().cancelRecorderHide();
        seams().panels.hideRecorder();
        hideLivePill();
        seams().forms.closeQuickDictionary();
        seams().forms.hideFeedback();
        state_.lifecycle.feedbackPrompt = FeedbackPromptPolicy{};
    });
    QObject::connect(stage, &AdmissionStage::switchedOff, this, [this] { setNeedsAccessibility(false); });
}

void DictationPipeline::followWatches() {
    LifecycleWatches* watches = state_.watches.get();
    QObject::connect(watches, &LifecycleWatches::accessibilityNeeded, this,
                     &DictationPipeline::setNeedsAccessibility);
    QObject::connect(watches, &LifecycleWatches::keyDictationEnds, this,
                     [this] { handleHoldKeyRelease(false); });
    QObject::connect(watches, &LifecycleWatches::networkAvailabilityChanged, this,
                     &DictationPipeline::handleNetworkAvailability);
}

void DictationPipeline::followWiring() {
    CollaboratorWiring* wiring = state_.wiring.get();
    // Direct, as the wiring called the controller before: the user's activity arrives on the
    // executor's thread.
    constexpr auto direct = Qt::DirectConnection;
    QObject::connect(wiring, &CollaboratorWiring::terminating, this, &DictationPipeline::handleWillTerminate,
                     direct);
    QObject::connect(wiring, &CollaboratorWiring::stateChanged, this, &DictationPipeline::publishState,
                     direct);
    QObject::connect(wiring, &CollaboratorWiring::phaseChanged, this, &DictationPipeline::handlePhaseChange,
                     direct);
    QObject::connect(wiring, &CollaboratorWiring::streamDetached, this,
                     &DictationPipeline::handleStreamDetached, direct);
    QObject::connect(wiring, &CollaboratorWiring::onboardingChanged, this,
                     &DictationPipeline::applyEnableRule, direct);
    QObject::connect(wiring, &CollaboratorWiring::signedInSessionChanged, this,
                     &DictationPipeline::handleSignedInSessionChanged, direct);
    QObject::connect(wiring, &CollaboratorWiring::dictationShortcutsChanged, this,
                     &DictationPipeline::applyDictationShortcuts, direct);
    QObject::connect(wiring, &CollaboratorWiring::fieldShortcutsChanged, this,
                     &DictationPipeline::applyFieldShortcuts, direct);
    QObject::connect(wiring, &CollaboratorWiring::agentShortcutChanged, this,
                     &DictationPipeline::applyAgentShortcut, direct);
    QObject::connect(
        wiring, &CollaboratorWiring::userActivity, this, [this] { ++state_.lifecycle.userActivityCount; },
        direct);
    QObject::connect(wiring, &CollaboratorWiring::dictationEnded, this,
                     &DictationPipeline::noteDictationEndForFeedback, direct);
}

void DictationPipeline::followRescue() {
    RescueFlow* rescue = &this->rescue();
    QObject::connect(rescue, &RescueFlow::rescueWorkChanged, this, &DictationPipeline::publishState);
    QObject::connect(rescue, &RescueFlow::liveDecisionsDropped, this,
                     [this] { liveDriver().cancelEpochDecisions(); });
    QObject::connect(rescue, &RescueFlow::startTargetWanted, this, &DictationPipeline::noteRescueStartTarget);
    QObject::connect(rescue, &RescueFlow::recoveredTextNotInserted, this,
                     [this](const QString& text, const QUuid& dictationID) {
                         delivery().reportNotInserted(text, std::nullopt, false, std::nullopt, std::nullopt,
                                                      dictationID, std::nullopt);
                     });
    // The rescue closes the window only where its text will not all arrive ("incomplete",
    // "not_delivered"): the held Returns would send a half-finished message, so they are dropped.
    QObject::connect(rescue, &RescueFlow::returnWindowClosed, this,
                     [this](const QString& reason) { returnHold().close(reason, false); });
    QObject::connect(rescue, &RescueFlow::returnWindowUsed, this, [this] { returnHold().markUsed(); });
    QObject::connect(rescue, &RescueFlow::returnWindowSurvivesRelease, this,
                     [this](bool survives) { returnHold().setSurvivesRescueRelease(survives); });
}

void DictationPipeline::followTermination() {
    TerminationCleanup* termination = state_.termination.get();
    QObject::connect(termination, &TerminationCleanup::pasteOutcomesAbandoned, this,
                     [this] { delivery().resolveOpenPasteOutcomes(); });
    QObject::connect(termination, &TerminationCleanup::rescueWorkEnds, this, [this] { resetRescueWork(); });
    QObject::connect(termination, &TerminationCleanup::liveDeliveriesEnd, this,
                     [this] { liveDriver().cancelLiveCoordinators(); });
}

} // namespace zv
