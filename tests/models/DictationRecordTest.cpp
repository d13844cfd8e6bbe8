#include "models/DictationRecord.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv::detail_DictationRecordTest {

using namespace Qt::StringLiterals;
using namespace std::chrono;

// 2026-01-01T00:00:00.25Z: exactly representable as seconds since 2001.
const WallTime kCreated = sys_days(2026y / January / 1) + 250ms;

DictationRecord sample() {
    return DictationRecord::create(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"_s, kCreated, 2.5, u"Hallo Welt."_s,
                                   u"hallo welt"_s, EnhancementLevel::light, std::nullopt, false,
                                   std::nullopt);
}

TEST(DictationRecord, DurationMillis) {
    const std::vector<std::pair<double, qint64>> cases{
        {0.0004, 0},
        {0.001, 1},
        {1.9999, 1999},
        {-2.0, 0},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
        {1e300, std::numeric_limits<qint64>::max()},
    };
    for (const auto& [seconds, millis] : cases)
        EXPECT_EQ(DictationRecord::durationMillis(seconds), millis) << seconds;
}

TEST(DictationRecord, CreateDerivesCounts) {
    struct Case {
        QString finalText;
        qint64 words, chars;
    };
    const std::vector<Case> cases{
        {u"  Hallo   Welt \n"_s, 2, 16},
        {u""_s, 0, 0},
        {u"Cafe\u0301 \u2003 ok\r\n"_s, 2, 10}, // combining accent, em space, CR LF as one character
        {u"\U0001F468\u200D\U0001F469\u200D\U0001F467 da"_s, 2, 4},
    };
    for (const auto& c : cases) {
        const auto r = DictationRecord::create(std::nullopt, kCreated, 1.0, c.finalText, u"x"_s,
                                               EnhancementLevel::none, std::nullopt, false, std::nullopt);
        EXPECT_EQ(r.wordCount, c.words) << c.finalText.toStdString();
        EXPECT_EQ(r.charCount, c.chars) << c.finalText.toStdString();
    }

    const auto generated = DictationRecord::create(std::nullopt, kCreated, 1.0, u"a"_s, u"a"_s,
                                                   EnhancementLevel::none, u"medical"_s, true, u"en"_s);
    EXPECT_EQ(generated.id.size(), 36);
    EXPECT_EQ(generated.id, generated.id.toUpper());
    EXPECT_EQ(generated.rawDiffersFromFinal, false);
    EXPECT_FALSE(generated.preferRaw);
    EXPECT_FALSE(generated.audioURL);
    EXPECT_EQ(generated.moduleSlug, u"medical"_s);

    EXPECT_EQ(sample().rawDiffersFromFinal, true);
    const auto canonical =
        DictationRecord::create(std::nullopt, kCreated, 1.0, u"Gr\u00fc\u00dfe"_s, u"Gru\u0308\u00dfe"_s,
                                EnhancementLevel::none, std::nullopt, false, std::nullopt);
    EXPECT_EQ(canonical.rawDiffersFromFinal, false);
}

TEST(DictationRecord, JsonBytes) {
    auto r = sample();
    r.accountID = u"42"_s;
    r.translationTarget = u"en"_s;
    EXPECT_EQ(encodeDictationRecord(r).toStdString(),
              R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","createdAt":788918400.25,"durationMS":2500,)"
              R"("finalText":"Hallo Welt.","rawText":"hallo welt","enhancement":"light","wordCount":2,)"
              R"("charCount":11,"accountID":"42","preferRaw":false,"rawDiffersFromFinal":true,)"
              R"("multilingualDetected":false,"translationTarget":"en"})");
}

TEST(DictationRecord, JsonRoundTrip) {
    auto full = sample();
    full.enhancement = EnhancementLevel::compareB;
    full.audioURL = u"file:///tmp/a.m4a"_s;
    full.accountID = u"7"_s;
    full.preferRaw = true;
    full.moduleSlug = u"legal"_s;
    full.shadowText = u"\"Zitat\"\n"_s;
    full.liveProvider = u"a"_s;
    full.shadowProvider = u"b"_s;
    full.engineRawText = u"c"_s;
    full.shadowPreText = u"d"_s;
    full.aiFreshMain = u"e"_s;
    full.aiFreshShadow = u"f"_s;
    full.multilingualDetected = true;
    full.translationTarget = u"fr"_s;
    for (const auto& record : {sample(), full}) {
        const auto decoded = decodeDictationRecord(encodeDictationRecord(record));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, record);
        EXPECT_EQ(qHash(*decoded), qHash(record));
    }
}

