#include "agent/AgentStimmenStrom.h"

#include "agent/AgentLog.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "models/AudioInput.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace zv {

namespace detail_AgentStimmenStrom {

// The bearer goes only over https, or to this machine.
bool tokenDarfDorthin(const QUrl& url) {
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress host(url.host());
    return url.scheme() == QLatin1String("http") &&
           (host.isLoopback() || url.host() == QLatin1String("localhost"));
}

} // namespace detail_AgentStimmenStrom

void AgentAusgabeEnde::verlaengern() {
    const std::int64_t spaeter = (Scheduler::current().uptime() + AgentStimmenStrom::kNachlauf).count();
    std::int64_t jetzt = wert_.load();
    while (jetzt < spaeter && !wert_.compare_exchange_weak(jetzt, spaeter)) {
    }
}

std::vector<float> AgentPcmZerleger::zerlegen(const QByteArray& chunk) {
    QByteArray bytes;
    if (ungeradesByte_) {
        bytes.append(*ungeradesByte_);
        ungeradesByte_.reset();
    }
    bytes.append(chunk);
    if (bytes.size() % 2) {
        ungeradesByte_ = bytes.back();
        bytes.chop(1);
    }
    std::vector<float> samples(std::size_t(bytes.size() / 2));
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto value = std::int16_t(std::uint16_t(raw[2 * i]) | std::uint16_t(raw[2 * i + 1]) << 8);
        samples[i] = float(value) / 32768.0f;
    }
    return samples;
}

// The smoothed level, shared with the output's audio thread.
struct AgentStimmenStrom::PegelZustand final : StreamTap {
    std::mutex mutex;
    float wert = 0;
    bool aktiv = true;
    std::shared_ptr<LevelMeter> meter;

    void tapped(const float* samples, int n) override { messen(samples, n); }

    void messen(const float* samples, int n) {
        if (n <= 0 || !samples)
            return;
        double summe = 0;
        for (int i = 0; i < n; ++i)
            summe += double(samples[i]) * double(samples[i]);
        const double mittel = summe / n;
        const double db = 10.0 * std::log10(std::max(mittel, 1e-12));
        double ziel = (db + 50.0) / 35.0;
        ziel = std::isnan(ziel) ? 0.0 : std::clamp(ziel, 0.0, 1.0);
        std::lock_guard lock(mutex);
        if (!aktiv)
            return;
        const double tau = ziel > wert ? 0.04 : 0.2;
        const double k = 1.0 - std::exp(-double(n) / double(kAgentStimmeRate) / tau);
        wert = float(wert + (ziel - wert) * k);
        if (meter)
            meter->set(wert);
    }
};

AgentStimmenStrom::AgentStimmenStrom(Umgebung umgebung, QString text, QString sprache, QString stimme,
                                     QString token, bool mitschneiden, std::shared_ptr<LevelMeter> pegel)
    : umgebung_(std::move(umgebung)), text_(std::move(text)), sprache_(std::move(sprache)),
      stimme_(std::move(stimme)), token_(std::move(token)), mitschneiden_(mitschneiden),
      pegel_(std::make_shared<PegelZustand>()) {
    pegel_->meter = std::move(pegel);
}

AgentStimmenStrom::~AgentStimmenStrom() {
    if (!beendet_) {
        beendet_ = true;
        aufraeumen();
    }
}

bool AgentStimmenStrom::engineStarten() {
    if (!umgebung_.ausgabe)
        return false;
    std::shared_ptr<StreamTap> tap;
    if (pegel_->meter)
        tap = pegel_;
    QPointer<AgentStimmenStrom> self(this);
    ausgabe_ = umgebung_.ausgabe->makeOutput(kAgentStimmeRate, std::move(tap));
    connect(
        ausgabe_.get(), &StreamOutput::configurationChanged, ausgabe_.get(),
        [self] {
            MainQueue::instance().post([self] {
                if (self)
                    self->geraetGewechselt();
            });
        },
        Qt::DirectConnection);
    connect(
        ausgabe_.get(), &StreamOutput::bufferHeard, ausgabe_.get(),
        [self] {
            MainQueue::instance().post([self] {
                if (!self || self->beendet_)
                    return;
                ++self->gespielt_;
                self->endePruefen();
            });
        },
        Qt::DirectConnection);
    if (auto started = ausgabe_->start(); !started) {
        qCCritical(lcAgentStimme).noquote() << "Audio-Engine startet nicht:" << started.error();
        return false;
    }
    return true;
}

