// The reader-aloud and its voice stream: the service's PCM over real loopback HTTP, played on a
// simulated output in virtual time, the system voice as fallback, and the stores of kept audio.

#include "agent/AgentVorleser.h"
#include "agent/AgentStimmenStrom.h"
#include "foundation/MainQueue.h"
#include "models/AudioInput.h"
#include "platform/audio/sim/SimStreamPlayback.h"
#include "platform/language/linux/Cld2LanguageRecognizer.h"
#include "platform/language/sim/SimLanguageRecognizer.h"
#include "platform/speech/sim/SimSpeechSynthesizer.h"
#include "support/ServiceFixture.h"
#include "support/StateOf.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstring>

namespace zv::test {

using Ende = AgentStimmenStrom::Ende;
using Ablehnung = AgentStimmenStrom::Ablehnung;
using dev::Response;

namespace {

const QString kSpeak = QStringLiteral("/stream/speak");

// `n` bytes of PCM whose samples are all `value`.
QByteArray pcm(int bytes, std::int16_t value = 8000) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((i % 2) ? (value >> 8) & 0xff : value & 0xff));
    return out;
}

struct StreamResult {
    std::optional<Ende> ende;
    std::optional<QByteArray> bytes;
    int calls = 0;
};

// An answer that ends without an error although its body stays short of its announced length,
// as Qt reports a connection closed before the end when the close is read before the error.
class ShortBodyReply final : public QNetworkReply {
public:
    ShortBodyReply(const QNetworkRequest& request, QByteArray body, qint64 announced)
        : body_(std::move(body)) {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::PostOperation);
        open(QIODevice::ReadOnly);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setHeader(QNetworkRequest::ContentLengthHeader, announced);
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT metaDataChanged();
                Q_EMIT readyRead();
                setFinished(true);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return body_.size() - read_ + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 max) override {
        const qint64 n = std::min<qint64>(max, body_.size() - read_);
        std::memcpy(data, body_.constData() + read_, size_t(n));
        read_ += n;
        return n;
    }

private:
    QByteArray body_;
    qint64 read_ = 0;
};

class ShortBodyNetwork final : public QNetworkAccessManager {
public:
    QByteArray body;
    qint64 announced = 0;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
        return new ShortBodyReply(request, body, announced);
    }
};

} // namespace

class VoiceStreamTest : public ::testing::Test {
protected:
    ServiceFixture server;
    QNetworkAccessManager netz;
    std::shared_ptr<sim::SimStreamPlayback> output = std::make_shared<sim::SimStreamPlayback>();
    std::shared_ptr<LevelMeter> meter = std::make_shared<LevelMeter>();
    StreamResult result;

    std::shared_ptr<AgentAusgabeEnde> ausgabeEnde = std::make_shared<AgentAusgabeEnde>();
    AgentStimmenStrom::Umgebung umgebung() { return {output, &netz, QUrl(server.baseURL()), ausgabeEnde}; }

    std::unique_ptr<AgentStimmenStrom> stream(const QString& text, bool mitschneiden = false) {
        auto s =
            std::make_unique<AgentStimmenStrom>(umgebung(), text, QStringLiteral("de"), QStringLiteral("w1"),
                                                QStringLiteral("tok-1"), mitschneiden, meter);
        QObject::connect(s.get(), &AgentStimmenStrom::geendet, [this](Ende e, std::optional<QByteArray> b) {
            result.ende = e;
            result.bytes = std::move(b);
            ++result.calls;
        });
        return s;
    }
    // Real I/O until the stream has what it is waiting for, then virtual time for the playback.
    void playOut() {
        // The service's answer is on its way before virtual time moves: it is written before the
        // answer to a request of the test's own.
        server.roundTrip();
        scheduler().pumpUntil([&] { return result.ende.has_value(); }, std::chrono::milliseconds(200));
        for (int i = 0; i < 200 && !result.ende; ++i) {
            scheduler().pumpUntil([&] { return result.ende.has_value(); }, std::chrono::milliseconds(20));
            scheduler().advance(std::chrono::milliseconds(100));
        }
    }
};

