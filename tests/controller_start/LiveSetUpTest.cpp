// The controller's side of live delivery: the coordinator it creates for a dictation, wired to the
// real text inserter on the simulated pasteboard and desktop, its web closures, its notices for
// text that did not arrive, and the stream's live fields.

#include "../controller_ending/ControllerFixture.h"
#include "../delivery/LiveFixture.h"
#include "support/ControllerState.h"
#include "support/OwnPanelFocusFake.h"

#include "bridge/WebFieldWriter.h"
#include "delivery/DirectDictationCoordinator.h"
#include "fields/FieldAnchor.h"
#include "fields/StartField.h"
#include "foundation/Json.h"
#include "session/DictationSession.h"

namespace zv::test {

using namespace Qt::StringLiterals;

class LiveSetUp : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::direct);
        target = std::make_unique<SimPasteTarget>(desktop, paste, *fx);
    }
    void TearDown() override {
        coordinator.reset();
        test::liveState(c).coordinator.reset();
        ControllerFixture::TearDown();
        target.reset();
    }
    // A live dictation into the focused field, set up as a dictation start does it.
    void startLive(const std::optional<QString>& id = u"A0000000-0000-0000-0000-000000000001"_s) {
        coordinator = test::liveSetUp(c).setUpDirectCoordinator(false, std::nullopt, std::nullopt);
        ASSERT_TRUE(coordinator->target());
        const auto binding = captureStartFieldBinding(*fx, *coordinator->target());
        test::liveSetUp(c).configureLiveDelivery(coordinator, id, binding, nullptr);
        keepEnd();
    }
    // What the coordinator hands its completion goes to `ends`.
    void keepEnd() {
        coordinator->whenComplete([this](const LiveDeliverySummary& end) { ends.push_back(end); });
    }
    static void advance(double s) { PasteFixture::advance(s); }
    QString value() const { return desktop->value(field); }

    std::unique_ptr<SimPasteTarget> target;
    std::shared_ptr<DirectDictationCoordinator> coordinator;
    std::vector<LiveDeliverySummary> ends;
};

TEST_F(LiveSetUp, SegmentsOfALiveDictationReachTheFieldThroughTheCreatedCoordinator) {
    settings->setMainLanguage(u"de"_s);
    setField(u"Lieber Paul,"_s);
    startLive();
    EXPECT_EQ(test::liveState(c).coordinator, coordinator);
    EXPECT_EQ(coordinator->target()->app.pid, 100);
    for (const QString& segment : {u"Schwierig"_s, u"war es"_s, u"."_s}) {
        coordinator->submitStreamSegment(segment, std::nullopt);
        advance(3.0);
    }
    EXPECT_EQ(value(), u"Lieber Paul, schwierig war es."_s) << "the seam follows the main language";
    coordinator->finish(false);
    advance(3.0);
    EXPECT_TRUE(coordinator->hasCompleted());
    EXPECT_TRUE(notices.empty());
    // The coordinator was registered under a serial of its own while it delivered.
    EXPECT_TRUE(test::liveDriver(c).deliveringCoordinatorSerials().empty());
    EXPECT_EQ(test::liveState(c).deliveringCoordinators.count(test::liveDriver(c).coordinatorSerial()), 1u);
}

TEST_F(LiveSetUp, TheStartFieldIsRestoredForTheRestAndBothPartsAreConfirmed) {
    setField(u"Liebe Anna,"_s);
    startLive();
    ASSERT_TRUE(test::CoordinatorProbe::startFieldReturn(*coordinator));
    coordinator->submitSegment(u"danke"_s, 0, false);
    advance(3.0);
    EXPECT_EQ(value(), u"Liebe Anna, danke"_s);
    desktop->focus(otherField); // the user went to another application
    coordinator->submitSegment(u"für alles"_s, 1, false);
    const auto summary = coordinator->finish(false);
    EXPECT_TRUE(summary.startFieldPending);
    for (int i = 0; i < 40 && !coordinator->hasCompleted(); ++i)
        advance(0.1);
    EXPECT_EQ(value(), u"Liebe Anna, danke für alles"_s);
    EXPECT_EQ(desktop->value(otherField), QString());
    const QString restored = diag.lines(u"insert.start_field_restored"_s).join(u'\n');
    EXPECT_TRUE(restored.contains(u"check=ok"_s)) << restored.toStdString();
    EXPECT_FALSE(diag.lines(u"insert.start_field_confirmed prefix=1 rest=1"_s).isEmpty());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].startFieldResult, live::StartFieldResult::delivered);
    EXPECT_TRUE(notices.empty()) << "both parts were confirmed: no notice";
}

