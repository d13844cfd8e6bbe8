#include "diagnostics/FreisprechSonde.h"

#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/speech/linux/LinuxOnDeviceRecognizer.h"
#include "platform/speech/sim/SimOnDeviceRecognizer.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_FreisprechSondeTest {

using namespace std::chrono_literals;

struct SondeFixture : ::testing::Test {
    std::shared_ptr<sim::SimOnDeviceRecognizer> erkenner = std::make_shared<sim::SimOnDeviceRecognizer>();
    std::shared_ptr<sim::SimAudioCapture> aufnahme = std::make_shared<sim::SimAudioCapture>();
    QString sprache = QStringLiteral("de");
    std::optional<SondenGeraet> ausgang = SondenGeraet{QStringLiteral("Lautsprecher"), 48000};
    std::optional<SondenGeraet> eingang = SondenGeraet{QStringLiteral("USB-Mikrofon"), 44100};
    QStringList vorgelesen;
    int gestoppt = 0;
    std::unique_ptr<FreisprechSonde> sonde;

    void SetUp() override { neu(); }

    // A fresh recogniser, microphone and probe; `vorher` scripts them before the probe is made.
    void neu(const std::function<void(SondeFixture&)>& vorher = {}) {
        sonde.reset();
        erkenner = std::make_shared<sim::SimOnDeviceRecognizer>();
        aufnahme = std::make_shared<sim::SimAudioCapture>();
        aufnahme->addDevice({.id = 7, .uid = QStringLiteral("usb"), .name = QStringLiteral("USB-Mikrofon")});
        aufnahme->setDefaultInput(7);
        if (vorher)
            vorher(*this);
        gestoppt = 0;
        sonde = std::make_unique<FreisprechSonde>(umgebung(erkenner));
    }

    // The surroundings answer from the fixture's fields and record into them.
    class Umfeld final : public SondenUmfeld {
    public:
        explicit Umfeld(SondeFixture& f) : f_(f) {}
        QString sprache() const override { return f_.sprache; }
        std::optional<SondenGeraet> standardGeraet(bool aus) override {
            return aus ? f_.ausgang : f_.eingang;
        }
        void vorlesen(const QString& text) override { f_.vorgelesen << text; }
        void vorlesenStoppen() override { ++f_.gestoppt; }

    private:
        SondeFixture& f_;
    };

    FreisprechSonde::Umgebung umgebung(std::shared_ptr<OnDeviceRecognizer> mitErkenner) {
        FreisprechSonde::Umgebung u;
        u.erkenner = std::move(mitErkenner);
        u.aufnahme = aufnahme;
        u.umfeld = std::make_unique<Umfeld>(*this);
        return u;
    }

    // Starts a run and lets the authorisation answer arrive.
    void starten() {
        sonde->starten();
        test::scheduler().settle();
    }
    void hoeren(const QString& text) {
        erkenner->lastTask()->deliver(text);
        test::scheduler().settle();
    }
    QStringList zeilen() const { return sonde->bericht().split(QLatin1Char('\n')); }
};

} // namespace detail_FreisprechSondeTest

using detail_FreisprechSondeTest::SondeFixture;
using namespace std::chrono_literals;

