// Where a final text goes, from its result and the run alone, and what the plan takes from the run.

#include "controller/ResultRouting.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_ResultRoutingTest {

using Notice = CaptureNoticePolicy::Notice;

DictationResult heard(const QString& text) {
    DictationResult r;
    r.text = text;
    r.signal = CaptureEvidence::Signal::signal;
    r.timings = CaptureTimings{3.0, 2.5, 3000};
    r.speechLevelDb = -40.0;
    return r;
}

} // namespace detail_ResultRoutingTest

// Without audio behind it a text is dropped as a phantom; an empty text's recording is offered
// for recovery and kept after a good end only when loud speech went unheard.
TEST(ResultRouting, TextsNoAudioBacksAreDroppedAndLoudSilenceKeepsItsRecording) {
    using detail_ResultRoutingTest::heard;
    using detail_ResultRoutingTest::Notice;
    struct Case {
        const char* name;
        DictationResult result;
        RoutingFacts facts;
        DeliveryStep::Drop drop;
    };
    DictationResult unheard = heard(QStringLiteral("Geisterwort"));
    unheard.signal = CaptureEvidence::Signal::silence;
    DictationResult quiet = heard(QString());
    quiet.speechLevelDb = -60.0;
    DictationResult untimed = heard(QString());
    untimed.timings.reset();
    DictationOutcome posthoc;
    posthoc.pendingDiagPosthocS4 = true;
    const Case cases[] = {
        {"phantom text", unheard, {}, {true, false, false, false}},
        {"empty, loud, no text noticed",
         heard(QString()),
         {.notice = Notice::noText},
         {false, false, true, true}},
        {"empty, no notice", heard(QString()), {}, {false, false, true, false}},
        {"empty, quiet", quiet, {.notice = Notice::noText}, {false, false, true, false}},
        {"empty, no timings", untimed, {.notice = Notice::noText}, {false, false, true, false}},
        {"empty, modules taken live",
         heard(QString()),
         {.liveTextModulesTaken = true, .notice = Notice::noText},
         {false, false, true, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const DeliveryPlan plan = route(k.result, DictationOutcome{}, k.facts);
        ASSERT_TRUE(std::holds_alternative<DeliveryStep::Drop>(plan.step));
        EXPECT_EQ(std::get<DeliveryStep::Drop>(plan.step), k.drop);
    }
    const DeliveryPlan withPosthoc = route(unheard, posthoc, {});
    EXPECT_TRUE(std::get<DeliveryStep::Drop>(withPosthoc.step).uploadPosthoc);
}

// A heard text goes, in this order, to a missing demo trigger, a text-module command, an edit
// command, an agent capture, the answer panel, or the field; each command is taken from the run
// once, and a literal module command only replaces the text.
TEST(ResultRouting, AHeardTextFollowsTheFirstClaimOnItAndTakesItFromTheRun) {
    using detail_ResultRoutingTest::heard;
    const TextModule letter{QUuid::createUuid(), QStringLiteral("Brief")};
    const DictationResult result = heard(QStringLiteral("hallo[[ZV-ZODI-DOT-0001]]"));

    DictationOutcome run;
    run.demoTriggerMissing = true;
    run.textModuleCommand = TextModuleCommand{TextModuleCommandCase::Hit{letter}};
    DeliveryPlan plan = route(result, run, {});
    EXPECT_TRUE(std::holds_alternative<DeliveryStep::DemoTriggerMissing>(plan.step));
    takeFromRun(run, plan);
    EXPECT_FALSE(run.demoTriggerMissing);
    EXPECT_TRUE(run.textModuleCommand) << "a missing trigger takes no command";

    TextModuleStarter::Request request;
    request.module = letter;
    run.textModuleRequest = request;
    run.editCommand = EditCommandRequest{EditCommandAction::undo, {}};
    plan = route(result, run, {});
    ASSERT_TRUE(std::holds_alternative<DeliveryStep::TextModule>(plan.step));
    EXPECT_EQ(std::get<DeliveryStep::TextModule>(plan.step).request->module, letter);
    takeFromRun(run, plan);
    EXPECT_FALSE(run.textModuleCommand);
    EXPECT_FALSE(run.textModuleRequest);
    EXPECT_TRUE(run.editCommand) << "the module command came first";

    run.textModuleCommand = TextModuleCommand{TextModuleCommandCase::Literal{QStringLiteral("Brief")}};
    plan = route(result, run, {});
    ASSERT_TRUE(std::holds_alternative<DeliveryStep::EditCommand>(plan.step));
    takeFromRun(run, plan);
    EXPECT_FALSE(run.textModuleCommand);
    EXPECT_FALSE(run.editCommand);

    run.textModuleCommand = TextModuleCommand{TextModuleCommandCase::Literal{QStringLiteral("Brief")}};
    run.pendingDiagPosthocS4 = true;
    plan = route(result, run, {});
    ASSERT_TRUE(std::holds_alternative<DeliveryStep::Standard>(plan.step));
    EXPECT_EQ(std::get<DeliveryStep::Standard>(plan.step),
              (DeliveryStep::Standard{QStringLiteral("Brief"), true}));
    takeFromRun(run, plan);
    EXPECT_FALSE(run.pendingDiagPosthocS4);

    plan = route(result, run, {.agentCapture = true, .outputMode = DictationOutputMode::panelLive});
    EXPECT_TRUE(std::holds_alternative<DeliveryStep::AgentCapture>(plan.step));
    plan = route(result, run, {.outputMode = DictationOutputMode::panelLive});
    EXPECT_EQ(std::get<DeliveryStep::PanelLive>(plan.step).text, deliveredText(result));
    plan = route(result, run, {});
    EXPECT_EQ(std::get<DeliveryStep::Standard>(plan.step).text, deliveredText(result));
    EXPECT_EQ(deliveredText(result), QStringLiteral("hallo.")) << "the stream's markers are resolved";
}

} // namespace zv