TEST_F(LiveSetUp, ARestoreThatEndsAfterTheNextDictationBeganCountsAsFailed) {
    setField(u"Text"_s);
    startLive();
    const auto hold = test::CoordinatorProbe::startFieldReturn(*coordinator);
    ASSERT_TRUE(hold);
    desktop->focus(otherField);
    std::optional<bool> restored;
    hold->restore([&](bool ok) { restored = ok; });
    test::admissionWrites(test::runs(c)).nextInsertCallbackEpoch();
    for (int i = 0; i < 20 && !restored; ++i)
        advance(0.1);
    ASSERT_TRUE(restored);
    EXPECT_FALSE(*restored);
    EXPECT_FALSE(diag.lines(u"insert.start_field_restore_failed"_s).isEmpty());
    // Cancelling twice changes nothing.
    hold->cancel();
    hold->cancel();
}

// The delivery that a restore's completion sets off may end the dictation and let go of the
// return, the restore's own task among it; the task still running then must not be freed.
TEST_F(LiveSetUp, ARestoreWhoseCompletionLetsGoOfTheReturnEndsCleanly) {
    setField(u"Text"_s);
    startLive();
    auto hold = test::CoordinatorProbe::startFieldReturn(*coordinator);
    ASSERT_TRUE(hold);
    // The delivery is gone: the hold is all that keeps the return alive.
    coordinator.reset();
    test::liveState(c).coordinator.reset();
    desktop->focus(otherField);
    std::optional<bool> restored;
    hold->restore([&](bool ok) {
        restored = ok;
        hold.reset();
    });
    for (int i = 0; i < 20 && !restored; ++i)
        advance(0.1);
    ASSERT_TRUE(restored);
    EXPECT_TRUE(*restored);
    advance(0.1);
    EXPECT_EQ(desktop->frontmostPid(), 100) << "the start field is back in front";
}

// A dictation while another application has the focus goes into the anchored field: the field
// is brought back at the end and takes the text, the field in front stays as it was.
TEST_F(LiveSetUp, TheAnchoredFieldTakesADictationMadeWhileAnotherFieldHasTheFocus) {
    setField(u"Befund:"_s);
    desktop->focus(field);
    auto captured = FieldAnchor::capture(*fx, OwnPanelFocusFake{});
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<FieldAnchor>>(captured));
    const auto anchor = std::get<std::shared_ptr<FieldAnchor>>(captured);
    desktop->focus(otherField);
    DictationPipeline::AnchorOrder order;
    order.anchor = anchor;
    coordinator = test::liveSetUp(c).setUpDirectCoordinator(false, order, std::nullopt);
    ASSERT_TRUE(coordinator->target());
    EXPECT_EQ(coordinator->target()->app.pid, anchor->app().pid);
    test::liveSetUp(c).configureLiveDelivery(coordinator, u"A0000000-0000-0000-0000-000000000003"_s,
                                             StartFieldBinding{anchor->field(), anchor->page(), std::nullopt},
                                             anchor);
    keepEnd();
    coordinator->submitSegment(u"ohne Auffälligkeiten"_s, 0, false);
    coordinator->finish(false);
    for (int i = 0; i < 40 && !coordinator->hasCompleted(); ++i)
        advance(0.1);
    EXPECT_EQ(value(), u"Befund: ohne Auffälligkeiten"_s);
    EXPECT_EQ(desktop->value(otherField), QString());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].startFieldResult, live::StartFieldResult::delivered);
    EXPECT_TRUE(ends[0].explicitTarget);
}

TEST_F(LiveSetUp, CallbacksOfAnEarlierDictationStayInert) {
    setField(QString());
    startLive();
    const auto first = coordinator;
    test::admissionWrites(test::runs(c)).nextInsertCallbackEpoch(); // the next dictation began
    first->submitStreamSegment(u"Zu spät"_s, std::nullopt);
    advance(3.0);
    EXPECT_EQ(value(), QString()) << "the paste of an old dictation is refused";
    EXPECT_EQ(paste.pastes(), 0);
}

TEST_F(LiveSetUp, ALiveBlockIsRefusedWhileAnOwnInputPanelIsOpen) {
    setField(QString());
    fakes.panels.on.ownInputPanelVisible = [] { return true; };
    startLive();
    coordinator->submitStreamSegment(u"Hallo"_s, std::nullopt);
    advance(3.0);
    EXPECT_EQ(paste.pastes(), 0);
    EXPECT_EQ(value(), QString());
    EXPECT_TRUE(diag.lines(u"insert.insert_refused"_s).join(u'\n').contains(u"reason=input_window"_s));
}

