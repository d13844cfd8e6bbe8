#include "rescue/RescueTranscribeService.h"

#include "devservice/RescueRoutes.h"
#include "foundation/SharedInstance.h"
#include "networking/AppCompatibilityGate.h"
#include "support/ServiceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {

namespace detail_RescueTranscribeServiceTest {

using namespace std::chrono_literals;
using Kind = RescueError::Kind;

QByteArray body(const char* json) {
    return QByteArray(json);
}

RescueSettings sampleSettings() {
    RescueSettings s;
    s.context = QStringLiteral("mail");
    s.mainLanguage = QStringLiteral("de");
    s.additionalLanguages = {QStringLiteral("en")};
    s.multilingual = true;
    s.terms = {QStringLiteral("Zelvan")};
    s.wordReplacements = {{QStringLiteral("punkt"), QStringLiteral(".")}};
    s.disabledCommands = {QStringLiteral("new_line")};
    s.lowercase = false;
    s.removeFillerWords = true;
    s.fillerWords = {QStringLiteral("äh")};
    s.punctuationMode = QStringLiteral("auto");
    s.zodiMarkers = true;
    return s;
}

// A call in progress: its outcome arrives on the main queue.
struct Pending {
    std::shared_ptr<std::optional<RescueOutcome>> outcome = std::make_shared<std::optional<RescueOutcome>>();
    std::shared_ptr<QStringList> created = std::make_shared<QStringList>();
    RescueTranscribeService::Handle handle;
    bool ended() const { return outcome->has_value(); }
};

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    SharedInstance<AppCompatibilityGate>::Scope gateScope{&gate};
    RescueTranscribeService service{{server.routerURL()}};

    Pending start(QByteArray audio = QByteArray(1000, 'a')) {
        Pending p;
        p.handle = service.transcribe(
            std::move(audio), sampleSettings(), QStringLiteral("tok-1"),
            [o = p.outcome](RescueOutcome r) { *o = std::move(r); },
            [c = p.created](const QString& id) { *c << id; });
        return p;
    }
    Pending poll(const QString& id) {
        Pending p;
        p.handle = service.pollExistingJob(id, sampleSettings(), QStringLiteral("tok-1"),
                                           [o = p.outcome](RescueOutcome r) { *o = std::move(r); });
        return p;
    }
    // Brings real I/O to rest at `requests` requests; the outcome may follow.
    void rest(int requests) {
        ASSERT_TRUE(server.waitForRequests(requests));
        test::scheduler().settle();
    }
    RescueOutcome await(const Pending& p) {
        EXPECT_TRUE(test::scheduler().pumpUntil([&] { return p.ended(); }));
        return p.ended() ? **p.outcome : RescueOutcome(std::unexpect, RescueCancelled{});
    }
    // Real I/O at rest: the call has ended, or it waits out its pause with no request in flight
    // (`timers` = the pause plus the deadline of a transcribe call).
    bool waitingOrEnded(const Pending& p, std::size_t timers) {
        return test::scheduler().pumpUntil(
            [&] { return p.ended() || test::scheduler().pendingTimers() == timers; });
    }
    // Lets the poll loop run on virtual time until the call ends; returns the result requests.
    int pollUntilEnd(const Pending& p, std::size_t timers = 2) {
        for (int guard = 0; guard < 500; ++guard) {
            if (!waitingOrEnded(p, timers) || p.ended())
                break;
            test::scheduler().advance(2s);
        }
        return server.count("rescue/result");
    }
    static RescueError errorOf(const RescueOutcome& o) {
        if (o)
            return RescueError::of(Kind::NoText); // never expected; makes the comparison fail
        const auto* e = std::get_if<RescueError>(&o.error());
        return e ? *e : RescueError::of(Kind::NoText);
    }
};

} // namespace detail_RescueTranscribeServiceTest

using RescueTranscribeServiceTest = detail_RescueTranscribeServiceTest::Fixture;
using detail_RescueTranscribeServiceTest::Kind;
using detail_RescueTranscribeServiceTest::sampleSettings;

TEST(RescueBudgets, AllowanceDeadlineAndCreateTimeoutBySize) {
    using namespace std::chrono_literals;
    const RescueTranscribeService service({QStringLiteral("http://127.0.0.1:1/api/v1/router.php")});
    struct Case {
        qint64 bytes;
        Duration deadline;
        Duration createTimeout;
    };
    // 720 000 bytes is the last size within the 180 s allowance; 726 000 bytes need 181 s.
    for (const Case& c : {Case{1000, 180s, 180s}, Case{720000, 180s, 180s}, Case{726000, 301s, 181s},
                          Case{960000, 340s, 220s}, Case{5040000, 1020s, 900s}, Case{5767168, 1020s, 900s}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(service.deadlineFor(c.bytes)), c.deadline);
        EXPECT_EQ(
            std::chrono::round<std::chrono::milliseconds>(RescueTranscribeService::createTimeoutFor(c.bytes)),
            c.createTimeout);
    }
}

