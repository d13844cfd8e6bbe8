// Pausing agent mode, catching up afterwards, and reply drafts.
#include "agent/AgentInboxStore.h"

#include "agent/AgentHoerrunde.h"
#include "agent/AgentText.h"
#include "foundation/UserDefaults.h"

#include <algorithm>

namespace zv {

namespace detail_AgentInboxPause {

constexpr int kDraftLimit = 8000;

bool qualifies(const AgentInboxItem& item) {
    const auto& s = item.requestState;
    switch (item.eventKind) {
    case AgentEventKind::question:
        return s && isOpenRequestState(*s);
    case AgentEventKind::permission:
        return !s || isOpenRequestState(*s);
    case AgentEventKind::needsAttention:
    case AgentEventKind::turnFailed:
    case AgentEventKind::turnCompleted:
        return !s;
    default:
        return false;
    }
}

} // namespace detail_AgentInboxPause

void AgentInboxStore::setPauseGruende(std::set<AgentPauseGrund> reasons) {
    pauseGruende_ = std::move(reasons);
    Q_EMIT pauseGruendeChanged();
    const bool paused = !pauseGruende_.empty();
    if (paused != pausiert_) {
        pausiert_ = paused;
        Q_EMIT pausiertChanged();
    }
}

void AgentInboxStore::setNachholVorrang(std::optional<QUuid> id) {
    if (id == state_.nachholVorrang)
        return;
    state_.nachholVorrang = id;
    if (!hasDefaults())
        return;
    if (id)
        defaults_->setString(QStringLiteral("agent.nachholVorrang"), agentIdText(*id));
    else
        defaults_->remove(QStringLiteral("agent.nachholVorrang"));
}

void AgentInboxStore::pausieren(AgentPauseGrund reason, bool panelGeschlossen) {
    auto reasons = pauseGruende_;
    reasons.insert(reason);
    setPauseGruende(std::move(reasons));
    if (reason == AgentPauseGrund::mikrofon)
        return;
    if (hasDefaults() && !defaults_->boolValue(QStringLiteral("agent.panelPausiert")).value_or(false))
        defaults_->setBool(QStringLiteral("agent.panelPausiert"), true);
    pauseAusgeblendetSetzen(panelGeschlossen ? true : pauseAusgeblendet_);
}

void AgentInboxStore::pauseAusgeblendetSetzen(bool value) {
    if (value != pauseAusgeblendet_) {
        pauseAusgeblendet_ = value;
        Q_EMIT pauseAusgeblendetChanged();
    }
    if (hasDefaults())
        defaults_->setBool(QStringLiteral("agent.pauseAusgeblendet"), value);
}

void AgentInboxStore::pauseBeenden(std::optional<AgentPauseGrund> reason) {
    auto reasons = pauseGruende_;
    if (reason)
        reasons.erase(*reason);
    else
        reasons.clear();
    setPauseGruende(std::move(reasons));
    if (pauseGruende_.contains(AgentPauseGrund::manuell))
        return;
    if (hasDefaults() && defaults_->boolValue(QStringLiteral("agent.panelPausiert")).value_or(false))
        defaults_->setBool(QStringLiteral("agent.panelPausiert"), false);
    if (pauseAusgeblendet_)
        pauseAusgeblendetSetzen(false);
}

void AgentInboxStore::zumNachholenVormerken(const QList<QUuid>& ids, const std::optional<QUuid>& vorrang) {
    bool changed = false;
    for (const QUuid& id : ids) {
        const qsizetype i = indexOf(id);
        if (i >= 0 && items_[i].nachholen != true) {
            items_[i].nachholen = true;
            changed = true;
        }
    }
    if (vorrang && vorrang != state_.nachholVorrang) {
        bool keep = false;
        if (state_.nachholVorrang) {
            const qsizetype current = indexOf(*state_.nachholVorrang);
            keep = current >= 0 && items_[current].nachholen == true;
        }
        if (!keep)
            setNachholVorrang(vorrang);
    }
    if (changed) {
        Q_EMIT itemsChanged();
        persistenzPlanen();
    }
}

void AgentInboxStore::nachholenAktualisieren(const QUuid& id, std::optional<quint64> fingerabdruck) {
    const qsizetype i = indexOf(id);
    if (i < 0 || items_[i].nachholen != true)
        return;
    if (fingerabdruck && *fingerabdruck != items_[i].sprechFingerabdruck())
        return;
    items_[i].nachholen.reset();
    Q_EMIT itemsChanged();
    persistenzPlanen();
}

QList<QUuid> AgentInboxStore::nachholenAbschliessen(const std::optional<QList<QUuid>>& ids) {
    QList<QUuid> withDraft;
    bool changed = false;
    for (auto& item : items_) {
        const bool concerned =
            ids ? ((item.nachholen == true || item.antwortEntwurf) && ids->contains(item.id))
                : item.nachholen == true;
        if (!concerned)
            continue;
        if (item.antwortEntwurf)
            withDraft.append(item.id);
        if (item.nachholen) {
            item.nachholen.reset();
            changed = true;
        }
    }
    if (!ids)
        setNachholVorrang(std::nullopt);
    if (changed) {
        Q_EMIT itemsChanged();
        persistenzPlanen();
    }
    return withDraft;
}

AgentNachholPlan AgentInboxStore::nachholenBeginnen() {
    using namespace detail_AgentInboxPause;
    std::optional<QString> preferred;
    if (state_.nachholVorrang) {
        const qsizetype i = indexOf(*state_.nachholVorrang);
        if (i >= 0)
            preferred = items_[i].sessionKey();
    }
    const WallTime now = this->now();
    QList<QUuid> dropped;
    QMap<QString, qsizetype> candidates; // session key -> item position
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const AgentInboxItem& item = items_[i];
        if (item.nachholen != true)
            continue;
        const bool excluded =
            istStumm(item) || (item.snoozedUntil && *item.snoozedUntil > now) || !qualifies(item);
        if (excluded) {
            dropped.append(item.id);
            continue;
        }
        const QString key = item.sessionKey();
        auto it = candidates.find(key);
        if (it == candidates.end()) {
            candidates.insert(key, i);
            continue;
        }
        const AgentInboxItem& current = items_[*it];
        const int rankNew = sprechRang(item);
        const int rankOld = sprechRang(current);
        const bool replaces = rankNew < rankOld || (rankNew == rankOld && state_.nachholVorrang == item.id);
        if (replaces) {
            dropped.append(current.id);
            *it = i;
        } else {
            dropped.append(item.id);
        }
    }
    QList<const AgentInboxItem*> order;
    for (qsizetype position : candidates)
        order.append(&items_[position]);
    std::sort(order.begin(), order.end(), [&preferred](const AgentInboxItem* a, const AgentInboxItem* b) {
        if (preferred) {
            const bool pa = a->sessionKey() == *preferred;
            const bool pb = b->sessionKey() == *preferred;
            if (pa != pb)
                return pa;
        }
        const int ra = sprechRang(*a);
        const int rb = sprechRang(*b);
        if (ra != rb)
            return ra < rb;
        if (a->observedAt != b->observedAt)
            return a->observedAt < b->observedAt;
        return agentIdText(a->id) < agentIdText(b->id);
    });
    AgentNachholPlan plan;
    for (const auto* item : order)
        plan.lesen.append(item->id);
    plan.verworfeneEntwuerfe = nachholenAbschliessen(dropped);
    setNachholVorrang(std::nullopt);
    return plan;
}

