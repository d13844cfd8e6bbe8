#include "views/agentpanel/AgentSessionCardsModel.h"

#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"
#include "foundation/Scheduler.h"
#include "views/agentpanel/AgentKartenAktionen.h"
#include "views/agentpanel/AgentPanelViewModel.h"

#include <QCoreApplication>

namespace zv {

namespace detail_AgentSessionCardsModel {

QString tr(const char* text) {
    return QCoreApplication::translate("AgentPanel", text);
}

QString idText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces);
}

QString hauptName(HauptAktion aktion) {
    switch (aktion) {
    case HauptAktion::antworten:
        return QStringLiteral("antworten");
    case HauptAktion::oeffnen:
        return QStringLiteral("oeffnen");
    case HauptAktion::verfassen:
        return QStringLiteral("verfassen");
    case HauptAktion::keine:
        break;
    }
    return {};
}

} // namespace detail_AgentSessionCardsModel

AgentSessionCardsModel::AgentSessionCardsModel(AgentLoopManager* manager, AgentKartenAktionen* aktionen,
                                               AgentVorleser* vorleser, QObject* parent)
    : QAbstractListModel(parent), manager_(manager), aktionen_(aktionen), vorleser_(vorleser),
      jetzt_(Scheduler::current().clock().wall()) {
    const auto bauen = [this] { neuBauen(); };
    if (manager) {
        AgentInboxStore* store = &manager->store();
        // An inbox change rebuilds only the cards whose items it touched; the voice round's
        // draft only the card the round is on.
        connect(store, &AgentInboxStore::itemsChanged, this, [this] { abgleichen(Umfang::geaenderte); });
        connect(manager, &AgentLoopManager::hoerrundeEntwurfChanged, this, [this] {
            const std::optional<RundenElement> runde =
                manager_ ? agentRundenElement(manager_->hoerrunde()) : std::nullopt;
            abgleichen(Umfang::geaenderte, runde ? std::optional(runde->id) : std::nullopt);
        });
        connect(store, &AgentInboxStore::stummeProjekteChanged, this, bauen);
        connect(store, &AgentInboxStore::stummeSessionsChanged, this, bauen);
        // What the cards show of agent mode beyond the inbox is one record.
        connect(manager, &AgentLoopManager::cardFactsChanged, this, bauen);
        connect(store, &AgentInboxStore::pausiertChanged, this, bauen);
    }
    if (aktionen && aktionen->panel()) {
        connect(aktionen->panel(), &AgentPanelViewModel::zustandChanged, this, bauen);
        connect(aktionen->panel(), &AgentPanelViewModel::antwortTextChanged, this, bauen);
        connect(aktionen->panel(), &AgentPanelViewModel::kopfChanged, this, bauen);
        connect(aktionen->panel(), &AgentPanelViewModel::jetztChanged, this,
                [this, panel = QPointer<AgentPanelViewModel>(aktionen->panel())] {
                    if (panel)
                        setJetzt(panel->now());
                });
    }
    if (vorleser)
        connect(vorleser, &AgentVorleser::liestElementChanged, this, bauen);
    neuBauen();
}

int AgentSessionCardsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(karten_.size());
}

