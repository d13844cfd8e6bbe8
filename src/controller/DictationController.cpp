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
    state_.live = std::make_unique<LiveDictationDriver>(context_, current_, state_.steps, h.liveNeeds);
    state_.steps.live = state_.live.get();
    state_.starter = std::make_unique<DictationStarter>(context_, current_, state_.steps, *state_.live,
                                                        h.startNeeds, h.startNeeds);
    state_.admission = std::make_unique<DictationAdmission>(context_, current_, state_.steps, *state_.starter,
                                                            h.admissionNeeds);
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
    state_.steps.start = &h.ownSteps;
    state_.triggers = std::make_unique<DictationTriggers>(context_, current_, state_.steps);
    state_.steps.chords = state_.triggers.get();
    state_.results = std::make_unique<DictationResults>(context_, current_, state_.steps, h.resultNeeds,
                                                        *state_.returnHold, *state_.rescue, *state_.recovery);
    state_.delivery =
        std::make_unique<DictationDelivery>(context_, current_, state_.steps, h.deliveryNeeds,
                                            *state_.returnHold, *state_.rescue, *state_.results);
    state_.sounds = std::make_unique<DictationSounds>(context_, current_, h.soundNeeds);
    state_.maxDuration = std::make_unique<MaxDurationLimit>(context_, current_, h.ownSteps);
    state_.agentCapture = std::make_unique<AgentVoiceCapture>(context_, current_, *state_.admission,
                                                              *state_.starter, *state_.sounds);
    state_.liveSetUp =
        std::make_unique<LiveDeliverySetUp>(context_, current_, state_.steps, *state_.live, *state_.delivery);
    state_.stop = std::make_unique<DictationStop>(context_, current_, state_.steps, *state_.live);
    state_.captureProblems =
        std::make_unique<CaptureProblems>(context_, current_, state_.steps, h.captureProblemNeeds);
    state_.enableSwitch = std::make_unique<EnableSwitch>(
        context_, current_, state_.steps,
        SwitchTargets{*state_.watches, *state_.sounds, *state_.recovery, *state_.rescue, *state_.delivery,
                      *state_.live, *state_.agentCapture, *state_.maxDuration},
        h.switchNeeds);
    state_.termination = std::make_unique<TerminationCleanup>(context_, current_, h.terminationNeeds);
    state_.wiring = std::make_unique<CollaboratorWiring>(
        context_, current_,
        WiringTargets{*state_.admission, *state_.stop, *state_.watches, *state_.triggers, *state_.anchoring,
                      *state_.results, *state_.rescue, *state_.recovery, *state_.live},
        h.wiringNeeds);
}

DictationController::~DictationController() = default;

} // namespace zv
