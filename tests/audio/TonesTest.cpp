#include "audio/Tones.h"

#include "foundation/UserDefaults.h"
#include "platform/audio/sim/SimTonePlayer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zv::detail_TonesTest {

using namespace std::chrono_literals;
using Event = sim::SimTonePlayback::Event;
using test::scheduler;

struct Tones : ::testing::Test {
    QString folder = test::makeTempDir(QStringLiteral("tones"));
    UserDefaults defaults{test::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/d.json")};
    std::shared_ptr<sim::SimTonePlayback> playback = std::make_shared<sim::SimTonePlayback>();
    DictationTones tones{defaults, playback, folder};

    void SetUp() override {
        // The program's own tones, copied so a test can take one away.
        for (const QString& name : QDir(DictationTones::defaultResourceFolder()).entryList())
            ASSERT_TRUE(QFile::copy(DictationTones::defaultResourceFolder() + QLatin1Char('/') + name,
                                    folder + QLatin1Char('/') + name));
    }
    void choose(const QString& raw) { defaults.setString(QStringLiteral("settings.diktatKlang"), raw); }
    QString path(const QString& name) const {
        return folder + QLatin1Char('/') + name + QStringLiteral(".wav");
    }
};

TEST_F(Tones, EveryToneOfTheProgramLoads) {
    for (DiktatKlang sound : RawCases<DiktatKlang>::all)
        for (bool start : {true, false}) {
            auto player = tones.loadPlayer(DictationTones::resourceName(sound, start), 1.0f);
            ASSERT_TRUE(player) << DictationTones::resourceName(sound, start).toStdString();
            EXPECT_GT(player->duration(), 100ms);
            EXPECT_LT(player->duration(), 1s);
        }
    auto refused = tones.loadPlayer(QStringLiteral("command-refused"), 0.28f);
    ASSERT_TRUE(refused);
    EXPECT_FLOAT_EQ(refused->volume(), 0.28f);
    EXPECT_FALSE(tones.loadPlayer(QStringLiteral("no-such-tone"), 1.0f));
}

TEST_F(Tones, ChoiceIsReadFromTheDefaults) {
    EXPECT_EQ(tones.chosenSound(), DiktatKlang::sanft); // missing key
    const std::pair<QVariant, DiktatKlang> cases[] = {
        {QStringLiteral("klopfer"), DiktatKlang::klopfer},
        {QStringLiteral("trommel"), DiktatKlang::trommel},
        {QStringLiteral("Trommel"), DiktatKlang::sanft},
        {QStringLiteral(""), DiktatKlang::sanft},
        {qint64(2), DiktatKlang::sanft},
    };
    for (const auto& [stored, expected] : cases) {
        defaults.set(QStringLiteral("settings.diktatKlang"), stored);
        EXPECT_EQ(tones.chosenSound(), expected) << stored.toString().toStdString();
    }
}

TEST_F(Tones, PlayersFollowTheChoiceAndAreKeptWhileItHolds) {
    tones.loadChosenSound();
    TonePlayer* start = tones.startPlayer();
    TonePlayer* end = tones.endPlayer();
    ASSERT_TRUE(start && end);
    tones.loadChosenSound();
    EXPECT_EQ(tones.startPlayer(), start);
    EXPECT_EQ(tones.endPlayer(), end);
    EXPECT_EQ(playback->loads(), 2);

    choose(QStringLiteral("klopfer"));
    tones.loadChosenSound();
    EXPECT_EQ(tones.loadedSound(), DiktatKlang::klopfer);
    EXPECT_EQ(playback->loads(), 4);
    tones.startPlayer()->play();
    EXPECT_EQ(playback->events().back().path, path(QStringLiteral("ton-klopfer-start")));
}

TEST_F(Tones, MissingEndToneSilencesTheEndAndThePreview) {
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("ton-trommel-end"))));
    // A file that is there but no WAV counts as missing, too.
    QFile broken(path(QStringLiteral("ton-klopfer-end")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("RIFF\x04\x00\x00\x00WAVE");
    broken.close();

    for (const char* set : {"trommel", "klopfer"}) {
        choose(QString::fromLatin1(set));
        tones.loadChosenSound();
        EXPECT_TRUE(tones.startPlayer()) << set;
        EXPECT_FALSE(tones.endPlayer()) << set;
        const int loads = playback->loads();
        tones.loadChosenSound();
        EXPECT_EQ(playback->loads(), loads) << "a failed set is not tried again";
        tones.preview();
        scheduler().advance(1s);
        EXPECT_TRUE(playback->events().empty()) << set;
    }
}

TEST_F(Tones, PreviewPlaysTheEndToneOnceAfterTheLastCall) {
    tones.preview();
    scheduler().advance(400ms);
    tones.preview();
    scheduler().advance(1s);
    std::vector<std::pair<QString, Duration>> plays;
    for (const Event& e : playback->events())
        if (e.kind == Event::Play)
            plays.emplace_back(QFileInfo(e.path).baseName(), e.at);
    const Duration t0 = test::scheduler().uptime() - 1400ms;
    EXPECT_EQ(plays,
              (std::vector<std::pair<QString, Duration>>{{QStringLiteral("ton-sanft-start"), t0},
                                                         {QStringLiteral("ton-sanft-start"), t0 + 400ms},
                                                         {QStringLiteral("ton-sanft-end"), t0 + 1000ms}}));
}

TEST_F(Tones, PreviewEndFollowsAChoiceMadeInBetween) {
    tones.preview();
    scheduler().advance(300ms);
    choose(QStringLiteral("trommel"));
    scheduler().advance(300ms);
    ASSERT_FALSE(playback->events().empty());
    EXPECT_EQ(playback->events().back().path, path(QStringLiteral("ton-trommel-end")));
    EXPECT_EQ(playback->events().back().kind, Event::Play);
}

TEST(WavInspection, FormatsAndDamage) {
    auto wav = [](int format, int channels, int rate, int bits, QByteArray data) {
        QByteArray fmt(16, '\0');
        auto put16 = [&](int at, int v) {
            fmt[at] = char(v & 0xff);
            fmt[at + 1] = char((v >> 8) & 0xff);
        };
        auto put32 = [&](int at, qint64 v) {
            for (int i = 0; i < 4; ++i)
                fmt[at + i] = char((v >> (8 * i)) & 0xff);
        };
        put16(0, format);
        put16(2, channels);
        put32(4, rate);
        put32(8, qint64(rate) * channels * bits / 8);
        put16(12, channels * bits / 8);
        put16(14, bits);
        QByteArray size(4, '\0');
        for (int i = 0; i < 4; ++i)
            size[i] = char((data.size() >> (8 * i)) & 0xff);
        return QByteArray("RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20) + fmt + "data" + size + data;
    };
    const auto pcm = inspectWav(wav(1, 2, 48000, 16, QByteArray(48000 * 4 / 10, '\0')));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->duration, 100ms);
    const auto floats = inspectWav(wav(3, 1, 16000, 32, QByteArray(16000 * 4, '\0')));
    ASSERT_TRUE(floats);
    EXPECT_EQ(floats->duration, 1s);
    EXPECT_FALSE(inspectWav(wav(2, 1, 16000, 4, QByteArray(100, '\0')))) << "compressed";
    EXPECT_FALSE(inspectWav(wav(1, 0, 16000, 16, QByteArray(100, '\0')))) << "no channels";
    EXPECT_FALSE(inspectWav(QByteArray("RIFF\0\0\0\0WAVE", 12))) << "no chunks";
    EXPECT_FALSE(inspectWav(QByteArray("not a wave file at all")));
    // A data chunk that claims more than the file holds is cut to what is there.
    QByteArray truncated = wav(1, 1, 8000, 16, QByteArray(1600, '\0'));
    truncated.chop(800);
    EXPECT_EQ(inspectWav(truncated)->duration, 50ms);
}

} // namespace zv::detail_TonesTest