TEST(RescueEnvelopeTest, RetryAfterFromSecondsOrResetTime) {
    using namespace std::chrono_literals;
    const WallTime now = WallTime(std::chrono::milliseconds(1767225600000)); // 2026-01-01T00:00:00Z
    struct Case {
        const char* body;
        std::optional<int> wait;
    };
    for (const Case& c : {
             Case{R"({"success":false,"retry_after_seconds":30,"reset_at":"2026-01-01T01:00:00Z"})", 30},
             Case{R"({"success":false,"reset_at":"2026-01-01T00:01:30.200Z"})", 91},
             Case{R"({"success":false,"reset_at":"2026-01-01T01:01:30+01:00"})", 90},
             Case{R"({"success":false,"reset_at":"2025-12-31T23:59:00Z"})", std::nullopt},
             Case{R"({"success":false,"reset_at":"2026-01-01T00:00:00.500Z"})", 1},
             Case{R"({"success":false,"reset_at":"2026-01-01T00:00:00Z"})", std::nullopt},
             Case{R"({"success":false,"reset_at":"2026-01-01T00:05:00"})", std::nullopt},
             Case{R"({"success":false,"reset_at":"morgen"})", std::nullopt},
         }) {
        SCOPED_TRACE(c.body);
        const auto envelope = parseRescueEnvelope(c.body);
        ASSERT_TRUE(envelope);
        EXPECT_EQ(retryAfterSeconds(*envelope, now), c.wait);
    }
    EXPECT_FALSE(parseRescueEnvelope(R"({"success":"no"})"));
    EXPECT_FALSE(parseRescueEnvelope(R"({"success":false,"error":7})"));
}

TEST_F(RescueTranscribeServiceTest, UploadsPollsAndReturnsTheTextWithBodiesAndHeaders) {
    using namespace std::chrono_literals;
    server.queue("rescue/create", test::HttpReply::json(200, R"({"success":true,"id":"JOB-1"})"));
    server.queue("rescue/result", test::HttpReply::json(200, R"({"success":true,"status":"queued"})"));
    server.queue("rescue/result", test::HttpReply::json(200, R"({"success":true})"));
    server.queue("rescue/result",
                 test::HttpReply::json(
                     200, R"({"success":true,"status":"complete","text":"  Hallo Welt ","layer1":true})"));
    const QByteArray audio("\x00\x01\xfe\xffRIFF", 8);
    auto p = start(audio);
    rest(2);
    EXPECT_EQ(*p.created, QStringList{QStringLiteral("JOB-1")});
    EXPECT_EQ(pollUntilEnd(p), 3);
    const RescueOutcome outcome = await(p);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome, (RescueTranscribeResult{QStringLiteral("  Hallo Welt "), true}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    const test::HttpRequest create = requests[0];
    EXPECT_EQ(create.method, "POST");
    ASSERT_EQ(create.query.size(), 2);
    EXPECT_EQ(create.query[0], (std::pair{QStringLiteral("r"), QStringLiteral("rescue")}));
    EXPECT_EQ(create.query[1], (std::pair{QStringLiteral("action"), QStringLiteral("create")}));
    EXPECT_EQ(create.header("Authorization"), QByteArray("Bearer tok-1"));
    EXPECT_EQ(create.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(create.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(create.header("X-App-Version"), AppCompatibilityGate::currentAppVersion().toUtf8());
    const QJsonObject c = QJsonDocument::fromJson(create.body).object();
    EXPECT_EQ(QByteArray::fromBase64(c.value(QStringLiteral("audio_b64")).toString().toLatin1()), audio);
    EXPECT_EQ(c.value(QStringLiteral("context")).toString(), QStringLiteral("mail"));
    EXPECT_EQ(c.value(QStringLiteral("main_language")).toString(), QStringLiteral("de"));
    EXPECT_EQ(c.value(QStringLiteral("additional_languages")).toArray(), QJsonArray{QStringLiteral("en")});
    EXPECT_EQ(c.value(QStringLiteral("multilingual")), QJsonValue(true));
    EXPECT_EQ(c.value(QStringLiteral("terms")).toArray(), QJsonArray{QStringLiteral("Zelvan")});
    EXPECT_EQ(c.size(), 6);

    const QJsonObject r = QJsonDocument::fromJson(requests[1].body).object();
    EXPECT_EQ(requests[1].queryValue(QStringLiteral("action")), QStringLiteral("result"));
    EXPECT_EQ(r.value(QStringLiteral("id")).toString(), QStringLiteral("JOB-1"));
    EXPECT_EQ(r.value(QStringLiteral("punctuation_mode")).toString(), QStringLiteral("auto"));
    EXPECT_EQ(r.value(QStringLiteral("zodi_markers")), QJsonValue(true));
    EXPECT_EQ(r.value(QStringLiteral("lowercase")), QJsonValue(false));
    EXPECT_EQ(r.value(QStringLiteral("remove_filler_words")), QJsonValue(true));
    EXPECT_EQ(r.value(QStringLiteral("filler_words")).toArray(), QJsonArray{QStringLiteral("äh")});
    EXPECT_EQ(r.value(QStringLiteral("word_replacements")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("from"), QStringLiteral("punkt")},
                                      {QStringLiteral("to"), QStringLiteral(".")}}}));
    EXPECT_EQ(r.value(QStringLiteral("disabled_commands")).toArray(), QJsonArray{QStringLiteral("new_line")});
    EXPECT_EQ(r.size(), 11);
    EXPECT_EQ(server.count("rescue/cancel"), 0);
    // The token stays out of every log line.
    EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("tok-1")));
}

