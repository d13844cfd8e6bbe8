#include "platform/audiofile/AudioFile.h"
#include "platform/audiofile/sim/SimAudioFiles.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace zv {

namespace detail_AudioFileTest {

struct Probe {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    std::int64_t frames = -1;
};

// What libavformat itself reports of a file, independent of our reader.
std::optional<Probe> probe(const QString& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<Probe> out;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream* stream = format->streams[index];
            out = Probe{stream->codecpar->codec_id, stream->codecpar->sample_rate,
                        stream->codecpar->ch_layout.nb_channels,
                        av_rescale_q(stream->duration, stream->time_base,
                                     AVRational{1, stream->codecpar->sample_rate})};
        }
    }
    avformat_close_input(&format);
    return out;
}

std::vector<float> sine(double hz, double amplitude, std::int64_t frames, int rate = 16000) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (std::int64_t i = 0; i < frames; ++i)
        out[static_cast<std::size_t>(i)] =
            float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return out;
}

std::vector<float> readAll(AudioFileReader& reader) {
    std::vector<float> out;
    std::vector<float> block(1000 * static_cast<std::size_t>(reader.processingFormat().channels));
    for (;;) {
        auto got = reader.read(block.data(), 1000);
        if (!got || *got == 0)
            break;
        out.insert(out.end(), block.begin(), block.begin() + *got * reader.processingFormat().channels);
    }
    return out;
}

