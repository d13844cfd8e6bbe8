#include "views/agentpanel/AgentPanelViewModel.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentHoerrunde.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentPauses.h"
#include "agent/AgentVorleser.h"
#include "components/Env.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"

#include "views/agentpanel/AgentEdgeGrabber.h"
#include <variant>

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <numeric>

namespace zv {

namespace detail_AgentPanelViewModel {
QString tr(const char* text) {
    return QCoreApplication::translate("AgentModusPanel", text);
}
QString idText(const std::optional<QUuid>& id) {
    return id ? id->toString(QUuid::WithoutBraces) : QString();
}
const QString kPanelMinimiert = QStringLiteral("agent.panelMinimiert");
} // namespace detail_AgentPanelViewModel

QString agentAufnahmeLabel(WallTime now, const std::optional<WallTime>& bis) {
    const QString label = QCoreApplication::translate("AgentModusPanel", "Aufnahme läuft");
    if (!bis)
        return label;
    return QCoreApplication::translate("AgentModusPanel", "%1 · noch %2")
        .arg(label, agentGreiferCountdown(now, bis).value_or(QStringLiteral("0:00")));
}

double agentScrollZiel(double kartenY, double kartenHoehe, double sichtHoehe, double inhaltHoehe) {
    const double ziel = kartenY + kartenHoehe / 2 - sichtHoehe / 2;
    return std::clamp(ziel, 0.0, std::max(0.0, inhaltHoehe - sichtHoehe));
}

// Cards.

int agentKartenRang(const AgentInboxItem& item) {
    if (item.requestState && !isOpenRequestState(*item.requestState))
        return 4;
    switch (item.eventKind) {
    case AgentEventKind::question:
        return 0;
    case AgentEventKind::permission:
        return 1;
    case AgentEventKind::needsAttention:
        return 2;
    case AgentEventKind::turnFailed:
        return 3;
    case AgentEventKind::turnCompleted:
        return 4;
    case AgentEventKind::sessionEnded:
    case AgentEventKind::unknown:
        break;
    }
    return 5;
}

QList<SessionKarte> agentSessionKarten(const QList<AgentInboxItem>& items,
                                       const std::optional<QUuid>& antwortFuer,
                                       const std::optional<QUuid>& rundenElement) {
    // Grouped by index into `items`, so every item is copied once, into its card.
    QHash<QUuid, qsizetype> position;
    position.reserve(items.size());
    QHash<QString, qsizetype> gruppeVon;
    QList<QString> schluessel;
    QList<QList<qsizetype>> gruppen;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const AgentInboxItem& item = items[i];
        position.insert(item.id, i);
        QString key = item.sessionKey();
        const auto it = gruppeVon.constFind(key);
        qsizetype gruppe = it == gruppeVon.cend() ? -1 : *it;
        if (gruppe < 0) {
            gruppe = gruppen.size();
            gruppeVon.insert(key, gruppe);
            schluessel.append(std::move(key));
            gruppen.append(QList<qsizetype>());
        }
        gruppen[gruppe].append(i);
    }
    const auto pos = [&](const QUuid& id) { return position.value(id, 0); };
    const auto finde = [&](const QList<qsizetype>& alle, const std::optional<QUuid>& id) -> qsizetype {
        if (id)
            for (const qsizetype i : alle)
                if (items[i].id == *id)
                    return i;
        return -1;
    };

    // The item each card shows, per group.
    QList<qsizetype> wahlen;
    wahlen.reserve(gruppen.size());
    for (const QList<qsizetype>& alle : std::as_const(gruppen)) {
        qsizetype wahl = finde(alle, antwortFuer);
        if (wahl < 0)
            wahl = finde(alle, rundenElement);
        if (wahl < 0) {
            wahl = alle.front();
            for (const qsizetype i : alle) {
                const int rang = agentKartenRang(items[i]);
                const int bester = agentKartenRang(items[wahl]);
                if (rang < bester || (rang == bester && pos(items[i].id) < pos(items[wahl].id)))
                    wahl = i;
            }
        }
        wahlen.append(wahl);
    }
    QList<qsizetype> folge(gruppen.size());
    std::iota(folge.begin(), folge.end(), 0);
    std::stable_sort(folge.begin(), folge.end(), [&](qsizetype a, qsizetype b) {
        return pos(items[wahlen[a]].id) < pos(items[wahlen[b]].id);
    });

