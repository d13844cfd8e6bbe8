#include "audio/DictationRecorder.h"
#include "audio/DictationRecorderFiles.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"
#include "platform/audiofile/sim/SimAudioFiles.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace std::chrono_literals;

namespace zv {

namespace detail_DictationRecorderTest {

// `frames` samples of signed 16-bit little-endian PCM counting up from `first`.
QByteArray pcm(int frames, int first = 0) {
    QByteArray out(frames * 2, Qt::Uninitialized);
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<std::int16_t>(first + i);
        out[2 * i] = char(s & 0xff);
        out[2 * i + 1] = char((s >> 8) & 0xff);
    }
    return out;
}

std::vector<float> readAll(AudioFiles& files, const QString& path) {
    auto reader = files.openForReading(path);
    if (!reader)
        return {};
    std::vector<float> out(static_cast<std::size_t>((*reader)->length()));
    (void)(*reader)->read(out.data(), (*reader)->length());
    return out;
}

void touch(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("{}");
}

} // namespace detail_DictationRecorderTest

class DictationRecorderTest : public ::testing::Test {
protected:
    std::shared_ptr<DispatchQueue> io = DispatchQueue::create(QString::fromLatin1(kAudioIoQueueLabel));
    std::shared_ptr<sim::SimAudioFiles> files = std::make_shared<sim::SimAudioFiles>();
    QString folder = test::makeTempDir(QStringLiteral("captures"));
    QString path = newCaptureURL(folder, QStringLiteral("zv-cap-"), 42);
    std::atomic<int> failures{0};

    std::unique_ptr<DictationRecorder> makeRecorder() {
        auto recorder = std::make_unique<DictationRecorder>(io, files);
        QObject::connect(recorder.get(), &DictationRecorder::failed, [this] {
            EXPECT_TRUE(io->isCurrent());
            ++failures;
        });
        return recorder;
    }
    // Writes `seconds` of audio in 0.1 s blocks.
    static void writeSeconds(DictationRecorder& recorder, double seconds) {
        for (int i = 0; i < int(std::lround(seconds * 10)); ++i)
            recorder.write(detail_DictationRecorderTest::pcm(1600));
    }
    // Holds the file queue until the returned latch is released.
    std::shared_ptr<Latch> blockQueue() {
        auto gate = std::make_shared<Latch>();
        io->post([gate] { Scheduler::current().wait(*gate, 1h); });
        return gate;
    }
};

TEST_F(DictationRecorderTest, CaptureNameCarriesTheUserOnlyWhenAsked) {
    const QString base = QFileInfo(path).fileName();
    EXPECT_TRUE(base.startsWith(QStringLiteral("zv-cap-u42-")));
    EXPECT_TRUE(base.endsWith(QStringLiteral(".m4a")));
    EXPECT_EQ(base.size(), QStringLiteral("zv-cap-u42-").size() + 36 + 4);
    EXPECT_FALSE(QFileInfo(newCaptureURL(folder, QStringLiteral("p-"), 42, true))
                     .fileName()
                     .contains(QLatin1Char('u')));
    EXPECT_FALSE(QFileInfo(newCaptureURL(folder, QStringLiteral("p-"), 0))
                     .fileName()
                     .startsWith(QStringLiteral("p-u")));
    EXPECT_EQ(recordingSideFile(QStringLiteral("/a/b.c/take.m4a")), QStringLiteral("/a/b.c/take.json"));
}

