// Live delivery into a native field of the simulated desktop through the real text inserter.

#include "LiveFixture.h"
#include "support/CoordinatorFakes.h"
#include "support/StartFieldHoldFake.h"

#include "delivery/LiveAcceptanceProbe.h"
#include "fields/StartField.h"
#include "fields/StartFieldReturn.h"

namespace zv::test {

using namespace Qt::StringLiterals;
using Card = TelemetryEvent::CardCause;

class LiveNative : public LiveFixture {};

TEST_F(LiveNative, SegmentsArriveWithSpacingAndCasingAtTheSeamAndAreRecorded) {
    coordinator = makeCoordinator();
    for (const QString& segment : {u"Hallo"_s, u"Welt"_s, u"Und weiter"_s, u"."_s, u"Dann"_s}) {
        EXPECT_EQ(coordinator->submitSegment(segment, std::nullopt, false), EpochTakeover::Inserted);
        runOut();
    }
    EXPECT_EQ(value(), u"Hallo Welt und weiter. Dann"_s);
    // The lone period extends the record before it instead of starting a new one.
    EXPECT_EQ(records, (QStringList{u"record:Hallo"_s, u"record: Welt"_s, u"record: und weiter"_s,
                                    u"amend: und weiter."_s, u"record: Dann"_s}));

    // The caret stands at the end of the field: the end space follows and amends the record.
    const auto summary = coordinator->finish(true);
    EXPECT_FALSE(summary.hasUnconfirmedDelivery) << "every block reads back from the field";
    runOut();
    EXPECT_EQ(value(), u"Hallo Welt und weiter. Dann "_s);
    EXPECT_EQ(records.last(), u"amend: Dann "_s);
    EXPECT_TRUE(summary.typedAnything);
    EXPECT_TRUE(summary.collected.isEmpty());
    EXPECT_EQ(summary.endReason, EndReason::normal);
    ASSERT_EQ(outcomes, std::vector{live::DeliveryOutcome::completed});
    const auto outcome = ends.back().detail;
    EXPECT_FALSE(outcome.card);
    EXPECT_EQ(outcome.proof, TelemetryEvent::DeliveryProof::fetched) << "a fetch alone proves the paste";
}

TEST_F(LiveNative, SeamAgainstTheTextAlreadyInTheField) {
    struct Case {
        QString before;
        QString segment;
        bool webArea;
        QString expected;
    };
    const Case cases[] = {
        {u"Text,"_s, u"Schwierig"_s, false, u"Text, schwierig"_s}, // German comma rule
        {u"Ende."_s, u"Und"_s, false, u"Ende. Und"_s},             // a new sentence keeps its capital
        {u"und"_s, u"Dann"_s, false, u"und dann"_s},               // continuation word
        {u"Zeile\n"_s, u"Neu"_s, false, u"Zeile\nNeu"_s},          // start of a line
        {u"Hallo"_s, u"."_s, false, u"Hallo."_s},                  // closing punctuation attaches
    };
    for (const Case& c : cases) {
        desktop->setValue(field, c.before);
        desktop->setSelection(field, c.before.size(), 0);
        coordinator = makeCoordinator();
        coordinator->submitSegment(c.segment, std::nullopt, false);
        runOut();
        EXPECT_EQ(value(), c.expected) << c.before.toStdString();
        coordinator->cancel(false);
    }
}

TEST_F(LiveNative, LineBreaksGoOutAsReturnBetweenPastes) {
    coordinator = makeCoordinator();
    coordinator->submitSegment(u"eins\nzwei"_s, 0, false);
    runOut();
    EXPECT_EQ(value(), u"eins\nzwei"_s);
    int returns = 0;
    for (const auto& e : paste.events->posted())
        returns += e.code == keys::Return && e.down && !(e.flags & eventflags::Command) ? 1 : 0;
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(paste.pastes(), 2);
    const auto diagS4 = coordinator->finish(false).delivery.diagS4;
    ASSERT_EQ(diagS4.size(), 1U);
    EXPECT_EQ(diagS4[0].inserted, u"eins\nzwei"_s);
}

TEST_F(LiveNative, TextWaitsForThePasteboardToSettleAndLogsTheWait) {
    coordinator = makeCoordinator();
    bool settled = true;
    fakeOf<FakeDeliveryPaste>(*coordinator).on.settled = [&] { return settled; };
    coordinator->submitSegment(u"eins"_s, std::nullopt, false);
    advance(0.2);
    ASSERT_EQ(value(), u"eins"_s);
    settled = false;
    coordinator->submitSegment(u"zwei"_s, std::nullopt, false);
    advance(0.3);
    EXPECT_EQ(value(), u"eins"_s) << "the second paste waits";
    settled = true;
    advance(0.5);
    EXPECT_EQ(value(), u"eins zwei"_s);
    EXPECT_TRUE(logged(u"live_settle_wait ms=320"_s));
}

TEST_F(LiveNative, TextGoingIntoAnotherFieldOfTheSameApplicationIsReportedAsDrift) {
    coordinator = makeCoordinator();
    coordinator->submitSegment(u"Hallo"_s, std::nullopt, false);
    runOut();
    EXPECT_FALSE(logged(u"target_drift"_s));

    // The check of the first paste has ended: the next paste is checked again.
    const auto second = desktop->addTextField(window, QString());
    desktop->focus(second);
    coordinator->submitSegment(u"Welt"_s, std::nullopt, false);
    runOut();
    EXPECT_EQ(desktop->value(second), u"Welt"_s) << "the seam is the new field's";
    EXPECT_TRUE(logged(u"target_drift"_s));
}

TEST_F(LiveNative, FocusLostCollectsTheRestAndTheSummaryCarriesIt) {
    coordinator = makeCoordinator();
    coordinator->submitSegment(u"Hallo"_s, std::nullopt, false);
    runOut();
    focusOtherApplication();
    EXPECT_EQ(coordinator->submitSegment(u"Welt"_s, std::nullopt, false),
              EpochTakeover::CollectedForRecovery);
    EXPECT_EQ(coordinator->submitSegment(u"."_s, std::nullopt, false), EpochTakeover::CollectedForRecovery);
    const auto summary = coordinator->finish(false);
    EXPECT_EQ(summary.endReason, EndReason::focusLost);
    EXPECT_EQ(summary.collected, u"Welt."_s);
    EXPECT_FALSE(summary.startFieldPending);
    EXPECT_TRUE(rescues.isEmpty()) << "the summary took the text";
    EXPECT_EQ(summary.delivery.detail.card, Card::appChangedUnbound);
    EXPECT_EQ(outcomes, std::vector{live::DeliveryOutcome::completed});
    EXPECT_EQ(desktop->value(other), QString());
}

TEST_F(LiveNative, AcceptanceChecksRunOneAfterAnotherThenGiveUp) {
    desktop->setApplicationInfo(100, [](RunningApplication& a) { a.bundleId = u"org.chromium.Chromium"_s; });
    // A visible page field.
    desktop->set(window, u"AXPosition"_s, AXPoint{0, 0});
    desktop->set(window, u"AXSize"_s, AXSize{800, 600});
    desktop->set(field, u"AXPosition"_s, AXPoint{100, 100});
    desktop->set(field, u"AXSize"_s, AXSize{300, 20});
    coordinator = makeCoordinator();
    std::vector<double> checks;
    const Duration start = scheduler().uptime();
    FieldTextAccessor* fields = fx.get();
    fakeOf<FakeDeliveryPaste>(*coordinator).on.acceptanceProbe =
        [&, fields](const QString& text) -> std::shared_ptr<live::AcceptanceProbe> {
        auto inner = makeAcceptanceProbe(*fields, text, *desktop->runningApplication(100),
                                         std::make_shared<FixedInputActivity>(0));
        if (!inner)
            return inner;
        return probe([&checks, start, inner](Duration budget) {
            checks.push_back(std::chrono::duration<double>(scheduler().uptime() - start).count());
            return inner->observe(budget);
        });
    };
    // The page fetches the paste but its field never changes.
    target->inserts = false;
    coordinator->submitSegment(u"Hallo"_s, std::nullopt, false);
    advance(0.2);
    ASSERT_FALSE(checks.empty()) << "the window opened after the fetch";
    const double opened = checks.front() - 0.04;
    advance(1.0);
    ASSERT_EQ(checks.size(), 5U);
    const double expected[] = {0.04, 0.12, 0.25, 0.45, 0.7};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(checks[i] - opened, expected[i], 1e-6) << i;
    EXPECT_TRUE(logged(u"live_paste_not_accepted ms=700"_s));
    EXPECT_EQ(coordinator->submitSegment(u"Welt"_s, std::nullopt, false),
              EpochTakeover::CollectedForRecovery);
    const auto refused = coordinator->finish(false);
    EXPECT_EQ(refused.endReason, EndReason::notFetched);
    EXPECT_EQ(refused.delivery.detail.card, Card::notAccepted);

    // A field that takes the paste is accepted at the first check.
    desktop->setValue(field, QString());
    target->inserts = true;
    checks.clear();
    coordinator = makeCoordinator();
    fakeOf<FakeDeliveryPaste>(*coordinator).on.acceptanceProbe = [fields, this](const QString& text) {
        return makeAcceptanceProbe(*fields, text, *desktop->runningApplication(100),
                                   std::make_shared<FixedInputActivity>(0));
    };
    coordinator->submitSegment(u"Hallo"_s, std::nullopt, false);
    runOut();
    const auto accepted = coordinator->finish(false);
    EXPECT_EQ(accepted.delivery.detail.proof, TelemetryEvent::DeliveryProof::valueChanged);
    EXPECT_EQ(accepted.endReason, EndReason::normal);
}

TEST_F(LiveNative, UnfetchedPasteHitsTheDeadlineAndGoesToTheLateRescue) {
    coordinator = makeCoordinator();
    // A paste path that posts and never hears back.
    fakeOf<FakeDeliveryPaste>(*coordinator).on.paste =
        [](const QString&, bool, bool, std::function<bool()>, std::function<void()>,
           std::function<std::optional<live::HandBack>()>) { return live::PasteStart::postedNow(); };
    coordinator->submitSegment(u"eins"_s, std::nullopt, false);
    coordinator->submitSegment(u"zwei"_s, std::nullopt, false);
    const auto summary = coordinator->finish(false);
    EXPECT_TRUE(summary.collected.isEmpty()) << "still in flight";
    EXPECT_FALSE(summary.delivery.outcome);
    advance(2.49);
    EXPECT_TRUE(coordinator->isBusy()) << "the paste is still outstanding";
    EXPECT_TRUE(outcomes.empty());
    advance(0.01);
    EXPECT_FALSE(coordinator->isBusy());
    EXPECT_TRUE(logged(u"live_paste_not_fetched"_s));
    EXPECT_EQ(rescues, QStringList{u"eins zwei"_s});
    EXPECT_TRUE(rescueUnconfirmed);
    ASSERT_EQ(outcomes, std::vector{live::DeliveryOutcome::completed});
    EXPECT_EQ(ends.back().detail.card, Card::notFetched);
}

TEST_F(LiveNative, RefusedPasteEndsLiveDeliveryWithItsReason) {
    coordinator = makeCoordinator();
    fakeOf<FakeDeliveryPaste>(*coordinator).on.paste = nullptr;
    EXPECT_EQ(coordinator->submitSegment(u"eins"_s, std::nullopt, false),
              EpochTakeover::CollectedForRecovery);
    const auto summary = coordinator->finish(false);
    EXPECT_EQ(summary.endReason, EndReason::targetUnclear);
    EXPECT_EQ(summary.collected, u"eins"_s);
}

TEST_F(LiveNative, ScratchedTextLeavesTheSentBlocksAndTheRecord) {
    coordinator = makeCoordinator();
    fakeOf<FakeDeliveryCommands>(*coordinator).on.runInline = [this](const QString& text) {
        if (text != u"streichen"_s)
            return live::InlineResult::notCommand;
        desktop->setValue(field, u"Hallo"_s);
        return live::InlineResult::scratched;
    };
    coordinator->submitStreamSegment(u"Hallo"_s, 0);
    runOut();
    coordinator->submitStreamSegment(u"Welt"_s, 1);
    runOut();
    coordinator->submitStreamSegment(u"streichen"_s, 2);
    runOut();
    // The seam follows the text left in the field.
    coordinator->submitStreamSegment(u"Leute"_s, 3);
    runOut();
    EXPECT_EQ(value(), u"Hallo Leute"_s);
    EXPECT_EQ(records, (QStringList{u"record:Hallo"_s, u"record: Welt"_s, u"record: Leute"_s}));
    const auto summary = coordinator->finish(false);
    EXPECT_TRUE(summary.executedInlineCommand);
    const auto& diagS4 = summary.delivery.diagS4;
    ASSERT_EQ(diagS4.size(), 3U);
    EXPECT_EQ(diagS4[1], (live::DiagS4{1, u" Welt"_s, u"scratched"_s}));
    EXPECT_EQ(diagS4[2], (live::DiagS4{3, u" Leute"_s, std::nullopt}));
}

TEST(LiveScratch, TrimsTheEndsOfTheSentBlocksOrNothing) {
    struct Case {
        QString scratched;
        QStringList after;
    };
    const Case cases[] = {
        {u" Welt"_s, {u"Hallo"_s}},
        {u"lo Welt"_s, {u"Hal"_s}},
        {u"Hallo Welt"_s, {}},
        {u"Wald"_s, {u"Hallo"_s, u" Welt"_s}},
        {u"xHallo Welt"_s, {u"Hallo"_s, u" Welt"_s}},
        {u"ü"_s, {u"Hallo"_s, u" Welt"_s}},
    };
    for (const Case& c : cases) {
        std::vector<live::SentBlock> blocks = {{QUuid::createUuid(), u"Hallo"_s, InsertionReadback{}, false},
                                               {QUuid::createUuid(), QString(), std::nullopt, false},
                                               {QUuid::createUuid(), u" Welt"_s, std::nullopt, false}};
        DirectDictationCoordinator::scratchSentText(blocks, c.scratched);
        QStringList texts;
        for (const auto& b : blocks)
            if (!b.text.isEmpty())
                texts << b.text;
        EXPECT_EQ(texts, c.after) << c.scratched.toStdString();
    }
}

TEST_F(LiveNative, LoneCommandIsHeldAndFollowedBySpeechItIsTyped) {
    coordinator = makeCoordinator();
    const EditCommandRequest request{EditCommandAction::undo, {}};
    fakeOf<FakeDeliveryCommands>(*coordinator).on.heldCommand =
        [request](const QString& text) -> std::optional<EditCommandRequest> {
        if (text == u"rückgängig"_s)
            return request;
        return std::nullopt;
    };
    coordinator->submitStreamSegment(u"rückgängig"_s, 0);
    runOut();
    EXPECT_EQ(value(), QString());
    auto summary = coordinator->finish(false);
    EXPECT_EQ(summary.heldCommand, request);
    EXPECT_FALSE(summary.typedAnything);
    EXPECT_EQ(value(), QString());

    desktop->setValue(field, QString());
    coordinator = makeCoordinator();
    fakeOf<FakeDeliveryCommands>(*coordinator).on.heldCommand = [request](const QString&) {
        return std::optional(request);
    };
    coordinator->submitStreamSegment(u"rückgängig"_s, 0);
    coordinator->submitStreamSegment(u"bitte"_s, 1);
    runOut();
    EXPECT_EQ(value(), u"rückgängig bitte"_s);
    summary = coordinator->finish(false);
    EXPECT_FALSE(summary.heldCommand);
}

TEST_F(LiveNative, AssistantTriggerSwallowsTheDictation) {
    coordinator = makeCoordinator();
    fakeOf<FakeDeliveryCommands>(*coordinator).on.isAssistantTrigger = [](const QString& t) {
        return t.startsWith(u"Assistent"_s);
    };
    EXPECT_EQ(coordinator->submitSegment(u"Assistent, hilf"_s, 0, false), EpochTakeover::AssistantCaptured);
    EXPECT_EQ(coordinator->submitSegment(u"mir"_s, 1, false), EpochTakeover::AssistantCaptured);
    runOut();
    EXPECT_EQ(value(), QString());
}

TEST_F(LiveNative, StartFieldConfirmationHandsUnconfirmedTextToTheRescue) {
    coordinator = makeCoordinator();
    std::function<void(bool)> restored;
    std::function<void(bool, bool)> confirmDone;
    QStringList asked;
    auto action = std::make_shared<StartFieldHoldFake>();
    action->onRestore = [&](std::function<void(bool)> done) { restored = std::move(done); };
    action->onGate = [] { return true; };
    action->onConfirm = [&](QString prefix, QString rest, std::function<void(bool, bool)> done) {
        asked << prefix << rest;
        confirmDone = std::move(done);
    };
    coordinator->setStartFieldReturn(action);
    coordinator->submitSegment(u"Hallo"_s, 0, false);
    runOut();
    focusOtherApplication();
    coordinator->submitSegment(u"zwei drei "_s, 1, false);
    ASSERT_TRUE(coordinator->finish(false).startFieldPending);
    ASSERT_TRUE(restored);

    // The start field is back; it takes the paste but never shows the text.
    desktop->focus(field);
    paste.frontPid = 100;
    target->inserts = false;
    restored(true);
    runOut();
    ASSERT_TRUE(confirmDone);
    EXPECT_EQ(asked, (QStringList{u"Hallo"_s, u" zwei drei "_s}));
    EXPECT_TRUE(outcomes.empty()) << "the confirmation decides";
    confirmDone(true, false);
    EXPECT_EQ(rescues, QStringList{u"zwei drei"_s}) << "without the blanks at its ends";
    ASSERT_EQ(outcomes, std::vector{live::DeliveryOutcome::completed});
    EXPECT_EQ(ends.back().startFieldResult, live::StartFieldResult::unconfirmed);
    EXPECT_EQ(ends.back().detail.card, Card::unconfirmedRest);
    confirmDone(true, true);
    EXPECT_EQ(rescues.size(), 1) << "a second answer changes nothing";
}

TEST_F(LiveNative, BusyWhileTextOrAReturnIsOnItsWay) {
    using Observation = live::AcceptanceProbe::Observation;
    // A paste the field never fetches, or one it fetches at once.
    const auto posting = [](bool fetches) {
        return [fetches](const QString&, bool, bool, std::function<bool()>, std::function<void()> fetched,
                         std::function<std::optional<live::HandBack>()>) {
            if (fetches)
                fetched();
            return live::PasteStart::postedNow();
        };
    };
    struct Case {
        const char* name;
        std::function<void(C&)> drive;
        bool busy;
    };
    const Case cases[] = {
        {"fresh", [](C&) {}, false},
        {"completed", [](C& c) { c.finish(false); }, false},
        {"paste outstanding",
         [&](C& c) {
             fakeOf<FakeDeliveryPaste>(c).on.paste = posting(false);
             c.submitSegment(u"eins"_s, 0, false);
         },
         true},
        {"cancelled with a paste outstanding",
         [&](C& c) {
             fakeOf<FakeDeliveryPaste>(c).on.paste = posting(false);
             c.submitSegment(u"eins"_s, 0, false);
             c.cancel(false);
         },
         false},
        {"acceptance pending",
         [&](C& c) {
             auto& pastes = fakeOf<FakeDeliveryPaste>(c);
             pastes.on.paste = posting(true);
             pastes.on.acceptanceProbe = [](const QString&) {
                 return probe([](Duration) { return Observation::unchanged; });
             };
             c.submitSegment(u"eins"_s, 0, false);
         },
         true},
        {"restoring the start field",
         [this](C& c) {
             auto hold = std::make_shared<StartFieldHoldFake>();
             hold->onRestore = [](std::function<void(bool)>) {}; // never comes back
             c.setStartFieldReturn(hold);
             c.submitSegment(u"eins"_s, 0, false);
             runOut();
             focusOtherApplication();
             c.submitSegment(u"zwei"_s, 1, false);
             c.finish(false);
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        desktop->setValue(field, QString());
        desktop->focus(field);
        paste.frontPid = 100;
        coordinator = makeCoordinator();
        k.drive(*coordinator);
        EXPECT_EQ(coordinator->isBusy(), k.busy);
        coordinator->cancel(false);
    }

    // A web write in flight keeps even a cancelled delivery busy: the page may still change.
    coordinator = writingCoordinator(u"eins"_s);
    EXPECT_TRUE(coordinator->isBusy());
    coordinator->cancel(false);
    EXPECT_TRUE(coordinator->isBusy());
}

} // namespace zv::test