    QList<SessionKarte> karten;
    karten.reserve(gruppen.size());
    for (const qsizetype g : std::as_const(folge)) {
        QList<AgentInboxItem> alle;
        alle.reserve(gruppen[g].size());
        for (const qsizetype i : std::as_const(gruppen[g]))
            alle.append(items[i]);
        karten.append(SessionKarte{schluessel[g], items[wahlen[g]], std::move(alle)});
    }
    return karten;
}

std::optional<QString> agentPauseDetail(const std::set<AgentPauseGrund>& gruende,
                                        const std::optional<QString>& mikrofonBelegtVon, qint64 gesammelt) {
    using detail_AgentPanelViewModel::tr;
    if (gruende.contains(AgentPauseGrund::mikrofon) && !gruende.contains(AgentPauseGrund::manuell)) {
        if (mikrofonBelegtVon && !mikrofonBelegtVon->isEmpty())
            return QCoreApplication::translate("AgentModusPanel", "%1 nutzt das Mikrofon")
                .arg(*mikrofonBelegtVon);
        return QCoreApplication::translate("AgentModusPanel", "Mikrofon belegt");
    }
    if (gesammelt <= 0)
        return std::nullopt;
    return QCoreApplication::translate("AgentModusPanel", "%1 gesammelt").arg(gesammelt);
}

AgentSchalterZugang agentSchalterZugang(bool an) {
    using detail_AgentPanelViewModel::tr;
    return {QCoreApplication::translate("AgentModusPanel", "Sprachmodus"),
            an ? QCoreApplication::translate("AgentModusPanel", "An")
               : QCoreApplication::translate("AgentModusPanel", "Aus"),
            an ? QCoreApplication::translate("AgentModusPanel",
                                             "Sprachmodus beenden – kein Vorlesen, kein Zuhören")
               : QCoreApplication::translate(
                     "AgentModusPanel", "Sprachmodus starten – Meldungen vorlesen und per Stimme antworten")};
}

// The view model.

AgentPanelViewModel::AgentPanelViewModel(Umgebung umgebung, QObject* parent)
    : QObject(parent), u_(std::move(umgebung)), now_(Scheduler::current().clock().wall()) {
    Q_ASSERT(u_.manager);
    AgentInboxStore* inbox = &store();
    AgentLoopManager* manager = u_.manager;
    const auto kopf = [this] { Q_EMIT kopfChanged(); };
    verbindungen_.push_back(connect(inbox, &AgentInboxStore::itemsChanged, this, [this] {
        inboxGeaendert();
        Q_EMIT kopfChanged();
    }));
    verbindungen_.push_back(connect(inbox, &AgentInboxStore::pausiertChanged, this, kopf));
    verbindungen_.push_back(connect(inbox, &AgentInboxStore::pauseGruendeChanged, this, kopf));
    verbindungen_.push_back(
        connect(&manager->heldRequests(), &AgentHeldRequests::gehalteneElementeChanged, this, kopf));
    verbindungen_.push_back(connect(&manager->pauses(), &AgentPauses::mikrofonBelegtVonChanged, this, kopf));
    verbindungen_.push_back(connect(manager, &AgentLoopManager::hoerrundeChanged, this, [this] {
        kartenNeu();
        pegelWaehlen();
        Q_EMIT kopfChanged();
        abgleichenSpaeter();
    }));
    verbindungen_.push_back(connect(&manager->drafts(), &AgentDraftHandovers::entwurfUebergabenChanged, this,
                                    [this] { abgleichenSpaeter(); }));
    verbindungen_.push_back(connect(manager, &AgentLoopManager::hoerrundeBedenkzeitBisChanged, this,
                                    [this] { aufnahmeLabelAktualisieren(); }));
    if (u_.vorleser)
        verbindungen_.push_back(connect(u_.vorleser, &AgentVorleser::liestElementChanged, this, [this] {
            pegelWaehlen();
            Q_EMIT zustandChanged();
            Q_EMIT kopfChanged();
        }));
    if (u_.defaults)
        verbindungen_.push_back(
            connect(u_.defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
                if (key == SettingsKey::agentFreisprechen || key == SettingsKey::appearanceMode)
                    einstellungLesen();
            }));
    if (u_.settings)
        verbindungen_.push_back(connect(u_.settings.data(), &SettingsStore::agentFreisprechenChanged, this,
                                        [this] { einstellungLesen(); }));
    einstellungLesen();

    karten_ = agentSessionKarten(inbox->items(), antwortFuer_, std::nullopt);
    for (const AgentInboxItem& item : inbox->items())
        itemIds_.append(item.id);
    kartenNeu();
    pegelWaehlen();
    aufnahmeLabelAktualisieren();

    takt_ = Scheduler::current().every(MainQueue::instance(), kTakt, std::chrono::seconds(1),
                                       [self = QPointer(this)] {
                                           if (!self || !self->sichtbar_)
                                               return;
                                           self->now_ = Scheduler::current().clock().wall();
                                           Q_EMIT self->jetztChanged();
                                       });
}

