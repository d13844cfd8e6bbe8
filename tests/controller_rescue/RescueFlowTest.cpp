#include "controller/DictationPipeline.h"
#include "fields/FieldTextAccessor.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"

#include "audio/DictationRecorder.h"
#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "networking/APIClient.h"
#include "networking/AccountTypes.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/audiofile/sim/SimAudioFiles.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "rescue/RescueTranscribeService.h"
#include "stores/AccountStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "stores/StoreWiring.h"
#include "support/ServiceFixture.h"
#include "support/TestSessionStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {

namespace detail_RescueFlowTest {

using namespace std::chrono_literals;
using Cause = TelemetryEvent::RescueCause;
using Failure = TelemetryEvent::RescueFailure;
using Outcome = TelemetryEvent::DictationOutcome;

const QByteArray kCreated = R"({"success":true,"id":"JOB-1"})";
const QByteArray kUsage = R"({"email":"a@b.c","display_name":"Ada","uplink_codec":"opus","plan":"x"})";
const QByteArray kQueued = R"({"success":true,"status":"queued"})";

QByteArray complete(const char* text, bool layer1) {
    return QJsonDocument(QJsonObject{{QStringLiteral("success"), true},
                                     {QStringLiteral("status"), QStringLiteral("complete")},
                                     {QStringLiteral("text"), QString::fromUtf8(text)},
                                     {QStringLiteral("layer1"), layer1}})
        .toJson(QJsonDocument::Compact);
}

// The real diagnostic log in a temporary folder.
struct DiagFile {
    QString folder = test::makeTempDir(QStringLiteral("diag"));
    ZVDiag diag{ZVDiag::Config{folder}, noTelemetryRoute()};
    SharedInstance<ZVDiag>::Scope installed{&diag};
    QStringList lines() const {
        test::scheduler().settle();
        QFile file(folder + QStringLiteral("/diag.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    int count(const QString& event) const {
        int n = 0;
        for (const QString& line : lines())
            n += line.contains(QStringLiteral("dictation.") + event) ? 1 : 0;
        return n;
    }
};

// What the dictation session hears of one rescue.
struct SessionSide {
    std::optional<std::optional<RescueResult>> result;
    std::optional<Failure> failure;
    int deferred = 0;
    std::vector<std::pair<Outcome, std::optional<std::int64_t>>> ends;
};

struct Fixture : ::testing::Test {
    Fixture() {
        spies.install(controller);
        fakes.notices.on.postNotice = [this](const NotificationEvent& n) { notices.push_back(n); };
        test::admissionWrites(test::runs(controller)).record().editLangMain = QStringLiteral("de");
    }
    ~Fixture() override {
        controller.resetRescueWork();
        test::scheduler().settle();
    }

    // A closed capture of `frames` frames, tagged with the signed-in user.
    std::shared_ptr<DictationRecorder> record(int frames) {
        auto recorder = std::make_shared<DictationRecorder>(history->audioStore().ioQueue(), files);
        recorder->open(history->audioStore().makeCaptureURL(7));
        recorder->write(QByteArray(frames * 2, '\x01'));
        return recorder;
    }
    std::shared_ptr<RescueDelivery> rescue(std::shared_ptr<DictationRecorder> recorder) {
        auto delivery = test::rescueFlow(controller)
                            .prepareRescue(
                                std::move(recorder),
                                [this](std::optional<RescueResult> r, std::optional<Failure> f) {
                                    side.result = std::move(r);
                                    side.failure = f;
                                },
                                std::make_shared<test::FakeRescueHandover>([this] {
                                    ++side.deferred;
                                    return std::make_shared<test::FakeRescueEndReport>(
                                        [this](Outcome o, std::optional<TelemetryEvent::TerminalReason>,
                                               std::optional<Failure> f, std::optional<std::int64_t> chars) {
                                            // Like the session, only the first report of a dictation counts.
                                            if (!side.ends.empty())
                                                return;
                                            side.ends.emplace_back(o, chars);
                                            side.failure = f;
                                        });
                                }));
        test::scheduler().settle();
        return delivery;
    }
    // Real I/O runs between small steps of virtual time until `done`.
    static void drive(const std::function<bool()>& done) {
        using namespace std::chrono_literals;
        for (int step = 0; step < 400 && !done(); ++step) {
            test::scheduler().pumpUntil(done, 20ms);
            if (!done())
                test::scheduler().advance(250ms);
        }
        EXPECT_TRUE(done());
    }
    std::optional<RescueContext> sidecar(const QString& url) {
        AudioFileStore* files = &history->audioStore();
        test::scheduler().settle();
        return *history->audioStore().ioQueue()->sync([files, url] { return files->readRescueContext(url); });
    }

    test::ServiceFixture server;
    AppCompatibilityGate gate;
    SharedInstance<AppCompatibilityGate>::Scope gateScope{&gate};
    APIClient client{server.routerURL(), &gate};
    RescueTranscribeService service{{server.routerURL()}};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("at.qelto.zelvan.zodi")};
    std::shared_ptr<sim::SimAudioFiles> files = std::make_shared<sim::SimAudioFiles>();
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(test::makeTempDir() + QStringLiteral("/defaults.json"));
    std::unique_ptr<SettingsStore> settings = std::make_unique<SettingsStore>(*defaults);
    std::unique_ptr<SessionStore> session = [this] {
        auto store = test::makeTestSessionStore(keys, *defaults, client);
        test::signInTestUser(*store);
        return store;
    }();
    std::unique_ptr<HistoryStore> history = [this] {
        HistoryStore::Setup setup;
        setup.databaseFile = test::makeTempDir() + QStringLiteral("/history.sqlite");
        setup.folders = {test::makeTempDir(), QStringLiteral("at.qelto.test"), std::nullopt,
                         test::makeTempDir()};
        setup.ioQueue = DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
        setup.audioFiles = files;
        setup.defaults = defaults;
        auto made = std::make_unique<HistoryStore>(std::move(setup));
        made->configure(settings.get(), session.get());
        test::scheduler().settle();
        return made;
    }();
    // Attached to the session by the tests that follow its usage.
    AccountStore account{client, *defaults};
    // Declared before the controller: they outlive it.
    test::PipelineCollaboratorSet rig{{.settings = settings.get(),
                                       .store = session.get(),
                                       .history = history.get(),
                                       .account = &account,
                                       .api = &client,
                                       .rescueService = &service}};
    test::SeamFakes fakes;
    test::PartSpies spies;
    DictationPipeline controller{fakes.seams(), rig.collaborators()};
    SessionSide side;
    std::vector<NotificationEvent> notices;
};

} // namespace detail_RescueFlowTest

using RescueFlowTest = detail_RescueFlowTest::Fixture;
using detail_RescueFlowTest::Cause;
using detail_RescueFlowTest::complete;
using detail_RescueFlowTest::DiagFile;
using detail_RescueFlowTest::Failure;
using detail_RescueFlowTest::kCreated;
using detail_RescueFlowTest::kQueued;
using detail_RescueFlowTest::kUsage;
using detail_RescueFlowTest::Outcome;

TEST_F(RescueFlowTest, ATextWithinTheBudgetReachesTheWaitingSessionOnly) {
    using namespace std::chrono_literals;
    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.queue("rescue/result", test::HttpReply::json(200, complete("\nHallo Welt", false)));
    auto recorder = record(4000);
    const QString url = *recorder->tempURL();
    rescue(recorder);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return side.result.has_value(); }));
    test::scheduler().settle();

    ASSERT_TRUE(*side.result);
    EXPECT_EQ((*side.result)->text, QStringLiteral("\nHallo Welt"));
    EXPECT_TRUE((*side.result)->usedRawFallback) << "the service did not process it";
    EXPECT_EQ((*side.result)->enhancement, EnhancementLevel::none);
    EXPECT_FALSE(side.failure);
    EXPECT_EQ(side.deferred, 0);
    EXPECT_TRUE(test::rescueState(controller).rescueJobs.empty());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(test::rescueState(controller).lastInterruption, url);
    const auto context = sidecar(url);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->jobID, QStringLiteral("JOB-1"));
    EXPECT_EQ(context->processing.mainLanguage, QStringLiteral("de"));
    EXPECT_EQ(context->processing.punctuationMode, QStringLiteral("keep"));
}

