#include "services/RequiredUpdatePolicy.h"
#include "stores/AppRouter.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {

TEST(RequiredUpdatePolicyTest, AppliesAndDue) {
    const RequiredUpdatePolicy base{QStringLiteral("p"), 100, 1000, std::nullopt};
    struct Row {
        const char* name;
        RequiredUpdatePolicy policy;
        qint64 build;
        std::optional<qint64> ready;
        double now;
        bool applies;
        bool due;
    };
    auto with = [&](auto change) {
        RequiredUpdatePolicy p = base;
        change(p);
        return p;
    };
    const Row rows[] = {
        {"due", base, 50, 100, 1000, true, true},
        {"empty id", with([](auto& p) { p.id.clear(); }), 50, 100, 1000, false, false},
        {"build 0", base, 0, 100, 1000, false, false},
        {"negative build", base, -1, 100, 1000, false, false},
        {"build at minimum", base, 100, 100, 1000, false, false},
        {"expiry equals install time", with([](auto& p) { p.expiresAt = 1000; }), 50, 100, 999, false, false},
        {"expired", with([](auto& p) { p.expiresAt = 2000; }), 50, 100, 2000, false, false},
        {"install later", base, 50, 100, 999, true, false},
        {"ready below minimum", base, 50, 99, 1000, true, false},
        {"no ready update", base, 50, std::nullopt, 5000, true, false},
        {"not finite", with([](auto& p) { p.installAfter = INFINITY; }), 50, 100, 1000, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.policy.applies(row.build, row.now), row.applies);
        EXPECT_EQ(row.policy.installDue(row.build, row.ready, row.now), row.due);
    }
    auto decoded = RequiredUpdatePolicy::fromJson(
        QJsonDocument::fromJson(R"({"id":"p","minimum_build":100,"install_after":1000})").object());
    EXPECT_EQ(decoded, base);
    EXPECT_FALSE(RequiredUpdatePolicy::fromJson(
        QJsonDocument::fromJson(R"({"id":"p","minimum_build":100})").object()));
}

TEST(AppRouterTest, WritersConventions) {
    AppRouter router;
    EXPECT_EQ(router.selectedTab(), MainDestination::start);
    EXPECT_FALSE(router.settingsCategory());
    router.openSettings({SettingsCategory::Kind::audioEingang, {}});
    router.openSettings({SettingsCategory::Kind::audioEingang, {}});
    EXPECT_EQ(router.settingsOpenCount(), 2);
    router.showPage(MainDestination::konto);
    EXPECT_FALSE(router.settingsCategory());
    EXPECT_EQ(router.selectedTab(), MainDestination::konto);
    router.setUpModule(QStringLiteral("medizin"));
    const auto first = router.moduleSetupRequest();
    router.setUpModule(QStringLiteral("medizin"));
    EXPECT_NE(first, router.moduleSetupRequest());
}

} // namespace zv