AgentPanelViewModel::~AgentPanelViewModel() {
    takt_.cancel();
    if (countdown_)
        countdown_->cancel();
    hervorhebung_.cancel();
    for (const auto& c : verbindungen_)
        disconnect(c);
}

AgentInboxStore& AgentPanelViewModel::store() const {
    return u_.manager->store();
}

void AgentPanelViewModel::einstellungLesen() {
    bool frei = false;
    if (u_.settings)
        frei = u_.settings->agentFreisprechen();
    else if (u_.defaults)
        frei = u_.defaults->boolValue(SettingsKey::agentFreisprechen).value_or(false);
    QString raw = QStringLiteral("system");
    if (u_.defaults)
        raw = u_.defaults->stringValue(SettingsKey::appearanceMode).value_or(raw);
    if (raw != appearanceRaw_) {
        appearanceRaw_ = raw;
        Q_EMIT farbschemaChanged();
    }
    if (frei != freisprechen_) {
        freisprechen_ = frei;
        Q_EMIT kopfChanged();
    }
}

void AgentPanelViewModel::schreibeBool(const QString& key, bool value) {
    if (u_.settings) {
        if (key == SettingsKey::agentFreisprechen)
            return u_.settings->setAgentFreisprechen(value);
        if (key == SettingsKey::agentFertigMitteilungen)
            return u_.settings->setAgentFertigMitteilungen(value);
        if (key == SettingsKey::agentAutoPause)
            return u_.settings->setAgentAutoPause(value);
        if (key == SettingsKey::agentPanelFolgtSpaces)
            return u_.settings->setAgentPanelFolgtSpaces(value);
    }
    if (u_.defaults)
        u_.defaults->setBool(key, value);
}

// Header.

int AgentPanelViewModel::wartend() const {
    return u_.manager->wartendeUebersicht();
}

bool AgentPanelViewModel::pausiert() const {
    return store().pausiert();
}

std::optional<std::pair<QUuid, bool>> AgentPanelViewModel::hoerrundenElement() const {
    const AgentHoerrunde::Zustand& z = u_.manager->hoerrunde();
    switch (z.art) {
    case AgentHoerrunde::Zustand::Art::liestVor:
        return std::pair(z.itemId, false);
    case AgentHoerrunde::Zustand::Art::hoert:
        return std::pair(z.itemId, true);
    case AgentHoerrunde::Zustand::Art::ruhe:
        break;
    }
    return std::nullopt;
}

std::optional<bool> AgentPanelViewModel::sprachAktivitaet() const {
    if (const auto runde = hoerrundenElement())
        return runde->second;
    if (liestElement())
        return false;
    return std::nullopt;
}

AgentPanelViewModel::Streifen AgentPanelViewModel::streifen() const {
    if (sprachAktivitaet())
        return AktivitaetsStreifen;
    if (freisprechen_ && pausiert())
        return PauseStreifen;
    return KeinStreifen;
}

std::optional<QString> AgentPanelViewModel::pauseDetail() const {
    // The application that holds the microphone while agent mode pauses for it.
    return agentPauseDetail(store().pauseGruende(), u_.manager->pauses().mikrofonBelegtVon(),
                            store().nachholUebersicht().sessions);
}

QString AgentPanelViewModel::einklappenHilfe() const {
    using detail_AgentPanelViewModel::tr;
    return aufnahmeFuer_ ? QCoreApplication::translate("AgentModusPanel", "Erst die Aufnahme beenden")
                         : QCoreApplication::translate("AgentModusPanel", "Einklappen");
}

int AgentPanelViewModel::farbschema() const {
    if (appearanceRaw_ == u"light")
        return ZVEnv::Light;
    if (appearanceRaw_ == u"dark")
        return ZVEnv::Dark;
    return ZVEnv::System;
}

void AgentPanelViewModel::pegelWaehlen() {
    const std::optional<bool> aktivitaet = sprachAktivitaet();
    LevelMeter* meter = nullptr;
    if (aktivitaet && *aktivitaet)
        meter = u_.mikrofonPegel;
    else if (aktivitaet && u_.vorleser)
        meter = u_.vorleser->wiedergabePegel().get();
    pegel_.setMeter(meter);
}