// Returns the user pressed in the target while the stream broke off belong to a message that will
// not be whole: a rescued text whose recording lost frames closes the window and drops them.
TEST_F(RescueFlowTest, ARescueOfARecordingThatLostFramesDropsTheHeldReturns) {
    const auto& desktop = rig.desktop();
    desktop->addApplication(100, QStringLiteral("org.example.Chat"));
    desktop->focus(desktop->addTextField(desktop->addWindow(100, QStringLiteral("Chat")), QString()));
    std::vector<std::pair<QString, bool>> ends;
    fakes.keyMonitor.on.endReturnHold = [&ends](std::int64_t, const QString& reason, bool release) {
        ends.emplace_back(reason, release);
    };
    test::returnHold(controller).open();
    ASSERT_TRUE(test::returnHold(controller).isOpen());

    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.queue("rescue/result", test::HttpReply::json(200, complete("Hallo Welt", false)));
    files->setWriteLimit(4000, AudioFileError{-28, QStringLiteral("No space left on device")});
    auto recorder = record(4000);
    recorder->write(QByteArray(400, '\x01')); // the disk is full: the rest is lost
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return recorder->state().failed; }));
    rescue(recorder);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return side.result.has_value(); }));
    test::scheduler().settle();

    ASSERT_TRUE(*side.result);
    EXPECT_EQ(ends, (std::vector<std::pair<QString, bool>>{{QStringLiteral("incomplete"), false}}));
    EXPECT_FALSE(test::returnHold(controller).isOpen());
}

