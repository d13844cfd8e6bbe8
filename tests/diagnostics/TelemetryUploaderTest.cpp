#include "diagnostics/TelemetryUploader.h"
#include "diagnostics/TelemetryBuffer.h"

#include "devservice/DevService.h"
#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "persistence/SqliteDatabase.h"
#include "support/BufferTelemetryRoute.h"
#include "support/StoreFailureCounter.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {

namespace detail_TelemetryUploaderTest {

struct UploaderFixture : ::testing::Test {
    dev::DevService service;
    QString dir = test::makeTempDir(QStringLiteral("upload"));
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(dir + QStringLiteral("/defaults"));
    std::shared_ptr<TelemetryBuffer> buffer = makeBuffer();
    std::optional<QString> storedToken;
    std::vector<bool> tokenReadOnMain; // per read of the stored token: whether the main thread made it
    // The stored session's token, as the session store hands it over.
    struct TokenSource final : StoredSessionToken {
        const std::optional<QString>& token;
        std::vector<bool>& readOnMain;
        TokenSource(const std::optional<QString>& t, std::vector<bool>& r) : token(t), readOnMain(r) {}
        std::optional<QString> storedSessionToken() const override {
            readOnMain.push_back(MainQueue::instance().isCurrent());
            return token;
        }
    };
    TokenSource tokenSource{storedToken, tokenReadOnMain};
    test::BufferTelemetryRoute route{buffer};
    std::unique_ptr<TelemetryUploader> uploader;

    void SetUp() override {
        ASSERT_TRUE(service.start());
        TelemetryUploader::Config c;
        QUrl endpoint = service.routerUrl();
        endpoint.setQuery(QStringLiteral("r=diag"));
        c.endpoint = endpoint.toString();
        c.appVersion = QStringLiteral("3.1.0");
        c.installationID = QStringLiteral("CURRENT-IID");
        uploader = std::make_unique<TelemetryUploader>(std::move(c), route);
        uploader->setStoredToken(&tokenSource);
    }
    void TearDown() override {
        uploader.reset();
        service.stop();
    }

    std::shared_ptr<TelemetryBuffer> makeBuffer() {
        TelemetryBuffer::Config c;
        c.path = dir + QStringLiteral("/dq.sqlite");
        c.defaults = defaults;
        c.appVersion = QStringLiteral("3.1.0");
        return TelemetryBuffer::create(std::move(c), test::unheardStoreFailures());
    }

    // Rows as the recorder stores them, written in one transaction to keep the test fast.
    void addEvents(int n) {
        buffer->sync([&] {
            SqliteDatabase& db = *buffer->database();
            db.exec(QStringLiteral("BEGIN;"));
            auto s = db.prepare(QStringLiteral("INSERT INTO ev (seq,ts,cat,code,f,av,bld,os,hw,iid) "
                                               "VALUES (?,?,7,21,?,'3.1.0','x','x','x','ROW-IID');"));
            for (int i = 0; i < n; ++i) {
                s->bind(1, std::int64_t(i))
                    .bind(2, TelemetryBuffer::nowMs())
                    .bind(3, QStringLiteral("n=i%1").arg(i));
                s->step();
                s->reset();
            }
            db.exec(QStringLiteral("COMMIT;"));
        });
    }
    void addSnapshot(const QString& body) {
        buffer->insertSettings(QString::number(qHash(body), 16), TelemetryBuffer::nowMs(), body, 0, {});
        buffer->sync([] {});
    }

    // One flush, brought to rest over the real sockets.
    void cycle(std::optional<QString> token = std::nullopt) {
        const auto before = uploader->completedCycles();
        uploader->flush(std::move(token));
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return uploader->completedCycles() > before; }));
        buffer->sync([] {});
    }
    std::int64_t events() {
        return buffer->sync([&] { return std::int64_t(buffer->fetchEvents(100000).size()); }).value();
    }
    std::int64_t meta(const char* key) {
        return buffer->sync([&] { return buffer->metaValue(QString::fromLatin1(key)); }).value();
    }
    std::vector<dev::RecordedRequest> diagRequests() const {
        return service.requestsFor(QStringLiteral("diag"));
    }
    static QJsonObject json(const dev::RecordedRequest& r) {
        return QJsonDocument::fromJson(r.body).object();
    }
};

} // namespace detail_TelemetryUploaderTest

using detail_TelemetryUploaderTest::UploaderFixture;

