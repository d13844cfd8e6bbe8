#include "stores/SettingsFixture.h"
#include "stores/SettingsKeys.h"

namespace zv::test {

namespace Key = SettingsKey;

using SettingsLoad = SettingsFixture;

TEST_F(SettingsLoad, FirstStartWritesOnlyTheSeededKeysAndRestartKeepsThem) {
    SettingsStore& s = start();
    EXPECT_EQ(s.primaryShortcut(), SettingsDefault::primaryShortcut());
    EXPECT_EQ(s.assistantShortcut(), SettingsDefault::assistantShortcut());
    EXPECT_EQ(s.translationShortcut(), SettingsDefault::translationShortcut());
    EXPECT_EQ(s.anchorShortcut(), SettingsDefault::anchorShortcut());
    EXPECT_EQ(s.previousFieldShortcut(), SettingsDefault::previousFieldShortcut());
    EXPECT_EQ(s.agentShortcut(), DictationShortcut{});
    EXPECT_FALSE(s.secondaryShortcut());
    EXPECT_EQ(s.triggerMode(), TriggerMode::hybrid);
    EXPECT_EQ(s.moduleMode(), ModuleMode{ModuleModeAdaptive{}});
    EXPECT_EQ(s.enhancementLevel(), EnhancementLevel::full);
    EXPECT_FALSE(s.voiceEditCommands());
    EXPECT_EQ(s.quickTriggers(), QStringList{QStringLiteral("hey voice")});
    EXPECT_EQ(s.transcriptRetention(), HistoryRetention::unlimited);
    EXPECT_EQ(s.audioInputMode(), AudioInputMode::specificDevice);
    EXPECT_EQ(s.statusLabelMode(), StatusLabelMode::delayed);
    EXPECT_DOUBLE_EQ(s.statusLabelDelay(), 0.7);
    EXPECT_DOUBLE_EQ(s.maxLiveTextHeight(), 250);
    EXPECT_TRUE(s.spaceAfterInsert() && s.agentAutoPause() && s.historyFullText() && s.multilingual());
    EXPECT_EQ(s.mainLanguage(), QStringLiteral("de"));
    EXPECT_EQ(s.additionalLanguages(), QStringList{QStringLiteral("en")});
    EXPECT_EQ(s.translationTargetLanguage(), QStringLiteral("en"));
    EXPECT_EQ(s.translationRecentTargets(), QStringList{QStringLiteral("en")});
    EXPECT_EQ(s.uiLanguage(), AppUILanguage::de);
    EXPECT_FALSE(s.testerEntitled() || s.testerUIActive() || s.uiLanguageNeedsRestart());

    const QStringList seeded = sorted({Key::moduleMode, Key::mainLanguage, Key::additionalLanguages,
                                       Key::enhancementLevelLifted, Key::semicolonSplitMigrated});
    auto onDisk = reopenFile();
    EXPECT_EQ(sorted(onDisk->keys()), seeded);
    EXPECT_EQ(onDisk->stringValue(Key::moduleMode), QStringLiteral("adaptive"));
    EXPECT_EQ(onDisk->stringListValue(Key::additionalLanguages), QStringList{QStringLiteral("en")});
    EXPECT_EQ(onDisk->boolValue(Key::enhancementLevelLifted), true);

    // A second start finds the seeded keys and writes nothing new (the untested translation default
    // is checked again, and again kept unwritten).
    languages.systemPreferredLanguages = {QStringLiteral("fr-FR")};
    SettingsStore& again = restart();
    EXPECT_EQ(again.mainLanguage(), QStringLiteral("de"));
    EXPECT_EQ(again.translationShortcut(), SettingsDefault::translationShortcut());
    EXPECT_EQ(sorted(reopenFile()->keys()), seeded);
}

TEST_F(SettingsLoad, LegacyKeysAreCarriedOverOnceAndKeptInPlace) {
    defaults->setString(Key::legacyDictationMode, QStringLiteral("medical"));
    defaults->setString(Key::legacyMedicalSpecialty, QStringLiteral("kardiologie"));
    defaults->setString(Key::legacyMedicalRetention, QStringLiteral("general"));
    defaults->setString(Key::enhancementLevel, QStringLiteral("light"));
    defaults->set(Key::disabledCommands, QStringList{QStringLiteral("semikolon")});
    defaults->setString(Key::transcriptRetention, QStringLiteral("threeDays"));
    defaults->setString(Key::retiredAudioRetention, QStringLiteral("sevenDays"));
    defaults->set(Key::additionalLanguages, QStringList{QStringLiteral("fr")});
    const QByteArray fnShift = R"({"modifiers":8519680,"isFnKey":true,"display":"fn⇧"})";
    const QByteArray ctrlCmdA = R"({"keyCode":0,"modifiers":1310720,"isFnKey":false,"display":"⌃⌘A"})";
    setData(Key::agentShortcut, fnShift);
    setData(Key::assistantShortcut, ctrlCmdA);

    SettingsStore& s = start();
    EXPECT_EQ(s.moduleMode(), ModuleMode{ModuleModeVertical{QStringLiteral("medical")}});
    EXPECT_EQ(s.selectedContext(),
              (ContextSelection{{QStringLiteral("medical"), QStringLiteral("kardiologie")}}));
    EXPECT_EQ(s.moduleRetention(),
              (ModuleRetentionMap{{QStringLiteral("medical"), RetentionFollowsGeneral{}}}));
    EXPECT_EQ(s.enhancementLevel(), EnhancementLevel::full);
    EXPECT_EQ(s.disabledCommands(),
              (QSet<QString>{QStringLiteral("semikolon"), QStringLiteral("strichpunkt")}));
    EXPECT_EQ(s.transcriptRetention(), HistoryRetention::sevenDays);
    EXPECT_EQ(s.additionalLanguages(), QStringList{QStringLiteral("en")});
    EXPECT_EQ(s.translationShortcut(), DictationShortcut{});
    EXPECT_EQ(s.anchorShortcut(), DictationShortcut{});
    EXPECT_EQ(s.nextFieldShortcut(), SettingsDefault::nextFieldShortcut());
    EXPECT_EQ(s.previousFieldShortcut(), SettingsDefault::previousFieldShortcut());

    auto onDisk = reopenFile();
    EXPECT_EQ(sorted(onDisk->keys()),
              sorted({Key::legacyDictationMode, Key::legacyMedicalSpecialty, Key::legacyMedicalRetention,
                      Key::enhancementLevel, Key::disabledCommands, Key::transcriptRetention,
                      Key::additionalLanguages, Key::agentShortcut, Key::assistantShortcut, Key::moduleMode,
                      Key::selectedContext, Key::moduleRetention, Key::enhancementLevelLifted,
                      Key::semicolonSplitMigrated, Key::mainLanguage, Key::translationShortcut,
                      Key::anchorShortcut}));
    EXPECT_EQ(onDisk->stringValue(Key::moduleMode), QStringLiteral("vertical:medical"));
    EXPECT_EQ(onDisk->dataValue(Key::selectedContext), QByteArray(R"({"medical":"kardiologie"})"));
    EXPECT_EQ(onDisk->dataValue(Key::moduleRetention), QByteArray(R"({"medical":{"followsGeneral":{}}})"));
    EXPECT_EQ(onDisk->stringValue(Key::enhancementLevel), QStringLiteral("full"));
    EXPECT_EQ(onDisk->stringListValue(Key::disabledCommands),
              (QStringList{QStringLiteral("semikolon"), QStringLiteral("strichpunkt")}));
    EXPECT_EQ(onDisk->stringValue(Key::transcriptRetention), QStringLiteral("threeDays"));
    EXPECT_EQ(decodeShortcut(*onDisk->dataValue(Key::translationShortcut)), DictationShortcut{});
    EXPECT_EQ(onDisk->stringValue(Key::mainLanguage), QStringLiteral("de"));

    // The one-time steps do not repeat: a later choice of "light" and a re-enabled semicolon stay.
    defaults->setString(Key::enhancementLevel, QStringLiteral("light"));
    defaults->set(Key::disabledCommands, QStringList{QStringLiteral("semikolon")});
    SettingsStore& again = restart();
    EXPECT_EQ(again.enhancementLevel(), EnhancementLevel::light);
    EXPECT_EQ(again.disabledCommands(), QSet<QString>{QStringLiteral("semikolon")});
    EXPECT_EQ(again.translationShortcut(), DictationShortcut{});
    EXPECT_EQ(sorted(reopenFile()->keys()), sorted(onDisk->keys()));
}

TEST_F(SettingsLoad, StoredValuesOfTheWrongKindReadAsAbsent) {
    defaults->setString(Key::lowercaseOutput, QStringLiteral("true"));
    defaults->setInteger(Key::statusLabelDelay, 2); // an integer is not the stored double
    defaults->setDouble(Key::maxLiveTextHeight, 300.0);
    defaults->setString(Key::triggerMode, QStringLiteral("Hold"));
    defaults->setString(Key::diktatKlang, QStringLiteral("gong"));
    defaults->setString(Key::agentStimme, QStringLiteral("m2"));
    setData(Key::primaryShortcut, "{\"keyCode\":1}");
    defaults->setString(Key::secondaryShortcut, QStringLiteral("{}")); // text, not data
    setData(Key::selectedContext, R"({"medical":5})");
    defaults->setString(Key::legacyMedicalSpecialty, QStringLiteral("aesthetik"));
    defaults->setString(Key::transcriptRetention, QStringLiteral("forever"));
    defaults->setString(Key::mainLanguage, QStringLiteral("EN-us"));
    defaults->setBool(Key::directOutput, true);
    defaults->setString(Key::audioInputMode, QStringLiteral("SystemDefault"));

    SettingsStore& s = start();
    EXPECT_FALSE(s.lowercaseOutput());
    EXPECT_DOUBLE_EQ(s.statusLabelDelay(), 0.7);
    EXPECT_DOUBLE_EQ(s.maxLiveTextHeight(), 300.0);
    EXPECT_EQ(s.triggerMode(), TriggerMode::hybrid);
    EXPECT_EQ(s.diktatKlang(), DiktatKlang::sanft);
    EXPECT_EQ(s.agentStimme(), AgentStimme::weiblich1);
    EXPECT_EQ(s.primaryShortcut(), SettingsDefault::primaryShortcut());
    EXPECT_FALSE(s.secondaryShortcut());
    EXPECT_TRUE(s.selectedContext().isEmpty()) << "undecodable data does not consult the older key";
    EXPECT_EQ(s.transcriptRetention(), HistoryRetention::immediate);
    EXPECT_EQ(s.additionalLanguages(), QStringList{}) << "the system languages are not consulted";
    EXPECT_EQ(s.translationTargetLanguage(), QStringLiteral("de"));
    EXPECT_EQ(s.translationRecentTargets(), QStringList{QStringLiteral("de")});
    EXPECT_TRUE(s.voiceEditCommands()) << "live mode without stored switches";
    EXPECT_EQ(s.audioInputMode(), AudioInputMode::specificDevice);

    auto onDisk = reopenFile();
    EXPECT_EQ(onDisk->dataValue(Key::primaryShortcut), QByteArray("{\"keyCode\":1}")) << "not overwritten";
    EXPECT_EQ(onDisk->stringValue(Key::transcriptRetention), QStringLiteral("forever"));
}

TEST_F(SettingsLoad, LegacyReadingsPerOlderValue) {
    struct Case {
        const char* moduleMode;    // nullptr: absent
        const char* dictationMode; // nullptr: absent
        const char* expectedStored;
    };
    const Case modes[] = {{"vertical:legal", "medical", "vertical:legal"},
                          {nullptr, "medical", "vertical:medical"},
                          {"Vertical:medical", nullptr, "adaptive"},
                          {nullptr, "Medical", "adaptive"}};
    for (const Case& c : modes) {
        defaults->remove(Key::moduleMode);
        defaults->remove(Key::legacyDictationMode);
        if (c.moduleMode)
            defaults->setString(Key::moduleMode, QString::fromUtf8(c.moduleMode));
        if (c.dictationMode)
            defaults->setString(Key::legacyDictationMode, QString::fromUtf8(c.dictationMode));
        SettingsStore& s = start();
        EXPECT_EQ(storageValue(s.moduleMode()), QString::fromUtf8(c.expectedStored)) << c.expectedStored;
        EXPECT_EQ(defaults->stringValue(Key::moduleMode), QString::fromUtf8(c.expectedStored));
    }

    const std::pair<const char*, const char*> retentions[] = {
        {"general", R"({"medical":{"followsGeneral":{}}})"},
        {"sevenDays", R"({"medical":{"explicit":{"_0":"sevenDays"}}})"},
        {"off", R"({"medical":{"explicit":{"_0":"thirtyDays"}}})"},
        {"", R"({"medical":{"explicit":{"_0":"thirtyDays"}}})"},
    };
    for (const auto& [legacy, stored] : retentions) {
        defaults->remove(Key::moduleRetention);
        defaults->setString(Key::legacyMedicalRetention, QString::fromUtf8(legacy));
        start();
        EXPECT_EQ(defaults->dataValue(Key::moduleRetention), QByteArray(stored)) << legacy;
    }

    // A text where data belongs counts as no data: the older specialty key is read.
    defaults->setString(Key::selectedContext, QStringLiteral("x"));
    defaults->setString(Key::legacyMedicalSpecialty, QStringLiteral("aesthetik"));
    EXPECT_EQ(start().selectedContext(QStringLiteral("medical")), QStringLiteral("aesthetik"));
}

TEST_F(SettingsLoad, EnhancementLiftWithoutStoredLevelWritesOnlyTheFlag) {
    start();
    EXPECT_FALSE(defaults->contains(Key::enhancementLevel));
    EXPECT_EQ(defaults->boolValue(Key::enhancementLevelLifted), true);
    EXPECT_EQ(defaults->boolValue(Key::semicolonSplitMigrated), true);
    EXPECT_FALSE(defaults->contains(Key::disabledCommands));
}

TEST_F(SettingsLoad, WholeNumbersStayDoublesAcrossARestart) {
    // A whole-number double must not come back as an integer, which the store would read as absent.
    SettingsStore& s = start();
    s.setMaxLiveTextHeight(320.0);
    s.setStatusLabelDelay(2.0);
    s.setScrollFadeHeight(0.0);
    SettingsStore& again = restart();
    EXPECT_DOUBLE_EQ(again.maxLiveTextHeight(), 320.0);
    EXPECT_DOUBLE_EQ(again.statusLabelDelay(), 2.0);
    EXPECT_DOUBLE_EQ(again.scrollFadeHeight(), 0.0);
    auto onDisk = reopenFile();
    EXPECT_EQ(onDisk->doubleValue(Key::maxLiveTextHeight), 320.0);
    EXPECT_FALSE(onDisk->integerValue(Key::maxLiveTextHeight));
}

} // namespace zv::test
