#include "history/AudioFileStore.h"

#include "platform/audiofile/AudioFile.h"
#include "support/AudioFileStoreProbe.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const captureWriter;
} // namespace zv::paths

namespace zv {

namespace detail_AudioFileStoreTest {

struct Fixture {
    Fixture() {
        support = test::makeTempDir(QStringLiteral("support"));
        legacy = test::makeTempDir(QStringLiteral("legacy"));
        queue = DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
        files = makeAudioFiles(PlatformChoice::Real);
        store = std::make_unique<AudioFileStore>(
            AudioFileStore::Folders{support, QStringLiteral("at.qelto.test"), legacy, test::makeTempDir()},
            queue, files);
        QObject::connect(store.get(), &AudioFileStore::telemetryCounted,
                         [this](const QString& counter) { counted << counter; });
    }
    template <class F> auto onQueue(F fn) {
        return *queue->sync([&] { return fn(*store); });
    }

    // A real AAC recording of `frames` frames (0: a valid header and no audio).
    void writeM4a(const QString& path, int frames) {
        auto writer = files->createForWriting(path, AudioFileSettings{});
        ASSERT_TRUE(writer);
        std::vector<float> samples(std::size_t(frames), 0.25f);
        if (frames > 0) {
            ASSERT_TRUE((*writer)->write(samples.data(), frames));
        }
    }
    static void writeBytes(const QString& path, int size) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'j'));
    }
    // Sets the modification time to `age` before the test clock's now.
    static void age(const QString& path, std::chrono::milliseconds age) {
        const auto now = Scheduler::current().clock().wall().time_since_epoch();
        const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(now - age);
        timespec times[2];
        for (auto& t : times) {
            t.tv_sec = at.count() / 1'000'000'000;
            t.tv_nsec = at.count() % 1'000'000'000;
        }
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    QString support, legacy;
    std::shared_ptr<DispatchQueue> queue;
    std::shared_ptr<AudioFiles> files;
    std::unique_ptr<AudioFileStore> store;
    QStringList counted;
};

} // namespace detail_AudioFileStoreTest

TEST(AudioFileStore, CaptureNamesCarryTheUserTagAndTheDictationID) {
    using namespace detail_AudioFileStoreTest;
    Fixture f;
    auto& s = *f.store;
    const QString tagged = s.makeCaptureURL(42);
    EXPECT_TRUE(tagged.startsWith(f.support + QStringLiteral("/recordings/at.qelto.test-rec-u42-")));
    EXPECT_TRUE(tagged.endsWith(QStringLiteral(".m4a")));
    EXPECT_EQ(s.parseCaptureName(QFileInfo(tagged).fileName()), 42);
    for (std::optional<std::int64_t> id :
         {std::optional<std::int64_t>(), std::optional<std::int64_t>(0), std::optional<std::int64_t>(-3)})
        EXPECT_FALSE(s.parseCaptureName(QFileInfo(s.makeCaptureURL(id)).fileName()));
    const QString prefix = s.tempPrefix();
    const QString uuid = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    for (const QString& name : {prefix + QStringLiteral("u-") + uuid, prefix + QStringLiteral("u42") + uuid,
                                prefix + QStringLiteral("u99999999999999999999-") + uuid})
        EXPECT_FALSE(s.parseCaptureName(name)) << name.toStdString();
    const QString capture = QStringLiteral("/x/") + prefix + QStringLiteral("u7-") + uuid.toLower();
    EXPECT_EQ(s.dictationID(capture + QStringLiteral(".m4a")), uuid);
    EXPECT_EQ(s.dictationID(capture + QStringLiteral(".json")), uuid);
    EXPECT_FALSE(s.dictationID(QStringLiteral("/x/") + uuid + QStringLiteral(".m4a")));
}

