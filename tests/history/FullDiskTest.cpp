// A dictation finished while the disk is full: its recording and its history entry cannot be
// written. Neither is lost: the audio is held in memory and the entry in the history store, the
// failure is told as it is, and both are written once the disk has room again, so the next start
// finds the entry with its audio. On a small private file system (tmpfs) that the test fills.

#include "audio/DictationRecorder.h"
#include "audio/HeldRecordings.h"
#include "foundation/AtomicFile.h"
#include "foundation/DispatchQueue.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "platform/audiofile/AudioFile.h"
#include "stores/SettingsStore.h"
#include "support/HistoryStoreProbe.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace zv {

namespace detail_FullDiskTest {

using namespace std::chrono_literals;

// A private tmpfs of `bytes` at a folder of the sandbox, which the test fills and frees.
struct SmallDisk {
    QString root = test::makeTempDir(QStringLiteral("disk"));
    bool mounted = false;

    explicit SmallDisk(qint64 bytes) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        mounted = ::mount("tmpfs", QFile::encodeName(root).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            ::umount2(QFile::encodeName(root).constData(), MNT_DETACH);
    }
    // Takes every byte left, down to the last one.
    void fill() {
        QFile filler(root + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        for (qint64 block = 1 << 16; block > 0; block /= 2) {
            const QByteArray bytes(block, 'x');
            while (filler.write(bytes) == block) {
            }
        }
    }
    void free() { ASSERT_TRUE(QFile::remove(root + QStringLiteral("/filler"))); }
};

// `seconds` of a 440 Hz tone as 16-bit mono samples at 16 kHz.
QByteArray tone(double seconds) {
    const int frames = int(seconds * DictationRecorder::kSampleRate);
    QByteArray out(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        const auto s = std::int16_t(8000 * std::sin(2 * M_PI * 440 * i / DictationRecorder::kSampleRate));
        out[2 * i] = char(s & 0xff);
        out[2 * i + 1] = char((s >> 8) & 0xff);
    }
    return out;
}

struct Fixture {
    SmallDisk disk{qint64(4) << 20};
    QString support = disk.root + QStringLiteral("/support");
    // Another disk: the runtime folder.
    QString runtime = test::makeTempDir(QStringLiteral("runtime"));
    std::shared_ptr<AudioFiles> files = makeAudioFiles(PlatformChoice::Real);
    std::shared_ptr<DispatchQueue> io =
        DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
    std::shared_ptr<HeldRecordings> held = std::make_shared<HeldRecordings>(files);
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(
        test::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/d.json"));
    std::unique_ptr<SettingsStore> settings = std::make_unique<SettingsStore>(*defaults);
    std::unique_ptr<HistoryStore> store;

    void start() {
        store.reset();
        QDir().mkpath(support);
        HistoryStore::Setup setup;
        setup.databaseFile = support + QStringLiteral("/history.sqlite");
        setup.folders = {support, QStringLiteral("at.qelto.test"), std::nullopt, runtime};
        setup.ioQueue = io;
        setup.audioFiles = files;
        setup.defaults = defaults;
        setup.busyTimeoutMs = 0;
        setup.heldRecordings = held;
        store = std::make_unique<HistoryStore>(std::move(setup));
        store->configure(settings.get(), nullptr);
        test::scheduler().settle();
    }
    ~Fixture() { store.reset(); }

    // A dictation finished on the full disk: its recording and its entry are held.
    HistoryStore::DictationInput dictateOnTheFullDisk() {
        disk.fill();
        const QString capture = store->audioStore().makeCaptureURL(std::nullopt);
        DictationRecorder recorder(io, files, held);
        recorder.open(capture);
        const QByteArray audio = tone(3);
        for (qsizetype at = 0; at < audio.size(); at += 3200)
            recorder.write(audio.mid(at, 3200));
        std::optional<std::optional<QString>> kept;
        recorder.closeKeeping(2.0, [&](std::optional<QString> path) { kept = path; });
        EXPECT_TRUE(test::scheduler().pumpUntil([&] { return kept.has_value(); }));
        EXPECT_TRUE(held->holds(capture));
        HistoryStore::DictationInput in;
        in.rawText = in.finalText = QStringLiteral("Befund ohne Auffälligkeiten");
        in.durationSeconds = 3;
        in.sourceRecording = capture;
        in.createdAt = Scheduler::current().clock().wall();
        std::optional<bool> stored;
        store->recordDictation(in, [&](bool ok) { stored = ok; });
        EXPECT_TRUE(
            test::scheduler().pumpUntil([&] { return stored.has_value() && store->pendingWrites() == 0; }));
        EXPECT_EQ(test::HistoryStoreProbe::heldEntries(*store), 1);
        return in;
    }
    // The recordings the next start's scan offers, their files aged past the scan's wait.
    std::vector<AudioFileStore::RecoveryCandidate> offered() {
        const timespec old[2] = {
            {0, UTIME_OMIT},
            {std::chrono::duration_cast<std::chrono::seconds>(
                 (Scheduler::current().clock().wall() - std::chrono::minutes(1)).time_since_epoch())
                 .count(),
             0}};
        for (const QString& folder : store->audioStore().captureDirectories())
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
                ::utimensat(AT_FDCWD, QFile::encodeName(file.filePath()).constData(), old,
                            AT_SYMLINK_NOFOLLOW);
        AudioFileStore* files = &store->audioStore();
        return io->sync([files] { return files->scanForRecovery(std::nullopt).candidates; })
            .value_or(std::vector<AudioFileStore::RecoveryCandidate>{});
    }
};

#define ZV_REQUIRE_SMALL_DISK(f)                                                                             \
    do {                                                                                                     \
        if (!(f).disk.mounted) {                                                                             \
            if (qgetenv("CI") == "true")                                                                     \
                FAIL() << "no private tmpfs although CI=true (the tests run as root there)";                 \
            GTEST_SKIP() << "needs to mount a private tmpfs (root)";                                         \
        }                                                                                                    \
    } while (0)

} // namespace detail_FullDiskTest

// The user frees space and quits before the next try: the quit writes what is held, and the next
// start finds the entry with its audio.
TEST(FullDisk, AQuitAfterTheRoomCameBackWritesWhatIsHeld) {
    using namespace detail_FullDiskTest;
    Fixture f;
    ZV_REQUIRE_SMALL_DISK(f);
    f.start();
    const auto in = f.dictateOnTheFullDisk();
    const QString id = *f.store->audioStore().dictationID(*in.sourceRecording);
    f.disk.free();

    f.store->writeHeldAtQuit();
    EXPECT_EQ(f.held->count(), 0);
    EXPECT_TRUE(test::logs().containsAnywhere(
        QStringLiteral("1 gehaltene Diktate beim Beenden in den Verlauf geschrieben")));
    f.start();
    EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("nicht in den Verlauf geschrieben")));
    ASSERT_EQ(f.store->recent().size(), 1u);
    EXPECT_EQ(f.store->recent()[0]->record().id, id);
    EXPECT_EQ(f.store->recent()[0]->record().finalText, in.finalText);
    const auto probe =
        probeAudioFile(*f.files, f.support + QStringLiteral("/audio/") + id + QStringLiteral(".m4a"));
    ASSERT_TRUE(probe);
    EXPECT_GE(probe->frames, 3 * DictationRecorder::kSampleRate - 1600);
    EXPECT_TRUE(f.offered().empty());
}

