#include "diagnostics/FreisprechSonde.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "platform/audio/AudioCapture.h"
#include "platform/speech/OnDeviceRecognizer.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace zv {

namespace detail_FreisprechSonde {

constexpr int kTranskriptZeichen = 400;

QString fehlerText(const AudioEngineFailure& failure) {
    if (const auto* error = std::get_if<AudioBackendError>(&failure))
        return error->description;
    return std::get<AudioBackendException>(failure).reason;
}

// Hands the tap's buffers to the recognition, nothing else.
class ErkennerTap final : public AudioTapSink {
public:
    explicit ErkennerTap(std::shared_ptr<OnDeviceRecognitionTask> aufgabe) : aufgabe_(std::move(aufgabe)) {}
    void tapBuffer(const AudioTapBuffer& buffer) override { aufgabe_->append(buffer); }

private:
    std::shared_ptr<OnDeviceRecognitionTask> aufgabe_;
};

// The first `count` user-perceived characters, and whether the text was longer.
std::pair<QString, bool> anfang(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == count)
            return {text.left(finder.position()), finder.position() < text.size()};
    }
    return {text, false};
}

QString mitDetail(const QString& text, const QString& detail) {
    return detail.isEmpty() ? text : text + QLatin1Char(' ') + detail;
}

} // namespace detail_FreisprechSonde

FreisprechSonde::FreisprechSonde(Umgebung umgebung, QObject* parent)
    : QObject(parent), umgebung_(std::move(umgebung)), start_(Scheduler::current().clock().uptime()) {}

FreisprechSonde::~FreisprechSonde() {
    for (const Cancellable& termin : termine_)
        termin.cancel();
    aufnahmeFreigeben();
}

const QStringList& FreisprechSonde::zielwoerter() {
    static const QStringList woerter{QStringLiteral("stopp"), QStringLiteral("stop"),
                                     QStringLiteral("weiter"), QStringLiteral("antworten")};
    return woerter;
}

QString FreisprechSonde::testText() {
    return tr(
        "Dies ist ein Test der Freisprech-Sonde. Ich lese jetzt einen längeren Text vor, damit du "
        "währenddessen eines der drei Wörter sagen kannst. Sprich einfach dazwischen, laut und deutlich. "
        "Die Sonde notiert, was dieser Computer dabei erkennt, und ob sich die Stimme verändert, solange das "
        "Mikrofon mitläuft. Danach endet der Versuch von selbst.");
}

QString FreisprechSonde::erkennerSprache(const QString& sprache) {
    return sprache.startsWith(QLatin1String("en")) ? QStringLiteral("en-US") : QStringLiteral("de-DE");
}

void FreisprechSonde::starten() {
    if (laeuft_)
        return;
    setLaeuft(true);
    const int lauf = ++lauf_;
    transkript_.clear();
    geraeteWaehrend_.clear();
    eingabeFormat_.clear();
    treffer_.clear();
    zaehler_.clear();
    setBericht(tr("Sonde läuft – sprich während des Vorlesens „Stopp“, „Weiter“ oder „Antworten“."));
    if (!umgebung_.erkenner) {
        nachErlaubnis(lauf, false);
        return;
    }
    umgebung_.erkenner->requestAuthorization([self = QPointer(this), lauf](SpeechAuthorization status) {
        if (self && self->lauf_ == lauf)
            self->nachErlaubnis(lauf, status == SpeechAuthorization::authorized);
    });
}

void FreisprechSonde::nachErlaubnis(int lauf, bool erlaubt) {
    using namespace detail_FreisprechSonde;
    if (!erlaubt) {
        beenden(tr("Spracherkennung nicht erlaubt (Systemeinstellungen → Datenschutz → Spracherkennung)."));
        return;
    }
    const QString locale = erkennerSprache(umgebung_.umfeld->sprache());
    const SpeechRecognizerSupport support = umgebung_.erkenner->support(locale);
    if (support == SpeechRecognizerSupport::unavailable) {
        beenden(tr("Spracherkennung für diese Sprache nicht verfügbar."));
        return;
    }
    if (support != SpeechRecognizerSupport::onDevice) {
        beenden(tr("On-Device nicht verfügbar."));
        return;
    }
    geraeteVorher_ = geraeteUebersicht();

    // The input as it is now: the default device, pinned. A missing device or a format without
    // rate or channels cannot feed the recogniser.
    const QString startFehler = tr("Audio-Eingang ließ sich nicht starten.");
    std::unique_ptr<AudioInputEngine> engine =
        umgebung_.aufnahme ? umgebung_.aufnahme->makeEngine() : nullptr;
    if (!engine) {
        beenden(startFehler);
        return;
    }
    if (const auto device = umgebung_.aufnahme->defaultInputDevice(); device && *device != 0)
        (void)engine->setCurrentDevice(*device);
    const AudioStreamFormat format = engine->nodeOutputFormat();
    eingabeFormat_ = QStringLiteral("%1 Hz, %2 ch").arg(qint64(format.sampleRate)).arg(format.channels);
    if (format.sampleRate <= 0 || format.channels == 0) {
        beenden(mitDetail(startFehler, tr("Kein Eingangsformat (%1).").arg(eingabeFormat_)));
        return;
    }

    std::shared_ptr<OnDeviceRecognitionTask> aufgabe = umgebung_.erkenner->start(locale);
    if (!aufgabe) {
        beenden(tr("On-Device nicht verfügbar."));
        return;
    }
    connect(aufgabe.get(), &OnDeviceRecognitionTask::transcribed, this, [this, lauf](const QString& text) {
        if (lauf_ == lauf && laeuft_)
            auswerten(text);
    });
    // The tap's buffers go to the recognition, nothing else.
    if (const AudioEngineResult tapped =
            engine->installTap(kPufferFrames, std::make_shared<detail_FreisprechSonde::ErkennerTap>(aufgabe));
        !tapped) {
        aufgabe->cancel();
        beenden(mitDetail(startFehler, fehlerText(tapped.error())));
        return;
    }
    if (const AudioEngineResult started = engine->start(); !started) {
        engine->removeTap();
        aufgabe->cancel();
        beenden(mitDetail(startFehler, fehlerText(started.error())));
        return;
    }
    engine_ = std::move(engine);
    aufgabe_ = std::move(aufgabe);
    start_ = Scheduler::current().clock().uptime();

    planen(lauf, kVorlesenNach, &FreisprechSonde::vorlesenJetzt);
    planen(lauf, kSchnappschussNach, &FreisprechSonde::schnappschussJetzt);
    planen(lauf, kDauer, &FreisprechSonde::endeJetzt);
}