TEST_F(VoiceStreamTest, OddChunksCarryTheirLastByteToTheNext) {
    AgentPcmZerleger zerleger;
    // 0x8000 is the most negative sample, 0x4000 half the positive range.
    const std::vector<float> first = zerleger.zerlegen(QByteArray("\x00\x80\x00", 3));
    ASSERT_EQ(first.size(), 1U);
    EXPECT_FLOAT_EQ(first[0], -1.0f);
    const std::vector<float> second = zerleger.zerlegen(QByteArray("\x40", 1));
    ASSERT_EQ(second.size(), 1U);
    EXPECT_FLOAT_EQ(second[0], 0.5f);
    EXPECT_TRUE(zerleger.zerlegen(QByteArray("\x01", 1)).empty()) << "a lone byte waits for its partner";
}

TEST_F(VoiceStreamTest, ACompleteAnswerPlaysAtItsEndAndHandsBackExactlyTheBody) {
    const QByteArray body = pcm(7999); // odd: its last byte never becomes a sample
    server.service().scriptPath(kSpeak, {.chunks = {body.left(3001), body.mid(3001)}});
    auto s = stream(QStringLiteral("Hallo Welt"), true);
    s->starten();
    playOut();
    ASSERT_TRUE(result.ende);
    EXPECT_EQ(*result.ende, Ende{Ende::Art::vollstaendig});
    ASSERT_TRUE(result.bytes);
    EXPECT_EQ(*result.bytes, body);
    EXPECT_EQ(result.calls, 1);
    EXPECT_EQ(output->heard.size(), 3999U);

    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok-1"));
    const QJsonObject json = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(json, (QJsonObject{{QStringLiteral("text"), QStringLiteral("Hallo Welt")},
                                 {QStringLiteral("lang"), QStringLiteral("de")},
                                 {QStringLiteral("voice"), QStringLiteral("w1")}}));
    EXPECT_GT(meter->level(), -1.0f);
}

TEST_F(VoiceStreamTest, RefusalsAndSilenceEndBeforeTheFirstSound) {
    struct Case {
        const char* name;
        Response response;
        Ende expected;
    };
    const QByteArray errorBody(600, 'x');
    const std::vector<Case> cases{
        {"401", {.status = 401, .body = "nope"}, Ende::vorErstemTon(Ablehnung::unauthorized)},
        {"403", {.status = 403}, Ende::vorErstemTon(Ablehnung::sonstig)},
        {"503 in pieces",
         {.status = 503, .chunks = {errorBody, errorBody, errorBody, errorBody, errorBody}},
         Ende::vorErstemTon(Ablehnung::sonstig)},
        {"200 without audio", {.status = 200, .chunks = {}}, Ende::vorErstemTon(Ablehnung::sonstig)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        result = {};
        logs().clear();
        server.service().scriptPath(kSpeak, c.response);
        auto s = stream(QStringLiteral("Text"));
        s->starten();
        playOut();
        ASSERT_TRUE(result.ende);
        EXPECT_EQ(*result.ende, c.expected);
        EXPECT_FALSE(result.bytes);
        if (c.response.status != 200) {
            EXPECT_TRUE(logs().contains(
                QStringLiteral("AgentStimme"),
                QStringLiteral("Sprachausgabe nicht verfügbar (HTTP %1, ").arg(c.response.status)));
        }
    }
}

TEST_F(VoiceStreamTest, NoAudioWithinThreeSecondsFallsBackEvenWhileAnErrorBodyTrickles) {
    for (const int status : {200, 500}) {
        SCOPED_TRACE(status);
        result = {};
        server.service().scriptPath(kSpeak, {.status = status,
                                             .chunks = {status == 500 ? QByteArray("err") : QByteArray()},
                                             .afterChunks = Response::AfterChunks::silence});
        auto s = stream(QStringLiteral("Text"));
        s->starten();
        ASSERT_TRUE(server.waitForRequests(int(server.requests().size())));
        scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(100));
        scheduler().advance(std::chrono::milliseconds(2900));
        EXPECT_FALSE(result.ende);
        scheduler().advance(std::chrono::milliseconds(100));
        ASSERT_TRUE(result.ende);
        EXPECT_EQ(*result.ende, Ende::vorErstemTon(Ablehnung::sonstig));
        EXPECT_TRUE(logs().contains(QStringLiteral("AgentStimme"), QStringLiteral("Kein Ton binnen Frist")));
    }
}

