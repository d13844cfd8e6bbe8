// What the dictation pipeline does when the assistant calls back: a lost cursor place moves the
// badge or hands the question to the panel, and closing or resetting the panel ends a dictation
// staged for it.

#include "CoreFixture.h"

namespace zv::test {

class AssistantCallbacksTest : public CoreFixture {};

TEST_F(AssistantCallbacksTest, ALostCursorPlaceMovesTheBadgeOrHandsTheQuestionToThePanel) {
    configure();
    DictationResults& results = test::results(c);
    std::vector<bool> restarts, handOvers;
    bool restartWorks = true;
    fakes.assistant.on.restartCursorStageAtScreen = [&](bool listening) {
        restarts.push_back(listening);
        return restartWorks;
    };
    fakes.assistant.on.handOverCursorQuestionToPanel = [&](bool listening) {
        handOvers.push_back(listening);
    };

    results.handleCursorPlaceLost();
    EXPECT_TRUE(restarts.empty()) << "only a dictation with a cursor stage reacts";

    session->setPhase(DictationSession::Phase::recording);
    test::admissionWrites(runs(c)).setCursorStage(true);
    results.handleCursorPlaceLost();
    EXPECT_EQ(restarts, std::vector<bool>{true});
    EXPECT_TRUE(current(c).cursorStage());
    EXPECT_TRUE(handOvers.empty());

    restartWorks = false;
    session->setPhase(DictationSession::Phase::finalizing);
    results.handleCursorPlaceLost();
    EXPECT_EQ(handOvers, std::vector<bool>{false});
    EXPECT_FALSE(current(c).cursorStage());
    EXPECT_TRUE(current(c).assistantStage());
}

TEST_F(AssistantCallbacksTest, ClosingOrResettingThePanelEndsADictationStagedForIt) {
    configure();
    DictationResults& results = test::results(c);
    session->setPhase(DictationSession::Phase::recording);
    results.endPanelDictation(false);
    EXPECT_EQ(session->phase(), DictationSession::Phase::recording) << "nothing staged for the panel";

    test::admissionWrites(runs(c)).setOutputMode(DictationOutputMode::panelLive);
    results.endPanelDictation(true);
    EXPECT_EQ(session->phase(), DictationSession::Phase::recording)
        << "a reset ends only the assistant stage";
    results.endPanelDictation(false);
    EXPECT_EQ(current(c).outputMode(), DictationOutputMode::standard);
    EXPECT_NE(session->phase(), DictationSession::Phase::recording);

    session->setPhase(DictationSession::Phase::rescuing);
    test::admissionWrites(runs(c)).setAssistantStage(true);
    results.endPanelDictation(true);
    EXPECT_TRUE(current(c).assistantStage()) << "a rescue is never cancelled from the panel";
}

TEST_F(AssistantCallbacksTest, FieldContextFollowsTheSetting) {
    configure();
    const auto dictation = test::results(c).makeAssistantDictation();
    settings->setFieldContextEnabled(false);
    EXPECT_FALSE(dictation->fieldContextAllowed());
    settings->setFieldContextEnabled(true);
    EXPECT_TRUE(dictation->fieldContextAllowed());
}

} // namespace zv::test
