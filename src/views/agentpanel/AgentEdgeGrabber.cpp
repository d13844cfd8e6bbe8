#include "views/agentpanel/AgentEdgeGrabber.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopManager.h"
#include "components/LevelBars.h"
#include "foundation/Plural.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"

#include <QCoreApplication>

#include <cmath>

namespace zv {

namespace detail_AgentEdgeGrabber {
QString tr(const char* text) {
    return QCoreApplication::translate("AgentEdgeGrabber", text);
}
} // namespace detail_AgentEdgeGrabber

QString agentGreiferZaehler(int n) {
    return n >= 100 ? QStringLiteral("99+") : QString::number(n);
}

QString agentGreiferBeschriftung(const AgentGreiferAnzeige& a) {
    using detail_AgentEdgeGrabber::tr;
    switch (a.status) {
    case AgentGreiferStatus::ruhig:
        return QCoreApplication::translate("AgentEdgeGrabber", "Agent-Panel öffnen");
    case AgentGreiferStatus::wartet:
        return plural(a.wartend, QCoreApplication::translate("AgentEdgeGrabber", "Agent-Panel, %1 wartet"),
                      QCoreApplication::translate("AgentEdgeGrabber", "Agent-Panel, %1 warten"));
    case AgentGreiferStatus::entwurf:
        return QCoreApplication::translate("AgentEdgeGrabber", "Agent-Panel, ein Entwurf wartet");
    case AgentGreiferStatus::liestVor:
        return QCoreApplication::translate("AgentEdgeGrabber", "Agent-Panel, liest vor");
    case AgentGreiferStatus::hoertZu:
        return QCoreApplication::translate("AgentEdgeGrabber", "Agent-Panel, hört zu");
    }
    return {};
}

QString agentGreiferSprachAktion(const AgentGreiferAnzeige& a) {
    using detail_AgentEdgeGrabber::tr;
    if (!a.sprachmodus)
        return QCoreApplication::translate("AgentEdgeGrabber", "Sprachmodus starten");
    return a.pausiert
               ? QCoreApplication::translate("AgentEdgeGrabber", "Fortsetzen – Gesammeltes vorlesen")
               : QCoreApplication::translate("AgentEdgeGrabber", "Pausieren – Meldungen werden gesammelt");
}

QString agentGreiferTooltip(const AgentGreiferAnzeige& a, bool sprachHover) {
    using detail_AgentEdgeGrabber::tr;
    if (sprachHover)
        return agentGreiferSprachAktion(a);
    if (a.wartend <= 0)
        return QCoreApplication::translate("AgentEdgeGrabber", "Agent-Panel öffnen");
    return plural(a.wartend, QCoreApplication::translate("AgentEdgeGrabber", "%1 wartet – Panel öffnen"),
                  QCoreApplication::translate("AgentEdgeGrabber", "%1 warten – Panel öffnen"));
}

std::optional<QString> agentGreiferCountdown(WallTime now, const std::optional<WallTime>& bis) {
    if (!bis || *bis <= now)
        return std::nullopt;
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(*bis - now).count();
    const qint64 sekunden = (rest + 999) / 1000; // counting down: a started second still shows
    const qint64 h = sekunden / 3600;
    const qint64 m = (sekunden % 3600) / 60;
    const qint64 s = sekunden % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

AgentEdgeGrabber::AgentEdgeGrabber(Quellen quellen, Pegelquellen& pegel, AgentGreiferSeite seite,
                                   QObject* parent)
    : QObject(parent), quellen_(std::move(quellen)), pegel_(pegel), seite_(seite),
      vorlesePegel_(std::make_unique<LevelSource>()), mikrofonPegel_(std::make_unique<LevelSource>()) {
    if (AgentLoopManager* loop = quellen_.loop.data()) {
        auto neu = [this] { aktualisieren(); };
        verbindungen_.push_back(connect(loop, &AgentLoopManager::hoerrundeChanged, this, neu));
        verbindungen_.push_back(connect(loop, &AgentLoopManager::hoerrundeBedenkzeitBisChanged, this, neu));
        verbindungen_.push_back(
            connect(&loop->drafts(), &AgentDraftHandovers::entwurfUebergabenChanged, this, neu));
        verbindungen_.push_back(
            connect(&loop->drafts(), &AgentDraftHandovers::handEntwurfWartetChanged, this, neu));
        verbindungen_.push_back(
            connect(&loop->heldRequests(), &AgentHeldRequests::gehalteneElementeChanged, this, neu));
        verbindungen_.push_back(connect(&loop->store(), &AgentInboxStore::itemsChanged, this, neu));
        verbindungen_.push_back(connect(&loop->store(), &AgentInboxStore::pausiertChanged, this, neu));
    }
    if (quellen_.defaults)
        verbindungen_.push_back(
            connect(quellen_.defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
                if (key == SettingsKey::agentFreisprechen)
                    aktualisieren();
            }));
    aktualisieren();
}

AgentEdgeGrabber::~AgentEdgeGrabber() {
    for (const auto& c : verbindungen_)
        disconnect(c);
}

void AgentEdgeGrabber::setHover(bool v) {
    if (hover_ == v)
        return;
    hover_ = v;
    Q_EMIT bedienungChanged();
}

void AgentEdgeGrabber::setZieht(bool v) {
    if (zieht_ == v)
        return;
    zieht_ = v;
    Q_EMIT bedienungChanged();
}

void AgentEdgeGrabber::setSprachHover(bool v) {
    if (sprachHover_ == v)
        return;
    sprachHover_ = v;
    Q_EMIT bedienungChanged();
    Q_EMIT anzeigeChanged(); // the tooltip follows the pointer between the zones
}

void AgentEdgeGrabber::aktualisieren() {
    AgentGreiferAnzeige a;
    AgentLoopManager* loop = quellen_.loop.data();
    a.sprachmodus =
        quellen_.defaults && quellen_.defaults->boolValue(SettingsKey::agentFreisprechen).value_or(false);
    if (loop) {
        const AgentInboxStore& store = loop->store();
        a.pausiert = store.pausiert();
        const AgentNachholUebersicht nachholen = store.nachholUebersicht();
        a.nachholSessions = nachholen.sessions;
        a.nachholOffen = nachholen.offenesAnliegen;
        a.wartend = loop->wartendeUebersicht();
        using Art = AgentHoerrunde::Zustand::Art;
        if (loop->hoerrunde().art == Art::liestVor)
            a.status = AgentGreiferStatus::liestVor;
        else if (loop->hoerrunde().art == Art::hoert)
            a.status = AgentGreiferStatus::hoertZu;
        else if (!loop->drafts().entwurfUebergaben().isEmpty() || loop->drafts().handEntwurfWartet())
            a.status = AgentGreiferStatus::entwurf;
        else if (a.wartend > 0)
            a.status = AgentGreiferStatus::wartet;
    }
    if (loop && a.status == AgentGreiferStatus::hoertZu)
        a.bedenkzeitBis = loop->hoerrundeBedenkzeitBis();
    const WallTime now = Scheduler::current().clock().wall();
    QString countdown = agentGreiferCountdown(now, a.bedenkzeitBis).value_or(QString());
    vorlesePegel_->setMeter(pegel_.vorlesePegel());
    mikrofonPegel_->setMeter(pegel_.mikrofonPegel());
    if (a == anzeige_ && countdown == countdown_)
        return;
    anzeige_ = a;
    countdown_ = std::move(countdown);
    Q_EMIT anzeigeChanged();
}

QString AgentEdgeGrabber::statusName() const {
    switch (anzeige_.status) {
    case AgentGreiferStatus::ruhig:
        return QStringLiteral("ruhig");
    case AgentGreiferStatus::wartet:
        return QStringLiteral("wartet");
    case AgentGreiferStatus::entwurf:
        return QStringLiteral("entwurf");
    case AgentGreiferStatus::liestVor:
        return QStringLiteral("liestVor");
    case AgentGreiferStatus::hoertZu:
        return QStringLiteral("hoertZu");
    }
    return {};
}

bool AgentEdgeGrabber::sprachAktiv() const {
    return (anzeige_.sprachmodus && !anzeige_.pausiert) || anzeige_.status == AgentGreiferStatus::hoertZu;
}

QString AgentEdgeGrabber::countdown() const {
    return countdown_;
}

QString AgentEdgeGrabber::zaehler() const {
    if (!countdown_.isEmpty())
        return {};
    if (anzeige_.sprachmodus && anzeige_.pausiert && anzeige_.nachholSessions > 0)
        return agentGreiferZaehler(anzeige_.nachholSessions);
    if (anzeige_.wartend > 0)
        return agentGreiferZaehler(anzeige_.wartend);
    return {};
}

bool AgentEdgeGrabber::zaehlerAkzent() const {
    if (anzeige_.sprachmodus && anzeige_.pausiert && anzeige_.nachholSessions > 0)
        return anzeige_.nachholOffen;
    return true;
}

bool AgentEdgeGrabber::imTab(double x, double vonOben) const {
    return x >= 0 && x <= AgentGreiferMasse::kWidth && vonOben >= 0 && vonOben <= AgentGreiferMasse::kHeight;
}

void AgentEdgeGrabber::betreten(double x, double vonOben) {
    if (ziehtGerade_)
        return;
    Q_EMIT hoverGemeldet(true);
    Q_EMIT sprachHoverGemeldet(agentGreiferInZone(vonOben, x));
}

void AgentEdgeGrabber::bewegen(double x, double vonOben) {
    if (ziehtGerade_ || druck_)
        return;
    Q_EMIT sprachHoverGemeldet(agentGreiferInZone(vonOben, x));
}

void AgentEdgeGrabber::verlassen() {
    if (ziehtGerade_)
        return;
    Q_EMIT hoverGemeldet(false);
    Q_EMIT sprachHoverGemeldet(false);
}

void AgentEdgeGrabber::druecken(double x, double vonOben, double bildschirmY) {
    druck_ = std::make_pair(QPointF(x, vonOben), bildschirmY);
}

void AgentEdgeGrabber::ziehen(double bildschirmY) {
    if (!druck_)
        return;
    // Qt's screen y grows downwards; the drag speaks y up.
    const double dy = druck_->second - bildschirmY;
    if (!ziehtGerade_) {
        if (std::abs(dy) < AgentGreiferMasse::kDragThreshold)
            return;
        ziehtGerade_ = true;
        Q_EMIT sprachHoverGemeldet(false);
        Q_EMIT zug({AgentGreiferZug::Phase::beginn, 0});
    }
    Q_EMIT zug({AgentGreiferZug::Phase::weiter, dy});
}

void AgentEdgeGrabber::loslassen(double x, double vonOben) {
    if (!druck_)
        return;
    const QPointF druck = druck_->first;
    druck_.reset();
    if (ziehtGerade_) {
        ziehtGerade_ = false;
        Q_EMIT zug({AgentGreiferZug::Phase::ende, 0});
        Q_EMIT hoverGemeldet(imTab(x, vonOben));
        Q_EMIT sprachHoverGemeldet(agentGreiferInZone(vonOben, x));
        return;
    }
    if (!imTab(x, vonOben))
        return;
    if (agentGreiferInZone(vonOben, x) && agentGreiferInZone(druck.y(), druck.x())) {
        Q_EMIT sprachKlick();
    } else {
        Q_EMIT klick();
    }
}

void AgentEdgeGrabber::oeffnen() {
    Q_EMIT klick();
}

void AgentEdgeGrabber::sprachmodusAktion() {
    Q_EMIT sprachKlick();
}

} // namespace zv
