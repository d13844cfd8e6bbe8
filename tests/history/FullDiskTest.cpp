// A dictation finished while the disk is full: its recording and its history entry cannot be
// written. Neither is lost: the audio is held in memory and the entry in the history store, the
// failure is told as it is, and both are written once the disk has room again, so the next start
// finds the entry with its audio. On a small private file system (tmpfs) that the test fills.

#include "audio/DictationRecorder.h"
#include "audio/HeldRecordings.h"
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
#include <sys/mount.h>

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
        setup.folders = {support, QStringLiteral("at.qelto.test"), std::nullopt, test::makeTempDir()};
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
};

} // namespace detail_FullDiskTest

TEST(FullDisk, TheDictationsAudioAndEntryAreHeldAndWrittenOnceThereIsRoom) {
    using namespace detail_FullDiskTest;
    Fixture f;
    if (!f.disk.mounted) {
        if (qgetenv("CI") == "true")
            FAIL() << "no private tmpfs although CI=true (the tests run as root there)";
        GTEST_SKIP() << "needs to mount a private tmpfs (root)";
    }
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
