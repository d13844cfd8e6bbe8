#include "models/ContentModule.h"
#include "models/DisplayEnums.h"
#include "models/ModuleMode.h"
#include "models/Retention.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {

TEST(ModuleMode, StorageForms) {
    EXPECT_EQ(moduleModeFromStorage(QStringLiteral("adaptive")), ModuleMode{ModuleModeAdaptive{}});
    EXPECT_EQ(moduleModeFromStorage(QStringLiteral("vertical:")), ModuleMode{ModuleModeVertical{}});
    EXPECT_EQ(moduleModeFromStorage(QStringLiteral("vertical:medical")),
              ModuleMode{ModuleModeVertical{QStringLiteral("medical")}});
    for (const char* bad : {"Vertical:medical", "adaptive ", "", "vertical"})
        EXPECT_FALSE(moduleModeFromStorage(QString::fromUtf8(bad))) << bad;
    const ModuleMode legal = ModuleModeVertical{QStringLiteral("legal")};
    EXPECT_EQ(storageValue(legal), QStringLiteral("vertical:legal"));
    EXPECT_EQ(moduleModeFromStorage(storageValue(legal)), legal);
    EXPECT_EQ(storageValue(ModuleModeAdaptive{}), QStringLiteral("adaptive"));
}

TEST(DictationModeSwitches, KeyIsRequired) {
    EXPECT_EQ(decodeModeSwitches(R"({"voiceEditCommands":false})"), DictationModeSwitches{false});
    EXPECT_EQ(decodeModeSwitches(R"({"voiceEditCommands":true,"x":1})"), DictationModeSwitches{true});
    EXPECT_FALSE(decodeModeSwitches("{}"));
    EXPECT_FALSE(decodeModeSwitches(R"({"voiceEditCommands":1})"));
    EXPECT_EQ(decodeModeSwitches(encodeModeSwitches({true})), DictationModeSwitches{true});
}

TEST(EnhancementLevel, RawValuesAndEffective) {
    EXPECT_EQ(fromRaw<EnhancementLevel>(u"compare_b"), EnhancementLevel::compareB);
    EXPECT_FALSE(fromRaw<EnhancementLevel>(u"compareB"));
    EXPECT_FALSE(fromRaw<EnhancementLevel>(u"Full"));
    using L = EnhancementLevel;
    const std::optional<QString> translated = QStringLiteral("en");
    struct Case {
        L level;
        bool allowCompare;
        std::optional<QString> target;
        L expected;
    };
    const Case cases[] = {
        {L::none, false, {}, L::full},
        {L::none, false, translated, L::light},
        {L::light, false, translated, L::light},
        {L::full, true, {}, L::full},
        {L::full, false, translated, L::light},
        {L::compareB, false, {}, L::full},
        {L::compareB, true, translated, L::compareB},
        {L::compareB, false, translated, L::light},
    };
    for (const Case& c : cases)
        EXPECT_EQ(effective(c.level, c.allowCompare, c.target), c.expected) << toRaw(c.level).toStdString();
}

TEST(DisplayEnums, ExactRawValuesOnly) {
    EXPECT_EQ(fromRaw<NotificationPosition>(u"bottomCenter"), NotificationPosition::bottomCenter);
    for (const char16_t* bad : {u"TopRight", u"bottom", u""})
        EXPECT_FALSE(fromRaw<NotificationPosition>(bad));
    EXPECT_EQ(fromRaw<RecorderStyle>(u"mini"), RecorderStyle::mini);
    EXPECT_FALSE(fromRaw<RecorderStyle>(u"Mini"));
    EXPECT_EQ(fromRaw<StatusLabelMode>(u"hidden"), StatusLabelMode::hidden);
}

