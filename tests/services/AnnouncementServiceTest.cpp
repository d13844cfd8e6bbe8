#include "services/AnnouncementService.h"

#include "foundation/AppInfo.h"
#include "foundation/UserDefaults.h"
#include "support/ServiceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {

namespace detail_AnnouncementServiceTest {

// The test clock starts at 2026-01-01T00:00:00Z.
QJsonObject banner(const QString& id, const QJsonObject& extra = {}) {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("title"), QStringLiteral("Titel ") + id}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}
QByteArray document(const QJsonArray& banners, const QJsonArray& cards = {}) {
    return QJsonDocument(QJsonObject{{QStringLiteral("banners"), banners}, {QStringLiteral("cards"), cards}})
        .toJson(QJsonDocument::Compact);
}

struct Fixture : ::testing::Test, AnnouncementSettings {
    QString announcementLanguage() const override { return {}; }
    bool announcementPreview() const override { return preview; }

    test::ServiceFixture server;
    UserDefaults defaults{test::makeTempDir() + QStringLiteral("/d.plist")};
    bool preview = false;
    std::unique_ptr<AnnouncementService> service;
    AppInfo savedInfo = AppInfo::current();

    void TearDown() override { AppInfo::setCurrent(savedInfo); }
    void makeService() {
        service = std::make_unique<AnnouncementService>(
            defaults,
            AnnouncementService::Config{.host = server.baseURL(),
                                        .allowedLinkDomains = {QStringLiteral("zelvantone.example")}},
            *this);
    }
    int fetches() const { return server.count("/announcements/zelvantone.json"); }
    void serve(int status, const QByteArray& body) {
        server.on("/announcements/zelvantone.json", test::HttpReply::json(status, body));
    }
    void startAndWait(qint64 revision = 1) {
        makeService();
        service->start();
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return service->revision() >= revision; }));
    }
    // Asks for a download until one more goes out: a download still running blocks the next one,
    // so once it is out the earlier one has ended. Only real loopback I/O is waited for; the bound
    // is generous for a loaded machine running the sanitizer build.
    void refetchWhenIdle() {
        const int before = fetches();
        ASSERT_TRUE(test::scheduler().pumpUntil(
            [&] {
                service->refreshIfStale();
                return fetches() > before;
            },
            std::chrono::seconds(30)));
    }
    QString currentID() const { return service->current() ? service->current()->id : QString(); }
};

} // namespace detail_AnnouncementServiceTest

using AnnouncementServiceTest = detail_AnnouncementServiceTest::Fixture;
using detail_AnnouncementServiceTest::banner;
using detail_AnnouncementServiceTest::document;

TEST_F(AnnouncementServiceTest, BannerEligibility) {
    AppInfo info = savedInfo;
    info.shortVersion = QStringLiteral("2.4.1");
    AppInfo::setCurrent(info);
    struct Row {
        const char* name;
        QJsonObject extra;
        bool shown;
    };
    auto s = [](const char* t) { return QJsonValue(QString::fromLatin1(t)); };
    const Row rows[] = {
        {"starts now", {{QStringLiteral("starts_at"), s("2026-01-01T00:00:00Z")}}, true},
        {"ended a second ago", {{QStringLiteral("ends_at"), s("2025-12-31T23:59:59Z")}}, false},
        {"start is a word", {{QStringLiteral("starts_at"), s("morgen")}}, true},
        {"start without zone", {{QStringLiteral("starts_at"), s("2026-06-01T00:00:00")}}, true},
        {"future with fraction", {{QStringLiteral("starts_at"), s("2026-01-01T00:00:00.500+00:00")}}, false},
        {"version window",
         {{QStringLiteral("min_app_version"), s("2.4")}, {QStringLiteral("max_app_version"), s("2.4.1")}},
         true},
        {"above max", {{QStringLiteral("max_app_version"), s("2.4.0")}}, false},
        {"min with a letter", {{QStringLiteral("min_app_version"), s("3.0b")}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serve(200, document({banner(QStringLiteral("b"), row.extra)}));
        startAndWait();
        EXPECT_EQ(service->current().has_value(), row.shown);
    }
    // Empty title or id never shows, even in preview mode.
    preview = true;
    serve(200, document({QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}},
                         QJsonObject{{QStringLiteral("title"), QStringLiteral("t")}}, 5}));
    startAndWait();
    EXPECT_FALSE(service->current());
}