void AgentStimmenStrom::starten() {
    if (!engineStarten()) {
        if (!beendet_)
            endenMit(Ende::vorErstemTon(Ablehnung::sonstig));
        return;
    }
    QUrl url = umgebung_.dienst;
    url.setPath(QStringLiteral("/stream/speak"));
    if (!detail_AgentStimmenStrom::tokenDarfDorthin(url) || !umgebung_.netz) {
        qCWarning(lcAgentStimme) << "Sprachausgabe nur über https – Rückfall auf die Systemstimme.";
        endenMit(Ende::vorErstemTon(Ablehnung::sonstig));
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    const QJsonObject body{{QStringLiteral("text"), text_},
                           {QStringLiteral("lang"), sprache_},
                           {QStringLiteral("voice"), stimme_}};
    task_ = umgebung_.netz->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QObject::connect(task_, &QNetworkReply::metaDataChanged, this, [this] { antwortKopf(); });
    QObject::connect(task_, &QNetworkReply::readyRead, this, [this] { daten(); });
    QObject::connect(task_, &QNetworkReply::finished, this, [this] { abschluss(); });

    QPointer<AgentStimmenStrom> self(this);
    fristTimer_ = Scheduler::current().after(MainQueue::instance(), kErsterTonFrist, [self] {
        if (self)
            self->fristVerstrichen();
    });
    anfrageTimer_ = Scheduler::current().after(MainQueue::instance(), kAnfrageFrist, [self] {
        if (self && self->task_)
            self->task_->abort();
    });
    leerlaufNeuStellen();
}

void AgentStimmenStrom::leerlaufNeuStellen() {
    leerlaufTimer_.cancel();
    QPointer<AgentStimmenStrom> self(this);
    leerlaufTimer_ = Scheduler::current().after(MainQueue::instance(), kLeerlaufFrist, [self] {
        if (self && self->task_)
            self->task_->abort();
    });
}

void AgentStimmenStrom::antwortKopf() {
    if (!task_)
        return;
    const QVariant status = task_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    httpStatus_ = status.isValid() ? status.toInt() : 0;
}

void AgentStimmenStrom::daten() {
    if (!task_ || beendet_)
        return;
    if (!httpStatus_)
        antwortKopf();
    const QByteArray chunk = task_->readAll();
    if (chunk.isEmpty())
        return;
    leerlaufNeuStellen();
    if (httpStatus_ == 200) {
        erhalteneBytes_ += chunk.size();
        if (mitschneiden_)
            mitschnitt_.append(chunk);
        einplanen(chunk);
        if (erhalteneBytes_ >= kStartBytes && !spielt_ && !beendet_)
            spielerStarten();
    } else if (fehlerKoerper_.size() < kFehlerKoerperGrenze) {
        fehlerKoerper_.append(chunk);
    }
}

void AgentStimmenStrom::abschluss() {
    if (!task_ || beendet_)
        return;
    if (!httpStatus_)
        antwortKopf();
    // What is still buffered arrives before the end.
    if (task_->bytesAvailable() > 0)
        daten();
    if (beendet_)
        return;
    // Qt may finish a reply whose connection closed before its announced length without an
    // error, depending on which of its socket notifications comes first: a body shorter than
    // its Content-Length is a cut answer however the reply ended.
    const QVariant laenge = task_->header(QNetworkRequest::ContentLengthHeader);
    const bool zuKurz = httpStatus_ == 200 && laenge.isValid() &&
                        task_->rawHeader("Content-Encoding").isEmpty() &&
                        erhalteneBytes_ < laenge.toLongLong();
    const bool fehler = task_->error() != QNetworkReply::NoError || zuKurz;
    if (httpStatus_ == 200 && !fehler) {
        stromFertig_ = true;
        if (!spielt_)
            spielerStarten();
        endePruefen();
        return;
    }
    if (httpStatus_ == 200 && erhalteneBytes_ > 0) {
        qCInfo(lcAgentStimme) << "Sprachausgabe mitten im Satz abgerissen.";
        endenMit({Ende::Art::fehlerMitten});
        return;
    }
    auto text = QString::fromUtf8(fehlerKoerper_);
    if (text.toUtf8() != fehlerKoerper_)
        text.clear();
    qCInfo(lcAgentStimme).noquote()
        << QStringLiteral("Sprachausgabe nicht verfügbar (HTTP %1, %2) – Rückfall auf die Systemstimme.")
               .arg(httpStatus_)
               .arg(text);
    endenMit(Ende::vorErstemTon(httpStatus_ == 401 ? Ablehnung::unauthorized : Ablehnung::sonstig));
}

void AgentStimmenStrom::einplanen(const QByteArray& chunk) {
    std::vector<float> samples = zerleger_.zerlegen(chunk);
    if (samples.empty() || !ausgabe_)
        return;
    ++geplant_;
    ausgabe_->schedule(std::move(samples));
}

void AgentStimmenStrom::spielerStarten() {
    spielt_ = true;
    if (ausgabe_)
        ausgabe_->play();
}

void AgentStimmenStrom::endePruefen() {
    if (!stromFertig_ || beendet_)
        return;
    if (geplant_ == 0) {
        endenMit(Ende::vorErstemTon(Ablehnung::sonstig));
        return;
    }
    if (gespielt_ >= geplant_) {
        beendet_ = true;
        aufraeumen();
        std::optional<QByteArray> bytes;
        if (mitschneiden_)
            bytes = mitschnitt_;
        if (!std::exchange(endeGemeldet_, true))
            Q_EMIT geendet({Ende::Art::vollstaendig}, std::move(bytes));
    }
}

void AgentStimmenStrom::fristVerstrichen() {
    if (beendet_ || erhalteneBytes_ > 0)
        return;
    qCInfo(lcAgentStimme) << "Kein Ton binnen Frist – Rückfall auf die Systemstimme.";
    endenMit(Ende::vorErstemTon(Ablehnung::sonstig));
}

void AgentStimmenStrom::geraetGewechselt() {
    if (beendet_)
        return;
    qCInfo(lcAgentStimme) << "Ausgabegerät gewechselt – Vorlesen endet.";
    if (erhalteneBytes_ > 0 || gespielt_ > 0)
        endenMit({Ende::Art::fehlerMitten});
    else
        endenMit(Ende::vorErstemTon(Ablehnung::sonstig));
}

void AgentStimmenStrom::abspielen(const QByteArray& pcm) {
    if (!engineStarten()) {
        if (!beendet_)
            endenMit(Ende::vorErstemTon(Ablehnung::sonstig));
        return;
    }
    stromFertig_ = true;
    einplanen(pcm);
    if (!spielt_ && !beendet_)
        spielerStarten();
    endePruefen();
}

void AgentStimmenStrom::stoppen() {
    if (beendet_)
        return;
    beendet_ = true;
    aufraeumen();
}

void AgentStimmenStrom::endenMit(Ende ende) {
    beendet_ = true;
    aufraeumen();
    if (!std::exchange(endeGemeldet_, true))
        Q_EMIT geendet(ende, std::nullopt);
}

void AgentStimmenStrom::aufraeumen() {
    fristTimer_.cancel();
    anfrageTimer_.cancel();
    leerlaufTimer_.cancel();
    if (QNetworkReply* task = task_.data()) {
        task_.clear();
        QObject::disconnect(task, nullptr, this, nullptr);
        task->abort();
        task->deleteLater();
    }
    {
        std::lock_guard lock(pegel_->mutex);
        pegel_->aktiv = false;
        if (pegel_->meter)
            pegel_->meter->set(0);
    }
    std::shared_ptr<StreamOutput> ausgabe = std::move(ausgabe_);
    if (!ausgabe)
        return;
    ausgabe->stopPlayer();
    if (!ausgabe->isRunning())
        return;
    if (umgebung_.ausgabeEnde)
        umgebung_.ausgabeEnde->verlaengern();
    // The output keeps running a moment, so the last samples are not cut off; the delayed step
    // holds the output itself and runs after the stream is gone.
    Scheduler::current().after(MainQueue::instance(), kNachlauf, [ausgabe] { ausgabe->stop(); });
}

} // namespace zv