double rms(const float* samples, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += double(samples[i]) * samples[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

int upwardCrossings(const float* samples, std::size_t n) {
    int count = 0;
    for (std::size_t i = 1; i < n; ++i)
        count += samples[i - 1] < 0 && samples[i] >= 0;
    return count;
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace detail_AudioFileTest

TEST(FfmpegAudioFiles, M4aReadsBackAsAacSixteenKilohertzMonoOfTheWrittenLength) {
    namespace d = detail_AudioFileTest;
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString path = test::makeTempDir() + QStringLiteral("/take.m4a");
    const auto signal = d::sine(440, 0.5, 24000 + 333); // not a whole number of AAC frames
    {
        auto writer = files->createForWriting(path, AudioFileSettings{});
        ASSERT_TRUE(writer.has_value()) << writer.error().description.toStdString();
        // Blocks of odd sizes, as the capture delivers them.
        const std::size_t blocks[] = {1, 319, 2048, 5000};
        for (std::size_t offset = 0, i = 0; offset < signal.size(); ++i) {
            const std::size_t n = std::min(blocks[i % 4], signal.size() - offset);
            ASSERT_TRUE((*writer)->write(signal.data() + offset, std::int64_t(n)).has_value());
            offset += n;
        }
    }
    EXPECT_EQ(d::modeOf(path), 0600u);
    const auto probed = d::probe(path);
    ASSERT_TRUE(probed.has_value());
    EXPECT_EQ(probed->codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(probed->sampleRate, 16000);
    EXPECT_EQ(probed->channels, 1);
    // libavformat leaves the encoder's priming in a fragmented file's length; the reader drops it.
    EXPECT_GE(probed->frames, std::int64_t(signal.size()));

    auto reader = files->openForReading(path);
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ((*reader)->processingFormat(), (AudioFileFormat{16000, 1}));
    EXPECT_EQ((*reader)->length(), std::int64_t(signal.size()));
    const auto decoded = d::readAll(**reader);
    ASSERT_EQ(decoded.size(), signal.size());
    // Lossy, but level and pitch survive: one second in the middle holds 440 cycles at -9 dBFS.
    EXPECT_NEAR(d::rms(decoded.data() + 4000, 16000), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(d::upwardCrossings(decoded.data() + 4000, 16000), 440, 2);
    // The samples line up with what was written: the priming is gone, not played first.
    std::vector<float> difference(16000);
    for (std::size_t i = 0; i < difference.size(); ++i)
        difference[i] = decoded[4000 + i] - signal[4000 + i];
    EXPECT_LT(d::rms(difference.data(), difference.size()), 0.05);
}

// An .m4a goes to disk in fragments of about a second, so a writer that never finished (killed,
// out of disk) leaves a file that reads back, exactly as far as its whole fragments reach.
TEST(FfmpegAudioFiles, AnM4aCutOffAnywhereReadsBackAsFarAsItsWholeFragments) {
    namespace d = detail_AudioFileTest;
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString dir = test::makeTempDir();
    const QString path = dir + QStringLiteral("/take.m4a");
    const auto signal = d::sine(440, 0.5, 16000 * 5 + 333);
    {
        auto writer = files->createForWriting(path, AudioFileSettings{});
        ASSERT_TRUE(writer.has_value());
        ASSERT_TRUE((*writer)->write(signal.data(), std::int64_t(signal.size())).has_value());
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    EXPECT_EQ(whole.count("moof"), 5);
    auto full = files->openForReading(path);
    ASSERT_TRUE(full.has_value());
    const auto reference = d::readAll(**full);
    ASSERT_EQ(reference.size(), signal.size());

    std::int64_t previous = 0;
    for (int eighth = 1; eighth <= 8; ++eighth) {
        // The last cut leaves out only the end of the trailing random-access table.
        const qsizetype cut = eighth < 8 ? whole.size() * eighth / 8 : whole.size() - 8;
        const QString cutPath = dir + QStringLiteral("/cut%1.m4a").arg(eighth);
        QFile out(cutPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(whole.left(cut));
        out.close();
        auto reader = files->openForReading(cutPath);
        ASSERT_TRUE(reader.has_value()) << cut;
        const auto audio = d::readAll(**reader);
        EXPECT_EQ(std::int64_t(audio.size()), (*reader)->length()) << cut;
        ASSERT_LE(audio.size(), reference.size());
        EXPECT_TRUE(std::equal(audio.begin(), audio.end(), reference.begin())) << cut;
        EXPECT_GE(std::int64_t(audio.size()), previous) << cut;
        previous = std::int64_t(audio.size());
        if (eighth == 4) {
            EXPECT_GE(audio.size(), 16000u) << "half the file holds more than a second";
            EXPECT_LE(audio.size(), 16000u * 4);
        }
    }
    EXPECT_EQ(previous, std::int64_t(signal.size()));
}

TEST(FfmpegAudioFiles, WaveStoresSixteenBitSamplesExactlyAndSeeksToTheFrame) {
    namespace d = detail_AudioFileTest;
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString path = test::makeTempDir() + QStringLiteral("/raw.wav");
    std::vector<float> samples;
    for (int s : {0, 1, -1, 32767, -32768, 12345, -20000})
        samples.push_back(float(s) / 32768.0f);
    {
        auto writer = files->createForWriting(path, AudioFileSettings{AudioFileType::WavPcm16, 16000, 1, 0});
        ASSERT_TRUE(writer.has_value());
        ASSERT_TRUE((*writer)->write(samples.data(), std::int64_t(samples.size())).has_value());
    }
    EXPECT_EQ(d::modeOf(path), 0600u);
    EXPECT_EQ(QFileInfo(path).size(), 44 + 2 * std::int64_t(samples.size()));
    ASSERT_EQ(d::probe(path)->codec, AV_CODEC_ID_PCM_S16LE);
    auto reader = files->openForReading(path);
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ(d::readAll(**reader), samples);
    ASSERT_TRUE((*reader)->seek(3).has_value());
    float one = 0;
    ASSERT_EQ((*reader)->read(&one, 1).value_or(0), 1);
    EXPECT_EQ(one, samples[3]);
}

TEST(FfmpegAudioFiles, SeekingBackAndForthInAnM4aLandsOnTheSameSamplesAsReadingThrough) {
    namespace d = detail_AudioFileTest;
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString path = test::makeTempDir() + QStringLiteral("/seek.m4a");
    const auto signal = d::sine(300, 0.3, 20000);
    {
        auto writer = files->createForWriting(path, AudioFileSettings{});
        ASSERT_TRUE(writer.has_value());
        ASSERT_TRUE((*writer)->write(signal.data(), std::int64_t(signal.size())).has_value());
    }
    auto reader = files->openForReading(path);
    ASSERT_TRUE(reader.has_value());
    const auto through = d::readAll(**reader);
    for (std::int64_t target : {12345, 100, 19999, 0}) {
        ASSERT_TRUE((*reader)->seek(target).has_value());
        EXPECT_EQ((*reader)->position(), target);
        float got[1] = {};
        ASSERT_EQ((*reader)->read(got, 1).value_or(0), 1);
        EXPECT_EQ(got[0], through[static_cast<std::size_t>(target)]) << target;
    }
}

TEST(FfmpegAudioFiles, FailuresAreReportedWithACode) {
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString dir = test::makeTempDir();
    auto unwritable = files->createForWriting(dir + QStringLiteral("/missing/take.m4a"), AudioFileSettings{});
    ASSERT_FALSE(unwritable.has_value());
    EXPECT_NE(unwritable.error().code, 0);
    EXPECT_FALSE(unwritable.error().description.isEmpty());

    QFile junk(dir + QStringLiteral("/junk.m4a"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not audio at all");
    junk.close();
    EXPECT_FALSE(files->openForReading(junk.fileName()).has_value());
    EXPECT_FALSE(files->openForReading(dir + QStringLiteral("/absent.m4a")).has_value());
}

// The libraries' own messages: the encoder's statistics at the end of every recording stay out of
// standard error and out of our log; what they warn about comes to our log, one line each.
TEST(FfmpegAudioFiles, TheLibrariesWarningsGoToOurLogAndNothingToStandardError) {
    auto files = makeAudioFiles(PlatformChoice::Real);
    const QString dir = test::makeTempDir();
    const QString errors = dir + QStringLiteral("/stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    FILE* redirected = std::fopen(QFile::encodeName(errors).constData(), "w");
    ASSERT_NE(redirected, nullptr);
    ::dup2(::fileno(redirected), STDERR_FILENO);
    {
        auto writer = files->createForWriting(dir + QStringLiteral("/take.m4a"), AudioFileSettings{});
        ASSERT_TRUE(writer.has_value());
        const auto signal = detail_AudioFileTest::sine(440, 0.5, 32000);
        ASSERT_TRUE((*writer)->write(signal.data(), std::int64_t(signal.size())).has_value());
    }
    // A warning given in two pieces, and a message of less weight.
    av_log(nullptr, AV_LOG_WARNING, "Teil eins, ");
    av_log(nullptr, AV_LOG_WARNING, "Teil zwei %d\n", 2);
    av_log(nullptr, AV_LOG_INFO, "Nur zur Information\n");
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(redirected);

    QFile written(errors);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray());
    const std::vector<test::LogLine> lines = test::LogCapture::instance().lines();
    EXPECT_FALSE(test::LogCapture::instance().containsAnywhere(QStringLiteral("Qavg")));
    EXPECT_FALSE(test::LogCapture::instance().containsAnywhere(QStringLiteral("Nur zur Information")));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const test::LogLine& line) {
        return line.category == QLatin1String("at.qelto.zelvan.zodi.AudioFiles") &&
               line.type == QtWarningMsg && line.message == QLatin1String("Teil eins, Teil zwei 2");
    }));
}

TEST(SimAudioFiles, KeepsSamplesExactlyAndOnlyAFinalisedFileIsReadable) {
    sim::SimAudioFiles files;
    const QString path = test::makeTempDir() + QStringLiteral("/sim.m4a");
    const std::vector<float> samples{0.25f, -0.5f, 1.0f / 32768.0f};
    auto writer = files.createForWriting(path, AudioFileSettings{});
    ASSERT_TRUE(writer.has_value());
    ASSERT_TRUE((*writer)->write(samples.data(), 3).has_value());
    EXPECT_EQ(files.openWriters(), 1);
    EXPECT_FALSE(files.openForReading(path).has_value()) << "no index yet";
    writer->reset();
    EXPECT_EQ(files.openWriters(), 0);
    EXPECT_EQ(detail_AudioFileTest::modeOf(path), 0600u);
    auto reader = files.openForReading(path);
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ((*reader)->length(), 3);
    EXPECT_EQ(detail_AudioFileTest::readAll(**reader), samples);
}

} // namespace zv