TEST_F(DictationRecorderTest, WritesSamplesAsFloatAndIgnoresAnOddLastByte) {
    auto recorder = makeRecorder();
    recorder->open(path);
    recorder->write(detail_DictationRecorderTest::pcm(2, -32768).append('\x7f')); // 5 bytes: 2 frames
    recorder->write(QByteArray(1, '\x01'));                                       // dropped
    recorder->write(detail_DictationRecorderTest::pcm(2, 32766));
    EXPECT_EQ(recorder->state().enqueuedFrames, 4);
    recorder->close();
    test::scheduler().settle();
    EXPECT_EQ(detail_DictationRecorderTest::readAll(*files, path),
              (std::vector<float>{-1.0f, -32767 / 32768.0f, 32766 / 32768.0f, 32767 / 32768.0f}));
    EXPECT_EQ(files->settingsOf(path), DictationRecorder::outputSettings());
    EXPECT_FALSE(recorder->state().opened);
}

TEST_F(DictationRecorderTest, CloseKeepingDecidesByWrittenLength) {
    namespace d = detail_DictationRecorderTest;
    struct Case {
        double seconds;
        bool kept;
    };
    for (const Case c : {Case{1.9, false}, Case{2.0, true}}) {
        SCOPED_TRACE(c.seconds);
        const QString take = newCaptureURL(folder, QStringLiteral("t-"), std::nullopt);
        auto recorder = makeRecorder();
        recorder->open(take);
        writeSeconds(*recorder, c.seconds);
        d::touch(recordingSideFile(take));
        std::optional<std::optional<QString>> answer;
        recorder->closeKeeping(2.0, [&](std::optional<QString> url) { answer = url; });
        EXPECT_EQ(recorder->tempURL(), std::nullopt);
        test::scheduler().settle();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.kept ? std::optional(take) : std::nullopt);
        EXPECT_EQ(QFileInfo::exists(take), c.kept);
        EXPECT_EQ(QFileInfo::exists(recordingSideFile(take)), c.kept);
        // A discard after the keep decision no longer touches the file.
        recorder->discard();
        test::scheduler().settle();
        EXPECT_EQ(QFileInfo::exists(take), c.kept);
    }
}

TEST_F(DictationRecorderTest, DiscardRemovesTheFileAndItsSideFile) {
    auto recorder = makeRecorder();
    recorder->open(path);
    writeSeconds(*recorder, 3);
    detail_DictationRecorderTest::touch(recordingSideFile(path));
    recorder->discard();
    EXPECT_EQ(recorder->tempURL(), std::nullopt);
    recorder->write(detail_DictationRecorderTest::pcm(1600)); // after the close: dropped
    test::scheduler().settle();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(recordingSideFile(path)));
    EXPECT_EQ(files->openWriters(), 0);
    EXPECT_EQ(failures, 0);
}

TEST_F(DictationRecorderTest, UnwritablePathFailsOnceAndDropsEveryBlock) {
    auto recorder = makeRecorder();
    recorder->open(folder + QStringLiteral("/missing/take.m4a"));
    writeSeconds(*recorder, 0.5);
    test::scheduler().settle();
    const auto state = recorder->state();
    EXPECT_FALSE(state.opened);
    EXPECT_TRUE(state.failed);
    EXPECT_EQ(state.failedAtFrames, 0);
    EXPECT_EQ(state.enqueuedFrames, 8000);
    EXPECT_EQ(failures, 1);
    int lines = 0;
    for (const auto& line : test::logs().lines())
        lines += line.message.contains(QStringLiteral("Audiodatei konnte nicht geöffnet werden: "));
    EXPECT_EQ(lines, 1);
}