TEST_F(RescueFlowTest, ARescueBeyondTheBudgetIsDeliveredInTheBackgroundWithANotice) {
    using namespace std::chrono_literals;
    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    for (int i = 0; i < 8; ++i)
        server.queue("rescue/result", test::HttpReply::json(200, kQueued));
    auto recorder = record(4000);
    const QString url = *recorder->tempURL();
    const Duration start = Scheduler::current().uptime();
    rescue(recorder);
    drive([&] { return side.deferred == 1; });
    EXPECT_EQ(Scheduler::current().uptime(), start + 8s) << "the foreground budget";
    EXPECT_FALSE(side.result);
    // Outside the direct mode the salvage (here empty) stands in the field; a card will follow.
    EXPECT_EQ(sidecar(url)->delivery, QStringLiteral("inserted"));
    ASSERT_TRUE(test::rescueState(controller).pendingPartialCard);
    EXPECT_EQ(test::rescueState(controller).pendingPartialCard->audioURL, url);
    EXPECT_TRUE(test::rescueState(controller).pendingPartialCard->completionExpected);
    // The deferred rescue is listed as working, with its notice; the user removes the item.
    const QString id = *history->audioStore().dictationID(url);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return history->recovery().item(id) != nullptr; }));
    EXPECT_TRUE(history->recovery().item(id)->working);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Diktat unterbrochen"));
    history->recovery().remove(id, false);
    notices.clear();
    std::vector<QStringList> recorded; // what the dictionary's bookkeeping hears of the entry
    QObject::connect(
        history.get(), &HistoryStore::recorded,
        [&recorded](const QString& raw, const QString& text, const std::optional<QString>& dictation) {
            recorded.push_back({raw, text, dictation.value_or(QString())});
        });
    server.queue("rescue/result", test::HttpReply::json(200, complete("Später da.", true)));
    server.on("llm", test::HttpReply::json(200, R"({"text":"Später da."})"));
    drive([&] { return !side.ends.empty(); });
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !side.ends.empty(); }));
    test::scheduler().settle();

    EXPECT_FALSE(side.result) << "the session let the dictation go";
    ASSERT_EQ(side.ends.size(), 1u);
    EXPECT_EQ(side.ends[0].first, Outcome::success);
    EXPECT_EQ(side.ends[0].second, 10);
    ASSERT_EQ(notices.size(), 1u) << "not in the recovery list: the not-inserted notice";
    EXPECT_EQ(notices[0].title, QStringLiteral("Nicht eingefügt"));
    EXPECT_EQ(notices[0].payload, NotificationPayload(NotificationBodyText{QStringLiteral("Später da.")}));
    EXPECT_TRUE(std::holds_alternative<NotificationUntilAction>(notices[0].persistence));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !history->recent().empty(); }));
    EXPECT_EQ(history->recent().at(0)->record().finalText, QStringLiteral("Später da."));
    EXPECT_EQ(recorded,
              (std::vector<QStringList>{{QStringLiteral("Später da."), QStringLiteral("Später da."), id}}))
        << "told once";
    EXPECT_TRUE(test::rescueState(controller).rescueJobs.empty());
}

TEST_F(RescueFlowTest, AResetCancelsARunningRescueWithoutAnOutcome) {
    using namespace std::chrono_literals;
    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.on("rescue/result", test::HttpReply::json(200, kQueued));
    auto delivery = rescue(record(4000));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return server.count("rescue/result") == 1; }));
    test::scheduler().settle();
    controller.resetRescueWork();
    test::scheduler().advance(20s);
    EXPECT_EQ(delivery->state, RescueDelivery::State::cancelled);
    EXPECT_FALSE(side.result);
    EXPECT_EQ(side.deferred, 0);
    EXPECT_TRUE(test::rescueState(controller).rescueJobs.empty());
    EXPECT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("rescue/result"), 1) << "polling stopped";
}

// A second rescue of the same recording replaces the first: the first delivers nothing, and its
// end leaves the second one's entry in place.
TEST_F(RescueFlowTest, ANewerRescueOfTheSameRecordingReplacesTheOlder) {
    using namespace std::chrono_literals;
    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.queue("rescue/result", test::HttpReply::json(200, kQueued));
    auto recorder = record(4000);
    const QString url = *recorder->tempURL();
    auto older = rescue(recorder);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return server.count("rescue/result") == 1; }));
    test::scheduler().settle();

    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.queue("rescue/result", test::HttpReply::json(200, kQueued));
    auto newer = rescue(recorder);
    EXPECT_EQ(older->state, RescueDelivery::State::cancelled);
    test::scheduler().settle();
    ASSERT_EQ(test::rescueState(controller).rescueJobs.count(url), 1u)
        << "the older rescue's end leaves the entry";
    EXPECT_EQ(test::rescueState(controller).rescueJobs.at(url), newer);
    EXPECT_FALSE(older->task) << "the older rescue has ended";

    server.queue("rescue/result", test::HttpReply::json(200, complete("Neu.", false)));
    drive([&] { return side.result.has_value(); });
    test::scheduler().settle();
    ASSERT_TRUE(*side.result);
    EXPECT_EQ((*side.result)->text, QStringLiteral("Neu."));
    EXPECT_EQ(newer->state, RescueDelivery::State::finished);
    EXPECT_TRUE(test::rescueState(controller).rescueJobs.empty());
}

