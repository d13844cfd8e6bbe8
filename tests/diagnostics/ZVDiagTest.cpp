#include "diagnostics/ZVDiag.h"

#include "foundation/SharedInstance.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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
    ZVDiag diag{ZVDiag::Config{dir, ZVDiag::kDefaultMaxFileBytes}, noTelemetryRoute()};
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

// A pipe, a device or a link where diag.log belongs must never hold up the log queue: the lines go
// to the unified log only, with one warning, until a regular file can be written again.
TEST_F(DiagFixture, ANonRegularLogFileIsNeverWaitedOnNorWritten) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> place;
        bool openReader; // a reader that would receive the lines if they were written
    };
    const QString target = dir + QStringLiteral("/elsewhere.txt");
    const Case cases[] = {
        {"pipe without reader", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p), 0600), 0); },
         false},
        {"pipe with reader", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p), 0600), 0); },
         true},
        {"link to a file", [&](const QString& p) { ASSERT_TRUE(QFile::link(target, p)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::logs().clear();
        QFile::remove(current());
        c.place(current());
        const int reader =
            c.openReader ? ::open(QFile::encodeName(current()).constData(), O_RDONLY | O_NONBLOCK) : -1;

        diag.log(ZVDiag::Category::app, QStringLiteral("first"));
        diag.log(ZVDiag::Category::app, QStringLiteral("second"));
        auto exported = std::make_shared<QString>();
        diag.exportText([exported](QString text) { *exported = std::move(text); });
        auto done = std::make_shared<std::atomic<bool>>(false);
        diag.onIoQueue([done] { *done = true; });
        const bool rested = test::scheduler().pumpUntil([done] { return done->load(); });
        if (!rested) {
            // Let the stuck open go through so that the queue can be shut down.
            const int unblock = ::open(QFile::encodeName(current()).constData(), O_RDWR | O_NONBLOCK);
            diag.waitForIo();
            ::close(unblock);
        }
        EXPECT_TRUE(rested) << "the log queue waited on diag.log";
        EXPECT_TRUE(exported->startsWith(QStringLiteral("=== "))); // the export did not wait either
        EXPECT_FALSE(exported->contains(QStringLiteral("app.first")));

        if (reader >= 0) {
            char buffer[256];
            EXPECT_LT(::read(reader, buffer, sizeof buffer), 1);
            ::close(reader);
        }
        EXPECT_TRUE(readAll(target).isEmpty());
        EXPECT_TRUE(test::logs().contains(QStringLiteral("Diag"), QStringLiteral("app.second")));
        int warnings = 0;
        for (const auto& line : test::logs().lines())
            warnings += line.message.contains(QStringLiteral("keine schreibbare Datei")) ? 1 : 0;
        EXPECT_EQ(warnings, 1);

        // A regular file again: lines are written, and the next trouble is reported anew.
        QFile::remove(current());
        diag.log(ZVDiag::Category::app, QStringLiteral("third"));
        diag.waitForIo();
        EXPECT_EQ(readAll(current()), QByteArray("[2026-01-01 01:00:00.000] app.third\n"));
    }
}

// The file written so far is moved or removed from outside: the next line goes to a new file at the
// log's path (its folder made again), never to the one that went away.
TEST_F(DiagFixture, ALineAfterTheFileWentAwayStartsANewFileAtItsPath) {
    const QString moved = test::makeTempDir(QStringLiteral("moved")) + QStringLiteral("/kept.log");
    struct Case {
        const char* name;
        std::function<void()> takeAway;
        QByteArray left; // what the moved file holds afterwards
    };
    const Case cases[] = {
        {"moved", [&] { ASSERT_TRUE(QFile::rename(current(), moved)); },
         "[2026-01-01 01:00:00.000] app.before\n"},
        {"removed with its folder", [&] { ASSERT_TRUE(QDir(dir).removeRecursively()); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(moved);
        diag.log(ZVDiag::Category::app, QStringLiteral("before"));
        diag.waitForIo();
        c.takeAway();
        diag.log(ZVDiag::Category::app, QStringLiteral("after"));
        diag.waitForIo();
        EXPECT_EQ(readAll(current()), QByteArray("[2026-01-01 01:00:00.000] app.after\n"));
        EXPECT_EQ(readAll(moved), c.left);
        QFile::remove(current());
    }
}

TEST(DiagLog, WithoutAFolderOnlyTheUnifiedLogGetsTheLine) {
    ZVDiag diag(ZVDiag::Config{QString(), ZVDiag::kDefaultMaxFileBytes}, noTelemetryRoute());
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
