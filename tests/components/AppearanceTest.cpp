// The appearance mode: what the stored value asks of the windows, the desktop's preference for
// "system", and what counts as changed from the default.

#include "components/Appearance.h"
#include "foundation/UserDefaults.h"
#include "platform/appearance/linux/PortalDesktopAppearance.h"
#include "platform/appearance/sim/SimDesktopAppearance.h"
#include "platform/loginitems/LoginItem.h"
#include "stores/SettingID.h"
#include "support/TestEnvironment.h"

#include <QDBusVariant>
#include <QDir>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AppearanceTest {

std::shared_ptr<UserDefaults> freshDefaults() {
    return std::make_shared<UserDefaults>(QDir::temp().filePath(QStringLiteral("appearance-defaults.json")));
}

} // namespace detail_AppearanceTest

TEST(Appearance, StoredValueDecidesTheRequestedScheme) {
    auto defaults = detail_AppearanceTest::freshDefaults();
    auto desktop = std::make_shared<sim::SimDesktopAppearance>();
    Appearance appearance(defaults, desktop);
    struct Case {
        std::optional<const char*> stored;
        int mode;
        int scheme;
    };
    for (const Case& c : {Case{std::nullopt, 0, ZVEnv::System}, Case{"system", 0, ZVEnv::System},
                          Case{"light", 1, ZVEnv::Light}, Case{"dark", 2, ZVEnv::Dark},
                          Case{"Dark", 0, ZVEnv::System}, Case{"sepia", 0, ZVEnv::System}}) {
        SCOPED_TRACE(c.stored.value_or("(absent)"));
        if (c.stored)
            defaults->setString(QStringLiteral("appearanceMode"), QString::fromLatin1(*c.stored));
        else
            defaults->remove(QStringLiteral("appearanceMode"));
        EXPECT_EQ(appearance.modeIndex(), c.mode);
        EXPECT_EQ(appearance.requestedScheme(), c.scheme);
    }
    // An unrecognised value is not rewritten until the user picks.
    EXPECT_EQ(appearance.storedMode(), QStringLiteral("sepia"));
    appearance.choose(2);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("appearanceMode")), QStringLiteral("dark"));
}

TEST(Appearance, SystemFollowsTheDesktopWhenItAnswersElseLight) {
    auto desktop = std::make_shared<sim::SimDesktopAppearance>();
    Appearance appearance(detail_AppearanceTest::freshDefaults(), desktop);
    appearance.start();
    scheduler().settle();
    EXPECT_FALSE(appearance.systemDark()) << "no answer: light";
    EXPECT_EQ(EnvRoot::instance().systemScheme(), ColorScheme::light);
    desktop->setColorScheme(DesktopColorScheme::preferDark);
    scheduler().settle();
    EXPECT_TRUE(appearance.systemDark());
    EXPECT_EQ(EnvRoot::instance().systemScheme(), ColorScheme::dark);
    desktop->setColorScheme(DesktopColorScheme::noPreference);
    scheduler().settle();
    EXPECT_FALSE(appearance.systemDark());
    appearance.stop();
}

TEST(Appearance, PortalAnswersAreReadFromTheirVariants) {
    using P = PortalDesktopAppearance;
    EXPECT_EQ(P::schemeFromVariant(
                  QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(uint(1))))))),
              DesktopColorScheme::preferDark);
    EXPECT_EQ(P::schemeFromVariant(QVariant(uint(2))), DesktopColorScheme::preferLight);
    EXPECT_EQ(P::schemeFromVariant(QVariant(uint(7))), std::nullopt);
    EXPECT_EQ(P::schemeFromVariant(QVariant(QStringLiteral("dark"))), std::nullopt);
}

} // namespace zv::test