TEST_F(VoiceStreamTest, ALostConnectionOrAnOutputChangeAfterTheFirstChunkEndsMidway) {
    server.service().scriptPath(kSpeak, {.chunks = {pcm(2000)}, .afterChunks = Response::AfterChunks::cut});
    auto lost = stream(QStringLiteral("Text"));
    lost->starten();
    playOut();
    ASSERT_TRUE(result.ende);
    EXPECT_EQ(*result.ende, Ende{Ende::Art::fehlerMitten});

    result = {};
    server.service().scriptPath(kSpeak,
                                {.chunks = {pcm(2000)}, .afterChunks = Response::AfterChunks::silence});
    const std::size_t before = output->scheduled;
    auto changed = stream(QStringLiteral("Text"));
    changed->starten();
    // The first chunk has arrived; the player has not started (under a quarter second came).
    ASSERT_TRUE(scheduler().pumpUntil([&] { return output->scheduled >= before + 1000; }));
    output->changeConfiguration();
    scheduler().pumpUntil([&] { return result.ende.has_value(); });
    ASSERT_TRUE(result.ende);
    EXPECT_EQ(*result.ende, Ende{Ende::Art::fehlerMitten});
}

// Whatever way the reply ends, a body short of its Content-Length was cut off: its end is
// reported as midway, never as a complete reading.
TEST_F(VoiceStreamTest, ABodyShortOfItsAnnouncedLengthEndsMidwayEvenWithoutAnError) {
    ShortBodyNetwork network;
    network.body = pcm(2000);
    network.announced = 102000;
    AgentStimmenStrom::Umgebung env = umgebung();
    env.netz = &network;
    AgentStimmenStrom s(env, QStringLiteral("Text"), QStringLiteral("de"), QStringLiteral("w1"),
                        QStringLiteral("tok-1"), false, meter);
    QObject::connect(&s, &AgentStimmenStrom::geendet,
                     [this](Ende e, std::optional<QByteArray>) { result.ende = e; });
    s.starten();
    scheduler().pumpUntil([&] { return result.ende.has_value(); }, std::chrono::seconds(5));
    ASSERT_TRUE(result.ende);
    EXPECT_EQ(*result.ende, Ende{Ende::Art::fehlerMitten});

    result = {};
    network.announced = 2000;
    AgentStimmenStrom whole(env, QStringLiteral("Text"), QStringLiteral("de"), QStringLiteral("w1"),
                            QStringLiteral("tok-1"), false, meter);
    QObject::connect(&whole, &AgentStimmenStrom::geendet,
                     [this](Ende e, std::optional<QByteArray>) { result.ende = e; });
    whole.starten();
    for (int i = 0; i < 50 && !result.ende; ++i) {
        scheduler().pumpUntil([&] { return result.ende.has_value(); }, std::chrono::milliseconds(20));
        scheduler().advance(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(result.ende);
    EXPECT_EQ(*result.ende, Ende{Ende::Art::vollstaendig});
}

TEST_F(VoiceStreamTest, StoppingFromOutsideReportsNothingAndLetsTheOutputRingOut) {
    server.service().scriptPath(kSpeak,
                                {.chunks = {pcm(24000)}, .afterChunks = Response::AfterChunks::silence});
    auto s = stream(QStringLiteral("Text"));
    s->starten();
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return !output->outputs.empty() && output->outputs.front()->playing(); }));
    auto* out = output->outputs.front();
    s->stoppen();
    EXPECT_EQ(ausgabeEnde->wert(), scheduler().uptime() + std::chrono::milliseconds(650));
    EXPECT_TRUE(out->isRunning());
    s.reset();
    scheduler().advance(std::chrono::milliseconds(650));
    EXPECT_TRUE(output->outputs.empty()) << "the delayed stop held the output and let it go";
    EXPECT_FALSE(result.ende);
}