QVariant AgentSessionCardsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= karten_.size())
        return {};
    switch (role) {
    case KarteRolle:
        return QVariant::fromValue(werte_[index.row()]);
    case KarteIdRolle:
        return karten_[index.row()].id;
    case ItemIdRolle:
        return detail_AgentSessionCardsModel::idText(karten_[index.row()].item.id);
    case AktionenRolle:
        return QVariant::fromValue(static_cast<QObject*>(aktionen_.data()));
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentSessionCardsModel::roleNames() const {
    return {{KarteRolle, "karte"},
            {KarteIdRolle, "karteId"},
            {ItemIdRolle, "itemId"},
            {AktionenRolle, "aktionen"}};
}

void AgentSessionCardsModel::setJetzt(WallTime jetzt) {
    if (jetzt == jetzt_)
        return;
    jetzt_ = jetzt;
    neuBauen();
}

void AgentSessionCardsModel::uhrNachstellen() {
    setJetzt(Scheduler::current().clock().wall());
}

int AgentSessionCardsModel::zeileFuer(const QString& itemId) const {
    const std::optional<QString> karte = agentKarteFuer(karten_, QUuid::fromString(itemId));
    if (!karte)
        return -1;
    for (qsizetype i = 0; i < karten_.size(); ++i)
        if (karten_[i].id == *karte)
            return int(i);
    return -1;
}

void AgentSessionCardsModel::neuBauen() {
    abgleichen(Umfang::alle);
}

void AgentSessionCardsModel::abgleichen(Umfang umfang, const std::optional<QUuid>& auchElement) {
    QList<SessionKarte> karten;
    AgentPanelViewModel* panel = aktionen_ ? aktionen_->panel() : nullptr;
    const AgentCardFacts facts = manager_ ? manager_->cardFacts() : AgentCardFacts{};
    if (manager_) {
        const std::optional<RundenElement> runde = agentRundenElement(facts.hoerrunde);
        karten = agentSessionKarten(manager_->store().items(), panel ? panel->antwortFuer() : std::nullopt,
                                    runde ? std::optional(runde->id) : std::nullopt);
    }

    // The values of every card: a card whose record stayed as it was keeps its values unless
    // something besides the inbox changed.
    QHash<QString, qsizetype> bisher;
    bisher.reserve(karten_.size());
    for (qsizetype i = 0; i < karten_.size(); ++i)
        bisher.insert(karten_[i].id, i);
    QList<AgentCard> werte;
    werte.reserve(karten.size());
    QList<bool> neuBerechnet(karten.size(), true);
    for (qsizetype i = 0; i < karten.size(); ++i) {
        const SessionKarte& karte = karten[i];
        const auto alt = bisher.constFind(karte.id);
        const bool betroffen = umfang == Umfang::alle || alt == bisher.cend() || karten_[*alt] != karte ||
                               (auchElement && karte.item.id == *auchElement);
        neuBerechnet[i] = betroffen;
        werte.push_back(betroffen ? kartenWerte(karte, facts) : werte_[*alt]);
    }

    const bool gleicheFolge = [&] {
        if (karten.size() != karten_.size())
            return false;
        for (qsizetype i = 0; i < karten.size(); ++i)
            if (karten[i].id != karten_[i].id)
                return false;
        return true;
    }();
    if (!gleicheFolge)
        folgeAngleichen(karten, werte);

    for (qsizetype i = 0; i < karten.size(); ++i) {
        if (!neuBerechnet[i])
            continue;
        // Every role is in the values: a card whose record changed but whose values did not
        // shows the same.
        karten_[i] = std::move(karten[i]);
        if (werte[i] == werte_[i])
            continue;
        werte_[i] = std::move(werte[i]);
        const QModelIndex zeile = index(int(i));
        Q_EMIT dataChanged(zeile, zeile);
    }
    if (!gleicheFolge)
        Q_EMIT countChanged();
}

void AgentSessionCardsModel::folgeAngleichen(const QList<SessionKarte>& karten,
                                             const QList<AgentCard>& werte) {
    QHash<QString, qsizetype> ziel;
    ziel.reserve(karten.size());
    for (qsizetype i = 0; i < karten.size(); ++i)
        ziel.insert(karten[i].id, i);

    // Cards gone, run by run from the end.
    for (qsizetype i = karten_.size() - 1; i >= 0; --i) {
        if (ziel.contains(karten_[i].id))
            continue;
        const qsizetype ende = i;
        while (i > 0 && !ziel.contains(karten_[i - 1].id))
            --i;
        beginRemoveRows({}, int(i), int(ende));
        karten_.remove(i, ende - i + 1);
        werte_.remove(i, ende - i + 1);
        endRemoveRows();
    }

    // Then from the top: a card further down moves up to its place, a new card is inserted there.
    // The rows keep their old values until the update after this.
    for (qsizetype i = 0; i < karten.size(); ++i) {
        if (i < karten_.size() && karten_[i].id == karten[i].id)
            continue;
        qsizetype von = -1;
        for (qsizetype j = i + 1; j < karten_.size(); ++j)
            if (karten_[j].id == karten[i].id) {
                von = j;
                break;
            }
        if (von >= 0) {
            beginMoveRows({}, int(von), int(von), {}, int(i));
            karten_.move(von, i);
            werte_.move(von, i);
            endMoveRows();
        } else {
            beginInsertRows({}, int(i), int(i));
            karten_.insert(i, karten[i]);
            werte_.insert(i, werte[i]);
            endInsertRows();
        }
    }
}

AgentCard AgentSessionCardsModel::kartenWerte(const SessionKarte& karte, const AgentCardFacts& facts) const {
    using namespace detail_AgentSessionCardsModel;
    const AgentInboxItem& item = karte.item;
    const AgentInboxStore& store = manager_->store();
    const std::optional<AgentSessionRegistry::Eintrag> eintrag = facts.sessionEintrag(item);

    KartenUmstand umstand;
    umstand.gehalten = facts.gehalteneElemente.contains(item.id);
    umstand.beschaeftigt = eintrag && eintrag->status == QLatin1String("busy");
    umstand.sendungLaeuft = facts.sendungenLaufend.contains(item.id);
    umstand.kannInClaude = eintrag && eintrag->hostSessionId;

    const AgentPanelViewModel* panel = aktionen_ ? aktionen_->panel() : nullptr;
    const std::optional<QUuid> antwortFuer = panel ? panel->antwortFuer() : std::nullopt;
    const std::optional<QUuid> aufnahmeFuer = panel ? panel->aufnahmeFuer() : std::nullopt;
    const std::optional<RundenElement> runde = agentRundenElement(facts.hoerrunde);
    const std::optional<QString> projektKey = AgentInboxStore::projektSchluessel(item.cwd);

    AktionsLage lage;
    lage.umstand = umstand;
    lage.antwortFuer = antwortFuer;
    lage.aufnahmeFuer = aufnahmeFuer;
    lage.liestElement = vorleser_ ? vorleser_->liestElement() : std::nullopt;
    lage.runde = runde;
    lage.projektStumm = projektKey && store.stummeProjekte().contains(*projektKey);
    lage.sessionStumm = store.sessionStummAktiv(item.sessionKey(), store.now());
    lage.restSekunden = facts.restzeit(item.id);
    lage.jetzt = jetzt_;
    const AktionsZeile zeile = agentAktionsZeile(item, lage);

    AgentCard w;
    w.karteId = karte.id;
    w.itemId = idText(item.id);
    bool hervor = false;
    for (const AgentInboxItem& anderes : karte.alle)
        hervor = hervor || (panel && panel->highlighted() == anderes.id);
    w.hervorgehoben = hervor;

    // Header row.
    const StatusPunkt punkt = agentStatusPunkt(item, umstand);
    w.punktFarbe = punkt.farbe;
    w.punktPuls = punkt.pulsierend;
    w.punktRing = punkt.ring;
    QString titel = item.displayName;
    if (eintrag && eintrag->name)
        titel = *eintrag->name;
    else if (item.titel)
        titel = *item.titel;
    w.titel = titel;
    w.alter = agentAlterText(item.observedAt, jetzt_);

    // Status line.
    w.produkt = agentProduktName(item.adapter);
    const std::optional<QString> projekt =
        agentKartenProjektName(item, eintrag ? eintrag->cwd : std::nullopt);
    w.projekt = projekt.value_or(QString());
    w.projektKnopf = projekt && item.cwd && projektKey;
    w.projektStumm = lage.projektStumm;
    const FarbText zustand = agentZustandsText(item, umstand);
    w.zustand = zustand.text;
    w.zustandFarbe = zustand.farbe;
    w.wiederholungen = item.wiederholungen && *item.wiederholungen >= 2
                           ? QStringLiteral("· %1×").arg(*item.wiederholungen)
                           : QString();

    // Body.
    w.essence = item.essence;
    w.freigabeText = item.eventKind == AgentEventKind::permission;
    w.kurz = agentKappTextKurz(item.essence);
    w.aufgeklappt = panel && panel->aufgeklappt().contains(item.id);
    if (agentZeigtAuswahl(item)) {
        int nummer = 0;
        for (const AgentAuswahl& wahl : *item.choices)
            w.auswahl.push_back({++nummer, wahl.id, wahl.label});
    }
    w.zustellNotiz = agentZustellNotiz(item).value_or(QString());
    w.freigabeNotiz =
        agentZeigtFreigabeNotiz(item)
            ? QCoreApplication::translate(
                  "AgentPanel", "Freigaben erteilst du in der Session – aus der Ferne geht das nicht.")
            : QString();

    // Editor or voice-round block.
    QString block;
    // The round's draft belongs to the card the round is on.
    const QString rundenEntwurf = runde && runde->id == item.id ? facts.hoerrundeEntwurf : QString();
    if (antwortFuer == item.id) {
        block = QStringLiteral("editor");
    } else if (runde && runde->id == item.id) {
        const bool freigabe = agentIstOffeneFreigabe(item);
        if (runde->hoert && freigabe)
            block = QStringLiteral("freigabeHinweis");
        else if (runde->hoert || (!rundenEntwurf.isEmpty() && !freigabe))
            block = QStringLiteral("entwurf");
    }
    w.block = block;
    w.hoert = runde && runde->id == item.id && runde->hoert;
    w.rundenEntwurf = rundenEntwurf;
    w.rundenEntwurfSendbar = !agentRandBereinigt(rundenEntwurf).isEmpty();

    if (block == QLatin1String("editor") && panel) {
        EditorLage editor;
        editor.text = panel->antwortText();
        editor.aufnahme = aufnahmeFuer == item.id;
        editor.aktionGebucht = panel->aktionNachAufnahme().has_value();
        editor.gehalten = umstand.gehalten;
        editor.sendungLaeuft = umstand.sendungLaeuft;
        editor.sendeFehlschlag = facts.sendeFehlschlaege.contains(item.id);
        const EditorKnoepfe k = agentEditorKnoepfe(item, editor);
        w.aufnahme = editor.aufnahme;
        w.sendenZeigen = k.senden;
        w.kopierenZeigen = k.kopieren;
        w.kopierenHaupt = k.kopierenHaupt;
        w.sendenAktiv = k.sendenAktiv;
        w.kopierenAktiv = k.kopierenAktiv;
        QStringList hinweise;
        if (panel->aufnahmeHinweisFuer() == item.id)
            hinweise << QCoreApplication::translate("AgentPanel",
                                                    "Gerade läuft ein Diktat – bitte kurz warten.");
        if (panel->kopiertFuer() == item.id)
            hinweise << QCoreApplication::translate(
                "AgentPanel", "Kopiert – füge die Antwort mit Strg+Umschalt+V in die Session ein.");
        if (k.sendeFehler)
            hinweise << QCoreApplication::translate(
                "AgentPanel", "Nicht zustellbar – die Session ist nicht mehr erreichbar.");
        w.hinweise = hinweise;
    }

    // Action row.
    w.haupt = hauptName(zeile.haupt);
    w.freigabe = zeile.freigabe;
    w.stopp = zeile.stopp;
    w.anhoeren = zeile.anhoeren;
    w.sessionStummZeigen = zeile.sessionStumm;
    w.sessionIstStumm = zeile.sessionIstStumm;
    w.inClaude = zeile.inClaude;
    w.rest = zeile.restMinuten
                 ? QCoreApplication::translate("AgentPanel", "Noch ~%1 Min.").arg(*zeile.restMinuten)
                 : QString();
    if (zeile.restMinuten) {
        switch (facts.deadlineChange(item.id)) {
        case AgentDeadlineChange::none:
            break;
        case AgentDeadlineChange::pauseBegan:
            w.deadlineNote = QCoreApplication::translate("AgentPanel", "Frist für die Pause verlängert.");
            break;
        case AgentDeadlineChange::pauseEnded:
            w.deadlineNote = QCoreApplication::translate("AgentPanel", "Frist nach der Pause neu gesetzt.");
            break;
        }
    }
    w.spaeter = zeile.spaeter;
    w.zurueckgestellt = zeile.zurueckgestellt;
    return w;
}

} // namespace zv