TEST_F(RescueTranscribeServiceTest, CreateAnswersMapToErrorsWithoutResultOrCancel) {
    using namespace std::chrono_literals;
    struct Case {
        test::HttpReply reply;
        RescueError expected;
    };
    const Case cases[] = {
        {test::HttpReply::json(401, R"({"success":false,"error":"auth"})"),
         RescueError::of(Kind::Unauthorized)},
        {test::HttpReply::json(503, R"({"success":false,"error":"busy"})"), RescueError::transport(503)},
        {test::HttpReply::json(409, R"({"success":false})"),
         RescueError::server(QStringLiteral("http_409"), 409)},
        {test::HttpReply::json(400, R"({"success":false,"error":"bad_audio"})"),
         RescueError::server(QStringLiteral("bad_audio"), 400)},
        {test::HttpReply::json(429,
                               R"({"success":false,"error":"rescue_rate_limited","retry_after_seconds":30})"),
         RescueError::limit(QStringLiteral("rescue_rate_limited"), 30)},
        {test::HttpReply::json(404, R"({"success":true,"id":"J"})"), RescueError::transport(404)},
        {test::HttpReply::json(200, R"({"success":true,"id":""})"), RescueError::transport(200)},
        {test::HttpReply::json(200, R"({"success":false,"error":null,"id":"J"})"),
         RescueError::server(QStringLiteral("http_200"), 200)},
        {test::HttpReply::json(200, "kein json"), RescueError::transport(200)},
        {test::HttpReply::json(200, R"({"success":true,"id":7})"), RescueError::transport(200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.expected).toStdString());
        server.service().clearRequests();
        server.queue("rescue/create", c.reply);
        auto p = start();
        EXPECT_EQ(errorOf(await(p)), c.expected);
        EXPECT_TRUE(p.created->isEmpty());
        ASSERT_TRUE(server.roundTrip());
        EXPECT_EQ(server.requests().size(), 1);
    }
}

TEST_F(RescueTranscribeServiceTest, JobEndingsCancelTheJobOnce) {
    using namespace std::chrono_literals;
    struct Case {
        test::HttpReply reply;
        RescueError expected;
    };
    const Case cases[] = {
        {test::HttpReply::json(200, R"({"success":true,"status":"complete","text":" \n\t"})"),
         RescueError::of(Kind::NoText)},
        {test::HttpReply::json(200, R"({"success":true,"status":"error","message":"provider down"})"),
         RescueError::of(Kind::Provider)},
        {test::HttpReply::json(401, R"({"success":false})"), RescueError::of(Kind::Unauthorized)},
        {test::HttpReply::json(429, R"({"success":false,"error":"rescue_rate_limited"})"),
         RescueError::limit(QStringLiteral("rescue_rate_limited"), std::nullopt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.expected).toStdString());
        server.service().clearRequests();
        server.queue("rescue/create", test::HttpReply::json(200, R"({"success":true,"id":"JOB-2"})"));
        server.queue("rescue/result", c.reply);
        auto p = start();
        EXPECT_EQ(errorOf(await(p)), c.expected);
        ASSERT_TRUE(server.waitForRequests(3));
        const test::HttpRequest cancel = server.lastRequest();
        EXPECT_EQ(cancel.route(), QByteArray("rescue/cancel"));
        EXPECT_EQ(QJsonDocument::fromJson(cancel.body).object(),
                  (QJsonObject{{QStringLiteral("id"), QStringLiteral("JOB-2")}}));
        EXPECT_EQ(cancel.header("Authorization"), QByteArray("Bearer tok-1"));
        ASSERT_TRUE(server.roundTrip());
        EXPECT_EQ(server.count("rescue/cancel"), 1);
    }
}

