#include "diagnostics/ZVDiag.h"

#include "foundation/SharedInstance.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zv {

namespace detail_ZVDiagTest {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

struct DiagFixture : ::testing::Test {
    QString dir = test::makeTempDir(QStringLiteral("diag"));
    ZVDiag diag{ZVDiag::Config{[d = dir] { return d; }, ZVDiag::kDefaultMaxFileBytes}};
    QString current() const { return dir + QStringLiteral("/diag.log"); }
    QString previous() const { return dir + QStringLiteral("/diag.1.log"); }
};

} // namespace detail_ZVDiagTest

using detail_ZVDiagTest::DiagFixture;
using detail_ZVDiagTest::readAll;

TEST_F(DiagFixture, WritesExactLinesWithLocalStampAndSortedFields) {
    // The manual clock starts at 2026-01-01T00:00Z; the tests run in Europe/Berlin (UTC+1).
    diag.log(ZVDiag::Category::audio, QStringLiteral("captureStart"));
    test::scheduler().advance(std::chrono::milliseconds(1234));
    diag.log(ZVDiag::Category::dictation, QStringLiteral("end"),
             {{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}});
    diag.log(ZVDiag::Category::insert, QStringLiteral("raw"),
             {{QStringLiteral("v"), QStringLiteral("x y=z\nnext")}, {QStringLiteral("k"), QString()}});
    diag.waitForIo();
    EXPECT_EQ(readAll(current()), QByteArray("[2026-01-01 01:00:00.000] audio.captureStart\n"
                                             "[2026-01-01 01:00:01.234] dictation.end a=1 b=2\n"
                                             "[2026-01-01 01:00:01.234] insert.raw k= v=x y=z\n"
                                             "next\n"));
    EXPECT_TRUE(test::logs().contains(QStringLiteral("at.qelto.zelvan.zodi.Diag"),
                                      QStringLiteral("[2026-01-01 01:00:01.234] dictation.end a=1 b=2")));
}

TEST(DiagKeyOrder, ComparesScalarsAfterComposition) {
    const DiagKeyLess less;
    EXPECT_TRUE(less(QStringLiteral("B"), QStringLiteral("a"))); // plain byte order for ASCII
    // U+FF21 sorts before U+1F600 by scalar value, although its UTF-16 unit is larger.
    EXPECT_TRUE(less(QString(QChar(0xFF21)), QString::fromUcs4(U"\U0001F600")));
    // A decomposed "é" equals the composed one, so it sorts after "è".
    EXPECT_FALSE(less(QStringLiteral("e\u0301"), QStringLiteral("\u00e9")));
    EXPECT_FALSE(less(QStringLiteral("\u00e9"), QStringLiteral("e\u0301")));
    EXPECT_TRUE(less(QStringLiteral("\u00e8"), QStringLiteral("e\u0301")));
}

TEST_F(DiagFixture, RotatesOnlyAboveTheSizeLimit) {
    const QByteArray filler(ZVDiag::kDefaultMaxFileBytes - 1, 'x');
    QFile::remove(previous());
    {
        QFile f(current());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(filler + '\n'); // exactly at the limit: appended to
    }
    QFile(previous()).open(QIODevice::WriteOnly); // an old generation that rotation must replace
    diag.log(ZVDiag::Category::app, QStringLiteral("one"));
    diag.waitForIo();
    const QByteArray grown = readAll(current());
    ASSERT_EQ(grown, filler + '\n' + "[2026-01-01 01:00:00.000] app.one\n");

    diag.log(ZVDiag::Category::app, QStringLiteral("two"));
    diag.log(ZVDiag::Category::app, QStringLiteral("three"));
    diag.waitForIo();
    EXPECT_EQ(readAll(previous()), grown);
    EXPECT_EQ(readAll(current()),
              QByteArray("[2026-01-01 01:00:00.000] app.two\n[2026-01-01 01:00:00.000] app.three\n"));
}

TEST_F(DiagFixture, ClearRemovesBothFilesAndTheNextLineStartsFresh) {
    diag.log(ZVDiag::Category::auth, QStringLiteral("before"));
    QFile(previous()).open(QIODevice::WriteOnly);
    diag.clear();
    diag.clear(); // missing files are fine
    diag.log(ZVDiag::Category::auth, QStringLiteral("after"));
    diag.waitForIo();
    EXPECT_EQ(readAll(current()), QByteArray("[2026-01-01 01:00:00.000] auth.after\n"));
    EXPECT_FALSE(QFile::exists(previous()));
}

TEST(DiagLog, WithoutAFolderOnlyTheUnifiedLogGetsTheLine) {
    ZVDiag diag(ZVDiag::Config{[] { return QString(); }, ZVDiag::kDefaultMaxFileBytes});
    diag.log(ZVDiag::Category::stream, QStringLiteral("open"));
    diag.waitForIo();
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Diag"), QStringLiteral("stream.open")));
}

TEST(DiagLog, SharedInstanceWritesIntoTheDiagnosticsFolder) {
    ZVDiag installed;
    SharedInstance<ZVDiag>::Scope scope(&installed);
    ZVDiag::shared().log(ZVDiag::Category::milestone, QStringLiteral("shared"));
    ZVDiag::shared().waitForIo();
    const QString dir = ZVDiag::defaultFolder();
    EXPECT_TRUE(dir.endsWith(QStringLiteral("/Diagnostics")));
    EXPECT_TRUE(readAll(dir + QStringLiteral("/diag.log")).endsWith("milestone.shared\n"));
    EXPECT_EQ(QFileInfo(dir + QStringLiteral("/diag.log")).permissions() &
                  (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
}

} // namespace zv
