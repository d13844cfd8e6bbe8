#include "history/DictationRecoveryStore.h"

#include "base/Uuid.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace zv {

DictationRecoveryStore::DictationRecoveryStore() : generation_(QString::fromStdString(makeUuidText())) {}

void DictationRecoveryStore::setClearing(bool clearing) {
    if (isClearing_ == clearing)
        return;
    isClearing_ = clearing;
    Q_EMIT isClearingChanged();
}

void DictationRecoveryStore::setSelectedID(const std::optional<QString>& id) {
    if (selectedID_ == id)
        return;
    selectedID_ = id;
    Q_EMIT selectedIDChanged();
}

void DictationRecoveryStore::setOnline(bool online) {
    if (online_ == online)
        return;
    online_ = online;
    Q_EMIT onlineChanged();
}

void DictationRecoveryStore::setDictationIdle(bool idle) {
    if (dictationIdle_ == idle)
        return;
    dictationIdle_ = idle;
    Q_EMIT dictationIdleChanged();
}

const DictationRecoveryStore::Item* DictationRecoveryStore::item(const QString& id) const {
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.id == id; });
    return it == items_.end() ? nullptr : &*it;
}

void DictationRecoveryStore::add(const AudioFileStore::RecoveryCandidate& candidate, const QString& id,
                                 const QString& text, bool working) {
    if (std::any_of(items_.begin(), items_.end(), [&](const Item& item) { return item.id == id; }))
        return;
    Item item;
    item.id = id;
    item.candidate = candidate;
    item.text = text;
    item.working = working;
    item.audioURL = candidate.url;
    items_.push_back(std::move(item));
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.candidate.createdAt > b.candidate.createdAt;
    });
    Q_EMIT itemsChanged();
}

void DictationRecoveryStore::remove(const QString& id, bool notify) {
    if (notify)
        Q_EMIT removed(id);
    const auto before = items_.size();
    std::erase_if(items_, [&](const Item& item) { return item.id == id; });
    if (items_.size() == before)
        return;
    Q_EMIT itemsChanged();
    if (selectedID_ == id) {
        selectedID_.reset();
        Q_EMIT selectedIDChanged();
    }
    Q_EMIT released();
}

void DictationRecoveryStore::removeAll() {
    invalidateWork();
    if (!items_.empty()) {
        items_.clear();
        Q_EMIT itemsChanged();
    }
    if (selectedID_) {
        selectedID_.reset();
        Q_EMIT selectedIDChanged();
    }
}

void DictationRecoveryStore::invalidateWork() {
    generation_ = QString::fromStdString(makeUuidText());
    Q_EMIT generationChanged();
    bool changed = false;
    for (Item& item : items_) {
        changed = changed || item.working;
        item.working = false;
    }
    if (changed)
        Q_EMIT itemsChanged();
}

void DictationRecoveryStore::update(const QString& id, const std::function<void(Item&)>& mutation) {
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.id == id; });
    if (it == items_.end())
        return;
    const Item before = *it;
    mutation(*it);
    if (*it == before)
        return;
    const bool stopped = before.working && !it->working;
    Q_EMIT itemsChanged();
    if (stopped)
        Q_EMIT released();
}

void DictationRecoveryStore::markStarted(const QString& id) {
    update(id, [](Item& item) {
        item.working = true;
        item.error.reset();
    });
}

void DictationRecoveryStore::setWorking(const QString& id, bool working) {
    update(id, [working](Item& item) { item.working = working; });
}

void DictationRecoveryStore::stopWorking(const QString& id, bool awaitingConnection) {
    update(id, [awaitingConnection](Item& item) {
        item.working = false;
        item.awaitingConnection = awaitingConnection;
    });
}

void DictationRecoveryStore::setAwaitingConnection(const QString& id, bool value) {
    update(id, [value](Item& item) { item.awaitingConnection = value; });
}

void DictationRecoveryStore::markCompleted(const QString& id, const QString& text) {
    update(id, [&text](Item& item) {
        item.text = text;
        item.completed = true;
    });
}

void DictationRecoveryStore::markNoTextRecognized(const QString& id) {
    update(id, [](Item& item) { item.error = tr("Kein Text erkannt."); });
}

void DictationRecoveryStore::markDeleteFailed(const QString& id) {
    update(id, [](Item& item) {
        item.working = false;
        item.error = tr("Die Aufnahme konnte nicht gelöscht werden.");
    });
}

void DictationRecoveryStore::reconcile(const QStringList& removedFileNames) {
    const QSet<QString> names(removedFileNames.begin(), removedFileNames.end());
    bool changed = false;
    for (Item& item : items_) {
        if (item.completed && item.audioURL && *item.audioURL != item.candidate.url &&
            names.contains(QFileInfo(*item.audioURL).fileName())) {
            item.audioURL.reset();
            changed = true;
        }
    }
    if (changed)
        Q_EMIT itemsChanged();
}

} // namespace zv
