// How items enter the inbox, move through their request states and leave it.
#include "agent/AgentInboxStore.h"

#include <QFileInfo>
#include <algorithm>

namespace zv {

namespace detail_AgentInboxLifecycle {

constexpr qsizetype kItemCap = 500;
constexpr auto kSnooze = std::chrono::seconds(900);
constexpr auto kRecentSession = std::chrono::seconds(86400);

bool isPermissionNotice(const AgentInboxItem& item, const QString& adapter, const QString& sessionId) {
    return item.adapter == adapter && item.sessionId == sessionId &&
           item.eventKind == AgentEventKind::permission && !item.requestState;
}

QString trimmedText(const QString& s) {
    return s.trimmed();
}

} // namespace detail_AgentInboxLifecycle

AgentNormalizationResult
AgentInboxStore::ereignisVerarbeiten(const std::optional<wire::AgentHookEvent>& event, const QString& adapter,
                                     const SessionName& sessionName) {
    AgentNormalizationContext context{&items_, &sessions_, &state_.completionMarkers, now()};
    AgentNormalizationResult result = normalizerRef(adapter).normalize(event, context);
    ergebnisAnwenden(result, sessionName);
    return result;
}

void AgentInboxStore::ergebnisAnwenden(AgentNormalizationResult& result, const SessionName& sessionName) {
    using namespace detail_AgentInboxLifecycle;
    if (std::holds_alternative<AgentNormalizedDrop>(result))
        return;
    if (const auto* only = std::get_if<AgentNormalizedSessionOnly>(&result)) {
        beobachtungAnwenden(only->observation);
        antwortwegeAktualisieren(only->observation.sessionId);
        if (ttlBereinigen() > 0)
            persistenzPlanen();
        sortieren();
        return;
    }
    auto& [item, observation] = std::get<AgentNormalizedItem>(result);
    beobachtungAnwenden(observation);
    if (item.eventKind == AgentEventKind::permission && !item.requestState) {
        const bool heldRequest =
            std::any_of(items_.cbegin(), items_.cend(), [&item](const AgentInboxItem& other) {
                return other.eventKind == AgentEventKind::permission && other.adapter == item.adapter &&
                       other.sessionId == item.sessionId && other.requestState &&
                       isOpenRequestState(*other.requestState);
            });
        if (heldRequest) {
            sortieren();
            return;
        }
    }
    // The session's name: the one the agent keeps, else the one its cards have.
    std::optional<QString> titel = sessionName ? sessionName(item.adapter, item.sessionId) : std::nullopt;
    for (const auto& other : std::as_const(items_))
        if (!titel && other.adapter == item.adapter && other.sessionId == item.sessionId)
            titel = other.titel;
    if (titel) {
        item.titel = titel;
        for (auto& other : items_)
            if (other.adapter == item.adapter && other.sessionId == item.sessionId)
                other.titel = titel;
    }
    if (item.eventKind == AgentEventKind::permission && !item.requestState)
        freigabeHinweiseEntfernen(item.adapter, item.sessionId);
    einfuegenOderErsetzen(item);
    if (item.eventKind == AgentEventKind::turnCompleted)
        freigabeHinweiseEntfernen(item.adapter, item.sessionId);
    antwortwegeAktualisieren(item.sessionId);
    if (item.eventKind == AgentEventKind::turnCompleted) {
        auto& markers = state_.completionMarkers[item.sessionKey()];
        const AgentCompletionMarker marker{item.turnId, item.observedAt};
        if (!markers.contains(marker))
            markers.append(marker);
    }
    ttlBereinigen();
    aufObergrenzeKuerzen(item.id);
    sortieren();
    persistenzPlanen();
}

void AgentInboxStore::beobachtungAnwenden(const AgentSessionObservation& o) {
    AgentSessionInfo info = sessions_.value(o.sessionId, AgentSessionInfo{o.sessionId, o.adapter});
    info.adapter = o.adapter;
    const auto take = [](std::optional<QString>& field, const std::optional<QString>& value) {
        if (value)
            field = value;
    };
    take(info.cwd, o.cwd);
    take(info.sourceVersion, o.sourceVersion);
    take(info.model, o.model);
    take(info.permissionMode, o.permissionMode);
    take(info.messagingSocketPath, o.messagingSocketPath);
    take(info.messagingToken, o.messagingToken);
    info.zuletzt = now();
    if (o.sessionState && (*o.sessionState == AgentSessionState::ended ||
                           info.sessionState != AgentSessionState::ended || o.reopensSession))
        info.sessionState = *o.sessionState;
    if (o.sessionState == AgentSessionState::ended)
        sessionStummSetzen(false, o.adapter, o.sessionId);
    stummLebenszeichenMelden(o.adapter, o.sessionId);
    sessions_.insert(o.sessionId, info);
    Q_EMIT sessionsChanged();
}

void AgentInboxStore::einfuegenOderErsetzen(const AgentInboxItem& item) {
    const qsizetype i = indexOf(item.id);
    if (i < 0) {
        items_.append(item);
    } else {
        AgentInboxItem replacement = item;
        if (!replacement.nachholen)
            replacement.nachholen = items_[i].nachholen;
        if (!replacement.antwortEntwurf)
            replacement.antwortEntwurf = items_[i].antwortEntwurf;
        items_[i] = std::move(replacement);
    }
    Q_EMIT itemsChanged();
}

void AgentInboxStore::freigabeHinweiseEntfernen(const QString& adapter, const QString& sessionId) {
    QList<QUuid> ids;
    for (const auto& item : items_)
        if (detail_AgentInboxLifecycle::isPermissionNotice(item, adapter, sessionId))
            ids.append(item.id);
    if (ids.isEmpty())
        return;
    removeIds(ids);
    persistenzPlanen();
    reportRemoved(ids);
}

int AgentInboxStore::aufObergrenzeKuerzen(const std::optional<QUuid>& geschuetzt) {
    using namespace detail_AgentInboxLifecycle;
    if (items_.size() <= kItemCap)
        return 0;
    const qsizetype excess = items_.size() - kItemCap;
    const WallTime now = this->now();
    QList<const AgentInboxItem*> removable;
    for (const auto& item : items_) {
        const bool kindOrState = item.eventKind == AgentEventKind::turnCompleted ||
                                 item.eventKind == AgentEventKind::sessionEnded ||
                                 item.eventKind == AgentEventKind::unknown ||
                                 (item.snoozedUntil && *item.snoozedUntil > now) ||
                                 (item.requestState && !isOpenRequestState(*item.requestState));
        // A request still in progress has a companion waiting on its connection: never trimmed.
        const bool waitedOn = item.requestState && isOpenRequestState(*item.requestState);
        if (kindOrState && !waitedOn && item.nachholen != true && !item.antwortEntwurf &&
            (!geschuetzt || item.id != *geschuetzt))
            removable.append(&item);
    }
    std::stable_sort(
        removable.begin(), removable.end(),
        [](const AgentInboxItem* a, const AgentInboxItem* b) { return a->observedAt < b->observedAt; });
    QList<QUuid> ids;
    for (qsizetype k = 0; k < removable.size() && k < excess; ++k)
        ids.append(removable[k]->id);
    if (ids.isEmpty())
        return 0;
    removeIds(ids);
    reportRemoved(ids);
    return int(ids.size());
}

void AgentInboxStore::ersetzeMitNeuemElement(const AgentInboxItem& item) {
    einfuegenOderErsetzen(item);
    ttlBereinigen();
    aufObergrenzeKuerzen(item.id);
    sortieren();
    persistenzPlanen();
}

bool AgentInboxStore::markiereBeantwortet(const QUuid& id, AgentRequestState state,
                                          const std::optional<QString>& gesendet) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return false;
    AgentInboxItem& item = items_[i];
    if (!item.requestState) {
        if (item.replyCapability != AgentReplyCapability::sessionMessage ||
            state != AgentRequestState::answered)
            return false;
    } else {
        const AgentRequestState current = *item.requestState;
        if (!isOpenRequestState(current))
            return false;
        if (isOpenRequestState(state)) {
            const bool forward =
                (current == AgentRequestState::open &&
                 (state == AgentRequestState::drafting || state == AgentRequestState::submitted)) ||
                (current == AgentRequestState::drafting && state == AgentRequestState::submitted);
            if (!forward)
                return false;
        }
    }
    item.requestState = state;
    if (state == AgentRequestState::answered)
        nachAntwortAufraeumen(i, gesendet);
    Q_EMIT itemsChanged();
    persistenzPlanen();
    return true;
}

