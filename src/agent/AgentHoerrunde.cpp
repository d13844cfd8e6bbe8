// The voice round's types, published state, queue and item selection.

#include "agent/AgentHoerrunde.h"

#include "agent/AgentInboxStore.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

namespace zv {

namespace detail_AgentHoerrunde {

bool istZeilenumbruch(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool leerOhneUmbruch(QChar c) {
    return c.isSpace() && !istZeilenumbruch(c);
}

} // namespace detail_AgentHoerrunde

QString agentEntwurfVerbinden(const QString& entwurf, const QString& segment) {
    using detail_AgentHoerrunde::leerOhneUmbruch;
    qsizetype von = 0;
    qsizetype bis = segment.size();
    while (von < bis && leerOhneUmbruch(segment.at(von)))
        ++von;
    while (bis > von && leerOhneUmbruch(segment.at(bis - 1)))
        --bis;
    const QString teil = segment.mid(von, bis - von);
    // Blanks alone change nothing; a line break alone still counts.
    if (teil.isEmpty())
        return entwurf;
    if (entwurf.isEmpty() || entwurf.endsWith(QLatin1Char('\n')) || teil.startsWith(QLatin1Char('\n')))
        return entwurf + teil;
    return entwurf + QLatin1Char(' ') + teil;
}

bool istAntwortbar(const AgentInboxItem& item) {
    switch (item.eventKind) {
    case AgentEventKind::permission:
        return item.requestState == AgentRequestState::open;
    case AgentEventKind::question:
        return item.requestState && isOpenRequestState(*item.requestState);
    default:
        return item.replyCapability == AgentReplyCapability::sessionMessage && !item.requestState;
    }
}

std::shared_ptr<AgentHoerrunde::Termin> AgentHoerrunde::Termin::aufHauptqueue(Duration nach, Job aktion) {
    const Cancellable handle = Scheduler::current().after(MainQueue::instance(), nach, std::move(aktion));
    return std::make_shared<Termin>(handle);
}

AgentHoerrunde::AgentHoerrunde(AgentInboxStore& store, Umgebung& umgebung)
    : store_(&store), umgebung_(umgebung) {}

AgentHoerrunde::~AgentHoerrunde() {
    for (TerminPtr* termin : {&pruefTermin_, &stilleTermin_, &fristTermin_, &bereitTermin_, &neustartTermin_})
        terminAbbrechen(*termin);
}

void AgentHoerrunde::setZustand(const Zustand& zustand) {
    if (zustand == zustand_)
        return;
    zustand_ = zustand;
    Q_EMIT zustandGeaendert(zustand_);
}

void AgentHoerrunde::setEntwurf(const QString& entwurf) {
    if (entwurf == entwurf_)
        return;
    entwurf_ = entwurf;
    Q_EMIT entwurfGeaendert(entwurf_);
    if (!entwurf_.isEmpty() && aktuell_)
        Q_EMIT sicherungGemeldet(*aktuell_, entwurf_);
}

bool AgentHoerrunde::wartetAufNeustart() const {
    if (aufnahmeAktiv_ || !aktuell_)
        return false;
    return neustartTermin_ != nullptr || wartetAufAusgabe_;
}

bool AgentHoerrunde::hatAktuelles() const {
    return aktuell_.has_value() || !schlange_.isEmpty();
}

QList<QUuid> AgentHoerrunde::offeneIDs() const {
    QList<QUuid> ids;
    if (aktuell_)
        ids.append(*aktuell_);
    for (const QUuid& id : schlange_)
        if (!aktuell_ || id != *aktuell_)
            ids.append(id);
    return ids;
}

std::optional<QString> AgentHoerrunde::zuletztGelesenerText(const QUuid& id) const {
    if (!aktuell_ || *aktuell_ != id || !zuletztGelesen_)
        return std::nullopt;
    return zuletztGelesen_->rumpf;
}

std::optional<AgentInboxItem> AgentHoerrunde::element(const QUuid& id) const {
    if (!store_)
        return std::nullopt;
    return store_->element(id);
}

bool AgentHoerrunde::nochOffen(const AgentInboxItem& item) const {
    return !item.requestState || isOpenRequestState(*item.requestState);
}

bool AgentHoerrunde::angefordertIst(std::initializer_list<Folge::Art> arten) const {
    if (!angefordert_)
        return false;
    for (Folge::Art art : arten)
        if (angefordert_->art == art)
            return true;
    return false;
}

// Queue ------------------------------------------------------------------------------------------

void AgentHoerrunde::einreihen(const QUuid& id) {
    if (gemeldet_.contains(id))
        return;
    gemeldet_.insert(id);
    schlange_.append(id);
    naechstesStarten();
}

void AgentHoerrunde::nachholen(const QList<QUuid>& ids) {
    if (aktuell_ && ids.contains(*aktuell_))
        nachAbschlussVorn_ = aktuell_;
    QList<QUuid> rest;
    for (const QUuid& id : ids)
        if (!aktuell_ || id != *aktuell_)
            rest.append(id);
    schlange_.removeIf([&rest](const QUuid& id) { return rest.contains(id); });
    schlange_ = rest + schlange_;
    for (const QUuid& id : ids) {
        gemeldet_.insert(id);
        nachgeholt_.insert(id);
    }
    naechstesStarten();
}

void AgentHoerrunde::naechstesStarten() {
    if (aktuell_)
        return;
    terminAbbrechen(pruefTermin_);
    while (!schlange_.isEmpty()) {
        const QUuid f = schlange_.front();
        const auto item = element(f);
        if (!item || !nochOffen(*item) || umgebung_.vonHandInArbeit(f)) {
            schlange_.removeFirst();
            nachgeholt_.remove(f);
            continue;
        }
        if (nachgeholt_.contains(f)) {
            // A newer open request of the same session makes the catch-up of this one obsolete.
            std::optional<QUuid> vorrang;
            for (qsizetype i = 1; i < schlange_.size() && !vorrang; ++i) {
                const QUuid o = schlange_[i];
                const auto anderes = element(o);
                if (anderes && nochOffen(*anderes) && !umgebung_.vonHandInArbeit(o) &&
                    anderes->adapter == item->adapter && anderes->sessionId == item->sessionId &&
                    store_->kommtVor(o, f))
                    vorrang = o;
            }
            if (vorrang) {
                schlange_.removeFirst();
                nachgeholt_.remove(f);
                umgebung_.nachholEntfaellt(f);
                schlange_.removeAll(*vorrang);
                schlange_.prepend(*vorrang);
                continue;
            }
            if (!umgebung_.nachholGueltig(f)) {
                schlange_.removeFirst();
                nachgeholt_.remove(f);
                continue;
            }
        }
        if (umgebung_.pipelineFrei() && !umgebung_.vorlesenVerdraengt()) {
            schlange_.removeFirst();
            beginnen(*item);
            return;
        }
        pruefTerminPlanen();
        return;
    }
}

void AgentHoerrunde::pruefTerminPlanen() {
    terminAbbrechen(pruefTermin_);
    pruefTermin_ = umgebung_.planen(std::chrono::seconds(1), [self = QPointer<AgentHoerrunde>(this)] {
        if (!self)
            return;
        self->pruefTermin_.reset();
        self->naechstesStarten();
    });
}

void AgentHoerrunde::abschliessen(bool uebergeben, bool abgeschlossen) {
    const std::optional<QUuid> id = aktuell_;
    if (uebergeben && id && !entwurf_.trimmed().isEmpty())
        Q_EMIT uebergabeGemeldet(*id, entwurf_);
    if (abgeschlossen && id)
        Q_EMIT abschlussGemeldet(*id);
    zuruecksetzen();
    if (nachAbschlussVorn_) {
        const QUuid vorn = *std::exchange(nachAbschlussVorn_, std::nullopt);
        schlange_.removeAll(vorn);
        schlange_.prepend(vorn);
    }
    naechstesStarten();
}

void AgentHoerrunde::zuruecksetzen() {
    bedenkzeitBeenden();
    ++lauf_;
    aktuell_.reset();
    sprache_.reset();
    aufnahmeAktiv_ = ausstehend_ = nachlaufOffen_ = zustellungLaeuft_ = inNachfrage_ = inFreigabe_ = false;
    angefordert_.reset();
    spaeterNachlauf_.clear();

    terminAbbrechen(stilleTermin_);
    terminAbbrechen(fristTermin_);
    fristVorbei_ = true;
    warteVorgemerkt_.reset();
    warteGenutzt_ = false;
    endbefehl_.reset();
    pauseNachSenden_ = stillNachPause_ = false;
    entwurfBeiBedenkzeit_.reset();

    terminAbbrechen(bereitTermin_);
    terminAbbrechen(neustartTermin_);
    wartetAufAusgabe_ = ansageBeimAusfall_ = false;
    entwurfBeiAnsage_.clear();
    inAnsage_ = rueckfrageGestellt_ = aufnahmeBereit_ = neustartGenutzt_ = false;
    zuletztGelesen_.reset();

    setEntwurf(QString());
    setZustand(Zustand::ruhe());
}

void AgentHoerrunde::zurueckstellen(const QUuid& id) {
    zuruecksetzen();
    schlange_.prepend(id);
    pruefTerminPlanen();
}

// Timers -----------------------------------------------------------------------------------------

void AgentHoerrunde::terminAbbrechen(TerminPtr& termin) {
    if (TerminPtr t = std::exchange(termin, nullptr))
        t->abbrechen();
}

AgentHoerrunde::TerminPtr AgentHoerrunde::planen(Duration nach, void (AgentHoerrunde::*schritt)(int lauf),
                                                 int lauf) {
    return umgebung_.planen(nach, [self = QPointer<AgentHoerrunde>(this), schritt, lauf] {
        if (self)
            ((*self).*schritt)(lauf);
    });
}

} // namespace zv
