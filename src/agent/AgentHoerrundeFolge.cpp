// The end of a listening phase: the requested outcome is settled against a held end command and
// carried out (send, discard, repeat, ask "Senden?", restart once, hand over, pause, skip), and
// the completions after a delivery, a prompt or a repeat lead on.

#include "agent/AgentHoerrunde.h"

namespace zv {

void AgentHoerrunde::aufnahmeEnde(int lauf, bool sofort) {
    using Art = Folge::Art;
    if (lauf_ != lauf || !aktuell_)
        return;
    const QUuid id = *aktuell_;
    aufnahmeAktiv_ = false;
    const bool ansageBeteiligt = inAnsage_ || ansageBeimAusfall_;
    ansageAbbrechen();
    terminAbbrechen(stilleTermin_);
    terminAbbrechen(fristTermin_);
    terminAbbrechen(bereitTermin_);
    bedenkzeitBeenden();

    const bool nichtsAngefordert = !angefordert_;
    Folge folge = std::exchange(angefordert_, std::nullopt).value_or(Folge::von(Art::uebergeben));
    // A capture that ended on its own is broken, unless a dictation of the user took it over.
    const bool kaputt =
        folge.art == Art::mikrofonFehlt || (nichtsAngefordert && !umgebung_.aufnahmeVerdraengt());
    const QString nachlauf = std::exchange(spaeterNachlauf_, QString());
    if (warteVorgemerkt_) {
        const QString warte = *std::exchange(warteVorgemerkt_, std::nullopt);
        if (folge.art != Art::verwerfen)
            setEntwurf(agentEntwurfVerbinden(entwurf_, warte));
    }
    if (endbefehl_) {
        const Endbefehl befehl = *std::exchange(endbefehl_, std::nullopt);
        if (kaputt) {
            if (befehl.pause)
                folge = Folge::von(Art::pause);
        } else if (folge.art == Art::verwerfen || folge.art == Art::pause || folge.art == Art::pausiert) {
            // dropped
        } else if (folge.art == Art::nachfrage || folge.art == Art::still || folge.art == Art::uebergeben) {
            if (nichtsAngefordert)
                setEntwurf(agentEntwurfVerbinden(entwurf_, befehl.wortlaut));
            else
                folge = folgeAusEndbefehl(befehl.senden, befehl.pause, folge);
        } else {
            setEntwurf(agentEntwurfVerbinden(entwurf_, befehl.wortlaut));
        }
    }
    if (folge.art == Art::sendenEntwurf)
        folge = Folge::senden(entwurf_);
    if (folge.art == Art::gestoppt)
        folge = Folge::von(Art::uebergeben);

    const auto item = element(id);
    if (!item) {
        abschliessen(false, true);
        return;
    }

    switch (folge.art) {
    case Art::senden: {
        if (folge.text.trimmed().isEmpty()) {
            // Nothing to send: what was said after the command becomes the draft for the panel.
            setEntwurf(nachlauf);
            if (pauseNachSenden_ && !stillNachPause_) {
                entwurfSichern(id);
                pausiertAnsagen(id);
            } else {
                abschliessen(true, true);
            }
            return;
        }
        setEntwurf(QString());
        const int neu = ++lauf_;
        setZustand(Zustand::liestVor(id));
        Zustellkontext kontext{
            id, neu, item->eventKind == AgentEventKind::permission, folge.text, folge.choiceId, nachlauf};
        zustellungLaeuft_ = true;
        if (!nachlauf.isEmpty())
            Q_EMIT zuwachsGemeldet(id, nachlauf);
        umgebung_.senden(*item, folge.text, folge.choiceId,
                         [self = QPointer<AgentHoerrunde>(this), kontext](Zustellung zustellung) {
                             if (self)
                                 self->zustellungBeendet(zustellung, kontext);
                         });
        return;
    }
    case Art::verwerfen: {
        setEntwurf(QString());
        Q_EMIT verwerfungGemeldet(id);
        if (!folge.ansage || stillNachPause_ || (sofort && !umgebung_.pipelineFrei())) {
            abschliessen(false, true);
            return;
        }
        const int neu = ++lauf_;
        setZustand(Zustand::liestVor(id));
        umgebung_.vorlesen(ansage(QStringLiteral("Verworfen.")), std::nullopt, sprache_,
                           [self = QPointer<AgentHoerrunde>(this), neu](bool) {
                               if (self)
                                   self->nachAnsageAbschliessen(neu, false);
                           });
        return;
    }
    case Art::wiederholen: {
        const int neu = ++lauf_;
        setZustand(Zustand::liestVor(id));
        if (!folge.voll && zuletztGelesen_) {
            const Gelesen gelesen = *zuletztGelesen_;
            umgebung_.vorlesen(gelesen.text, id, sprache_,
                               [self = QPointer<AgentHoerrunde>(this), neu, gelesen, id](bool fertig) {
                                   if (self)
                                       self->nachWiederholung(fertig, neu, gelesen, id);
                               });
            return;
        }
        vorleseTextBereiten(id, folge.voll, neu, Vorlesung{Vorlesung::Art::erneut, std::nullopt});
        return;
    }
    case Art::nachfrage: {
        const int neu = ++lauf_;
        setZustand(Zustand::liestVor(id));
        umgebung_.vorlesen(ansage(QStringLiteral("Senden?")), std::nullopt, sprache_,
                           [self = QPointer<AgentHoerrunde>(this), neu, id](bool fertig) {
                               if (self)
                                   self->nachFolgeRueckfrage(fertig, neu, id);
                           });
        return;
    }
    case Art::still: {
        if (!erwartetAntwort(*item)) {
            abschliessen(false, true);
            return;
        }
        const int neu = ++lauf_;
        setZustand(Zustand::liestVor(id));
        umgebung_.vorlesen(ansage(QStringLiteral("Liegt jetzt im Panel.")), std::nullopt, sprache_,
                           [self = QPointer<AgentHoerrunde>(this), neu](bool) {
                               if (self)
                                   self->nachAnsageAbschliessen(neu, false);
                           });
        return;
    }
    case Art::uebergeben:
        if (!kaputt) {
            abschliessen(true, true);
            return;
        }
        neustartEinmal(*item, ansageBeteiligt);
        return;
    case Art::mikrofonFehlt:
        neustartEinmal(*item, ansageBeteiligt);
        return;
    case Art::panelZu:
    case Art::ueberspringen:
        setEntwurf(QString());
        abschliessen(false, true);
        return;
    case Art::pause:
        entwurfSichern(id);
        pausiertAnsagen(id);
        return;
    case Art::pausiert:
        entwurfSichern(id);
        abschliessen(false, true);
        return;
    case Art::sendenEntwurf:
    case Art::gestoppt:
        break; // normalised above
    }
}

void AgentHoerrunde::neustartEinmal(const AgentInboxItem& item, bool ansageBeteiligt) {
    if (!erwartetAntwort(item)) {
        abschliessen(true, true);
        return;
    }
    if (!neustartGenutzt_) {
        neustartGenutzt_ = true;
        const bool nachfrage =
            inNachfrage_ || (ansageBeteiligt && entwurf_ == entwurfBeiAnsage_ && !ausstehend_);
        neustartPlanen(item.id, nachfrage);
        return;
    }
    const int neu = ++lauf_;
    setZustand(Zustand::liestVor(item.id));
    umgebung_.vorlesen(ansage(QStringLiteral("Liegt jetzt im Panel.")), std::nullopt, sprache_,
                       [self = QPointer<AgentHoerrunde>(this), neu](bool) {
                           if (self)
                               self->nachAnsageAbschliessen(neu, true);
                       });
}

void AgentHoerrunde::zustellungBeendet(Zustellung zustellung, const Zustellkontext& k) {
    const bool zugestellt = zustellung != Zustellung::nicht;
    if (zugestellt && !k.nachlauf.isEmpty())
        Q_EMIT sicherungGemeldet(k.id, k.nachlauf);
    if (lauf_ == k.lauf)
        zustellungLaeuft_ = false;
    // An undelivered reply goes to the panel together with anything said after it.
    const QString rest = agentEntwurfVerbinden(zugestellt || k.freigabe ? QString() : k.text, k.nachlauf);
    if (!rest.isEmpty())
        Q_EMIT uebergabeGemeldet(k.id, rest);
    if (lauf_ != k.lauf)
        return;
    if (stillNachPause_) {
        abschliessen(false, true);
        return;
    }
    if (umgebung_.pipelineFrei()) {
        QString bestaetigung;
        switch (zustellung) {
        case Zustellung::nicht:
            bestaetigung = QStringLiteral("Nicht zustellbar.");
            break;
        case Zustellung::nachricht:
            bestaetigung = QStringLiteral("Als Nachricht gesendet.");
            break;
        case Zustellung::antwort:
            if (!k.freigabe)
                bestaetigung = QStringLiteral("Gesendet.");
            else if (k.choiceId == QLatin1String("allow"))
                bestaetigung = QStringLiteral("Erlaubt.");
            else
                bestaetigung = QStringLiteral("Abgelehnt.");
            break;
        }
        const int lauf = k.lauf;
        const QUuid id = k.id;
        umgebung_.vorlesen(ansage(bestaetigung), std::nullopt, sprache_,
                           [self = QPointer<AgentHoerrunde>(this), lauf, zustellung, id](bool) {
                               if (self)
                                   self->nachZustellungsAnsage(lauf, zustellung, id);
                           });
        return;
    }
    if (pauseNachSenden_)
        pauseWuenschen(zugestellt ? std::nullopt : std::optional<QUuid>(k.id));
    else
        abschliessen(false, true);
}

void AgentHoerrunde::nachZustellungsAnsage(int lauf, Zustellung zustellung, const QUuid& id) {
    if (lauf_ != lauf)
        return;
    if (pauseNachSenden_)
        pausiertAnsagen(zustellung != Zustellung::nicht ? std::nullopt : std::optional<QUuid>(id));
    else
        abschliessen(false, true);
}

void AgentHoerrunde::pausiertAnsagen(const std::optional<QUuid>& id) {
    const int lauf = ++lauf_;
    if (aktuell_)
        setZustand(Zustand::liestVor(*aktuell_));
    umgebung_.vorlesen(ansage(QStringLiteral("Pausiert.")), std::nullopt, sprache_,
                       [self = QPointer<AgentHoerrunde>(this), lauf, id](bool) {
                           if (self && self->lauf_ == lauf)
                               self->pauseWuenschen(id);
                       });
}

void AgentHoerrunde::pauseWuenschen(const std::optional<QUuid>& id) {
    QList<QUuid> ids;
    if (id)
        ids.append(*id);
    for (const QUuid& q : schlange_)
        if (!id || q != *id)
            ids.append(q);
    schlange_.clear();
    abschliessen(false, true);
    Q_EMIT pauseGewuenscht(ids);
}

void AgentHoerrunde::entwurfSichern(const QUuid& id) {
    const QString entwurf = entwurf_;
    setEntwurf(QString());
    if (!entwurf.trimmed().isEmpty())
        Q_EMIT sicherungGemeldet(id, entwurf);
}

void AgentHoerrunde::nachAnsageAbschliessen(int lauf, bool uebergeben) {
    if (lauf_ == lauf)
        abschliessen(uebergeben, true);
}

void AgentHoerrunde::erneutVorlesen(const QString& text, const QString& rumpf, const QUuid& id, int lauf) {
    const Gelesen gelesen{text, rumpf};
    umgebung_.vorlesen(text, id, sprache_,
                       [self = QPointer<AgentHoerrunde>(this), lauf, gelesen, id](bool fertig) {
                           if (self)
                               self->nachWiederholung(fertig, lauf, gelesen, id);
                       });
}

void AgentHoerrunde::nachWiederholung(bool fertig, int lauf, const Gelesen& gelesen, const QUuid& id) {
    if (lauf_ != lauf)
        return;
    if (fertig) {
        zuletztGelesen_ = gelesen;
        const auto item = element(id);
        if (item && erwartetAntwort(*item))
            nachAusgabeZuhoeren(id, false);
        else
            abschliessen(true, true);
        return;
    }
    if (umgebung_.vorlesenVerdraengt()) {
        if (!entwurf_.trimmed().isEmpty())
            abschliessen(true, false);
        else
            zurueckstellen(id);
        return;
    }
    abschliessen(true, true);
}

void AgentHoerrunde::nachFolgeRueckfrage(bool fertig, int lauf, const QUuid& id) {
    if (lauf_ != lauf)
        return;
    if (fertig) {
        const auto item = element(id);
        if (item && erwartetAntwort(*item))
            nachAusgabeZuhoeren(id, true);
        else
            abschliessen(true, true);
        return;
    }
    if (umgebung_.vorlesenVerdraengt()) {
        if (!entwurf_.trimmed().isEmpty())
            abschliessen(true, false);
        else
            zurueckstellen(id);
        return;
    }
    abschliessen(true, true);
}

} // namespace zv
