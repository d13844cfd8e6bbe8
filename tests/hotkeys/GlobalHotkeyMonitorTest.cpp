// The tap's life (install, failure, recovery, resets) and the stages every event passes.

#include "hotkeys/HotkeyFixture.h"

#include "foundation/Latch.h"
#include "foundation/Scheduler.h"

namespace zv::test {

using TapLifecycle = HotkeyFixture;

TEST_F(TapLifecycle, MissingAccessRefusesEveryInstallAndReportsOncePerTrustedInstall) {
    tap->setTrusted(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(monitor->install());
    int lines = 0;
    for (const auto& line : LogCapture::instance().lines())
        lines += line.message.contains(QStringLiteral("kein Tap installiert"));
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(telemetryCount<TelemetryEvent::AxMissing>(), 1);
    EXPECT_FALSE(monitor->hasLiveTap());

    tap->setTrusted(true);
    EXPECT_TRUE(monitor->install());
    tap->setTrusted(false);
    EXPECT_FALSE(monitor->install());
    EXPECT_EQ(telemetryCount<TelemetryEvent::AxMissing>(), 2);
}

TEST_F(TapLifecycle, InstallKeepsAnEnabledTapAndReplacesADeadOne) {
    install();
    const auto generation = monitor->tapGeneration();
    EXPECT_TRUE(monitor->install());
    scheduler().settle();
    EXPECT_EQ(tap->sessionsCreated(), 1);
    EXPECT_EQ(monitor->tapGeneration(), generation);
    EXPECT_TRUE(tapActive);
    EXPECT_EQ(tap->keyGrabs(), std::vector<std::uint16_t>{key::d});

    // The system switches the tap off and it cannot be switched on again.
    tap->setReenableFails(true);
    tap->disableTap();
    scheduler().settle();
    EXPECT_EQ(take(), S({"tapDisabled"}));
    EXPECT_EQ(telemetryCount<TelemetryEvent::HotkeyTapDead>(), 1);
    EXPECT_EQ(std::get<TelemetryEvent::HotkeyTapDead>(telemetry.back().payload).site,
              TelemetryEvent::HotkeyDeadSite::reenable);
    EXPECT_FALSE(monitor->hasLiveTap());
    EXPECT_FALSE(tapActive);

    tap->setReenableFails(false);
    EXPECT_TRUE(monitor->install());
    scheduler().settle();
    EXPECT_EQ(tap->sessionsCreated(), 2);
    EXPECT_GT(monitor->tapGeneration(), generation);
    down(key::d, key::command);
    EXPECT_EQ(take(), S({"press 1"}));
}

TEST_F(TapLifecycle, FailedCreationReportsAndLeavesNoThread) {
    tap->setCreateFails(true);
    monitor->setShortcuts(keyShortcut(key::d, key::command), std::nullopt, TriggerMode::hold);
    EXPECT_TRUE(monitor->install());
    scheduler().settle();
    EXPECT_EQ(take(), S({"tapDisabled"}));
    ASSERT_EQ(telemetryCount<TelemetryEvent::HotkeyTapDead>(), 1);
    EXPECT_EQ(std::get<TelemetryEvent::HotkeyTapDead>(telemetry.back().payload).site,
              TelemetryEvent::HotkeyDeadSite::create);
    EXPECT_FALSE(monitor->hasLiveTap());
}

// The scripted tap behind a test's own creation step.
struct ForwardingTap : EventTap {
    explicit ForwardingTap(std::shared_ptr<sim::SimEventTap> tap) : inner(std::move(tap)) {}
    bool isTrusted() const override { return inner->isTrusted(); }
    std::unique_ptr<EventTapSession> create(const std::shared_ptr<EventLoopQueue>& queue,
                                            std::shared_ptr<EventTapSink> sink) override {
        return inner->create(queue, std::move(sink));
    }
    std::uint32_t counter(InputCounter c) const override { return inner->counter(c); }
    bool anyMouseButtonDown() const override { return inner->anyMouseButtonDown(); }
    double secondsSinceLastScroll() const override { return inner->secondsSinceLastScroll(); }
    bool secureInputEnabled() const override { return inner->secureInputEnabled(); }
    std::optional<QString> processName(std::int32_t pid) const override { return inner->processName(pid); }

    std::shared_ptr<sim::SimEventTap> inner;
};

// A creation that fails on a thread a later install has already replaced gives up only that
// thread: the replacing install's thread stays the monitor's, so the next install starts no second
// tap beside it.
TEST_F(TapLifecycle, AFailureOnAReplacedThreadLeavesTheNewThreadInPlace) {
    // The first creation takes its time and fails; later ones make the scripted tap.
    struct SlowFirstTap final : ForwardingTap {
        using ForwardingTap::ForwardingTap;
        std::unique_ptr<EventTapSession> create(const std::shared_ptr<EventLoopQueue>& queue,
                                                std::shared_ptr<EventTapSink> sink) override {
            if (creations++ > 0)
                return inner->create(queue, std::move(sink));
            Scheduler::current().wait(failNow, std::chrono::seconds(30));
            return nullptr;
        }
        Latch failNow;
        std::atomic<int> creations = 0;
    };
    auto slow = std::make_shared<SlowFirstTap>(tap);
    GlobalHotkeyMonitor::Config config;
    config.tap = slow;
    const auto m = GlobalHotkeyMonitor::create(config, peer);
    EXPECT_TRUE(m->install());
    scheduler().settle(); // the first thread waits inside its creation
    EXPECT_TRUE(m->install()) << "no tap is up yet: the thread is replaced";
    slow->failNow.countDown();
    scheduler().settle();
    EXPECT_TRUE(m->hasLiveTap()) << "the replacing thread is still the monitor's";
    EXPECT_TRUE(tap->hasLiveSession());
    EXPECT_TRUE(m->install());
    scheduler().settle();
    EXPECT_EQ(tap->sessionsCreated(), 1) << "no second tap beside the first";
    m->uninstall();
    scheduler().settle();
}

// A tap that is made but not yet switched on is one being set up, not one the system switched
// off: the main thread sees it live, so an activation's health check leaves it to finish.
TEST_F(TapLifecycle, ATapStillBeingSetUpCountsAsLive) {
    // The session takes its time over its first grabs, between its making and its switching on.
    struct SlowGrabsTap final : ForwardingTap {
        using ForwardingTap::ForwardingTap;
        struct Session final : EventTapSession {
            Session(std::unique_ptr<EventTapSession> s, SlowGrabsTap& t) : inner(std::move(s)), tap(t) {}
            bool isEnabled() const override { return inner->isEnabled(); }
            void setEnabled(bool enabled) override { inner->setEnabled(enabled); }
            void setKeyGrabs(const std::vector<KeyGrab>& grabs) override {
                if (!tap.grabsGoOn.isReleased())
                    Scheduler::current().wait(tap.grabsGoOn, std::chrono::seconds(30));
                inner->setKeyGrabs(grabs);
            }
            void setReturnGrab(bool grabbed) override { inner->setReturnGrab(grabbed); }
            bool post(const TapEvent& event, bool fromCallback) override {
                return inner->post(event, fromCallback);
            }
            std::unique_ptr<EventTapSession> inner;
            SlowGrabsTap& tap;
        };
        std::unique_ptr<EventTapSession> create(const std::shared_ptr<EventLoopQueue>& queue,
                                                std::shared_ptr<EventTapSink> sink) override {
            return std::make_unique<Session>(inner->create(queue, std::move(sink)), *this);
        }
        Latch grabsGoOn;
    };
    auto slow = std::make_shared<SlowGrabsTap>(tap);
    GlobalHotkeyMonitor::Config config;
    config.tap = slow;
    const auto m = GlobalHotkeyMonitor::create(config, peer);
    EXPECT_TRUE(m->install());
    scheduler().settle(); // the session is made and waits inside its first grabs
    EXPECT_EQ(tap->sessionsCreated(), 1);
    EXPECT_TRUE(m->hasLiveTap()) << "being set up, not switched off";
    slow->grabsGoOn.countDown();
    scheduler().settle();
    EXPECT_TRUE(m->hasLiveTap());
    EXPECT_TRUE(tap->hasLiveSession());
    m->uninstall();
    scheduler().settle();
}

TEST_F(TapLifecycle, TimeoutWhileRecordingReenablesAndEndsTheRecordingOnce) {
    install(TriggerMode::hold);
    down(key::d, key::command);
    const int resets = physicalResets;
    tap->disableTap();
    scheduler().settle();
    EXPECT_TRUE(tap->hasLiveSession());
    EXPECT_TRUE(tapActive);
    EXPECT_GT(physicalResets, resets);
    EXPECT_EQ(take(), S({"press 1", "release"}));
    up(key::d, key::command); // its latch was reset: the key-up is not ours any more
    down(key::d, key::command);
    EXPECT_EQ(take(), S({"press 2"}));
}

TEST_F(TapLifecycle, WakeAndUnlockResetTriggersOnlyWithARunningTap) {
    monitor->noteWake();
    monitor->noteUnlock();
    scheduler().settle();
    EXPECT_FALSE(LogCapture::instance().containsAnywhere(QStringLiteral("Trigger-Reset")));

    install(TriggerMode::toggle);
    down(key::d, key::command);
    monitor->noteWake();
    scheduler().settle();
    EXPECT_TRUE(LogCapture::instance().containsAnywhere(QStringLiteral("Trigger-Reset (wake)")));
    EXPECT_EQ(take(), S({"press 1", "release"}));
}

TEST_F(TapLifecycle, AfterUninstallPostsToTheOldTapAreDropped) {
    install(TriggerMode::toggle);
    down(key::d, key::command);
    EXPECT_EQ(take(), S({"press 1"}));
    monitor->uninstall();
    scheduler().settle();
    EXPECT_TRUE(take().isEmpty()); // the owner switched dictation off itself
    EXPECT_FALSE(tap->hasLiveSession());
    EXPECT_FALSE(tapActive);
    bool ran = false;
    monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun&) { ran = true; });
    monitor->noteExternalEnd();
    monitor->resolveChordOwnership(true, 3, false);
    monitor->beginReturnHold(1, 7, now() + 10);
    scheduler().settle();
    EXPECT_FALSE(ran);
    // Without a tap, keys reach the applications untouched.
    down(key::d, key::command);
    EXPECT_EQ(delivered().size(), 1u);
    EXPECT_TRUE(take().isEmpty());
}

