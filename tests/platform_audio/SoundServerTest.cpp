#include "agent/AgentRundenStille.h"
#include "audio/MicrophoneOccupancy.h"
#include "audio/OtherAudioControl.h"
#include "audio/OtherAudioSilencer.h"
#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "platform/audio/linux/PulseSoundServer.h"
#include "platform/audio/sim/SimSoundServer.h"
#include "support/FixedOutputRoute.h"
#include "support/OwnMicrophoneUseFake.h"
#include "support/StateOf.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace zv::detail_SoundServerTest {

using namespace std::chrono_literals;
using test::scheduler;

#define ZV_REQUIRE_PULSE()                                                                                   \
    do {                                                                                                     \
        if (!qEnvironmentVariableIsSet("ZV_TEST_PULSE")) {                                                   \
            if (qgetenv("CI") == "true")                                                                     \
                FAIL() << "no private PulseAudio (tests/support/with-pulseaudio.sh) although CI=true";       \
            GTEST_SKIP() << "needs a private PulseAudio: run through tests/support/with-pulseaudio.sh";      \
        }                                                                                                    \
    } while (0)

// Asks the server once and waits (real time, bounded) for the answer.
template <class T> SoundResult<T> ask(const std::function<void(SoundServer::Answer<T>)>& call) {
    std::optional<SoundResult<T>> out;
    call([&](SoundResult<T> r) { out = std::move(r); });
    scheduler().pumpUntil([&] { return out.has_value(); });
    return out.value_or(std::unexpected(SoundServerError::TimedOut));
}

// A child process of the sound utilities, ended (by its own handle) with the test.
struct Child {
    QProcess process;
    Child(const QString& program, const QStringList& args) {
        process.setProgram(program);
        process.setArguments(args);
        process.start();
    }
    ~Child() {
        process.kill();
        process.waitForFinished(5000);
    }
    qint64 pid() const { return process.processId(); }
};

QStringList endlessPlayback() {
    return {QStringLiteral("--raw"),
            QStringLiteral("--format=s16le"),
            QStringLiteral("--rate=48000"),
            QStringLiteral("--channels=1"),
            QStringLiteral("--client-name=Wiedergabetest"),
            QStringLiteral("/dev/zero")};
}

struct Pulse : ::testing::Test {
    std::shared_ptr<SoundServer> server = PulseSoundServer::create();
    Executor& main = MainQueue::instance();

    std::optional<SoundStream> playingStreamOf(qint64 pid) {
        auto streams = ask<std::vector<SoundStream>>([&](auto done) { server->playingStreams(main, done); });
        if (streams)
            for (const SoundStream& s : *streams)
                if (s.pid == pid)
                    return s;
        return std::nullopt;
    }
    // Asks again and again until `pred` holds (real time, bounded).
    bool eventually(const std::function<bool()>& pred) {
        for (int i = 0; i < 100; ++i) {
            if (pred())
                return true;
            scheduler().pumpUntil([] { return false; }, 100ms);
        }
        return pred();
    }
    std::optional<SoundSink> testSink() {
        auto sinks = ask<SoundSinks>([&](auto done) { server->sinks(main, done); });
        if (!sinks)
            return std::nullopt;
        const SoundSink* s = sinks->find(QStringLiteral("zv_test_sink"));
        return s ? std::optional(*s) : std::nullopt;
    }
};

TEST_F(Pulse, AnswersAndRefusals) {
    ZV_REQUIRE_PULSE();
    auto sinks = ask<SoundSinks>([&](auto done) { server->sinks(main, done); });
    ASSERT_TRUE(sinks) << toText(sinks.error()).toStdString();
    const SoundSink* def = sinks->defaultDevice();
    ASSERT_TRUE(def);
    EXPECT_EQ(def->name, QStringLiteral("zv_test_sink"));
    auto sources = ask<std::vector<SoundSource>>([&](auto done) { server->sources(main, done); });
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->size(), 1u) << "monitors are no microphones";
    EXPECT_EQ(sources->front().name, QStringLiteral("zv_test_mic"));

    auto gone = ask<void>([&](auto done) { server->setStreamMute(987654, true, main, done); });
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), SoundServerError::NoSuchEntity);
    gone = ask<void>([&](auto done) { server->setSinkMute(987654, true, main, done); });
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), SoundServerError::NoSuchEntity);
}