TEST_F(SondeFixture, RunListensReadsAloudAndReportsHitsAndDevices) {
    starten();
    ASSERT_TRUE(sonde->laeuft());
    EXPECT_TRUE(sonde->bericht().startsWith(QStringLiteral("Sonde läuft")));
    EXPECT_EQ(erkenner->startedLocales(), std::vector<QString>{QStringLiteral("de-DE")});

    test::scheduler().advance(1s);
    const auto engine = aufnahme->lastEngine();
    ASSERT_TRUE(engine);
    ASSERT_EQ(vorgelesen.size(), 1);
    EXPECT_EQ(vorgelesen.front(), FreisprechSonde::testText());
    EXPECT_GT(erkenner->lastTask()->frames(), 0u) << "the microphone feeds the recogniser";

    test::scheduler().advance(2200ms); // 3.2 s after the start
    hoeren(QStringLiteral("Stopp, stopp weiter"));
    ausgang = SondenGeraet{QStringLiteral("Headset"), 16000};
    test::scheduler().advance(800ms); // the snapshot while reading
    hoeren(QStringLiteral("Stopp, stopp weiter Antworten"));
    eingang = std::nullopt;
    test::scheduler().advance(16s);

    EXPECT_FALSE(sonde->laeuft());
    EXPECT_TRUE(erkenner->lastTask()->cancelled());
    EXPECT_FALSE(engine->running());
    EXPECT_EQ(gestoppt, 1);
    const QStringList expected{
        QStringLiteral("On-Device-Erkennung: verfügbar"),
        QStringLiteral("Eingangsformat: 48000 Hz, 1 ch"),
        QString(),
        QStringLiteral("Erkannte Wörter (Zeit seit Start):"),
        QStringLiteral("3.2 s  stopp"),
        QStringLiteral("3.2 s  stopp"),
        QStringLiteral("3.2 s  weiter"),
        QStringLiteral("4.0 s  antworten"),
        QString(),
        QStringLiteral("Transkript:"),
        QStringLiteral("Stopp, stopp weiter Antworten"),
        QString(),
        QStringLiteral("Geräte vorher:"),
        QStringLiteral("Ausgang: Lautsprecher · 48000 Hz"),
        QStringLiteral("Eingang: USB-Mikrofon · 44100 Hz"),
        QStringLiteral("Geräte während des Vorlesens:"),
        QStringLiteral("Ausgang: Headset · 16000 Hz"),
        QStringLiteral("Eingang: USB-Mikrofon · 44100 Hz"),
        QStringLiteral("Geräte danach:"),
        QStringLiteral("Ausgang: Headset · 16000 Hz"),
        QStringLiteral("Eingang: —"),
    };
    EXPECT_EQ(zeilen(), expected);
}

