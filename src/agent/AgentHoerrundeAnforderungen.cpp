// Outcome requests of the voice round, and what the loop manager and the agent panel do to it from
// outside: end it, remove items answered elsewhere, pause it, tell it the panel closed.

#include "agent/AgentHoerrunde.h"

namespace zv {

void AgentHoerrunde::anfordern(const Folge& folge) {
    using Art = Folge::Art;
    // A discard, a closed panel and a pause are never overtaken.
    if (angefordertIst({Art::verwerfen, Art::panelZu, Art::pausiert}))
        return;
    terminAbbrechen(stilleTermin_);
    terminAbbrechen(fristTermin_);
    terminAbbrechen(bereitTermin_);
    ansageAbbrechen();
    const bool vorher = angefordert_.has_value();
    angefordert_ = folge;
    // The outcome is applied when the capture's end arrives.
    if (!vorher && aufnahmeAktiv_)
        umgebung_.stoppeAufnahme();
}

void AgentHoerrunde::sofortAnfordern(const Folge& folge) {
    terminAbbrechen(neustartTermin_);
    wartetAufAusgabe_ = false;
    angefordert_ = folge;
    aufnahmeEnde(lauf_, true);
}

void AgentHoerrunde::beenden(bool still) {
    schlange_.clear();
    nachAbschlussVorn_.reset();
    terminAbbrechen(pruefTermin_);
    if (!aktuell_) {
        setZustand(Zustand::ruhe());
        return;
    }
    if (zustellungLaeuft_) {
        if (still) {
            ++lauf_;
            abschliessen(false, true);
        }
        return;
    }
    if (aufnahmeAktiv_) {
        if (still)
            stillNachPause_ = true;
        anfordern(Folge::von(Folge::Art::gestoppt));
        return;
    }
    abschliessen(true, true);
    umgebung_.vorlesenStoppen();
}

void AgentHoerrunde::entfernen(const QSet<QUuid>& ids) {
    schlange_.removeIf([&ids](const QUuid& id) { return ids.contains(id); });
    if (!aktuell_ || !ids.contains(*aktuell_))
        return;
    const QUuid id = *aktuell_;
    if (aufnahmeAktiv_) {
        terminAbbrechen(stilleTermin_);
        ansageAbbrechen();
        const bool vorher = angefordert_.has_value();
        angefordert_ = Folge::verwerfen(false);
        warteVorgemerkt_.reset();
        if (!vorher)
            umgebung_.stoppeAufnahme();
        return;
    }
    if (zustellungLaeuft_) {
        stillNachPause_ = true;
        return;
    }
    ++lauf_;
    umgebung_.vorlesenStoppen();
    if (!entwurf_.trimmed().isEmpty())
        Q_EMIT verwerfungGemeldet(id);
    setEntwurf(QString());
    abschliessen(false, true);
}

QList<QUuid> AgentHoerrunde::pausieren() {
    using Art = Folge::Art;
    terminAbbrechen(pruefTermin_);
    QList<QUuid> ids = offeneIDs();
    if (nachAbschlussVorn_ && !ids.contains(*nachAbschlussVorn_))
        ids.prepend(*nachAbschlussVorn_);
    nachAbschlussVorn_.reset();
    schlange_.clear();
    if (!aktuell_) {
        setZustand(Zustand::ruhe());
        return ids;
    }
    if (zustellungLaeuft_) {
        stillNachPause_ = true;
    } else if (aufnahmeAktiv_) {
        if (angefordertIst({Art::senden, Art::verwerfen, Art::sendenEntwurf})) {
            stillNachPause_ = true;
        } else if (!angefordertIst({Art::panelZu, Art::pausiert})) {
            terminAbbrechen(stilleTermin_);
            terminAbbrechen(fristTermin_);
            ansageAbbrechen();
            const bool vorher = angefordert_.has_value();
            angefordert_ = Folge::von(Art::pausiert);
            if (!vorher)
                umgebung_.stoppeAufnahme();
        }
    } else {
        entwurfSichern(*aktuell_);
        ++lauf_;
        umgebung_.vorlesenStoppen();
        abschliessen(false, true);
    }
    return ids;
}

void AgentHoerrunde::panelGeschlossen() {
    using Art = Folge::Art;
    if (neustartTermin_ && !aufnahmeAktiv_) {
        setEntwurf(QString());
        abschliessen(false, true);
        return;
    }
    if (!aufnahmeAktiv_ || angefordertIst({Art::senden, Art::sendenEntwurf, Art::pause, Art::pausiert}))
        return;
    terminAbbrechen(stilleTermin_);
    ansageAbbrechen();
    const bool vorher = angefordert_.has_value();
    angefordert_ = Folge::von(Art::panelZu);
    warteVorgemerkt_.reset();
    if (!vorher)
        umgebung_.stoppeAufnahme();
}

} // namespace zv
