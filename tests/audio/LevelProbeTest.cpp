#include "audio/LevelProbe.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::detail_LevelProbeTest {

using test::scheduler;

// A capture engine whose starts and stops complete when the test says so.
struct ScriptedEngine final : LevelProbeEngine {
    struct Start {
        std::optional<QString> uid;
        int token;
        std::function<void(bool)> done;
    };
    std::vector<Start> starts;
    std::vector<std::function<void()>> stops;
    void start(std::optional<QString> uid, int token, Started done) override {
        starts.push_back({std::move(uid), token, std::move(done)});
    }
    void stop(Stopped done) override { stops.push_back(std::move(done)); }
};

struct Probe : ::testing::Test {
    ScriptedEngine* engine = new ScriptedEngine;
    MicLevelProbe probe{std::unique_ptr<LevelProbeEngine>(engine)};
    float level() const { return probe.levelMeter()->level(); }
    void finishStart(std::size_t i, bool ok) {
        engine->starts.at(i).done(ok);
        scheduler().settle();
    }
    void finishStop(std::size_t i) {
        if (auto& done = engine->stops.at(i))
            done();
        scheduler().settle();
    }
};

TEST_F(Probe, SameDeviceAgainDoesNothing) {
    probe.start(std::nullopt);
    probe.start(std::nullopt);
    probe.start(QStringLiteral("usb-mic"));
    probe.start(QStringLiteral("usb-mic"));
    EXPECT_EQ(engine->starts.size(), 1u);
    EXPECT_EQ(engine->stops.size(), 1u);
    EXPECT_EQ(probe.currentUID(), QStringLiteral("usb-mic"));
}

TEST_F(Probe, SwitchHoldsTheMeterAtZeroUntilCaptureRunsAgain) {
    probe.start(QStringLiteral("a"));
    finishStart(0, true);
    Q_EMIT engine->level(0.7f);
    EXPECT_FLOAT_EQ(level(), 0.7f);

    probe.start(QStringLiteral("b"));
    EXPECT_EQ(level(), 0.0f);
    Q_EMIT engine->level(0.6f); // late report of the old capture
    EXPECT_EQ(level(), 0.0f);
    finishStop(0);
    ASSERT_EQ(engine->starts.size(), 2u);
    EXPECT_EQ(engine->starts[1].uid, QStringLiteral("b"));
    EXPECT_EQ(engine->starts[1].token, probe.generation());
    finishStart(1, true);
    Q_EMIT engine->level(0.4f);
    EXPECT_FLOAT_EQ(level(), 0.4f);
}

TEST_F(Probe, StopDuringASwitchPreventsTheRestart) {
    probe.start(QStringLiteral("a"));
    finishStart(0, true);
    probe.start(QStringLiteral("b"));
    probe.stop();
    finishStop(0);
    EXPECT_EQ(engine->starts.size(), 1u);
    EXPECT_FALSE(probe.isRunning());
    Q_EMIT engine->level(0.9f);
    EXPECT_EQ(level(), 0.0f) << "levels after a stop do not move the meter";
}

TEST_F(Probe, FailuresStopOnlyTheCurrentCapture) {
    probe.start(QStringLiteral("a"));
    finishStart(0, true);
    const int oldToken = engine->starts[0].token;
    probe.start(QStringLiteral("b"));
    finishStop(0);
    finishStart(1, true);
    Q_EMIT engine->captureFailed(oldToken);
    scheduler().settle();
    EXPECT_TRUE(probe.isRunning()) << "a failure of the earlier capture is ignored";

    Q_EMIT engine->level(0.5f);
    Q_EMIT engine->captureFailed(engine->starts[1].token);
    scheduler().settle();
    EXPECT_FALSE(probe.isRunning());
    EXPECT_EQ(probe.currentUID(), std::nullopt);
    EXPECT_EQ(level(), 0.0f);
}

TEST_F(Probe, FailedStartStopsAndANewStartIsAFirstStart) {
    probe.start(QStringLiteral("a"));
    finishStart(0, false);
    EXPECT_FALSE(probe.isRunning());
    EXPECT_EQ(level(), 0.0f);
    probe.start(QStringLiteral("a"));
    ASSERT_EQ(engine->starts.size(), 2u);
    EXPECT_TRUE(engine->stops.empty());
    finishStart(1, true);
    Q_EMIT engine->level(0.3f);
    EXPECT_FLOAT_EQ(level(), 0.3f);

    // A start that a stop overtook fails with a token that is no longer current.
    probe.stop();
    probe.start(QStringLiteral("c"));
    finishStart(1, false);
    EXPECT_TRUE(probe.isRunning());
}

} // namespace zv::detail_LevelProbeTest