TEST(HistoryRetention, StoredValuesAndPeriods) {
    using R = HistoryRetention;
    const std::pair<const char16_t*, std::optional<R>> cases[] = {
        {u"unlimited", R::unlimited}, {u"immediate", R::immediate}, {u"off", R::unlimited},
        {u"oneHour", R::oneDay},      {u"threeDays", R::sevenDays}, {u"OneDay", std::nullopt},
        {u"forever", std::nullopt},   {u"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(historyRetentionFromStoredValue(text), expected) << QString::fromUtf16(text).toStdString();
    EXPECT_FALSE(fromRaw<R>(u"off"));
    EXPECT_EQ(retentionPeriod(R::thirtyDays), std::chrono::seconds(2'592'000));
    EXPECT_EQ(retentionPeriod(R::immediate), std::chrono::seconds(0));
    EXPECT_FALSE(retentionPeriod(R::unlimited));
    EXPECT_EQ(title(R::sevenDays), QStringLiteral("7 Tage lokal behalten"));
}

TEST(ModuleRetentionChoice, JsonForms) {
    const auto parse = [](const char* text) { return QJsonDocument::fromJson(text).object(); };
    EXPECT_EQ(decodeRetentionChoice(parse(R"({"explicit":{"_0":"sevenDays"}})")),
              ModuleRetentionChoice{RetentionExplicit{HistoryRetention::sevenDays}});
    EXPECT_EQ(decodeRetentionChoice(parse(R"({"followsGeneral":{}})")),
              ModuleRetentionChoice{RetentionFollowsGeneral{}});
    EXPECT_EQ(decodeRetentionChoice(parse(R"({"explicit":{"_0":"oneDay"},"other":1})")),
              ModuleRetentionChoice{RetentionExplicit{HistoryRetention::oneDay}});
    for (const char* countError : {"{}", R"({"followsGeneral":{},"explicit":{"_0":"oneDay"}})"}) {
        const auto r = decodeRetentionChoice(parse(countError));
        ASSERT_FALSE(r) << countError;
        EXPECT_EQ(r.error().description, QStringLiteral("Invalid number of keys found, expected one."));
    }
    for (const char* bad :
         {R"({"explicit":{"_0":"SevenDays"}})", R"({"explicit":{}})", R"({"followsGeneral":1})"})
        EXPECT_FALSE(decodeRetentionChoice(parse(bad))) << bad;
    EXPECT_FALSE(decodeRetentionChoice(QJsonValue(QStringLiteral("x"))));

    const auto bytes = [](const ModuleRetentionChoice& c) {
        return QJsonDocument(encodeRetentionChoice(c).toObject()).toJson(QJsonDocument::Compact);
    };
    EXPECT_EQ(bytes(RetentionExplicit{HistoryRetention::thirtyDays}), R"({"explicit":{"_0":"thirtyDays"}})");
    EXPECT_EQ(bytes(RetentionFollowsGeneral{}), R"({"followsGeneral":{}})");
    EXPECT_NE(ModuleRetentionChoice{RetentionExplicit{HistoryRetention::thirtyDays}},
              ModuleRetentionChoice{RetentionExplicit{HistoryRetention::oneDay}});
    EXPECT_NE(ModuleRetentionChoice{RetentionExplicit{HistoryRetention::thirtyDays}},
              ModuleRetentionChoice{RetentionFollowsGeneral{}});
}

TEST(ContentModule, CatalogueAndLookups) {
    ASSERT_EQ(ContentModule::all().size(), 2u);
    const ContentModule* medical = ContentModule::find(QStringLiteral("medical"));
    ASSERT_TRUE(medical);
    EXPECT_EQ(medical->contexts.front().key, QStringLiteral("allgemein"));
    EXPECT_EQ(medical->defaultRetention, HistoryRetention::thirtyDays);
    EXPECT_TRUE(medical->copy.setupRecognizedChoiceTitle && medical->copy.setupSuccessRecognized);
    for (const char* missing : {"Medical", "", "medizin"})
        EXPECT_FALSE(ContentModule::find(QString::fromUtf8(missing))) << missing;

    const ContentModule* legal = ContentModule::find(QStringLiteral("legal"));
    ASSERT_TRUE(legal);
    EXPECT_EQ(legal->contexts.front().key, QStringLiteral("recht"));
    EXPECT_TRUE(legal->copy.recognizedApps.empty());
    EXPECT_FALSE(legal->copy.setupRecognizedChoiceTitle || legal->copy.setupRecognizedChoiceBody ||
                 legal->copy.setupSuccessRecognized);

    EXPECT_EQ(ContentModule::lookup(QStringLiteral("kardiologie")), medical);
    EXPECT_EQ(ContentModule::lookup(QStringLiteral("recht")), legal);
    EXPECT_FALSE(ContentModule::lookup(QStringLiteral("medical")));
    EXPECT_FALSE(ContentModule::lookup(QStringLiteral("default")));
    EXPECT_EQ(ContentModule::byContextKey().size(), 5);
}

} // namespace zv