ZVTextStyle AgentPanelViewModel::titelStil() {
    return ZVTextStyle(15, ZVTextStyle::Semibold, 0, 1.0, QStringLiteral("zvTextPrimary"));
}
ZVTextStyle AgentPanelViewModel::kleinStil() {
    return ZVTextStyle(14, ZVTextStyle::Light, 0, 1.45, QStringLiteral("zvTextSecondary"));
}
ZVTextStyle AgentPanelViewModel::leerTitelStil() {
    return ZVTextStyle(14.5, ZVTextStyle::Medium, -0.006, 1.5, QStringLiteral("zvTextPrimary"));
}

// Window.

void AgentPanelViewModel::setSichtbar(bool sichtbar) {
    if (sichtbar_ == sichtbar)
        return;
    sichtbar_ = sichtbar;
    Q_EMIT sichtbarChanged();
    aufnahmeLabelAktualisieren();
}

void AgentPanelViewModel::aufnahmeLabelAktualisieren() {
    const WallTime now = Scheduler::current().clock().wall();
    const std::optional<WallTime>& bis = u_.manager->hoerrundeBedenkzeitBis();
    QString label = agentAufnahmeLabel(now, bis);
    if (label != aufnahmeLabel_) {
        aufnahmeLabel_ = std::move(label);
        Q_EMIT aufnahmeLabelChanged();
    }
    // The count moves once a second while it is shown and has time left.
    const bool laeuft = sichtbar_ && bis && *bis > now;
    if (!laeuft) {
        if (countdown_)
            countdown_->cancel();
        countdown_.reset();
        return;
    }
    if (countdown_)
        return;
    countdown_ = Scheduler::current().every(MainQueue::instance(), std::chrono::seconds(1),
                                            std::chrono::milliseconds(50), [self = QPointer(this)] {
                                                if (self)
                                                    self->aufnahmeLabelAktualisieren();
                                            });
}

void AgentPanelViewModel::setMaxListenHoehe(double hoehe) {
    if (maxListenHoehe_ == hoehe)
        return;
    maxListenHoehe_ = hoehe;
    Q_EMIT maxListenHoeheChanged();
}

void AgentPanelViewModel::inhaltsHoehe(double hoehe) {
    Q_EMIT inhaltsHoeheGeaendert(hoehe);
}

// Cards.

void AgentPanelViewModel::kartenNeu() {
    const auto runde = hoerrundenElement();
    QList<SessionKarte> neu =
        agentSessionKarten(store().items(), antwortFuer_, runde ? std::optional(runde->first) : std::nullopt);
    if (neu == karten_)
        return;
    karten_ = std::move(neu);
    Q_EMIT kartenChanged();
}

QVariantList AgentPanelViewModel::kartenListe() const {
    QVariantList liste;
    liste.reserve(karten_.size());
    for (const SessionKarte& karte : karten_)
        liste.append(QVariantMap{{QStringLiteral("id"), karte.id},
                                 {QStringLiteral("itemId"), karte.item.id.toString(QUuid::WithoutBraces)},
                                 {QStringLiteral("titel"), karte.item.anzeigeTitel()},
                                 {QStringLiteral("essenz"), karte.item.essence}});
    return liste;
}

void AgentPanelViewModel::inboxGeaendert() {
    kartenNeu();
    QList<QUuid> ids;
    ids.reserve(store().items().size());
    for (const AgentInboxItem& item : store().items())
        ids.append(item.id);
    if (ids != itemIds_) {
        itemIds_ = ids;
        if (antwortFuer_ && !ids.contains(*antwortFuer_))
            editorSchliessen();
    }
    // The stored draft of the open editor's item: a draft the editor text already begins with
    // (the user went on past it) leaves the editor alone.
    std::optional<QString> entwurf;
    if (antwortFuer_)
        if (const auto item = store().element(*antwortFuer_))
            entwurf = item->antwortEntwurf;
    if (entwurf == letzterEntwurf_)
        return;
    letzterEntwurf_ = entwurf;
    if (entwurf && !entwurf->isEmpty() && *entwurf != antwortText_ && !antwortText_.startsWith(*entwurf))
        setAntwortText(*entwurf);
}

// View state.

QDateTime AgentPanelViewModel::jetzt() const {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(now_.time_since_epoch()).count(), Qt::UTC);
}

