#include "ControllerFixture.h"
#include "support/ControllerState.h"
#include "support/DeliveryGuardFake.h"
#include "support/RecordingCompletenessFake.h"

namespace zv {

namespace detail_PasteOutcomeTest {

using PasteLatch = DictationPipeline::PasteOutcomeLatch;
using test::ControllerFixture;

// Runs a notice action, lets the application it activates come to the front, and returns what
// the action answered.
bool perform(const NotificationAction& action) {
    std::optional<bool> answer;
    action.perform([&](bool ok) { answer = ok; });
    test::scheduler().advance(std::chrono::seconds(1));
    return answer.value_or(false);
}

AssistantReplacement answer(const QString& text) {
    return {QStringLiteral("Wie spät?"), text, false, {}};
}

} // namespace detail_PasteOutcomeTest

using detail_PasteOutcomeTest::answer;
using detail_PasteOutcomeTest::PasteLatch;
using detail_PasteOutcomeTest::perform;
using test::ControllerFixture;

TEST(PasteOutcome, DeliversItsOneOutcomeOnceWhicheverComesFirst) {
    struct Step {
        const char* name;
        std::function<void(PasteLatch&, std::function<void(PasteLatch::Result)>)> run;
        std::optional<PasteLatch::Result> delivered;
    };
    const Step steps[] = {
        {"resolved, then attached",
         [](PasteLatch& l, auto cb) {
             l.resolve(false);
             l.resolve(true);
             l.attach(cb);
         },
         PasteLatch::Result(false)},
        {"attached, then resolved",
         [](PasteLatch& l, auto cb) {
             l.attach(cb);
             l.resolve(true);
             l.resolveUnknown();
         },
         PasteLatch::Result(true)},
        {"attached, then given up", [](PasteLatch& l, auto cb) { l.attach(cb), l.resolveUnknown(); },
         PasteLatch::Result(std::nullopt)},
        {"nothing to complete", [](PasteLatch& l, auto) { l.attach({}); }, std::nullopt},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        PasteLatch latch;
        int resolvedRuns = 0;
        QObject::connect(&latch, &PasteLatch::settled, [&] { ++resolvedRuns; });
        std::vector<PasteLatch::Result> got;
        s.run(latch, [&](PasteLatch::Result r) { got.push_back(r); });
        ASSERT_EQ(got.size(), s.delivered ? 1u : 0u);
        if (s.delivered) {
            EXPECT_EQ(got[0], *s.delivered);
        }
        EXPECT_EQ(resolvedRuns, 1);
        ASSERT_TRUE(latch.result.has_value());
    }
}

TEST_F(ControllerFixture, ConfirmedPasteRecordsTheInsertAndShowsThePartialCard) {
    std::vector<DictationPipeline::PendingPartialCard> cards;
    spies.on.reportIncompleteRecording = [&](const DictationPipeline::PendingPartialCard& card) {
        cards.push_back(card);
    };
    const DictationPipeline::PendingPartialCard card{QStringLiteral("/tmp/a.m4a"), false,
                                                     std::make_shared<test::RecordingCompletenessFake>(true)};
    settings->setMainLanguage(QStringLiteral("de"));
    settings->setTesterUIActive(true); // a tester's paste, without a space after it
    settings->setSpaceAfterInsert(false);
    setField(QStringLiteral("Gruß"));
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("Und dann"), std::nullopt,
                                       false, card, false);
    test::scheduler().advance(std::chrono::milliseconds(300));
    EXPECT_EQ(fetchPaste(), QStringLiteral(" und dann"));
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].audioURL, card.audioURL);
    EXPECT_FALSE(cards[0].completionExpected);
    ASSERT_TRUE(cards[0].completeness);
    EXPECT_EQ(cards[0].completeness->knownIncomplete(), std::optional(true));
    EXPECT_EQ(ownInserts, QStringList{QStringLiteral(" und dann")});
    test::scheduler().advance(std::chrono::seconds(2));
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(stackClears, 0);
    EXPECT_TRUE(test::deliveryState(c).openPasteOutcomes.empty());
}

