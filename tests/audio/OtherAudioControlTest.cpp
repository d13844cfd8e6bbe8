#include "audio/OtherAudioControl.h"

#include "OtherAudioFixture.h"

#include <gtest/gtest.h>

namespace zv::detail_OtherAudioControlTest {

using namespace std::chrono_literals;
using test::diagEvents;
using test::scheduler;

constexpr std::uint32_t kSpeakers = 1;
constexpr std::uint32_t kHeadset = 2;

struct Control : ::testing::Test {
    test::SoundWorld world;
    std::unique_ptr<OtherAudioControl> control =
        std::make_unique<OtherAudioControl>(*world.defaults, world.server);

    void SetUp() override {
        world.server->putSink(
            {kSpeakers, QStringLiteral("alsa_output.usb-speakers"), false, true, SoundTransport::Wired});
        world.server->putSink(
            {kHeadset, QStringLiteral("bluez_sink.00_1B_66"), false, false, SoundTransport::Wireless});
        world.server->setDefaultSink(kSpeakers);
        world.server->putPlayingStream(
            {10, kSpeakers, 900, QStringLiteral("Musik"), QStringLiteral("musik")});
        scheduler().settle();
    }
    bool mute() {
        std::optional<bool> result;
        QObject listener;
        QObject::connect(control.get(), &OtherAudioControl::muteFinished, &listener,
                         [&](bool r) { result = r; });
        control->muteOutput();
        scheduler().settle();
        EXPECT_TRUE(result.has_value());
        return result.value_or(false);
    }
    void restore() {
        bool done = false;
        QObject listener;
        QObject::connect(control.get(), &OtherAudioControl::restoreFinished, &listener, [&] { done = true; });
        control->restoreOutput();
        scheduler().settle();
        EXPECT_TRUE(done);
    }
    bool muted(std::uint32_t sink) const { return world.server->sink(sink)->muted; }
    void restart() {
        control.reset();
        world.restart();
        control = std::make_unique<OtherAudioControl>(*world.defaults, world.server);
    }
};

TEST_F(Control, NoCandidateMutesNothing) {
    struct Case {
        const char* name;
        std::function<void(sim::SimSoundServer&)> arrange;
    };
    const Case cases[] = {
        {"nothing plays", [](auto& s) { s.removePlayingStream(10); }},
        {"only our own stream",
         [](auto& s) {
             s.putPlayingStream({10, kSpeakers, s.ownProcessId(), {}, {}});
         }},
        {"the other stream is paused",
         [](auto& s) {
             s.putPlayingStream({10, kSpeakers, 900, {}, {}, false, true});
         }},
        {"the user muted the output", [](auto& s) { s.setSinkMuted(kSpeakers, true); }},
        {"the output is idle",
         [](auto& s) {
             s.putSink({kSpeakers, QStringLiteral("alsa_output.usb-speakers"), false, false,
                        SoundTransport::Wired});
         }},
        {"no default output", [](auto& s) { s.setDefaultSink(std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.arrange(*world.server);
        EXPECT_FALSE(mute());
        EXPECT_FALSE(control->mutedDevice());
        EXPECT_EQ(muted(kSpeakers), std::string(c.name) == "the user muted the output");
        EXPECT_TRUE(world.pendingUIDs().isEmpty());
        world.server->setSinkMuted(kSpeakers, false);
    }
    EXPECT_TRUE(diagEvents(QStringLiteral("other_mute")).empty());
}

TEST_F(Control, UnknownPlayersCountAsPlaying) {
    world.server->setFailure(sim::SimSoundServer::Op::PlayingStreams, SoundServerError::Failed);
    EXPECT_TRUE(mute());
    EXPECT_TRUE(muted(kSpeakers));
}

TEST_F(Control, MuteIsRecordedUntilTheUnmuteIsConfirmed) {
    ASSERT_TRUE(mute());
    EXPECT_TRUE(muted(kSpeakers));
    EXPECT_EQ(world.pendingUIDs(), QStringList{QStringLiteral("alsa_output.usb-speakers")});
    // The record is on disk while muted: a crash now still finds it.
    UserDefaults reread(world.defaultsPath);
    EXPECT_EQ(reread.stringListValue(QStringLiteral("otherAudio.pendingUnmuteUIDs")),
              QStringList{QStringLiteral("alsa_output.usb-speakers")});
    EXPECT_FALSE(mute()) << "no second mute while one is active";

    restore();
    EXPECT_FALSE(muted(kSpeakers));
    EXPECT_FALSE(control->mutedDevice());
    EXPECT_TRUE(world.pendingUIDs().isEmpty());
    EXPECT_FALSE(world.defaults->contains(QStringLiteral("otherAudio.pendingUnmuteUIDs")));
    ASSERT_EQ(diagEvents(QStringLiteral("other_mute")).size(), 1u);
    EXPECT_EQ(diagEvents(QStringLiteral("other_unmute")), (std::vector<test::DiagRecord>{{{"ok", "1"}}}));
    EXPECT_FALSE(control->isReappearListenerInstalled());

    // A wired device gets no re-checks: if it mutes itself, it stays so.
    scheduler().advance(1s);
    world.server->setSinkMuted(kSpeakers, true);
    scheduler().advance(15s);
    EXPECT_TRUE(muted(kSpeakers));
    EXPECT_TRUE(diagEvents(QStringLiteral("other_unmute_reassert")).empty());
}

TEST_F(Control, FailedMuteUndoesItsRecord) {
    world.server->setSinkMuteFailure(kSpeakers, SoundServerError::Failed);
    EXPECT_FALSE(mute());
    EXPECT_TRUE(world.pendingUIDs().isEmpty());
    EXPECT_FALSE(control->mutedDevice());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("OtherAudio"),
                                      QStringLiteral("System-Mute=1 fehlgeschlagen (Gerät evtl. entfernt)")));
}

TEST_F(Control, WirelessDeviceThatMutesItselfIsCorrectedOnce) {
    world.server->setDefaultSink(kHeadset);
    world.server->putSink(
        {kHeadset, QStringLiteral("bluez_sink.00_1B_66"), false, true, SoundTransport::Wireless});
    world.server->putPlayingStream({10, kHeadset, 900, {}, {}});
    scheduler().settle();
    ASSERT_TRUE(mute());
    restore();
    EXPECT_FALSE(muted(kHeadset));

    scheduler().advance(2s);
    world.server->setSinkMuted(kHeadset, true); // the headset re-mutes itself
    scheduler().advance(1s);                    // the check at 3.0 s
    EXPECT_FALSE(muted(kHeadset));
    EXPECT_EQ(diagEvents(QStringLiteral("other_unmute_reassert")),
              (std::vector<test::DiagRecord>{{{"ok", "1"}, {"t_ms", "3000"}}}));
    EXPECT_TRUE(world.pendingUIDs().isEmpty());

    world.server->setSinkMuted(kHeadset, true);
    scheduler().advance(10s); // the checks at 6 s and 12 s do nothing
    EXPECT_TRUE(muted(kHeadset));
    EXPECT_EQ(diagEvents(QStringLiteral("other_unmute_reassert")).size(), 1u);
}

TEST_F(Control, UnpluggedDeviceIsUnmutedWhenItReturns) {
    ASSERT_TRUE(mute());
    const SoundSink speakers = *world.server->sink(kSpeakers);
    world.server->removeSink(kSpeakers);
    restore();
    EXPECT_EQ(diagEvents(QStringLiteral("other_unmute")), (std::vector<test::DiagRecord>{{{"ok", "0"}}}));
    EXPECT_EQ(world.pendingUIDs(), QStringList{QStringLiteral("alsa_output.usb-speakers")});
    EXPECT_TRUE(control->isReappearListenerInstalled());

    // Unrelated device changes heal nothing.
    world.server->setSinkMuted(kHeadset, false);
    scheduler().settle();
    EXPECT_TRUE(diagEvents(QStringLiteral("other_mute_heal")).empty());

    world.server->putSink(speakers); // plugged in again, still muted
    scheduler().settle();
    EXPECT_FALSE(muted(kSpeakers));
    EXPECT_TRUE(world.pendingUIDs().isEmpty());
    EXPECT_EQ(diagEvents(QStringLiteral("other_mute_heal")),
              (std::vector<test::DiagRecord>{{{"healed", "1"}, {"open", "0"}, {"path", "reappear"}}}));
    EXPECT_FALSE(control->isReappearListenerInstalled());
}

TEST_F(Control, LaunchUnmutesWhatACrashedRunLeftMuted) {
    ASSERT_TRUE(mute());
    restart(); // killed while muted
    EXPECT_TRUE(muted(kSpeakers));
    bool done = false;
    QObject listener;
    QObject::connect(control.get(), &OtherAudioControl::launchRestoreFinished, &listener,
                     [&] { done = true; });
    control->launchRestore();
    scheduler().settle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(muted(kSpeakers));
    EXPECT_TRUE(world.pendingUIDs().isEmpty());
    EXPECT_EQ(diagEvents(QStringLiteral("other_mute_heal")),
              (std::vector<test::DiagRecord>{{{"healed", "1"}, {"open", "0"}, {"path", "launch"}}}));
}

TEST_F(Control, DeviceWithoutNameUsesTheLaunchKeyUntilAnUnmuteIsConfirmed) {
    world.server->putSink({kSpeakers, QString(), false, true, SoundTransport::Wired});
    ASSERT_TRUE(mute());
    EXPECT_EQ(world.defaults->boolValue(QStringLiteral("otherAudio.didMuteOutput")), true);
    restart();

    // The unmute fails at this launch: the record stays for the next one.
    world.server->setSinkMuteFailure(kSpeakers, SoundServerError::Failed);
    control->launchRestore();
    scheduler().settle();
    EXPECT_TRUE(muted(kSpeakers));
    EXPECT_EQ(world.defaults->boolValue(QStringLiteral("otherAudio.didMuteOutput")), true);

    restart();
    world.server->setSinkMuteFailure(kSpeakers, std::nullopt);
    control->launchRestore();
    scheduler().settle();
    EXPECT_FALSE(muted(kSpeakers));
    EXPECT_FALSE(world.defaults->contains(QStringLiteral("otherAudio.didMuteOutput")));
}

TEST_F(Control, OneHealRemovesEveryCopyOfAUID) {
    world.defaults->set(QStringLiteral("otherAudio.pendingUnmuteUIDs"),
                        QStringList{QStringLiteral("alsa_output.usb-speakers"), QStringLiteral("gone"),
                                    QStringLiteral("alsa_output.usb-speakers")});
    world.server->setSinkMuted(kSpeakers, true);
    control->healPending(QStringLiteral("start"));
    scheduler().settle();
    EXPECT_FALSE(muted(kSpeakers));
    EXPECT_EQ(world.pendingUIDs(), QStringList{QStringLiteral("gone")});
    EXPECT_EQ(diagEvents(QStringLiteral("other_mute_heal")),
              (std::vector<test::DiagRecord>{{{"healed", "1"}, {"open", "1"}, {"path", "start"}}}));
    EXPECT_TRUE(control->isReappearListenerInstalled());
}

TEST_F(Control, PendingVolumesAreClampedAndReadOnce) {
    world.defaults->set(QStringLiteral("otherAudio.pendingVolumeRestore"),
                        QVariantMap{{QStringLiteral("alsa_output.usb-speakers"), 1.7},
                                    {QStringLiteral("bluez_sink.00_1B_66"), qint64(0)}});
    control->launchRestore();
    scheduler().settle();
    EXPECT_EQ(world.server->sinkVolume(kSpeakers), 1.0);
    EXPECT_EQ(world.server->sinkVolume(kHeadset), 0.0);
    EXPECT_FALSE(world.defaults->contains(QStringLiteral("otherAudio.pendingVolumeRestore")));

    // One value that is no number voids the whole record.
    world.defaults->set(QStringLiteral("otherAudio.pendingVolumeRestore"),
                        QVariantMap{{QStringLiteral("alsa_output.usb-speakers"), 0.5},
                                    {QStringLiteral("bluez_sink.00_1B_66"), QStringLiteral("laut")}});
    control->launchRestore();
    scheduler().settle();
    EXPECT_EQ(world.server->sinkVolume(kSpeakers), 1.0);
    EXPECT_FALSE(world.defaults->contains(QStringLiteral("otherAudio.pendingVolumeRestore")));
}

TEST_F(Control, RestoreWhileTheMuteIsOnItsWayStillEndsUnmuted) {
    std::optional<bool> result;
    QObject listener;
    QObject::connect(control.get(), &OtherAudioControl::muteFinished, &listener, [&](bool r) { result = r; });
    control->muteOutput();
    control->restoreOutput();
    scheduler().settle();
    EXPECT_FALSE(muted(kSpeakers));
    EXPECT_FALSE(control->mutedDevice());
    EXPECT_TRUE(world.pendingUIDs().isEmpty());
}

TEST_F(Control, RouteQuestions) {
    std::optional<QString> label;
    control->outputRouteLabel([&](QString l) { label = l; });
    scheduler().settle();
    EXPECT_EQ(label, QStringLiteral("wired"));
    world.server->setDefaultSink(kHeadset);
    std::optional<OtherAudioControl::OutputInfo> info;
    control->defaultOutputInfo([&](OtherAudioControl::OutputInfo i) { info = i; });
    control->outputRouteLabel([&](QString l) { label = l; });
    scheduler().settle();
    EXPECT_EQ(info, (OtherAudioControl::OutputInfo{QStringLiteral("bluez_sink.00_1B_66"),
                                                   SoundTransport::Wireless}));
    EXPECT_EQ(label, QStringLiteral("wireless"));
    EXPECT_EQ(control->lastRouteLabel(), QStringLiteral("wireless"));
    world.server->setDefaultSink(std::nullopt);
    control->outputRouteLabel([&](QString l) { label = l; });
    scheduler().settle();
    EXPECT_EQ(label, QStringLiteral("none"));
}

} // namespace zv::detail_OtherAudioControlTest