TEST_F(LiveSetUp, APasteTheFieldNeverFetchedEndsInOneNoticeWithTheText) {
    setField(QString());
    target->fetches = false;
    startLive();
    coordinator->submitStreamSegment(u"Wichtiger Satz"_s, std::nullopt);
    coordinator->finish(false);
    advance(12.0);
    ASSERT_EQ(notices.size(), 1u);
    const NotificationEvent& n = notices.front();
    EXPECT_EQ(n.rootCause, NotificationRootCause::insertUnconfirmed);
    // The block was sent but never proven.
    EXPECT_EQ(n.title, u"Einfügen nicht bestätigt"_s);
    EXPECT_EQ(n.detail, u"Prüfe, ob der Text im Feld steht."_s);
    EXPECT_EQ(n.payload, NotificationPayload(NotificationBodyText{u"Wichtiger Satz"_s}));
    EXPECT_EQ(n.dictationID, QUuid(u"A0000000-0000-0000-0000-000000000001"_s));
    EXPECT_EQ(n.actions.size(), 2u);
}

TEST_F(LiveSetUp, LateRescueTexts) {
    struct Case {
        bool unconfirmed;
        bool anchorInvolved;
        QString title;
        std::optional<QString> detail;
    };
    const Case cases[] = {
        {true, false, u"Einfügen nicht bestätigt"_s, u"Prüfe, ob der Text im Feld steht."_s},
        {false, true, u"Nicht eingefügt"_s, u"Das verankerte Feld war nicht erreichbar."_s},
        {false, false, u"Nicht eingefügt"_s, std::nullopt},
    };
    for (const Case& k : cases) {
        notices.clear();
        test::liveSetUp(c).reportLateRescue(test::runs(c).insertCallbackEpoch(), u"  Text \n"_s,
                                            k.unconfirmed, k.anchorInvolved, nullptr, std::nullopt);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].title, k.title);
        EXPECT_EQ(notices[0].detail, k.detail);
        EXPECT_EQ(notices[0].payload, NotificationPayload(NotificationBodyText{u"Text"_s}));
    }
    notices.clear();
    test::liveSetUp(c).reportLateRescue(test::runs(c).insertCallbackEpoch() - 1, u"alt"_s, false, false,
                                        nullptr, std::nullopt);
    EXPECT_TRUE(notices.empty()) << "a rescue of an earlier dictation is dropped";
}

TEST_F(LiveSetUp, EditOverrideSwitchesLiveCommandsOff) {
    setField(QString());
    EditOverrideRule rule;
    rule.editCommandsRaw = u"off"_s;
    test::admissionWrites(test::runs(c)).setEditOverride(rule);
    coordinator = test::liveSetUp(c).setUpDirectCoordinator(true, std::nullopt, std::nullopt);
    EXPECT_FALSE(test::current(c).record().commandsActive);
    EXPECT_FALSE(coordinator->commands().holdsCommands());
    EXPECT_FALSE(coordinator->commands().runsInline());

    rule.editCommandsRaw = u"on"_s;
    test::admissionWrites(test::runs(c)).setEditOverride(rule);
    coordinator = test::liveSetUp(c).setUpDirectCoordinator(true, std::nullopt, std::nullopt);
    EXPECT_TRUE(test::current(c).record().commandsActive);
    ASSERT_TRUE(coordinator->commands().runsInline());
}