TEST_F(AnnouncementServiceTest, CriticalFirstAndDismissals) {
    serve(200, document({banner(QStringLiteral("a")),
                         banner(QStringLiteral("c1"), {{QStringLiteral("type"), QStringLiteral("critical")},
                                                       {QStringLiteral("dismissible"), true}}),
                         banner(QStringLiteral("c2"), {{QStringLiteral("type"), QStringLiteral("critical")}}),
                         banner(QStringLiteral("n"), {{QStringLiteral("dismissible"), false}})}));
    startAndWait();
    EXPECT_EQ(currentID(), QStringLiteral("c1"));
    service->dismiss(QStringLiteral("c1")); // critical: never dismissible
    EXPECT_EQ(currentID(), QStringLiteral("c1"));
    EXPECT_TRUE(service->dismissedIDs().isEmpty());

    serve(200, document({banner(QStringLiteral("a")),
                         banner(QStringLiteral("n"), {{QStringLiteral("dismissible"), false}})}));
    startAndWait();
    service->dismiss(QStringLiteral("n")); // not current
    service->dismiss(QStringLiteral("a"));
    EXPECT_EQ(currentID(), QStringLiteral("n"));
    service->dismiss(QStringLiteral("n"));
    EXPECT_EQ(currentID(), QStringLiteral("n"));
    EXPECT_EQ(defaults.stringListValue(AnnouncementService::kDismissedKey), QStringList{QStringLiteral("a")});

    // Preview mode shows dismissed banners again; switching it off re-applies the rules.
    preview = true;
    service->settingsChanged();
    test::scheduler().settle();
    EXPECT_EQ(currentID(), QStringLiteral("a"));
    preview = false;
    service->settingsChanged();
    test::scheduler().settle();
    EXPECT_EQ(currentID(), QStringLiteral("n"));

    // Only the most recent 50 dismissals are kept.
    QStringList many;
    for (int i = 0; i < 50; ++i)
        many << QStringLiteral("old%1").arg(i);
    defaults.set(AnnouncementService::kDismissedKey, many);
    serve(200, document({banner(QStringLiteral("new"))}));
    startAndWait();
    service->dismiss(QStringLiteral("new"));
    const auto stored = defaults.stringListValue(AnnouncementService::kDismissedKey);
    ASSERT_EQ(stored->size(), 50);
    EXPECT_EQ(stored->first(), QStringLiteral("old1"));
    EXPECT_EQ(stored->last(), QStringLiteral("new"));
}

TEST_F(AnnouncementServiceTest, DownloadCacheAndStatuses) {
    serve(200, document({banner(QStringLiteral("a"))},
                        {test::announcementCardJson(QStringLiteral("card")),
                         QJsonObject{{QStringLiteral("id"), QStringLiteral("bad")}}}));
    startAndWait();
    const test::HttpRequest request = server.lastRequest();
    EXPECT_EQ(request.header("X-Platform"), QByteArray("macos"));
    EXPECT_EQ(request.header("Accept-Language"), QByteArray("de"));
    EXPECT_FALSE(request.header("Authorization"));
    EXPECT_EQ(service->cards().size(), 1);
    EXPECT_TRUE(defaults.dataValue(AnnouncementService::kCachedPayloadKey));

    // A start without network shows the stored document; revision stays 0.
    server.on("/announcements/zelvantone.json", test::HttpReply::held());
    makeService();
    service->start();
    EXPECT_EQ(currentID(), QStringLiteral("a"));
    EXPECT_EQ(service->cards().size(), 1);
    EXPECT_EQ(service->revision(), 0);
    ASSERT_TRUE(server.waitForRequests(2));
    test::scheduler().advance(std::chrono::seconds(10)); // the host hangs: given up after 10 s
    refetchWhenIdle();                                   // the hung download has ended
    EXPECT_EQ(service->revision(), 0);
    EXPECT_EQ(currentID(), QStringLiteral("a"));

    serve(500, "oops");
    startAndWait(0);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return fetches() == 4; }));
    serve(200, "not json");
    refetchWhenIdle(); // the 500 has been handled
    EXPECT_EQ(service->revision(), 0);
    server.on("/announcements/zelvantone.json",
              test::HttpReply::heldUntilReleased(204, "", QStringLiteral("empty")));
    refetchWhenIdle(); // the unreadable body has been handled
    EXPECT_EQ(service->revision(), 0);
    server.release(QStringLiteral("empty"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return service->revision() == 1; }));
    EXPECT_FALSE(service->current());
    EXPECT_TRUE(service->cards().isEmpty());
    EXPECT_FALSE(defaults.dataValue(AnnouncementService::kCachedPayloadKey));

    // "banners" as an object: no banners, cards still read.
    serve(200,
          R"({"banners":{"id":"x","title":"y"},"cards":[)" +
              QJsonDocument(test::announcementCardJson(QStringLiteral("c"))).toJson(QJsonDocument::Compact) +
              "]}");
    startAndWait();
    EXPECT_FALSE(service->current());
    EXPECT_EQ(service->cards().size(), 1);
}