std::optional<QUuid> AgentPanelViewModel::liestElement() const {
    return u_.vorleser ? u_.vorleser->liestElement() : std::nullopt;
}

QString AgentPanelViewModel::highlightedText() const {
    return detail_AgentPanelViewModel::idText(highlighted_);
}
QString AgentPanelViewModel::antwortFuerText() const {
    return detail_AgentPanelViewModel::idText(antwortFuer_);
}
QString AgentPanelViewModel::liestElementText() const {
    return detail_AgentPanelViewModel::idText(liestElement());
}
QString AgentPanelViewModel::aufnahmeFuerText() const {
    return detail_AgentPanelViewModel::idText(aufnahmeFuer_);
}
QStringList AgentPanelViewModel::aufgeklapptListe() const {
    QStringList liste;
    for (const QUuid& id : aufgeklappt_)
        liste.append(id.toString(QUuid::WithoutBraces));
    liste.sort();
    return liste;
}

void AgentPanelViewModel::setAntwortText(const QString& text) {
    if (antwortText_ == text)
        return;
    antwortText_ = text;
    Q_EMIT antwortTextChanged();
}

void AgentPanelViewModel::setKopiert(const std::optional<QUuid>& id, const QString& text) {
    kopiertFuer_ = id;
    kopiertText_ = text;
    Q_EMIT zustandChanged();
}

void AgentPanelViewModel::setAufnahmeFuer(const std::optional<QUuid>& id) {
    if (aufnahmeFuer_ == id)
        return;
    aufnahmeFuer_ = id;
    Q_EMIT zustandChanged();
}

void AgentPanelViewModel::setAufnahmeHinweisFuer(const std::optional<QUuid>& id) {
    if (aufnahmeHinweisFuer_ == id)
        return;
    aufnahmeHinweisFuer_ = id;
    Q_EMIT zustandChanged();
}

void AgentPanelViewModel::setAktionNachAufnahme(const std::optional<AktionNachAufnahme>& aktion) {
    aktionNachAufnahme_ = aktion;
    Q_EMIT zustandChanged();
}

void AgentPanelViewModel::setListeScrollt(bool value) {
    if (listeScrollt_ == value)
        return;
    listeScrollt_ = value;
    Q_EMIT listeScrolltChanged();
}

void AgentPanelViewModel::setEditorFokussiert(bool value) {
    if (editorFokussiert_ == value)
        return;
    editorFokussiert_ = value;
    Q_EMIT zustandChanged();
    sprachTasteAktualisieren(value);
}

void AgentPanelViewModel::setListHeight(double value) {
    if (listHeight_ == value)
        return;
    listHeight_ = value;
    Q_EMIT listHeightChanged();
}

void AgentPanelViewModel::aufklappenUmschalten(const QString& itemId) {
    const QUuid id(itemId);
    if (id.isNull())
        return;
    if (!aufgeklappt_.remove(id))
        aufgeklappt_.insert(id);
    Q_EMIT zustandChanged();
}

void AgentPanelViewModel::setAntwortFuer(const std::optional<QUuid>& id) {
    if (antwortFuer_ == id)
        return;
    antwortFuer_ = id;
    Q_EMIT zustandChanged();
    sprachTasteAktualisieren(editorFokussiert_);
    u_.manager->drafts().setHandEditorElement(id);
    if (id && hoerrunde_ && hoerrunde_->nurFuerHoerrundeLoesen() && u_.defaults)
        u_.defaults->setBool(detail_AgentPanelViewModel::kPanelMinimiert, false);
    kartenNeu();
}

// Hooks.

void AgentPanelViewModel::sprachTasteAktualisieren(bool fokussiert) {
    const bool vorher = sprachTasteZiel_.has_value();
    if (fokussiert && antwortFuer_)
        sprachTasteZiel_ = *antwortFuer_;
    else
        sprachTasteZiel_.reset();
    if (vorher || sprachTasteZiel_)
        Q_EMIT sprachTasteGeaendert();
}

void AgentPanelViewModel::sprachTasteDruecken() {
    if (sprachTasteZiel_)
        Q_EMIT aufnahmeUmschaltenGewuenscht(*sprachTasteZiel_);
}

void AgentPanelViewModel::sprachTasteLoeschen() {
    if (!sprachTasteZiel_)
        return;
    sprachTasteZiel_.reset();
    Q_EMIT sprachTasteGeaendert();
}

