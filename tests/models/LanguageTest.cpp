#include "models/Language.h"
#include "foundation/UserDefaults.h"
#include "models/AudioInput.h"
#include "platform/relaunch/sim/SimRelauncher.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_LanguageTest {
QStringList texts(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out.push_back(QString::fromUtf8(item));
    return out;
}
} // namespace detail_LanguageTest

class InterfaceLanguage : public ::testing::Test {
protected:
    UserDefaults defaults{test::makeTempDir() + QStringLiteral("/defaults.json")};
};

TEST_F(InterfaceLanguage, ApplyAtLaunchFollowsExplicitChoiceElseSystem) {
    using detail_LanguageTest::texts;
    struct Case {
        const char* name;
        std::optional<bool> isExplicit;
        const char* chosen;
        QStringList system;
        QStringList own; // the application's override before launch
        std::optional<QStringList> expectedOwn;
    };
    const Case cases[] = {
        {"no choice, German system", {}, nullptr, texts({"de-AT", "en-US"}), {}, texts({"de"})},
        {"no choice, French system", {}, nullptr, texts({"fr-FR"}), {}, texts({"en"})},
        {"empty system list", {}, nullptr, {}, {}, texts({"en"})},
        {"explicit English on a German system", true, "en", texts({"de-DE"}), texts({"de"}), texts({"en"})},
        {"explicit but unknown value", true, "fr", texts({"de-DE"}), texts({"en"}), texts({"de"})},
        {"flag false ignores the stored choice", false, "en", texts({"de-DE"}), {}, texts({"de"})},
        {"already matching: nothing written", true, "de", texts({"en-US"}), texts({"de"}), std::nullopt},
    };
    for (const Case& c : cases) {
        for (const QString& key : defaults.keys())
            defaults.remove(key);
        if (c.isExplicit)
            defaults.setBool(UILanguage::explicitKey, *c.isExplicit);
        if (c.chosen)
            defaults.setString(UILanguage::chosenKey, QString::fromUtf8(c.chosen));
        if (!c.own.isEmpty())
            defaults.set(UILanguage::languagesKey, c.own);
        int writes = 0;
        auto connection = QObject::connect(&defaults, &UserDefaults::valueChanged, [&writes] { ++writes; });
        UILanguage::applyAtLaunch(defaults, LanguageEnvironment{c.system, {}});
        QObject::disconnect(connection);
        if (c.expectedOwn)
            EXPECT_EQ(defaults.stringListValue(UILanguage::languagesKey), *c.expectedOwn) << c.name;
        else
            EXPECT_EQ(writes, 0) << c.name;
    }
}

TEST_F(InterfaceLanguage, CurrentReadsOnlyTheFirstEntries) {
    using detail_LanguageTest::texts;
    defaults.set(UILanguage::languagesKey, texts({"fr-FR", "en"}));
    EXPECT_EQ(UILanguage::current(defaults, {texts({"en-US"}), texts({"de", "en"})}), AppUILanguage::de);
    EXPECT_EQ(UILanguage::current(defaults, {texts({"de-DE"}), texts({"fr"})}), AppUILanguage::de)
        << "falls back to the system default";
    defaults.remove(UILanguage::languagesKey);
    EXPECT_EQ(UILanguage::current(defaults, {texts({"en-GB"}), texts({"de"})}), AppUILanguage::en);
    EXPECT_EQ(UILanguage::fromLanguageTag(QStringLiteral("-EN-x")), AppUILanguage::en);
    EXPECT_FALSE(UILanguage::fromLanguageTag(QStringLiteral("english")));
}

TEST_F(InterfaceLanguage, RelaunchEndsTheProcessOnlyWhenTheHelperStarted) {
    sim::SimRelauncher relauncher;
    int terminations = 0;
    relauncher.helperStarts = false;
    EXPECT_FALSE(UILanguage::relaunchApp(relauncher, [&] { ++terminations; }));
    relauncher.helperStarts = true;
    relauncher.executableExists = false;
    EXPECT_FALSE(UILanguage::relaunchApp(relauncher, [&] { ++terminations; }));
    test::scheduler().settle();
    EXPECT_EQ(terminations, 0);

    relauncher.executableExists = true;
    EXPECT_TRUE(UILanguage::relaunchApp(relauncher, [&] { ++terminations; }));
    EXPECT_EQ(terminations, 0) << "termination is scheduled, not run inline";
    test::scheduler().settle();
    EXPECT_EQ(terminations, 1);
}

TEST(DictationLanguage, SystemPreferredCodes) {
    using detail_LanguageTest::texts;
    const std::pair<QStringList, QStringList> cases[] = {
        {texts({"de-AT", "en-US", "de-DE"}), texts({"de", "en"})},
        {texts({"nb-NO"}), texts({"en"})},
        {{}, texts({"en"})},
        {texts({"zh-Hans-CN", "zh-Hant-TW"}), texts({"zh"})},
        {texts({"-FR--x", "xx", "PT-br"}), texts({"fr", "pt"})},
    };
    for (const auto& [system, expected] : cases)
        EXPECT_EQ(Language::systemPreferredCodes({system, {}}), expected) << system.join(u',').toStdString();
    EXPECT_EQ(Language::all().size(), 60);
    EXPECT_EQ(Language::canonicalCode(QStringLiteral("deu")), QStringLiteral("deu"));
    EXPECT_EQ(Language::canonicalCode(QStringLiteral("cy")), QStringLiteral("cy"));
}

TEST(DictationLanguage, DisplayNamesInTheCurrentLocale) {
    // The test main sets a German default locale.
    EXPECT_EQ(Language::displayName(QStringLiteral("fr")), QStringLiteral("Französisch"));
    EXPECT_EQ(Language::displayName(QStringLiteral("qq")), QStringLiteral("QQ"));
    const QList<Language> sorted = Language::sortedByDisplayName();
    ASSERT_EQ(sorted.size(), 60);
    EXPECT_EQ(sorted.front().code, QStringLiteral("af")); // Afrikaans
}

TEST(AudioInput, ModesAndLevelMeter) {
    EXPECT_EQ(fromRaw<AudioInputMode>(u"priorityList"), AudioInputMode::priorityList);
    EXPECT_FALSE(fromRaw<AudioInputMode>(u"SystemDefault"));
    EXPECT_FALSE(fromRaw<AudioInputMode>(u"default"));
    EXPECT_EQ(title(AudioInputMode::specificDevice), QStringLiteral("Bestimmtes Gerät"));

    LevelMeter meter;
    meter.unfreeze();
    EXPECT_EQ(meter.level(), 0.0f);
    meter.set(0.4f);
    EXPECT_EQ(meter.level(), 0.4f);
    meter.freeze();
    meter.set(0.9f);
    EXPECT_EQ(meter.level(), 0.0f);
    meter.unfreeze();
    EXPECT_EQ(meter.level(), 0.0f);
    meter.set(0.6f);
    EXPECT_EQ(meter.level(), 0.6f);
}

} // namespace zv