TEST_F(VoiceStreamTest, KeptAudioPlaysWithoutARequestAndEmptyAudioEndsAtOnce) {
    auto kept = stream(QStringLiteral("Text"));
    kept->abspielen(pcm(4800));
    scheduler().advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(result.ende);
    EXPECT_EQ(*result.ende, Ende{Ende::Art::vollstaendig});

    result = {};
    auto empty = stream(QStringLiteral("Text"));
    empty->abspielen({});
    ASSERT_TRUE(result.ende);
    EXPECT_EQ(*result.ende, Ende::vorErstemTon(Ablehnung::sonstig));
    EXPECT_TRUE(server.roundTrip());
    EXPECT_TRUE(server.requests().isEmpty());
}

// --- The reader ---

class ReaderTest : public VoiceStreamTest {
protected:
    std::shared_ptr<sim::SimSpeechSynthesizer> synth = std::make_shared<sim::SimSpeechSynthesizer>();
    std::shared_ptr<sim::SimLanguageRecognizer> languages = std::make_shared<sim::SimLanguageRecognizer>();
    std::optional<QString> token = QStringLiteral("tok-1");
    std::optional<QString> device = QStringLiteral("speakers");
    struct Ausgabe final : AgentAusgabeGeraete {
        explicit Ausgabe(const std::optional<QString>& device) : device(device) {}
        const std::optional<QString>& device;
        std::optional<QString> standardAusgabe() const override { return device; }
    } ausgabe{device};
    QString cache = makeTempDir(QStringLiteral("ansagen"));
    QString clips = makeTempDir(QStringLiteral("clips")) + QLatin1Char('/');
    // The session: the token above, which a test may change, and the refused ones kept.
    struct Zugang final : AgentDienstZugang {
        std::optional<QString>& aktuell;
        std::vector<QString> abgelehnte;
        explicit Zugang(std::optional<QString>& t) : aktuell(t) {}
        std::optional<QString> token() override { return aktuell; }
        void abgelehnt(const QString& t) override { abgelehnte.push_back(t); }
    } zugang{token};
    std::unique_ptr<AgentVorleser> reader;
    std::vector<bool> done;

    void SetUp() override {
        reader = std::make_unique<AgentVorleser>(
            AgentVorleser::Umgebung{umgebung(), synth, languages, cache, clips}, zugang, ausgabe);
    }
    std::function<void(bool)> record() {
        return [this](bool ok) { done.push_back(ok); };
    }
    void serve(const QByteArray& body) { server.service().setPathDefault(kSpeak, {.chunks = {body}}); }
    void readAndPlay(const QString& text, std::optional<QUuid> item = std::nullopt,
                     std::optional<QString> language = QStringLiteral("de")) {
        const std::size_t before = done.size();
        reader->vorlesen(text, item, language, record());
        server.roundTrip();
        scheduler().pumpUntil([&] { return done.size() > before; }, std::chrono::milliseconds(200));
        for (int i = 0; i < 200 && done.size() == before; ++i) {
            scheduler().pumpUntil([&] { return done.size() > before; }, std::chrono::milliseconds(20));
            scheduler().advance(std::chrono::milliseconds(100));
        }
    }
    QString lastRequestText() {
        return QJsonDocument::fromJson(server.lastRequest().body).object()[QStringLiteral("text")].toString();
    }
};

