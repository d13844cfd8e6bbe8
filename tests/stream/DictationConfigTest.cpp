#include "stream/DictationConfig.h"

#include "foundation/UserDefaults.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {

TEST(DictationConfig, WritesEveryFixedFieldAndOnlyTrueFlags) {
    DictationConfig config;
    config.language.main = QStringLiteral("de");
    const QJsonObject o = QJsonDocument::fromJson(config.toJson()).object();
    EXPECT_EQ(o.value(u"context").toString(), QStringLiteral("default"));
    EXPECT_EQ(o.value(u"language").toObject().value(u"main").toString(), QStringLiteral("de"));
    EXPECT_TRUE(o.value(u"language").toObject().value(u"additional").isArray());
    for (const char* key : {"dictionary", "wordReplacements", "disabledCommands", "fillerWords"})
        EXPECT_TRUE(o.value(QLatin1String(key)).isArray() && o.value(QLatin1String(key)).toArray().isEmpty())
            << key;
    EXPECT_EQ(o.value(u"punctuationMode").toString(), QStringLiteral("keep"));
    EXPECT_EQ(o.value(u"zodiMarkers"), QJsonValue(true));
    EXPECT_EQ(o.value(u"multilingual"), QJsonValue(true));
    EXPECT_EQ(o.value(u"removeFillerWords"), QJsonValue(false));
    EXPECT_EQ(o.value(u"lowercase"), QJsonValue(false));
    EXPECT_EQ(o.value(u"mode").toString(), QStringLiteral("standard"));
    EXPECT_EQ(o.value(u"ack"), QJsonValue(true));
    EXPECT_EQ(o.size(), 16);

    config.dropFinalPeriod = false;
    config.epochMode = false;
    config.keepEngineMarks = false;
    config.fewerCommas = false;
    EXPECT_EQ(QJsonDocument::fromJson(config.toJson()).object().size(), 16);

    config.dropFinalPeriod = true;
    config.fewerCommas = true;
    config.epochMode = true;
    config.keepEngineMarks = true;
    config.audioCodec = QStringLiteral("opus");
    config.sourceDictationId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    config.wordReplacements = {{QStringLiteral("a"), QStringLiteral("b")},
                               {QStringLiteral("a"), QStringLiteral("c")}};
    const QByteArray json = config.toJson();
    EXPECT_TRUE(json.contains(R"("dropFinalPeriod":true)"));
    EXPECT_TRUE(json.contains(R"("epochMode":true)"));
    EXPECT_TRUE(json.contains(R"("audioCodec":"opus")"));
    EXPECT_TRUE(json.contains(R"("wordReplacements":[{"from":"a","to":"b"},{"from":"a","to":"c"}])"));
    EXPECT_FALSE(json.contains("null"));
}

TEST(DictationConfig, MergeTermsKeepsBaseAndAddsNewTrimmedExtras) {
    const QStringList merged = DictationConfig::mergeTerms(
        {QStringLiteral("Zelvan"), QStringLiteral("Zelvan"), QStringLiteral(" roh ")},
        {QStringLiteral("zelvan"), QStringLiteral("  Neu "), QStringLiteral("neu"), QStringLiteral("   "),
         QStringLiteral("roh")});
    EXPECT_EQ(merged, (QStringList{QStringLiteral("Zelvan"), QStringLiteral("Zelvan"),
                                   QStringLiteral(" roh "), QStringLiteral("Neu"), QStringLiteral("roh")}));
}

TEST(DictationConfig, LanguageAndEngineChoices) {
    for (const char* code : {"de", "DE", "de-AT", "de_CH"})
        EXPECT_TRUE(DictationConfig::isGermanLanguage(QLatin1String(code))) << code;
    for (const char* code : {"", "en", "dex", "d"})
        EXPECT_FALSE(DictationConfig::isGermanLanguage(QLatin1String(code))) << code;
    EXPECT_EQ(DictationConfig::selectedSttEngine(true, QStringLiteral("2")), QStringLiteral("2"));
    EXPECT_FALSE(DictationConfig::selectedSttEngine(false, QStringLiteral("2")));
    EXPECT_FALSE(DictationConfig::selectedSttEngine(true, QStringLiteral("4")));
    EXPECT_FALSE(DictationConfig::selectedSttEngine(true, QString()));
}

} // namespace zv

namespace zv {

namespace detail_DictationConfigTest {

class DictationConfigBuild : public ::testing::Test {
protected:
    UserDefaults defaults{test::makeTempDir(QStringLiteral("config")) + QStringLiteral("/defaults.json")};
    SettingsStore settings{defaults, LanguageEnvironment{{QStringLiteral("de-AT")}, {QStringLiteral("de")}}};
    DictationConfig::Inputs inputs;