TEST_F(Pulse, MutedOutputIsRestoredAtLaunchAfterARestart) {
    ZV_REQUIRE_PULSE();
    Child player(QStringLiteral("paplay"), endlessPlayback());
    ASSERT_TRUE(eventually([&] { return playingStreamOf(player.pid()).has_value() && testSink()->running; }));

    const QString path = test::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults.json");
    {
        UserDefaults defaults(path);
        OtherAudioControl control(defaults, server);
        std::optional<bool> muted;
        QObject::connect(&control, &OtherAudioControl::muteFinished, [&](bool r) { muted = r; });
        control.muteOutput();
        scheduler().pumpUntil([&] { return muted.has_value(); });
        ASSERT_EQ(muted, true);
        ASSERT_TRUE(testSink()->muted);
        // The process dies here without restoring.
    }
    UserDefaults reopened(path);
    EXPECT_EQ(reopened.stringListValue(QString::fromLatin1(OtherAudioControl::kPendingUnmuteUIDsKey)),
              QStringList{QStringLiteral("zv_test_sink")});
    OtherAudioControl control(reopened, server);
    bool done = false;
    QObject::connect(&control, &OtherAudioControl::launchRestoreFinished, [&] { done = true; });
    control.launchRestore();
    scheduler().pumpUntil([&] { return done; });
    ASSERT_TRUE(done);
    EXPECT_FALSE(testSink()->muted);
    EXPECT_FALSE(reopened.contains(QString::fromLatin1(OtherAudioControl::kPendingUnmuteUIDsKey)));
}