void AgentInboxStore::nachAntwortAufraeumen(qsizetype position, const std::optional<QString>& gesendet) {
    if (position < 0 || position >= items_.size())
        return;
    AgentInboxItem& item = items_[position];
    item.nachholen.reset();
    if (item.antwortEntwurf && gesendet && item.antwortEntwurf->trimmed() == gesendet->trimmed())
        item.antwortEntwurf.reset();
}

bool AgentInboxStore::perNachrichtBeantwortet(const QUuid& id, const std::optional<QString>& gesendet) {
    const qsizetype i = indexOf(id);
    if (i < 0 || items_[i].requestState)
        return false;
    items_[i].replyCapability = AgentReplyCapability::sessionMessage;
    items_[i].requestState = AgentRequestState::answered;
    nachAntwortAufraeumen(i, gesendet);
    Q_EMIT itemsChanged();
    persistenzPlanen();
    return true;
}

bool AgentInboxStore::hinweisBeantwortet(const QUuid& id, const std::optional<QString>& gesendet) {
    const qsizetype i = indexOf(id);
    if (i < 0 || items_[i].requestState)
        return false;
    if (items_[i].replyCapability != AgentReplyCapability::sessionMessage &&
        items_[i].replyCapability != AgentReplyCapability::clipboard)
        return false;
    items_[i].requestState = AgentRequestState::answered;
    nachAntwortAufraeumen(i, gesendet);
    Q_EMIT itemsChanged();
    persistenzPlanen();
    return true;
}

