#include "agent/AgentVorleser.h"

#include "agent/AgentLog.h"
#include "agent/AgentSprache.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/Crypto.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "models/AudioInput.h"
#include "platform/language/LanguageRecognizer.h"
#include "platform/speech/SpeechSynthesizer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <array>

namespace zv {

namespace detail_AgentVorleser {

struct AnsageZeile {
    AgentKurzansage ansage;
    const char* deutsch;
    const char* clip;
};

// clang-format off
constexpr std::array kAnsagen{
    AnsageZeile{AgentKurzansage::sendenFrage, "Senden?", "senden-frage"},
    AnsageZeile{AgentKurzansage::gesendet, "Gesendet.", "gesendet"},
    AnsageZeile{AgentKurzansage::alsNachricht, "Als Nachricht gesendet.", "als-nachricht"},
    AnsageZeile{AgentKurzansage::nichtZustellbar, "Nicht zustellbar.", "nicht-zustellbar"},
    AnsageZeile{AgentKurzansage::liegtImPanel, "Liegt jetzt im Panel.", "liegt-im-panel"},
    AnsageZeile{AgentKurzansage::erlaubt, "Erlaubt.", "erlaubt"},
    AnsageZeile{AgentKurzansage::abgelehnt, "Abgelehnt.", "abgelehnt"},
    AnsageZeile{AgentKurzansage::pausiert, "Pausiert.", "pausiert"},
    AnsageZeile{AgentKurzansage::ausDerPause, "Aus der Pause.", "aus-der-pause"},
    AnsageZeile{AgentKurzansage::nichtsNeues, "Nichts Neues.", "nichts-neues"},
    AnsageZeile{AgentKurzansage::verworfen, "Verworfen.", "verworfen"},
};
// clang-format on

const AnsageZeile& zeile(AgentKurzansage ansage) {
    return kAnsagen[std::size_t(ansage)];
}

// The disk cache writes on a queue of its own, away from the main thread.
std::shared_ptr<DispatchQueue> schreibQueue() {
    static const std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.agent-clips"));
    return queue;
}

} // namespace detail_AgentVorleser

namespace agentKurzansage {

QString text(AgentKurzansage ansage, const QString& sprache) {
    return agentSprachBundle(sprache).text(QString::fromUtf8(detail_AgentVorleser::zeile(ansage).deutsch));
}

QString clipName(AgentKurzansage ansage) {
    return QString::fromLatin1(detail_AgentVorleser::zeile(ansage).clip);
}

std::optional<AgentKurzansage> erkennen(const QString& text, const QString& sprache) {
    if (sprache != QLatin1String("de") && sprache != QLatin1String("en"))
        return std::nullopt;
    for (const auto& zeile : detail_AgentVorleser::kAnsagen)
        if (agentKurzansage::text(zeile.ansage, sprache) == text)
            return zeile.ansage;
    return std::nullopt;
}

} // namespace agentKurzansage

QString agentHexDigest(const QByteArray& bytes) {
    return sha256Hex(bytes);
}

AgentVorleser::AgentVorleser(Umgebung umgebung, AgentDienstZugang& zugang, const AgentAusgabeGeraete& ausgabe)
    : umgebung_(std::move(umgebung)), zugang_(zugang), ausgabe_(ausgabe),
      wiedergabePegel_(std::make_shared<LevelMeter>()) {
    if (!umgebung_.strom.ausgabeEnde)
        umgebung_.strom.ausgabeEnde = std::make_shared<AgentAusgabeEnde>();
    if (umgebung_.synthesizer) {
        QObject::connect(umgebung_.synthesizer.get(), &SpeechSynthesizer::finished, this,
                         [this](quint64 id) { synthEnde(id, true); });
        QObject::connect(umgebung_.synthesizer.get(), &SpeechSynthesizer::cancelled, this,
                         [this](quint64 id) { synthEnde(id, false); });
    }
}

AgentVorleser::~AgentVorleser() {
    if (strom_)
        strom_->stoppen();
    if (utterance_ && umgebung_.synthesizer) {
        utterance_ = 0;
        umgebung_.synthesizer->stopNow();
    }
}

void AgentVorleser::setzeElement(std::optional<QUuid> element) {
    if (liestElement_ == element)
        return;
    liestElement_ = element;
    Q_EMIT liestElementChanged();
}

void AgentVorleser::stromSetzen(std::unique_ptr<AgentStimmenStrom> strom) {
    const bool warLeer = !strom_ && !utterance_;
    strom_ = std::move(strom);
    if (warLeer && strom_)
        Q_EMIT ausgabeBegonnen();
}

void AgentVorleser::vorlesen(const QString& text, std::optional<QUuid> element,
                             std::optional<QString> sprache, std::function<void(bool)> abschluss) {
    stoppen();
    const QString t = text.left(kTextGrenze);
    if (t.trimmed().isEmpty()) {
        if (abschluss)
            abschluss(false);
        return;
    }
    abschlussOffen_ = bool(abschluss);
    if (abschluss)
        connect(this, &AgentVorleser::lesungBeendet, this, std::move(abschluss), Qt::SingleShotConnection);
    setzeElement(element);

    const QString c =
        umgebung_.synthesizer ? umgebung_.synthesizer->currentLanguageCode() : QStringLiteral("en-US");
    QString v;
    if (sprache) {
        if (c.toLower().startsWith(*sprache))
            v = c;
        else
            v = *sprache == QLatin1String("de") ? QStringLiteral("de-DE") : QStringLiteral("en-US");
    } else {
        v = spracheErkennen(t, c).value_or(c);
    }
    const QString s = v.left(2).toLower();
    const QString stimme = QStringLiteral("w1");

    bool ansageOhneClip = false;
    if (!element) {
        if (auto ansage = agentKurzansage::erkennen(t, s)) {
            const QString name =
                QStringLiteral("agent-ansage-w1-%1-%2.pcm").arg(s, agentKurzansage::clipName(*ansage));
            if (auto clip = clipLesen(name)) {
                clipAbspielen(*clip, t, v);
                return;
            }
            ansageOhneClip = true;
        }
    }

    const std::optional<QString> token = zugang_.token();
    if (!token || token->isEmpty() || (s != QLatin1String("de") && s != QLatin1String("en"))) {
        systemStimmeSprechen(t, v);
        return;
    }
    const QString schluessel = stimme + QLatin1Char('|') + s + QLatin1Char('|') + t;
    const bool kurz = t.size() <= kKurzGrenze;

    std::optional<QByteArray> behalten;
    if (kurz) {
        if (auto it = kurzansagen_.constFind(schluessel); it != kurzansagen_.constEnd())
            behalten = *it;
        else if (ansageOhneClip)
            behalten = ansageLaden(schluessel);
    } else if (element) {
        behalten = gehoertNehmen(schluessel);
    }

    const Lesung lesung{t, v, *token, schluessel, ansageOhneClip, kurz, element};
    const bool mitschneiden = !behalten && (kurz || element);
    auto strom = std::make_unique<AgentStimmenStrom>(umgebung_.strom, t, s, stimme, *token, mitschneiden,
                                                     wiedergabePegel_);
    connect(strom.get(), &AgentStimmenStrom::geendet, this,
            [this, lesung](AgentStimmenStrom::Ende ende, std::optional<QByteArray> bytes) {
                stromEnde(lesung, ende, std::move(bytes));
            });
    stromSetzen(std::move(strom));
    if (behalten) {
        if (kurz)
            kurzansageMerken(*behalten, schluessel);
        strom_->abspielen(*behalten);
    } else {
        strom_->starten();
    }
}

void AgentVorleser::stromEnde(const Lesung& lesung, AgentStimmenStrom::Ende ende,
                              std::optional<QByteArray> bytes) {
    // The stream reports from inside its own calls: it goes once they have returned.
    if (strom_)
        strom_.release()->deleteLater();
    using Art = AgentStimmenStrom::Ende::Art;
    switch (ende.art) {
    case Art::fehlerVorErstemTon:
        if (ende.ablehnung == AgentStimmenStrom::Ablehnung::unauthorized)
            zugang_.abgelehnt(lesung.token);
        systemStimmeSprechen(lesung.text, lesung.stimmSprache);
        return;
    case Art::vollstaendig:
        if (bytes && !bytes->isEmpty()) {
            if (lesung.kurz) {
                kurzansageMerken(*bytes, lesung.schluessel);
                if (lesung.ansageOhneClip)
                    ansageSpeichern(*bytes, lesung.schluessel);
            } else if (lesung.element) {
                gehoertMerken(*bytes, lesung.schluessel, lesung.text, *lesung.element);
            }
        }
        beenden(true);
        return;
    case Art::fehlerMitten:
        beenden(false);
        return;
    }
}

std::optional<SpeechVoice> AgentVorleser::systemStimme(const QString& stimmSprache) const {
    if (!umgebung_.synthesizer)
        return std::nullopt;
    const QString p = stimmSprache.left(2).toLower();
    std::optional<SpeechVoice> beste;
    int besteWertung = -1;
    for (const SpeechVoice& stimme : umgebung_.synthesizer->voices()) {
        if (!stimme.language.toLower().startsWith(p) || stimme.quality == SpeechVoiceQuality::standard)
            continue;
        const int wertung =
            int(stimme.quality) * 10 + (stimme.language.compare(stimmSprache, Qt::CaseInsensitive) == 0);
        if (wertung > besteWertung) {
            besteWertung = wertung;
            beste = stimme;
        }
    }
    if (beste)
        return beste;
    if (auto stimme = umgebung_.synthesizer->voiceForLanguage(stimmSprache))
        return stimme;
    return umgebung_.synthesizer->defaultVoice();
}

void AgentVorleser::systemStimmeSprechen(const QString& text, const QString& stimmSprache) {
    if (!umgebung_.synthesizer) {
        beenden(false);
        return;
    }
    const bool warLeer = !strom_ && !utterance_;
    utterance_ = umgebung_.synthesizer->speak(text, systemStimme(stimmSprache));
    if (warLeer)
        Q_EMIT ausgabeBegonnen();
}

void AgentVorleser::synthEnde(quint64 utterance, bool fertig) {
    if (!utterance || utterance != utterance_)
        return;
    utterance_ = 0;
    umgebung_.strom.ausgabeEnde->verlaengern();
    beenden(fertig);
}

void AgentVorleser::beenden(bool fertig) {
    letzteAusgabe_ = LetzteAusgabe{Scheduler::current().uptime(), ausgabe_.standardAusgabe()};
    const bool abschluss = std::exchange(abschlussOffen_, false);
    setzeElement(std::nullopt);
    if (abschluss)
        Q_EMIT lesungBeendet(fertig);
}

void AgentVorleser::stoppen() {
    ++stoppZaehler_;
    const bool sprichtSystem = utterance_ && umgebung_.synthesizer && umgebung_.synthesizer->isSpeaking();
    if (strom_ || sprichtSystem)
        letzteAusgabe_ = LetzteAusgabe{Scheduler::current().uptime(), ausgabe_.standardAusgabe()};
    const bool abschluss = std::exchange(abschlussOffen_, false);
    utterance_ = 0;
    if (strom_) {
        strom_->stoppen();
        strom_.release()->deleteLater();
    }
    wiedergabePegel_->set(0);
    if (sprichtSystem) {
        umgebung_.synthesizer->stopNow();
        umgebung_.strom.ausgabeEnde->verlaengern();
    }
    setzeElement(std::nullopt);
    if (abschluss)
        Q_EMIT lesungBeendet(false);
}

void AgentVorleser::stimmprobe() {
    stoppen();
    const QString a = agentAppSprache();
    const QString t = agentSprachBundle(a).text(QStringLiteral("So klingt diese Stimme beim Vorlesen."));
    if (auto clip = clipLesen(QStringLiteral("agent-ansage-w1-%1-probe.pcm").arg(a))) {
        clipAbspielen(*clip, t, a);
        return;
    }
    vorlesen(t, std::nullopt, a, nullptr);
}

QString AgentVorleser::systemStimmSprache() const {
    return umgebung_.synthesizer ? umgebung_.synthesizer->currentLanguageCode() : QStringLiteral("en-US");
}

std::optional<QString> AgentVorleser::spracheErkennen(const QString& text, const QString& hinweis) const {
    if (!umgebung_.sprachen)
        return std::nullopt;
    const auto hypothese =
        umgebung_.sprachen->dominantLanguage(text, {QStringLiteral("de"), QStringLiteral("en")});
    if (!hypothese || hypothese->probability < 0.6)
        return std::nullopt;
    const QString h = hinweis.toLower();
    if (hypothese->language == QLatin1String("de"))
        return h.startsWith(QLatin1String("de")) ? hinweis : QStringLiteral("de-DE");
    if (hypothese->language == QLatin1String("en"))
        return h.startsWith(QLatin1String("en")) ? hinweis : QStringLiteral("en-US");
    return std::nullopt;
}

void AgentVorleser::nachAusgabe(Job aktion) {
    const Duration d = umgebung_.strom.ausgabeEnde->wert() - Scheduler::current().uptime();
    if (d <= Duration::zero()) {
        aktion();
        return;
    }
    Scheduler::current().after(MainQueue::instance(), d + std::chrono::milliseconds(50), std::move(aktion));
}

bool AgentVorleser::ausgabeNochOffen() const {
    if (!letzteAusgabe_ || !letzteAusgabe_->geraet)
        return false;
    if (Scheduler::current().uptime() - letzteAusgabe_->ende >= std::chrono::milliseconds(1500))
        return false;
    const std::optional<QString> jetzt = ausgabe_.standardAusgabe();
    return jetzt && *jetzt == *letzteAusgabe_->geraet;
}

std::optional<QByteArray> AgentVorleser::clipLesen(const QString& name) const {
    if (umgebung_.clipOrdner.isEmpty())
        return std::nullopt;
    QFile file(umgebung_.clipOrdner + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void AgentVorleser::clipAbspielen(const QByteArray& audio, const QString& text, const QString& stimmSprache) {
    const QString s = stimmSprache.left(2).toLower();
    auto strom = std::make_unique<AgentStimmenStrom>(umgebung_.strom, text, s, QStringLiteral("w1"),
                                                     QString(), false, wiedergabePegel_);
    connect(strom.get(), &AgentStimmenStrom::geendet, this,
            [this, text, stimmSprache](AgentStimmenStrom::Ende ende, std::optional<QByteArray>) {
                if (strom_)
                    strom_.release()->deleteLater();
                switch (ende.art) {
                case AgentStimmenStrom::Ende::Art::vollstaendig:
                    beenden(true);
                    break;
                case AgentStimmenStrom::Ende::Art::fehlerMitten:
                    beenden(false);
                    break;
                case AgentStimmenStrom::Ende::Art::fehlerVorErstemTon:
                    systemStimmeSprechen(text, stimmSprache);
                    break;
                }
            });
    stromSetzen(std::move(strom));
    strom_->abspielen(audio);
}

void AgentVorleser::kurzansageMerken(const QByteArray& audio, const QString& schluessel) {
    if (kurzansagen_.contains(schluessel) || kurzansagen_.size() < kKurzansagenGrenze)
        kurzansagen_.insert(schluessel, audio);
}

QString AgentVorleser::ansageDatei(const QString& schluessel) {
    return agentHexDigest((QStringLiteral("v2|") + schluessel).toUtf8()).left(32) + QStringLiteral(".pcm");
}

std::optional<QByteArray> AgentVorleser::ansageLaden(const QString& schluessel) const {
    if (umgebung_.cacheOrdner.isEmpty())
        return std::nullopt;
    const QString pfad = QDir(umgebung_.cacheOrdner).filePath(ansageDatei(schluessel));
    const QFileInfo info(pfad);
    if (!info.exists() || !info.isFile() || info.isSymLink() || info.size() < 1 ||
        info.size() > kAnsageDateiGrenze)
        return std::nullopt;
    const QDateTime geaendert = info.lastModified();
    if (!geaendert.isValid())
        return std::nullopt;
    const auto alter = std::chrono::milliseconds(geaendert.msecsTo(
        QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           Scheduler::current().wallNow().time_since_epoch())
                                           .count())));
    if (alter >= kAnsageAlter)
        return std::nullopt;
    auto bytes = readRegularFile(pfad, kAnsageDateiGrenze);
    if (!bytes)
        return std::nullopt;
    return *bytes;
}

void AgentVorleser::ansageSpeichern(const QByteArray& audio, const QString& schluessel) {
    if (audio.isEmpty() || audio.size() > kAnsageDateiGrenze || umgebung_.cacheOrdner.isEmpty())
        return;
    const QString ordner = umgebung_.cacheOrdner;
    const QString pfad = QDir(ordner).filePath(ansageDatei(schluessel));
    detail_AgentVorleser::schreibQueue()->post([ordner, pfad, audio] {
        makePrivateDirectory(ordner);
        if (auto written = writeFileAtomically(pfad, audio); !written)
            qCDebug(lcAgentStimme) << "Ansage nicht zwischengespeichert";
    });
}

void AgentVorleser::gehoertMerken(const QByteArray& audio, const QString& schluessel, const QString& text,
                                  const QUuid& element) {
    std::erase_if(gehoert_, [&](const GehoerteLesung& g) { return g.schluessel == schluessel; });
    gehoert_.insert(gehoert_.begin(), GehoerteLesung{schluessel, element, text, audio});
    qint64 summe = 0;
    for (auto it = gehoert_.begin(); it != gehoert_.end(); ++it) {
        summe += it->pcm.size();
        if (summe > kGehoertGrenze) {
            gehoert_.erase(it, gehoert_.end());
            break;
        }
    }
}

std::optional<QByteArray> AgentVorleser::gehoertNehmen(const QString& schluessel) {
    auto it = std::find_if(gehoert_.begin(), gehoert_.end(),
                           [&](const GehoerteLesung& g) { return g.schluessel == schluessel; });
    if (it == gehoert_.end())
        return std::nullopt;
    std::rotate(gehoert_.begin(), it, it + 1);
    return gehoert_.front().pcm;
}

std::optional<QString> AgentVorleser::gehoerterText(const QUuid& element) const {
    for (const GehoerteLesung& g : gehoert_)
        if (g.element == element)
            return g.text;
    return std::nullopt;
}

} // namespace zv