// The whole life of one recording on real files: a real AAC capture is copied into a kept file
// (owner-only, no temporary left), the capture and its sidecar go once the entry is written.
TEST(AudioFileStore, FinalizeCopiesARealRecordingAndSettleReleasesTheCapture) {
    using namespace detail_AudioFileStoreTest;
    Fixture f;
    const QString capture = f.store->makeCaptureURL(std::nullopt);
    const QString id = *f.store->dictationID(capture);
    f.writeM4a(capture, 16000);
    RescueContext seed;
    seed.processing.context = QStringLiteral("default");
    f.store->writeRescueContext(capture, std::nullopt,
                                [](RescueContext& c) { c.jobID = QStringLiteral("J"); });
    f.queue->sync([] {});
    EXPECT_FALSE(QFile::exists(AudioFileStore::sidecarURL(capture))); // no seed, no sidecar
    f.store->writeRescueContext(capture, seed, [](RescueContext& c) { c.jobID = QStringLiteral("J"); });
    EXPECT_EQ(f.onQueue([&](AudioFileStore& s) { return s.readRescueContext(capture); })->jobID,
              QStringLiteral("J"));

    const auto kept = f.onQueue([&](AudioFileStore& s) { return s.finalize(capture, id); });
    ASSERT_TRUE(kept && *kept);
    EXPECT_EQ(**kept, id + QStringLiteral(".m4a"));
    const QString keptPath = *test::AudioFileStoreProbe::audioDirectory(*f.store) + QLatin1Char('/') + **kept;
    EXPECT_EQ(QFileInfo(keptPath).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
    EXPECT_EQ(QDir(*test::AudioFileStoreProbe::audioDirectory(*f.store))
                  .entryList(QDir::Files | QDir::Hidden)
                  .size(),
              1);
    const auto probe = probeAudioFile(*f.files, keptPath);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->sampleRate, 16000);
    EXPECT_GE(probe->frames, 16000);

    f.onQueue([&](AudioFileStore& s) { return s.settleCapture(capture, *kept, true), 0; });
    EXPECT_FALSE(QFile::exists(capture));
    EXPECT_FALSE(QFile::exists(AudioFileStore::sidecarURL(capture)));
    EXPECT_EQ(f.onQueue([&](AudioFileStore& s) { return s.playableURL(**kept); }), keptPath);

    // An AAC file with a header and no frames opens but does not count as audio: finalize drops
    // the capture and answers nothing; a missing capture gives nothing either.
    const QString empty = f.store->makeCaptureURL(std::nullopt);
    f.writeM4a(empty, 0);
    EXPECT_FALSE(f.onQueue([&](AudioFileStore& s) { return s.opensAsAudio(empty); }));
    const auto dropped = f.onQueue([&](AudioFileStore& s) { return s.finalize(empty, QStringLiteral("X")); });
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(*dropped);
    EXPECT_FALSE(QFile::exists(empty));
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("finalize verwirft leere Audiodatei.")));
    const QString gone = f.store->makeCaptureURL(std::nullopt);
    const auto none = f.onQueue([&](AudioFileStore& s) { return s.finalize(gone, QStringLiteral("X")); });
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST(AudioFileStore, UnconfirmedEntryKeepsTheCaptureAndAppendCopiesItLater) {
    using namespace detail_AudioFileStoreTest;
    Fixture f;
    const QString capture = f.store->makeCaptureURL(5);
    const QString id = *f.store->dictationID(capture);
    f.writeM4a(capture, 8000);
    const auto kept = f.onQueue([&](AudioFileStore& s) { return s.finalize(capture, id); });
    f.onQueue([&](AudioFileStore& s) { return s.settleCapture(capture, *kept, false), 0; });
    EXPECT_TRUE(QFile::exists(capture));
    EXPECT_FALSE(
        QFile::exists(*test::AudioFileStoreProbe::audioDirectory(*f.store) + QLatin1Char('/') + **kept));
    // The entry plays from its capture meanwhile.
    EXPECT_EQ(f.onQueue([&](AudioFileStore& s) { return s.playableURL(**kept); }), capture);
    EXPECT_TRUE(f.onQueue([&](AudioFileStore& s) { return s.appendAudioCopy(capture, id); }));
    EXPECT_FALSE(QFile::exists(capture));
    EXPECT_TRUE(
        QFile::exists(*test::AudioFileStoreProbe::audioDirectory(*f.store) + QLatin1Char('/') + **kept));
    EXPECT_TRUE(f.onQueue([&](AudioFileStore& s) { return s.appendAudioCopy(capture, id); }));
}

