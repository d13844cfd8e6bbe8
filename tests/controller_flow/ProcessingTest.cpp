// What the processing decides a final text is, and what the clean-up request carries and gives
// back for each enhancement level.

#include "FlowFixture.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionProbe.h"

#include "models/ContentModule.h"
#include "stores/AuthEvents.h"

#include <QJsonArray>

namespace zv {

namespace detail_ProcessingTest {

struct Decision {
    // Declared before the controller: they outlive it.
    test::PipelineCollaboratorSet rig;
    SettingsStore* settings = &rig.settings();
    test::SeamFakes fakes;
    DictationPipeline c{fakes.seams(), rig.collaborators()};
    Decision() {
        // No field is classified here; the target's override lets edit commands through.
        test::admissionWrites(test::runs(c)).setEditOverride(EditOverrideRule{{}, {}, QStringLiteral("on")});
        test::admissionWrites(test::runs(c)).record().editLangMain = QStringLiteral("de");
        settings->setQuickTriggers({QStringLiteral("hey zelvan")});
        settings->setVoiceEditCommands(true);
    }
};

} // namespace detail_ProcessingTest

TEST(ProcessingDecision, RecordsWhatTheTextIsAndWhetherItIsProcessed) {
    using Mode = DictationOutputMode;
    using detail_ProcessingTest::Decision;
    const TextModule letter{QUuid::createUuid(), QStringLiteral("Brief")};
    struct Case {
        const char* name;
        std::function<void(Decision&)> setUp;
        QString text;
        bool processed;
        bool assistant;
        bool field;
        bool edit;
        bool demoMissing;
    };
    const auto none = [](Decision&) {};
    const Case cases[] = {
        {"plain dictation goes to the clean-up", none, QStringLiteral("hallo"), true, false, false, false,
         false},
        {"tester level none is not processed",
         [](Decision& d) {
             d.settings->setTesterUIActive(true);
             d.settings->setEnhancementLevel(EnhancementLevel::none);
         },
         QStringLiteral("hallo"), false, false, false, false, false},
        {"a module that forces enhancement overrides level none",
         [](Decision& d) {
             d.settings->setTesterUIActive(true);
             d.settings->setEnhancementLevel(EnhancementLevel::none);
             for (const ContentModule& m : ContentModule::all())
                 if (m.forcesEnhancement)
                     test::admissionWrites(test::runs(d.c)).record().module = m.slug;
         },
         QStringLiteral("hallo"), true, false, false, false, false},
        {"agent capture gets its text raw",
         [](Decision& d) { test::agentCaptureWrites(test::runs(d.c)).setAgentCapture(true); },
         QStringLiteral("hallo"), false, false, true, false, false},
        {"panel live is dictation into the own field",
         [](Decision& d) { test::admissionWrites(test::runs(d.c)).setOutputMode(Mode::panelLive); },
         QStringLiteral("hallo"), false, false, true, false, false},
        {"direct output was delivered live",
         [](Decision& d) { test::admissionWrites(test::runs(d.c)).setOutputMode(Mode::direct); },
         QStringLiteral("hallo"), false, false, false, false, false},
        {"an edit command is not processed", none, QStringLiteral("rückgängig"), false, false, false, true,
         false},
        {"an override with edit commands off sends it to the clean-up",
         [](Decision& d) {
             test::admissionWrites(test::runs(d.c)).record().editOverride =
                 EditOverrideRule{{}, {}, QStringLiteral("off")};
         },
         QStringLiteral("rückgängig"), true, false, false, false, false},
        {"an override saying on keeps the resolver",
         [](Decision& d) {
             test::admissionWrites(test::runs(d.c)).record().editOverride =
                 EditOverrideRule{{}, {}, QStringLiteral("on")};
         },
         QStringLiteral("rückgängig"), false, false, false, true, false},
        {"live collection resolves no edit commands",
         [](Decision& d) { test::admissionWrites(test::runs(d.c)).setOutputMode(Mode::liveCollection); },
         QStringLiteral("rückgängig"), true, false, false, false, false},
        {"a trigger phrase asks the assistant", none, QStringLiteral("Hey Zelvan, was ist das"), true, true,
         false, false, false},
        {"a trailing trigger does not count in live collection",
         [](Decision& d) { test::admissionWrites(test::runs(d.c)).setOutputMode(Mode::liveCollection); },
         QStringLiteral("was ist das, hey zelvan"), true, false, false, false, false},
        {"the selection exercise without a trigger",
         [](Decision& d) { test::pipelineWrites(test::runs(d.c)).setDemoRequiresSelection(true); },
         QStringLiteral("hallo"), false, false, false, false, true},
        {"into the answer field during the exercise",
         [](Decision& d) {
             test::pipelineWrites(test::runs(d.c)).setDemoRequiresSelection(true);
             d.fakes.assistant.on.isAnswerInputFocused = [] { return true; };
         },
         QStringLiteral("hallo"), false, false, false, false, true},
        {"into the answer field is field dictation",
         [](Decision& d) { d.fakes.assistant.on.isAnswerInputFocused = [] { return true; }; },
         QStringLiteral("hallo"), true, false, true, false, false},
        {"an upgraded dictation into the answer field",
         [](Decision& d) {
             test::admissionWrites(test::runs(d.c)).setAssistantUpgrade(true);
             d.fakes.assistant.on.isAnswerInputFocused = [] { return true; };
         },
         QStringLiteral("hallo"), true, true, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Decision d;
        k.setUp(d);
        test::resultsWrites(test::runs(d.c)).outcome().appliedEnhancement = EnhancementLevel::full;
        EXPECT_EQ(test::results(d.c).decideProcessing(DictationResult{.text = k.text}), k.processed);
        EXPECT_EQ(test::current(d.c).outcome().wasAssistant, k.assistant);
        EXPECT_EQ(test::current(d.c).outcome().wasFieldDictation, k.field);
        EXPECT_EQ(test::current(d.c).outcome().editCommand.has_value(), k.edit);
        EXPECT_EQ(test::current(d.c).outcome().demoTriggerMissing, k.demoMissing);
        EXPECT_EQ(test::current(d.c).outcome().rawResult, k.text);
        EXPECT_EQ(test::current(d.c).outcome().appliedEnhancement, EnhancementLevel::none);
    }

    // Spoken text-module commands: a hit carries a request that is never valid without a stop
    // target; other answers are recorded alone.
    for (const TextModuleCommand& command :
         {TextModuleCommand{TextModuleCommandCase::Hit{letter}},
          TextModuleCommand{TextModuleCommandCase::NotFound{QStringLiteral("Brif")}},
          TextModuleCommand{TextModuleCommandCase::Literal{QStringLiteral("Brief")}}}) {
        Decision d;
        d.fakes.textModules.on.textModulesUsable = [] { return true; };
        d.fakes.textModules.on.textModuleMatcher = [&](const QString&, const std::optional<QString>&,
                                                       const QString&) { return std::optional(command); };
        EXPECT_FALSE(
            test::results(d.c).decideProcessing(DictationResult{.text = QStringLiteral("rückgängig")}));
        EXPECT_EQ(test::current(d.c).outcome().textModuleCommand, std::optional(command));
        EXPECT_FALSE(test::current(d.c).outcome().editCommand);
        const bool hit = std::holds_alternative<TextModuleCommandCase::Hit>(command);
        ASSERT_EQ(test::current(d.c).outcome().textModuleRequest.has_value(), hit);
        if (hit) {
            EXPECT_EQ(test::current(d.c).outcome().textModuleRequest->module, letter);
            EXPECT_FALSE(test::current(d.c).outcome().textModuleRequest->stillValid->holds());
        }
    }
}

TEST(ProcessingDecision, TheStopKeepsTheTextModuleBaselineForASpokenModule) {
    using detail_ProcessingTest::Decision;
    const TextModule letter{QUuid::createUuid(), QStringLiteral("Brief")};
    const UserInputSnapshot atStop{12, 3, 1, true};
    Decision d;
    bool ready = true;
    d.fakes.textModules.on.textModulesReady = [&] { return ready; };
    d.fakes.textModules.on.textModulesUsable = [] { return true; };
    d.fakes.frontApp.on.inputSnapshot = [&] { return atStop; };
    d.fakes.textModules.on.textModuleMatcher = [&](const QString&, const std::optional<QString>&,
                                                   const QString&) {
        return std::optional(TextModuleCommand{TextModuleCommandCase::Hit{letter}});
    };

    // Taken before the session's stop; the target and gate are recorded after it.
    bool stopped = false;
    test::admission(d.c).stop([&] {
        stopped = true;
        EXPECT_FALSE(test::current(d.c).textModuleStop());
    });
    ASSERT_TRUE(stopped);
    ASSERT_TRUE(test::current(d.c).textModuleStop());
    EXPECT_EQ(test::current(d.c).textModuleStop()->inputBaseline, atStop);
    EXPECT_FALSE(test::current(d.c).textModuleStop()->target); // no field could be read
    test::results(d.c).decideProcessing(DictationResult{.text = QStringLiteral("Textbaustein Brief")});
    ASSERT_TRUE(test::current(d.c).outcome().textModuleRequest);
    EXPECT_EQ(test::current(d.c).outcome().textModuleRequest->inputBaseline, atStop);
    // Nobody is signed in: the gate never lets the module in.
    EXPECT_FALSE(test::current(d.c).outcome().textModuleRequest->stillValid->holds());

    // Modules not ready: the stop clears the last baseline; so does switching dictation off.
    ready = false;
    test::admission(d.c).stop({});
    EXPECT_FALSE(test::current(d.c).textModuleStop());
    ready = true;
    test::admission(d.c).stop({});
    ASSERT_TRUE(test::current(d.c).textModuleStop());
    test::admission(d.c).disable();
    EXPECT_FALSE(test::current(d.c).textModuleStop());
}

using Cleanup = test::FlowFixture;

TEST_F(Cleanup, LevelsChooseTheModeWordAndWhatTheResultCarries) {
    struct Case {
        const char* name;
        bool tester;
        EnhancementLevel level;
        bool translation;
        const char* mode;
        EnhancementLevel applied;
        bool rich;
    };
    const Case cases[] = {
        {"without the tester interface the level is full", false, EnhancementLevel::none, false, "full",
         EnhancementLevel::full, true},
        {"translation cleans lightly", false, EnhancementLevel::full, true, "default",
         EnhancementLevel::light, false},
        {"compare with the tester interface", true, EnhancementLevel::compareB, false, "minimal",
         EnhancementLevel::compareB, false},
        {"light", true, EnhancementLevel::light, false, "default", EnhancementLevel::light, false},
        {"level none forced by a module", true, EnhancementLevel::none, false, "default",
         EnhancementLevel::none, false},
    };
    answerCleanup(QStringLiteral("Sauber."));
    std::size_t requests = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        settings->setTesterUIActive(k.tester);
        settings->setEnhancementLevel(k.level);
        test::admissionWrites(test::runs(c)).record() = DictationRunRecord{};
        test::resultsWrites(test::runs(c)).outcome() = DictationOutcome{};
        test::admissionWrites(test::runs(c)).record().translationActive = k.translation;
        std::optional<DictationProcessOutcome> outcome;
        // Two leading line breaks and one trailing one stay around the cleaned text.
        test::results(c).processResult(test::SessionProbe::resultOf(*session, QStringLiteral("\n\nroh\n")),
                                       nullptr, [&](DictationProcessOutcome o) { outcome = o; });
        ASSERT_TRUE(pump([&] { return outcome.has_value(); }));
        ASSERT_EQ(cleanupBodies().size(), ++requests);
        const QJsonObject body = cleanupBodies().back();
        EXPECT_EQ(body.value(QStringLiteral("prompt_id")).toString(), QLatin1String(k.mode));
        EXPECT_EQ(body.value(QStringLiteral("messages"))
                      .toArray()
                      .at(0)
                      .toObject()
                      .value(QStringLiteral("content")),
                  QStringLiteral("roh"));
        EXPECT_EQ(*outcome, DictationProcessOutcome(ProcessOutcome::Insert{QStringLiteral("\n\nSauber.\n")}));
        EXPECT_EQ(test::current(c).outcome().appliedEnhancement, k.applied);
        EXPECT_EQ(test::current(c).outcome().richMarkupText.has_value(), k.rich);
    }

    // Blank text and a signed-out user: no request, the text as it came.
    for (const bool signedIn : {true, false}) {
        if (!signedIn)
            store->clearSession(AuthClearReason::LoggedOut);
        std::optional<DictationProcessOutcome> outcome;
        const QString text = signedIn ? QStringLiteral(" \n ") : QStringLiteral("roh");
        test::results(c).processResult(test::SessionProbe::resultOf(*session, text), nullptr,
                                       [&](DictationProcessOutcome o) { outcome = o; });
        ASSERT_TRUE(fixture.roundTrip());
        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, DictationProcessOutcome(ProcessOutcome::Insert{text}));
        EXPECT_EQ(cleanupBodies().size(), requests);
    }
}

