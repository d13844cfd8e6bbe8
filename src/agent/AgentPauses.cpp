#include "agent/AgentPauses.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentHeldRequests.h"
#include "agent/AgentLog.h"
#include "agent/AgentModeSettings.h"
#include "agent/AgentSaetze.h"
#include "agent/AgentSprache.h"
#include "agent/AgentVorleser.h"
#include "audio/MicrophoneOccupancy.h"

namespace zv {

namespace detail_AgentPauses {

// A pause with the panel open keeps waiting permission requests this long; its end gives them this.
constexpr int kPauseDeadline = 1800;
constexpr int kAfterPauseDeadline = 300;

} // namespace detail_AgentPauses

AgentPauses::AgentPauses(Peers peers, QObject* parent) : QObject(parent), p_(peers) {}

AgentPauses::~AgentPauses() {
    stopWatch();
}

void AgentPauses::pauseBeginnen(AgentPauseGrund grund, bool ausgeblendet, QList<QUuid> ids) {
    const auto anhaengen = [&ids](const QList<QUuid>& weitere) {
        for (const QUuid& id : weitere)
            if (!ids.contains(id))
                ids.append(id);
    };
    AgentInboxStore& store = p_.store;
    const bool vorher = store.pausiert();
    store.pausieren(grund, ausgeblendet);
    const bool versteckt = store.pauseAusgeblendet();
    if (!vorher) {
        qCInfo(lcAgentLoop).noquote()
            << QStringLiteral("Pause: %1%2")
                   .arg(toRaw(grund), versteckt ? QStringLiteral(" (Panel geschlossen)") : QString());
        const bool hoerte = p_.round.hoerrunde().art == AgentHoerrunde::Zustand::Art::hoert;
        anhaengen(p_.round.hoerrundeLauf().pausieren());
        if (!hoerte && agentAufnahmeLaeuft()) {
            if (grund == AgentPauseGrund::mikrofon)
                agentAufnahmeBeenden();
            else
                p_.diktat.aufnahmeStoppen();
        }
        if (p_.later.vorleser)
            p_.later.vorleser->stoppen();
        p_.held.alleHalteFreigeben();
        if (!versteckt)
            anhaengen(
                p_.held.freigabenHalten(detail_AgentPauses::kPauseDeadline, AgentDeadlineChange::pauseBegan));
    }
    if (versteckt) {
        p_.held.freigabenAbbrechen(false);
        QList<QUuid> uebergeben = store.nachholenAbschliessen();
        uebergeben.append(ids);
        for (const QUuid& id : uebergeben)
            p_.drafts.entwurfUebergeben(id);
    } else if (p_.settings.freisprechen() && !ids.isEmpty()) {
        QList<QUuid> merken;
        for (const QUuid& id : ids)
            if (const std::optional<AgentInboxItem> item = store.element(id); item && !store.istStumm(*item))
                merken.append(id);
        store.zumNachholenVormerken(merken, ids.first());
    }
}

void AgentPauses::pauseBeenden(std::optional<AgentPauseGrund> grund) {
    AgentInboxStore& store = p_.store;
    const bool vorher = store.pausiert();
    const bool versteckt = store.pauseAusgeblendet();
    store.pauseBeenden(grund);
    if (!vorher || store.pausiert())
        return;
    qCInfo(lcAgentLoop) << "Pause beendet";
    if (versteckt)
        return;
    p_.held.freigabenHalten(detail_AgentPauses::kAfterPauseDeadline, AgentDeadlineChange::pauseEnded);
    nachholenStarten(grund != AgentPauseGrund::mikrofon, true);
}

void AgentPauses::pauseUmschaltenManuell() {
    if (p_.store.pausiert())
        pauseBeenden();
    else
        pauseBeginnen(AgentPauseGrund::manuell, false);
}

void AgentPauses::nachholenStarten(bool ansageAuchOhneNeues, bool mitAnsage) {
    AgentInboxStore& store = p_.store;
    const AgentNachholPlan plan = store.nachholenBeginnen();
    for (const QUuid& id : plan.verworfeneEntwuerfe)
        p_.drafts.entwurfUebergeben(id);
    if (!p_.settings.freisprechen() || !p_.round.agentModusBereit()) {
        for (const QUuid& id : store.nachholenAbschliessen())
            p_.drafts.entwurfUebergeben(id);
        return;
    }
    const QList<QUuid> lesen = plan.lesen;
    if (lesen.isEmpty() && !ansageAuchOhneNeues)
        return;
    AgentVorleser* vorleser = p_.later.vorleser.data();
    if (mitAnsage && p_.diktat.vorhanden() && p_.diktat.kannAufnahmeStarten() && vorleser &&
        !vorleser->liestElement()) {
        const QString sprache = agentAppSprache();
        const QString ansage = agentKurzansage::text(
            lesen.isEmpty() ? AgentKurzansage::nichtsNeues : AgentKurzansage::ausDerPause, sprache);
        vorleser->vorlesen(ansage, std::nullopt, sprache, [self = QPointer<AgentPauses>(this), lesen](bool) {
            if (self && !lesen.isEmpty() && !self->p_.store.pausiert() && self->p_.settings.freisprechen())
                self->p_.round.hoerrundeLauf().nachholen(lesen);
        });
        return;
    }
    if (!lesen.isEmpty())
        p_.round.hoerrundeLauf().nachholen(lesen);
}

bool AgentPauses::nachholGueltigPruefen(const AgentInboxItem& item) const {
    if (p_.store.istStumm(item))
        return false;
    if (item.snoozedUntil && *item.snoozedUntil > p_.store.now())
        return false;
    const std::optional<AgentRequestState>& s = item.requestState;
    const bool offen = s && (*s == AgentRequestState::open || *s == AgentRequestState::drafting ||
                             *s == AgentRequestState::submitted);
    switch (item.eventKind) {
    case AgentEventKind::question:
        return offen;
    case AgentEventKind::permission:
        return offen || !s;
    case AgentEventKind::needsAttention:
    case AgentEventKind::turnCompleted:
    case AgentEventKind::turnFailed:
        return !s;
    default:
        return false;
    }
}

// The microphone watch.

void AgentPauses::mikrofonBelegungVerbinden(MicrophoneOccupancy* belegung) {
    stopWatch();
    occupancy_ = belegung;
    mikrofonWacheAktualisieren();
}

void AgentPauses::stopWatch() {
    if (!state_.mikrofonWacheLaeuft)
        return;
    state_.mikrofonWacheLaeuft = false;
    if (occupancy_) {
        QObject::disconnect(occupancy_, &MicrophoneOccupancy::changed, this, nullptr);
        occupancy_->stop();
    }
}

void AgentPauses::mikrofonWacheAktualisieren() {
    const bool soll = p_.round.agentModusBereit() && p_.settings.freisprechen() &&
                      p_.settings.automatischePause() && occupancy_;
    if (soll == state_.mikrofonWacheLaeuft)
        return;
    if (!soll) {
        stopWatch();
        setMikrofonBelegtVon(std::nullopt);
        if (p_.store.pauseGruende().count(AgentPauseGrund::mikrofon)) {
            if (p_.settings.freisprechen() && p_.round.agentModusBereit())
                pauseBeenden(AgentPauseGrund::mikrofon);
            else
                p_.store.pauseBeenden(AgentPauseGrund::mikrofon);
        }
        return;
    }
    state_.mikrofonWacheLaeuft = true;
    connect(occupancy_, &MicrophoneOccupancy::changed, this,
            [this](const std::optional<MicrophoneOccupancy::Occupant>& belegt) {
                mikrofonBelegungGemeldet(belegt ? belegt->appName : std::nullopt, belegt.has_value());
            });
    occupancy_->start(*this);
}

void AgentPauses::mikrofonBelegungGemeldet(std::optional<QString> appName, bool belegt) {
    setMikrofonBelegtVon(belegt ? std::move(appName) : std::nullopt);
    if (belegt)
        pauseBeginnen(AgentPauseGrund::mikrofon, false);
    else
        pauseBeenden(AgentPauseGrund::mikrofon);
}

void AgentPauses::setMikrofonBelegtVon(std::optional<QString> value) {
    if (value == mikrofonBelegtVon_)
        return;
    mikrofonBelegtVon_ = std::move(value);
    Q_EMIT mikrofonBelegtVonChanged();
}

bool AgentPauses::recordsNow() const {
    return p_.diktat.vorhanden() && !p_.diktat.kannAufnahmeStarten();
}

bool AgentPauses::agentAufnahmeLaeuft() const {
    return p_.diktat.vorhanden() && p_.diktat.aufnahmeLaeuft();
}

void AgentPauses::agentAufnahmeBeenden() {
    // The first stop ends a waiting capture or moves a recording one to its tail; the second ends
    // that tail at once.
    p_.diktat.aufnahmeStoppen();
    p_.diktat.aufnahmeStoppen();
}

} // namespace zv
