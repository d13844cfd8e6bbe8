#include "foundation/NotificationCenter.h"
#include "foundation/Observe.h"
#include "stores/SettingsFixture.h"
#include "stores/SettingsKeys.h"

#include <QSignalSpy>

namespace zv::test {

namespace Key = SettingsKey;

class SettingsRules : public SettingsFixture {
protected:
    // Stands in for the session and account stores' published values.
    struct TesterFeeds {
        std::function<void(const std::optional<Session>&)> session;
        std::function<void(bool)> account;
    };
    TesterFeeds bindTester(SettingsStore& s) {
        return {[&s](const std::optional<Session>& v) { s.testerSessionChanged(v); },
                [&s](bool v) { s.testerAccountEntitlementChanged(v); }};
    }
    static Session sessionWithRole(const QString& role) {
        return Session{QStringLiteral("t"), std::nullopt, UserProfile{1, 2, {}, {}, role}};
    }
    // Keys written to the defaults while `fn` runs, in order.
    QStringList keysWrittenBy(const std::function<void()>& fn) {
        QStringList keys;
        auto connection = QObject::connect(defaults.get(), &UserDefaults::valueChanged,
                                           [&keys](const QString& key) { keys.push_back(key); });
        fn();
        QObject::disconnect(connection);
        return keys;
    }
};

TEST_F(SettingsRules, TranslationTargetFollowsMainLanguageUntilChosen) {
    defaults->setString(Key::mainLanguage, QStringLiteral("fr"));
    SettingsStore& s = start();
    ASSERT_EQ(s.translationTargetLanguage(), QStringLiteral("en"));

    s.setMainLanguage(QStringLiteral("en"));
    EXPECT_EQ(s.translationTargetLanguage(), QStringLiteral("de"));
    EXPECT_FALSE(defaults->contains(Key::translationTargetExplicit));
    EXPECT_EQ(s.translationRecentTargets(), QStringList{QStringLiteral("en")});
    s.setMainLanguage(QStringLiteral("fr"));
    EXPECT_EQ(s.translationTargetLanguage(), QStringLiteral("en"));

    s.setTranslationTargetLanguage(QStringLiteral("it"));
    EXPECT_EQ(defaults->boolValue(Key::translationTargetExplicit), true);
    EXPECT_EQ(s.translationRecentTargets(), (QStringList{QStringLiteral("en"), QStringLiteral("it")}));
    EXPECT_EQ(defaults->stringListValue(Key::translationRecentTargets), s.translationRecentTargets());
    s.setMainLanguage(QStringLiteral("en"));
    EXPECT_EQ(s.translationTargetLanguage(), QStringLiteral("it"));
}

TEST_F(SettingsRules, RecentTargetsKeepSixDistinctOldestFirst) {
    defaults->set(Key::translationRecentTargets, texts({"fr", "it", "es", "nl", "pl", "sv"}));
    defaults->set(Key::additionalLanguages, texts({"pt"}));
    defaults->setString(Key::mainLanguage, QStringLiteral("de"));
    SettingsStore& s = start();
    s.setTranslationTargetLanguage(QStringLiteral("da"));
    const QStringList expected = texts({"it", "es", "nl", "pl", "sv", "da"});
    EXPECT_EQ(s.translationRecentTargets(), expected);
    s.setTranslationTargetLanguage(QStringLiteral("nl"));
    s.setTranslationTargetLanguage(QStringLiteral("pt")); // an additional language is not recorded
    EXPECT_EQ(s.translationRecentTargets(), expected);

    defaults->remove(Key::translationTargetExplicit);
    EXPECT_EQ(keysWrittenBy([&] { s.setTranslationTargetLanguage(QStringLiteral("pt")); }),
              (QStringList{Key::translationTargetLanguage, Key::translationTargetExplicit}));
}

TEST_F(SettingsRules, LanguageLists) {
    EXPECT_EQ(SettingsStore::uniqueLanguages(texts({"de", "DE", "en", "", "En", "fr"})),
              (texts({"de", "en", "fr"})));
    defaults->setString(Key::mainLanguage, QStringLiteral("fr"));
    defaults->set(Key::additionalLanguages, texts({"DE", "en", ""}));
    defaults->setString(Key::translationTargetLanguage, QStringLiteral("de"));
    defaults->set(Key::translationRecentTargets, texts({"en", "fr"}));
    SettingsStore& s = start();
    EXPECT_EQ(s.activeLanguages(), (texts({"de", "en", "fr"})));
    EXPECT_EQ(s.sourceLanguageChoices(), (texts({"fr", "DE", "en"})));
    EXPECT_EQ(s.effectiveTranslationSourceLanguage(), QStringLiteral("fr"));
    s.setTranslationSourceLanguage(QStringLiteral("it"));
    EXPECT_EQ(s.effectiveTranslationSourceLanguage(), QStringLiteral("it"));
}

TEST_F(SettingsRules, VoiceEditCommandsAreKeptPerOutputMode) {
    SettingsStore& s = start();
    s.setVoiceEditCommands(true);
    EXPECT_EQ(defaults->dataValue(Key::modeSwitchesStandard), QByteArray(R"({"voiceEditCommands":true})"));

    EXPECT_EQ(keysWrittenBy([&] { s.setDirectOutput(true); }), QStringList{Key::directOutput});
    EXPECT_TRUE(s.voiceEditCommands());
    s.setVoiceEditCommands(false);
    EXPECT_EQ(defaults->dataValue(Key::modeSwitchesLive), QByteArray(R"({"voiceEditCommands":false})"));
    EXPECT_FALSE(s.voiceEditCommandsEnabled(true));

    s.setDirectOutput(false);
    EXPECT_TRUE(s.voiceEditCommands());
    EXPECT_FALSE(s.voiceEditCommandsEnabled(true)) << "the live switch is read from the defaults";
    EXPECT_TRUE(keysWrittenBy([&] { s.setDirectOutput(false); }).isEmpty()) << "unchanged does nothing";
}

TEST_F(SettingsRules, TesterGate) {
    defaults->setString(Key::enhancementLevel, QStringLiteral("light"));
    defaults->setBool(Key::enhancementLevelLifted, true);
    defaults->setBool(Key::lowercaseOutput, true);
    SettingsStore& s = start();
    EXPECT_EQ(s.effectiveEnhancementLevel(), EnhancementLevel::full);
    EXPECT_FALSE(s.effectiveLowercaseOutput());

    auto feeds = bindTester(s);
    feeds.session(sessionWithRole(QStringLiteral("ADMIN")));
    EXPECT_FALSE(s.testerEntitled()) << "waits until both inputs have published";
    feeds.account(false);
    EXPECT_TRUE(s.testerUIActive());
    EXPECT_EQ(s.effectiveEnhancementLevel(), EnhancementLevel::light);
    EXPECT_TRUE(s.effectiveLowercaseOutput());

    s.setTesterViewAsUser(true);
    EXPECT_FALSE(s.testerUIActive());
    EXPECT_EQ(s.effectiveEnhancementLevel(), EnhancementLevel::full);
    s.setTesterViewAsUser(false);
    EXPECT_EQ(s.effectiveEnhancementLevel(), EnhancementLevel::light);

    feeds.session(sessionWithRole(QStringLiteral("user")));
    EXPECT_FALSE(s.testerEntitled());
    feeds.account(true);
    EXPECT_TRUE(s.testerEntitled()) << "the account's answer alone grants access";

    QSignalSpy changes(&s, &SettingsStore::testerEntitledChanged);
    feeds.account(true);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SettingsRules, WhoeverIsNotEntitledLosesTheComparisonLevel) {
    defaults->setString(Key::enhancementLevel, QStringLiteral("compare_b"));
    defaults->setBool(Key::enhancementLevelLifted, true);
    SettingsStore& s = start();
    auto feeds = bindTester(s);
    // Until both inputs have spoken the gate decides nothing and the stored level stays.
    feeds.session(sessionWithRole(QStringLiteral("user")));
    EXPECT_EQ(defaults->stringValue(Key::enhancementLevel), QStringLiteral("compare_b"));
    feeds.account(false);
    EXPECT_EQ(s.enhancementLevel(), EnhancementLevel::full) << "not entitled from the first answer on";
    EXPECT_EQ(defaults->stringValue(Key::enhancementLevel), QStringLiteral("full"));

    // A tester keeps the level, viewing as a user included, until access ends; it does not return.
    feeds.account(true);
    s.setEnhancementLevel(EnhancementLevel::compareB);
    s.setTesterViewAsUser(true);
    EXPECT_EQ(s.enhancementLevel(), EnhancementLevel::compareB);
    EXPECT_EQ(s.effectiveEnhancementLevel(), EnhancementLevel::full);
    s.setTesterViewAsUser(false);
    feeds.account(false);
    EXPECT_EQ(s.enhancementLevel(), EnhancementLevel::full);
    feeds.account(true);
    EXPECT_EQ(s.enhancementLevel(), EnhancementLevel::full);
}

TEST_F(SettingsRules, ModuleContextAndRetention) {
    SettingsStore& s = start();
    s.setSelectedContext({{QStringLiteral("medical"), QStringLiteral("recht")}});
    EXPECT_EQ(s.selectedContext(QStringLiteral("medical")), QStringLiteral("allgemein"));
    EXPECT_EQ(s.selectedContext(QStringLiteral("dental")), QStringLiteral("default"));
    s.setSelectedContext({{QStringLiteral("medical"), QStringLiteral("kardiologie")}});
    EXPECT_EQ(s.selectedContext(QStringLiteral("medical")), QStringLiteral("kardiologie"));

    s.setTranscriptRetention(HistoryRetention::oneDay);
    EXPECT_EQ(s.effectiveRetention(QStringLiteral("medical")), HistoryRetention::thirtyDays);
    EXPECT_EQ(s.effectiveRetention(std::nullopt), HistoryRetention::oneDay);
    EXPECT_EQ(s.effectiveRetention(QStringLiteral("dental")), HistoryRetention::oneDay);
    EXPECT_TRUE(s.hasModuleRetentionLimit(QStringLiteral("medical")));

    s.setModuleRetention({{QStringLiteral("medical"), RetentionFollowsGeneral{}},
                          {QStringLiteral("legal"), RetentionExplicit{HistoryRetention::unlimited}}});
    EXPECT_EQ(s.effectiveRetention(QStringLiteral("medical")), HistoryRetention::oneDay);
    EXPECT_FALSE(s.hasModuleRetentionLimit(QStringLiteral("medical")));
    EXPECT_FALSE(s.hasModuleRetentionLimit(QStringLiteral("legal")));
    EXPECT_FALSE(s.hasModuleRetentionLimit(QStringLiteral("dental")));
    const ModuleRetentionMap written = s.moduleRetention();
    EXPECT_EQ(restart().moduleRetention(), written);
    EXPECT_EQ(store->moduleRetention().value(QStringLiteral("legal")),
              ModuleRetentionChoice{RetentionExplicit{HistoryRetention::unlimited}});
}

TEST_F(SettingsRules, WritesStoredFormsOnEveryAssignment) {
    SettingsStore& s = start();
    s.setSecondaryShortcut(DictationShortcut{96, 0, false, QStringLiteral("F5")});
    EXPECT_EQ(decodeShortcut(*defaults->dataValue(Key::secondaryShortcut))->display, QStringLiteral("F5"));
    s.setSecondaryShortcut(std::nullopt);
    EXPECT_FALSE(defaults->contains(Key::secondaryShortcut));
    s.setQuickDictionaryShortcut(SettingsDefault::anchorShortcut());
    EXPECT_TRUE(defaults->contains(Key::quickDictionaryShortcut));

    // Equal values are written again; delays are stored as given, unclamped.
    EXPECT_EQ(keysWrittenBy([&] { s.setLowercaseOutput(false); }), QStringList{Key::lowercaseOutput});
    s.setStatusLabelDelay(-3.5);
    EXPECT_EQ(defaults->doubleValue(Key::statusLabelDelay), -3.5);
    s.setAgentAutoPause(false);
    EXPECT_EQ(defaults->boolValue(Key::agentAutoPause), false);
    s.setTriggerMode(TriggerMode::toggle);
    EXPECT_EQ(defaults->stringValue(Key::triggerMode), QStringLiteral("toggle"));
    s.setEnhancementLevel(EnhancementLevel::compareB);
    EXPECT_EQ(defaults->stringValue(Key::enhancementLevel), QStringLiteral("compare_b"));
    s.setModuleMode(ModuleModeVertical{QStringLiteral("legal")});
    EXPECT_EQ(defaults->stringValue(Key::moduleMode), QStringLiteral("vertical:legal"));
    s.setInputDeviceUID(QStringLiteral("usb-mic"));
    s.setInputDeviceUID(std::nullopt);
    EXPECT_FALSE(defaults->contains(Key::inputDeviceUID));
    EXPECT_TRUE(keysWrittenBy([&] { s.setRecorderStyle(RecorderStyle::mini); }).isEmpty());

    s.setStyleOption(StyleOption::fewerCommas, StyleGroup::work, true);
    StyleValues values = s.styleValues();
    values.insert(QStringLiteral("settings.styleWorkLowercase"), true);
    EXPECT_EQ(keysWrittenBy([&] { s.setStyleValues(values); }), texts({"settings.styleWorkLowercase"}));
}

TEST_F(SettingsRules, ObserversSeeTheOldValueBeforeAndTheNewAfter) {
    SettingsStore& s = start();
    QList<bool> seen;
    QObject context;
    observe(&s, &SettingsStore::removeFillerWords, &SettingsStore::removeFillerWordsChanged, &context,
            [&seen](bool v) { seen.push_back(v); });
    std::optional<bool> atWillChange;
    QObject::connect(&s, &SettingsStore::willChange, &context, [&] { atWillChange = s.removeFillerWords(); });
    s.setRemoveFillerWords(true);
    EXPECT_EQ(seen, (QList<bool>{false, true}));
    EXPECT_EQ(atWillChange, false);
}

TEST_F(SettingsRules, InterfaceLanguageChoiceNeedsARestart) {
    SettingsStore& s = start();
    ASSERT_EQ(s.uiLanguage(), AppUILanguage::de);
    s.setUiLanguage(AppUILanguage::en);
    EXPECT_TRUE(s.uiLanguageNeedsRestart());
    EXPECT_EQ(defaults->boolValue(QStringLiteral("settings.uiLanguageExplicit")), true);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("settings.uiLanguageChosen")), QStringLiteral("en"));
    EXPECT_EQ(defaults->stringListValue(QStringLiteral("AppleLanguages")), QStringList{QStringLiteral("en")});
}