// Without a signed-in session or a recording file the controller refuses the rescue; the ending
// dictation's epoch barriers are cleared in every case.
TEST_F(RescueFlowTest, ARescueIsRefusedWhenSignedOutOrWithoutRecording) {
    struct Case {
        const char* name;
        bool signedIn, recording;
    };
    const Case cases[] = {
        {"no recording file", true, false},
        {"signed out", false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto recorder = k.recording
                            ? record(4000)
                            : std::make_shared<DictationRecorder>(history->audioStore().ioQueue(), files);
        int cleared = 0;
        spies.on.cancelEpochDecisions = [&] { ++cleared; };
        if (!k.signedIn) {
            session->signOut();
            test::scheduler().settle();
        }
        EXPECT_FALSE(rescue(recorder));
        EXPECT_EQ(cleared, 1);
        EXPECT_TRUE(test::rescueState(controller).rescueJobs.empty());
    }
}

// The sidecar of a detached stream keeps its salvage text only where the module's transcripts may
// be kept; what an earlier rescue recorded there stays.
TEST_F(RescueFlowTest, TheDetachedSidecarKeepsTextOnlyWhereTranscriptsMayBeKept) {
    auto recorder = record(100);
    const QString url = *recorder->tempURL();
    recorder->close();
    RescueContext earlier;
    earlier.jobID = QStringLiteral("JOB-0");
    history->audioStore().writeRescueContext(url, earlier, {});
    test::rescueFlow(controller).writeDetachedRescueContext(url, QStringLiteral("Hallo Welt"));
    auto context = sidecar(url);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->partial, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(context->jobID, QStringLiteral("JOB-0"));
    EXPECT_EQ(context->processing.mainLanguage, QStringLiteral("de"));

    settings->setTranscriptRetention(HistoryRetention::immediate);
    test::rescueFlow(controller).writeDetachedRescueContext(url, QStringLiteral("Geheim"));
    context = sidecar(url);
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->partial);
    EXPECT_EQ(context->jobID, QStringLiteral("JOB-0"));
}

TEST_F(RescueFlowTest, ChecksBeforeTheUploadEndWithTheirCause) {
    using namespace std::chrono_literals;
    // A few hundred bytes are not worth sending; nothing goes to the service.
    auto delivery = rescue(record(100));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return side.result.has_value(); }));
    EXPECT_FALSE(*side.result);
    EXPECT_EQ(side.failure, (Failure{Cause::short_, {}}));
    EXPECT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("rescue/create"), 0);
    EXPECT_TRUE(test::stateOf(test::recoveryOffers(controller)).autoRecovery.pending.empty())
        << "a short recording does not come back";
}