TEST_F(LiveSetUp, LiveCommandRefusals) {
    using Outcome = LiveCommandOutcome;
    std::vector<QString> executed;
    std::function<void(Outcome)> later;
    bool answerLater = false;
    fakes.editing.on.executeLiveEditCommand = [&](const EditCommandRequest& r, const EditCommandContext&,
                                                  std::function<void(Outcome)> done) {
        executed.push_back(toRaw(r.action));
        if (answerLater)
            later = std::move(done);
        else
            done(Outcome{});
    };
    // A phrase command while translating.
    test::admissionWrites(test::runs(c)).record().translationActive = true;
    EXPECT_EQ(test::liveDriver(c).runLiveEditCommand({EditCommandAction::selectPhrase, {u"Paul"_s}}, {}),
              live::InlineResult::refused);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, u"Befehl nicht verfügbar"_s);
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::editCommandRefused);
    EXPECT_EQ(notices[0].persistence, NotificationPersistence(NotificationAutoDismiss{6.0}));
    // Other commands still run, "scratch that" reports the scratch.
    EXPECT_EQ(test::liveDriver(c).runLiveEditCommand({EditCommandAction::scratchThat, {}}, {}),
              live::InlineResult::scratched);
    EXPECT_EQ(executed, std::vector{toRaw(EditCommandAction::scratchThat)});

    // A command that waits for the field answers `running`; its refusal, when it comes, shows the
    // notice and reaches the coordinator that ran it.
    setField(QString());
    auto coordinator = test::liveSetUp(c).setUpDirectCoordinator(true, std::nullopt, std::nullopt);
    answerLater = true;
    ASSERT_TRUE(coordinator->executeCommandNow({EditCommandAction::deleteSelection, {}}));
    ASSERT_TRUE(later);
    EXPECT_FALSE(coordinator->isIdle()) << "the command is still at work on the field";
    later(Outcome{Outcome::Kind::refused, u"Nichts markiert"_s, u"Wähle zuerst den Text aus."_s});
    EXPECT_TRUE(coordinator->isIdle());
    EXPECT_TRUE(coordinator->finish(false).executedInlineCommand) << "the refusal reached the coordinator";
    EXPECT_EQ(notices.back().title, u"Nichts markiert"_s);
}

TEST_F(LiveSetUp, StreamModeFollowsTheOutputMode) {
    struct Case {
        DictationOutputMode mode;
        bool agent;
        QString wireMode;
        bool enhance;
        std::optional<bool> epoch;
    };
    const Case cases[] = {
        {DictationOutputMode::direct, false, u"live"_s, true, true},
        {DictationOutputMode::panelLive, false, u"live"_s, true, true},
        {DictationOutputMode::liveCollection, false, u"standard"_s, false, std::nullopt},
        {DictationOutputMode::standard, true, u"live"_s, false, std::nullopt},
    };
    for (const Case& k : cases) {
        test::admissionWrites(test::runs(c)).setOutputMode(k.mode);
        test::agentCaptureWrites(test::runs(c)).setAgentCapture(k.agent);
        DictationConfig config;
        test::liveSetUp(c).configureStreamMode(config);
        EXPECT_EQ(config.mode, k.wireMode);
        EXPECT_EQ(config.liveEnhanceRequested, k.enhance);
        EXPECT_EQ(config.epochMode, k.epoch);
    }
    // A translation keeps epoch mode off.
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::direct);
    test::agentCaptureWrites(test::runs(c)).setAgentCapture(false);
    DictationConfig translated;
    translated.targetLanguage = u"en"_s;
    test::liveSetUp(c).configureStreamMode(translated);
    EXPECT_FALSE(translated.epochMode);
}

// ---- Web-anchor delivery ----

class WebDelivery : public LiveSetUp {
protected:
    // A web field anchored in a browser page; the writer's requests are answered by the test.
    DictationPipeline::AnchorOrder webOrder(const QString& token) {
        WebFieldAnchor web;
        web.connectionID = QUuid::createUuid();
        web.run = 1;
        web.tabID = 7;
        web.documentID = u"DOC"_s;
        web.token = token;
        web.kind = u"textarea"_s;
        auto anchor = std::make_shared<FieldAnchor>(*fx, RunningApplication{100, u"org.example.Mail"_s},
                                                    desktop->element(field), StartFieldPage{}, false, u"To"_s,
                                                    std::nullopt);
        anchor->web = web;
        DictationPipeline::AnchorOrder order;
        order.anchor = anchor;
        order.transport = AnchorTransport::web;
        order.webContext = WebContext{u"Hallo"_s, QString(), 0};
        // The extension's side: every request is kept, and answered by `answer` when set.
        struct Extension final : BrowserRequests {
            explicit Extension(WebDelivery& test) : test(test) {}
            void send(const QByteArray& message, BrowserConnectionID, double, Completion done) override {
                test.sent.push_back(json::parseObject(message).value_or(QJsonObject()));
                if (test.answer)
                    test.answer(test.sent.back(), done);
            }
            WebDelivery& test;
        };
        order.writer = std::make_shared<WebFieldWriter>(web, std::make_shared<Extension>(*this));
        return order;
    }
    std::shared_ptr<DirectDictationCoordinator> startWeb(const DictationPipeline::AnchorOrder& order) {
        auto co = test::liveSetUp(c).setUpDirectCoordinator(false, order, std::nullopt);
        test::liveSetUp(c).configureAnchoredWebDelivery(co, u"A0000000-0000-0000-0000-000000000002"_s, order);
        return co;
    }
    QStringList sentTypes() const {
        QStringList types;
        for (const auto& m : sent)
            types << m.value(u"type").toString();
        return types;
    }

