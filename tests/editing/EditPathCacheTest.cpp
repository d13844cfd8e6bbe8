#include "editing/EditPathCache.h"

#include "base/ReferenceDate.h"
#include "editing/EditTarget.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "stores/AuthEvents.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {

namespace detail_EditPathCacheTest {

struct Fixture : ::testing::Test {
    QString path = test::makeTempDir() + QStringLiteral("/defaults.plist");
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(path);
    std::unique_ptr<EditPathCache> cache = std::make_unique<EditPathCache>(*defaults);

    // A new process: defaults and cache opened again from the file.
    void restart() {
        cache.reset();
        defaults->flush();
        defaults.reset();
        defaults = std::make_unique<UserDefaults>(path);
        cache = std::make_unique<EditPathCache>(*defaults);
    }
    QJsonObject stored() const {
        return QJsonDocument::fromJson(
                   defaults->dataValue(EditPathCache::kDefaultsKey).value_or(QByteArray()))
            .object();
    }
    static std::optional<QString> key(int i) { return QStringLiteral("app.%1").arg(i); }
};

} // namespace detail_EditPathCacheTest

using EditPathCacheTest = detail_EditPathCacheTest::Fixture;
using namespace std::chrono_literals;

TEST_F(EditPathCacheTest, RemembersTheLastAnswerPerTargetAcrossARestart) {
    const EditTarget browser{QStringLiteral("org.browser"), std::nullopt};
    const EditTarget site{QStringLiteral("org.browser"), QStringLiteral("Mail.Example.com")};
    EXPECT_EQ(site.pathKey(), QStringLiteral("org.browser|Mail.Example.com"));
    EXPECT_EQ(EditTarget{}.pathKey(), std::nullopt);

    // Without a key nothing is read or written.
    cache->record(false, std::nullopt);
    EXPECT_EQ(cache->axSetWorks(std::nullopt), std::nullopt);
    EXPECT_FALSE(defaults->contains(EditPathCache::kDefaultsKey));

    cache->record(false, browser.pathKey());
    test::scheduler().advance(5s);
    cache->record(true, site.pathKey());
    EXPECT_EQ(cache->axSetWorks(browser.pathKey()), false);
    EXPECT_EQ(cache->axSetWorks(site.pathKey()), true);
    EXPECT_EQ(cache->axSetWorks(QStringLiteral("org.browser|mail.example.com")), std::nullopt);

    // The stored form: one compact object, each entry with exactly its two members.
    const QByteArray bytes = defaults->dataValue(EditPathCache::kDefaultsKey).value_or(QByteArray());
    EXPECT_FALSE(bytes.contains(' '));
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject entry = stored().value(QStringLiteral("org.browser|Mail.Example.com")).toObject();
    EXPECT_EQ(entry.keys(), (QStringList{QStringLiteral("axSetWorks"), QStringLiteral("verifiedAt")}));
    EXPECT_EQ(entry.value(QStringLiteral("axSetWorks")), QJsonValue(true));
    EXPECT_DOUBLE_EQ(entry.value(QStringLiteral("verifiedAt")).toDouble(),
                     secondsSinceReferenceDate(test::scheduler().wallNow()));

    restart();
    EXPECT_EQ(cache->axSetWorks(browser.pathKey()), false);
    EXPECT_EQ(cache->axSetWorks(site.pathKey()), true);
    EXPECT_EQ(cache->entries().value(*site.pathKey()).verifiedAt, test::scheduler().wallNow());

    // A later answer replaces the earlier one.
    cache->record(true, browser.pathKey());
    EXPECT_EQ(cache->axSetWorks(browser.pathKey()), true);
}

TEST_F(EditPathCacheTest, KeepsThreeHundredTargetsDroppingTheOneRecordedLongestAgo) {
    for (int i = 0; i < EditPathCache::kCapacity; ++i) {
        cache->record(i % 2 == 0, key(i));
        test::scheduler().advance(1s);
    }
    // Reading the oldest does not refresh it; recording an existing key removes nothing.
    EXPECT_EQ(cache->axSetWorks(key(0)), true);
    cache->record(false, key(1));
    EXPECT_EQ(cache->entries().size(), EditPathCache::kCapacity);
    EXPECT_EQ(cache->entries().value(*key(1)).verifiedAt, test::scheduler().wallNow());

    test::scheduler().advance(1s);
    cache->record(true, key(1000));
    EXPECT_EQ(cache->entries().size(), EditPathCache::kCapacity);
    EXPECT_EQ(cache->axSetWorks(key(0)), std::nullopt);
    EXPECT_EQ(cache->axSetWorks(key(1)), false);
    EXPECT_EQ(cache->axSetWorks(key(1000)), true);

    // Next to leave is key 2, now the oldest.
    cache->record(true, key(1001));
    EXPECT_EQ(cache->axSetWorks(key(2)), std::nullopt);
    EXPECT_EQ(stored().size(), EditPathCache::kCapacity);
}

TEST_F(EditPathCacheTest, AStoreThatDoesNotDecodeStartsEmptyUntilTheNextRecording) {
    const QByteArray broken = R"({"a":{"axSetWorks":true,"verifiedAt":1.5},"b":{"axSetWorks":false}})";
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"entry without date", broken},
        {"flag of another type", R"({"a":{"axSetWorks":1,"verifiedAt":1}})"},
        {"entry not an object", R"({"a":true})"},
        {"not an object", "[]"},
        {"not JSON", "{"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        defaults->set(EditPathCache::kDefaultsKey, row.bytes);
        restart();
        EXPECT_TRUE(cache->entries().isEmpty());
        EXPECT_EQ(defaults->dataValue(EditPathCache::kDefaultsKey), row.bytes);
    }
    cache->record(true, QStringLiteral("c"));
    EXPECT_EQ(stored().keys(), QStringList{QStringLiteral("c")});

    // Whole seconds and integers read as dates as well.
    defaults->set(EditPathCache::kDefaultsKey, QByteArray(R"({"x":{"axSetWorks":false,"verifiedAt":0}})"));
    restart();
    EXPECT_EQ(cache->entries().value(QStringLiteral("x")).verifiedAt, wallTimeFromReferenceSeconds(0));
}

TEST_F(EditPathCacheTest, OnlyAccountDeletionWipesTheCache) {
    cache->record(true, QStringLiteral("app"));
    for (const QVariantMap& info :
         {QVariantMap{{QStringLiteral("reason"), toRaw(AuthClearReason::LoggedOut)}},
          QVariantMap{{QStringLiteral("reason"), toRaw(AuthClearReason::SessionExpired)}}, QVariantMap{}}) {
        NotificationCenter::defaultCenter().post(kAuthDidClear, info);
        test::scheduler().settle();
        EXPECT_EQ(cache->axSetWorks(QStringLiteral("app")), true);
    }
    NotificationCenter::defaultCenter().post(
        kAuthDidClear, {{QStringLiteral("reason"), toRaw(AuthClearReason::AccountDeleted)}});
    test::scheduler().settle();
    EXPECT_TRUE(cache->entries().isEmpty());
    EXPECT_FALSE(defaults->contains(EditPathCache::kDefaultsKey));
    restart();
    EXPECT_TRUE(cache->entries().isEmpty());
}

} // namespace zv
