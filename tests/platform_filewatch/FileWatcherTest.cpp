// File changes as the kernel tells them, and the simulated watcher's rules.

#include "platform/filewatch/qt/QtFileWatcher.h"
#include "platform/filewatch/sim/SimFileWatcher.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_FileWatcherTest {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace detail_FileWatcherTest

TEST(QtFileWatcher, TellsNewEntriesOfAFolderAndWritesOfAFileButNotMissingPaths) {
    using detail_FileWatcherTest::write;
    const QString root = makeTempDir(QStringLiteral("watch"));
    const QString folder = root + QStringLiteral("/sessions");
    const QString file = root + QStringLiteral("/index.jsonl");
    ASSERT_TRUE(QDir().mkpath(folder));
    write(file, "{}\n");
    QtFileWatcher watcher;
    QStringList told;
    QObject::connect(&watcher, &FileWatcher::changed, [&](const QString& path) { told.append(path); });
    watcher.watch({folder, file, root + QStringLiteral("/missing")});

    write(folder + QStringLiteral("/a.json"), "{}");
    ASSERT_TRUE(scheduler().pumpUntil([&] { return told.contains(folder); }));
    write(file, "{}\n{}\n");
    ASSERT_TRUE(scheduler().pumpUntil([&] { return told.contains(file); }));

    // A path that appears later is watched once asked again.
    const QString later = root + QStringLiteral("/missing");
    ASSERT_TRUE(QDir().mkpath(later));
    watcher.watch({later});
    write(later + QStringLiteral("/b.json"), "{}");
    EXPECT_TRUE(scheduler().pumpUntil([&] { return told.contains(later); }));
}

TEST(SimFileWatcher, TellsOnlyWatchedPaths) {
    sim::SimFileWatcher watcher;
    QStringList told;
    QObject::connect(&watcher, &FileWatcher::changed, [&](const QString& path) { told.append(path); });
    watcher.watch({QStringLiteral("/a")});
    watcher.touch(QStringLiteral("/b"));
    watcher.touch(QStringLiteral("/a"));
    EXPECT_EQ(told, QStringList{QStringLiteral("/a")});
}

} // namespace zv::test