    std::vector<QJsonObject> sent;
    std::function<void(const QJsonObject&, BrowserBridge::Completion)> answer;
};

TEST_F(WebDelivery, AWebOrderHasNoPasteAndAClosedAnchorGuard) {
    const auto order = webOrder(u"T1"_s);
    coordinator = startWeb(order);
    EXPECT_TRUE(coordinator->webField().available());
    EXPECT_FALSE(coordinator->paste().available());
    EXPECT_FALSE(test::CoordinatorProbe::startFieldReturn(*coordinator));
    ASSERT_TRUE(coordinator->guards().anchored());
    EXPECT_FALSE(coordinator->guards().anchorHolds());
    EXPECT_EQ(test::anchoringState(c).webDeliveryTargets.at(test::liveDriver(c).coordinatorSerial()).token,
              u"T1"_s);
    EXPECT_TRUE(coordinator->finish(false).delivery.explicitTarget);
}

TEST_F(WebDelivery, AnUnreachableFieldRefusesEveryWriteAndHandsTheTextBack) {
    DictationPipeline::AnchorOrder order = webOrder(u"T2"_s);
    order.transport = AnchorTransport::unavailable;
    order.writer.reset();
    coordinator = startWeb(order);
    ASSERT_TRUE(coordinator->webField().available());
    std::optional<WebWriteResult> result;
    coordinator->webField().write(u"x"_s, std::nullopt, false, [&](WebWriteResult r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, WebWriteResult{WebWriteResult::NotSent{u"unreachable"_s}});
    coordinator->submitStreamSegment(u"Verloren"_s, std::nullopt);
    const auto summary = coordinator->finish(false);
    advance(3.0);
    EXPECT_TRUE(sent.empty()) << "the browser is never asked";
    // The text is handed back for the final delivery, which shows it to the user.
    EXPECT_TRUE(summary.collected.contains(u"Verloren"_s)) << summary.collected.toStdString();
}

TEST_F(WebDelivery, AReleaseWaitsForTheLastDeliveryIntoTheField) {
    const auto order = webOrder(u"T3"_s);
    coordinator = startWeb(order);
    const std::uint64_t firstSerial = test::liveDriver(c).coordinatorSerial();
    const auto second = startWeb(order);
    // The field is released while both deliveries still write to it.
    const WebFieldAnchor web = *order.anchor->web;
    test::anchoringState(c).deferredWebReleases.push_back(web);
    test::anchoring(c).releaseDeferredWebAnchors();
    EXPECT_EQ(test::anchoringState(c).deferredWebReleases.size(), 1u);

    coordinator->cancel(false); // the first ends its web delivery
    EXPECT_FALSE(test::anchoringState(c).webDeliveryTargets.count(firstSerial));
    EXPECT_EQ(test::anchoringState(c).deferredWebReleases.size(), 1u) << "the second still writes there";

    second->cancel(false);
    EXPECT_TRUE(test::anchoringState(c).deferredWebReleases.empty());
    EXPECT_TRUE(test::anchoringState(c).webDeliveryTargets.empty());
}

TEST_F(WebDelivery, ACoordinatorDestroyedWithoutItsEndLeavesNoTargetBehind) {
    const auto order = webOrder(u"T4"_s);
    coordinator = startWeb(order);
    const std::uint64_t serial = test::liveDriver(c).coordinatorSerial();
    coordinator.reset();
    test::liveState(c).coordinator.reset();
    EXPECT_TRUE(test::liveDriver(c).deliveringCoordinatorSerials().empty());
    EXPECT_FALSE(test::anchoringState(c).webDeliveryTargets.count(serial));
}

TEST_F(WebDelivery, AWebWriteIsRecordedForUndo) {
    const auto order = webOrder(u"T5"_s);
    coordinator = startWeb(order);
    ASSERT_TRUE(coordinator->webField().recordsInserts());
    coordinator->webField().recordInsert(u"Hallo"_s, WebWritePath::setRangeText);
    ASSERT_TRUE(test::stateOf(test::liveSetUp(c)).webUndoGuard);
    EXPECT_EQ(test::stateOf(test::liveSetUp(c)).webUndoGuard->first, u"T5"_s);
    EXPECT_EQ(test::stateOf(test::liveSetUp(c)).webUndoGuard->second, WebWritePath::setRangeText);
}

} // namespace zv::test