// The scan on real folders: the 5 s rule, other users' captures, orphan sidecars, links, real
// and empty recordings, and the unreadable mark counted once over two scans.
TEST(AudioFileStore, RecoveryScanSortsOutWhatCanBeTranscribedAgain) {
    using namespace std::chrono_literals;
    using namespace detail_AudioFileStoreTest;
    Fixture f;
    auto& s = *f.store;
    const QString dir = test::AudioFileStoreProbe::temporaryDirectory(s);
    const QString legacyGood =
        f.legacy + QLatin1Char('/') + QFileInfo(s.makeCaptureURL(std::nullopt)).fileName();
    f.writeM4a(legacyGood, 16000);
    Fixture::age(legacyGood, 60000ms);
    const QString good = s.makeCaptureURL(7);
    f.writeM4a(good, 16000);
    Fixture::age(good, 5000ms);
    const QString recent = s.makeCaptureURL(7);
    f.writeM4a(recent, 16000);
    Fixture::age(recent, 4900ms);
    const QString other = s.makeCaptureURL(8);
    f.writeM4a(other, 16000);
    Fixture::age(other, 60000ms);
    const QString otherSidecar = AudioFileStore::sidecarURL(s.makeCaptureURL(8));
    Fixture::writeBytes(otherSidecar, 10);
    const QString orphanSidecar = AudioFileStore::sidecarURL(s.makeCaptureURL(std::nullopt));
    Fixture::writeBytes(orphanSidecar, 10);
    Fixture::writeBytes(AudioFileStore::sidecarURL(good), 10);
    const QString empty = s.makeCaptureURL(std::nullopt);
    f.writeM4a(empty, 0);
    Fixture::age(empty, 60000ms);
    const QString junkBig = s.makeCaptureURL(std::nullopt);
    Fixture::writeBytes(junkBig, 4000);
    Fixture::age(junkBig, 60000ms);
    const QString junkSmall =
        s.makeCaptureURL(std::nullopt).replace(QStringLiteral(".m4a"), QStringLiteral(".tmp"));
    Fixture::writeBytes(junkSmall, 3999);
    Fixture::age(junkSmall, 60000ms);
    const QString link = s.makeCaptureURL(std::nullopt);
    ASSERT_EQ(::symlink(QFile::encodeName(good).constData(), QFile::encodeName(link).constData()), 0);

    const auto scan = f.onQueue([](AudioFileStore& st) { return st.scanForRecovery(7); });
    ASSERT_EQ(scan.candidates.size(), 2u);
    // Newest first by creation time (statx birth time, else modification time), across both folders.
    EXPECT_EQ(scan.candidates[0].url, good);
    EXPECT_EQ(scan.candidates[1].url, legacyGood);
    EXPECT_NEAR(scan.candidates[0].estimatedSeconds, 1.0, 0.1);
    EXPECT_FALSE(scan.candidates[0].overCap);
    EXPECT_TRUE(scan.skippedRecent);
    QStringList unreadable;
    for (const auto& u : scan.unreadable)
        unreadable << u.url;
    unreadable.sort();
    QStringList expected{empty, junkBig, junkSmall};
    expected.sort();
    EXPECT_EQ(unreadable, expected);
    EXPECT_FALSE(QFile::exists(orphanSidecar));
    EXPECT_TRUE(QFile::exists(otherSidecar));
    EXPECT_TRUE(QFile::exists(AudioFileStore::sidecarURL(good)));
    // The 4000-byte junk is marked and counted; the small files are not.
    EXPECT_EQ(f.counted, QStringList{QStringLiteral("audio_recovery_unreadable")});
    char mark = 0;
    EXPECT_EQ(::getxattr(QFile::encodeName(junkBig).constData(), AudioFileStore::kUnreadableMark, &mark, 1),
              1);
    EXPECT_LT(::getxattr(QFile::encodeName(junkSmall).constData(), AudioFileStore::kUnreadableMark, &mark, 1),
              0);

    const auto again = f.onQueue([](AudioFileStore& st) { return st.scanForRecovery(std::nullopt); });
    EXPECT_EQ(f.counted.size(), 1);         // counted once over all scans
    EXPECT_EQ(again.candidates.size(), 1u); // without a user only untagged captures
    EXPECT_EQ(again.candidates[0].url, legacyGood);
}

