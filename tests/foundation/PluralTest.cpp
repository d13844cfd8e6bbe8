#include "foundation/Plural.h"

#include <gtest/gtest.h>

namespace zv {

TEST(Plural, OnlyExactlyOneTakesTheSingular) {
    struct Case {
        qint64 count;
        const char* one;
        const char* other;
        const char* expected;
    };
    const Case cases[] = {
        {1, "%1 Wort", "%1 Wörter", "1 Wort"},
        {2, "%1 Wort", "%1 Wörter", "2 Wörter"},
        {0, "%1 Wort", "%1 Wörter", "0 Wörter"},
        {-1, "%1 Wort", "%1 Wörter", "-1 Wörter"},
        {11, "%1 Wort", "%1 Wörter", "11 Wörter"},
        {21, "%1 Wort", "%1 Wörter", "21 Wörter"},
        {2000, "%1 Eintrag", "%1 Einträge", "2000 Einträge"},
        {qint64(1) << 40, "%1 Wort", "%1 Wörter", "1099511627776 Wörter"},
        // Noun, adjective and verb agree with the count.
        {1, "%1 markiertes Diktat wird entfernt.", "%1 markierte Diktate werden entfernt.",
         "1 markiertes Diktat wird entfernt."},
        {3, "%1 markiertes Diktat wird entfernt.", "%1 markierte Diktate werden entfernt.",
         "3 markierte Diktate werden entfernt."},
        // A form that spells the count out has no place for it.
        {1, "Ein Wort", "%1 Wörter", "Ein Wort"},
        {5, "Ein Wort", "%1 Wörter", "5 Wörter"},
        // Only the first placeholder is the count.
        {4, "%1 von %2", "%1 von %2", "4 von %2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plural(c.count, QString::fromUtf8(c.one), QString::fromUtf8(c.other)),
                  QString::fromUtf8(c.expected))
            << c.count << " " << c.other;
}

} // namespace zv