TEST_F(AnnouncementServiceTest, PollActivationAndBoundaries) {
    serve(200, document({banner(QStringLiteral("a"),
                                {{QStringLiteral("ends_at"), QStringLiteral("2026-01-01T00:02:00Z")}})},
                        {[] {
                            QJsonObject c = test::announcementCardJson(QStringLiteral("c"));
                            c.insert(QStringLiteral("starts_at"), QStringLiteral("2026-01-01T00:01:30Z"));
                            return c;
                        }()}));
    startAndWait();
    int cardsPublished = 0;
    QObject::connect(service.get(), &AnnouncementService::cardsChanged, [&] { ++cardsPublished; });
    test::scheduler().advance(std::chrono::milliseconds(90049));
    EXPECT_EQ(cardsPublished, 0);
    test::scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(cardsPublished, 1);

    // Offline from here on: the banner still ends on time.
    server.on("/announcements/zelvantone.json", test::HttpReply::json(503, ""));
    EXPECT_EQ(currentID(), QStringLiteral("a"));
    test::scheduler().advance(std::chrono::seconds(30));
    EXPECT_FALSE(service->current());

    test::scheduler().advance(std::chrono::milliseconds(178950)); // 299 s after the success
    service->refreshIfStale();                                    // nothing yet
    ASSERT_TRUE(server.roundTrip());
    EXPECT_EQ(fetches(), 1);
    test::scheduler().advance(std::chrono::seconds(1)); // the poll, 300 s after the first download
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return fetches() == 2; }));
    EXPECT_EQ(fetches(), 2);
}

TEST(AnnouncementBannerTest, LinksPassTheAllowList) {
    const QStringList allowed{QStringLiteral("zelvantone.example"), QStringLiteral("qelto.example")};
    struct Row {
        const char* url;
        bool allowed;
    };
    const Row rows[] = {{"https://zelvantone.example/a", true},
                        {"https://News.Zelvantone.Example/x", true},
                        {"http://zelvantone.example/a", false},
                        {"https://evilzelvantone.example", false},
                        {"https://zelvantone.example.evil.org", false},
                        {"javascript:alert(1)", false},
                        {"", false}};
    for (const Row& row : rows) {
        AnnouncementBanner b;
        b.linkRaw = QString::fromLatin1(row.url);
        EXPECT_EQ(b.linkURL(allowed).has_value(), row.allowed) << row.url;
    }
    const auto b = AnnouncementBanner::fromJson(
        QJsonDocument::fromJson(R"({"id":"x","link":{"label":"L","url":5},"dismissible":"no"})").object());
    EXPECT_EQ(b.linkLabel, std::nullopt);
    EXPECT_EQ(b.linkRaw, std::nullopt);
    EXPECT_TRUE(b.isDismissible());
}

} // namespace zv