TEST_F(ReaderTest, ANewReadingStopsTheOldOneWhoseCompletionHearsFalseFirst) {
    synth->perCharacter = std::chrono::milliseconds(0);
    token.reset();
    reader->vorlesen(QStringLiteral("Erster Text"), std::nullopt, QStringLiteral("de"), record());
    const int stops = reader->stoppZaehler();
    reader->vorlesen(QStringLiteral("Zweiter Text"), std::nullopt, QStringLiteral("de"), record());
    EXPECT_EQ(done, std::vector<bool>{false});
    EXPECT_EQ(reader->stoppZaehler(), stops + 1);
    synth->finishNow();
    scheduler().settle();
    EXPECT_EQ(done, (std::vector<bool>{false, true}));
    ASSERT_EQ(synth->spoken.size(), 2U);
    EXPECT_EQ(synth->spoken.back().text, QStringLiteral("Zweiter Text"));

    // Stopped while the system voice speaks: false once, nothing from the cancel that follows.
    done.clear();
    reader->vorlesen(QStringLiteral("Dritter"), std::nullopt, QStringLiteral("de"), record());
    reader->stoppen();
    scheduler().settle();
    EXPECT_EQ(done, std::vector<bool>{false});
}

TEST_F(ReaderTest, TheLanguageDecidesBetweenTheServiceVoiceAndTheSystemVoice) {
    synth->installed << SpeechVoice{QStringLiteral("sim.fr"), QStringLiteral("Amélie"),
                                    QStringLiteral("fr-FR"), SpeechVoiceQuality::standard};
    synth->language = QStringLiteral("fr-FR");
    synth->perCharacter = std::chrono::milliseconds(1);
    readAndPlay(QStringLiteral("Bonjour tout le monde"), std::nullopt, QStringLiteral("fr"));
    ASSERT_EQ(synth->spoken.size(), 1U);
    ASSERT_TRUE(synth->spoken[0].voice);
    EXPECT_EQ(synth->spoken[0].voice->language, QStringLiteral("fr-FR"));
    EXPECT_TRUE(server.roundTrip());
    EXPECT_TRUE(server.requests().isEmpty()) << "only German and English go to the service";

    synth->language = QStringLiteral("de-DE");
    serve(pcm(4800));
    readAndPlay(QStringLiteral("Bonjour tout le monde"), std::nullopt, QStringLiteral("fr"));
    EXPECT_EQ(QJsonDocument::fromJson(server.lastRequest().body).object()[QStringLiteral("lang")].toString(),
              QStringLiteral("en"));
    EXPECT_EQ(done.back(), true);
}

TEST_F(ReaderTest, LongReadingsAreCutAndKeptOnlyForAnItem) {
    serve(pcm(4800));
    const QString longText(2500, QLatin1Char('a'));
    const QUuid item = QUuid::createUuid();
    readAndPlay(longText, item);
    EXPECT_EQ(lastRequestText().size(), 2000);
    EXPECT_EQ(reader->gehoerterText(item), longText.left(2000));

    // A repeat of the item plays the kept audio without a request.
    const qsizetype requests = server.requests().size();
    readAndPlay(*reader->gehoerterText(item), item);
    EXPECT_TRUE(server.roundTrip());
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_EQ(done, (std::vector<bool>{true, true}));

    // Without an item nothing is kept.
    readAndPlay(QString(60, QLatin1Char('b')));
    EXPECT_FALSE(reader->gehoerterText(QUuid()));
}

TEST_F(ReaderTest, ShortReadingsAreRecordedAndPlayFromMemoryTheSecondTime) {
    serve(pcm(4800));
    const QString text = QStringLiteral("Dreißig Zeichen lang, ungefähr.");
    readAndPlay(text);
    const qsizetype requests = server.requests().size();
    EXPECT_EQ(requests, 1);
    readAndPlay(text);
    EXPECT_TRUE(server.roundTrip());
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_EQ(done, (std::vector<bool>{true, true}));
}

TEST_F(ReaderTest, A401TellsTheOwnerOnceAndTheSystemVoiceReadsTheSameText) {
    server.service().setPathDefault(kSpeak, {.status = 401});
    const std::vector<QString>& refused = zugang.abgelehnte;
    synth->perCharacter = std::chrono::milliseconds(1);
    readAndPlay(QStringLiteral("Das ist der Text"));
    EXPECT_EQ(refused, std::vector<QString>{QStringLiteral("tok-1")});
    ASSERT_EQ(synth->spoken.size(), 1U);
    EXPECT_EQ(synth->spoken[0].text, QStringLiteral("Das ist der Text"));
    ASSERT_TRUE(synth->spoken[0].voice);
    EXPECT_EQ(synth->spoken[0].voice->language, QStringLiteral("de-DE"));
    EXPECT_EQ(done, std::vector<bool>{true});
}

