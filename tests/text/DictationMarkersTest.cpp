#include "text/DictationMarkers.h"

#include <gtest/gtest.h>

namespace zv {

TEST(DictationMarkers, ReplacesMarkersInPlace) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("Hallo[[ZV-ZODI-COMMA-0001]] Welt[[ZV-ZODI-DOT-0002]]"),
         QStringLiteral("Hallo, Welt.")},
        {QStringLiteral("[[zv-zodi-comma-0001]]x"), QStringLiteral(",x")},
        {QStringLiteral("a[[ZV-ZODI-FOO-1234]]b"), QStringLiteral("ab")},
        {QStringLiteral(
             "[[ZV-ZODI-DOT-123]] [[ZV-ZODI-DOT-12345]] [[ZV-ZODI-D0T-1234]] [[ZV-ZODI-D_T-1234]]"),
         QStringLiteral(
             "[[ZV-ZODI-DOT-123]] [[ZV-ZODI-DOT-12345]] [[ZV-ZODI-D0T-1234]] [[ZV-ZODI-D_T-1234]]")},
        {QStringLiteral("[[ZV-ZODI-QMARK-0001]][[ZV-ZODI-EXCL-0002]]"), QStringLiteral("?!")},
        {QStringLiteral("[[andere]] Klammern"), QStringLiteral("[[andere]] Klammern")},
        {QStringLiteral("[[ZV-ZODI-QLO-0007]][[ZV-ZODI-QLO-9999]]"), QStringLiteral("\u201E\u201E")},
        {QStringLiteral("[[ZV-ZODI-QDQ-0001]][[ZV-ZODI-HYPH-0001]][[ZV-ZODI-ELL-0001]][[ZV-ZODI-SQC-0001]]"),
         QStringLiteral("\"-\u2026\u2019")},
        {QStringLiteral("\U0001F600[[ZV-ZODI-COLON-0001]]\U0001F600"),
         QStringLiteral("\U0001F600:\U0001F600")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictationMarkers::replace(c.in), c.out) << c.in.toStdString();
}

TEST(DictationMarkers, RemoveDropsEveryMarker) {
    EXPECT_EQ(
        DictationMarkers::remove(QStringLiteral("Hallo[[ZV-ZODI-COMMA-0001]] [[zv-zodi-FOO-0001]]Welt")),
        QStringLiteral("Hallo Welt"));
}

} // namespace zv