// Work still queued for the tap when the monitor goes: a grab update needs no monitor and runs
// harmlessly, a job for the monitor is dropped, and the tap ends.
TEST_F(TapLifecycle, WorkQueuedWhenTheMonitorGoesEndsWithTheTap) {
    install();
    std::atomic<bool> busy{false};
    std::atomic<bool> release{false};
    monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun&) {
        busy = true;
        busy.notify_one();
        release.wait(false);
    });
    busy.wait(false);
    monitor->setQuickShortcut(keyShortcut(key::f5)); // queues a grab update behind the busy job
    bool ran = false;
    monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun&) { ran = true; });
    monitor.reset(); // the busy job holds the last reference: the monitor ends on the tap thread
    release = true;
    release.notify_one();
    scheduler().settle();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(tap->hasLiveSession());
    GlobalHotkeyMonitor::Config config;
    config.tap = tap;
    monitor = GlobalHotkeyMonitor::create(config, peer); // for the fixture's tear-down
}

// A key typed before a new shortcut's key is held back has reached the focused program and must not
// trigger the shortcut as well, though the shortcut was set before the tap thread got to the key;
// the first press once the key is held back triggers, and is held back.
TEST_F(TapLifecycle, ANewShortcutTriggersOnlyOnKeysTypedOnceItsKeyIsHeldBack) {
    struct Case {
        const char* name;
        DictationShortcut shortcut;
        TapEvent::Type type;
        std::uint16_t code;
        std::uint64_t flags;
    };
    const std::vector<Case> cases{
        {"Fn", fnChord(), TapEvent::Type::flagsChanged, 63, key::fn},
        {"a key with a modifier", keyShortcut(key::d, key::command), TapEvent::Type::keyDown, key::d,
         key::command},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install(TriggerMode::hold, std::nullopt);
        TapEvent press;
        press.type = c.type;
        press.keyCode = c.code;
        press.flags = c.flags;
        std::atomic<bool> busy{false};
        std::atomic<bool> goOn{false};
        monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun&) {
            busy = true;
            busy.notify_one();
            goOn.wait(false);
        });
        busy.wait(false);
        tap->inject(press); // waits for the tap thread behind the busy job
        monitor->setShortcuts(c.shortcut, std::nullopt, TriggerMode::hold);
        goOn = true;
        goOn.notify_one();
        scheduler().settle();
        EXPECT_EQ(take(), S({}));
        EXPECT_EQ(delivered(), std::vector<TapEvent>{press});
        ASSERT_EQ(tap->grabs().size(), 1u);

        send(press);
        TapEvent release = press;
        release.type = c.type == TapEvent::Type::keyDown ? TapEvent::Type::keyUp : c.type;
        release.flags = c.type == TapEvent::Type::keyDown ? c.flags : 0;
        send(release);
        EXPECT_EQ(take(), (QStringList{QStringLiteral("press %1").arg(monitor->recordingToken()),
                                       QStringLiteral("release")}));
        EXPECT_EQ(delivered().empty(), c.type == TapEvent::Type::keyDown);
        monitor->uninstall();
        scheduler().settle();
    }
}