void AgentPanelViewModel::entwurfSichern() {
    if (!antwortFuer_)
        return;
    const auto item = store().element(*antwortFuer_);
    if (!item || !item->antwortEntwurf)
        return;
    u_.manager->drafts().setEingeklappterEntwurf(*antwortFuer_);
}

void AgentPanelViewModel::verbergen() {
    highlighted_.reset();
    aufgeklappt_.clear();
    setEditorFokussiert(false);
    Q_EMIT zustandChanged();
    if (aktionNachAufnahme_ && aufnahmeFuer_ && aktionNachAufnahme_->ziel == *aufnahmeFuer_)
        raeumenNachWunsch_ = true;
    else
        editorRaeumen();
}

void AgentPanelViewModel::angezeigt() {
    if (gezeigt_)
        return;
    gezeigt_ = true;
    entwuerfeAbgleichen();
    fokusMarkieren(highlighted_);
    u_.manager->names().registryNeuLesen();
}

void AgentPanelViewModel::entfernt() {
    if (!gezeigt_)
        return;
    gezeigt_ = false;
    sprachTasteLoeschen();
    u_.manager->drafts().setHandEditorElement(std::nullopt);
}

void AgentPanelViewModel::fokusAnfrage(const std::optional<QUuid>& itemId, bool warVerborgen) {
    now_ = Scheduler::current().clock().wall();
    Q_EMIT jetztChanged();
    if (warVerborgen && antwortFuer_) {
        ++editorFokusAnfrage_;
        Q_EMIT editorFokusAnfrageChanged();
    }
    fokusMarkieren(itemId);
    u_.manager->names().registryNeuLesen();
    entwuerfeAbgleichen();
    if (fokusItem_ != itemId) {
        fokusItem_ = itemId;
        Q_EMIT fokusItemChanged();
    }
    Q_EMIT fokusScrollen(detail_AgentPanelViewModel::idText(itemId), warVerborgen);
}

QString AgentPanelViewModel::fokusItemText() const {
    return detail_AgentPanelViewModel::idText(fokusItem_);
}

void AgentPanelViewModel::fokusMarkieren(const std::optional<QUuid>& id) {
    if (highlighted_ != id) {
        highlighted_ = id;
        Q_EMIT zustandChanged();
    }
    if (!id)
        return;
    // A newer request moves the highlight; this timer then finds another id and leaves it.
    hervorhebung_ = MainQueue::instance().asyncAfter(kHervorhebung, [self = QPointer(this), id = *id] {
        if (self && self->highlighted_ == id) {
            self->highlighted_.reset();
            Q_EMIT self->zustandChanged();
        }
    });
}

// Editor.

void AgentPanelViewModel::aufnahmeStoppen() {
    if (aufnahmeFuer_)
        Q_EMIT aufnahmeStoppenGewuenscht();
}

void AgentPanelViewModel::editorSchliessen() {
    aufnahmeStoppen();
    ++editorGeneration_;
    aktionNachAufnahme_.reset();
    kopiertFuer_.reset();
    kopiertText_.clear();
    aufnahmeHinweisFuer_.reset();
    setAntwortText(QString());
    setAntwortFuer(std::nullopt);
    setEditorFokussiert(false);
    Q_EMIT zustandChanged();
    entwuerfeAbgleichen();
}

void AgentPanelViewModel::editorOeffnen(const QUuid& id) {
    if (aufnahmeFuer_ && antwortFuer_ == aufnahmeFuer_ && *aufnahmeFuer_ != id)
        nachlaufAnKarte_ = aufnahmeFuer_;
    aufnahmeStoppen();
    ++editorGeneration_;
    aktionNachAufnahme_.reset();
    kopiertFuer_.reset();
    kopiertText_.clear();
    aufnahmeHinweisFuer_.reset();
    setAntwortText(QString());
    setAntwortFuer(id);
    inboxGeaendert();
    Q_EMIT zustandChanged();
}

void AgentPanelViewModel::editorRaeumen() {
    u_.manager->drafts().setHandEditorElement(std::nullopt);
    if (aufnahmeFuer_ && aufnahmeFuer_ == antwortFuer_)
        nachlaufAnKarte_ = aufnahmeFuer_;
    ++editorGeneration_;
    aktionNachAufnahme_.reset();
    kopiertFuer_.reset();
    kopiertText_.clear();
    aufnahmeFuer_.reset();
    aufnahmeHinweisFuer_.reset();
    setAntwortText(QString());
    setAntwortFuer(std::nullopt);
    setEditorFokussiert(false);
    Q_EMIT zustandChanged();
}

