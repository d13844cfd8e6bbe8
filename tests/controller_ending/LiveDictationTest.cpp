// A real dictation on the development service typed live into the simulated field. Voice
// commands in the live stream are decided strictly in sequence order with "keep" or "consume" on
// the stream, and a rescue takes back what is still undecided without a word to the service; the
// end record of a live delivery waits for its last paste.

#include "../delivery/LiveFixture.h"
#include "../session/SessionFixture.h"
#include "support/BuiltLater.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"

#include "controller/DictationPipeline.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsStore.h"
#include "support/ControllerSeamFakes.h"
#include "support/SessionProbe.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zv {

namespace detail_LiveEpochBarrierTest {

using namespace Qt::StringLiterals;
using Phase = DictationSession::Phase;

class Fixture : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        desktop->addApplication(100, u"org.example.Mail"_s);
        field = desktop->addTextField(desktop->addWindow(100, u"Inbox"_s), QString());
        desktop->focus(field);
        paste.frontPid = 100;
        target = std::make_unique<test::SimPasteTarget>(desktop, paste, *fx);
        rig.build(test::PipelineCollaboratorSet::Given{
            .session = session, .settings = &settings, .fields = fx.get()});
        c.build(fakes.seams(), rig->collaborators());
        test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::direct);
        test::admissionWrites(test::runs(c)).record().commandsActive = true;
        test::admissionWrites(test::runs(c)).record().editLangMain = u"de"_s;
        test::liveDriver(c).installLiveCallbacks(*session);
        test::liveState(c).coordinator = makeCoordinator();
    }
    void TearDown() override {
        test::liveState(c).coordinator.reset();
        c.reset();
        rig.reset();
        SessionFixture::TearDown();
        test::scheduler().advance(std::chrono::seconds(15));
        target.reset();
    }

    std::shared_ptr<DirectDictationCoordinator> makeCoordinator() {
        auto co = test::boundCoordinator(*fx, paste, desktop->element(field));
        test::fakeOf<test::FakeDeliveryCommands>(*co).on.runProbed = [this](const EditCommandRequest& r) {
            executed << toRaw(r.action);
            return live::InlineResult::fieldChanged;
        };
        return co;
    }

    // Starts an epoch-mode dictation in direct mode and waits for the stream's epoch answer.
    void startEpochDictation() {
        DictationConfig config;
        config.epochMode = true;
        auto r = request(config);
        r.direct = true;
        ASSERT_NO_FATAL_FAILURE(startRecording(r));
        ASSERT_TRUE(pump([&] {
            return test::SessionProbe::attemptStage(*session) >= TelemetryEvent::DictationStage::wsReady;
        }));
        advance(std::chrono::milliseconds(300));
        send(u"{\"epoch_mode_active\":true,\"epoch_proto\":1}"_s);
        ASSERT_TRUE(pump([&] { return session->epochModeActive(); }));
    }
    void probe(int seq, const QString& text) {
        send(uR"({"command_probe":true,"cmd_seq":%1,"l1":"%2","raw":"%3"})"_s.arg(seq).arg(text,
                                                                                           text.toLower()));
    }
    // The probe decisions the service received, as "seq:outcome".
    QStringList decisions() {
        QStringList out;
        for (const auto& m : connection(0).received) {
            const QJsonObject o = QJsonDocument::fromJson(m.toText().toUtf8()).object();
            if (o.value(u"type"_s).toString() == u"probe_decision"_s)
                out << u"%1:%2"_s.arg(o.value(u"cmd_seq"_s).toInteger())
                           .arg(o.value(u"outcome"_s).toString());
        }
        return out;
    }
    bool received(const QStringList& expected) {
        return pump([&] { return decisions().size() >= expected.size(); }) && decisions() == expected;
    }
    // Runs the pastes and the command waits on virtual time while the stream's replies arrive.
    void runOut() {
        for (int i = 0; i < 30; ++i) {
            advance(std::chrono::milliseconds(100));
            pump([] { return true; });
        }
    }

    test::PasteFixture paste;
    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>(1);
    std::unique_ptr<FieldTextAccessor> fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
    std::unique_ptr<test::SimPasteTarget> target;
    sim::SimDesktop::Id field = 0;
    UserDefaults defaults{test::makeTempDir() + u"/settings.plist"_s};
    SettingsStore settings{defaults};
    test::SeamFakes fakes; // the controller's peers, each as if absent; they outlive it
    test::BuiltLater<test::PipelineCollaboratorSet> rig;
    test::BuiltLater<DictationPipeline> c;
    QStringList executed;
};

} // namespace detail_LiveEpochBarrierTest

using EpochBarriers = detail_LiveEpochBarrierTest::Fixture;
using LiveDictation = detail_LiveEpochBarrierTest::Fixture;
using namespace Qt::StringLiterals;

