#include "audio/SideRecording.h"
#include "audio/DictationRecorderFiles.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Scheduler.h"
#include "platform/audiofile/sim/SimAudioFiles.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace zv {

namespace detail_SideRecordingTest {

QByteArray pcm(std::initializer_list<int> samples) {
    QByteArray out;
    for (int v : samples) {
        const auto s = static_cast<std::int16_t>(v);
        out.append(char(s & 0xff)).append(char((s >> 8) & 0xff));
    }
    return out;
}

// A sparse file of `bytes` whose modification time lies `age` before the test's wall clock.
void makeFile(const QString& path, std::int64_t bytes, std::chrono::seconds age) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
    const auto when = Scheduler::current().wallNow() - age;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    struct timespec times[2] = {{secs, 0}, {secs, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.constData(), times, 0), 0);
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

constexpr std::int64_t GiB = 1LL << 30;

} // namespace detail_SideRecordingTest

class SideRecordingTest : public ::testing::Test {
protected:
    std::shared_ptr<DispatchQueue> io = DispatchQueue::create(QString::fromLatin1(kAudioIoQueueLabel));
    std::shared_ptr<sim::SimAudioFiles> simFiles = std::make_shared<sim::SimAudioFiles>();
    ApplicationPaths paths{QStringLiteral("at.qelto.zelvan.zodi")};
    QString folder() const { return paths.applicationSupport() + QStringLiteral("/audio-raw"); }
};

TEST_F(SideRecordingTest, FileNameUsesTheDictationIdOnlyInUuidForm) {
    const QString stamped = QStringLiteral("raw-20260101-010000000.wav"); // 00:00 UTC in Berlin
    struct Case {
        std::optional<QString> name;
        QString file;
    };
    const Case cases[] = {
        {QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
         QStringLiteral("raw-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.wav")},
        {std::nullopt, stamped},
        {QString(), stamped},
        {QStringLiteral("../../escape"), stamped},
        {QStringLiteral("a/b"), stamped},
    };
    for (const Case& c : cases) {
        auto recording = SideRecording::create(io, simFiles, paths, c.name);
        ASSERT_TRUE(recording);
        EXPECT_EQ(recording->path(), folder() + QLatin1Char('/') + c.file);
    }
    test::scheduler().settle();
    EXPECT_EQ(detail_SideRecordingTest::modeOf(folder()), 0700u);
}

TEST_F(SideRecordingTest, WaveHoldsTheRawSamplesInWriteOrder) {
    namespace d = detail_SideRecordingTest;
    auto recording = SideRecording::create(io, makeAudioFiles(PlatformChoice::Real), paths,
                                           QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    ASSERT_TRUE(recording);
    // Written before the open has run: queued behind it, so still in the file.
    recording->write(d::pcm({1, -1, 32767}));
    recording->write(QByteArray(1, '\x05'));                  // one byte: ignored
    recording->write(d::pcm({-32768, 12345}).append('\x09')); // five bytes: two samples
    recording->close();
    recording->write(d::pcm({7, 7})); // after close: ignored
    test::scheduler().settle();
    QFile file(recording->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 44 + 10);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("WAVE"));
    EXPECT_EQ(bytes.mid(44), d::pcm({1, -1, 32767, -32768, 12345}));
    EXPECT_EQ(d::modeOf(recording->path()), 0600u);
}

TEST_F(SideRecordingTest, FailuresAreLoggedAndLaterBlocksStillTried) {
    simFiles->setOpenFailure(AudioFileError{-13, QStringLiteral("Permission denied")});
    auto refused = SideRecording::create(io, simFiles, paths);
    refused->write(detail_SideRecordingTest::pcm({1, 2}));
    test::scheduler().settle();
    EXPECT_TRUE(test::logs().contains(
        QStringLiteral("RawDump"),
        QStringLiteral("Roh-Nebenaufnahme konnte nicht geöffnet werden: Permission denied")));

    simFiles->setOpenFailure(std::nullopt);
    simFiles->setWriteLimit(2, AudioFileError{-28, QStringLiteral("No space left on device")});
    auto full =
        SideRecording::create(io, simFiles, paths, QStringLiteral("0F0E6B8C-6C1B-4E70-9C55-2B8F1B1C9A11"));
    full->write(detail_SideRecordingTest::pcm({1, 2, 3}));
    full->write(detail_SideRecordingTest::pcm({4, 5, 6}));
    full->write(detail_SideRecordingTest::pcm({7}));
    full.reset(); // going away without close still closes the file
    test::scheduler().settle();
    int lines = 0;
    for (const auto& line : test::logs().lines())
        lines += line.message.contains(QStringLiteral("Roh-Write fehlgeschlagen: No space left on device"));
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(simFiles->openWriters(), 0);
}