void AgentPanelViewModel::abgleichenSpaeter() {
    if (abgleichGeplant_)
        return;
    abgleichGeplant_ = true;
    MainQueue::instance().async([self = QPointer(this)] {
        if (!self)
            return;
        self->abgleichGeplant_ = false;
        self->entwuerfeAbgleichen();
    });
}

void AgentPanelViewModel::entwuerfeAbgleichen() {
    if (!sichtbar_)
        return;
    AgentLoopManager& manager = *u_.manager;
    AgentDraftHandovers& drafts = manager.drafts();
    if (!antwortFuer_ && drafts.eingeklappterEntwurf()) {
        const QUuid x = *drafts.eingeklappterEntwurf();
        drafts.setEingeklappterEntwurf(std::nullopt);
        if (manager.hoerrunde().handles(x)) {
            drafts.entwurfUebergeben(x);
        } else if (const auto item = store().element(x); item && item->antwortEntwurf) {
            const QString entwurf = *item->antwortEntwurf;
            editorOeffnen(x);
            setAntwortText(entwurf);
            drafts.uebergabenEntfernen({x});
        }
    }
    if (antwortFuer_ && !antwortText_.trimmed().isEmpty()) {
        drafts.uebergabenEntfernen({*antwortFuer_});
        return;
    }
    // Takes the first handed-over draft whose item the voice round has left and the inbox still
    // holds; those whose item is gone are dropped on the way.
    const auto uebergabe = drafts.uebergabeAbholen(manager.hoerrunde());
    if (!uebergabe)
        return;
    if (antwortFuer_ != uebergabe->first)
        editorOeffnen(uebergabe->first);
    setAntwortText(uebergabe->second);
}

// Options menu.

// Writes one setting (a scope, a pause, a switch flipped from what it showed) or asks for the
// settings, while the view model lives.
class AgentPanelViewModel::MenueAktion final : public AgentMenueAktion {
public:
    using Wahl = std::variant<AgentVorleseUmfang, AgentHoerPause, std::pair<QString, bool>, std::monostate>;
    MenueAktion(AgentPanelViewModel* view, Wahl wahl) : view_(view), wahl_(std::move(wahl)) {}

    void ausfuehren() override {
        if (!view_)
            return;
        AgentPanelViewModel& v = *view_;
        if (const auto* umfang = std::get_if<AgentVorleseUmfang>(&wahl_)) {
            if (v.u_.settings)
                v.u_.settings->setAgentVorleseUmfang(*umfang);
            else if (v.u_.defaults)
                v.u_.defaults->setString(SettingsKey::agentVorleseUmfang, toRaw(*umfang));
        } else if (const auto* pause = std::get_if<AgentHoerPause>(&wahl_)) {
            if (v.u_.settings)
                v.u_.settings->setAgentHoerPause(*pause);
            else if (v.u_.defaults)
                v.u_.defaults->setString(SettingsKey::agentHoerPause, toRaw(*pause));
        } else if (const auto* schalter = std::get_if<std::pair<QString, bool>>(&wahl_)) {
            v.schreibeBool(schalter->first, !schalter->second);
        } else {
            Q_EMIT v.einstellungenGewuenscht();
        }
    }

private:
    QPointer<AgentPanelViewModel> view_;
    Wahl wahl_;
};

