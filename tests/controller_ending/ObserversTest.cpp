// What the controller schedules and observes around a dictation: agent-capture resets and
// reveals, Accessibility polling, the event-tap health check, and nothing acting on a controller
// that is gone.

#include "controller/DictationPipeline.h"
#include "foundation/UserDefaults.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"
#include "support/SessionProbe.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

using namespace Qt::StringLiterals;

TEST(ControllerObservers, AnAgentCaptureResetDropsTheOldCapturesHooks) {
    test::PipelineCollaboratorSet rig;
    DictationSession* session = &rig.session();
    test::SeamFakes fakes; // the controller's peers, each as if absent; they outlive it
    DictationPipeline c{fakes.seams(), rig.collaborators()};
    test::agentCaptureWrites(test::runs(c)).setAgentCapture(true);
    session->setAufnahmeFehlerLeise(true);
    test::agentCapture(c).onFailure([] {});
    ASSERT_TRUE(test::stateOf(test::agentCapture(c)).failureWait);
    test::stateOf(test::agentCapture(c)).promptLiftedMute = true;
    const std::int64_t first = test::stateOf(test::agentCapture(c)).generation;
    session->setPhase(DictationSession::Phase::recording);

    test::agentCapture(c).reset();
    EXPECT_EQ(test::stateOf(test::agentCapture(c)).generation, first + 1);
    EXPECT_FALSE(test::SessionProbe::aufnahmeFehlerLeise(*session));
    EXPECT_FALSE(test::stateOf(test::agentCapture(c)).failureWait);
    EXPECT_FALSE(test::stateOf(test::agentCapture(c)).promptLiftedMute);
    session->setPhase(DictationSession::Phase::idle);
}

TEST(ControllerObservers, TimersOfAControllerThatIsGoneDoNothing) {
    test::PipelineCollaboratorSet rig;
    rig.settings().setDictationStartSound(true);
    int played = 0;
    test::SeamFakes fakes;
    auto c = std::make_unique<DictationPipeline>(fakes.seams(), rig.collaborators());
    fakes.audio.on.playEndToneSound = [&] { ++played; };
    test::sounds(*c).captureClosed();
    test::admissionWrites(test::runs(*c)).setTranslationRestart(TranslationRestart{0, 1, std::nullopt});
    c->scheduleTranslationRestart();
    EXPECT_TRUE(test::current(*c).translationRestart()->task) << "the restart's task is posted";
    c.reset();
    test::scheduler().advance(std::chrono::seconds(1));
    EXPECT_EQ(played, 0);
}

} // namespace zv
