// The press logic every dictation device shares: record edges by trigger mode, the push-to-talk
// button, stop, swallowed releases and reset.

#include "DeviceFixture.h"

namespace zv::test {

namespace detail_DictationDeviceIntentsTest {

using namespace std::chrono_literals;
using A = DictationDeviceAction;

// One step: a press or release of an action, or virtual time passing.
struct Step {
    enum Kind { down, up, wait, stop } kind;
    A action = A::record;
    Duration time = {};
};
Step down(A a = A::record) {
    return {Step::down, a};
}
Step up(A a = A::record) {
    return {Step::up, a};
}
Step wait(Duration d) {
    return {Step::wait, A::record, d};
}

} // namespace detail_DictationDeviceIntentsTest

TEST(DictationDeviceIntents, RecordEdgesFollowTheTriggerMode) {
    using namespace detail_DictationDeviceIntentsTest;
    struct Case {
        const char* name;
        TriggerMode mode;
        std::vector<Step> steps;
        Events expected;
    };
    const Case cases[] = {
        {"hybrid tap latches, next press ends on release",
         TriggerMode::hybrid,
         {down(), wait(200ms), up(), wait(2s), down(), wait(50ms), up()},
         {"press", "release"}},
        {"hybrid hold is push-to-talk",
         TriggerMode::hybrid,
         {down(), wait(300ms), up()},
         {"press", "release"}},
        {"toggle flips on every press",
         TriggerMode::toggle,
         {down(), up(), down(), up(), down()},
         {"press", "release", "press"}},
        {"hold: record while a hold button recorded",
         TriggerMode::hold,
         {down(A::hold), down(), up()},
         {"press", "release"}},
        {"hold button is push-to-talk in toggle mode",
         TriggerMode::toggle,
         {down(A::hold), up(A::hold)},
         {"press", "release"}},
        {"hold button is push-to-talk in hybrid mode",
         TriggerMode::hybrid,
         {down(A::hold), wait(10ms), up(A::hold)},
         {"press", "release"}},
        {"stop while held in hold mode: the release does nothing",
         TriggerMode::hold,
         {down(), {Step::stop}, up()},
         {"press", "stop"}},
        {"stop while held in hybrid mode: the release still ends",
         TriggerMode::hybrid,
         {down(), wait(50ms), {Step::stop}, up()},
         {"press", "stop", "release"}},
        {"releases of other buttons do nothing",
         TriggerMode::hold,
         {up(A::stop), up(A::assistant), up(A::nextField), up(A::anchorFocus)},
         {}},
        {"field and anchor buttons call their callbacks",
         TriggerMode::hybrid,
         {down(A::assistant), down(A::nextField), down(A::previousField), down(A::anchorToggle),
          down(A::anchorFocus)},
         {"assistant", "next", "previous", "anchorToggle", "anchorFocus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DictationDeviceIntents intents;
        IntentLog log;
        log.attach(intents);
        intents.useTriggerMode(c.mode);
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::down:
                intents.press(s.action);
                break;
            case Step::up:
                intents.release(s.action);
                break;
            case Step::wait:
                scheduler().advance(s.time);
                break;
            case Step::stop:
                intents.press(A::stop);
                break;
            }
        }
        EXPECT_EQ(log.events, c.expected);
    }
}

TEST(DictationDeviceIntents, SwallowedReleaseAndResetKeepTheGenerationGrowing) {
    using detail_DictationDeviceIntentsTest::A;
    DictationDeviceIntents intents;
    IntentLog log;
    log.attach(intents);
    intents.useTriggerMode(TriggerMode::hold);

    intents.press(A::record);
    EXPECT_EQ(intents.pressGeneration, 1);
    intents.releaseTakenOver = true;
    intents.release(A::record);
    EXPECT_FALSE(intents.held);
    EXPECT_FALSE(intents.releaseTakenOver);
    EXPECT_TRUE(intents.recording); // the assistant request owns the dictation now
    EXPECT_EQ(log.take(), (Events{"press"}));

    intents.reset();
    EXPECT_EQ(log.take(), (Events{"release"}));
    EXPECT_EQ(intents.pressGeneration, 2);
    intents.reset(); // idle: nothing fires, the generation still moves
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(intents.pressGeneration, 3);

    intents.setRecording(true);
    intents.setRecording(false);
    EXPECT_EQ(log.take(), (Events{"press", "release"}));
    EXPECT_EQ(intents.pressGeneration, 4);
}

TEST(DictationDeviceModel, KindsAndClassTexts) {
    EXPECT_EQ(kindOf({0x0554, std::nullopt, true, DictationDeviceClass::powermic3}),
              DictationDeviceKind::powerMic);
    EXPECT_EQ(kindOf({0x0911, std::nullopt, true, DictationDeviceClass::speechmike}),
              DictationDeviceKind::speechMike);
    EXPECT_EQ(kindOf({0x0554, std::nullopt, false, DictationDeviceClass::foot}),
              DictationDeviceKind::footSwitch);
    for (auto c : {DictationDeviceClass::speechmike, DictationDeviceClass::powermic4,
                   DictationDeviceClass::powermic3, DictationDeviceClass::foot})
        EXPECT_EQ(dictationDeviceClassFromRaw(toRaw(c)), c);
    EXPECT_EQ(toRaw(DictationDeviceClass::powermic4), QStringLiteral("powermic4"));
    EXPECT_FALSE(dictationDeviceClassFromRaw(QStringLiteral("Foot")));
}

} // namespace zv::test
