// The end of a dictation typed live into the simulated field: what did not arrive is offered
// again, a held command runs or is refused, and the report of the live delivery follows the
// coordinator's final state.

#include "../delivery/LiveFixture.h"
#include "ControllerFixture.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"
#include "support/RecordingCompletenessFake.h"

namespace zv {

namespace detail_FinalDeliveryTest {

using namespace Qt::StringLiterals;
class Fixture : public test::ControllerFixture {
protected:
    using C = DirectDictationCoordinator;

    void SetUp() override {
        ControllerFixture::SetUp();
        paste.frontPid = 100;
        target = std::make_unique<test::SimPasteTarget>(desktop, paste, *fx);
        fakes.forms.on.showQuickDictionary = [this] { ++panels; };
        spies.on.reportIncompleteRecording = [this](const DictationPipeline::PendingPartialCard& card) {
            cards << card.audioURL;
        };
    }
    void TearDown() override {
        coordinator.reset();
        ControllerFixture::TearDown();
        target.reset();
    }
    std::shared_ptr<C> makeCoordinator() {
        return test::boundCoordinator(*fx, paste, desktop->element(field));
    }
    static void runOut() { test::scheduler().advance(std::chrono::seconds(3)); }
    // The dictation's only segment is a command, held until the end.
    static void holdCommand(C& co, EditCommandAction action) {
        test::fakeOf<test::FakeDeliveryCommands>(co).on.heldCommand = [action](const QString&) {
            return std::optional(EditCommandRequest{action, {}});
        };
        co.submitStreamSegment(u"rückgängig"_s, 0);
    }

    std::unique_ptr<test::SimPasteTarget> target;
    std::shared_ptr<C> coordinator;
    int panels = 0;
    QStringList cards;
};

} // namespace detail_FinalDeliveryTest

using FinalDelivery = detail_FinalDeliveryTest::Fixture;
using namespace Qt::StringLiterals;

TEST_F(FinalDelivery, TextThatDidNotReachTheFieldIsOfferedAgainAndUndoForgetsTheInserts) {
    coordinator = makeCoordinator();
    coordinator->submitStreamSegment(u"Hallo"_s, 0);
    runOut();
    ASSERT_EQ(desktop->value(field), u"Hallo"_s);
    // The user switches to another application while still speaking.
    desktop->focus(otherField);
    paste.frontPid = 200;
    coordinator->submitStreamSegment(u"Welt und mehr"_s, 1);
    runOut();

    EXPECT_TRUE(test::delivery(c).deliverFinalText(test::sessionResult(c), coordinator, false, std::nullopt))
        << "the dictation still goes to the history";
    EXPECT_FALSE(test::liveState(c).coordinator);
    EXPECT_EQ(desktop->value(otherField), QString()) << "nothing was typed into the other application";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, u"Rest nicht eingefügt"_s);
    EXPECT_EQ(notices[0].detail, std::nullopt);
    EXPECT_EQ(std::get<NotificationBodyText>(notices[0].payload).text, u"Welt und mehr"_s);
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::insertUnconfirmed);
    EXPECT_EQ(stackClears, 1);
}

TEST_F(FinalDelivery, NoticeTextsFollowTheEndReason) {
    using P = std::pair<std::optional<QString>, std::optional<QString>>;
    // unconfirmed, anchored, remainder
    EXPECT_EQ(DictationDelivery::pasteOutcomeNoticeText(true, true, true),
              P(u"Einfügen nicht bestätigt"_s, u"Prüfe, ob der Text im Feld steht."_s))
        << "an unconfirmed paste wins, also for secure input";
    EXPECT_EQ(DictationDelivery::pasteOutcomeNoticeText(false, true, true),
              P(u"Nicht eingefügt"_s, u"Das verankerte Feld war nicht erreichbar."_s));
    EXPECT_EQ(DictationDelivery::pasteOutcomeNoticeText(false, false, true),
              P(u"Rest nicht eingefügt"_s, {}));
    EXPECT_EQ(DictationDelivery::pasteOutcomeNoticeText(false, false, false), P());
}