    void SetUp() override {
        settings.setMainLanguage(QStringLiteral("de"));
        settings.setModuleMode(ModuleModeAdaptive{});
        settings.setTranslationEnabled(false);
    }
    QJsonObject build() {
        return QJsonDocument::fromJson(DictationConfig::makeForDictation(settings, inputs).toJson()).object();
    }
};

} // namespace detail_DictationConfigTest

using detail_DictationConfigTest::DictationConfigBuild;

TEST_F(DictationConfigBuild, PlainGermanDictation) {
    const QJsonObject o = build();
    EXPECT_EQ(o.value(u"punctuationMode").toString(), QStringLiteral("keep"));
    EXPECT_EQ(o.value(u"zodiMarkers"), QJsonValue(true));
    EXPECT_EQ(o.value(u"multilingual"), QJsonValue(true));
    EXPECT_EQ(o.value(u"disabledCommands").toArray(), QJsonArray());
    EXPECT_EQ(o.value(u"fillerWords").toArray(), QJsonArray());
    EXPECT_EQ(o.value(u"removeFillerWords"), QJsonValue(false));
    EXPECT_EQ(o.value(u"lowercase"), QJsonValue(false));
    EXPECT_EQ(o.value(u"context").toString(), QStringLiteral("default"));
    for (const char* key : {"sttEngine", "keepEngineMarks", "targetLanguage", "dictionaryTerms", "epochMode"})
        EXPECT_FALSE(o.contains(QLatin1String(key))) << key;
}

TEST_F(DictationConfigBuild, ForcedStyleRemovesPunctuationOnlyForGermanWithoutTranslation) {
    inputs.styleForced = true;
    EXPECT_EQ(build().value(u"punctuationMode").toString(), QStringLiteral("removeAll"));
    EXPECT_EQ(build().value(u"zodiMarkers"), QJsonValue(false));

    settings.setMainLanguage(QStringLiteral("en"));
    EXPECT_EQ(build().value(u"punctuationMode").toString(), QStringLiteral("keep"));
    EXPECT_EQ(build().value(u"zodiMarkers"), QJsonValue(true));

    settings.setMainLanguage(QStringLiteral("de"));
    settings.setTranslationTargetLanguage(QStringLiteral("EN"));
    inputs.translationOverride = true;
    const QJsonObject o = build();
    EXPECT_EQ(o.value(u"punctuationMode").toString(), QStringLiteral("keep"));
    EXPECT_EQ(o.value(u"targetLanguage").toString(), QStringLiteral("en"));
    EXPECT_TRUE(o.value(u"dictionaryTerms").isArray());
}

TEST_F(DictationConfigBuild, TranslationTargetOutsideTheListSwitchesTranslationOff) {
    settings.setTranslationTargetLanguage(QStringLiteral("xx"));
    inputs.translationOverride = true;
    const QJsonObject o = build();
    EXPECT_FALSE(o.contains(u"targetLanguage"));
    EXPECT_EQ(o.value(u"language").toObject().value(u"main").toString(), QStringLiteral("de"));
}

TEST_F(DictationConfigBuild, VocabularyRulesAndModuleNames) {
    inputs.manualWords = {QStringLiteral("Zelvan"), QStringLiteral("Zelvan")};
    settings.setQuickTriggers({QStringLiteral("zelvan"), QStringLiteral("  Notiz "), QStringLiteral("   ")});
    inputs.replacementRules = {{QStringLiteral("a"), QStringLiteral("b"), true},
                               {QStringLiteral("x"), QStringLiteral("y"), false},
                               {QStringLiteral("a"), QStringLiteral("c"), true}};
    inputs.commandsActive = true;
    QJsonObject o = build();
    // The basic edit commands' German phrases follow the words, once each.
    EXPECT_EQ(o.value(u"dictionary").toArray(),
              QJsonArray({QStringLiteral("Zelvan"), QStringLiteral("Zelvan"), QStringLiteral("Notiz"),
                          QStringLiteral("streich das"), QStringLiteral("streiche das"),
                          QStringLiteral("ans absatzende"), QStringLiteral("zum absatzende"),
                          QStringLiteral("zum zeilenende"), QStringLiteral("ans zeilenende")}));
    EXPECT_EQ(o.value(u"wordReplacements").toArray().size(), 2);

    QStringList names;
    for (int i = 0; i < 120; ++i)
        names << QStringLiteral("Modul %1").arg(i);
    inputs.textModuleNames = names;
    const QJsonArray dictionary = build().value(u"dictionary").toArray();
    EXPECT_EQ(dictionary.first().toString(), QStringLiteral("Textbaustein"));
    EXPECT_TRUE(dictionary.contains(QStringLiteral("Modul 99")));
    EXPECT_FALSE(dictionary.contains(QStringLiteral("Modul 100")));
}

TEST_F(DictationConfigBuild, EmailContextNeedsLetterFormat) {
    inputs.appCategory = QStringLiteral("email");
    EXPECT_EQ(build().value(u"context").toString(), QStringLiteral("email"));
    settings.setTesterUIActive(true); // style options are the tester's
    settings.setStyleOption(StyleOption::letterFormat, StyleGroup::email, false);
    EXPECT_EQ(build().value(u"context").toString(), QStringLiteral("default"));
    inputs.appCategory = QStringLiteral("unbekannt");
    EXPECT_EQ(build().value(u"context").toString(), QStringLiteral("unbekannt"));
}

} // namespace zv