using TapStages = HotkeyFixture;

TEST_F(TapStages, OwnInjectedEventsPassWithoutEffectForeignMarkedOnesCountAsTyping) {
    install(TriggerMode::hold);
    TapEvent marked;
    marked.type = TapEvent::Type::keyDown;
    marked.keyCode = key::d;
    marked.flags = key::command;

    for (std::int64_t marker : {kTapOwnEventMarker, kTapReturnHoldMarker}) {
        ownInjection = true;
        marked.sourceUserData = marker;
        send(marked);
        const bool own = marker == kTapOwnEventMarker;
        // Our injection passes untouched; a Return-hold mark we never posted is the user's key.
        EXPECT_EQ(delivered().size(), own ? 1u : 0u);
        EXPECT_EQ(take(), own ? S({}) : S({"press 1"}));
        if (!own) {
            marked.type = TapEvent::Type::keyUp;
            send(marked);
            EXPECT_EQ(take(), S({"release"}));
            marked.type = TapEvent::Type::keyDown;
        }
    }
    // The same marker from someone else's injection is user input: matched and counted.
    ownInjection = false;
    marked.sourceUserData = kTapOwnEventMarker;
    marked.keyCode = key::a;
    marked.flags = 0;
    const int keys = userKeys;
    send(marked);
    EXPECT_EQ(userKeys, keys + 1);
    ownInjection = true;
    send(marked);
    EXPECT_EQ(userKeys, keys + 1);
}

