#include "editing/EditOverrideService.h"

#include "foundation/UserDefaults.h"
#include "networking/AppCompatibilityGate.h"
#include "support/ServiceFixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zv {

namespace detail_EditOverrideServiceTest {

using namespace std::chrono_literals;

const QByteArray kPath = EditOverrideService::kPath.toUtf8();
const QByteArray kStoredRule = R"({"overrides":[{"bundleId":"com.stored","editCommands":"off"}]})";
const QByteArray kBundledRule = R"({"overrides":[{"host":"bundled.example"}]})";

QDateTime date(WallTime t) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count(), Qt::UTC);
}

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    QString dir = test::makeTempDir();
    QString defaultsPath = dir + QStringLiteral("/defaults.plist");
    QString bundled = dir + QStringLiteral("/edit-overrides.json");
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(defaultsPath);
    std::unique_ptr<EditOverrideService> service;

    void make() {
        service = std::make_unique<EditOverrideService>(
            *defaults, EditOverrideService::Config{server.baseURL(), bundled});
    }
    // A new process: the service and the defaults are opened again from the file.
    void restart() {
        service.reset();
        defaults->flush();
        defaults.reset();
        defaults = std::make_unique<UserDefaults>(defaultsPath);
        make();
        service->start();
        settleFetch();
    }
    void settleFetch() {
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !service->isFetching(); }));
    }
    void startAndFetch(int expectedFetches = 1) {
        make();
        service->start();
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return fetches() >= expectedFetches; }));
        settleFetch();
    }
    int fetches() const { return server.count(kPath); }
    // True when no further fetch went out (the service answers the round trip after anything sent before).
    bool noFurtherFetch(int expected) { return server.roundTrip() && fetches() == expected; }
    void serve(int status, const QByteArray& body) { server.on(kPath, test::HttpReply::json(status, body)); }
    void writeBundled(const QByteArray& bytes) {
        QFile file(bundled);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void succeededAgo(Duration ago) {
        defaults->set(EditOverrideService::kLastSuccessKey, date(test::scheduler().wallNow() - ago));
    }
    QStringList bundleIDs() const {
        QStringList out;
        for (const auto& r : service->rules())
            out << r.bundleId.value_or(r.host.value_or(QStringLiteral("-")));
        return out;
    }
};

} // namespace detail_EditOverrideServiceTest

using EditOverrideServiceTest = detail_EditOverrideServiceTest::Fixture;
using namespace std::chrono_literals;

TEST_F(EditOverrideServiceTest, StartsFromTheStoredCopyElseTheBundledDocument) {
    using namespace detail_EditOverrideServiceTest;
    writeBundled(kBundledRule);
    defaults->set(EditOverrideService::kCachedPayloadKey, kStoredRule);
    succeededAgo(1h); // not due: nothing is fetched
    make();
    EXPECT_TRUE(service->rules().isEmpty()); // creation reads nothing
    service->start();
    EXPECT_EQ(bundleIDs(), QStringList{QStringLiteral("com.stored")});
    EXPECT_TRUE(noFurtherFetch(0));

    // An unreadable stored copy falls back to the bundled document and stays as it is.
    defaults->set(EditOverrideService::kCachedPayloadKey, QByteArray("{kaputt"));
    restart();
    EXPECT_EQ(bundleIDs(), QStringList{QStringLiteral("bundled.example")});
    EXPECT_EQ(defaults->dataValue(EditOverrideService::kCachedPayloadKey), QByteArray("{kaputt"));

    // Without a readable bundled document: no rules and one error line.
    writeBundled("[]");
    restart();
    EXPECT_TRUE(service->rules().isEmpty());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("EditOverride"),
                                      QStringLiteral("edit-overrides.json fehlt/nicht parsebar")));

    // The document that ships with the program is readable.
    QFile shipped(EditOverrideService::kBundledDocument);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_TRUE(parseEditOverrides(shipped.readAll()).has_value());
}

// A last success in a year past what a point in time holds (a hand-edited or damaged file) is read
// as the latest time there is: not due, and "now - last" does not overflow.
TEST_F(EditOverrideServiceTest, ALastSuccessYearsAheadIsNotDueAndReadsWithoutOverflow) {
    for (const int year : {2300, 9999}) {
        SCOPED_TRACE(year);
        defaults->set(EditOverrideService::kLastSuccessKey,
                      QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC));
        make();
        service->start();
        service->handleDidBecomeActive();
        test::scheduler().settle();
        EXPECT_TRUE(noFurtherFetch(0));
    }
}

TEST_F(EditOverrideServiceTest, AnsweredDocumentIsStoredByteForByteAndUsedAfterARestart) {
    const QByteArray body =
        "{ \"overrides\" : [ {\"bundleId\":\"com.fetched\", \"selectionPath\":\"off\"} ],\n"
        "  \"revision\": 3 }\n";
    serve(200, body);
    writeBundled(detail_EditOverrideServiceTest::kBundledRule);
    startAndFetch();
    EXPECT_EQ(bundleIDs(), QStringList{QStringLiteral("com.fetched")});
    EXPECT_EQ(defaults->dataValue(EditOverrideService::kCachedPayloadKey), body);
    EXPECT_EQ(defaults->dateValue(EditOverrideService::kLastSuccessKey),
              detail_EditOverrideServiceTest::date(test::scheduler().wallNow()));

    const test::HttpRequest request = server.lastRequest();
    EXPECT_EQ(request.method, QByteArray("GET"));
    EXPECT_EQ(request.header("X-Platform"), QByteArray("macos"));
    EXPECT_EQ(request.header("X-App-Version"), AppCompatibilityGate::currentAppVersion().toUtf8());
    EXPECT_FALSE(request.header("Authorization").has_value());
    EXPECT_TRUE(request.body.isEmpty());

    // The next launch within the day uses the stored copy without asking.
    serve(500, {});
    restart();
    EXPECT_EQ(bundleIDs(), QStringList{QStringLiteral("com.fetched")});
    EXPECT_TRUE(noFurtherFetch(1));
}