// A dictation's process killed mid-recording: the capture it leaves reads back up to about its
// last second and the next scan offers it.
TEST(AudioFileStore, ACaptureOfAKilledRecordingReadsBackAndIsOffered) {
    using namespace std::chrono_literals;
    using namespace detail_AudioFileStoreTest;
    Fixture f;
    const QString capture = f.store->makeCaptureURL(std::nullopt);
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QString::fromUtf8(paths::captureWriter), {capture, QStringLiteral("2.5")});
    ASSERT_TRUE(test::scheduler().pumpUntil(
        [&] { return writer.canReadLine() || writer.state() == QProcess::NotRunning; }, 60s));
    bool numeric = false;
    const std::int64_t written = writer.readLine().trimmed().toLongLong(&numeric);
    ASSERT_TRUE(numeric) << "the writer ended early";
    ASSERT_EQ(written, 40000);
    ::kill(pid_t(writer.processId()), SIGKILL);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return writer.state() == QProcess::NotRunning; }, 60s));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);

    // All but the fragment still being collected, at most about a second and the encoder's delay.
    auto reader = f.files->openForReading(capture);
    ASSERT_TRUE(reader) << reader.error().description.toStdString();
    const std::int64_t length = (*reader)->length();
    EXPECT_GE(length, written - 16000 - 3 * 1024);
    EXPECT_LE(length, written);
    std::vector<float> audio(std::size_t(length) + 1000);
    std::int64_t read = 0;
    while (auto got = (*reader)->read(audio.data() + read, 1000)) {
        if (*got == 0)
            break;
        read += *got;
    }
    EXPECT_EQ(read, length);
    double sum = 0;
    for (std::int64_t i = 1000; i < read; ++i)
        sum += double(audio[std::size_t(i)]) * audio[std::size_t(i)];
    EXPECT_NEAR(std::sqrt(sum / double(read - 1000)), 0.5 / std::sqrt(2.0), 0.02);

    Fixture::age(capture, 60000ms);
    const auto scan = f.onQueue([](AudioFileStore& s) { return s.scanForRecovery(std::nullopt); });
    ASSERT_EQ(scan.candidates.size(), 1u);
    EXPECT_EQ(scan.candidates[0].url, capture);
    EXPECT_DOUBLE_EQ(scan.candidates[0].estimatedSeconds, double(length) / 16000);
    EXPECT_TRUE(scan.unreadable.empty());
}

// A wipe is complete only when every folder that exists was listed and emptied.
TEST(AudioFileStore, WipeReportsCaptureStillBeingWrittenAndUnlistableFolders) {
    using namespace std::chrono_literals;
    using namespace detail_AudioFileStoreTest;
    Fixture f;
    auto& s = *f.store;
    const QString fresh = s.makeCaptureURL(std::nullopt);
    Fixture::writeBytes(fresh, 10);
    Fixture::age(fresh, 2000ms);
    const QString kept = *test::AudioFileStoreProbe::audioDirectory(s) + QStringLiteral("/A.m4a");
    Fixture::writeBytes(kept, 10);
    const QString raw = f.support + QStringLiteral("/audio-raw");
    ASSERT_TRUE(QDir().mkpath(raw));
    Fixture::writeBytes(raw + QStringLiteral("/x.wav"), 10);

    EXPECT_FALSE(f.onQueue([](AudioFileStore& st) { return st.wipeAllRecordings(); }));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(raw + QStringLiteral("/x.wav")));
    Fixture::age(fresh, 5000ms);
    EXPECT_TRUE(f.onQueue([](AudioFileStore& st) { return st.wipeAllRecordings(); }));
    EXPECT_FALSE(QFile::exists(fresh));

    // A kept-file folder that cannot be listed (a file where the folder should be).
    ASSERT_TRUE(QDir(*test::AudioFileStoreProbe::audioDirectory(s)).removeRecursively());
    Fixture::writeBytes(*test::AudioFileStoreProbe::audioDirectory(s), 1);
    EXPECT_FALSE(f.onQueue([](AudioFileStore& st) { return st.wipeAllRecordings(); }));
}

