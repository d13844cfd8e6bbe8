#include "audio/NormalisedPlayback.h"
#include "platform/audio/sim/SimAudioPlayback.h"
#include "platform/audiofile/sim/SimAudioFiles.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace std::chrono_literals;

namespace zv {

namespace detail_NormalisedPlaybackTest {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Writes a recording made of (seconds, sine amplitude) parts at 16 kHz.
QString writeRecording(sim::SimAudioFiles& files, std::initializer_list<std::pair<double, double>> parts) {
    const QString path = test::makeTempDir(QStringLiteral("rec")) + QStringLiteral("/take.m4a");
    std::vector<float> samples;
    for (auto [seconds, amplitude] : parts)
        for (int i = 0; i < int(std::lround(seconds * 16000)); ++i)
            samples.push_back(float(amplitude * std::sin(2 * std::numbers::pi * 250 * i / 16000.0)));
    auto writer = files.createForWriting(path, AudioFileSettings{});
    EXPECT_TRUE(writer.has_value());
    EXPECT_TRUE((*writer)->write(samples.data(), std::int64_t(samples.size())).has_value());
    return path;
}

} // namespace detail_NormalisedPlaybackTest

TEST(NormalisedPlaybackGain, FollowsTheSpeechLevelWithinThePeakCeilingAndTheLimits) {
    using d = NormalisedPlayback::LoudnessAnalysis;
    constexpr double inf = detail_NormalisedPlaybackTest::kInf;
    struct Case {
        std::optional<d> analysis;
        float gain;
    };
    const Case cases[] = {
        {d{-32, -9, 5, 5}, 8.0f},     // lifted to -20 dBFS, peak allows 8
        {d{-10, -0.5, 5, 5}, -10.0f}, // lowered to -20 dBFS
        {d{-50, -30, 5, 5}, 24.0f},   // 29 dB asked, 24 at most
        {d{0, 0, 5, 5}, -12.0f},      // -20 asked, -12 at most
        {d{-inf, -inf, 0, 5}, 0.0f},  // digital silence
        {d{-inf, -40, 0, 5}, 0.0f},   // no block counts as speech
        {std::nullopt, 0.0f},         // not measurable
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(NormalisedPlayback::gainFromAnalysis(c.analysis), c.gain);
}

TEST(NormalisedPlaybackGain, WeightsEachBlockByItsFrames) {
    using B = NormalisedPlayback::Block;
    EXPECT_DOUBLE_EQ(NormalisedPlayback::weightedMeanPower({B{1.0, 6400}, B{0.0, 3200}}), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(NormalisedPlayback::weightedMeanPower({}), 0.0);
    EXPECT_DOUBLE_EQ(NormalisedPlayback::weightedMeanPower({B{1.0, 0}}), 0.0);
}

TEST(NormalisedPlaybackGain, MeasuresSpeechBlocksAboveBothGates) {
    namespace d = detail_NormalisedPlaybackTest;
    sim::SimAudioFiles files;
    // 0.8 s of speech (two full 0.4 s blocks), then 0.6 s of near-silence: a full block and a short
    // last one. The quiet blocks pass the -75 dBFS gate but fall 10 dB below the speech.
    const QString path = d::writeRecording(files, {{0.8, 0.1}, {0.6, 0.001}});
    const auto analysis = NormalisedPlayback::analyzeLoudness(path, files);
    ASSERT_TRUE(analysis.has_value());
    EXPECT_EQ(analysis->totalBlocks, 4);
    EXPECT_EQ(analysis->speechBlocks, 2);
    EXPECT_NEAR(analysis->rmsDBFS, 20 * std::log10(0.1 / std::sqrt(2.0)), 0.01);
    EXPECT_NEAR(analysis->peakDBFS, -20.0, 0.01);

    const QString silent = d::writeRecording(files, {{1.0, 0.0}});
    const auto quiet = NormalisedPlayback::analyzeLoudness(silent, files);
    ASSERT_TRUE(quiet.has_value());
    EXPECT_EQ(quiet->speechBlocks, 0);
    EXPECT_EQ(quiet->rmsDBFS, -d::kInf);
    EXPECT_EQ(quiet->peakDBFS, -d::kInf);

    // A read error part-way ends the measurement with the blocks read so far.
    files.setReadLimit(6400, AudioFileError{-5, QStringLiteral("I/O error")});
    const auto partial = NormalisedPlayback::analyzeLoudness(path, files);
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(partial->totalBlocks, 1);
    EXPECT_FALSE(NormalisedPlayback::analyzeLoudness(path + QStringLiteral(".missing"), files).has_value());
}

class NormalisedPlaybackTest : public ::testing::Test {
protected:
    using Progress = NormalisedPlayback::Progress;

    std::shared_ptr<sim::SimAudioFiles> files = std::make_shared<sim::SimAudioFiles>();
    std::shared_ptr<sim::SimAudioPlayback> output = std::make_shared<sim::SimAudioPlayback>();
    // One second of a sine at amplitude 0.1: speech at -23 dBFS, peak at -20 dBFS, gain +3 dB.
    QString path = detail_NormalisedPlaybackTest::writeRecording(*files, {{1.0, 0.1}});
    std::vector<Progress> updates;
    std::shared_ptr<NormalisedPlayback> player = make(path);

    std::shared_ptr<NormalisedPlayback> make(const QString& file) {
        auto made = NormalisedPlayback::create(file, files, output);
        QObject::connect(made.get(), &NormalisedPlayback::updated,
                         [this](Progress p) { updates.push_back(p); });
        return made;
    }
    Progress last() {
        test::scheduler().settle();
        return updates.empty() ? Progress{-1, -1, false} : updates.back();
    }
    std::int64_t scheduledFrom() const { return output->lastGraph()->segments.back().first; }
};

TEST_F(NormalisedPlaybackTest, PlaysToTheEndReportingTenTimesASecondThenRewinds) {
    player->play();
    EXPECT_EQ(last(), (Progress{0, 1, true}));
    EXPECT_NEAR(output->lastGraph()->gainDb, 20 * std::log10(std::sqrt(2.0)), 0.01);
    updates.clear();
    test::scheduler().advance(500ms);
    ASSERT_EQ(updates.size(), 5u);
    EXPECT_EQ(updates[0], (Progress{0.1, 1, true}));
    EXPECT_EQ(updates[4], (Progress{0.5, 1, true}));
    test::scheduler().advance(500ms);
    EXPECT_EQ(last(), (Progress{0, 1, false})) << "the end: position 0, not playing";
    test::scheduler().advance(1s);
    EXPECT_EQ(last(), (Progress{0, 1, false})) << "no ticks after the end";
    player->play();
    EXPECT_EQ(last(), (Progress{0, 1, true}));
    EXPECT_EQ(scheduledFrom(), 0);
}

TEST_F(NormalisedPlaybackTest, PauseKeepsTheFrameAndPlayContinuesThere) {
    player->play();
    test::scheduler().settle();
    test::scheduler().advance(300ms);
    player->pause();
    EXPECT_EQ(last(), (Progress{0.3, 1, false}));
    test::scheduler().advance(1s);
    EXPECT_EQ(last(), (Progress{0.3, 1, false}));
    player->play();
    EXPECT_EQ(last(), (Progress{0.3, 1, true}));
    EXPECT_EQ(scheduledFrom(), 4800);
    EXPECT_EQ(output->graphsMade(), 1);
}

TEST_F(NormalisedPlaybackTest, SeekWhilePausedOnlyMovesThePosition) {
    struct Case {
        double fraction;
        double time;
    };
    for (const Case c : {Case{0.25, 0.25}, Case{-0.5, 0}, Case{1.5, 1}, Case{1.0 / 3.0, 5333 / 16000.0}}) {
        player->seek(c.fraction);
        EXPECT_EQ(last(), (Progress{c.time, 1, false})) << c.fraction;
    }
    EXPECT_EQ(output->graphsMade(), 0) << "nothing plays";
    // Parked at the very end: the next play starts from the beginning.
    player->seek(1.0);
    player->play();
    EXPECT_EQ(last(), (Progress{0, 1, true}));
    EXPECT_EQ(scheduledFrom(), 0);
}

TEST_F(NormalisedPlaybackTest, SeekWhilePlayingContinuesFromThereAndToTheEndStops) {
    player->play();
    test::scheduler().settle();
    test::scheduler().advance(200ms);
    player->seek(0.5);
    EXPECT_EQ(last(), (Progress{0.5, 1, true}));
    EXPECT_EQ(scheduledFrom(), 8000);
    test::scheduler().advance(100ms);
    EXPECT_EQ(last(), (Progress{0.6, 1, true}));
    player->seek(1.0);
    EXPECT_EQ(last(), (Progress{0, 1, false}));
}

TEST_F(NormalisedPlaybackTest, StopReleasesEverythingAndTheNextPlayReopensWithTheCachedGain) {
    player->play();
    test::scheduler().settle();
    test::scheduler().advance(400ms);
    player->stop();
    EXPECT_EQ(last(), (Progress{0, 1, false}));
    EXPECT_EQ(output->liveGraphs(), 0);
    const int opened = files->readersOpened(path);
    EXPECT_EQ(opened, 3) << "the recording, its measurement, the output's reader";
    player->play();
    EXPECT_EQ(last(), (Progress{0, 1, true}));
    EXPECT_EQ(files->readersOpened(path), opened + 2) << "not measured again";

    auto second = make(path);
    second->seek(0.5);
    test::scheduler().settle();
    EXPECT_EQ(files->readersOpened(path), opened + 3) << "a second instance takes the cached gain";
}

TEST_F(NormalisedPlaybackTest, AnUnreadableRecordingReportsNoDurationAndIsNeverTriedAgain) {
    auto broken = make(path + QStringLiteral(".missing"));
    broken->play();
    EXPECT_EQ(last(), (Progress{0, 0, false}));
    broken->play();
    broken->seek(0.5);
    EXPECT_EQ(last(), (Progress{0, 0, false}));
    int lines = 0;
    for (const auto& line : test::logs().lines())
        lines += line.message == QStringLiteral("Mitschnitt nicht lesbar – Wiedergabe deaktiviert.");
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(files->readersOpened(path + QStringLiteral(".missing")), 1);
    EXPECT_EQ(output->graphsMade(), 0);
}

TEST_F(NormalisedPlaybackTest, AnOutputThatDoesNotStartKeepsItsGraphForTheNextTry) {
    output->setStartFailure(QStringLiteral("kein Gerät"));
    player->play();
    EXPECT_EQ(last(), (Progress{0, 1, false}));
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Playback"),
                                      QStringLiteral("Wiedergabe-Engine startete nicht: kein Gerät")));
    output->setStartFailure(std::nullopt);
    player->play();
    EXPECT_EQ(last(), (Progress{0, 1, true}));
    EXPECT_EQ(output->graphsMade(), 1);
}

TEST_F(NormalisedPlaybackTest, AnOutputChangeRebuildsTheGraphAtTheSamePosition) {
    player->play();
    test::scheduler().settle();
    test::scheduler().advance(300ms);
    output->changeConfiguration();
    EXPECT_EQ(last(), (Progress{0.3, 1, true}));
    EXPECT_EQ(output->graphsMade(), 2);
    EXPECT_EQ(output->liveGraphs(), 1);
    EXPECT_EQ(scheduledFrom(), 4800);

    player->pause();
    test::scheduler().settle();
    output->changeConfiguration();
    EXPECT_EQ(last(), (Progress{0.3, 1, false}));
    EXPECT_EQ(output->liveGraphs(), 0) << "torn down; nothing plays until asked";
    player->play();
    EXPECT_EQ(last(), (Progress{0.3, 1, true}));
}

} // namespace zv