// Still no room at quit: the recording goes to the runtime folder with the entry's text beside it,
// and the next start offers it for recovery with that text.
TEST(FullDisk, AQuitWithoutRoomLeavesTheRecordingForTheRecoveryList) {
    using namespace detail_FullDiskTest;
    Fixture f;
    ZV_REQUIRE_SMALL_DISK(f);
    f.start();
    const auto in = f.dictateOnTheFullDisk();

    f.store->writeHeldAtQuit();
    EXPECT_EQ(f.held->count(), 0);
    EXPECT_TRUE(test::logs().containsAnywhere(
        QStringLiteral("stehen beim nächsten Start zur Wiederherstellung bereit")));
    f.start();
    const auto offered = f.offered();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(offered[0].url.startsWith(f.runtime + QLatin1Char('/'))) << offered[0].url.toStdString();
    EXPECT_EQ(f.store->audioStore().dictationID(offered[0].url),
              f.store->audioStore().dictationID(*in.sourceRecording));
    AudioFileStore* files = &f.store->audioStore();
    const auto context = f.io->sync([files, url = offered[0].url] { return files->readRescueContext(url); });
    ASSERT_TRUE(context && *context);
    EXPECT_EQ((*context)->partial, in.finalText);
    EXPECT_GE(offered[0].estimatedSeconds, 2.9);
}