TEST(AudioFileStore, ExportRefusesTheRecordingItselfAndReplacesAnExistingFile) {
    using namespace detail_AudioFileStoreTest;
    Fixture f;
    const QString capture = f.store->makeCaptureURL(std::nullopt);
    const QString id = *f.store->dictationID(capture);
    f.writeM4a(capture, 8000);
    const QString name = **f.onQueue([&](AudioFileStore& s) { return s.finalize(capture, id); });
    const QString keptPath = *test::AudioFileStoreProbe::audioDirectory(*f.store) + QLatin1Char('/') + name;
    const QString out = test::makeTempDir();
    const QString link = out + QStringLiteral("/link.m4a");
    const QString hard = out + QStringLiteral("/hard.m4a");
    ASSERT_EQ(::symlink(QFile::encodeName(keptPath).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(keptPath).constData(), QFile::encodeName(hard).constData()), 0);
    for (const QString& target : {keptPath, link, hard})
        EXPECT_FALSE(f.onQueue([&](AudioFileStore& s) { return s.exportCopy(name, target); }))
            << target.toStdString();
    EXPECT_TRUE(
        test::logs().containsAnywhere(QStringLiteral("Export verweigert: Ziel ist die Aufnahme selbst.")));

    const QString existing = out + QStringLiteral("/mine.m4a");
    Fixture::writeBytes(existing, 3);
    EXPECT_TRUE(f.onQueue([&](AudioFileStore& s) { return s.exportCopy(name, existing); }));
    EXPECT_EQ(QFileInfo(existing).size(), QFileInfo(keptPath).size());
    EXPECT_TRUE(QDir(*test::AudioFileStoreProbe::audioDirectory(*f.store))
                    .entryList({QStringLiteral(".export-*")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
    EXPECT_FALSE(
        f.onQueue([&](AudioFileStore& s) { return s.exportCopy(QStringLiteral("NONE.m4a"), existing); }));
}

TEST(RescueContext, DecodingIsStrictAboutRequiredKeysAndTypes) {
    RescueContext c;
    c.processing.context = QStringLiteral("default");
    c.processing.mainLanguage = QStringLiteral("de");
    c.processing.fillerWords = {QStringLiteral("äh")};
    c.processing.punctuationMode = QStringLiteral("keep");
    c.processing.enhancementLevel = EnhancementLevel::compareB;
    const QJsonObject encoded = encodeRescueContext(c);
    EXPECT_EQ(encoded.keys(), QStringList{QStringLiteral("processing")});
    EXPECT_EQ(encoded.value(QStringLiteral("processing")).toObject().size(), 11);
    EXPECT_EQ(decodeRescueContext(encoded), c);

    const auto with = [&](const char* key, const QJsonValue& value, bool inProcessing) {
        QJsonObject o = encoded;
        QJsonObject p = o.value(QStringLiteral("processing")).toObject();
        (inProcessing ? p : o).insert(QString::fromLatin1(key), value);
        if (value.isUndefined())
            (inProcessing ? p : o).remove(QString::fromLatin1(key));
        o.insert(QStringLiteral("processing"), p);
        return decodeRescueContext(o).has_value();
    };
    EXPECT_FALSE(with("fillerWords", QJsonValue::Undefined, true));
    EXPECT_FALSE(with("enhancementLevel", QStringLiteral("compareB"), true));
    EXPECT_FALSE(with("recordingIncomplete", QStringLiteral("yes"), false));
    EXPECT_TRUE(with("partial", QJsonValue::Null, false));
    EXPECT_TRUE(with("future", 1, false));
}

// A recording's sidecar lies in the user's data folder: a pipe or a link to a device in its place
// reads as no rescue context, at once, and a capture beside it is still offered.
TEST(AudioFileStore, ASidecarThatIsNoFileReadsAsNone) {
    using namespace detail_AudioFileStoreTest;
    Fixture f;
    const QString capture = f.store->makeCaptureURL(std::nullopt);
    f.writeM4a(capture, 16000);
    const QString sidecar = AudioFileStore::sidecarURL(capture);
    const std::function<void()> places[] = {
        [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(sidecar).constData(), 0600), 0); },
        [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), sidecar)); },
    };
    for (const auto& place : places) {
        QFile::remove(sidecar);
        place();
        EXPECT_FALSE(f.onQueue([&](AudioFileStore& s) { return s.readRescueContext(capture); }));
        Fixture::age(capture, std::chrono::minutes(1));
        const auto scan = f.onQueue([](AudioFileStore& s) { return s.scanForRecovery(std::nullopt); });
        ASSERT_EQ(scan.candidates.size(), 1u);
        EXPECT_EQ(scan.candidates[0].url, capture);
    }
}

} // namespace zv
