#include "audio/MicrophoneOccupancy.h"

#include "OtherAudioFixture.h"
#include "support/OwnMicrophoneUseFake.h"

#include <gtest/gtest.h>

namespace zv::detail_MicrophoneOccupancyTest {

using namespace std::chrono_literals;
using Occupant = MicrophoneOccupancy::Occupant;
using test::diagEvents;
using test::scheduler;

struct Occupancy : ::testing::Test {
    std::shared_ptr<sim::SimSoundServer> server = std::make_shared<sim::SimSoundServer>();
    std::vector<std::optional<Occupant>> changes;
    std::unique_ptr<MicrophoneOccupancy> watch;
    test::SwitchedMicrophoneUse own;

    void make(MicrophoneOccupancy::Path path = MicrophoneOccupancy::Path::Process) {
        watch = std::make_unique<MicrophoneOccupancy>(server, path,
                                                      QSet<QString>{QStringLiteral("speech-daemon")});
        QObject::connect(watch.get(), &MicrophoneOccupancy::changed,
                         [this](const std::optional<Occupant>& o) { changes.push_back(o); });
    }
    void SetUp() override { make(); }
    void record(std::uint32_t index, std::optional<qint64> pid, const QString& name,
                const QString& binary = {}) {
        server->putRecordingStream({index, 1, pid, name, binary});
    }
    static std::optional<Occupant> named(const char* name) { return Occupant{QString::fromUtf8(name)}; }
    // Starts, then lets `seconds` more polls run (the first runs at once).
    void run(int seconds) {
        if (!watch->isStarted()) {
            watch->start(own);
            scheduler().settle();
        }
        for (int i = 0; i < seconds; ++i)
            scheduler().advance(1s);
    }
};

TEST_F(Occupancy, AnotherProgramIsNamedOnTheSecondHeldPoll) {
    record(5, 700, QStringLiteral("Videokonferenz"));
    run(0);
    EXPECT_TRUE(changes.empty());
    run(1);
    EXPECT_EQ(changes, (std::vector<std::optional<Occupant>>{named("Videokonferenz")}));
    EXPECT_EQ(diagEvents(QStringLiteral("mic_busy")),
              (std::vector<test::DiagRecord>{{{"named", "1"}, {"path", "process"}}}));

    server->removeRecordingStream(5);
    run(2);
    EXPECT_EQ(changes.size(), 1u) << "two free polls are not enough";
    run(1);
    EXPECT_EQ(changes.back(), std::nullopt);
    EXPECT_EQ(diagEvents(QStringLiteral("mic_free")).size(), 1u);
}

TEST_F(Occupancy, WhatDoesNotCount) {
    record(1, server->ownProcessId(), QStringLiteral("Wir selbst"));
    record(2, 701, QStringLiteral("Sprachdienst"), QStringLiteral("speech-daemon"));
    record(3, std::nullopt, QStringLiteral("Ohne Prozess"));
    record(4, 0, QStringLiteral("Kein Prozess"));
    server->putRecordingStream({6, 1, 702, QStringLiteral("Pausiert"), {}, false, true});
    run(5);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(watch->occupant());
}

TEST_F(Occupancy, UnnamedProgramIsHeldWithoutAName) {
    record(5, 700, QStringLiteral(" \u200E\n"));
    run(1);
    EXPECT_EQ(changes, (std::vector<std::optional<Occupant>>{Occupant{}}));
    EXPECT_EQ(diagEvents(QStringLiteral("mic_busy")),
              (std::vector<test::DiagRecord>{{{"named", "0"}, {"path", "process"}}}));
}

TEST_F(Occupancy, NameStaysWhileHeldAndSwitchesWhenItsHolderLeaves) {
    record(5, 700, QStringLiteral("Erste"));
    run(1);
    record(6, 701, QStringLiteral("Zweite"));
    server->removeRecordingStream(5);
    record(5, 700, QStringLiteral("Erste")); // now listed after "Zweite"
    run(2);
    EXPECT_EQ(changes, (std::vector<std::optional<Occupant>>{named("Erste")})) << "no flicker";
    server->removeRecordingStream(5);
    run(1);
    EXPECT_EQ(changes, (std::vector<std::optional<Occupant>>{named("Erste"), named("Zweite")}));
    EXPECT_TRUE(diagEvents(QStringLiteral("mic_free")).empty());
    EXPECT_EQ(diagEvents(QStringLiteral("mic_busy")).size(), 1u);
}

TEST_F(Occupancy, StopReportsFreeAndVoidsAnswersOnTheirWay) {
    record(5, 700, QStringLiteral("Erste"));
    run(1);
    watch->stop();
    EXPECT_EQ(changes.back(), std::nullopt);
    EXPECT_EQ(diagEvents(QStringLiteral("mic_free")).size(), 1u);
    scheduler().advance(5s);
    EXPECT_EQ(changes.size(), 2u) << "no polls after a stop";

    // A listener that disconnects first gets no call.
    run(1);
    QObject::disconnect(watch.get(), &MicrophoneOccupancy::changed, nullptr, nullptr);
    watch->stop();
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(diagEvents(QStringLiteral("mic_free")).size(), 2u);
}

TEST_F(Occupancy, SlowServerStretchesTheIntervalInsteadOfPilingUp) {
    server->setHung(true);
    run(0);
    scheduler().advance(2500ms); // the first query times out at 3 s; ticks meanwhile are skipped
    EXPECT_EQ(server->callCount(sim::SimSoundServer::Op::RecordingStreams), 1);
    server->setHung(false);
    record(5, 700, QStringLiteral("Erste"));
    scheduler().advance(500ms); // the time-out counts as a free poll
    scheduler().advance(2s);
    EXPECT_EQ(changes, (std::vector<std::optional<Occupant>>{named("Erste")}));
}

TEST_F(Occupancy, DevicePathPausesAroundOurOwnRecording) {
    make(MicrophoneOccupancy::Path::Device);
    server->putSource({1, QStringLiteral("alsa_input.usb-mic"), true});
    bool& recording = own.recording;
    run(0);
    run(2);
    EXPECT_EQ(server->callCount(sim::SimSoundServer::Op::Sources), 0)
        << "the first 3 s after a start are not polled";
    run(2);
    EXPECT_EQ(changes, (std::vector<std::optional<Occupant>>{Occupant{}}));
    EXPECT_EQ(diagEvents(QStringLiteral("mic_busy")),
              (std::vector<test::DiagRecord>{{{"named", "0"}, {"path", "device"}}}));

    recording = true;
    server->putSource({1, QStringLiteral("alsa_input.usb-mic"), false});
    const int calls = server->callCount(sim::SimSoundServer::Op::Sources);
    run(10);
    EXPECT_EQ(server->callCount(sim::SimSoundServer::Op::Sources), calls);
    recording = false;
    run(3); // 3 s of grace: still no polls, counters start again from 0
    EXPECT_EQ(server->callCount(sim::SimSoundServer::Op::Sources), calls);
    run(2);
    EXPECT_EQ(changes.size(), 1u) << "two free polls after the pause";
    run(1);
    EXPECT_EQ(changes.back(), std::nullopt);
}

TEST(OccupantName, Cleaning) {
    EXPECT_EQ(MicrophoneOccupancy::cleanedName(QStringLiteral("\u200F Konferenz\t\n")),
              QStringLiteral("Konferenz"));
    EXPECT_EQ(MicrophoneOccupancy::cleanedName(QStringLiteral("a b")), QStringLiteral("a b"));
    EXPECT_EQ(MicrophoneOccupancy::cleanedName(QStringLiteral("\u200E\u200F  ")), std::nullopt);
}

} // namespace zv::detail_MicrophoneOccupancyTest