// Room is noticed when another write succeeds, not only at the next try.
TEST(FullDisk, AWriteThatSucceedsElsewhereWritesWhatIsHeld) {
    using namespace detail_FullDiskTest;
    Fixture f;
    ZV_REQUIRE_SMALL_DISK(f);
    f.start();
    f.dictateOnTheFullDisk();
    f.disk.free();
    ASSERT_TRUE(writeFileAtomically(f.support + QStringLiteral("/state.json"), "{}"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        return test::HistoryStoreProbe::heldEntries(*f.store) == 0 && f.store->pendingWrites() == 0;
    }));
    EXPECT_EQ(f.held->count(), 0);
    EXPECT_EQ(f.store->recent().size(), 1u);
}

TEST(FullDisk, TheDictationsAudioAndEntryAreHeldAndWrittenOnceThereIsRoom) {
    using namespace detail_FullDiskTest;
    Fixture f;
    ZV_REQUIRE_SMALL_DISK(f);
    f.start();
    QSignalSpy heldSignals(f.store.get(), &HistoryStore::entryHeld);
    f.disk.fill();

    // The dictation: three seconds recorded into a capture on the full disk.
    const QString capture = f.store->audioStore().makeCaptureURL(std::nullopt);
    const QString id = *f.store->audioStore().dictationID(capture);
    DictationRecorder recorder(f.io, f.files, f.held);
    recorder.open(capture);
    const QByteArray audio = tone(3);
    for (qsizetype at = 0; at < audio.size(); at += 3200)
        recorder.write(audio.mid(at, 3200));
    std::optional<std::optional<QString>> kept;
    recorder.closeKeeping(2.0, [&](std::optional<QString> path) { kept = path; });
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return kept.has_value(); }));
    EXPECT_TRUE(recorder.state().failed);
    EXPECT_EQ(*kept, capture);
    EXPECT_TRUE(f.held->holds(capture));
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("3.0 s im Speicher gehalten")));

    // Its entry: the database refuses it, the store holds it and says so.
    HistoryStore::DictationInput in;
    in.rawText = in.finalText = QStringLiteral("Befund ohne Auffälligkeiten");
    in.durationSeconds = 3;
    in.sourceRecording = capture;
    in.createdAt = Scheduler::current().clock().wall();
    std::optional<bool> stored;
    f.store->recordDictation(in, [&](bool ok) { stored = ok; });
    ASSERT_TRUE(
        test::scheduler().pumpUntil([&] { return stored.has_value() && f.store->pendingWrites() == 0; }));
    EXPECT_EQ(test::HistoryStoreProbe::heldEntries(*f.store), 1);
    EXPECT_EQ(heldSignals.count(), 1);
    EXPECT_TRUE(f.store->hasPendingWork());
    EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("Wiederherstellungsquelle bleibt erhalten")));

    // Still no room at the next try: both stay held, nothing is told twice.
    test::scheduler().advance(HistoryStore::kHeldRetryInterval);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return f.store->pendingWrites() == 0; }));
    EXPECT_EQ(test::HistoryStoreProbe::heldEntries(*f.store), 1);
    EXPECT_TRUE(f.held->holds(capture));
    EXPECT_EQ(heldSignals.count(), 1);

    // Room again: the next try writes the audio and the entry with its kept copy.
    f.disk.free();
    test::scheduler().advance(HistoryStore::kHeldRetryInterval);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        return f.store->pendingWrites() == 0 && test::HistoryStoreProbe::heldEntries(*f.store) == 0;
    }));
    EXPECT_EQ(f.held->count(), 0);
    EXPECT_FALSE(f.store->hasPendingWork());
    ASSERT_EQ(f.store->recent().size(), 1u);
    EXPECT_EQ(f.store->recent()[0]->record().finalText, in.finalText);
    EXPECT_EQ(f.store->storageIssue(), std::nullopt);
    const QString keptCopy = f.support + QStringLiteral("/audio/") + id + QStringLiteral(".m4a");
    const auto probe = probeAudioFile(*f.files, keptCopy);
    ASSERT_TRUE(probe);
    EXPECT_GE(probe->frames, 3 * DictationRecorder::kSampleRate - 1600);

    // The next start finds the entry and its audio.
    f.start();
    ASSERT_EQ(f.store->recent().size(), 1u);
    EXPECT_EQ(f.store->recent()[0]->record().id, id);
    EXPECT_EQ(f.store->recent()[0]->record().audioURL, id + QStringLiteral(".m4a"));
}

} // namespace zv
