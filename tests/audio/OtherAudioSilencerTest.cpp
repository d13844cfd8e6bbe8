#include "audio/OtherAudioSilencer.h"

#include "OtherAudioFixture.h"
#include "support/FixedOutputRoute.h"

#include <gtest/gtest.h>

#include <latch>

namespace zv::detail_OtherAudioSilencerTest {

using namespace std::chrono_literals;
using test::diagEvents;
using test::scheduler;
using Op = sim::SimSoundServer::Op;

struct Silencer : ::testing::Test {
    test::SoundWorld world;
    test::FixedOutputRoute route{QStringLiteral("wired")};
    std::unique_ptr<OtherAudioSilencer> silencer = make();

    std::unique_ptr<OtherAudioSilencer> make() {
        return std::make_unique<OtherAudioSilencer>(*world.defaults, world.server, route);
    }
    void SetUp() override {
        world.server->putPlayingStream({10, 1, 900, QStringLiteral("Musik"), {}});
        world.server->putPlayingStream({11, 1, 901, QStringLiteral("Video"), {}});
        world.server->putPlayingStream({12, 1, world.server->ownProcessId(), QStringLiteral("Wir"), {}});
        world.server->putPlayingStream({13, 1, 902, QStringLiteral("Stumm"), {}, true}); // muted by its user
        scheduler().settle();
    }
    bool streamMuted(std::uint32_t index) const { return world.server->playingStream(index)->muted; }
    std::vector<int> holdCalls;
    void hold() {
        silencer->hold([this](bool ok) { holdCalls.push_back(ok); });
    }
    std::size_t recorded() const {
        return world.defaults->arrayValue(QStringLiteral("otherAudio.silencedStreams"))
            .value_or(QVariantList{})
            .size();
    }
};

TEST_F(Silencer, HoldSilencesOtherProgramsAndReleaseRestoresThem) {
    hold();
    hold(); // ignored while active
    scheduler().settle();
    EXPECT_EQ(holdCalls, std::vector<int>{1});
    EXPECT_TRUE(streamMuted(10));
    EXPECT_TRUE(streamMuted(11));
    EXPECT_FALSE(streamMuted(12)) << "our own sound keeps playing";
    EXPECT_EQ(recorded(), 2u);
    const auto holds = diagEvents(QStringLiteral("fremdton_hold"));
    ASSERT_EQ(holds.size(), 1u);
    EXPECT_EQ(holds[0].at("out"), "wired");
    EXPECT_EQ(holds[0].at("streams"), "2");
    EXPECT_EQ(holds[0].at("mute"), "0");
    EXPECT_TRUE(test::logs().contains(QStringLiteral("FremdtonSperre"),
                                      QStringLiteral("Hält: list=0 ms=0 mute=0 out=wired")));

    // A program that starts playing during the hold is silenced too.
    world.server->putPlayingStream({14, 1, 903, QStringLiteral("Neu"), {}});
    scheduler().settle();
    EXPECT_TRUE(streamMuted(14));

    silencer->release();
    scheduler().settle();
    for (std::uint32_t i : {10u, 11u, 14u})
        EXPECT_FALSE(streamMuted(i)) << i;
    EXPECT_TRUE(streamMuted(13)) << "a mute the user set stays";
    EXPECT_EQ(recorded(), 0u);
    const auto frees = diagEvents(QStringLiteral("fremdton_free"));
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].at("sofort"), "0");
    EXPECT_EQ(frees[0].count("rest"), 0u);
    EXPECT_EQ(holdCalls.size(), 1u);
    EXPECT_FALSE(silencer->isActive());
}

TEST_F(Silencer, ReleaseBeforeTheQueueBeginsBuildsNothing) {
    std::latch gate(1);
    silencer->afterQueued([&](bool, std::size_t) { gate.wait(); });
    hold();
    silencer->release();
    gate.count_down();
    scheduler().settle();
    EXPECT_TRUE(holdCalls.empty());
    EXPECT_FALSE(streamMuted(10));
    EXPECT_EQ(world.server->callCount(Op::SetStreamMute), 0);
    EXPECT_TRUE(diagEvents(QStringLiteral("fremdton_hold")).empty());
}