AgentMenueEintraege AgentPanelViewModel::optionenMenue() {
    using detail_AgentPanelViewModel::tr;
    AgentLoopManager& manager = *u_.manager;
    const AgentModeSettings& modeSettings = manager.modeSettings();
    const AgentVorleseUmfang umfang = modeSettings.vorleseUmfang();
    const AgentHoerPause pause = modeSettings.hoerPause();
    const bool fertig = modeSettings.fertigMitteilungen();
    const bool autoPause = modeSettings.automatischePause();
    const bool spaces = modeSettings.panelFolgtSpaces();
    const auto umfangSetzen = [this](AgentVorleseUmfang wert) {
        return std::make_shared<MenueAktion>(this, MenueAktion::Wahl(wert));
    };
    const auto pauseSetzen = [this](AgentHoerPause wert) {
        return std::make_shared<MenueAktion>(this, MenueAktion::Wahl(wert));
    };
    const auto umschalten = [this](const QString& key, bool gezeigt) {
        return std::make_shared<MenueAktion>(this, MenueAktion::Wahl(std::pair(key, gezeigt)));
    };

    AgentMenueEintraege e;
    e.append(AgentMenueEintrag::abschnitt(QCoreApplication::translate("AgentModusPanel", "Vorlesen")));
    e.append(AgentMenueEintrag::zeile(
        QCoreApplication::translate("AgentModusPanel", "Kurz"), umfang == AgentVorleseUmfang::kurz,
        QCoreApplication::translate("AgentModusPanel",
                                    "Zwei bis drei Sätze: was passiert ist und was du entscheiden musst"),
        umfangSetzen(AgentVorleseUmfang::kurz)));
    e.append(AgentMenueEintrag::zeile(
        QCoreApplication::translate("AgentModusPanel", "Nur Meldung"), umfang == AgentVorleseUmfang::meldung,
        QCoreApplication::translate(
            "AgentModusPanel", "Nur, welche Session fertig ist oder etwas fragt – „Mehr“ liest den Inhalt"),
        umfangSetzen(AgentVorleseUmfang::meldung)));
    e.append(AgentMenueEintrag::trenner());
    e.append(AgentMenueEintrag::abschnitt(
        QCoreApplication::translate("AgentModusPanel", "Pause bis zur Rückfrage")));
    e.append(AgentMenueEintrag::zeile(QCoreApplication::translate("AgentModusPanel", "Kurz (2 s)"),
                                      pause == AgentHoerPause::kurz, std::nullopt,
                                      pauseSetzen(AgentHoerPause::kurz)));
    e.append(AgentMenueEintrag::zeile(QCoreApplication::translate("AgentModusPanel", "Normal (4 s)"),
                                      pause == AgentHoerPause::normal, std::nullopt,
                                      pauseSetzen(AgentHoerPause::normal)));
    e.append(AgentMenueEintrag::zeile(QCoreApplication::translate("AgentModusPanel", "Lang (7 s)"),
                                      pause == AgentHoerPause::lang, std::nullopt,
                                      pauseSetzen(AgentHoerPause::lang)));
    e.append(AgentMenueEintrag::trenner());
    e.append(AgentMenueEintrag::zeile(
        QCoreApplication::translate("AgentModusPanel", "Mitteilung, wenn ein Agent fertig ist"), fertig,
        std::nullopt, umschalten(SettingsKey::agentFertigMitteilungen, fertig)));
    e.append(AgentMenueEintrag::zeile(QCoreApplication::translate("AgentModusPanel", "Bei Anrufen pausieren"),
                                      autoPause, std::nullopt,
                                      umschalten(SettingsKey::agentAutoPause, autoPause)));
    e.append(AgentMenueEintrag::zeile(
        QCoreApplication::translate("AgentModusPanel", "Panel folgt beim Wechsel der Arbeitsfläche"), spaces,
        QCoreApplication::translate(
            "AgentModusPanel",
            "Aus: Das Panel bleibt auf seiner Arbeitsfläche. Öffnest du es auf einer anderen oder antwortest "
            "per Stimme, kommt es dorthin."),
        umschalten(SettingsKey::agentPanelFolgtSpaces, spaces)));
    e.append(AgentMenueEintrag::trenner());
    e.append(AgentMenueEintrag::zeile(
        QCoreApplication::translate("AgentModusPanel", "Einstellungen…"), false, std::nullopt,
        std::make_shared<MenueAktion>(this, MenueAktion::Wahl(std::monostate{}))));
    return e;
}

// Actions.

void AgentPanelViewModel::schliessen() {
    Q_EMIT schliessenGewuenscht();
}

void AgentPanelViewModel::einklappen() {
    if (aufnahmeFuer_)
        return;
    Q_EMIT minimierenGewuenscht();
}

void AgentPanelViewModel::pauseUmschalten() {
    u_.manager->pauses().pauseUmschaltenManuell();
}

void AgentPanelViewModel::optionenOeffnen() {
    Q_EMIT menueGewuenscht(optionenMenue());
}

void AgentPanelViewModel::sprachmodusUmschalten() {
    schreibeBool(SettingsKey::agentFreisprechen, !freisprechen_);
    einstellungLesen();
}

void AgentPanelViewModel::stopp() {
    if (hoerrundenElement()) {
        u_.manager->hoerrundeLauf().beenden(false);
        return;
    }
    if (u_.vorleser)
        u_.vorleser->stoppen();
}

void AgentPanelViewModel::fortsetzen() {
    u_.manager->pauses().pauseBeenden(std::nullopt);
}

} // namespace zv