TEST_F(EpochBarriers, CommandsAreDecidedStrictlyInOrderOnceTheTextBeforeThemIsIn) {
    ASSERT_NO_FATAL_FAILURE(startEpochDictation());
    probe(1, u"Hallo Welt"_s);
    probe(2, u"rückgängig"_s);
    probe(3, u"zum Zeilenende"_s);
    probe(4, u"schöner Tag"_s);
    ASSERT_TRUE(received({u"1:keep"_s, u"2:barrier"_s, u"3:barrier"_s, u"4:keep"_s}));
    runOut();
    // The text before the first command is not confirmed yet: both commands wait.
    EXPECT_EQ(test::liveCommandsState(c).epochBarrierQueue.size(), 2u);
    EXPECT_TRUE(executed.isEmpty());
    EXPECT_EQ(decisions().size(), 4);

    send(uR"({"epoch":true,"epoch_id":1,"cmd_seqs":[1],"final_text":"Hallo Welt."})"_s);
    runOut();
    EXPECT_EQ(desktop->value(field), u"Hallo Welt."_s);
    EXPECT_TRUE(
        received({u"1:keep"_s, u"2:barrier"_s, u"3:barrier"_s, u"4:keep"_s, u"2:consume"_s, u"3:consume"_s}))
        << decisions().join(u' ').toStdString();
    EXPECT_EQ(executed, (QStringList{u"undo"_s, u"goToLineEnd"_s}));
    EXPECT_TRUE(test::liveCommandsState(c).epochBarrierQueue.empty());
    EXPECT_TRUE(test::liveCommandsState(c).epochDecisionTokens.empty());
    const auto& ledger = *session->epochLedger();
    EXPECT_EQ(ledger.entries()[1].state, LiveEpochLedger::SegmentState::Consumed);
    EXPECT_EQ(ledger.entries()[2].state, LiveEpochLedger::SegmentState::Consumed);
}

TEST_F(EpochBarriers, ARescueTakesBackPendingDecisionsWithoutAnswerToTheService) {
    ASSERT_NO_FATAL_FAILURE(startEpochDictation());
    // The page fetches the paste but never shows it: the command waits behind the unconfirmed
    // text in the coordinator.
    target->inserts = false;
    probe(1, u"Hallo Welt"_s);
    probe(2, u"rückgängig"_s);
    ASSERT_TRUE(received({u"1:keep"_s, u"2:barrier"_s}));
    send(uR"({"epoch":true,"epoch_id":1,"cmd_seqs":[1],"final_text":"Hallo Welt."})"_s);
    ASSERT_TRUE(pump([&] { return !test::liveCommandsState(c).epochDecisionTokens.empty(); }));

    test::liveDriver(c).cancelEpochDecisions();
    EXPECT_TRUE(test::liveCommandsState(c).epochDecisionTokens.empty());
    EXPECT_TRUE(test::liveCommandsState(c).epochBarrierQueue.empty());

    // A plain segment afterwards shows that nothing was sent for the withdrawn command.
    probe(3, u"weiter"_s);
    EXPECT_TRUE(received({u"1:keep"_s, u"2:barrier"_s, u"3:keep"_s})) << decisions().join(u' ').toStdString();
    runOut();
    EXPECT_TRUE(executed.isEmpty());
    EXPECT_EQ(decisions().size(), 3);
}

TEST_F(LiveDictation, EndRecordWaitsForTheLastPasteAndIsWrittenOnce) {
    ASSERT_NO_FATAL_FAILURE(startConnected());
    // The page takes its time to show the last words: the paste is still being proven when the
    // dictation closes.
    target->insertDelay = std::chrono::milliseconds(200);
    auto coordinator = test::liveState(c).coordinator;
    coordinator->submitStreamSegment(u"Hallo Welt"_s, 0);
    EXPECT_TRUE(test::delivery(c).deliverFinalText(test::sessionResult(c), coordinator, false, std::nullopt));
    ASSERT_FALSE(coordinator->hasCompleted());
    EXPECT_TRUE(endRecords().empty()) << "the outcome is not known yet";

    runOut();
    EXPECT_EQ(desktop->value(field), u"Hallo Welt "_s) << "with the closing space";
    ASSERT_EQ(endRecords().size(), 1u);
    EXPECT_EQ(endRecords()[0].outcome, TelemetryEvent::DictationOutcome::success);

    // A later ending of the same dictation writes nothing more.
    test::delivery(c).emitDeliverySuccess(test::sessionResult(c).ending,
                                          TelemetryEvent::DictationKind::dictation);
    session->cancel(TelemetryEvent::AbortSource::quit, false);
    EXPECT_EQ(endRecords().size(), 1u);
}

// The session outlives the controller at quit: a live report arriving afterwards finds nobody to
// take it and says so, rather than claiming the text went in.
TEST(LiveCallbacksAfterTheController, ReportFailureAndNoBarrier) {
    test::PipelineCollaboratorSet rig;
    DictationSession* session = &rig.session();
    test::SeamFakes fakes; // the controller's peers, each as if absent; they outlive it
    auto controller = std::make_unique<DictationPipeline>(fakes.seams(), rig.collaborators());
    test::liveDriver(*controller).installLiveCallbacks(*session);
    controller.reset();
    EXPECT_EQ(session->liveText().epochCommit(u"hallo"_s, 3, false), EpochTakeover::Failed);
    EXPECT_FALSE(session->liveText().epochManifest(u"lösche das"_s, u"lösche das"_s, 4));
    EXPECT_FALSE(session->liveText().epochFallbackBarrier(4, u"lösche das"_s, u"lösche das"_s));
    session->liveText().microphoneLive();
    session->liveText().captureClosed();
}

} // namespace zv