TEST_F(Silencer, FailedMuteRollsBackAndAnswersFalse) {
    world.server->setStreamMuteFailure(11, SoundServerError::Failed);
    hold();
    scheduler().settle();
    EXPECT_EQ(holdCalls, std::vector<int>{0});
    EXPECT_FALSE(silencer->isActive());
    EXPECT_FALSE(streamMuted(10)) << "what was muted is unmuted again";
    EXPECT_EQ(recorded(), 0u);
    const auto fails = diagEvents(QStringLiteral("fremdton_fail"));
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].at("fail"), "mute");
    EXPECT_EQ(fails[0].at("mute"), "failed");
    EXPECT_EQ(fails[0].at("rb_unmute"), "0");
    EXPECT_TRUE(
        test::logs().contains(QStringLiteral("FremdtonSperre"), QStringLiteral("Anlegen gescheitert: ")));

    // A new request works once the server does.
    world.server->setStreamMuteFailure(11, std::nullopt);
    hold();
    scheduler().settle();
    EXPECT_EQ(holdCalls, (std::vector<int>{0, 1}));
}

TEST_F(Silencer, LeftoversAreRetriedFiveTimesThreeSecondsApart) {
    hold();
    scheduler().settle();
    world.server->setStreamMuteFailure(10, SoundServerError::Failed);
    silencer->release();
    scheduler().settle();
    EXPECT_TRUE(streamMuted(10));
    EXPECT_FALSE(streamMuted(11));
    EXPECT_EQ(recorded(), 1u);
    EXPECT_TRUE(test::logs().contains(QStringLiteral("FremdtonSperre"),
                                      QStringLiteral("Abbau unvollständig, ein Rest bleibt: ")));

    // A request meanwhile first tries the leftovers and refuses to build on top of them.
    hold();
    scheduler().settle();
    EXPECT_EQ(holdCalls, (std::vector<int>{1, 0}));
    ASSERT_EQ(diagEvents(QStringLiteral("fremdton_fail")).back().at("fail"), "rest");

    for (int i = 0; i < 8; ++i)
        scheduler().advance(3s);
    std::vector<std::string> attempts;
    for (const auto& r : diagEvents(QStringLiteral("fremdton_free")))
        if (r.count("wdh"))
            attempts.push_back(r.at("wdh"));
    EXPECT_EQ(attempts, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(streamMuted(10));

    // Once the stream can be unmuted, the next request clears it first and builds.
    world.server->setStreamMuteFailure(10, std::nullopt);
    hold();
    scheduler().settle();
    EXPECT_EQ(holdCalls.back(), 1);
    EXPECT_EQ(diagEvents(QStringLiteral("fremdton_hold")).back().at("rest_unmute"), "0");
}

TEST_F(Silencer, LaunchUnmutesWhatACrashedRunSilenced) {
    hold();
    scheduler().settle();
    ASSERT_TRUE(streamMuted(10));
    silencer.reset(); // the process dies holding
    world.restart();
    // Stream 11 went away; its index now belongs to another program's muted stream.
    world.server->removePlayingStream(11);
    world.server->putPlayingStream({11, 1, 999, QStringLiteral("Andere"), {}, true});
    silencer = make();
    silencer->launchRestore();
    scheduler().settle();
    EXPECT_FALSE(streamMuted(10));
    EXPECT_TRUE(streamMuted(11)) << "not the stream that was silenced";
    EXPECT_EQ(recorded(), 0u);
    EXPECT_EQ(diagEvents(QStringLiteral("fremdton_free")).back().at("launch"), "1");
}

TEST_F(Silencer, WaitingReleaseGivesUpAfterItsBudget) {
    silencer->releaseWaiting(); // never asked for: nothing to do
    EXPECT_TRUE(diagEvents(QStringLiteral("fremdton_free")).empty());

    hold();
    scheduler().settle();
    silencer->releaseWaiting();
    EXPECT_FALSE(streamMuted(10)) << "the waiting release is done when it returns";
    EXPECT_EQ(diagEvents(QStringLiteral("fremdton_free")).back().at("sofort"), "1");

    hold();
    scheduler().settle();
    world.server->setHung(true);
    silencer->releaseWaiting();
    EXPECT_EQ(diagEvents(QStringLiteral("fremdton_free")).back().at("sofort"), "timeout");
    EXPECT_TRUE(
        test::logs().contains(QStringLiteral("FremdtonSperre"),
                              QStringLiteral("Abbau nicht binnen Frist bestätigt – er läuft weiter.")));
    // The teardown goes on: its call times out and the background attempt then unmutes.
    world.server->setHung(false);
    scheduler().advance(3s);
    scheduler().advance(3s);
    EXPECT_FALSE(streamMuted(10));
    EXPECT_EQ(recorded(), 0u);
}

} // namespace zv::detail_OtherAudioSilencerTest