TEST_F(SondeFixture, CountsWholeWordsAndRecountsDroppedOnes) {
    starten();
    struct Case {
        const char* text;
        std::vector<const char*> hits; // all hits so far
    };
    const std::vector<Case> cases{
        {"weiterhin Stop", {"stop"}},
        {"weiterhin Stop weiter!", {"stop", "weiter"}},
        {"weiterhin Stop", {"stop", "weiter"}},                   // the recogniser dropped a word
        {"weiterhin Stop weiter?", {"stop", "weiter", "weiter"}}, // and heard it again
        {"Stopp stop", {"stop", "weiter", "weiter", "stopp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hoeren(QString::fromUtf8(c.text));
        std::vector<QString> woerter;
        for (const FreisprechSonde::Treffer& t : sonde->treffer())
            woerter.push_back(t.wort);
        std::vector<QString> erwartet;
        for (const char* w : c.hits)
            erwartet.push_back(QString::fromUtf8(w));
        EXPECT_EQ(woerter, erwartet);
    }
}

TEST_F(SondeFixture, EmptyRunAndLongTranscriptInTheReport) {
    starten();
    test::scheduler().advance(FreisprechSonde::kDauer);
    EXPECT_EQ(zeilen().at(4), QStringLiteral("—"));
    EXPECT_EQ(zeilen().at(7), QStringLiteral("—"));

    starten();
    EXPECT_TRUE(sonde->bericht().startsWith(QStringLiteral("Sonde läuft")))
        << "the running notice replaces it";
    const QString lang = QString(400, QLatin1Char('a')) + QStringLiteral("b");
    hoeren(lang);
    test::scheduler().advance(FreisprechSonde::kDauer);
    EXPECT_EQ(zeilen().at(7), QString(400, QLatin1Char('a')) + QStringLiteral("…"));
    hoeren(QStringLiteral("stopp")); // a late result of the ended run
    EXPECT_TRUE(sonde->treffer().empty());
}

TEST_F(SondeFixture, SecondStartDuringARunChangesNothing) {
    starten();
    hoeren(QStringLiteral("weiter"));
    sonde->starten();
    test::scheduler().settle();
    EXPECT_EQ(erkenner->authorizationRequests(), 1);
    EXPECT_EQ(sonde->treffer().size(), 1u);
}

TEST_F(SondeFixture, FailuresEndTheRunWithTheirTextAndTheDevices) {
    struct Case {
        const char* name;
        std::function<void(SondeFixture&)> setup;
        QString text;
    };
    const std::vector<Case> cases{
        {"denied", [](SondeFixture& f) { f.erkenner->setAuthorization(SpeechAuthorization::denied); },
         QStringLiteral(
             "Spracherkennung nicht erlaubt (Systemeinstellungen → Datenschutz → Spracherkennung).")},
        {"no recogniser",
         [](SondeFixture& f) { f.erkenner->setSupport(SpeechRecognizerSupport::unavailable); },
         QStringLiteral("Spracherkennung für diese Sprache nicht verfügbar.")},
        {"server only",
         [](SondeFixture& f) { f.erkenner->setSupport(SpeechRecognizerSupport::withoutDevice); },
         QStringLiteral("On-Device nicht verfügbar.")},
        {"engine fails", [](SondeFixture& f) { f.aufnahme->failNextStarts(1); },
         QStringLiteral("Audio-Eingang ließ sich nicht starten. Der Audio-Motor ließ sich nicht starten.")},
        {"no input", [](SondeFixture& f) { f.aufnahme->setDefaultInput(0); },
         QStringLiteral("Audio-Eingang ließ sich nicht starten. Kein Eingangsformat (0 Hz, 0 ch).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        neu(c.setup);
        starten();
        EXPECT_FALSE(sonde->laeuft());
        EXPECT_EQ(sonde->bericht(), c.text + QStringLiteral("\n\nGeräte:\nAusgang: Lautsprecher · 48000 Hz\n"
                                                            "Eingang: USB-Mikrofon · 44100 Hz"));
        EXPECT_EQ(gestoppt, 1) << "every end stops the reading";
        if (const auto engine = aufnahme->lastEngine()) {
            EXPECT_FALSE(engine->running() || engine->tapInstalled());
        }
        test::scheduler().advance(FreisprechSonde::kDauer);
        EXPECT_TRUE(vorgelesen.isEmpty());
    }
}

TEST_F(SondeFixture, LinuxAnswersWithoutOnDeviceAndTakesNoAudio) {
    sonde = std::make_unique<FreisprechSonde>(umgebung(std::make_shared<LinuxOnDeviceRecognizer>()));
    starten();
    EXPECT_FALSE(sonde->laeuft());
    EXPECT_TRUE(sonde->bericht().startsWith(QStringLiteral("On-Device nicht verfügbar.\n\nGeräte:\n")));
    EXPECT_EQ(aufnahme->enginesMade(), 0);
}

TEST_F(SondeFixture, LanguageAndDeviceLines) {
    EXPECT_EQ(FreisprechSonde::erkennerSprache(QStringLiteral("en")), QStringLiteral("en-US"));
    EXPECT_EQ(FreisprechSonde::erkennerSprache(QStringLiteral("en-GB")), QStringLiteral("en-US"));
    EXPECT_EQ(FreisprechSonde::erkennerSprache(QStringLiteral("fr")), QStringLiteral("de-DE"));
    EXPECT_EQ(FreisprechSonde::erkennerSprache(QString()), QStringLiteral("de-DE"));
    sprache = QStringLiteral("en");
    starten();
    EXPECT_EQ(erkenner->startedLocales().back(), QStringLiteral("en-US"));

    EXPECT_EQ(FreisprechSonde::geraeteZeile(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(FreisprechSonde::geraeteZeile(SondenGeraet{std::nullopt, 44100.7}),
              QStringLiteral("? · 44100 Hz"));
    EXPECT_EQ(FreisprechSonde::geraeteZeile(SondenGeraet{QString(), std::nullopt}), QStringLiteral("? · ?"));
}

TEST_F(SondeFixture, ProbeGoingAwayStopsCaptureButNotTheReading) {
    starten();
    test::scheduler().advance(1s);
    const auto engine = aufnahme->lastEngine();
    const auto task = erkenner->lastTask();
    sonde.reset();
    EXPECT_FALSE(engine->running());
    EXPECT_TRUE(task->cancelled());
    EXPECT_EQ(gestoppt, 0);
    test::scheduler().advance(FreisprechSonde::kDauer); // its pending actions find no probe
    EXPECT_EQ(gestoppt, 0);
}

} // namespace zv