// A rescue that failed for a passing reason waits in the recovery list for a proof that the
// service answers again; then one automatic attempt restores it over the rescue route.
TEST_F(RescueFlowTest, AServerFailureWaitsForAProofAndIsThenRestoredAutomatically) {
    using namespace std::chrono_literals;
    DiagFile log;
    server.on("usage", test::HttpReply::json(200, kUsage));
    account.attach(*session);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !account.usageRequestStartedAt(); }));
    std::vector<bool> refreshes;
    QObject::connect(&account, &AccountStore::usageRefreshEnded,
                     [this, &refreshes](double startedAt, bool ok) {
                         refreshes.push_back(ok);
                         test::recoveryOffers(controller).handleUsageRefreshEnded(startedAt, ok);
                     });
    fakes.restore.on.autoRecoveryStartDelay = [] { return Duration(5s); };
    fakes.restore.on.transcribe = [this](DictationPipeline::KeptTranscription job,
                                         std::function<void(RescueOutcome)> done) {
        service.transcribe(job.audio, job.settings, job.token, std::move(done));
    };
    const int usageBefore = server.count("usage");

    server.queue("rescue/create", test::HttpReply::json(503, R"({"success":false})"));
    auto recorder = record(4000);
    const QString url = *recorder->tempURL();
    const QString id = *history->audioStore().dictationID(url);
    rescue(recorder);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return side.result.has_value(); }));
    test::scheduler().settle();
    ASSERT_TRUE(side.failure);
    EXPECT_EQ(side.failure->cause, Cause::server);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return history->recovery().item(id) != nullptr; }))
        << "the recovery offer lists the recording";
    EXPECT_EQ(notices.size(), 1u) << "Diktat unterbrochen";
    EXPECT_EQ(test::stateOf(test::recoveryOffers(controller)).autoRecovery.pending,
              std::vector<QString>{url});
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        return test::stateOf(test::recoveryOffers(controller)).autoRecovery.proven;
    })) << "a usage refresh started after the note proves the service";
    EXPECT_EQ(refreshes, std::vector<bool>{true});
    EXPECT_EQ(server.count("usage"), usageBefore + 1);
    EXPECT_TRUE(test::stateOf(test::recoveryOffers(controller)).autoRecoveryDelay);

    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.queue("rescue/result", test::HttpReply::json(200, kQueued));
    server.queue("rescue/result", test::HttpReply::json(200, complete("Wieder da.", false)));
    const int creates = server.count("rescue/create");
    test::scheduler().advance(4s);
    EXPECT_FALSE(test::stateOf(test::recoveryOffers(controller)).autoRecoveryAttempt);
    test::scheduler().advance(1s);
    test::scheduler().settle();
    EXPECT_EQ(test::stateOf(test::recoveryOffers(controller)).autoRecoveryAttempt, url);
    EXPECT_TRUE(test::stateOf(test::recoveryOffers(controller)).autoRecovery.pending.empty());
    ASSERT_TRUE(history->recovery().item(id));
    EXPECT_TRUE(history->recovery().item(id)->working);
    // One attempt at a time: scheduling again while it runs starts nothing.
    test::recoveryOffers(controller).scheduleAutoRecovery();
    EXPECT_FALSE(test::stateOf(test::recoveryOffers(controller)).autoRecoveryDelay);

    drive([&] { return !test::stateOf(test::recoveryOffers(controller)).autoRecoveryAttempt; });
    EXPECT_EQ(server.count("rescue/create"), creates + 1);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !history->recent().empty(); }));
    EXPECT_EQ(history->recent().at(0)->record().finalText, QStringLiteral("Wieder da."));
    EXPECT_FALSE(history->recovery().item(id)) << "the settled item leaves the list";
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, QStringLiteral("Diktat vollständig"));
    const QStringList lines = log.lines().filter(QStringLiteral("dictation.recovery_auto"));
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("dictation.recovery_auto step=start waiting=0")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("dictation.recovery_auto step=ok waiting=0")))
        << lines[1].toStdString();
}

TEST_F(RescueFlowTest, NoProofIsAskedWhileOfflineAndOneIsAskedWhenTheNetworkReturns) {
    using namespace std::chrono_literals;
    server.on("usage", test::HttpReply::json(200, kUsage));
    account.attach(*session);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !account.usageRequestStartedAt(); }));
    const int usageBefore = server.count("usage");
    controller.handleNetworkAvailability(false);
    const QString url = history->audioStore().makeCaptureURL(7);
    test::recoveryOffers(controller).noteRescueOutcome(url, Failure{Cause::network, {}}, true);
    test::recoveryOffers(controller).noteRescueOutcome(url, Failure{Cause::network, {}}, true);
    EXPECT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("usage"), usageBefore);
    controller.handleNetworkAvailability(true);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return server.count("usage") == usageBefore + 1; }));

    // A capture without an owner would be retried for whoever signs in next.
    test::recoveryOffers(controller)
        .noteRescueOutcome(history->audioStore().makeCaptureURL(std::nullopt), Failure{Cause::network, {}},
                           true);
    EXPECT_EQ(test::stateOf(test::recoveryOffers(controller)).autoRecovery.pending,
              std::vector<QString>{url});
}

TEST_F(RescueFlowTest, ACompletedRescueShowsOneCardForTheLatestInterruptionOnly) {
    DiagFile log;
    const QString url = history->audioStore().makeCaptureURL(7);
    const QString older = history->audioStore().makeCaptureURL(7);
    test::rescueState(controller).lastInterruption = url;
    test::rescueFlow(controller).showCompletionCard(url, QStringLiteral(" Fertig.\n"));
    test::rescueFlow(controller).showCompletionCard(url, QStringLiteral("Fertig."));
    test::rescueFlow(controller).showCompletionCard(older, QStringLiteral("Älter."));
    test::rescueState(controller).lastInterruption = older;
    test::rescueFlow(controller).showCompletionCard(older, QStringLiteral("  \n"));

    ASSERT_EQ(notices.size(), 1u);
    const NotificationEvent& card = notices[0];
    EXPECT_EQ(card.title, QStringLiteral("Diktat vollständig"));
    EXPECT_EQ(card.rootCause, NotificationRootCause::dictationCompleted);
    EXPECT_EQ(card.dictationID, QUuid::fromString(*history->audioStore().dictationID(url)));
    EXPECT_EQ(card.persistence, NotificationPersistence(NotificationAutoDismiss{8.0}));
    EXPECT_EQ(card.payload, NotificationPayload(NotificationBodyText{QStringLiteral("Fertig.")}));
    EXPECT_TRUE(card.dataAtRisk);
    ASSERT_EQ(card.actions.size(), 2u);
    EXPECT_EQ(log.count(QStringLiteral("completion_card")), 1);
    EXPECT_EQ(log.count(QStringLiteral("completion_quiet")), 1);
}