TEST_F(UploaderFixture, OneCycleSendsCountersEventsAndSnapshotsInOrder) {
    buffer->increment(TelemetryCounter::appStart);
    test::scheduler().advance(std::chrono::hours(24));
    buffer->increment(TelemetryCounter::appStart); // today's count stays back
    addEvents(2);
    addSnapshot(QStringLiteral(R"({"settings_version":1})"));
    service.script(QStringLiteral("diag"), {}, {});
    service.script(QStringLiteral("diag"), {}, {});
    service.script(QStringLiteral("diag"), {},
                   {.body = R"({"settings":{},"settings_invalid":2,"settings_dropped":0})"});

    cycle(QStringLiteral("secret-token"));

    const auto requests = diagRequests();
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, QByteArray("POST"));
        EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
        EXPECT_EQ(r.header("X-App-Version"), QByteArray("3.1.0"));
        EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer secret-token"));
    }
    const QJsonObject counters = json(requests[0]);
    EXPECT_EQ(counters.value(QStringLiteral("iid")).toString(), QStringLiteral("CURRENT-IID"));
    ASSERT_EQ(counters.value(QStringLiteral("agg")).toArray().size(), 1);
    EXPECT_EQ(counters.value(QStringLiteral("agg"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("d"))
                  .toInteger(),
              TelemetryBuffer::nowMs() / TelemetryBuffer::kDayMs - 1);
    const QJsonObject batch = json(requests[1]);
    EXPECT_EQ(batch.value(QStringLiteral("iid")).toString(), QStringLiteral("ROW-IID"));
    EXPECT_EQ(batch.value(QStringLiteral("ev")).toArray().size(), 2);
    EXPECT_EQ(json(requests[2]).value(QStringLiteral("cfg")).toArray().at(0).toObject(),
              (QJsonObject{{QStringLiteral("settings_version"), 1}}));
    EXPECT_TRUE(
        test::logs().contains(QStringLiteral("Telemetry"),
                              QStringLiteral("Server verwarf 2 Einstellungs-Schnappschüsse als ungültig.")));
    EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("secret-token")));

    EXPECT_EQ(events(), 0);
    EXPECT_EQ(buffer->sync([&] { return buffer->fetchSettings(20).size(); }).value(), 0u);
    EXPECT_EQ(buffer->sync([&] { return buffer->pendingCounters().size(); }).value(), 0u);
}

TEST_F(UploaderFixture, FullBatchesAreFollowedByAnotherRead) {
    addEvents(201);
    cycle();
    const auto requests = diagRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json(requests[0]).value(QStringLiteral("ev")).toArray().size(), 200);
    EXPECT_EQ(json(requests[1]).value(QStringLiteral("ev")).toArray().size(), 1);
    EXPECT_TRUE(requests[0].header("Authorization").isEmpty());
    EXPECT_EQ(events(), 0);
}

// A refused head batch is known by its highest row: the same batch refused five times in a row is
// given up; a batch that grew in between is another one and starts counting again.
TEST_F(UploaderFixture, AHeadBatchRefusedFiveTimesIsGivenUpAndOneThatGrewCountsAgain) {
    addEvents(3);
    service.setDefault(QStringLiteral("diag"), {}, {.status = 400});
    for (int i = 0; i < 4; ++i)
        cycle();
    addEvents(1);
    cycle(); // the first refusal of the grown batch
    EXPECT_EQ(events(), 4);
    EXPECT_EQ(meta("last_reject_code"), 400);
    EXPECT_FALSE(test::logs().contains(QStringLiteral("Telemetry"), QStringLiteral("Telemetrie-Kopf-Batch")));
    for (int i = 0; i < 3; ++i)
        cycle();
    EXPECT_EQ(events(), 4);
    cycle();
    ASSERT_EQ(diagRequests().size(), 9u);
    EXPECT_EQ(json(diagRequests().back()).value(QStringLiteral("ev")).toArray().size(), 4);
    EXPECT_EQ(events(), 0);
    EXPECT_EQ(meta("overflow_dropped"), 4);
    EXPECT_TRUE(test::logs().contains(
        QStringLiteral("Telemetry"),
        QStringLiteral("Telemetrie-Kopf-Batch nach 5 Ablehnungen (HTTP 400) verworfen.")));

    // The next accepted batch reports what was given up.
    service.setDefault(QStringLiteral("diag"), {}, {});
    addEvents(1);
    cycle();
    const QJsonObject sent = json(diagRequests().back());
    EXPECT_EQ(sent.value(QStringLiteral("ev")).toArray().size(), 1);
    EXPECT_EQ(sent.value(QStringLiteral("self")).toObject(),
              (QJsonObject{{QStringLiteral("od"), 4}, {QStringLiteral("rc"), 400}}));
    EXPECT_EQ(events(), 0);
    EXPECT_EQ(meta("overflow_dropped"), 0);
    EXPECT_EQ(meta("last_reject_code"), 0);
}

