// The voice round reads an item aloud and starts listening once the speech output has ended.

#include "agent/AgentFreigabe.h"
#include "agent/AgentHoerrunde.h"
#include "agent/AgentSprechtext.h"
#include "agent/AgentText.h"
#include "agent/AgentVorleseText.h"

namespace zv {

// What the capture of one listening run hears, for as long as the round lives.
class AgentHoerrunde::Hoerer final : public AgentAufnahmeHoerer {
public:
    Hoerer(AgentHoerrunde* runde, int lauf) : runde_(runde), lauf_(lauf) {}
    void text(const QString& text) override {
        if (runde_)
            runde_->segmentErhalten(text, lauf_);
    }
    void aktivitaet() override {
        if (runde_)
            runde_->sprachAktivitaet(lauf_);
    }
    void ende() override {
        if (runde_)
            runde_->aufnahmeEnde(lauf_, false);
    }

private:
    QPointer<AgentHoerrunde> runde_;
    int lauf_;
};

void AgentHoerrunde::beginnen(const AgentInboxItem& item) {
    const QUuid id = item.id;
    nachgeholt_.remove(id);
    aktuell_ = id;
    sprache_ = umgebung_.sprache(item);
    setEntwurf(QString());
    const int lauf = ++lauf_;
    setZustand(Zustand::liestVor(id));
    if (item.eventKind == AgentEventKind::turnCompleted && !item.requestState &&
        agentFertigOhneKurzfassung(item, umgebung_.vorleseUmfang()))
        umgebung_.kiVorbereiten(item, sprache_);
    lesen(id, lauf);
}

void AgentHoerrunde::lesen(const QUuid& id, int lauf) {
    const auto item = element(id);
    if (!item) {
        abschliessen(false, true);
        return;
    }
    const std::optional<quint64> fingerabdruck = item->sprechFingerabdruck();
    setZustand(Zustand::liestVor(id));
    vorleseTextBereiten(id, false, lauf, Vorlesung{Vorlesung::Art::erstmals, fingerabdruck});
}

void AgentHoerrunde::vorleseTextBereit(const QUuid& id, int lauf, const Vorlesung& vorlesung,
                                       const Gelesen& gelesen) {
    if (vorlesung.art == Vorlesung::Art::erneut)
        return erneutVorlesen(gelesen.text, gelesen.rumpf, id, lauf);
    umgebung_.vorlesen(gelesen.text, id, sprache_,
                       [self = QPointer<AgentHoerrunde>(this), id, lauf,
                        fingerabdruck = vorlesung.fingerabdruck, gelesen](bool ok) {
                           if (self)
                               self->nachLesen(ok, id, lauf, fingerabdruck, gelesen);
                       });
}

void AgentHoerrunde::vorleseTextBereiten(const QUuid& id, bool mehr, int lauf, const Vorlesung& vorlesung) {
    const auto item = element(id);
    if (!item) {
        abschliessen(false, true);
        return;
    }
    const AgentVorleseUmfang umfang = umgebung_.vorleseUmfang();
    const std::optional<QString> name = umgebung_.sessionName(*item);
    if (item->eventKind == AgentEventKind::turnCompleted && !item->requestState &&
        (mehr || agentFertigOhneKurzfassung(*item, umfang))) {
        umgebung_.kiFassung(*item, mehr, sprache_,
                            [self = QPointer<AgentHoerrunde>(this), id, lauf, mehr, name, umfang,
                             vorlesung](std::optional<QString> kurzfassung) {
                                if (self)
                                    self->kurzfassungDa(id, lauf, mehr, name, umfang, kurzfassung, vorlesung);
                            });
        return;
    }
    vorleseTextBereit(id, lauf, vorlesung, paarBauen(*item, name, mehr, umfang, std::nullopt));
}

AgentHoerrunde::Gelesen AgentHoerrunde::paarBauen(const AgentInboxItem& item,
                                                  const std::optional<QString>& name, bool mehr,
                                                  AgentVorleseUmfang umfang,
                                                  const std::optional<QString>& kurzfassung) const {
    const QString text =
        agentZeichenPraefix(agentVorleseText(item, name, mehr, umfang, sprache_, kurzfassung), 2000);
    const QString praefix = agentSatzAbschliessen(name.value_or(item.anzeigeTitel())) + QLatin1Char(' ');
    if (agentZeichenAnzahl(praefix) > 1 && text.startsWith(praefix))
        return {text, text.mid(praefix.size())};
    return {text, text};
}

void AgentHoerrunde::kurzfassungDa(const QUuid& id, int lauf, bool mehr, const std::optional<QString>& name,
                                   AgentVorleseUmfang umfang, const std::optional<QString>& kurzfassung,
                                   const Vorlesung& vorlesung) {
    if (lauf_ != lauf || aktuell_ != id)
        return;
    const auto item = element(id);
    if (!item) {
        abschliessen(false, true);
        return;
    }
    if (umgebung_.pipelineFrei() && !umgebung_.vorlesenVerdraengt()) {
        vorleseTextBereit(id, lauf, vorlesung, paarBauen(*item, name, mehr, umfang, kurzfassung));
        return;
    }
    // A dictation took the audio meanwhile.
    if (entwurf_.trimmed().isEmpty())
        zurueckstellen(id);
    else
        abschliessen(true, false);
}

void AgentHoerrunde::nachLesen(bool ok, const QUuid& id, int lauf, std::optional<quint64> fingerabdruck,
                               const Gelesen& gelesen) {
    if (lauf_ != lauf)
        return;
    if (ok) {
        zuletztGelesen_ = gelesen;
        Q_EMIT gelesenGemeldet(id, fingerabdruck);
        if (lauf_ != lauf)
            return;
        zuhoerenOderAbschliessen(id, true);
        return;
    }
    if (umgebung_.vorlesenVerdraengt()) {
        if (entwurf_.trimmed().isEmpty())
            zurueckstellen(id);
        else
            abschliessen(true, false);
        return;
    }
    zuhoerenOderAbschliessen(id, false);
}

void AgentHoerrunde::zuhoerenOderAbschliessen(const QUuid& id, bool gelesen) {
    if (gelesen) {
        const auto item = element(id);
        if (item && erwartetAntwort(*item)) {
            nachAusgabeZuhoeren(id, false);
            return;
        }
    }
    if (entwurf_.isEmpty())
        if (const auto entwurf = umgebung_.pausenEntwurf(id))
            setEntwurf(*entwurf);
    abschliessen(true, true);
}

void AgentHoerrunde::nachAusgabeZuhoeren(const QUuid& id, bool nachfrage) {
    const int lauf = ++lauf_;
    wartetAufAusgabe_ = true;
    umgebung_.nachAusgabe([self = QPointer<AgentHoerrunde>(this), lauf, id, nachfrage] {
        if (!self || self->lauf_ != lauf || self->aktuell_ != id)
            return;
        self->wartetAufAusgabe_ = false;
        // Answered while the reading still played (a choice clicked on its card): nothing is left
        // to listen for.
        if (const auto item = self->element(id); !item || !self->erwartetAntwort(*item)) {
            self->abschliessen(false, true);
            return;
        }
        self->zuhoeren(id, nachfrage, lauf);
    });
}

bool AgentHoerrunde::erwartetAntwort(const AgentInboxItem& item) const {
    if (istAntwortbar(item))
        return true;
    if (!item.requestState &&
        (item.eventKind == AgentEventKind::turnCompleted || item.eventKind == AgentEventKind::turnFailed))
        return umgebung_.gehalten(item.id);
    return false;
}

void AgentHoerrunde::zuhoeren(const QUuid& id, bool nachfrage, int lauf) {
    umgebung_.zeigePanel(id);
    if (lauf_ != lauf)
        return;
    if (entwurf_.isEmpty())
        if (const auto entwurf = umgebung_.pausenEntwurf(id))
            setEntwurf(*entwurf);
    inNachfrage_ = nachfrage;
    if (nachfrage)
        rueckfrageGestellt_ = true;
    const auto item = element(id);
    inFreigabe_ = item && AgentFreigabe::istOffen(*item);
    angefordert_.reset();
    fristVorbei_ = true;
    warteVorgemerkt_.reset();
    endbefehl_.reset();
    entwurfBeiBedenkzeit_.reset();
    aufnahmeAktiv_ = true;
    aufnahmeBereit_ = inAnsage_ = ansageBeimAusfall_ = sprachSignal_ = ausstehend_ = nachlaufOffen_ = false;
    spaeterNachlauf_.clear();
    setZustand(Zustand::hoert(id));

    const QPointer<AgentHoerrunde> self(this);
    const bool gestartet = umgebung_.starteAufnahme(std::make_shared<Hoerer>(this, lauf));
    if (!self || lauf_ != lauf)
        return;
    if (!gestartet) {
        aufnahmeAktiv_ = false;
        abschliessen(true, true);
        return;
    }
    bereitTerminPlanen(lauf);
    umgebung_.wennAufnahmeAusfaellt([self, lauf] {
        if (self)
            self->aufnahmeAusgefallen(lauf);
    });
    umgebung_.wennAufnahmeBereit([self, lauf, nachfrage] {
        if (self)
            self->aufnahmeIstBereit(lauf, nachfrage);
    });
}

} // namespace zv