TEST_F(Cleanup, AssistantRequestsGoToTheAssistantAndCloseNothingElse) {
    settings->setQuickTriggers({QStringLiteral("hey zelvan")});
    settings->setDialogTriggers({QStringLiteral("frag zelvan")});
    std::vector<std::pair<QString, QString>> asked; // (how, question)
    fakes.assistant.on.respondToRequest = [&](const QString& q, const QString& token,
                                              const std::optional<QString>&, AssistantSeam::Done done) {
        EXPECT_EQ(token, QStringLiteral("tok-1"));
        asked.push_back({QStringLiteral("respond"), q});
        done(ProcessOutcome::Answer{QStringLiteral("42")});
    };
    fakes.assistant.on.askInPanel = [&](const QString& q, const QString&, const std::optional<QString>&,
                                        AssistantSeam::Done done) {
        asked.push_back({QStringLiteral("panel"), q});
        done(ProcessOutcome::AssistantFailed{503});
    };
    std::optional<DictationProcessOutcome> outcome;
    const auto keep = [&](DictationProcessOutcome o) { outcome = o; };

    test::results(c).processResult(
        test::SessionProbe::resultOf(*session, QStringLiteral("Hey Zelvan, wie spät ist es")), nullptr, keep);
    EXPECT_EQ(outcome, DictationProcessOutcome(ProcessOutcome::Answer{QStringLiteral("42")}));
    test::results(c).processResult(
        test::SessionProbe::resultOf(*session, QStringLiteral("Frag Zelvan, wer bist du")), nullptr, keep);
    EXPECT_EQ(outcome, DictationProcessOutcome(ProcessOutcome::AssistantFailed{503}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, QStringLiteral("respond"));
    EXPECT_EQ(asked[1].first, QStringLiteral("panel"));

    // An upgrade whose question after the assistant suffix is blank ends empty, unasked.
    test::admissionWrites(test::runs(c)).setAssistantUpgrade(true);
    session->setEpochAssistantSuffixStart(0);
    test::results(c).processResult(test::SessionProbe::resultOf(*session, QStringLiteral("egal")), nullptr,
                                   keep);
    EXPECT_EQ(outcome, DictationProcessOutcome(ProcessOutcome::Empty{}));
    EXPECT_EQ(asked.size(), 2u);
    ASSERT_TRUE(fixture.roundTrip());
    EXPECT_TRUE(cleanupBodies().empty());
}

// The question of an assistant upgrade: what was said after the assistant was called, else in a
// translated dictation what was spoken, else the text itself.
TEST_F(Cleanup, AnUpgradeAsksWhatWasSaidForTheAssistant) {
    using namespace Qt::StringLiterals;
    struct Case {
        const char* name;
        std::optional<QString> suffix;
        bool translation;
        QString rawText;
        QString question;
    };
    const Case cases[] = {
        {"after the call, trimmed", u" \n Wie sp\u00e4t ist es?\n"_s, true, u"egal"_s,
         u"Wie sp\u00e4t ist es?"_s},
        {"translated: the spoken text", std::nullopt, true, u"Wie sp\u00e4t ist es"_s,
         u"Wie sp\u00e4t ist es"_s},
        {"translated, nothing spoken kept", std::nullopt, true, QString(), u"What time is it"_s},
        {"the text itself", std::nullopt, false, u"Wie sp\u00e4t ist es"_s, u"What time is it"_s},
    };
    std::vector<QString> asked;
    fakes.assistant.on.respondToRequest = [&](const QString& q, const QString&, const std::optional<QString>&,
                                              AssistantSeam::Done done) {
        asked.push_back(q);
        done(ProcessOutcome::Answer{QStringLiteral("42")});
    };
    test::admissionWrites(test::runs(c)).setAssistantUpgrade(true);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::admissionWrites(test::runs(c)).record().translationActive = k.translation;
        DictationResult result = test::SessionProbe::resultOf(*session, u"What time is it"_s);
        result.assistantSuffix = k.suffix;
        result.rawText = k.rawText;
        asked.clear();
        std::optional<DictationProcessOutcome> outcome;
        test::results(c).processResult(result, nullptr, [&](DictationProcessOutcome o) { outcome = o; });
        ASSERT_TRUE(pump([&] { return outcome.has_value(); }));
        EXPECT_EQ(asked, std::vector<QString>{k.question});
    }
}

} // namespace zv
