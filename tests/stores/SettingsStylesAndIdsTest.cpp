#include "platform/loginitems/sim/SimLoginItem.h"
#include "stores/SettingID.h"
#include "stores/SettingsFixture.h"
#include "stores/SettingsKeys.h"

namespace zv::test {

namespace Key = SettingsKey;

class SettingsStyles : public SettingsFixture {
protected:
    void openTesterGate(SettingsStore& s) {
        s.testerSessionChanged(std::nullopt);
        s.testerAccountEntitlementChanged(true);
        ASSERT_TRUE(s.testerUIActive());
    }
};

TEST_F(SettingsStyles, KeysAndBuiltInDefaults) {
    EXPECT_EQ(styleKey(StyleOption::dropFinalPeriod, StyleGroup::messaging),
              QStringLiteral("settings.styleMessagingDropFinalPeriod"));
    EXPECT_EQ(styleSwitchKey(StyleGroup::coding), QStringLiteral("settings.styleCodingEnabled"));
    EXPECT_EQ(allStyleKeys().size(), 20);
    EXPECT_EQ(allStyleKeys().front(), QStringLiteral("settings.styleEmailEnabled"));
    EXPECT_EQ(allStyleKeys().back(), QStringLiteral("settings.styleOtherLowercase"));
    EXPECT_FALSE(allStyleKeys().contains(styleSwitchKey(StyleGroup::other)));
    EXPECT_FALSE(fromRaw<StyleGroup>(u"Email"));

    SettingsStore& s = start();
    struct Case {
        std::optional<QString> category;
        StyleFlags expected;
    };
    const Case cases[] = {
        {QStringLiteral("messaging"), {true, false, false}},
        {QStringLiteral("work"), {true, false, false}},
        {QStringLiteral("coding"), {false, false, false}},
        {QStringLiteral("unknown"), {false, false, false}},
        {std::nullopt, {false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.styleFlags(c.category), c.expected)
            << c.category.value_or(QStringLiteral("none")).toStdString();
}

TEST_F(SettingsStyles, StoredChoicesApplyOnlyWhileTheGateIsOpen) {
    defaults->setBool(QStringLiteral("settings.styleMessagingDropFinalPeriod"), false);
    defaults->setBool(QStringLiteral("settings.styleWorkEnabled"), false);
    defaults->setBool(QStringLiteral("settings.styleOtherLowercase"), true);
    defaults->setBool(QStringLiteral("settings.styleEmailLetterFormat"), false);
    defaults->setString(QStringLiteral("settings.styleEmailFewerCommas"), QStringLiteral("yes"));
    SettingsStore& s = start();
    EXPECT_EQ(s.styleValues().size(), 4) << "only stored booleans are loaded";
    EXPECT_TRUE(s.styleOption(StyleOption::dropFinalPeriod, StyleGroup::messaging));
    EXPECT_EQ(s.cleanupCategory(QStringLiteral("email")), QStringLiteral("email"));

    openTesterGate(s);
    EXPECT_FALSE(s.styleOption(StyleOption::dropFinalPeriod, StyleGroup::messaging));
    EXPECT_FALSE(s.isStyleGroupEnabled(StyleGroup::work));
    EXPECT_EQ(s.styleFlags(QStringLiteral("work")), (StyleFlags{false, false, true}))
        << "falls back to other";
    EXPECT_EQ(s.styleFlags(QStringLiteral("kardiologie")), StyleFlags{}) << "module contexts take no style";

    EXPECT_EQ(s.cleanupCategory(QStringLiteral("email")), QStringLiteral("default"));
    EXPECT_EQ(s.cleanupCategory(QStringLiteral("work")), QStringLiteral("work"));
    EXPECT_EQ(s.wireCategory(QStringLiteral("email"), true), QStringLiteral("email"));
    s.setStyleOption(StyleOption::letterFormat, StyleGroup::email, true);
    EXPECT_EQ(s.cleanupCategory(QStringLiteral("email")), QStringLiteral("email"));
    EXPECT_EQ(s.wireCategory(QStringLiteral("email"), true), std::nullopt);
    EXPECT_EQ(s.wireCategory(QStringLiteral("email"), false), QStringLiteral("email"));
    EXPECT_EQ(s.wireCategory(std::nullopt, true), std::nullopt);

    const QStringList before = defaults->keys();
    s.setStyleGroupEnabled(StyleGroup::other, false);
    EXPECT_EQ(defaults->keys(), before);
    EXPECT_TRUE(s.isStyleGroupEnabled(StyleGroup::other));
}

using SettingIdentifiers = SettingsStyles;

TEST_F(SettingIdentifiers, CatalogueOrder) {
    const auto base = SettingID::catalogue({}, {}, true, false, false);
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(std::count(base.begin(), base.end(), SettingID::plain(SettingID::Case::moduleMode)), 0);

    const QStringList medical{QStringLiteral("medical")};
    const auto full = SettingID::catalogue(medical, medical, true, true, true);
    ASSERT_EQ(full.size(), 64u + 2 + 11 + 4 + 1);
    const std::vector<SettingID> tail(full.end() - 8, full.end());
    const std::vector<SettingID> expectedTail{SettingID::plain(SettingID::Case::moduleMode),
                                              SettingID::plain(SettingID::Case::speechMikeEnabled),
                                              SettingID::plain(SettingID::Case::speechMikeMicRouting),
                                              SettingID::moduleRetentionOf(QStringLiteral("medical")),
                                              SettingID::moduleContextOf(QStringLiteral("medical")),
                                              SettingID::plain(SettingID::Case::anchorShortcut),
                                              SettingID::plain(SettingID::Case::nextFieldShortcut),
                                              SettingID::plain(SettingID::Case::previousFieldShortcut)};
    EXPECT_EQ(tail, expectedTail);
    EXPECT_EQ(full[full.size() - 9], SettingID::plain(SettingID::Case::agentShortcut));

    QSet<SettingID> set(full.begin(), full.end());
    EXPECT_EQ(set.size(), qsizetype(full.size()));
    EXPECT_NE(SettingID::moduleContextOf(QStringLiteral("medical")),
              SettingID::moduleRetentionOf(QStringLiteral("medical")));
}

TEST_F(SettingIdentifiers, DefaultTests) {
    const QByteArray fnShift = R"({"modifiers":8519680,"isFnKey":true,"display":"fn⇧"})";
    setData(Key::agentShortcut, fnShift);
    defaults->setDouble(Key::statusLabelDelay, 0.7004);
    defaults->setDouble(Key::clipboardRestoreDelay, 0.71);
    defaults->set(Key::quickTriggers, QStringList{QStringLiteral("hey voice"), QStringLiteral("hey voice")});
    defaults->setBool(Key::menuBarIconVisible, true);
    defaults->setString(Key::hideDockIcon, QStringLiteral("true"));
    defaults->setBool(QStringLiteral("settings.styleMessagingDropFinalPeriod"), false);
    SettingsStore& s = start();
    sim::SimLoginItem login;
    login.enabled = true;

    using C = SettingID::Case;
    const auto modified = [&](const SettingID& id) { return id.isModified(s, login); };
    EXPECT_TRUE(modified(SettingID::plain(C::translationShortcut))) << "emptied by the first-start rule";
    EXPECT_TRUE(modified(SettingID::plain(C::agentShortcut)));
    EXPECT_FALSE(modified(SettingID::plain(C::statusLabelDelay)));
    EXPECT_TRUE(modified(SettingID::plain(C::clipboardRestoreDelay)));
    EXPECT_TRUE(modified(SettingID::plain(C::quickTriggers)));
    EXPECT_FALSE(modified(SettingID::plain(C::menuBarIconVisible)));
    EXPECT_FALSE(modified(SettingID::plain(C::hideDockIcon)));
    EXPECT_FALSE(modified(SettingID::plain(C::launchAtLogin)));
    EXPECT_FALSE(modified(SettingID::plain(C::agentStimme)));
    EXPECT_FALSE(modified(SettingID::moduleContextOf(QStringLiteral("dental"))));
    EXPECT_FALSE(modified(SettingID::styleOptionOf(StyleGroup::messaging, StyleOption::dropFinalPeriod)))
        << "the closed gate shows the built-in value";

    login.enabled = false;
    EXPECT_TRUE(modified(SettingID::plain(C::launchAtLogin)));
    s.setVoiceEditCommands(true);
    EXPECT_TRUE(modified(SettingID::plain(C::voiceEditCommands)));
    s.setDirectOutput(true); // live mode's own switch defaults to on
    s.setVoiceEditCommands(true);
    EXPECT_FALSE(modified(SettingID::plain(C::voiceEditCommands)));
    s.setSelectedContext({{QStringLiteral("medical"), QStringLiteral("aesthetik")}});
    EXPECT_TRUE(modified(SettingID::moduleContextOf(QStringLiteral("medical"))));
    s.setModuleRetention({{QStringLiteral("legal"), RetentionExplicit{HistoryRetention::thirtyDays}}});
    EXPECT_FALSE(modified(SettingID::moduleRetentionOf(QStringLiteral("legal"))));

    s.setStatusLabelDelay(0.71);
    s.setStatusLabelMode(StatusLabelMode::instant);
    s.setRestoreClipboardAfterPaste(false);
    const auto listed = SettingID::modifiedSettings({}, {}, false, false, false, s, login);
    EXPECT_TRUE(modified(SettingID::plain(C::statusLabelDelay)));
    for (C hidden : {C::statusLabelDelay, C::clipboardRestoreDelay})
        EXPECT_EQ(std::count(listed.begin(), listed.end(), SettingID::plain(hidden)), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), SettingID::plain(C::statusLabelMode)), 1);

    openTesterGate(s);
    EXPECT_TRUE(modified(SettingID::styleOptionOf(StyleGroup::messaging, StyleOption::dropFinalPeriod)));

    // The appearance counts as changed for any stored text but "system", one that is no mode too.
    EXPECT_FALSE(modified(SettingID::plain(C::appearanceMode)));
    for (const auto& [stored, expected] : {std::pair{"system", false}, std::pair{"Dark", true},
                                           std::pair{"sepia", true}, std::pair{"dark", true}}) {
        defaults->setString(QStringLiteral("appearanceMode"), QString::fromLatin1(stored));
        EXPECT_EQ(modified(SettingID::plain(C::appearanceMode)), expected) << stored;
    }
}

} // namespace zv::test