TEST_F(ControllerFixture, LostPasteOffersTheTextAndALateFetchChangesNothing) {
    settings->setMainLanguage(QStringLiteral("de"));
    settings->setTesterUIActive(true); // a tester's paste, without a space after it
    settings->setSpaceAfterInsert(false);
    setField(QStringLiteral("Gruß"));
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("Und dann"), std::nullopt,
                                       false, std::nullopt, false);
    test::scheduler().advance(std::chrono::milliseconds(1001));

    ASSERT_EQ(notices.size(), 1u);
    const NotificationEvent& n = notices[0];
    EXPECT_EQ(n.title, QStringLiteral("Nicht eingefügt"));
    EXPECT_EQ(n.rootCause, NotificationRootCause::insertUnconfirmed);
    EXPECT_EQ(n.severity, NotificationSeverity::warning);
    EXPECT_EQ(n.lifecycle, NotificationLifecycle::actionRequired);
    EXPECT_EQ(n.persistence, NotificationPersistence(NotificationUntilAction{}));
    EXPECT_TRUE(n.dataAtRisk);
    EXPECT_EQ(n.iconName, ZVIcon::cursorText);
    EXPECT_EQ(n.payload, NotificationPayload(NotificationBodyText{QStringLiteral("und dann")}));
    EXPECT_EQ(stackClears, 1);

    // The late fetch: the target pasted after all, but the notice stays and nothing new appears.
    test::scheduler().advance(std::chrono::milliseconds(300));
    EXPECT_EQ(fetchPaste(), QStringLiteral(" und dann"));
    EXPECT_EQ(notices.size(), 1u);

    // "Einfügen" pastes the text as it was handed to the inserter, into the application noted at
    // the keystroke.
    ASSERT_EQ(n.actions.size(), 2u);
    const int pastesBefore = paste.pastes();
    desktop->focus(otherField);
    EXPECT_TRUE(perform(n.actions[0])) << "Einfügen";
    EXPECT_EQ(desktop->frontmostPid(), 100);
    EXPECT_EQ(paste.pastes(), pastesBefore + 1);
    EXPECT_EQ(fetchPaste(), QStringLiteral(" und dann"));
    test::scheduler().advance(std::chrono::seconds(1)); // the user's clipboard is back
    EXPECT_TRUE(perform(n.actions[1])) << "Kopieren";
    EXPECT_EQ(paste.board->string(), QStringLiteral(" und dann"));
}

TEST_F(ControllerFixture, LostAssistantAnswerFallsBackToThePanelAndALateFetchWithdrawsIt) {
    test::resultsWrites(test::runs(c)).outcome().wasAssistant = true;
    std::optional<AssistantReplacement> pending = answer(QStringLiteral("Zehn Uhr."));
    fakes.assistant.on.pendingReplace = [&] { return pending; };
    fakes.assistant.on.takePendingReplace = [&](const QString&) {
        return std::exchange(pending, std::nullopt);
    };
    QStringList panel;
    fakes.assistant.on.deliverAnswer = [&](const AssistantReplacement& r) {
        panel << QStringLiteral("show ") + r.answer;
        return true;
    };
    fakes.assistant.on.withdrawFallbackPanel = [&](const AssistantReplacement& r) {
        panel << QStringLiteral("withdraw ") + r.answer;
    };
    setField(QStringLiteral("Frage:"));
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("Zehn Uhr."), std::nullopt,
                                       false, std::nullopt, false);
    EXPECT_EQ(c.assistantResultTick(), 1) << "the answer reached the field";
    test::scheduler().advance(std::chrono::milliseconds(1300));
    EXPECT_EQ(panel, QStringList{QStringLiteral("show Zehn Uhr.")});
    EXPECT_EQ(c.assistantResultTick(), 2);
    EXPECT_TRUE(notices.empty()) << "the panel holds the answer, no notice";
    fetchPaste();
    EXPECT_EQ(panel, (QStringList{QStringLiteral("show Zehn Uhr."), QStringLiteral("withdraw Zehn Uhr.")}));
}

TEST_F(ControllerFixture, GuardRefusesWhenTheUserMovedOnOrOwnPanelHasTheKeyboard) {
    // A rescued text that started in Notes while Mail is in front now.
    DictationPipeline::RescueStartTarget start;
    start.app = *desktop->runningApplication(200);
    const qint64 count = paste.board->changeCount();
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("Text"), start, false,
                                       std::nullopt, false);
    test::scheduler().advance(std::chrono::milliseconds(100));
    EXPECT_EQ(paste.pastes(), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Nicht eingefügt"));

    // An assistant replacement while one of the app's own panels holds the keyboard.
    test::resultsWrites(test::runs(c)).outcome().wasAssistant = true;
    bool panelKey = true;
    fakes.panels.on.ownPanelIsKey = [&] { return panelKey; };
    auto replacement = answer(QStringLiteral("Neu"));
    replacement.selectionIsCurrent = test::fixedGuard(true);
    fakes.assistant.on.takePendingReplace = [&](const QString&) { return std::optional(replacement); };
    int shown = 0;
    fakes.assistant.on.deliverAnswer = [&](const AssistantReplacement&) { return ++shown, true; };
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("Neu"), std::nullopt, false,
                                       std::nullopt, false);
    test::scheduler().advance(std::chrono::milliseconds(100));
    EXPECT_EQ(paste.pastes(), 0);
    EXPECT_EQ(shown, 1) << "the answer goes to its panel instead";
    EXPECT_EQ(notices.size(), 1u);
    (void)count;
}

} // namespace zv
