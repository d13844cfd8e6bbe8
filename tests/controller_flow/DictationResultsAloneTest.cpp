// The results on their own, without a controller: what the processing decision asks of the live
// delivery, the voice commands and the module, and that a text no audio backs goes nowhere.

#include "support/QuietNeighbours.h"
#include "support/TestEnvironment.h"

#include "foundation/UserDefaults.h"
#include "stores/SettingsStore.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictationResultsAloneTest {

// The rest of the pipeline as the results, the rescue and the recovery list ask it.
struct Neighbours final : test::QuietNeighbours {
    bool collectsQuestion = false;
    bool forcesEnhancement = false;
    std::optional<EditCommandRequest> editCommand;
    int routed = 0;
    std::optional<EditCommandRequest> finalEditCommand(const QString&, const QString&) override {
        return editCommand;
    }
    bool moduleForcesEnhancement() const override { return forcesEnhancement; }
    bool liveCollectsAssistantQuestion() const override { return collectsQuestion; }
    void routeStandardResult(const DictationResult&, const QString&, const std::optional<PendingPartialCard>&,
                             bool) override {
        ++routed;
    }
    void finishAgentCapture(const DictationResult&) override { ++routed; }
    void finishPanelLive(const DictationResult&, const QString&) override { ++routed; }
};

class DictationResultsAlone : public ::testing::Test {
protected:
    void SetUp() override {
        settings->setVoiceEditCommands(true);
        test::admissionWrites(runs).setEnabled(true);
        part = std::make_unique<DictationResults>(context, runs, neighbours.resultPeers(), *rig.hold,
                                                  *rig.rescue, *rig.recovery);
    }
    void TearDown() override { part.reset(); }

    Neighbours neighbours;
    test::ControllerPartsRig rig{neighbours};
    SettingsStore* settings = &rig.collaboratorSet.settings();
    test::SeamFakes& fakes = rig.fakes;
    ControllerContext& context = rig.context;
    DictationRuns& runs = rig.runs;
    std::unique_ptr<DictationResults> part;
};

// A live dictation is processed only when its live delivery collected an assistant question; a
// resolved voice edit command is never processed; with the clean-up switched off only a module
// that forces it brings it back.
TEST_F(DictationResultsAlone, TheDecisionFollowsWhatTheRestOfTheDictationKnows) {
    struct Case {
        const char* name;
        DictationOutputMode mode;
        bool collectsQuestion, editCommand, levelNone, forcesEnhancement;
        bool processed, assistant, edit;
    };
    using M = DictationOutputMode;
    for (const Case& k : {
             Case{"live, delivered", M::direct, false, false, false, false, false, false, false},
             Case{"live, collected question", M::direct, true, false, false, false, true, true, false},
             Case{"edit command", M::standard, false, true, false, false, false, false, true},
             Case{"plain, clean-up on", M::standard, false, false, false, false, true, false, false},
             Case{"plain, clean-up off", M::standard, false, false, true, false, false, false, false},
             Case{"plain, module forces it", M::standard, false, false, true, true, true, false, false},
         }) {
        SCOPED_TRACE(k.name);
        test::admissionWrites(runs).setOutputMode(k.mode);
        neighbours.collectsQuestion = k.collectsQuestion;
        neighbours.forcesEnhancement = k.forcesEnhancement;
        neighbours.editCommand =
            k.editCommand ? std::optional(EditCommandRequest{EditCommandAction::undo, {}}) : std::nullopt;
        settings->setTesterUIActive(k.levelNone);
        settings->setEnhancementLevel(k.levelNone ? EnhancementLevel::none : EnhancementLevel::light);
        EXPECT_EQ(part->decideProcessing(DictationResult{.text = QStringLiteral("hallo")}), k.processed);
        EXPECT_EQ(runs.current().outcome().wasAssistant, k.assistant);
        EXPECT_EQ(runs.current().outcome().editCommand.has_value(), k.edit);
        EXPECT_EQ(runs.current().outcome().rawResult, QStringLiteral("hallo"));
    }
}

// Without a capture that heard a signal, a text goes nowhere: neither the field nor an agent
// capture nor the answer panel get it.
TEST_F(DictationResultsAlone, ATextNoAudioBacksIsNeverRouted) {
    for (const auto mode : {DictationOutputMode::standard, DictationOutputMode::panelLive}) {
        test::admissionWrites(runs).setOutputMode(mode);
        for (const bool agent : {false, true}) {
            test::agentCaptureWrites(runs).setAgentCapture(agent);
            part->handleSessionFinished(DictationResult{.text = QStringLiteral("Geisterwort")});
        }
    }
    EXPECT_EQ(neighbours.routed, 0);
}

} // namespace detail_DictationResultsAloneTest

} // namespace zv