TEST_F(SideRecordingTest, PruningRemovesOldFilesThenTheOldestUntilTwoGibibytesRemain) {
    namespace d = detail_SideRecordingTest;
    using std::chrono::hours;
    const QString dir = *SideRecording::directory(paths);
    d::makeFile(dir + QStringLiteral("/raw-old.wav"), 3 * d::GiB,
                hours(24 * 7 + 1)); // aged out, does not count
    d::makeFile(dir + QStringLiteral("/raw-a.wav"), d::GiB, hours(72));
    d::makeFile(dir + QStringLiteral("/raw-b.wav"), d::GiB, hours(48));
    d::makeFile(dir + QStringLiteral("/raw-c.wav"), d::GiB, hours(24));
    d::makeFile(dir + QStringLiteral("/raw-d.wav"), 1, hours(1));
    d::makeFile(dir + QStringLiteral("/UPPER.WAV"), 4 * d::GiB,
                hours(24 * 30)); // not ours: neither aged nor counted
    d::makeFile(dir + QStringLiteral("/.hidden.wav"), d::GiB, hours(24 * 30));
    d::makeFile(dir + QStringLiteral("/notes.txt"), 10, hours(24 * 30));
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.wav")));

    SideRecording::prune(dir);
    // 3 GiB + 1 byte of recent files: the two oldest go, one alone would leave 2 GiB + 1 byte.
    EXPECT_EQ(d::namesIn(dir), (QStringList{QStringLiteral(".hidden.wav"), QStringLiteral("UPPER.WAV"),
                                            QStringLiteral("folder.wav"), QStringLiteral("notes.txt"),
                                            QStringLiteral("raw-c.wav"), QStringLiteral("raw-d.wav")}));
}

TEST_F(SideRecordingTest, PruningKeepsExactlyTwoGibibytes) {
    namespace d = detail_SideRecordingTest;
    const QString dir = *SideRecording::directory(paths);
    d::makeFile(dir + QStringLiteral("/raw-a.wav"), d::GiB, std::chrono::hours(24 * 7 - 1));
    d::makeFile(dir + QStringLiteral("/raw-b.wav"), d::GiB, std::chrono::hours(2));
    SideRecording::prune(dir);
    EXPECT_EQ(d::namesIn(dir), (QStringList{QStringLiteral("raw-a.wav"), QStringLiteral("raw-b.wav")}));
}

TEST_F(SideRecordingTest, OpeningAndTheStartUpSweepPruneOnTheFileQueue) {
    namespace d = detail_SideRecordingTest;
    SideRecording::sweep(io, paths);
    test::scheduler().settle();
    EXPECT_FALSE(QFileInfo::exists(folder())) << "the sweep never creates the folder";

    const QString dir = *SideRecording::directory(paths);
    d::makeFile(dir + QStringLiteral("/raw-stale.wav"), 10, std::chrono::hours(24 * 8));
    // The queue is held busy until the check, so the prune cannot have run there yet.
    std::promise<void> release;
    io->async([held = release.get_future().share()] { held.wait(); });
    SideRecording::sweep(io, paths);
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/raw-stale.wav")))
        << "pruning runs on the queue, not the caller";
    release.set_value();
    test::scheduler().settle();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/raw-stale.wav")));

    d::makeFile(dir + QStringLiteral("/raw-stale2.wav"), 10, std::chrono::hours(24 * 8));
    auto recording = SideRecording::create(io, simFiles, paths);
    test::scheduler().settle();
    EXPECT_EQ(d::namesIn(dir), QStringList{QFileInfo(recording->path()).fileName()});
}

} // namespace zv