TEST_F(DictationRecorderTest, FullDiskReportsTheFirstWriteErrorOnceAndTheKeepDecisionUsesWrittenAudio) {
    files->setWriteLimit(16000, AudioFileError{-28, QStringLiteral("No space left on device")});
    auto recorder = makeRecorder();
    recorder->open(path);
    writeSeconds(*recorder, 2.5);
    std::optional<std::optional<QString>> answer;
    recorder->closeKeeping(2.0, [&](std::optional<QString> url) { answer = url; });
    test::scheduler().settle();
    EXPECT_EQ(recorder->state().enqueuedFrames, 40000);
    EXPECT_EQ(recorder->state().failedAtFrames, 16000);
    EXPECT_EQ(failures, 1);
    int lines = 0;
    for (const auto& line : test::logs().lines())
        lines += line.message.contains(QStringLiteral("Audio-Write fehlgeschlagen: No space left on device"));
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(
        test::logs().containsAnywhere(QStringLiteral("audio.recording_write_failed code=-28 written_s=1.0")));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt) << "2.5 s enqueued, 1.0 s written";
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(DictationRecorderTest, CloseForQuitWaitsForTheCloseWithinItsBudget) {
    auto recorder = makeRecorder();
    recorder->open(path);
    writeSeconds(*recorder, 1);
    recorder->closeForQuit(1500ms);
    EXPECT_EQ(recorder->tempURL(), std::nullopt);
    EXPECT_EQ(files->openWriters(), 0);
    EXPECT_EQ(detail_DictationRecorderTest::readAll(*files, path).size(), 16000u);
    EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("Mitschnitt-Abschluss")));
}

TEST_F(DictationRecorderTest, CloseForQuitGivesUpAfterItsBudgetAndTheFileIsFinishedLater) {
    auto recorder = makeRecorder();
    recorder->open(path);
    writeSeconds(*recorder, 1);
    test::scheduler().settle();
    auto gate = blockQueue();
    recorder->closeForQuit(1500ms);
    EXPECT_TRUE(test::logs().contains(
        QStringLiteral("AudioRecorder"),
        QStringLiteral(
            "Mitschnitt-Abschluss beim Beenden nicht innerhalb 1.500000 s fertig – Datei bleibt ggf. "
            "unvollständig.")));
    EXPECT_EQ(recorder->tempURL(), std::nullopt);
    EXPECT_EQ(files->openWriters(), 1);
    gate->countDown();
    test::scheduler().settle();
    EXPECT_EQ(files->openWriters(), 0);
    EXPECT_TRUE(QFileInfo::exists(path)) << "the file stays where it is";
}

TEST_F(DictationRecorderTest, DroppingTheRecorderFinalisesItsFileAfterPendingWrites) {
    auto gate = blockQueue();
    {
        auto recorder = makeRecorder();
        recorder->open(path);
        writeSeconds(*recorder, 0.7);
    }
    gate->countDown();
    test::scheduler().settle();
    EXPECT_EQ(files->openWriters(), 0);
    EXPECT_EQ(detail_DictationRecorderTest::readAll(*files, path).size(), 11200u);
}

TEST_F(DictationRecorderTest, ADroppedRecordersM4aReadsBackAsAacOfTheWrittenLength) {
    auto recorder = std::make_unique<DictationRecorder>(io, makeAudioFiles(PlatformChoice::Real));
    recorder->open(path);
    for (int i = 0; i < 13; ++i) // 1.3 s of a 250 Hz tone in 0.1 s blocks
        recorder->write([&] {
            QByteArray block(3200, Qt::Uninitialized);
            for (int n = 0; n < 1600; ++n) {
                const auto s =
                    static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 250 * (i * 1600 + n) / 16000.0));
                block[2 * n] = char(s & 0xff);
                block[2 * n + 1] = char((s >> 8) & 0xff);
            }
            return block;
        }());
    recorder.reset();
    test::scheduler().settle();

    AVFormatContext* format = nullptr;
    ASSERT_GE(avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    const AVStream* stream = format->streams[0];
    EXPECT_EQ(stream->codecpar->codec_id, AV_CODEC_ID_AAC);
    EXPECT_EQ(stream->codecpar->sample_rate, 16000);
    EXPECT_EQ(stream->codecpar->ch_layout.nb_channels, 1);
    avformat_close_input(&format);
    // The length as the app reads it: libavformat's own count keeps the encoder's priming.
    auto files = makeAudioFiles(PlatformChoice::Real);
    EXPECT_EQ(probeAudioFile(*files, path).value_or(AudioFileProbe{}).frames, 20800);
}

} // namespace zv