TEST_F(ReaderTest, AfterTheOutputAndTheOpenOutputFollowTheLastEnd) {
    server.service().setPathDefault(kSpeak,
                                    {.chunks = {pcm(24000)}, .afterChunks = Response::AfterChunks::silence});
    reader->vorlesen(QStringLiteral("Ein etwas längerer Text, der dauert."), std::nullopt,
                     QStringLiteral("de"), record());
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return !output->outputs.empty() && output->outputs.front()->playing(); }));
    reader->stoppen();
    EXPECT_TRUE(reader->ausgabeNochOffen());
    bool ran = false;
    reader->nachAusgabe([&] { ran = true; });
    scheduler().advance(std::chrono::milliseconds(690));
    EXPECT_FALSE(ran);
    scheduler().advance(std::chrono::milliseconds(10));
    EXPECT_TRUE(ran) << "0.65 s of ring-out and 0.05 s more";

    device = QStringLiteral("headphones");
    EXPECT_FALSE(reader->ausgabeNochOffen()) << "another output since";
    device = QStringLiteral("speakers");
    scheduler().advance(std::chrono::milliseconds(800));
    EXPECT_FALSE(reader->ausgabeNochOffen()) << "1.5 s after the end";

    bool atOnce = false;
    reader->nachAusgabe([&] { atOnce = true; });
    EXPECT_TRUE(atOnce);
}

TEST_F(ReaderTest, AnnouncementsPlayTheirShippedClipElseGoThroughTheCaches) {
    QFile clip(clips + QStringLiteral("agent-ansage-w1-de-gesendet.pcm"));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.write(pcm(2400));
    clip.close();
    token.reset();
    readAndPlay(QStringLiteral("Gesendet."));
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_TRUE(synth->spoken.empty()) << "the clip played, signed out as we are";

    // For an item the same words go to the service.
    token = QStringLiteral("tok-1");
    serve(pcm(4800));
    readAndPlay(QStringLiteral("Gesendet."), QUuid::createUuid());
    EXPECT_EQ(server.requests().size(), 1);

    // Without a shipped clip: the service once, then memory, then (a new reader) the disk.
    readAndPlay(QStringLiteral("Verworfen."));
    EXPECT_EQ(server.requests().size(), 2);
    readAndPlay(QStringLiteral("Verworfen."));
    EXPECT_EQ(server.requests().size(), 2);
    const QString file = QDir(cache).filePath(AgentVorleser::ansageDatei(QStringLiteral("w1|de|Verworfen.")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return QFile::exists(file); }));
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    SetUp();
    readAndPlay(QStringLiteral("Verworfen."));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(std::size_t(test::stateOf(*reader).kurzansagen.size()), 1U) << "from the disk back into memory";
}

TEST_F(ReaderTest, TheDiskCacheIgnoresFilesTooLargeEmptyOrOld) {
    struct Case {
        const char* name;
        int bytes;
        int ageDays;
        bool used;
    };
    const std::vector<Case> cases{{"fresh", 100, 1, true},
                                  {"too large", 2'000'001, 1, false},
                                  {"empty", 0, 1, false},
                                  {"31 days old", 100, 31, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("w1|de|%1").arg(QString::fromLatin1(c.name));
        const QString path = QDir(cache).filePath(AgentVorleser::ansageDatei(key));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.bytes, 'p'));
        file.close();
        const auto when = scheduler().wallNow() - std::chrono::hours(24 * c.ageDays);
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
        const timeval times[2] = {{us / 1000000, us % 1000000}, {us / 1000000, us % 1000000}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
        EXPECT_EQ(reader->ansageLaden(key).has_value(), c.used);
        EXPECT_TRUE(QFile::exists(path)) << "left in place";
    }
}