void AgentInboxStore::antwortOptionSetzen(const QUuid& id, const std::optional<QString>& option) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    items_[i].antwortOption = option;
    Q_EMIT itemsChanged();
    persistenzPlanen();
}

void AgentInboxStore::sessionTitelSetzen(const QString& titel, const QString& adapter,
                                         const QString& sessionId) {
    bool changed = false;
    for (auto& item : items_) {
        if (item.adapter == adapter && item.sessionId == sessionId && item.titel != titel) {
            item.titel = titel;
            changed = true;
        }
    }
    if (changed) {
        Q_EMIT itemsChanged();
        persistenzPlanen();
    }
}

QList<AgentInboxItem> AgentInboxStore::offeneAnliegen() const {
    const WallTime now = this->now();
    QList<AgentInboxItem> out;
    for (const auto& item : items_) {
        const bool kind =
            item.eventKind == AgentEventKind::question || item.eventKind == AgentEventKind::needsAttention ||
            item.eventKind == AgentEventKind::permission || item.eventKind == AgentEventKind::turnFailed;
        const bool awake = !item.snoozedUntil || *item.snoozedUntil <= now;
        const bool active = !item.requestState || isOpenRequestState(*item.requestState);
        if (kind && awake && active)
            out.append(item);
    }
    return out;
}

void AgentInboxStore::zurueckstellen(const QUuid& id) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    items_[i].snoozedUntil = now() + detail_AgentInboxLifecycle::kSnooze;
    Q_EMIT itemsChanged();
    persistenzPlanen();
}

void AgentInboxStore::markiereUeberholt(const QUuid& id) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    if (items_[i].requestState && isOpenRequestState(*items_[i].requestState)) {
        items_[i].requestState = AgentRequestState::superseded;
        Q_EMIT itemsChanged();
    }
    items_.removeAt(i);
    Q_EMIT itemsChanged();
    persistenzPlanen();
    reportRemoved({id});
}

std::optional<QString> AgentInboxStore::einzigeAktiveSession(const QString& adapter,
                                                             const std::optional<QString>& cwd) const {
    const auto key = projektSchluessel(cwd);
    if (!key)
        return std::nullopt;
    const QString resolved = aufgeloesterProjektSchluessel(*key);
    const WallTime now = this->now();
    std::optional<QString> found;
    int count = 0;
    for (const auto& s : sessions_) {
        if (s.adapter != adapter || s.sessionState == AgentSessionState::ended || !s.zuletzt ||
            now - *s.zuletzt >= detail_AgentInboxLifecycle::kRecentSession)
            continue;
        const auto sessionKey = projektSchluessel(s.cwd);
        if (!sessionKey)
            continue;
        if (*sessionKey == *key || aufgeloesterProjektSchluessel(*sessionKey) == resolved) {
            found = s.sessionId;
            ++count;
        }
    }
    return count == 1 ? found : std::nullopt;
}

int AgentInboxStore::offeneAnfragenSchliessen(AgentRequestState state) {
    if (isOpenRequestState(state))
        return 0;
    int changed = 0;
    for (auto& item : items_) {
        if (item.requestState && isOpenRequestState(*item.requestState)) {
            item.requestState = state;
            ++changed;
        }
    }
    if (changed > 0) {
        Q_EMIT itemsChanged();
        if (persistAufgabe_) {
            persistAufgabe_->cancel();
            persistAufgabe_.reset();
        }
        persistierenJetzt();
    }
    return changed;
}

} // namespace zv
