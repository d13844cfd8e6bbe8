// The voice round's listening timers: the ready deadline of the capture, the wait for speech, the
// silence after speech with its decision, the think time, end commands, the confirmation question
// "Senden?" and the short pause before listening again.

#include "agent/AgentHoerrunde.h"
#include "agent/AgentSprache.h"
#include "agent/AgentVorleseText.h"

namespace zv {

namespace detail_AgentHoerrundeZeitgeber {
constexpr Duration kBereitFrist = std::chrono::milliseconds(7500);
constexpr Duration kSegmentNachfrage = std::chrono::milliseconds(300);
constexpr int kSegmentGeduld = 10;
constexpr Duration kStilleFreigabe = std::chrono::seconds(8);
constexpr Duration kStilleBestaetigung = std::chrono::seconds(6);
constexpr Duration kStilleEndbefehl = std::chrono::seconds(1);
constexpr Duration kNeustartPause = std::chrono::milliseconds(800);
} // namespace detail_AgentHoerrundeZeitgeber

Duration AgentHoerrunde::sprechpause() const {
    return umgebung_.hoerPause() * (rueckfrageGestellt_ ? 2 : 1);
}

void AgentHoerrunde::bereitTerminPlanen(int lauf) {
    terminAbbrechen(bereitTermin_);
    bereitTermin_ =
        planen(detail_AgentHoerrundeZeitgeber::kBereitFrist, &AgentHoerrunde::bereitFristAbgelaufen, lauf);
}

void AgentHoerrunde::bereitFristAbgelaufen(int lauf) {
    if (lauf_ != lauf || angefordert_)
        return;
    bereitTermin_.reset();
    if (aufnahmeAktiv_)
        anfordern(Folge::von(Folge::Art::mikrofonFehlt));
}

void AgentHoerrunde::aufnahmeIstBereit(int lauf, bool nachfrage) {
    using namespace detail_AgentHoerrundeZeitgeber;
    if (lauf_ != lauf || !aufnahmeAktiv_ || aufnahmeBereit_ || angefordert_)
        return;
    aufnahmeBereit_ = true;
    terminAbbrechen(bereitTermin_);
    if (inFreigabe_ || nachfrage)
        stilleTerminPlanen(lauf, inFreigabe_ ? kStilleFreigabe : kStilleBestaetigung);
    else
        fristTerminPlanen(lauf, umgebung_.wartezeit());
}

void AgentHoerrunde::aufnahmeAusgefallen(int lauf) {
    if (lauf_ != lauf || !aufnahmeAktiv_ || angefordert_)
        return;
    terminAbbrechen(stilleTermin_);
    terminAbbrechen(fristTermin_);
    bedenkzeitBeenden();
    ansageBeimAusfall_ = inAnsage_;
    ansageAbbrechen();
    const std::optional<Endbefehl> befehl = std::exchange(endbefehl_, std::nullopt);
    // Applied when the capture's end arrives.
    angefordert_ = Folge::von(befehl && befehl->pause ? Folge::Art::pause : Folge::Art::mikrofonFehlt);
}

void AgentHoerrunde::stilleTerminPlanen(int lauf, Duration nach) {
    terminAbbrechen(stilleTermin_);
    segmentGeduld_ = detail_AgentHoerrundeZeitgeber::kSegmentGeduld;
    stilleTermin_ = planen(nach, &AgentHoerrunde::stilleErreicht, lauf);
}

void AgentHoerrunde::fristTerminPlanen(int lauf, Duration nach) {
    fristVorbei_ = false;
    terminAbbrechen(fristTermin_);
    fristTermin_ = planen(nach, &AgentHoerrunde::fristAbgelaufen, lauf);
}

void AgentHoerrunde::fristAbgelaufen(int lauf) {
    if (lauf_ != lauf || angefordert_)
        return;
    fristTermin_.reset();
    fristVorbei_ = true;
    bedenkzeitBeenden();
    if (stilleTermin_)
        return;
    if (inNachfrage_)
        anfordern(Folge::von(Folge::Art::uebergeben));
    else if (!entwurf_.trimmed().isEmpty())
        rueckfrageStellen(lauf);
    else
        anfordern(Folge::von(Folge::Art::still));
}

void AgentHoerrunde::bedenkzeitStarten(const QUuid& id, int lauf) {
    warteGenutzt_ = true;
    entwurfBeiBedenkzeit_ = entwurf_;
    Duration sekunden = umgebung_.bedenkzeit();
    if (inFreigabe_) {
        // Never beyond the request's own deadline.
        if (const auto rest = umgebung_.restzeit(id))
            sekunden = std::min(sekunden, std::max(Duration::zero(), *rest - std::chrono::seconds(1)));
        stilleTerminPlanen(lauf, sekunden);
    } else {
        terminAbbrechen(stilleTermin_);
        fristTerminPlanen(lauf, sekunden);
    }
    bedenkzeitGemeldet_ = true;
    Q_EMIT bedenkzeitGemeldet(id, sekunden);
}

void AgentHoerrunde::bedenkzeitBeenden() {
    if (!bedenkzeitGemeldet_)
        return;
    bedenkzeitGemeldet_ = false;
    if (aktuell_)
        Q_EMIT bedenkzeitGemeldet(*aktuell_, std::nullopt);
}

void AgentHoerrunde::stilleErreicht(int lauf) {
    using Art = Folge::Art;
    if (lauf_ != lauf || angefordert_ || inAnsage_)
        return;
    stilleTermin_.reset();
    if (inFreigabe_) {
        anfordern(Folge::von(Art::still));
        return;
    }
    if (ausstehend_ && segmentGeduld_ > 0) {
        // The text of the last segment is still on its way.
        --segmentGeduld_;
        stilleTermin_ =
            planen(detail_AgentHoerrundeZeitgeber::kSegmentNachfrage, &AgentHoerrunde::stilleErreicht, lauf);
        return;
    }
    ausstehend_ = false;
    const bool leer = entwurf_.trimmed().isEmpty();
    if (endbefehl_) {
        const Endbefehl befehl = *endbefehl_;
        if (!befehl.gesperrt && umgebung_.mikrofonLebt()) {
            endbefehlAusfuehren(befehl.senden, befehl.pause);
            return;
        }
        endbefehl_.reset();
        const Folge folge =
            folgeAusEndbefehl(befehl.senden, befehl.pause, Folge::von(leer ? Art::still : Art::nachfrage));
        if (folge.art == Art::nachfrage)
            rueckfrageStellen(lauf);
        else
            anfordern(folge);
        return;
    }
    if (warteVorgemerkt_ && aktuell_) {
        warteVorgemerkt_.reset();
        bedenkzeitStarten(*aktuell_, lauf);
        return;
    }
    const bool unveraendert = entwurfBeiBedenkzeit_ && *entwurfBeiBedenkzeit_ == entwurf_;
    if (!fristVorbei_ && unveraendert && !leer)
        return;
    if (inNachfrage_) {
        if (!fristVorbei_ && leer && entwurfBeiBedenkzeit_)
            return;
        anfordern(Folge::von(Art::uebergeben));
        return;
    }
    if (!fristVorbei_ && leer)
        return;
    if (!leer)
        rueckfrageStellen(lauf);
    else
        anfordern(Folge::von(Art::still));
}

void AgentHoerrunde::endbefehlAusfuehren(bool senden, bool pause) {
    endbefehl_.reset();
    if (senden) {
        pauseNachSenden_ = pause;
        anfordern(Folge::senden(entwurf_));
        return;
    }
    anfordern(Folge::von(pause ? Folge::Art::pause : Folge::Art::ueberspringen));
}

AgentHoerrunde::Folge AgentHoerrunde::folgeAusEndbefehl(bool senden, bool pause, const Folge& ersatz) const {
    if (pause)
        return Folge::von(Folge::Art::pause);
    if (senden && !entwurf_.trimmed().isEmpty())
        return Folge::von(Folge::Art::nachfrage);
    return ersatz;
}

std::optional<AgentHoerrunde::ErkannterEndbefehl>
AgentHoerrunde::endbefehlErkennen(const QString& text, std::optional<AgentKommandowort> wort,
                                  const std::optional<QString>& sendenRest) const {
    const QString getrimmt = text.trimmed();
    const auto ohneDavor = [&getrimmt](bool senden, bool pause) {
        ErkannterEndbefehl e;
        e.befehl.senden = senden;
        e.befehl.pause = pause;
        e.befehl.wortlaut = getrimmt;
        return e;
    };
    if (wort == AgentKommandowort::ueberspringen) {
        ErkannterEndbefehl e;
        e.befehl.ueberspringen = true;
        e.befehl.wortlaut = getrimmt;
        return e;
    }
    bool senden = false;
    bool pause = false;
    QString rest;
    if (const auto p = agentPauseErkennen(text)) {
        senden = p->senden;
        pause = true;
        if (!p->rest)
            return ohneDavor(senden, pause);
        rest = *p->rest;
    } else if (wort == AgentKommandowort::senden) {
        return ohneDavor(true, false);
    } else if (!sendenRest) {
        return std::nullopt;
    } else {
        senden = true;
        rest = *sendenRest;
    }
    // Further commands are peeled off the end of what was said before.
    for (;;) {
        if (const auto q = agentPauseErkennen(rest)) {
            senden = senden || q->senden;
            pause = true;
            if (!q->rest)
                return ohneDavor(senden, pause);
            rest = *q->rest;
            continue;
        }
        if (agentKommandowortErkennen(rest) == AgentKommandowort::senden)
            return ohneDavor(true, pause);
        if (const auto s = agentSendenAmSchluss(rest)) {
            senden = true;
            rest = *s;
            continue;
        }
        break;
    }
    ErkannterEndbefehl e;
    e.davor = rest;
    e.befehl.senden = senden;
    e.befehl.pause = pause;
    QString wortlaut = getrimmt;
    if (wortlaut.startsWith(rest))
        wortlaut = wortlaut.mid(rest.size()).trimmed();
    e.befehl.wortlaut = wortlaut;
    return e;
}

bool AgentHoerrunde::kommandoGilt(std::optional<AgentKommandowort> wort, const QString& text,
                                  const QUuid& id) const {
    using K = AgentKommandowort;
    const auto item = element(id);
    if (wort) {
        switch (*wort) {
        case K::senden:
        case K::verwerfen:
        case K::wiederholen:
        case K::ueberspringen:
            return true;
        case K::warte:
            return !warteGenutzt_;
        case K::alles: {
            if (inNachfrage_)
                return true;
            if (!item)
                return false;
            const AgentVorleseUmfang umfang = umgebung_.vorleseUmfang();
            return (item->kurzfassung && !item->kurzfassung->isEmpty()) ||
                   umfang == AgentVorleseUmfang::meldung || agentIstGrokZugende(*item) ||
                   agentFertigOhneKurzfassung(*item, umfang);
        }
        case K::ja:
        case K::pause:
            break;
        }
    }
    if (inNachfrage_ && (wort == K::ja || agentJaNeinErkennen(text).has_value()))
        return true;
    return item && item->eventKind == AgentEventKind::question && item->choices &&
           !item->choices->isEmpty() && agentOptionErkennen(text, *item->choices).has_value();
}

void AgentHoerrunde::rueckfrageStellen(int lauf) {
    if (lauf_ != lauf || !aufnahmeAktiv_ || angefordert_ || inAnsage_)
        return;
    if (!umgebung_.ansageBeginnt()) {
        anfordern(Folge::von(Folge::Art::nachfrage));
        return;
    }
    if (lauf_ != lauf || !aufnahmeAktiv_ || angefordert_)
        return;
    terminAbbrechen(stilleTermin_);
    terminAbbrechen(fristTermin_);
    fristVorbei_ = true;
    bedenkzeitBeenden();
    inAnsage_ = true;
    rueckfrageGestellt_ = true;
    entwurfBeiAnsage_ = entwurf_;
    ausstehend_ = false;
    umgebung_.vorlesen(ansage(QStringLiteral("Senden?")), std::nullopt, sprache_,
                       [self = QPointer<AgentHoerrunde>(this), lauf](bool) {
                           if (self)
                               self->rueckfrageGesprochen(lauf);
                       });
}

void AgentHoerrunde::rueckfrageGesprochen(int lauf) {
    if (lauf_ != lauf || !inAnsage_)
        return;
    bereitTerminPlanen(lauf);
    umgebung_.ansageEndet([self = QPointer<AgentHoerrunde>(this), lauf] {
        if (self)
            self->nachRueckfrage(lauf);
    });
}

void AgentHoerrunde::nachRueckfrage(int lauf) {
    if (lauf_ != lauf || !inAnsage_)
        return;
    inAnsage_ = false;
    terminAbbrechen(bereitTermin_);
    if (!aufnahmeAktiv_ || angefordert_)
        return;
    if (endbefehl_) {
        stilleTerminPlanen(lauf, detail_AgentHoerrundeZeitgeber::kStilleEndbefehl);
    } else if (entwurf_ == entwurfBeiAnsage_ && !ausstehend_) {
        inNachfrage_ = true;
        stilleTerminPlanen(lauf, detail_AgentHoerrundeZeitgeber::kStilleBestaetigung);
    } else {
        stilleTerminPlanen(lauf, sprechpause());
    }
}

void AgentHoerrunde::ansageAbbrechen() {
    if (!inAnsage_)
        return;
    inAnsage_ = false;
    terminAbbrechen(bereitTermin_);
    umgebung_.vorlesenStoppen();
}

void AgentHoerrunde::neustartPlanen(const QUuid& id, bool nachfrage) {
    const int lauf = ++lauf_;
    terminAbbrechen(neustartTermin_);
    neustartTermin_ = umgebung_.planen(detail_AgentHoerrundeZeitgeber::kNeustartPause,
                                       [self = QPointer<AgentHoerrunde>(this), lauf, id, nachfrage] {
                                           if (self)
                                               self->neustartFaellig(lauf, id, nachfrage);
                                       });
}

void AgentHoerrunde::neustartFaellig(int lauf, const QUuid& id, bool nachfrage) {
    if (lauf_ != lauf || aktuell_ != id)
        return;
    neustartTermin_.reset();
    const auto item = element(id);
    if (umgebung_.pipelineFrei() && item && erwartetAntwort(*item)) {
        nachAusgabeZuhoeren(id, nachfrage);
        return;
    }
    abschliessen(true, true);
}

QString AgentHoerrunde::ansage(const QString& deutsch) const {
    return agentSprachBundle(sprache_).text(deutsch);
}

} // namespace zv