TEST_F(RescueTranscribeServiceTest, PollWindowEndsInTimeoutAndCancels) {
    using namespace std::chrono_literals;
    server.on("rescue/result", test::HttpReply::json(200, R"({"success":true,"status":"processing"})"));
    auto p = start();
    rest(2);
    const int results = pollUntilEnd(p);
    EXPECT_EQ(errorOf(await(p)), RescueError::of(Kind::Timeout));
    // A request at once, then one every 2 s while the 120 s window lasts.
    EXPECT_EQ(results, 61);
    ASSERT_TRUE(server.waitForRequests(63));
    EXPECT_EQ(server.count("rescue/cancel"), 1);
}

TEST_F(RescueTranscribeServiceTest, TransportFailuresKeepPollingAndKeepTheJob) {
    using namespace std::chrono_literals;
    server.on("rescue/result", test::HttpReply::json(503, "Service Unavailable"));
    auto p = start();
    rest(2);
    pollUntilEnd(p);
    EXPECT_EQ(errorOf(await(p)), RescueError::of(Kind::LineTimeout));
    ASSERT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("rescue/cancel"), 0);

    // The kept job is fetched later under its id.
    server.service().clearRequests();
    server.on("rescue/result",
              test::HttpReply::json(200, R"({"success":true,"status":"complete","text":"spät"})"));
    auto later = poll(QStringLiteral("JOB-K"));
    ASSERT_TRUE(waitingOrEnded(later, 1));
    const RescueOutcome outcome = await(later);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text, QStringLiteral("spät"));
    EXPECT_EQ(
        QJsonDocument::fromJson(server.lastRequest().body).object().value(QStringLiteral("id")).toString(),
        QStringLiteral("JOB-K"));
}

TEST_F(RescueTranscribeServiceTest, DeadlineDuringUploadIsUploadTimeoutWithoutCancel) {
    using namespace std::chrono_literals;
    server.queue("rescue/create", test::HttpReply::heldUntilReleased(200, R"({"success":true,"id":"LATE"})",
                                                                     QStringLiteral("create")));
    auto p = start();
    rest(1);
    test::scheduler().advance(180s - 1ms);
    EXPECT_FALSE(p.ended());
    test::scheduler().advance(1ms);
    EXPECT_EQ(errorOf(await(p)), RescueError::of(Kind::UploadTimeout));
    server.release(QStringLiteral("create"));
    ASSERT_TRUE(server.roundTrip());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(RescueTranscribeServiceTest, CreateTimeoutGrowsWithTheRecording) {
    using namespace std::chrono_literals;
    // 726 000 bytes: the create request is given 181 s, the call 301 s.
    server.queue("rescue/create", test::HttpReply::held());
    auto p = start(QByteArray(726000, 'x'));
    rest(1);
    test::scheduler().advance(181s - 1ms);
    EXPECT_FALSE(p.ended());
    test::scheduler().advance(1ms);
    EXPECT_EQ(errorOf(await(p)), RescueError::transport());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("at.qelto.zelvan.zodi.Rescue"),
                                      QStringLiteral("Rescue-Transport (create)")));
}