TEST_F(UploaderFixture, ARefusedSnapshotHeadIsGivenUpAfterFiveRefusalsOfTheSameBatch) {
    addSnapshot(QStringLiteral(R"({"n":0})"));
    service.setDefault(QStringLiteral("diag"), {}, {.status = 422});
    for (int i = 0; i < 4; ++i)
        cycle();
    addSnapshot(QStringLiteral(R"({"n":1})"));
    for (int i = 0; i < 4; ++i)
        cycle();
    EXPECT_EQ(buffer->sync([&] { return buffer->fetchSettings(20).size(); }).value(), 2u)
        << "the grown batch was refused four times";
    cycle();
    EXPECT_TRUE(test::logs().contains(
        QStringLiteral("Telemetry"),
        QStringLiteral("Einstellungs-Schnappschüsse nach 5 Ablehnungen (HTTP 422) verworfen.")));
    EXPECT_EQ(buffer->sync([&] { return buffer->fetchSettings(20).size(); }).value(), 0u);
}

TEST_F(UploaderFixture, ACounterBatchCutInsideADayDeletesOnlyWhatItSent) {
    // 4998 rows two days back and three of yesterday: the 5000-row batch ends inside yesterday.
    const std::int64_t today = TelemetryBuffer::nowMs() / TelemetryBuffer::kDayMs;
    buffer->sync([&] {
        SqliteDatabase& db = *buffer->database();
        db.exec(QStringLiteral("BEGIN;"));
        auto s = db.prepare(QStringLiteral("INSERT INTO cnt (day,ver,name,n) VALUES (?,'3.1.0',?,1);"));
        for (int i = 0; i < 4998; ++i) {
            s->bind(1, today - 2).bind(2, QStringLiteral("c%1").arg(i)).step();
            s->reset();
        }
        for (int i = 0; i < 3; ++i) {
            s->bind(1, today - 1).bind(2, QStringLiteral("y%1").arg(i)).step();
            s->reset();
        }
        db.exec(QStringLiteral("COMMIT;"));
    });
    cycle();
    ASSERT_EQ(diagRequests().size(), 1u);
    EXPECT_EQ(json(diagRequests()[0]).value(QStringLiteral("agg")).toArray().size(), 5000);
    const auto left = buffer->sync([&] { return buffer->pendingCounters(); }).value();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].day, today - 1);

    cycle();
    ASSERT_EQ(diagRequests().size(), 2u);
    const QJsonArray agg = json(diagRequests()[1]).value(QStringLiteral("agg")).toArray();
    ASSERT_EQ(agg.size(), 1);
    EXPECT_EQ(agg.at(0).toObject().value(QStringLiteral("c")).toString(), left[0].name);
    EXPECT_TRUE(buffer->sync([&] { return buffer->pendingCounters(); }).value().empty());
}

TEST_F(UploaderFixture, RetryableStatusesNeverDropAndAreReported) {
    addEvents(2);
    for (int status : {429, 500, 503, 429, 500, 503})
        service.script(QStringLiteral("diag"), {}, {.status = status});
    for (int i = 0; i < 6; ++i)
        cycle();
    EXPECT_EQ(events(), 2);
    EXPECT_EQ(meta("overflow_dropped"), 0);
    cycle();
    EXPECT_EQ(json(diagRequests().back())
                  .value(QStringLiteral("self"))
                  .toObject()
                  .value(QStringLiteral("rc"))
                  .toInt(),
              503);
    EXPECT_EQ(events(), 0);
}

TEST_F(UploaderFixture, AStalledRequestIsAbortedByItsTimeout) {
    addEvents(1);
    service.script(QStringLiteral("diag"), {}, {.stall = true});
    const auto before = uploader->completedCycles();
    uploader->flush(std::nullopt);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return diagRequests().size() == 1; }));
    // The service answers on its own thread, so a late progress signal may still re-arm the idle
    // time-out; the overall time-out is armed once and ends the request either way.
    test::scheduler().advance(std::chrono::seconds(60));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return uploader->completedCycles() > before; }));
    EXPECT_EQ(events(), 1);
    EXPECT_EQ(meta("last_reject_code"), 0); // a transport failure records nothing
    cycle();
    EXPECT_EQ(events(), 0);
}

TEST_F(UploaderFixture, ClosingWhileARequestIsOutEndsAtOnceAndKeepsTheRows) {
    // As at quit: the main loop no longer runs, so the request out on it can never complete.
    // Neither the stall nor the clock ends it here; only the close does.
    addEvents(1);
    service.script(QStringLiteral("diag"), {}, {.stall = true});
    uploader->flush(std::nullopt);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return diagRequests().size() == 1; }));
    uploader.reset();
    EXPECT_EQ(events(), 1);
}