TEST_F(SettingsRules, ShortcutEntriesForTheConflictCheck) {
    setData(Key::secondaryShortcut, encodeShortcut({96, 0, false, QStringLiteral("F5")}));
    SettingsStore& s = start();
    const auto entries = s.commandShortcutEntries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_FALSE(entries[1].first) << "the secondary shortcut counts only with tester access";
    EXPECT_EQ(entries[5].second, DictationShortcut::Slot::translation);
    auto feeds = bindTester(s);
    feeds.session(std::nullopt);
    feeds.account(true);
    EXPECT_EQ(s.commandShortcutEntries()[1].first, s.secondaryShortcut());
    EXPECT_TRUE(s.fieldShortcutEntries(false).empty());
    EXPECT_EQ(s.fieldShortcutEntries(true).size(), 3u);
}

TEST_F(SettingsRules, AccountDeletionRemovesOnboardingAndModuleFlagsOnly) {
    SettingsStore& s = start();
    QStringList flags = texts({"hasCompletedOnboarding", "onboardingStep"});
    for (const char* slug : {"medical", "legal"})
        for (const char* prefix : {"welcomeShown.", "retentionNoticeShown.", "moduleSetupOfferShown.",
                                   "moduleSetupPresetApplied."})
            flags.push_back(QString::fromUtf8(prefix) + QString::fromUtf8(slug));
    for (const QString& key : flags)
        defaults->setBool(key, true);
    defaults->setBool(QStringLiteral("welcomeShown.dental"), true); // no such module
    s.setFillerWords({QStringLiteral("äh")});

    // Only the account's deletion clears them: another reason, a reason that is not text, or none.
    const QVariantMap otherInfos[] = {{{QStringLiteral("reason"), QStringLiteral("loggedOut")}},
                                      {{QStringLiteral("reason"), QVariant(1)}},
                                      {{QStringLiteral("cause"), QStringLiteral("accountDeleted")}},
                                      {}};
    for (const QVariantMap& info : otherInfos)
        NotificationCenter::defaultCenter().post(SettingsStore::authDidClearNotification, info);
    for (const QString& key : flags)
        EXPECT_TRUE(defaults->contains(key)) << key.toStdString();
    NotificationCenter::defaultCenter().post(SettingsStore::authDidClearNotification,
                                             {{QStringLiteral("reason"), QStringLiteral("accountDeleted")}});
    for (const QString& key : flags)
        EXPECT_FALSE(defaults->contains(key)) << key.toStdString();
    EXPECT_TRUE(defaults->contains(Key::fillerWords));
    EXPECT_TRUE(defaults->contains(QStringLiteral("welcomeShown.dental")));
    EXPECT_EQ(s.fillerWords(), QStringList{QStringLiteral("äh")});

    int resets = 0, completions = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(SettingsStore::onboardingDidResetNotification, &context,
                                                    [&resets](const QVariantMap&) { ++resets; });
    NotificationCenter::defaultCenter().addObserver(SettingsStore::onboardingDidCompleteNotification,
                                                    &context,
                                                    [&completions](const QVariantMap&) { ++completions; });
    s.completeOnboarding();
    EXPECT_EQ(defaults->boolValue(QStringLiteral("hasCompletedOnboarding")), true);
    EXPECT_EQ(completions, 1);
    s.resetOnboarding();
    EXPECT_FALSE(defaults->contains(QStringLiteral("hasCompletedOnboarding")));
    EXPECT_EQ(resets, 1);
}

} // namespace zv::test