void FreisprechSonde::planen(int lauf, Duration nach, void (FreisprechSonde::*aktion)()) {
    termine_.push_back(
        Scheduler::current().after(MainQueue::instance(), nach, [self = QPointer(this), lauf, aktion] {
            if (self && self->lauf_ == lauf && self->laeuft_)
                (self.data()->*aktion)();
        }));
}

void FreisprechSonde::vorlesenJetzt() {
    umgebung_.umfeld->vorlesen(testText());
}

void FreisprechSonde::schnappschussJetzt() {
    geraeteWaehrend_ = geraeteUebersicht();
}

void FreisprechSonde::endeJetzt() {
    beenden();
}

void FreisprechSonde::aufnahmeFreigeben() {
    if (engine_) {
        engine_->removeTap();
        engine_->stop();
    }
    if (aufgabe_) {
        aufgabe_->endAudio();
        aufgabe_->cancel();
    }
    engine_.reset();
    aufgabe_.reset();
}

void FreisprechSonde::beenden(const std::optional<QString>& fehler) {
    using namespace detail_FreisprechSonde;
    umgebung_.umfeld->vorlesenStoppen();
    aufnahmeFreigeben();
    for (const Cancellable& termin : termine_)
        termin.cancel();
    termine_.clear();
    setLaeuft(false);

    const QString strich = QStringLiteral("—");
    if (fehler) {
        setBericht(*fehler + QStringLiteral("\n\n") + tr("Geräte:") + QLatin1Char('\n') +
                   geraeteUebersicht());
        return;
    }
    QStringList treffer;
    for (const Treffer& t : treffer_)
        treffer << QString::number(t.zeit, 'f', 1) + QStringLiteral(" s  ") + t.wort;
    QString transkript = strich;
    if (!transkript_.isEmpty()) {
        const auto [kopf, gekuerzt] = anfang(transkript_, kTranskriptZeichen);
        transkript = gekuerzt ? kopf + QStringLiteral("…") : kopf;
    }
    const QStringList zeilen{
        tr("On-Device-Erkennung: verfügbar"),
        tr("Eingangsformat:") + QLatin1Char(' ') + eingabeFormat_,
        QString(),
        tr("Erkannte Wörter (Zeit seit Start):"),
        treffer.isEmpty() ? strich : treffer.join(QLatin1Char('\n')),
        QString(),
        tr("Transkript:"),
        transkript,
        QString(),
        tr("Geräte vorher:"),
        geraeteVorher_,
        tr("Geräte während des Vorlesens:"),
        geraeteWaehrend_.isEmpty() ? strich : geraeteWaehrend_,
        tr("Geräte danach:"),
        geraeteUebersicht(),
    };
    setBericht(zeilen.join(QLatin1Char('\n')));
}

void FreisprechSonde::auswerten(const QString& transkription) {
    transkript_ = transkription;
    static const QRegularExpression trenner(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QStringList woerter = transkription.toLower().split(trenner, Qt::SkipEmptyParts);
    const double zeit = std::chrono::duration<double>(Scheduler::current().clock().uptime() - start_).count();
    for (const QString& ziel : zielwoerter()) {
        const int n = int(woerter.count(ziel));
        const int a = zaehler_.contains(ziel) ? zaehler_[ziel] : 0;
        for (int i = a; i < n; ++i)
            treffer_.push_back({zeit, ziel});
        zaehler_[ziel] = n;
    }
}

QString FreisprechSonde::geraeteZeile(const std::optional<SondenGeraet>& geraet) {
    if (!geraet)
        return QStringLiteral("—");
    const QString name = geraet->name && !geraet->name->isEmpty() ? *geraet->name : QStringLiteral("?");
    const QString rate =
        geraet->rate ? QString::number(qint64(*geraet->rate)) + QStringLiteral(" Hz") : QStringLiteral("?");
    return name + QStringLiteral(" · ") + rate;
}

QString FreisprechSonde::geraeteUebersicht() const {
    auto zeile = [this](bool ausgang) { return geraeteZeile(umgebung_.umfeld->standardGeraet(ausgang)); };
    return tr("Ausgang:") + QLatin1Char(' ') + zeile(true) + QLatin1Char('\n') + tr("Eingang:") +
           QLatin1Char(' ') + zeile(false);
}

void FreisprechSonde::setLaeuft(bool laeuft) {
    if (laeuft_ == laeuft)
        return;
    laeuft_ = laeuft;
    Q_EMIT laeuftChanged();
}

void FreisprechSonde::setBericht(const QString& bericht) {
    if (bericht_ == bericht)
        return;
    bericht_ = bericht;
    Q_EMIT berichtChanged();
}

} // namespace zv