TEST_F(RescueFlowTest, AGapRecordingIsMarkedOnceAndAnnouncedOnlyWhereACardPromisedMore) {
    auto makeKept = [&] {
        auto recorder = record(100);
        const QString url = *recorder->tempURL();
        recorder->close();
        history->audioStore().writeRescueContext(url, RescueContext{}, {});
        test::scheduler().settle();
        return url;
    };
    const QString promised = makeKept();
    const QString quiet = makeKept();
    const QUuid shown = QUuid::fromString(*history->audioStore().dictationID(promised));
    fakes.notices.on.hasNotice = [&](const QUuid& id, NotificationRootCause cause) {
        return id == shown && cause == NotificationRootCause::partialInserted;
    };
    test::rescueState(controller).partialCardsPromising = {promised};

    test::rescueFlow(controller).reportPartialRecording(promised);
    test::rescueFlow(controller).reportPartialRecording(promised);
    test::rescueFlow(controller).reportPartialRecording(quiet);
    // The card again, now without the promise of more.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::partialInserted);
    EXPECT_EQ(notices[0].id, shown);
    EXPECT_EQ(sidecar(promised)->recordingIncomplete, true);
    EXPECT_EQ(sidecar(quiet)->recordingIncomplete, true);
    EXPECT_TRUE(test::rescueState(controller).partialCardsPromising.isEmpty());
}

TEST_F(RescueFlowTest, AFailedProcessingStepTellsTheUserUnlessTheSignInExpired) {
    std::vector<QString> expired;
    fakes.notices.on.handleExpiredSignIn = [&](const APIError&, const QString& text) {
        expired.push_back(text);
    };
    controller.handleProcessingFailure(APIError::unauthorized(), QStringLiteral("roh"));
    EXPECT_EQ(expired, std::vector<QString>{QStringLiteral("roh")});
    EXPECT_TRUE(notices.empty());
    controller.handleProcessingFailure(APIError{}, QStringLiteral("roh"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Text blieb unbearbeitet"));
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::cleanupDegraded);
    EXPECT_EQ(notices[0].persistence, NotificationPersistence(NotificationAutoDismiss{5.0}));
    EXPECT_FALSE(notices[0].dictationID) << "no session";
}

TEST_F(RescueFlowTest, TheCleanUpKeepsLineBreaksAroundTheTextAndGivesWayToTheDeadline) {
    using namespace std::chrono_literals;
    DiagFile log;
    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.queue("rescue/result", test::HttpReply::json(200, complete("\n\n hallo welt\n", true)));
    server.queue("llm", test::HttpReply::json(200, R"({"text":"Hallo Welt."})"));
    rescue(record(4000));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return side.result.has_value(); }));
    ASSERT_TRUE(*side.result);
    EXPECT_EQ((*side.result)->text, QStringLiteral("\n\nHallo Welt.\n"));
    EXPECT_EQ((*side.result)->rawText, QStringLiteral("\n\n hallo welt\n"));
    EXPECT_EQ((*side.result)->enhancement, EnhancementLevel::full);
    EXPECT_FALSE((*side.result)->usedRawFallback);
    EXPECT_TRUE(server.lastRequest().body.contains("hallo welt"));
    EXPECT_FALSE(server.lastRequest().body.contains("\\n\\n hallo")) << "line breaks stay out";

    // The clean-up that does not answer within the foreground budget is dropped.
    side = {};
    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.queue("rescue/result", test::HttpReply::json(200, complete("noch roh", true)));
    server.queue("llm",
                 test::HttpReply::heldUntilReleased(200, R"({"text":"Zu spät."})", QStringLiteral("llm")));
    const int cleanups = server.count("llm");
    rescue(record(4000));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return server.count("llm") == cleanups + 1; }));
    test::scheduler().settle();
    test::scheduler().advance(7500ms);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return side.result.has_value(); }));
    ASSERT_TRUE(*side.result);
    EXPECT_EQ((*side.result)->text, QStringLiteral("noch roh"));
    EXPECT_TRUE((*side.result)->usedRawFallback);
    EXPECT_EQ(side.deferred, 0);
    EXPECT_EQ(log.count(QStringLiteral("rescue_cleanup_deadline")), 1);
    server.release(QStringLiteral("llm"));
}