TEST_F(UploaderFixture, HoldsBackDuringADictationAndMergesIdleFlushes) {
    addEvents(1);
    uploader->setDictationActive(true);
    uploader->flush(std::nullopt);
    uploader->queue().sync([] {});
    EXPECT_TRUE(diagRequests().empty());
    uploader->setDictationActive(false);
    EXPECT_TRUE(diagRequests().empty()); // a refused flush is not remembered

    storedToken = QStringLiteral("stored");
    const auto before = uploader->completedCycles();
    for (int i = 0; i < 3; ++i) {
        uploader->scheduleIdleFlush();
        test::scheduler().advance(std::chrono::milliseconds(300));
    }
    test::scheduler().advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return uploader->completedCycles() > before; }));
    test::scheduler().advance(std::chrono::seconds(5));
    uploader->queue().sync([] {});
    EXPECT_EQ(uploader->completedCycles(), before + 1);
    ASSERT_EQ(diagRequests().size(), 1u);
    EXPECT_EQ(diagRequests()[0].header("Authorization"), QByteArray("Bearer stored"));
}

// The stored session belongs to the main thread; the upload queue must not read it itself. With the
// main thread not answering, the cycle goes without a token once the budget has run out.
TEST_F(UploaderFixture, AnIdleFlushReadsTheStoredTokenOnTheMainThread) {
    addEvents(2);
    storedToken = QStringLiteral("stored");
    uploader->scheduleIdleFlush();
    test::scheduler().advance(std::chrono::seconds(1));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return uploader->completedCycles() == 1; }));
    EXPECT_EQ(tokenReadOnMain, std::vector<bool>{true});
    ASSERT_EQ(diagRequests().size(), 1u);
    EXPECT_EQ(diagRequests()[0].header("Authorization"), QByteArray("Bearer stored"));

    addEvents(1);
    MainQueue::instance().setSuspended(true);
    uploader->scheduleIdleFlush();
    test::scheduler().advance(std::chrono::seconds(1));
    test::scheduler().settle(); // the queue parks in the hop
    test::scheduler().advance(TelemetryUploader::kStoredTokenBudget);
    MainQueue::instance().setSuspended(false);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return uploader->completedCycles() == 2; }));
    ASSERT_EQ(diagRequests().size(), 2u);
    EXPECT_TRUE(diagRequests()[1].header("Authorization").isEmpty());
}

TEST_F(UploaderFixture, SnapshotsGoOutWithinTheirByteBudgetAndNeedTheSettingsAnswer) {
    const QString big = QStringLiteral(R"({"x":"%1"})").arg(QString(450000, QLatin1Char('a')));
    addSnapshot(big);
    addSnapshot(QStringLiteral(R"({"y":1})"));
    cycle(); // the default answer has no "settings": both stay
    EXPECT_EQ(buffer->sync([&] { return buffer->fetchSettings(20).size(); }).value(), 2u);
    ASSERT_EQ(diagRequests().size(), 1u);
    EXPECT_EQ(json(diagRequests()[0]).value(QStringLiteral("cfg")).toArray().size(),
              1); // alone over the budget

    service.clearRequests();
    service.setDefault(QStringLiteral("diag"), {}, {.body = R"({"settings":true})"});
    cycle();
    ASSERT_EQ(diagRequests().size(), 2u);
    EXPECT_EQ(json(diagRequests()[1])
                  .value(QStringLiteral("cfg"))
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(QStringLiteral("y")),
              1);
    EXPECT_EQ(buffer->sync([&] { return buffer->fetchSettings(20).size(); }).value(), 0u);

    addSnapshot(QStringLiteral("not json"));
    cycle();
    EXPECT_TRUE(test::logs().contains(
        QStringLiteral("Telemetry"), QStringLiteral("Einstellungs-Schnappschuss nicht lesbar – verworfen.")));
    EXPECT_EQ(buffer->sync([&] { return buffer->fetchSettings(20).size(); }).value(), 0u);
}

TEST_F(UploaderFixture, AnInvalidEndpointCountsAsRejectedWithoutSending) {
    addEvents(1);
    uploader->setEndpoint(QStringLiteral("not a url"));
    cycle();
    EXPECT_TRUE(diagRequests().empty());
    EXPECT_EQ(meta("last_reject_code"), 0);
    EXPECT_EQ(events(), 1);
}

TEST(TelemetryUploaderToken, TravelsOnlyEncryptedOrToThisMachine) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.example.org/api/v1/router.php?r=diag", true},
        {"http://api.example.org/api/v1/router.php?r=diag", false},
        {"http://127.0.0.1:8787/api/v1/router.php?r=diag", true},
        {"http://[::1]:8787/", true},
        {"http://localhost/", true},
        {"http://127.0.0.1.example.org/", false},
        {"ftp://127.0.0.1/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TelemetryUploader::mayCarryToken(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

} // namespace zv