TEST_F(EditOverrideServiceTest, NoContentEmptiesTheRulesAlsoForTheNextLaunch) {
    writeBundled(detail_EditOverrideServiceTest::kBundledRule);
    serve(204, {});
    startAndFetch();
    EXPECT_TRUE(service->rules().isEmpty());
    EXPECT_EQ(defaults->dataValue(EditOverrideService::kCachedPayloadKey), QByteArray(R"({"overrides":[]})"));
    EXPECT_TRUE(defaults->dateValue(EditOverrideService::kLastSuccessKey).has_value());
    restart();
    EXPECT_TRUE(service->rules().isEmpty()); // not the bundled rule

    // A document whose list is not an array is a success with no rules as well.
    succeededAgo(25h);
    serve(200, R"({"overrides":"none"})");
    restart();
    EXPECT_TRUE(service->rules().isEmpty());
    EXPECT_EQ(defaults->dataValue(EditOverrideService::kCachedPayloadKey),
              QByteArray(R"({"overrides":"none"})"));
}

TEST_F(EditOverrideServiceTest, FailedFetchKeepsEverythingAndActivationRetriesAtOnce) {
    using namespace detail_EditOverrideServiceTest;
    struct Row {
        const char* name;
        test::HttpReply reply;
    };
    const Row rows[] = {
        {"server error", test::HttpReply::json(500, R"({"overrides":[]})")},
        {"not found", test::HttpReply::json(404, {})},
        {"unreadable body", test::HttpReply::json(200, "<html>")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.service().clearRequests();
        defaults->set(EditOverrideService::kCachedPayloadKey, kStoredRule);
        succeededAgo(48h);
        const auto lastSuccess = defaults->dateValue(EditOverrideService::kLastSuccessKey);
        server.on(kPath, row.reply);
        startAndFetch();
        EXPECT_EQ(bundleIDs(), QStringList{QStringLiteral("com.stored")});
        EXPECT_EQ(defaults->dataValue(EditOverrideService::kCachedPayloadKey), kStoredRule);
        EXPECT_EQ(defaults->dateValue(EditOverrideService::kLastSuccessKey), lastSuccess);
        service->handleDidBecomeActive();
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return fetches() == 2; }));
        settleFetch();
    }
}

TEST_F(EditOverrideServiceTest, UnansweredFetchIsAbortedAfterTenSeconds) {
    using namespace detail_EditOverrideServiceTest;
    defaults->set(EditOverrideService::kCachedPayloadKey, kStoredRule);
    server.on(kPath, test::HttpReply::held());
    make();
    service->start();
    ASSERT_TRUE(server.waitForRequests(1));
    test::scheduler().advance(9s);
    EXPECT_TRUE(service->isFetching());
    service->handleDidBecomeActive(); // a second fetch is not started while one is in flight
    test::scheduler().advance(1s);
    settleFetch();
    EXPECT_TRUE(noFurtherFetch(1));
    EXPECT_EQ(bundleIDs(), QStringList{QStringLiteral("com.stored")});
    EXPECT_FALSE(defaults->contains(EditOverrideService::kLastSuccessKey));

    // Still due: the next activation asks again; going away with a fetch in flight is safe.
    service->handleDidBecomeActive();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return fetches() == 2; }));
    service.reset();
    test::scheduler().advance(10s);
}

TEST_F(EditOverrideServiceTest, FetchesOnActivationOnlyWhenADayHasPassed) {
    serve(200, R"({"overrides":[]})");
    make();
    service->handleDidBecomeActive(); // before start: nothing
    EXPECT_TRUE(noFurtherFetch(0));

    succeededAgo(24h - 1min);
    service->start();
    service->handleDidBecomeActive();
    test::scheduler().settle();
    EXPECT_TRUE(noFurtherFetch(0));

    succeededAgo(-1h); // a date in the future is not due either
    service->handleDidBecomeActive();
    test::scheduler().settle();
    EXPECT_TRUE(noFurtherFetch(0));

    succeededAgo(24h);
    service->handleDidBecomeActive();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return fetches() == 1; }));
    settleFetch();
}

TEST_F(EditOverrideServiceTest, PollsOnceADayCountingTimeAsleepAndStartsOnce) {
    serve(200, R"({"overrides":[]})");
    make();
    service->start();
    service->start();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return fetches() == 1; }));
    settleFetch();
    EXPECT_TRUE(noFurtherFetch(1));

    test::scheduler().sleepSystem(24h);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return fetches() == 2; }));
    settleFetch();
    EXPECT_TRUE(noFurtherFetch(2)); // one poll, not one per start
}

} // namespace zv
