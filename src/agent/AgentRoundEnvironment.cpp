#include "agent/AgentRoundEnvironment.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentHeldRequests.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentLog.h"
#include "agent/AgentModeSettings.h"
#include "agent/AgentPauses.h"
#include "agent/AgentReplyDelivery.h"
#include "agent/AgentSessionNames.h"
#include "agent/AgentSprache.h"
#include "agent/AgentSprechfassung.h"
#include "agent/AgentVorleseText.h"
#include "agent/AgentVorleser.h"
#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"

#include <QPointer>

namespace zv {

void AgentRoundEnvironment::verbinden(AgentHoerrunde& runde) {
    using Art = AgentHoerrunde::Zustand::Art;
    AgentHoerrunde* r = &runde;
    QObject::connect(r, &AgentHoerrunde::zustandGeaendert, r,
                     [this, r](const AgentHoerrunde::Zustand& zustand) {
                         lastKind_ = zustand.art;
                         switch (zustand.art) {
                         case Art::liestVor:
                             qCInfo(lcAgentLoop) << "Hörrunde: liest vor";
                             p_.held.stopZeitAnpassen(zustand.itemId, false);
                             break;
                         case Art::hoert:
                             qCInfo(lcAgentLoop) << "Hörrunde: hört zu";
                             p_.held.stopZeitAnpassen(zustand.itemId, true);
                             break;
                         case Art::ruhe:
                             qCInfo(lcAgentLoop) << "Hörrunde: Ruhe";
                             // A round that goes on within this turn keeps its panel.
                             MainQueue::instance().post([this, runde = QPointer<AgentHoerrunde>(r)] {
                                 if (runde && lastKind_ == Art::ruhe)
                                     p_.presenter.rundeBeendet();
                             });
                             break;
                         }
                     });
    QObject::connect(
        r, &AgentHoerrunde::bedenkzeitGemeldet, r,
        [this](const QUuid& id, std::optional<Duration> bedenkzeit) {
            if (!bedenkzeit)
                return;
            qCInfo(lcAgentLoop).noquote()
                << QStringLiteral("Hörrunde: Bedenkzeit %1 s")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(*bedenkzeit).count());
            p_.held.stopBedenkzeit(id, *bedenkzeit);
        });
    QObject::connect(r, &AgentHoerrunde::uebergabeGemeldet, r, [this](const QUuid& id, const QString&) {
        p_.drafts.entwurfUebergeben(id);
        // The panel the round opened stays open for the draft.
        if (p_.presenter.nurFuerHoerrunde()) {
            p_.presenter.nurFuerHoerrundeLoesen();
            if (UserDefaults* defaults = p_.settings.defaults())
                defaults->setBool(QStringLiteral("agent.panelMinimiert"), false);
        }
    });
    QObject::connect(r, &AgentHoerrunde::abschlussGemeldet, r,
                     [this](const QUuid& id) { p_.held.stopsFreigeben({id}); });
    // The round's draft of the item is kept for the panel; during a hidden pause it is handed over.
    const auto entwurf = [this](const QUuid& id) {
        if (p_.store.pauseAusgeblendet())
            p_.drafts.entwurfUebergeben(id);
    };
    QObject::connect(r, &AgentHoerrunde::sicherungGemeldet, r,
                     [this, entwurf](const QUuid& id, const QString& text) {
                         p_.drafts.handEntwurfSetzen(id, text);
                         entwurf(id);
                     });
    QObject::connect(r, &AgentHoerrunde::verwerfungGemeldet, r,
                     [this](const QUuid& id) { p_.drafts.handEntwurfSetzen(id, QString()); });
    QObject::connect(r, &AgentHoerrunde::zuwachsGemeldet, r,
                     [this, entwurf](const QUuid& id, const QString& text) {
                         p_.store.entwurfAnhaengen(id, text);
                         entwurf(id);
                     });
    QObject::connect(r, &AgentHoerrunde::pauseGewuenscht, r, [this](const QList<QUuid>& ids) {
        p_.pauses.pauseBeginnen(AgentPauseGrund::manuell, false, ids);
    });
    QObject::connect(r, &AgentHoerrunde::gelesenGemeldet, r,
                     [this](const QUuid& id, std::optional<quint64> fingerabdruck) {
                         p_.store.nachholenAktualisieren(id, fingerabdruck);
                     });
}

bool AgentRoundEnvironment::pipelineFrei() {
    return p_.diktat.vorhanden() && p_.diktat.kannAufnahmeStarten() &&
           !(p_.later.vorleser && p_.later.vorleser->liestElement());
}

std::optional<QString> AgentRoundEnvironment::sessionName(const AgentInboxItem& item) {
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = p_.names.sessionEintrag(item);
    return eintrag ? eintrag->name : std::nullopt;
}

AgentVorleseUmfang AgentRoundEnvironment::vorleseUmfang() {
    return p_.settings.vorleseUmfang();
}

Duration AgentRoundEnvironment::hoerPause() {
    return std::chrono::seconds(agentSekunden(p_.settings.hoerPause()));
}

Duration AgentRoundEnvironment::wartezeit() {
    return std::chrono::seconds(agentSekunden(p_.settings.hoerWartezeit()));
}

Duration AgentRoundEnvironment::bedenkzeit() {
    return std::chrono::seconds(agentSekunden(p_.settings.bedenkzeit()));
}

std::optional<QString> AgentRoundEnvironment::sprache(const AgentInboxItem& item) {
    return elementSprache(item, p_.later.vorleser.data());
}

