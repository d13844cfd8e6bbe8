// The level bars, the status light's timing and colours, on virtual time.

#include "components/LevelBars.h"
#include "components/StatusLight.h"
#include "models/AudioInput.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zv::test {

using std::chrono::milliseconds;
using Phase = DictationSession::Phase;

namespace detail_IndicatorsTest {

// The time at which bar `index` stands at the crest of the wave.
double crest(int index) {
    return (std::numbers::pi / 2 - LevelBarRules::kPhaseStep * index) / LevelBarRules::kSpeed;
}
double trough(int index) {
    return (3 * std::numbers::pi / 2 - LevelBarRules::kPhaseStep * index) / LevelBarRules::kSpeed;
}

} // namespace detail_IndicatorsTest

TEST(LevelBars, TheWaveSwingsWithTheLevelHigherInTheMiddle) {
    namespace R = LevelBarRules;
    struct Case {
        const char* name;
        double level;
        std::optional<double> idle;
        int index;
        double crestHeight;
    };
    // The recorder's row: 13 bars, base 4, span 20.
    const std::vector<Case> cases = {
        {"silence, middle bar", 0, std::nullopt, 6, 5.6},
        {"silence, outer bar", 0, std::nullopt, 0, 4.88},
        {"silence, other outer bar", 0, std::nullopt, 12, 4.88},
        {"full level, middle bar", 1, std::nullopt, 6, 24},
        {"above full level, not clamped", 1.5, std::nullopt, 6, 33.2},
        {"own drive at silence", 0, 0.3, 6, 10},
    };
    for (const Case& c : cases) {
        const double drive = R::drive(c.level, c.idle);
        EXPECT_NEAR(R::animatedHeight(c.index, 13, 4, 20, drive, detail_IndicatorsTest::crest(c.index)),
                    c.crestHeight, 1e-9)
            << c.name;
        EXPECT_NEAR(R::animatedHeight(c.index, 13, 4, 20, drive, detail_IndicatorsTest::trough(c.index)), 4,
                    1e-9)
            << c.name;
    }
    EXPECT_DOUBLE_EQ(R::opacity(6, 13), 1.0);
    EXPECT_DOUBLE_EQ(R::opacity(0, 13), 0.8);
    EXPECT_DOUBLE_EQ(R::opacity(12, 13), 0.8);
    EXPECT_DOUBLE_EQ(R::distance(3, 7), 0.0);
    EXPECT_DOUBLE_EQ(R::distance(0, 7), 1.0);
    // One bar has no outer bars: it is the middle one, never a division by zero.
    EXPECT_DOUBLE_EQ(R::distance(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(R::rowWidth(13), 44);
    EXPECT_DOUBLE_EQ(R::stillHeight(6, 13, 4, 20), 9);
    EXPECT_DOUBLE_EQ(R::stillHeight(0, 13, 4, 20), 4 + 5 * 0.55);
}

TEST(LevelBars, TheAnimatedRowReadsTheMeterThirtyTimesASecondTheStillRowNever) {
    LevelMeter meter;
    LevelSource source(&meter);
    LevelBars bars;
    bars.setMeter(&source);
    // Not in a window: frames only on request.
    meter.set(1);
    bars.frame();
    const QList<qreal> loud = bars.barHeights();
    ASSERT_EQ(loud.size(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_GE(loud[i], 4 - 1e-9);
        EXPECT_LE(loud[i], 4 + 20 * (1 - 0.45 * LevelBarRules::distance(i, 13)) + 1e-9);
    }

    struct Case {
        const char* name;
        bool still, stillWhenReduced, reduceMotion, animated;
    };
    for (const Case& c : std::vector<Case>{{"still", true, false, false, false},
                                           {"still when reduced, reduced", false, true, true, false},
                                           {"still when reduced, not reduced", false, true, false, true},
                                           {"animated though reduced", false, false, true, true}}) {
        bars.setStill(c.still);
        bars.setStillWhenReduced(c.stillWhenReduced);
        bars.setReduceMotion(c.reduceMotion);
        EXPECT_EQ(bars.animated(), c.animated) << c.name;
    }
    bars.setStill(true);
    meter.set(0);
    bars.frame();
    const QList<qreal> still = bars.barHeights();
    meter.set(5);
    bars.frame();
    EXPECT_EQ(bars.barHeights(), still) << "the still row never reads the meter";
    EXPECT_DOUBLE_EQ(still[6], 9);
}

TEST(StatusLight, ConnectingTurnsToTheAccentAfterTwoSecondsAndRecordingIsGreen) {
    StatusLightState light;
    light.setSession(QStringLiteral("A"));
    light.setLightVisible(true);
    light.setPhase(int(Phase::connecting));
    EXPECT_EQ(light.color(), StatusLightState::kGrey);
    scheduler().advance(milliseconds(1999));
    EXPECT_FALSE(light.slowNow());
    scheduler().advance(milliseconds(1));
    EXPECT_TRUE(light.slowNow());
    EXPECT_EQ(light.color(), light.accentColor());

    // Recording before the microphone delivered still counts as connecting, and stays slow.
    light.setPhase(int(Phase::recording));
    EXPECT_TRUE(light.slowNow());
    light.setMicLive(true);
    EXPECT_FALSE(light.slowNow());
    EXPECT_EQ(light.color(), StatusLightState::kGreen);

    // A recording that waits 2 s for its microphone turns to the accent as well.
    light.setSession(QStringLiteral("B"));
    light.setMicLive(false);
    EXPECT_EQ(light.color(), StatusLightState::kGrey);
    scheduler().advance(milliseconds(2000));
    EXPECT_EQ(light.color(), light.accentColor());

    // An imposed colour wins.
    light.setOverrideColor(StatusLightState::kRed);
    light.setHasOverride(true);
    EXPECT_EQ(light.color(), StatusLightState::kRed);
}

TEST(StatusLight, ProcessingPhasesShareOneTimerAndANewDictationResetsIt) {
    StatusLightState light;
    light.setSession(QStringLiteral("A"));
    light.setLightVisible(true);
    light.setMicLive(true);
    light.setPhase(int(Phase::finalizing));
    scheduler().advance(milliseconds(1500));
    light.setPhase(int(Phase::refining));
    scheduler().advance(milliseconds(500));
    EXPECT_TRUE(light.slowNow()) << "the timer carried over into refining";
    light.setPhase(int(Phase::assisting));
    EXPECT_TRUE(light.slowNow()) << "and the slow state into assisting";

    light.setSession(QStringLiteral("B"));
    EXPECT_FALSE(light.slowNow()) << "a new dictation is not slow";
    EXPECT_EQ(light.color(), StatusLightState::kGreen);

    // A short phase change cancels the timer; a hidden light is never slow.
    light.setPhase(int(Phase::finalizing));
    scheduler().advance(milliseconds(1000));
    light.setPhase(int(Phase::recording));
    scheduler().advance(milliseconds(3000));
    EXPECT_FALSE(light.slowNow());
    light.setPhase(int(Phase::finalizing));
    light.setLightVisible(false);
    scheduler().advance(milliseconds(3000));
    EXPECT_FALSE(light.slowNow());
}

TEST(StatusLight, WhileClosingTheSlowStateIsFrozenAndThePulseNeedsMotion) {
    StatusLightState light;
    light.setPulsesWhenSlow(true);
    light.setSession(QStringLiteral("A"));
    light.setLightVisible(true);
    light.setMicLive(true);
    light.setPhase(int(Phase::finalizing));
    scheduler().advance(milliseconds(2000));
    EXPECT_TRUE(light.showsPulse());
    light.setReduceMotion(true);
    EXPECT_FALSE(light.showsPulse()) << "the steady accent dot with reduced motion";
    EXPECT_EQ(light.color(), light.accentColor());
    light.setReduceMotion(false);

    light.setClosing(true);
    light.setPhase(int(Phase::idle));
    scheduler().advance(milliseconds(3000));
    EXPECT_TRUE(light.timing().isSlow()) << "frozen while closing";
    light.setClosing(false);
    light.setPhase(int(Phase::connecting));
    EXPECT_FALSE(light.slowNow());
}

} // namespace zv::test
