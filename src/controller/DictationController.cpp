#include "controller/DictationController.h"
#include "controller/ControllerHosts.h"

#include "history/HistoryStore.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

namespace zv {

DictationController::DictationController(const ControllerSeams& seams)
    : hosts_(std::make_unique<Hosts>(*this)), state_(seams) {
    Hosts& h = *hosts_;
    state_.steps = {nullptr, nullptr, &h.ownSteps, &h.ownSteps, nullptr, &h.partNeeds, &h.partNeeds};
    state_.steps.deliveryState = &h.ownSteps;
    state_.anchoring = std::make_unique<FieldAnchoring>(context_, current_, state_.steps);
    state_.steps.anchoring = state_.anchoring.get();
    state_.watches = std::make_unique<LifecycleWatches>(context_, current_, h.watchNeeds);
    state_.live = std::make_unique<LiveDictationDriver>(context_, current_, state_.steps);
    state_.steps.live = state_.live.get();
    QObject::connect(state_.anchoring.get(), &FieldAnchoring::fieldAnchorChanged, this,
                     &DictationController::fieldAnchorChanged);
    QObject::connect(state_.anchoring.get(), &FieldAnchoring::chromeExtensionStateChanged, this,
                     &DictationController::chromeExtensionStateChanged);
    QObject::connect(state_.anchoring.get(), &FieldAnchoring::safariExtensionStateChanged, this,
                     &DictationController::safariExtensionStateChanged);
    state_.returnHold = std::make_unique<ReturnHoldWindow>(context_, current_, h.deliveryProbe);
    state_.recovery = std::make_unique<RecoveryOffers>(context_, current_, state_.steps);
    state_.rescue = std::make_unique<RescueFlow>(context_, current_, state_.steps, h.partNeeds,
                                                 *state_.recovery, *state_.returnHold);
    state_.steps.recovery = state_.rescue.get();
    state_.steps.rescue = state_.rescue.get();
    state_.results = std::make_unique<DictationResults>(context_, current_, state_.steps, h.resultNeeds,
                                                        *state_.returnHold, *state_.rescue, *state_.recovery);
    state_.delivery =
        std::make_unique<DictationDelivery>(context_, current_, state_.steps, *state_.live,
                                            *state_.returnHold, *state_.rescue, *state_.results);
    state_.sounds = std::make_unique<DictationSounds>(context_, current_, h.soundNeeds);
    state_.agentCapture = std::make_unique<AgentVoiceCapture>(context_, current_, *state_.sounds);
    state_.liveSetUp =
        std::make_unique<LiveDeliverySetUp>(context_, current_, state_.steps, *state_.live, *state_.delivery);
    state_.admission = std::make_unique<AdmissionStage>(
        context_, current_, state_.steps, *state_.live, *state_.liveSetUp, *state_.sounds,
        *state_.agentCapture, static_cast<AdmissionPipeline&>(*this));
    state_.steps.start = state_.admission.get();
    followAdmission();
    state_.captureProblems =
        std::make_unique<CaptureProblems>(context_, current_, state_.steps, h.captureProblemNeeds);
    state_.termination = std::make_unique<TerminationCleanup>(context_, current_, h.terminationNeeds);
    state_.wiring = std::make_unique<CollaboratorWiring>(
        context_, current_,
        WiringTargets{*state_.admission, *state_.watches, *state_.anchoring, *state_.results, *state_.rescue,
                      *state_.recovery, *state_.live},
        h.wiringNeeds);

    // What the delivery tells the rest of the dictation.
    LiveDictationDriver* live = state_.live.get();
    QObject::connect(live, &LiveDictationDriver::agentCaptureText, state_.agentCapture.get(),
                     &AgentVoiceCapture::deliverText);
    QObject::connect(live, &LiveDictationDriver::agentCaptureActivity, state_.agentCapture.get(),
                     &AgentVoiceCapture::noteActivity);
    QObject::connect(live, &LiveDictationDriver::microphoneLive, state_.sounds.get(),
                     &DictationSounds::playReadyTone);
    QObject::connect(live, &LiveDictationDriver::captureClosed, state_.sounds.get(),
                     &DictationSounds::captureClosed);
    DictationDelivery* delivery = state_.delivery.get();
    QObject::connect(delivery, &DictationDelivery::agentCaptureText, state_.agentCapture.get(),
                     &AgentVoiceCapture::deliverText);
    QObject::connect(delivery, &DictationDelivery::assistantResultShown, this,
                     &DictationController::incrementAssistantResultTick);
    QObject::connect(delivery, &DictationDelivery::livePillShown, this, [this] { showLivePill(); });
    QObject::connect(delivery, &DictationDelivery::livePillHidden, this, [this] { hideLivePill(); });
    QObject::connect(delivery, &DictationDelivery::textLeftUnprocessed, this,
                     &DictationController::reportTextLeftUnprocessed);
}

DictationController::~DictationController() = default;

void DictationController::followAdmission() {
    AdmissionStage* stage = state_.admission.get();
    QObject::connect(stage, &AdmissionStage::triggerRefused, this, [this] { agentCapture().dropPending(); });
    QObject::connect(stage, &AdmissionStage::recordingShown, this,
                     &DictationController::showRecordingIndicator);
    QObject::connect(stage, &AdmissionStage::streamConfigured, this,
                     &DictationController::applyTelemetryContext);
    QObject::connect(stage, &AdmissionStage::captureProblem, this,
                     [this](CaptureNoticePolicy::Notice kind) { captureProblems().report(kind); });
    QObject::connect(stage, &AdmissionStage::enabledSwitched, this, &DictationController::publishState);
    QObject::connect(stage, &AdmissionStage::switchedOn, this, [this] {
        watches().checkAccessibility();
        sounds().warmUpAudioOnce();
        watches().watchTapHealth(true);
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

} // namespace zv