void AgentRoundEnvironment::vorlesen(const QString& text, std::optional<QUuid> itemId,
                                     std::optional<QString> sprache, std::function<void(bool)> fertig) {
    if (p_.later.vorleser) {
        p_.later.vorleser->vorlesen(text, itemId, std::move(sprache), std::move(fertig));
        return;
    }
    // Nothing can speak: the reading ends unheard, after this turn.
    MainQueue::instance().post([fertig = std::move(fertig)] {
        if (fertig)
            fertig(false);
    });
}

void AgentRoundEnvironment::vorlesenStoppen() {
    if (p_.later.vorleser)
        p_.later.vorleser->stoppen();
}

bool AgentRoundEnvironment::starteAufnahme(std::shared_ptr<AgentAufnahmeHoerer> hoerer) {
    if (!p_.diktat.vorhanden() || p_.store.pausiert())
        return false;
    const bool ausgabeOffen = p_.later.vorleser && p_.later.vorleser->ausgabeNochOffen();
    return p_.diktat.rundenAufnahmeStarten(std::move(hoerer), ausgabeOffen);
}

void AgentRoundEnvironment::stoppeAufnahme() {
    p_.diktat.aufnahmeStoppen();
}

void AgentRoundEnvironment::senden(const AgentInboxItem& item, const QString& text,
                                   std::optional<QString> choiceId,
                                   std::function<void(AgentHoerrunde::Zustellung)> fertig) {
    using Zustellung = AgentHoerrunde::Zustellung;
    if (item.replyCapability == AgentReplyCapability::syncTool) {
        const bool angenommen = p_.delivery.antwortSenden(item.id, text, choiceId, [fertig](bool ok) {
            if (fertig)
                fertig(ok ? Zustellung::antwort : Zustellung::nicht);
        });
        if (!angenommen && fertig)
            fertig(Zustellung::nicht);
        return;
    }
    p_.delivery.nachrichtAntworten(item.id, text, true, [fertig](bool ok) {
        if (fertig)
            fertig(ok ? Zustellung::nachricht : Zustellung::nicht);
    });
}

void AgentRoundEnvironment::zeigePanel(const QUuid& id) {
    p_.presenter.fuerRundeZeigen(id);
}

AgentHoerrunde::TerminPtr AgentRoundEnvironment::planen(Duration nach, Job aktion) {
    return AgentHoerrunde::Termin::aufHauptqueue(nach, std::move(aktion));
}

bool AgentRoundEnvironment::gehalten(const QUuid& id) {
    return p_.held.gehalteneElemente().contains(id);
}

bool AgentRoundEnvironment::vorlesenVerdraengt() {
    return p_.later.vorleser && p_.later.vorleser->verdraengtDurchAufnahme;
}

bool AgentRoundEnvironment::vonHandInArbeit(const QUuid& id) {
    return p_.drafts.handEditorElement() == id;
}

std::optional<Duration> AgentRoundEnvironment::restzeit(const QUuid& id) {
    const std::optional<qint64> sekunden = p_.held.restzeit(id);
    if (!sekunden)
        return std::nullopt;
    return Duration(std::chrono::seconds(*sekunden));
}

void AgentRoundEnvironment::kiFassung(const AgentInboxItem& item, bool mehr, std::optional<QString> sprache,
                                      std::function<void(std::optional<QString>)> fertig) {
    p_.sprechfassungen.abrufen(item.id, mehr, sprache.value_or(agentAppSprache()), std::move(fertig));
}

void AgentRoundEnvironment::kiVorbereiten(const AgentInboxItem& item, std::optional<QString> sprache) {
    p_.sprechfassungen.vorbereiten(item.id, sprache.value_or(agentAppSprache()));
}

std::optional<QString> AgentRoundEnvironment::pausenEntwurf(const QUuid& id) {
    return p_.drafts.pausenEntwurf(id);
}

bool AgentRoundEnvironment::nachholGueltig(const QUuid& id) {
    const std::optional<AgentInboxItem> item = p_.store.element(id);
    if (item && item->nachholen.value_or(false) && p_.pauses.nachholGueltigPruefen(*item))
        return true;
    nachholEntfaellt(id);
    return false;
}

void AgentRoundEnvironment::nachholEntfaellt(const QUuid& id) {
    for (const QUuid& uebergeben : p_.store.nachholenAbschliessen(QList<QUuid>{id}))
        p_.drafts.entwurfUebergeben(uebergeben);
}

bool AgentRoundEnvironment::ansageBeginnt() {
    return p_.diktat.ansageBeginnt();
}

void AgentRoundEnvironment::ansageEndet(AgentDiktat::Schritt aktion) {
    p_.diktat.ansageEndet(std::move(aktion));
}

void AgentRoundEnvironment::wennAufnahmeBereit(AgentDiktat::Schritt aktion) {
    p_.diktat.wennAufnahmeBereit(std::move(aktion));
}

bool AgentRoundEnvironment::aufnahmeVerdraengt() {
    return p_.diktat.aufnahmeVerdraengt();
}

void AgentRoundEnvironment::wennAufnahmeAusfaellt(AgentDiktat::Schritt aktion) {
    p_.diktat.wennAufnahmeAusfaellt(std::move(aktion));
}

bool AgentRoundEnvironment::mikrofonLebt() {
    return p_.diktat.mikrofonLebt();
}

void AgentRoundEnvironment::nachAusgabe(Job aktion) {
    if (p_.later.vorleser)
        p_.later.vorleser->nachAusgabe(std::move(aktion));
    else if (aktion)
        aktion();
}

} // namespace zv