// The rescued text is cleaned up at the level a normal dictation would get: the full one outside
// the tester page; there the chosen one, with "none" cleaning up only for a module that insists,
// and the comparison level turning light when the tester page is switched off meanwhile.
TEST_F(RescueFlowTest, TheRescuedTextIsCleanedUpAtTheDictationsLevel) {
    struct Case {
        const char* name;
        bool tester;
        EnhancementLevel stored;
        std::optional<QString> module;
        bool testerOffMeanwhile;
        std::optional<QString> prompt; // none: no clean-up
        EnhancementLevel recorded;
    };
    const QString medical = QStringLiteral("medical");
    const Case cases[] = {
        {"tester off", false, EnhancementLevel::none, std::nullopt, false, QStringLiteral("full"),
         EnhancementLevel::full},
        {"none", true, EnhancementLevel::none, std::nullopt, false, std::nullopt, EnhancementLevel::none},
        {"none, forcing module", true, EnhancementLevel::none, medical, false, QStringLiteral("default"),
         EnhancementLevel::none},
        {"comparison", true, EnhancementLevel::compareB, std::nullopt, false, QStringLiteral("minimal"),
         EnhancementLevel::compareB},
        {"comparison, tester off meanwhile", true, EnhancementLevel::compareB, std::nullopt, true,
         QStringLiteral("default"), EnhancementLevel::light},
        {"light", true, EnhancementLevel::light, std::nullopt, false, QStringLiteral("default"),
         EnhancementLevel::light},
    };
    server.on("llm", test::HttpReply::json(200, R"({"success":true,"text":"Sauber."})"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        settings->setTesterUIActive(k.tester);
        settings->setEnhancementLevel(k.stored);
        test::admissionWrites(test::runs(controller)).record().module = k.module;
        side = {};
        server.queue("rescue/create", test::HttpReply::json(200, kCreated));
        server.queue("rescue/result", test::HttpReply::json(200, complete("roh", true)));
        const std::size_t cleanups = server.service().requestsFor(QStringLiteral("llm")).size();
        rescue(record(4000));
        if (k.testerOffMeanwhile)
            settings->setTesterUIActive(false);
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return side.result.has_value(); }));
        ASSERT_TRUE(*side.result);
        const auto requests = server.service().requestsFor(QStringLiteral("llm"));
        if (!k.prompt) {
            EXPECT_EQ(requests.size(), cleanups);
            EXPECT_EQ((*side.result)->text, QStringLiteral("roh"));
            continue;
        }
        ASSERT_EQ(requests.size(), cleanups + 1);
        EXPECT_EQ(QJsonDocument::fromJson(requests.back().body)
                      .object()
                      .value(QStringLiteral("prompt_id"))
                      .toString(),
                  *k.prompt);
        EXPECT_EQ((*side.result)->text, QStringLiteral("Sauber."));
        EXPECT_EQ((*side.result)->enhancement, k.recorded);
    }
}

// An assistant dictation's rescue is neither cleaned up nor offered as salvage; a live dictation's
// start field is remembered for a later delivery, any other dictation leaves none.
TEST_F(RescueFlowTest, AssistantAndLiveDictationsShapeWhatTheRescueMayDeliverLater) {
    server.on("llm", test::HttpReply::json(200, R"({"success":true,"text":"Sauber."})"));
    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.queue("rescue/result", test::HttpReply::json(200, complete("frage an den assistenten", true)));
    test::admissionWrites(test::runs(controller)).setAssistantUpgrade(true);
    auto recorder = record(4000);
    const QString url = *recorder->tempURL();
    rescue(recorder);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return side.result.has_value(); }));
    ASSERT_TRUE(*side.result);
    EXPECT_EQ((*side.result)->text, QStringLiteral("frage an den assistenten"));
    EXPECT_TRUE(server.service().requestsFor(QStringLiteral("llm")).empty());
    EXPECT_FALSE(test::deliveryState(controller).rescueStartTarget);
    test::admissionWrites(test::runs(controller)).setAssistantUpgrade(false);

    // A live dictation into a bound field: its application and guards travel with the rescue.
    live::Setup setup;
    setup.targetBinding = InsertionTarget{};
    setup.targetBinding->app = RunningApplication{4242, QStringLiteral("org.example.Mail")};
    auto coordinator =
        DirectDictationCoordinator::create(nullptr, nullptr, test::unavailablePeers, std::move(setup));
    bool anchorHolds = true;
    auto& guards = test::fakeOf<test::FakeDeliveryGuards>(*coordinator);
    guards.on.anchorHolds = [&] { return anchorHolds; };
    guards.on.samePage = [] { return std::optional<bool>(); };
    test::liveState(controller).coordinator = coordinator;
    test::admissionWrites(test::runs(controller)).setOutputMode(DictationOutputMode::direct);
    server.queue("rescue/create", test::HttpReply::json(200, kCreated));
    server.on("rescue/result", test::HttpReply::json(200, kQueued));
    auto live = rescue(record(4000));
    ASSERT_TRUE(test::deliveryState(controller).rescueStartTarget);
    EXPECT_EQ(test::deliveryState(controller).rescueStartTarget->app.pid, 4242);
    EXPECT_FALSE(test::deliveryState(controller).rescueStartTarget->dictationID)
        << "no session, no dictation id";
    ASSERT_TRUE(test::deliveryState(controller).rescueStartTarget->anchored());
    EXPECT_EQ(test::deliveryState(controller).rescueStartTarget->anchorGuard(), true);
    anchorHolds = false;
    EXPECT_EQ(test::deliveryState(controller).rescueStartTarget->anchorGuard(), false);
    ASSERT_TRUE(test::deliveryState(controller).rescueStartTarget->watchesPage());
    EXPECT_EQ(test::deliveryState(controller).rescueStartTarget->pageGuard(), std::nullopt);
    controller.resetRescueWork();

    test::admissionWrites(test::runs(controller)).setOutputMode(DictationOutputMode::standard);
    rescue(record(4000));
    EXPECT_FALSE(test::deliveryState(controller).rescueStartTarget);
    test::liveState(controller).coordinator.reset();
}