TEST_F(Pulse, OtherProgramIsSilencedDuringAHoldThenRestored) {
    ZV_REQUIRE_PULSE();
    Child player(QStringLiteral("paplay"), endlessPlayback());
    ASSERT_TRUE(eventually([&] { return playingStreamOf(player.pid()).has_value(); }));

    UserDefaults defaults(test::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults.json"));
    test::FixedOutputRoute route{QStringLiteral("wired")};
    OtherAudioSilencer silencer(defaults, server, route);
    std::optional<bool> held;
    silencer.hold([&](bool ok) { held = ok; });
    scheduler().pumpUntil([&] { return held.has_value(); });
    ASSERT_EQ(held, true);
    EXPECT_TRUE(playingStreamOf(player.pid())->muted);
    // A program that starts playing during the hold is silenced as well.
    Child latecomer(QStringLiteral("paplay"), endlessPlayback());
    EXPECT_TRUE(eventually([&] {
        auto s = playingStreamOf(latecomer.pid());
        return s && s->muted;
    }));

    silencer.release();
    EXPECT_TRUE(eventually([&] { return !playingStreamOf(player.pid())->muted; }));
    EXPECT_TRUE(eventually([&] { return !playingStreamOf(latecomer.pid())->muted; }));
    EXPECT_TRUE(
        eventually([&] { return !defaults.contains(QString::fromLatin1(OtherAudioSilencer::kRecordKey)); }));
}

TEST_F(Pulse, VoiceRoundKeeperSilencesOtherProgramsUntilTheRoundGoesQuiet) {
    ZV_REQUIRE_PULSE();
    Child player(QStringLiteral("paplay"), endlessPlayback());
    ASSERT_TRUE(eventually([&] { return playingStreamOf(player.pid()).has_value(); }));

    UserDefaults defaults(test::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults.json"));
    test::FixedOutputRoute route{QStringLiteral("wired")};
    OtherAudioSilencer silencer(defaults, server, route);
    bool spricht = true;
    bool rundeOffen = true;
    std::optional<bool> gehalten;
    // The keeper's surroundings: the switch is on, the blocker works, the microphone is closed, and
    // the hold and release go to the silencer.
    struct Umgebung final : AgentRundenStilleWaechter::Anschluesse {
        OtherAudioSilencer& silencer;
        bool& spricht_;
        bool& rundeOffen_;
        std::optional<bool>& gehalten;
        Umgebung(OtherAudioSilencer& s, bool& sp, bool& ro, std::optional<bool>& g)
            : silencer(s), spricht_(sp), rundeOffen_(ro), gehalten(g) {}
        bool schalterAn() override { return true; }
        bool verfuegbar() override { return true; }
        bool spricht() override { return spricht_; }
        bool rundeOffen() override { return rundeOffen_; }
        bool mikrofonOffen() override { return false; }
        void halte(std::function<void(bool)> fertig) override {
            silencer.hold([this, fertig = std::move(fertig)](bool ok) {
                gehalten = ok;
                fertig(ok);
            });
        }
        void gibFrei() override { silencer.release(); }
        void gibFreiSofort() override { silencer.releaseWaiting(); }
    } umgebung(silencer, spricht, rundeOffen, gehalten);
    AgentRundenStilleWaechter keeper(umgebung, scheduler().clock());
    keeper.starten();
    scheduler().pumpUntil([&] { return gehalten.has_value(); });
    ASSERT_EQ(gehalten, true);
    EXPECT_TRUE(eventually([&] { return playingStreamOf(player.pid())->muted; }));

    // Still reading aloud: the hold stays.
    scheduler().advance(5s);
    EXPECT_TRUE(playingStreamOf(player.pid())->muted);
    // The round ended and nothing is spoken: 2 s later the program plays again.
    spricht = false;
    rundeOffen = false;
    scheduler().advance(1s);
    EXPECT_TRUE(playingStreamOf(player.pid())->muted);
    scheduler().advance(1500ms);
    EXPECT_FALSE(test::stateOf(keeper).entscheidung.haelt);
    EXPECT_TRUE(eventually([&] { return !playingStreamOf(player.pid())->muted; }));
    // The release ends by clearing the record in the defaults, which go with this test.
    EXPECT_TRUE(
        eventually([&] { return !defaults.contains(QString::fromLatin1(OtherAudioSilencer::kRecordKey)); }));
}

TEST_F(Pulse, RecorderHoldingTheMicrophoneIsNamed) {
    ZV_REQUIRE_PULSE();
    Child recorder(QStringLiteral("parec"),
                   {QStringLiteral("-d"), QStringLiteral("zv_test_mic"), QStringLiteral("--raw"),
                    QStringLiteral("--client-name=Aufnahmetest")});
    MicrophoneOccupancy watch(server);
    std::vector<std::optional<MicrophoneOccupancy::Occupant>> changes;
    QObject::connect(&watch, &MicrophoneOccupancy::changed, [&](const auto& o) { changes.push_back(o); });
    const test::SwitchedMicrophoneUse own;
    watch.start(own);
    for (int i = 0; i < 20 && changes.empty(); ++i) {
        scheduler().pumpUntil([&] { return !changes.empty(); }, 500ms);
        scheduler().advance(1s);
    }
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.front(), (MicrophoneOccupancy::Occupant{QStringLiteral("Aufnahmetest")}));
    watch.stop();
}

TEST(SimSoundServer, CallsThatGetNoAnswerTimeOut) {
    auto server = std::make_shared<sim::SimSoundServer>();
    server->setHung(true);
    std::optional<SoundResult<SoundSinks>> answer;
    server->sinks(MainQueue::instance(), [&](SoundResult<SoundSinks> r) { answer = std::move(r); });
    scheduler().advance(SoundServer::kCallBound - 1ms);
    EXPECT_FALSE(answer);
    scheduler().advance(1ms);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error(), SoundServerError::TimedOut);

    // An answer before the bound wins, and the late timer does nothing.
    server->setHung(false);
    int calls = 0;
    server->setSinkMute(7, true, MainQueue::instance(), [&](SoundResult<void> r) {
        ++calls;
        EXPECT_EQ(r.error(), SoundServerError::NoSuchEntity);
    });
    scheduler().advance(10s);
    EXPECT_EQ(calls, 1);
}

} // namespace zv::detail_SoundServerTest