TEST_F(RescueTranscribeServiceTest, DeadlineWhilePollingCancelsUnlessAResultRequestFailed) {
    using namespace std::chrono_literals;
    for (const bool lineTrouble : {false, true}) {
        SCOPED_TRACE(lineTrouble);
        server.service().clearRequests();
        const QString name = lineTrouble ? QStringLiteral("c2") : QStringLiteral("c1");
        server.queue("rescue/create",
                     test::HttpReply::heldUntilReleased(200, R"({"success":true,"id":"JOB-D"})", name));
        if (lineTrouble)
            server.queue("rescue/result", test::HttpReply::json(502, "Bad Gateway"));
        server.on("rescue/result", test::HttpReply::json(200, R"({"success":true,"status":"processing"})"));
        auto p = start();
        rest(1);
        // The upload takes 100 s; 80 s of the deadline are left for polling.
        test::scheduler().advance(100s);
        server.release(name);
        rest(2);
        const int results = pollUntilEnd(p);
        EXPECT_EQ(errorOf(await(p)), RescueError::of(lineTrouble ? Kind::LineTimeout : Kind::Timeout));
        EXPECT_EQ(results, 40); // at 100 s, 102 s, ... 178 s
        // The cancel goes out on a connection of its own once the call ended: it is awaited, so
        // that it cannot arrive late, in the next round.
        if (!lineTrouble) {
            ASSERT_TRUE(server.waitForRequests(results + 2));
        }
        ASSERT_TRUE(server.roundTrip());
        EXPECT_EQ(server.count("rescue/cancel"), lineTrouble ? 0 : 1);
        server.on("rescue/result",
                  test::HttpReply::json(200, R"({"success":true,"status":"complete","text":"x"})"));
    }
}

TEST_F(RescueTranscribeServiceTest, SizeLimitAndCancellation) {
    using namespace std::chrono_literals;
    // One byte over the limit: nothing is sent.
    auto large = start(QByteArray(RescueTranscribeService::kMaxAudioBytes + 1, 'x'));
    EXPECT_EQ(errorOf(await(large)), RescueError::of(Kind::TooLarge));
    ASSERT_TRUE(server.roundTrip());
    EXPECT_TRUE(server.requests().isEmpty());

    // Exactly at the limit the recording goes out.
    auto limit = start(QByteArray(RescueTranscribeService::kMaxAudioBytes, 'x'));
    EXPECT_TRUE(await(limit));
    EXPECT_EQ(server.count("rescue/create"), 1);

    // Cancelled during the upload: cancelled, and no job to cancel.
    server.service().clearRequests();
    server.queue("rescue/create", test::HttpReply::held());
    auto uploading = start();
    rest(1);
    uploading.handle.cancel();
    RescueOutcome o = await(uploading);
    ASSERT_FALSE(o);
    EXPECT_TRUE(std::holds_alternative<RescueCancelled>(o.error()));
    ASSERT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("rescue/cancel"), 0);

    // Cancelled while polling: the job is cancelled on the server once.
    server.service().clearRequests();
    server.queue("rescue/result", test::HttpReply::json(200, R"({"success":true,"status":"processing"})"));
    auto polling = start();
    rest(2);
    polling.handle.cancel();
    o = await(polling);
    ASSERT_FALSE(o);
    EXPECT_TRUE(std::holds_alternative<RescueCancelled>(o.error()));
    ASSERT_TRUE(server.waitForRequests(3));
    EXPECT_EQ(server.count("rescue/cancel"), 1);
    EXPECT_EQ(
        QJsonDocument::fromJson(server.lastRequest().body).object().value(QStringLiteral("id")).toString(),
        QString::fromLatin1(dev::kDevRescueJobID));
}

TEST_F(RescueTranscribeServiceTest, TransportFailureOfCreateAndUnsafeTransport) {
    using namespace std::chrono_literals;
    // A closed port: the upload fails once and is not repeated.
    dev::DevService gone;
    ASSERT_TRUE(gone.start());
    const QString deadURL = gone.routerUrl().toString();
    gone.stop();
    RescueTranscribeService unreachable({deadURL});
    auto box = std::make_shared<std::optional<RescueOutcome>>();
    unreachable.transcribe(QByteArray(10, 'a'), sampleSettings(), QStringLiteral("tok-1"),
                           [box](RescueOutcome r) { *box = std::move(r); });
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return box->has_value(); }));
    EXPECT_EQ(errorOf(**box), RescueError::transport());

    // A token never goes out over plain http to another host.
    RescueTranscribeService remote({QStringLiteral("http://example.org/api/v1/router.php")});
    box->reset();
    remote.transcribe(QByteArray(10, 'a'), sampleSettings(), QStringLiteral("tok-1"),
                      [box](RescueOutcome r) { *box = std::move(r); });
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return box->has_value(); }));
    EXPECT_EQ(errorOf(**box), RescueError::transport());
}

TEST_F(RescueTranscribeServiceTest, EveryAnswerReachesTheCompatibilityGate) {
    using namespace std::chrono_literals;
    server.queue("rescue/create", test::HttpReply::json(426, R"({"success":false,"min_version":"9.0"})"));
    auto p = start();
    EXPECT_EQ(errorOf(await(p)), RescueError::server(QStringLiteral("http_426"), 426));
    test::scheduler().settle();
    EXPECT_TRUE(gate.isBlocked());
}

} // namespace zv