TEST(DictationRecord, JsonReading) {
    const QByteArray base = encodeDictationRecord(sample());
    auto edited = [&](auto edit) {
        QJsonObject o = QJsonDocument::fromJson(base).object();
        edit(o);
        return decodeDictationRecord(QJsonDocument(o).toJson());
    };
    // Required keys
    for (const auto key : {"id", "createdAt", "durationMS", "finalText", "rawText", "enhancement",
                           "wordCount", "charCount", "preferRaw", "multilingualDetected"})
        EXPECT_FALSE(edited([&](QJsonObject& o) { o.remove(QLatin1StringView(key)); })) << key;

    const std::vector<std::pair<const char*, std::function<void(QJsonObject&)>>> failing{
        {"fractional durationMS", [](QJsonObject& o) { o[u"durationMS"_s] = 1.5; }},
        {"wordCount as text", [](QJsonObject& o) { o[u"wordCount"_s] = u"2"_s; }},
        {"unknown enhancement", [](QJsonObject& o) { o[u"enhancement"_s] = u"compareB"_s; }},
        {"createdAt as text", [](QJsonObject& o) { o[u"createdAt"_s] = u"2026-01-01T00:00:00Z"_s; }},
        {"createdAt out of range", [](QJsonObject& o) { o[u"createdAt"_s] = 1e300; }},
        {"optional of wrong type", [](QJsonObject& o) { o[u"moduleSlug"_s] = 3; }},
        {"preferRaw as number", [](QJsonObject& o) { o[u"preferRaw"_s] = 0; }},
    };
    for (const auto& [name, edit] : failing)
        EXPECT_FALSE(edited(edit)) << name;

    const auto withoutDiffers = edited([](QJsonObject& o) { o.remove(u"rawDiffersFromFinal"_s); });
    ASSERT_TRUE(withoutDiffers);
    EXPECT_FALSE(withoutDiffers->rawDiffersFromFinal);

    const auto withNulls = edited([](QJsonObject& o) {
        o[u"translationTarget"_s] = QJsonValue::Null;
        o[u"audioURL"_s] = QJsonValue::Null;
        o[u"extra"_s] = u"ignored"_s;
        o[u"durationMS"_s] = 2500.0; // a whole number written as double still reads
    });
    ASSERT_TRUE(withNulls);
    EXPECT_EQ(*withNulls, sample());

    EXPECT_FALSE(decodeDictationRecord(QByteArray("[1]")));
    EXPECT_FALSE(decodeDictationRecord(QByteArray("{")));
}

TEST(DictationRecord, CanonicalEquality) {
    auto composed = sample();
    composed.finalText = u"Gr\u00fc\u00dfe"_s;
    composed.shadowText = u"\u00e9"_s;
    auto decomposed = composed;
    decomposed.finalText = u"Gru\u0308\u00dfe"_s;
    decomposed.shadowText = u"e\u0301"_s;
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));

    auto absent = composed;
    absent.shadowText.reset();
    EXPECT_NE(composed, absent);
    auto later = composed;
    later.createdAt += 1ns;
    EXPECT_NE(composed, later);
}

TEST(LifetimeStats, SavedSeconds) {
    struct Case {
        qint64 words, seconds, saved;
    };
    const std::vector<Case> cases{
        {100, 60, 60}, {100, 200, 0}, {0, 0, 0}, {-5, 0, 0}, {1, 0, 1}, {7, 0, 8}, {100, 120, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ((LifetimeStats{3, c.words, 999, c.seconds}.savedSeconds()), c.saved)
            << c.words << " words, " << c.seconds << " s";
}

} // namespace zv::detail_DictationRecordTest