TEST_F(TapStages, SwallowedKeysAreNotTypingAndModifiersArePublished) {
    install(TriggerMode::toggle);
    down(key::a);
    EXPECT_EQ(userKeys, 1);
    down(key::d, key::command);
    up(key::d, key::command);
    EXPECT_EQ(userKeys, 1);
    EXPECT_EQ(delivered().size(), 1u); // the plain key only: the shortcut never reached the application
    flags(55, key::command | 0x8 | key::capsLock);
    EXPECT_EQ(physicalFlags, key::command);
}

TEST_F(TapStages, SystemDefinedEventsPassAndOnlyAuxKeyDownsBreakAnFnPress) {
    install(TriggerMode::hybrid, fnChord());
    TapEvent media;
    media.type = TapEvent::Type::systemDefined;
    for (auto [subtype, state] : {std::pair{7, 0x0A}, std::pair{8, 0x0B}}) {
        fnDown();
        media.subtype = subtype;
        media.data1 = std::int64_t(state) << 8;
        send(media);
        wait(0.1);
        fnUp();
        EXPECT_EQ(take().size(), 1) << "a press that is not an aux key-down changes nothing";
        fnDown();
        fnUp();
        take();
    }
    fnDown();
    media.subtype = 8;
    media.data1 = 0x0A << 8;
    send(media);
    fnUp();
    const auto token = monitor->recordingToken();
    EXPECT_EQ(take(),
              (QStringList{QStringLiteral("press %1").arg(token), QStringLiteral("discard %1").arg(token)}));
    EXPECT_EQ(delivered().size(), 13u); // every event reached the applications
}

} // namespace zv::test
