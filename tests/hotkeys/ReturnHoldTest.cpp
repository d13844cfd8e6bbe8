// Return keys pressed while the dictated text is still on its way are held back and posted again
// once it is in, or dropped when the target changed or the main thread stopped beating.

#include "hotkeys/HotkeyFixture.h"

namespace zv::test {

namespace detail_ReturnHoldTest {
constexpr std::int32_t target = 4242;
} // namespace detail_ReturnHoldTest

class ReturnHold : public HotkeyFixture {
protected:
    void SetUp() override {
        HotkeyFixture::SetUp();
        install(TriggerMode::hold);
        LogCapture::instance().clear();
    }
    void open(std::int64_t generation = 1, double deadline = 10) {
        monitor->beginReturnHold(generation, detail_ReturnHoldTest::target, now() + deadline);
        scheduler().settle();
        delivered();
    }
    void end(const char* reason, bool replay, std::int64_t generation = 1) {
        const QString r = QString::fromUtf8(reason);
        monitor->performOnTapThread([this, generation, r, replay](GlobalHotkeyMonitor::TapRun& run) {
            monitor->endReturnHold(run, generation, r, replay);
        });
        scheduler().settle();
    }
    void beat() { monitor->setMainBeat(now()); }
    static int lines(const char* fragment) {
        int n = 0;
        for (const auto& line : LogCapture::instance().lines())
            n += line.message.contains(QString::fromUtf8(fragment));
        return n;
    }
};

TEST_F(ReturnHold, HeldReturnIsPostedAgainInOrderAfterDelivery) {
    open();
    tap->setProcessName(77, QStringLiteral("Mail Client"));
    TapEvent e;
    e.type = TapEvent::Type::keyDown;
    e.keyCode = key::returnKey;
    e.sourcePid = 77;
    e.sourceStateId = 5;
    send(e);
    down(key::returnKey, 0, true); // a repeat: swallowed, not queued
    up(key::returnKey);
    EXPECT_TRUE(delivered().empty());
    EXPECT_EQ(userKeys, 2) << "held-back key-downs are still the user's typing";
    EXPECT_TRUE(tap->returnGrabbed());
    wait(0.1);
    beat();
    end("delivered", true);
    const auto out = delivered();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, TapEvent::Type::keyDown);
    EXPECT_EQ(out[1].type, TapEvent::Type::keyUp);
    EXPECT_EQ(out[0].sourceUserData, kTapReturnHoldMarker);
    EXPECT_EQ(userKeys, 2) << "our own copies pass the tap untouched";
    EXPECT_FALSE(tap->returnGrabbed());
    EXPECT_EQ(lines("insert.return_held"), 1);
    EXPECT_TRUE(LogCapture::instance().containsAnywhere(
        QStringLiteral("insert.return_held src_pid=77 src_proc=Mail_Client src_state=5")));
    EXPECT_TRUE(LogCapture::instance().containsAnywhere(
        QStringLiteral("insert.return_released events=2 gen=1 held_ms=100 reason=delivered")));
}

TEST_F(ReturnHold, ChordsOtherKeysAndEarlierPressesPass) {
    down(key::returnKey); // pressed before the window opened
    open();
    up(key::returnKey);
    for (auto modifier : {key::shift, key::command, key::option, key::control})
        down(key::returnKey, modifier);
    down(key::a);
    EXPECT_EQ(delivered().size(), 6u);
    end("delivered", true);
    EXPECT_EQ(lines("insert.return_"), 0) << "a window with nothing held ends silently";
}

TEST_F(ReturnHold, OverflowPostsTheQueueAndKeepsHolding) {
    open();
    for (int i = 0; i < 16; ++i) {
        down(key::enter);
        up(key::enter);
    }
    EXPECT_EQ(delivered().size(), 32u);
    EXPECT_EQ(lines("reason=overflow"), 1);
    down(key::returnKey);
    EXPECT_TRUE(delivered().empty()) << "the window stays open after an overflow";
    beat();
    end("delivered", true);
    EXPECT_EQ(delivered().size(), 1u);
    EXPECT_EQ(lines("insert.return_released events=1 gen=1"), 1);
}

TEST_F(ReturnHold, StaleBeatLetsKeysPassAndDropsTheQueueAtTheDeadline) {
    open(1, 1);
    down(key::returnKey);
    EXPECT_TRUE(delivered().empty());
    wait(0.3); // the main thread stopped beating
    up(key::returnKey);
    down(key::returnKey);
    EXPECT_EQ(delivered().size(), 1u) << "the open key-up is still held; the new press passes";
    wait(1);
    EXPECT_TRUE(delivered().empty());
    EXPECT_TRUE(
        LogCapture::instance().containsAnywhere(QStringLiteral("insert.return_dropped events=2 gen=1")));
    EXPECT_EQ(lines("reason=target_unverified_deadline"), 1);
}

TEST_F(ReturnHold, KeyAfterTheDeadlinePostsTheQueueFirst) {
    open(1, 0.2);
    down(key::returnKey);
    monitor->setMainBeat(now() + 0.2); // beats keep coming
    // The timer and the next key race: the key comes first.
    TapEvent late;
    late.type = TapEvent::Type::keyDown;
    late.keyCode = key::a;
    scheduler().advance(std::chrono::milliseconds(200));
    EXPECT_EQ(lines("reason=deadline"), 1);
    send(late);
    EXPECT_EQ(delivered().size(), 2u);
}

TEST_F(ReturnHold, LockDropsAndANewWindowSupersedes) {
    open(1);
    down(key::returnKey);
    open(2);
    EXPECT_EQ(lines("reason=superseded"), 1);
    down(key::returnKey);
    monitor->noteScreenLocked();
    scheduler().settle();
    EXPECT_TRUE(delivered().empty());
    EXPECT_TRUE(
        LogCapture::instance().containsAnywhere(QStringLiteral("insert.return_dropped events=1 gen=2")));
    EXPECT_EQ(lines("reason=lock"), 1);
    // Another application came to the front: keys pass and nothing is held.
    open(3);
    monitor->noteFrontApplication(99);
    down(key::returnKey);
    EXPECT_EQ(delivered().size(), 1u);
}

TEST_F(ReturnHold, WrongGenerationLeavesTheWindowAndTapStopPostsIt) {
    open(5);
    down(key::returnKey);
    end("delivered", true, 4);
    EXPECT_TRUE(delivered().empty());
    beat();
    monitor->uninstall();
    scheduler().settle();
    EXPECT_EQ(lines("reason=tap_stop"), 1);
    EXPECT_EQ(delivered().size(), 1u);
}

} // namespace zv::test
