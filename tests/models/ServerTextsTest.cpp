#include "models/AnnouncementDate.h"
#include "models/VersionText.h"

#include <gtest/gtest.h>

namespace zv::detail_ServerTextsTest {

using namespace Qt::StringLiterals;
using namespace std::chrono;

TEST(VersionText, Compare) {
    struct Case {
        QString a, b;
        std::optional<int> expected;
    };
    const std::vector<Case> cases{
        {u"1.2.3"_s, u"1.2.3"_s, 0},
        {u"1.2"_s, u"1.2.0"_s, 0},
        {u"1.2.0.0"_s, u"1.2"_s, 0},
        {u"1.10"_s, u"1.9"_s, 1},
        {u"1.9"_s, u"1.10"_s, -1},
        {u"2"_s, u"1.99.99"_s, 1},
        {u"1..2"_s, u"1.2"_s, 0}, // empty pieces are dropped
        {u".1.2."_s, u"1.2"_s, 0},
        {u"+1.-1"_s, u"1.0"_s, -1}, // signs are allowed
        {u"01.002"_s, u"1.2"_s, 0},
        {u"9223372036854775807"_s, u"1"_s, 1},
        {u"-9223372036854775808"_s, u"1"_s, -1},
        {u"9223372036854775808"_s, u"1"_s, std::nullopt}, // out of range
        {u""_s, u"1"_s, std::nullopt},
        {u"..."_s, u"1"_s, std::nullopt},
        {u"1.2b"_s, u"1.2"_s, std::nullopt},
        {u"1.2"_s, u"1.x"_s, std::nullopt},
        {u"1. 2"_s, u"1.2"_s, std::nullopt},
        {u"1.+"_s, u"1"_s, std::nullopt},
        {u"1.+-2"_s, u"1"_s, std::nullopt},
        {u"1.\u0662"_s, u"1.2"_s, std::nullopt}, // Arabic-Indic digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareVersionTexts(c.a, c.b), c.expected)
            << c.a.toStdString() << " vs " << c.b.toStdString();
}

TEST(AnnouncementDate, Parse) {
    const auto base = sys_days(2026y / January / 15) + 10h + 30min;
    struct Case {
        QString text;
        std::optional<system_clock::time_point> expected;
    };
    const std::vector<Case> cases{
        {u"2026-01-15T10:30:00Z"_s, base},
        {u"2026-01-15T11:30:00+01:00"_s, base},
        {u"2026-01-15T05:00:00-05:30"_s, base},
        {u"2026-01-15T10:30:00.250Z"_s, base + 250ms},
        {u"2026-01-15T10:30:00.5+00:00"_s, base + 500ms},
        {u"2026-01-15T10:30:00.123456789123Z"_s, base + 123456789ns},
        {u"2024-02-29T00:00:00Z"_s, sys_days(2024y / February / 29)},
        {u"2026-01-15T10:30:00"_s, std::nullopt}, // zone required
        {u"2026-01-15T10:30Z"_s, std::nullopt},   // seconds required
        {u"2026-01-15 10:30:00Z"_s, std::nullopt},
        {u"2026-01-15t10:30:00Z"_s, std::nullopt},
        {u"2026-01-15T10:30:00+0100"_s, std::nullopt}, // offset needs its colon
        {u"2026-01-15T10:30:00+01"_s, std::nullopt},
        {u"2026-01-15T10:30:00.Z"_s, std::nullopt},
        {u"2026-01-15T10:30:00Z "_s, std::nullopt},
        {u" 2026-01-15T10:30:00Z"_s, std::nullopt},
        {u"20260115T103000Z"_s, std::nullopt},
        {u"2026-01-15"_s, std::nullopt},
        {u"2025-02-29T00:00:00Z"_s, std::nullopt},
        {u"2026-13-01T00:00:00Z"_s, std::nullopt},
        {u"2026-01-15T24:00:00Z"_s, std::nullopt},
        {u"2026-01-15T10:60:00Z"_s, std::nullopt},
        {u"2026-01-15T10:30:60Z"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseAnnouncementDate(QStringView(c.text)), c.expected) << c.text.toStdString();
    EXPECT_EQ(parseAnnouncementDate(std::nullopt), std::nullopt);
}

} // namespace zv::detail_ServerTextsTest