TEST_F(FinalDelivery, ClosingSpaceFollowsTesterMode) {
    struct Case {
        const char* name;
        bool tester, spaceAfterInsert, expected;
    };
    const Case cases[] = {
        {"tester mode off", false, false, true},
        {"tester mode on, space off", true, false, false},
        {"tester mode on, space on", true, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        settings->setTesterUIActive(k.tester);
        settings->setSpaceAfterInsert(k.spaceAfterInsert);
        desktop->setValue(field, QString());
        auto co = makeCoordinator();
        co->submitStreamSegment(u"Hallo"_s, 0);
        runOut();
        test::delivery(c).deliverFinalText(test::sessionResult(c), co, false, std::nullopt);
        runOut();
        EXPECT_EQ(desktop->value(field), k.expected ? u"Hallo "_s : u"Hallo"_s);
    }
}

TEST_F(FinalDelivery, HeldCommandsRunAtTheEndAndLeaveNoHistory) {
    using R = CommandRefusal;
    struct Case {
        const char* name;
        EditCommandAction action;
        bool enabled;
        std::optional<R> refusal;
        int panels;
        QStringList posted;
    };
    const Case cases[] = {
        {"refused",
         EditCommandAction::undo,
         true,
         R{u"Befehl nicht ausgeführt"_s, std::nullopt, 0},
         0,
         {u"0:Befehl nicht ausgeführt"_s}},
        {"field unclear",
         EditCommandAction::deleteSelection,
         true,
         R{u"Unklar"_s, u"Feld"_s, 1},
         0,
         {u"1:Unklar"_s}},
        {"done", EditCommandAction::undo, true, std::nullopt, 0, {}},
        {"dictionary while enabled", EditCommandAction::addToDictionary, true, std::nullopt, 1, {}},
        {"dictionary while disabled", EditCommandAction::addToDictionary, false, std::nullopt, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        panels = 0;
        QStringList posted, ran;
        test::admissionWrites(test::runs(c)).setEnabled(k.enabled);
        fakes.editing.on.reportCommandRefusal = [&](EditCommandAction a, const QStringList&,
                                                    const DictationRunRecord&,
                                                    std::function<void(std::optional<R>)> done) {
            ran << toRaw(a);
            done(k.refusal);
        };
        const auto refusals = QObject::connect(&test::delivery(c), &DictationDelivery::heldCommandRefused,
                                               [&](const QString& title, const std::optional<QString>&,
                                                   int kind) { posted << u"%1:%2"_s.arg(kind).arg(title); });
        auto co = makeCoordinator();
        holdCommand(*co, k.action);
        EXPECT_FALSE(test::delivery(c).deliverFinalText(test::sessionResult(c), co, false, std::nullopt));
        EXPECT_EQ(posted, k.posted);
        EXPECT_EQ(panels, k.panels);
        EXPECT_EQ(ran.size(), k.action == EditCommandAction::addToDictionary ? 0 : 1)
            << "adding to the dictionary never touches the field";
        EXPECT_TRUE(notices.empty());
        QObject::disconnect(refusals);
    }

    // Without anything to carry a command out it is refused, not reported as done.
    QStringList posted;
    fakes.editing.on.reportCommandRefusal = nullptr;
    const auto refusals = QObject::connect(&test::delivery(c), &DictationDelivery::heldCommandRefused,
                                           [&](const QString& title, const std::optional<QString>&,
                                               int kind) { posted << u"%1:%2"_s.arg(kind).arg(title); });
    auto co = makeCoordinator();
    holdCommand(*co, EditCommandAction::undo);
    EXPECT_FALSE(test::delivery(c).deliverFinalText(test::sessionResult(c), co, false, std::nullopt));
    EXPECT_EQ(posted, QStringList{u"0:Befehl nicht ausgeführt"_s});

    // Only inline commands: no history, no notice.
    auto inlineOnly = makeCoordinator();
    test::fakeOf<test::FakeDeliveryCommands>(*inlineOnly).on.runInline = [](const QString&) {
        return live::InlineResult::refused;
    };
    inlineOnly->submitStreamSegment(u"alles groß"_s, 0);
    EXPECT_FALSE(test::delivery(c).deliverFinalText(test::sessionResult(c), inlineOnly, false, std::nullopt));
    EXPECT_TRUE(notices.empty());
    QObject::disconnect(refusals);
}

TEST_F(FinalDelivery, ReportOfALiveDeliveryFollowsTheCoordinatorsFinalState) {
    using O = TelemetryEvent::DictationOutcome;
    using R = TelemetryEvent::TerminalReason;
    using D = TelemetryEvent::Degradation;
    using Report = DictationPipeline::LiveDeliveryReport;
    struct Case {
        const char* name;
        std::function<void(LiveDeliverySummary&)> state;
        bool failure;
        Report expected;
    };
    const Case cases[] = {
        {"delivered", [](LiveDeliverySummary&) {}, false, {O::success, {}, {}}},
        {"delivered, failure flag", [](LiveDeliverySummary&) {}, true, {O::failed, R::insertFocusLost, {}}},
        {"web delivered",
         [](LiveDeliverySummary& e) { e.webResult = WebResult::delivered; },
         true,
         {O::success, {}, {}}},
        {"web abandoned though the page answered",
         [](LiveDeliverySummary& e) {
             e.webResult = WebResult::delivered;
             e.deliveryAbandoned = true;
         },
         false,
         {O::userAbort, {}, {}}},
        {"web unconfirmed",
         [](LiveDeliverySummary& e) { e.webResult = WebResult::unconfirmed; },
         false,
         {O::failed, R::startFieldUnconfirmed, {}}},
        {"start field delivered",
         [](LiveDeliverySummary& e) { e.startFieldResult = live::StartFieldResult::delivered; },
         true,
         {O::success, {}, D::startField}},
        {"start field failed",
         [](LiveDeliverySummary& e) { e.startFieldResult = live::StartFieldResult::failed; },
         false,
         {O::failed, R::insertFocusLost, {}}},
        {"abandoned natively",
         [](LiveDeliverySummary& e) { e.deliveryAbandoned = true; },
         false,
         {O::userAbort, {}, {}}},
        {"secure input",
         [](LiveDeliverySummary& e) { e.endReason = live::EndReason::secureInput; },
         false,
         {O::success, {}, D::clipboardOnly}},
        {"field unclear",
         [](LiveDeliverySummary& e) { e.endReason = live::EndReason::fieldUnclear; },
         false,
         {O::failed, R::commandFieldUnclear, {}}},
        {"not fetched",
         [](LiveDeliverySummary& e) { e.endReason = live::EndReason::notFetched; },
         false,
         {O::failed, R::insertFail, {}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LiveDeliverySummary end;
        end.outcome = live::DeliveryOutcome::completed;
        k.state(end);
        EXPECT_EQ(DictationDelivery::liveDeliveryReport(end, k.failure), k.expected);
    }
}

TEST_F(FinalDelivery, ClosingStepsShowThePartialCardAndPanelOnlyWhenTheyMayAndRecordTheLiveEnd) {
    test::admissionWrites(test::runs(c)).setEnabled(true);
    const DictationPipeline::PendingPartialCard card{u"/tmp/rec.m4a"_s, false,
                                                     std::make_shared<test::RecordingCompletenessFake>(true)};
    const LiveEndAnchors anchors{u"SDID"_s, test::scheduler().clock().wall(), std::nullopt, std::nullopt};
    struct Case {
        const char* name;
        live::DeliveryOutcome outcome;
        std::optional<WebResult> web;
        bool rescued;
        int panels;
        int cards;
        const char* delivery;
    };
    const Case cases[] = {
        {"delivered rescue", live::DeliveryOutcome::completed, WebResult::delivered, true, 1, 1, "ok"},
        {"unconfirmed web write", live::DeliveryOutcome::completed, WebResult::unconfirmed, true, 1, 0, "ok"},
        {"not rescued", live::DeliveryOutcome::completed, WebResult::delivered, false, 1, 0, "ok"},
        {"cancelled", live::DeliveryOutcome::cancelled, WebResult::delivered, true, 0, 1, "cancelled"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        panels = 0;
        cards.clear();
        LiveDeliverySummary end;
        end.outcome = k.outcome;
        end.webResult = k.web;
        int reports = 0;
        DictationDelivery::finishDirectDelivery(
            end, [&](auto, auto, auto, auto) { ++reports; }, false,
            DictationPipeline::LiveEndMeasurement{anchors, TelemetryEnvelope{}}, &test::delivery(c),
            k.rescued, card, {}, true);
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(panels, k.panels);
        EXPECT_EQ(cards.size(), k.cards);
        diag.diag.waitForIo();
        const auto rows = diag.rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_TRUE(rows.back().fields.contains(u"live_end"_s));
        EXPECT_TRUE(rows.back().fields.contains(QString::fromLatin1(k.delivery)))
            << rows.back().fields.toStdString();
    }

    // With the delivery part gone only the report is made.
    panels = 0;
    cards.clear();
    int reports = 0;
    LiveDeliverySummary end;
    end.outcome = live::DeliveryOutcome::completed;
    end.webResult = WebResult::delivered;
    DictationDelivery::finishDirectDelivery(
        end, [&](auto, auto, auto, auto) { ++reports; }, false, std::nullopt, nullptr, true, card, {}, true);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(panels, 0);
    EXPECT_TRUE(cards.isEmpty());
}

} // namespace zv