TEST_F(RescueFlowTest, SecondsRecordedAfterTheDetachCountWhatReachedTheFile) {
    auto recorder = record(40000); // 2.5 s
    EXPECT_EQ(RescueFlow::secondsRecordedAfterDetach(std::nullopt, recorder), std::nullopt)
        << "never detached";
    EXPECT_EQ(RescueFlow::secondsRecordedAfterDetach(1.0, nullptr), std::nullopt);
    EXPECT_EQ(RescueFlow::secondsRecordedAfterDetach(1.0, recorder), 1.5);
    EXPECT_EQ(RescueFlow::secondsRecordedAfterDetach(2.5, recorder), 0.0);
}

// The rescue's text so far shows in the recording's row of the recovery list on the main thread;
// a finished row keeps its text, and a controller gone meanwhile changes nothing.
TEST_F(RescueFlowTest, ATextUpdateReachesAnUnfinishedRecoveryRowOnly) {
    auto recorder = record(100);
    const QString url = *recorder->tempURL();
    recorder->close();
    const QString id = *history->audioStore().dictationID(url);
    history->recovery().add({url, 200, 1.0, false, Scheduler::current().wallNow()}, id, QString(), true);

    RescueFlow::queueRescueTextUpdate(QStringLiteral("roh"), QStringLiteral("Erkannt"),
                                      &test::rescueFlow(controller), url);
    EXPECT_EQ(history->recovery().item(id)->text, QString()) << "it arrives on the main thread";
    test::scheduler().settle();
    EXPECT_EQ(history->recovery().item(id)->text, QStringLiteral("Erkannt"));

    {
        auto gone = std::make_unique<DictationPipeline>(fakes.seams(), rig.collaborators());
        RescueFlow::queueRescueTextUpdate(QStringLiteral("x"), QStringLiteral("Später"),
                                          &test::rescueFlow(*gone), url);
    }
    test::scheduler().settle();
    EXPECT_EQ(history->recovery().item(id)->text, QStringLiteral("Erkannt"));

    history->recovery().markCompleted(id, QStringLiteral("Fertig."));
    RescueFlow::queueRescueTextUpdate(QStringLiteral("x"), QStringLiteral("Anders"),
                                      &test::rescueFlow(controller), url);
    test::scheduler().settle();
    EXPECT_EQ(history->recovery().item(id)->text, QStringLiteral("Fertig."));
}

// A kept recording whose earlier job the server no longer knows gets a new job; the old one is
// cancelled on the server. Any other failure of the earlier job is the answer.
TEST_F(RescueFlowTest, AForgottenJobOfAKeptRecordingStartsOverAndIsCancelled) {
    const QByteArray forgotten = R"({"success":false,"error":"job_not_found"})";
    server.queue("rescue/result", test::HttpReply::json(404, forgotten));
    server.queue("rescue/create", test::HttpReply::json(200, R"({"success":true,"id":"JOB-NEW"})"));
    server.queue("rescue/result", test::HttpReply::json(200, complete("Wieder da.", false)));
    std::optional<RescueOutcome> outcome;
    DictationPipeline::KeptTranscription job{
        QByteArray(8000, 'a'), QStringLiteral("tok-1"), QStringLiteral("JOB-OLD"), {}};
    controller.transcribeKept(job, [&](RescueOutcome o) { outcome = std::move(o); });
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(*outcome);
    EXPECT_EQ((*outcome)->text, QStringLiteral("Wieder da."));
    EXPECT_EQ(server.count("rescue/create"), 1);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return server.count("rescue/cancel") == 1; }));
    const auto cancels = server.service().requestsFor(QStringLiteral("rescue"), QStringLiteral("cancel"));
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(cancels[0].body).object().value(QStringLiteral("id")).toString(),
              QStringLiteral("JOB-OLD"));

    outcome.reset();
    server.queue("rescue/result", test::HttpReply::json(409, R"({"success":false,"error":"busy"})"));
    controller.transcribeKept(job, [&](RescueOutcome o) { outcome = std::move(o); });
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(std::get<RescueError>(outcome->error()), RescueError::server(QStringLiteral("busy"), 409));
    EXPECT_EQ(server.count("rescue/create"), 1) << "only a forgotten job starts over";
}

} // namespace zv