TEST_F(ReaderTest, TheStoresKeepTheirLimits) {
    for (int i = 0; i < 25; ++i)
        reader->kurzansageMerken("a", QStringLiteral("key %1").arg(i));
    EXPECT_EQ(std::size_t(test::stateOf(*reader).kurzansagen.size()), 24U);
    reader->kurzansageMerken("b", QStringLiteral("key 3"));
    EXPECT_EQ(std::size_t(test::stateOf(*reader).kurzansagen.size()), 24U)
        << "a present key is still replaced";

    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    const QByteArray three(3'000'000, 'x');
    reader->gehoertMerken(three, QStringLiteral("ka"), QStringLiteral("A"), a);
    reader->gehoertMerken(three, QStringLiteral("kb"), QStringLiteral("B"), b);
    reader->gehoertMerken(three, QStringLiteral("kc"), QStringLiteral("C"), c);
    EXPECT_FALSE(reader->gehoerterText(a)) << "the oldest went";
    EXPECT_EQ(reader->gehoerterText(c), QStringLiteral("C"));

    // The same text read for another item takes over its key.
    reader->gehoertMerken(three, QStringLiteral("kb"), QStringLiteral("B"), a);
    EXPECT_FALSE(reader->gehoerterText(b));
    EXPECT_EQ(reader->gehoerterText(a), QStringLiteral("B"));

    reader->gehoertMerken(QByteArray(8'000'001, 'y'), QStringLiteral("huge"), QStringLiteral("H"), b);
    EXPECT_FALSE(reader->gehoerterText(b));
    EXPECT_FALSE(reader->gehoerterText(a)) << "one reading too large on its own empties the list";
}

TEST_F(ReaderTest, LanguageDetectionAnswersOnlyConfidentGermanOrEnglish) {
    languages->answers.insert(QStringLiteral("sicher deutsch"), {QStringLiteral("de"), 0.9});
    languages->answers.insert(QStringLiteral("unsicher"), {QStringLiteral("de"), 0.5});
    languages->answers.insert(QStringLiteral("english"), {QStringLiteral("en"), 0.8});
    EXPECT_EQ(reader->spracheErkennen(QStringLiteral("sicher deutsch"), QStringLiteral("de-AT")),
              QStringLiteral("de-AT"));
    EXPECT_EQ(reader->spracheErkennen(QStringLiteral("sicher deutsch"), QStringLiteral("fr-FR")),
              QStringLiteral("de-DE"));
    EXPECT_EQ(reader->spracheErkennen(QStringLiteral("english"), QStringLiteral("de-DE")),
              QStringLiteral("en-US"));
    EXPECT_FALSE(reader->spracheErkennen(QStringLiteral("unsicher"), QStringLiteral("de-DE")));
    EXPECT_EQ(agentHexDigest("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(LanguageRecognition, TheRealRecognizerTellsGermanFromEnglishAndNothingElse) {
    const Cld2LanguageRecognizer recognizer;
    const QStringList both{QStringLiteral("de"), QStringLiteral("en")};
    const auto german = recognizer.dominantLanguage(
        QStringLiteral("Ich habe die Datei geändert und die Tests laufen jetzt wieder ohne Fehler durch."),
        both);
    ASSERT_TRUE(german);
    EXPECT_EQ(german->language, QStringLiteral("de"));
    EXPECT_GE(german->probability, 0.6);
    const auto english = recognizer.dominantLanguage(
        QStringLiteral("I changed the file and the tests are passing again without any errors."), both);
    ASSERT_TRUE(english);
    EXPECT_EQ(english->language, QStringLiteral("en"));
    EXPECT_FALSE(recognizer.dominantLanguage(
        QStringLiteral("J'ai modifié le fichier et les tests passent de nouveau sans aucune erreur."), both));
    EXPECT_FALSE(recognizer.dominantLanguage(QStringLiteral("   "), both));
}

} // namespace zv::test
