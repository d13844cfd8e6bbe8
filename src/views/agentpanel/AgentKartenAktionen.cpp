#include "views/agentpanel/AgentKartenAktionen.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentFreigabe.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentPanelActions.h"
#include "agent/AgentReplyDelivery.h"
#include "agent/AgentVorleser.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "platform/pasteboard/Pasteboard.h"
#include "views/agentpanel/AgentPanelPresenter.h"
#include "views/agentpanel/AgentPopupMenuWindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QQuickWindow>

namespace zv {

namespace detail_AgentKartenAktionen {

QString tr(const char* text) {
    return QCoreApplication::translate("AgentPanel", text);
}

// Retries of a spoken answer that could not start, and how long they go on.
constexpr Duration kWiederholung = std::chrono::milliseconds(150);
constexpr Duration kWiederholFrist = std::chrono::milliseconds(2500);

Duration jetzt() {
    return Scheduler::current().clock().uptime();
}

} // namespace detail_AgentKartenAktionen

// The activity of the capture is of no use to the card.
class AgentKartenAktionen::AntwortHoerer final : public AgentAufnahmeHoerer {
public:
    AntwortHoerer(QPointer<AgentKartenAktionen> aktionen, QUuid id)
        : aktionen_(std::move(aktionen)), id_(id) {}
    void text(const QString& text) override {
        if (aktionen_)
            aktionen_->aufnahmeText(id_, text);
    }
    void aktivitaet() override {}
    void ende() override {
        if (aktionen_)
            aktionen_->aufnahmeEnde(id_);
    }

private:
    QPointer<AgentKartenAktionen> aktionen_;
    QUuid id_;
};

AgentKartenAktionen::AgentKartenAktionen(Umgebung umgebung, Anschluesse& anschluesse, QObject* parent)
    : QObject(parent), umgebung_(std::move(umgebung)), anschluesse_(anschluesse) {
    if (AgentPanelViewModel* v = umgebung_.panel) {
        connect(v, &AgentPanelViewModel::antwortTextChanged, this, &AgentKartenAktionen::antwortTextChanged);
        connect(v, &AgentPanelViewModel::aufnahmeStoppenGewuenscht, this,
                &AgentKartenAktionen::aufnahmeStoppen);
        connect(v, &AgentPanelViewModel::aufnahmeUmschaltenGewuenscht, this,
                &AgentKartenAktionen::aufnahmeUmschalten);
    }
}

AgentKartenAktionen::~AgentKartenAktionen() {
    wiederholung_.cancel();
    if (AgentPanelViewModel* v = umgebung_.panel)
        v->disconnect(this);
}

std::optional<AgentInboxItem> AgentKartenAktionen::element(const QUuid& id) const {
    if (!umgebung_.manager)
        return std::nullopt;
    return umgebung_.manager->store().element(id);
}

QString AgentKartenAktionen::antwortText() const {
    return umgebung_.panel ? umgebung_.panel->antwortText() : QString();
}

void AgentKartenAktionen::setAntwortText(const QString& text) {
    AgentPanelViewModel* v = umgebung_.panel;
    if (!v)
        return;
    v->setAntwortText(text);
    // The copied hint goes as soon as the text differs from what was copied.
    if (v->kopiertFuer() && text != v->kopiertText())
        v->setKopiert(std::nullopt, v->kopiertText());
}

void AgentKartenAktionen::editorSchliessen() {
    if (umgebung_.panel)
        umgebung_.panel->editorSchliessen();
}

// ---- The editor ----

void AgentKartenAktionen::entwurfUebernehmen(const QUuid& id) {
    if (!umgebung_.manager)
        return;
    if (const auto entwurf = umgebung_.manager->drafts().uebergabeAbholen(umgebung_.manager->hoerrunde(), id))
        setAntwortText(entwurf->second);
}

void AgentKartenAktionen::tippen(const QString& text) {
    AgentPanelViewModel* v = umgebung_.panel;
    if (!v || text == v->antwortText())
        return;
    setAntwortText(text);
    if (v->antwortFuer() && umgebung_.manager)
        umgebung_.manager->drafts().handEntwurfSetzen(*v->antwortFuer(), text);
}

void AgentKartenAktionen::antwortAktion(const QUuid& id, AktionNachAufnahme::Art art) {
    AgentPanelViewModel* v = umgebung_.panel;
    if (!v)
        return;
    if (v->aufnahmeFuer() == id) {
        v->setAktionNachAufnahme(AktionNachAufnahme{id, art});
        aufnahmeStoppen();
        return;
    }
    if (art == AktionNachAufnahme::Art::senden)
        senden(id);
    else
        kopieren(id);
}

void AgentKartenAktionen::senden(const QUuid& id) {
    AgentLoopManager* manager = umgebung_.manager;
    AgentPanelViewModel* v = umgebung_.panel;
    if (!manager || !v)
        return;
    const QString text = v->antwortText();
    const int generation = v->editorGeneration();
    const bool verborgen = !panelSichtbar();
    const QPointer<AgentKartenAktionen> self(this);
    auto fertig = [self, id, generation, text, verborgen](bool ok) {
        if (self)
            self->sendeErgebnis(id, generation, text, verborgen, ok);
    };
    const std::optional<AgentInboxItem> item = element(id);
    if ((item && item->replyCapability == AgentReplyCapability::sessionMessage) ||
        manager->heldRequests().gehalteneElemente().contains(id)) {
        manager->delivery().gehaltenAntwortSenden(id, text, std::move(fertig));
        return;
    }
    if (!manager->delivery().antwortSenden(id, text, std::nullopt, std::move(fertig)))
        sendeErgebnis(id, generation, text, verborgen, false);
}

void AgentKartenAktionen::sendeErgebnis(const QUuid& id, int generation, const QString& text, bool verborgen,
                                        bool ok) {
    AgentLoopManager* manager = umgebung_.manager;
    AgentPanelViewModel* v = umgebung_.panel;
    if (!manager || !v)
        return;
    if (!ok) {
        if (verborgen && element(id))
            manager->drafts().entwurfUebergeben(id);
        return;
    }
    if (manager->drafts().eingeklappterEntwurf() == id) {
        const std::optional<AgentInboxItem> item = element(id);
        if (!item || !item->antwortEntwurf)
            manager->drafts().setEingeklappterEntwurf(std::nullopt);
    }
    if (v->antwortFuer() == id && v->editorGeneration() == generation && v->antwortText() == text)
        v->editorSchliessen();
}

void AgentKartenAktionen::kopieren(const QUuid& id) {
    AgentPanelViewModel* v = umgebung_.panel;
    if (!v)
        return;
    const QString getrimmt = agentRandBereinigt(v->antwortText());
    if (getrimmt.isEmpty())
        return;
    if (umgebung_.pasteboard) {
        umgebung_.pasteboard->clearContents();
        umgebung_.pasteboard->setString(getrimmt);
    }
    v->setKopiert(id, v->antwortText());
    if (umgebung_.manager)
        umgebung_.manager->drafts().handEntwurfSetzen(id, QString());
}

void AgentKartenAktionen::verwerfen(const QUuid& id) {
    AgentPanelViewModel* v = umgebung_.panel;
    if (umgebung_.manager)
        umgebung_.manager->drafts().handEntwurfSetzen(id, QString());
    if (v && v->nachlaufAnKarte() == id)
        v->setNachlaufAnKarte(std::nullopt);
    editorSchliessen();
}

// ---- The spoken answer ----

void AgentKartenAktionen::aufnahmeStarten(const QUuid& id, std::optional<Duration> frist,
                                          std::optional<bool> stumm) {
    using namespace detail_AgentKartenAktionen;
    AgentLoopManager* manager = umgebung_.manager;
    AgentPanelViewModel* v = umgebung_.panel;
    if (!v)
        return;
    if (!stumm) {
        const std::optional<AgentInboxItem> item = element(id);
        stumm = item && manager && manager->store().istStumm(*item);
    }
    v->setAufnahmeHinweisFuer(std::nullopt);
    v->setAufnahmeFuer(id);

    bool laeuft = false;
    if (manager && umgebung_.aufnahme && !manager->store().pausiert() && umgebung_.aufnahme->bereit()) {
        laeuft = umgebung_.aufnahme->starten(
            std::make_shared<AntwortHoerer>(QPointer<AgentKartenAktionen>(this), id));
    }
    if (laeuft)
        return;
    if (v->aufnahmeFuer() == id)
        v->setAufnahmeFuer(std::nullopt);
    const Duration deadline = frist.value_or(jetzt() + kWiederholFrist);
    if (jetzt() < deadline) {
        wiederholungPlanen(id, deadline, *stumm);
        return;
    }
    v->setAufnahmeHinweisFuer(id);
}

void AgentKartenAktionen::wiederholungPlanen(const QUuid& id, Duration frist, bool stumm) {
    using namespace detail_AgentKartenAktionen;
    wiederholung_.cancel();
    const int generation = anzeigeGeneration();
    const QPointer<AgentKartenAktionen> self(this);
    wiederholung_ = Scheduler::current().after(
        MainQueue::instance(), kWiederholung, [self, id, frist, stumm, generation] {
            if (!self || !self->umgebung_.panel || self->anzeigeGeneration() != generation ||
                !self->panelSichtbar())
                return;
            AgentLoopManager* manager = self->umgebung_.manager;
            AgentPanelViewModel* v = self->umgebung_.panel;
            if (!manager || manager->store().pausiert() || v->antwortFuer() != id || v->aufnahmeFuer())
                return;
            if (!stumm) {
                const std::optional<AgentInboxItem> item = self->element(id);
                if (item && manager->store().istStumm(*item))
                    return;
            }
            self->aufnahmeStarten(id, frist, stumm);
        });
}

void AgentKartenAktionen::aufnahmeStoppen() {
    if (umgebung_.panel && umgebung_.panel->aufnahmeFuer() && umgebung_.aufnahme)
        umgebung_.aufnahme->stoppen();
}

void AgentKartenAktionen::aufnahmeUmschalten(const QUuid& id) {
    if (!umgebung_.panel)
        return;
    if (umgebung_.panel->aufnahmeFuer() == id)
        aufnahmeStoppen();
    else if (!umgebung_.panel->aufnahmeFuer())
        aufnahmeStarten(id);
}

void AgentKartenAktionen::aufnahmeText(const QUuid& id, const QString& text) {
    AgentLoopManager* manager = umgebung_.manager;
    AgentPanelViewModel* v = umgebung_.panel;
    if (!v)
        return;
    if (v->aufnahmeFuer() == id && v->antwortFuer() == id) {
        const std::optional<QString> neu = agentEditorAnhaengen(v->antwortText(), text);
        if (!neu)
            return;
        setAntwortText(*neu);
        if (manager)
            manager->drafts().handEntwurfSetzen(id, *neu);
        return;
    }
    if (v->nachlaufAnKarte() == id && manager) {
        manager->store().entwurfAnhaengen(id, text);
        if (manager->store().pauseAusgeblendet())
            manager->drafts().entwurfUebergeben(id);
    }
}

void AgentKartenAktionen::aufnahmeEnde(const QUuid& id) {
    AgentPanelViewModel* v = umgebung_.panel;
    if (!v)
        return;
    if (v->aufnahmeFuer() == id)
        v->setAufnahmeFuer(std::nullopt);
    if (v->nachlaufAnKarte() == id)
        v->setNachlaufAnKarte(std::nullopt);
    if (v->aktionNachAufnahme() && v->aktionNachAufnahme()->ziel == id) {
        const AktionNachAufnahme aktion = *v->aktionNachAufnahme();
        v->setAktionNachAufnahme(std::nullopt);
        // The booked action is carried out on the editor text of this moment while the editor is
        // still open for the item: a copy of nothing copies nothing, and a send that nothing takes
        // any more (the request closed meanwhile) hands the draft over like any failed send.
        if (v->antwortFuer() == id) {
            if (aktion.art == AktionNachAufnahme::Art::kopieren)
                kopieren(id);
            else
                senden(id);
        }
    }
    if (v->raeumenNachWunsch()) {
        v->setRaeumenNachWunsch(false);
        if (!panelSichtbar())
            v->editorRaeumen();
    }
}

// ---- Card buttons ----

void AgentKartenAktionen::antwortBeginnen(const QUuid& id) {
    if (!umgebung_.panel)
        return;
    umgebung_.panel->editorOeffnen(id);
    entwurfUebernehmen(id);
    const std::optional<AgentInboxItem> item = element(id);
    if (item && item->eventKind == AgentEventKind::question && umgebung_.manager)
        umgebung_.manager->store().markiereBeantwortet(id, AgentRequestState::drafting);
    aufnahmeStarten(id);
}

void AgentKartenAktionen::antwortVerfassen(const QUuid& id) {
    if (!umgebung_.panel)
        return;
    umgebung_.panel->editorOeffnen(id);
    entwurfUebernehmen(id);
    aufnahmeStarten(id);
}

void AgentKartenAktionen::optionSenden(const QUuid& id, const QString& choiceId, const QString& label) {
    AgentPanelViewModel* v = umgebung_.panel;
    if (!umgebung_.manager || !v)
        return;
    const bool offen = v->antwortFuer() == id;
    const int generation = v->editorGeneration();
    const QString text = v->antwortText();
    const QPointer<AgentPanelViewModel> panel(v);
    // A choice clicked while the voice round listens for this question answers it: the round
    // stops listening and drops what it heard, as for an answer to a permission request.
    discardRound(id);
    umgebung_.manager->delivery().antwortSenden(
        id, label, choiceId, [panel, id, offen, generation, text](bool zugestellt) {
            if (!panel || !zugestellt || !offen)
                return;
            if (panel->antwortFuer() == id && panel->editorGeneration() == generation &&
                panel->antwortText() == text)
                panel->editorSchliessen();
        });
}

void AgentKartenAktionen::discardRound(const QUuid& id) {
    AgentLoopManager* manager = umgebung_.manager;
    if (!manager)
        return;
    if (manager->hoerrunde().handles(id)) {
        AgentHoerrunde& runde = manager->hoerrundeLauf();
        if (runde.wartetAufNeustart())
            runde.sofortAnfordern(AgentHoerrunde::Folge::verwerfen(true));
        else if (runde.aufnahmeAktiv())
            runde.anfordern(AgentHoerrunde::Folge::verwerfen(true));
    }
}

void AgentKartenAktionen::freigabeBeantworten(const QUuid& id, const QString& antwortId) {
    AgentLoopManager* manager = umgebung_.manager;
    if (!manager)
        return;
    discardRound(id);
    QString text = antwortId;
    for (const AgentAuswahl& wahl : AgentFreigabe::auswahl())
        if (wahl.id == antwortId)
            text = wahl.label;
    manager->delivery().antwortSenden(id, text, antwortId);
}

void AgentKartenAktionen::aufklappenUmschalten(const QUuid& id) {
    if (umgebung_.panel)
        umgebung_.panel->aufklappenUmschalten(id.toString(QUuid::WithoutBraces));
}

void AgentKartenAktionen::sessionStummSchalten(const QUuid& id, bool stumm) {
    const std::optional<AgentInboxItem> item = element(id);
    if (!item)
        return;
    umgebung_.manager->panelActions().sessionStummSchalten(stumm, *item);
    if (stumm)
        aufnahmeStoppenWennStumm();
}

void AgentKartenAktionen::projektMenue(const QUuid& id) {
    const std::optional<AgentInboxItem> item = element(id);
    if (!item)
        return;
    const std::optional<QString> key = AgentInboxStore::projektSchluessel(item->cwd);
    const bool stumm = key && umgebung_.manager->store().stummeProjekte().contains(*key);
    // Switches the project's mute while the card actions live.
    class StummUmschalten final : public AgentMenueAktion {
    public:
        StummUmschalten(AgentKartenAktionen* aktionen, const QUuid& id, bool stumm)
            : aktionen_(aktionen), id_(id), stumm_(stumm) {}
        void ausfuehren() override {
            if (aktionen_)
                aktionen_->projektStummUmschalten(id_, stumm_);
        }

    private:
        QPointer<AgentKartenAktionen> aktionen_;
        QUuid id_;
        bool stumm_;
    };
    anschluesse_.projektMenue(QCoreApplication::translate("AgentPanel", "Projekt stummschalten"), stumm,
                              std::make_shared<StummUmschalten>(this, id, stumm));
}

void AgentKartenAktionen::projektStummUmschalten(const QUuid& id, bool warStumm) {
    const std::optional<AgentInboxItem> item = element(id);
    if (!item)
        return;
    umgebung_.manager->panelActions().projektStummSchalten(!warStumm, *item);
    if (!warStumm)
        aufnahmeStoppenWennStumm();
}

void AgentKartenAktionen::aufnahmeStoppenWennStumm() {
    if (!umgebung_.panel || !umgebung_.panel->aufnahmeFuer() || !umgebung_.manager)
        return;
    const std::optional<AgentInboxItem> item = element(*umgebung_.panel->aufnahmeFuer());
    if (item && umgebung_.manager->store().istStumm(*item))
        aufnahmeStoppen();
}

// Whether the link opened is not shown: the card stays until the inbox changes.
void AgentKartenAktionen::inClaudeOeffnen(const QUuid& id) {
    if (const std::optional<AgentInboxItem> item = element(id))
        umgebung_.manager->panelActions().inClaudeOeffnen(*item);
}

void AgentKartenAktionen::anhoeren(const QUuid& id) {
    const std::optional<AgentInboxItem> item = element(id);
    if (item)
        anschluesse_.vorlesen(*item);
}

void AgentKartenAktionen::vorlesenStoppen() {
    if (umgebung_.vorleser)
        umgebung_.vorleser->stoppen();
}

void AgentKartenAktionen::spaeter(const QUuid& id) {
    if (umgebung_.manager)
        umgebung_.manager->store().zurueckstellen(id);
}

void AgentKartenAktionen::karteErledigen(const SessionKarte& karte) {
    AgentLoopManager* manager = umgebung_.manager;
    for (const AgentInboxItem& item : karte.alle) {
        if (umgebung_.panel &&
            (umgebung_.panel->antwortFuer() == item.id || umgebung_.panel->aufnahmeFuer() == item.id))
            editorSchliessen();
        if (!manager)
            continue;
        if (item.eventKind != AgentEventKind::question && !item.requestState)
            manager->store().markiereUeberholt(item.id);
        else
            manager->panelActions().erledigen(item);
    }
}

void AgentKartenAktionen::erledigt(const QString& id) {
    if (!umgebung_.manager)
        return;
    const std::optional<AgentInboxItem> item = element(uuid(id));
    if (!item)
        return;
    SessionKarte karte{item->sessionKey(), *item, {}};
    for (const AgentInboxItem& anderes : umgebung_.manager->store().items())
        if (anderes.sessionKey() == karte.id)
            karte.alle.push_back(anderes);
    karteErledigen(karte);
}

void AgentKartenAktionen::rundenEntwurfSenden() {
    AgentHoerrunde* runde = umgebung_.manager ? &umgebung_.manager->hoerrundeLauf() : nullptr;
    if (!runde)
        return;
    const auto folge = AgentHoerrunde::Folge::von(AgentHoerrunde::Folge::Art::sendenEntwurf);
    if (runde->wartetAufNeustart()) {
        runde->sofortAnfordern(folge);
    } else if (runde->aufnahmeAktiv()) {
        runde->setNachlaufOffen(runde->ausstehend());
        runde->anfordern(folge);
    }
}

void AgentKartenAktionen::rundenEntwurfVerwerfen() {
    AgentHoerrunde* runde = umgebung_.manager ? &umgebung_.manager->hoerrundeLauf() : nullptr;
    if (!runde)
        return;
    const auto folge = AgentHoerrunde::Folge::verwerfen(true);
    if (runde->wartetAufNeustart()) {
        runde->sofortAnfordern(folge);
    } else if (runde->aufnahmeAktiv()) {
        runde->setNachlaufOffen(runde->ausstehend());
        runde->anfordern(folge);
    }
}

void AgentKartenAktionen::zuhoerenBeenden() {
    if (umgebung_.manager)
        umgebung_.manager->hoerrundeAbbrechen(false, true);
}

AgentKartenAnschluss::AgentKartenAnschluss(AgentLoopManager* loop) : loop_(loop) {}

// The presenter and the menu come up after the cards; both are read when they are asked for.
int AgentKartenAnschluss::anzeigeGeneration() {
    const AgentPanelPresenter* presenter = AgentPanelPresenter::shared();
    return presenter ? presenter->anzeigeGeneration() : 0;
}

// "Anhören" reads as the loop does on request: the short spoken version, the session's name, a
// replay of what was heard, and the catch-up mark.
void AgentKartenAnschluss::vorlesen(const AgentInboxItem& item) {
    if (loop_)
        loop_->panelActions().vorlesenAufWunsch(item);
}

void AgentKartenAnschluss::projektMenue(const QString& titel, bool an,
                                        std::shared_ptr<AgentMenueAktion> umschalten) {
    AgentPopupMenuWindow* menu = AgentPopupMenuWindow::shared();
    if (!menu)
        return;
    const AgentPanelPresenter* presenter = AgentPanelPresenter::shared();
    menu->zeigen({AgentMenueEintrag::zeile(titel, an, std::nullopt, std::move(umschalten))},
                 presenter ? presenter->panel() : nullptr);
}

bool DesktopLinkOeffner::oeffnen(const QUrl& link) {
    return QDesktopServices::openUrl(link);
}

} // namespace zv