AgentNachholUebersicht AgentInboxStore::nachholUebersicht() const {
    QSet<QString> keys;
    bool open = false;
    const WallTime now = this->now();
    for (const auto& item : items_) {
        if (item.nachholen != true)
            continue;
        keys.insert(item.sessionKey());
        const bool kind =
            item.eventKind == AgentEventKind::question || item.eventKind == AgentEventKind::needsAttention ||
            item.eventKind == AgentEventKind::permission || item.eventKind == AgentEventKind::turnFailed;
        const bool awake = !item.snoozedUntil || *item.snoozedUntil <= now;
        const bool active = !item.requestState || isOpenRequestState(*item.requestState);
        open = open || (kind && awake && active);
    }
    return {int(keys.size()), open};
}

QList<QUuid> AgentInboxStore::offeneEntwuerfe() const {
    QList<QUuid> out;
    for (const auto& item : items_)
        if (item.antwortEntwurf && item.nachholen != true)
            out.append(item.id);
    return out;
}

void AgentInboxStore::entwurfAnhaengen(const QUuid& id, const QString& segment) {
    const qsizetype i = indexOf(id);
    if (i < 0 || segment.trimmed().isEmpty())
        return;
    const QString joined = agentEntwurfVerbinden(items_[i].antwortEntwurf.value_or(QString()), segment);
    items_[i].antwortEntwurf = agentZeichenPraefix(joined, detail_AgentInboxPause::kDraftLimit);
    Q_EMIT itemsChanged();
    persistenzPlanen();
}

void AgentInboxStore::entwurfErsetzen(const QUuid& id, const QString& text) {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    std::optional<QString> draft;
    if (!text.trimmed().isEmpty())
        draft = agentZeichenPraefix(text, detail_AgentInboxPause::kDraftLimit);
    if (draft == items_[i].antwortEntwurf)
        return;
    items_[i].antwortEntwurf = draft;
    Q_EMIT itemsChanged();
    persistenzPlanen();
}

} // namespace zv
