#include "agent/AgentDraftHandovers.h"

#include "agent/AgentInboxStore.h"

namespace zv {

AgentDraftHandovers::AgentDraftHandovers(AgentInboxStore& store, QObject* parent)
    : QObject(parent), store_(store) {}

void AgentDraftHandovers::setEingeklappterEntwurf(std::optional<QUuid> id) {
    eingeklappterEntwurf_ = id;
    const bool wartet = eingeklappterEntwurf_.has_value();
    if (wartet == handEntwurfWartet_)
        return;
    handEntwurfWartet_ = wartet;
    Q_EMIT handEntwurfWartetChanged();
}

void AgentDraftHandovers::entwurfUebergeben(const QUuid& id) {
    const std::optional<AgentInboxItem> item = store_.element(id);
    if (!item || !item->antwortEntwurf || entwurfUebergaben_.contains(id))
        return;
    entwurfUebergaben_.append(id);
    Q_EMIT entwurfUebergabenChanged();
}

void AgentDraftHandovers::uebergabenEntfernen(const QSet<QUuid>& ids) {
    const bool betroffen = std::any_of(entwurfUebergaben_.cbegin(), entwurfUebergaben_.cend(),
                                       [&](const QUuid& id) { return ids.contains(id); });
    if (!betroffen)
        return;
    entwurfUebergaben_.removeIf([&](const QUuid& id) { return ids.contains(id); });
    Q_EMIT entwurfUebergabenChanged();
}

void AgentDraftHandovers::uebergabeBereinigen(const QUuid& id) {
    const std::optional<AgentInboxItem> item = store_.element(id);
    if (item && item->antwortEntwurf)
        return;
    uebergabenEntfernen({id});
}

std::optional<std::pair<QUuid, QString>>
AgentDraftHandovers::uebergabeAbholen(const AgentHoerrunde::Zustand& runde, const std::optional<QUuid>& id) {
    const auto nehmen = [this](const QUuid& kandidat) -> std::optional<std::pair<QUuid, QString>> {
        uebergabenEntfernen({kandidat});
        const std::optional<AgentInboxItem> item = store_.element(kandidat);
        if (item && item->antwortEntwurf)
            return std::pair(kandidat, *item->antwortEntwurf);
        return std::nullopt;
    };
    if (id) {
        if (runde.handles(*id))
            return std::nullopt;
        return nehmen(*id);
    }
    const QList<QUuid> liste = entwurfUebergaben_;
    for (const QUuid& kandidat : liste) {
        if (runde.handles(kandidat))
            continue;
        if (auto gefunden = nehmen(kandidat))
            return gefunden;
    }
    return std::nullopt;
}

void AgentDraftHandovers::handEntwurfSetzen(const QUuid& id, const QString& text) {
    store_.entwurfErsetzen(id, text);
    if (text.trimmed().isEmpty())
        uebergabenEntfernen({id});
}

std::optional<QString> AgentDraftHandovers::pausenEntwurf(const QUuid& id) {
    uebergabenEntfernen({id});
    const std::optional<AgentInboxItem> item = store_.element(id);
    return item ? item->antwortEntwurf : std::nullopt;
}

void AgentDraftHandovers::elementeEntfernt(const QSet<QUuid>& ids) {
    uebergabenEntfernen(ids);
    if (eingeklappterEntwurf_ && ids.contains(*eingeklappterEntwurf_))
        setEingeklappterEntwurf(std::nullopt);
}

void AgentDraftHandovers::adoptOpenDrafts(const QList<QUuid>& ids) {
    bool geaendert = false;
    for (const QUuid& id : ids) {
        if (entwurfUebergaben_.contains(id))
            continue;
        entwurfUebergaben_.append(id);
        geaendert = true;
    }
    if (geaendert)
        Q_EMIT entwurfUebergabenChanged();
}

} // namespace zv
