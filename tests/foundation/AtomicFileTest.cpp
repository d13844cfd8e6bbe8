#include "foundation/AtomicFile.h"
#include "foundation/ApplicationPaths.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv {

namespace detail_AtomicFileTest {
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden);
}
} // namespace detail_AtomicFileTest

TEST(AtomicFile, ReplacesTheTargetWithOwnerOnlyModeAndLeavesNoTemporaryFile) {
    const QString dir = test::makeTempDir();
    const QString path = dir + QStringLiteral("/state.json");
    ASSERT_TRUE(writeFileAtomically(path, "old"));
    ASSERT_TRUE(writeFileAtomically(path, "new"));
    EXPECT_EQ(detail_AtomicFileTest::contents(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(detail_AtomicFileTest::leftovers(dir).isEmpty());
}

TEST(AtomicFile, ACrashBeforeTheRenameLeavesTheOldFileWholeAndTheTemporaryBeside) {
    const QString dir = test::makeTempDir();
    const QString path = dir + QStringLiteral("/state.json");
    ASSERT_TRUE(writeFileAtomically(path, "old contents"));

    // The child process dies between the synced temporary file and the rename.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicWriteOptions crash;
        crash.stopBeforeRename = true;
        const auto stopped = writeFileAtomically(path, QByteArray(100000, 'x'), crash);
        ::_exit(!stopped && stopped.error() == FileError::RenameFailed ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(detail_AtomicFileTest::contents(path), "old contents");
    const QStringList temps = detail_AtomicFileTest::leftovers(dir);
    ASSERT_EQ(temps.size(), 1);
    EXPECT_TRUE(temps[0].startsWith(QStringLiteral("state.json.tmp-")));
    const QString uuid = temps[0].mid(QStringLiteral("state.json.tmp-").size());
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(uuid, uuid.toUpper());
    EXPECT_EQ(detail_AtomicFileTest::contents(dir + QLatin1Char('/') + temps[0]).size(), 100000);
}

TEST(AtomicFile, LeftoverTemporaryFilesAreRemovedAtTheNextStart) {
    const QString dir = test::makeTempDir();
    const QString uuid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    ASSERT_TRUE(makePrivateDirectory(dir + QStringLiteral("/agent/deeper")));
    const QStringList removed{QStringLiteral("state.json.tmp-") + uuid,
                              QStringLiteral("agent/inbox.json.tmp-") + uuid,
                              QStringLiteral("agent/deeper/x.tmp-") + uuid};
    const QStringList kept{QStringLiteral("state.json"), QStringLiteral("state.json.tmp-") + uuid.toLower(),
                           QStringLiteral("state.json.tmp-") + uuid.left(35),
                           QStringLiteral("state.json.tmp-") + uuid + QStringLiteral(".bak"),
                           QStringLiteral(".tmp-") + uuid + QStringLiteral("X")};
    for (const QString& name : removed + kept)
        ASSERT_TRUE(touch(dir + QLatin1Char('/') + name)) << name.toStdString();
    // A link that looks like a leftover, and a linked folder holding one: neither is followed.
    const QString elsewhere = test::makeTempDir();
    ASSERT_TRUE(touch(elsewhere + QStringLiteral("/outside.tmp-") + uuid));
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere + QStringLiteral("/outside.tmp-") + uuid).constData(),
                        QFile::encodeName(dir + QStringLiteral("/link.tmp-") + uuid).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(dir + QStringLiteral("/linked")).constData()),
              0);

    // Files changed within the last minute may belong to a write in progress.
    const auto realNow = std::chrono::system_clock::now();
    EXPECT_EQ(removeAtomicWriteLeftovers(dir, realNow - std::chrono::seconds(30)), 0);
    EXPECT_EQ(removeAtomicWriteLeftovers(dir, realNow + std::chrono::minutes(2)), removed.size());
    for (const QString& name : removed)
        EXPECT_FALSE(QFileInfo::exists(dir + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(dir + QLatin1Char('/') + name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/link.tmp-") + uuid).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/outside.tmp-") + uuid));
    EXPECT_EQ(removeAtomicWriteLeftovers(dir + QStringLiteral("/missing"), realNow), 0);
}

// The one reader: a regular file is read, a link only when the caller asks, and a pipe, a device
// behind a followed link, a huge file or a missing one answer at once.
TEST(AtomicFile, TheBoundedReaderReadsRegularFilesOnly) {
    const QString dir = test::makeTempDir();
    const QString real = dir + QStringLiteral("/real");
    ASSERT_TRUE(writeFileAtomically(real, "secret"));
    const auto place = [&](const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); };
    ASSERT_TRUE(QFile::link(real, place("link")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), place("zero")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(place("pipe")).constData(), 0600), 0);

    EXPECT_EQ(readRegularFile(real, 100).value(), "secret");
    EXPECT_EQ(readRegularFile(place("link"), 100, LinkPolicy::follow).value(), "secret");
    const struct {
        const char* file;
        LinkPolicy links;
        qint64 cap;
        FileError error;
    } refused[] = {
        {"link", LinkPolicy::refuse, 100, FileError::Unsafe},
        {"zero", LinkPolicy::refuse, 100, FileError::Unsafe},
        {"zero", LinkPolicy::follow, 100, FileError::Unsafe},
        {"pipe", LinkPolicy::refuse, 100, FileError::Unsafe},
        {"pipe", LinkPolicy::follow, 100, FileError::Unsafe},
        {"none", LinkPolicy::follow, 100, FileError::NotFound},
        {"real", LinkPolicy::refuse, 3, FileError::TooLarge},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        const auto read = readRegularFile(place(c.file), c.cap, c.links);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.error);
    }
}

} // namespace zv
