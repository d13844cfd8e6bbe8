#include "networking/SmallCleanupProjection.h"

#include <gtest/gtest.h>

namespace zv {

TEST(SmallCleanupProjectionTest, TakesOnlySafeGapChanges) {
    struct Row {
        const char* dictated;
        const char* cleaned;
        const char* expected;
    };
    const Row rows[] = {
        {"hallo welt", "Hallo, Welt.", "hallo welt"},
        {"Hallo , Welt .", "Hallo, Welt", "Hallo, Welt"},
        {"Wort,Wort", "Wort, Wort", "Wort, Wort"},
        {"3,5", "3, 5", "3,5"},
        {"12:30", "12: 30", "12:30"},
        {"z.B.", "z. B.", "z.B."},
        {"ich gehe heim", "ichgehe heim", "ich gehe heim"},
        {"eins zwei", "eins\nzwei", "eins zwei"},
        {"Ja - nein", "Ja nein", "Ja nein"},
        {"Hallo Welt", "", "Hallo Welt"},
        {"Hallo Welt", "...", "Hallo Welt"},
        {"a b  c d", "a b d", "a b  c d"},
        {"gleich", "gleich", "gleich"},
        {"geht's gut ?", "Geht's gut?", "geht's gut?"},
        {"eins zwei", "eins,zwei", "eins zwei"}, // a mark never joins two words
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dictated);
        EXPECT_EQ(
            SmallCleanupProjection::project(QString::fromUtf8(row.dictated), QString::fromUtf8(row.cleaned)),
            QString::fromUtf8(row.expected));
    }
}

TEST(SmallCleanupProjectionTest, TokensAndResync) {
    const auto t = SmallCleanupProjection::tokenize(QStringLiteral("-E-Mail a_b--c"));
    EXPECT_EQ(t.words,
              (QList<QString>{QStringLiteral("E-Mail"), QStringLiteral("a_b"), QStringLiteral("c")}));
    EXPECT_EQ(t.gaps,
              (QList<QString>{QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("--"), QString()}));
    const QList<QString> a{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d")};
    const QList<QString> b{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")};
    const auto map = SmallCleanupProjection::alignWords(a, b);
    EXPECT_EQ(map.value(0), 0);
    EXPECT_EQ(map.value(1), 1);
    EXPECT_EQ(map.value(3), 2);
    EXPECT_FALSE(map.contains(2));
}

} // namespace zv
