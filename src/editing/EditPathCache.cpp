#include "editing/EditPathCache.h"

#include "base/ReferenceDate.h"
#include "foundation/Json.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "stores/AuthEvents.h"

#include <algorithm>

namespace zv {

EditPathCache::EditPathCache(UserDefaults& defaults) : defaults_(defaults) {
    if (const auto stored = defaults_.dataValue(kDefaultsKey))
        entries_ = decode(*stored).value_or(QHash<QString, Entry>());
    QPointer<EditPathCache> self(this);
    authClearObserver_ = NotificationCenter::defaultCenter().addObserver(
        kAuthDidClear, this, [self](const QVariantMap& userInfo) {
            if (self)
                self->handleAuthClear(userInfo);
        });
}

EditPathCache::~EditPathCache() {
    NotificationCenter::defaultCenter().removeObserver(authClearObserver_);
}

std::optional<bool> EditPathCache::axSetWorks(const std::optional<QString>& key) const {
    if (!key)
        return std::nullopt;
    const auto it = entries_.constFind(*key);
    if (it == entries_.constEnd())
        return std::nullopt;
    return it->axSetWorks;
}

void EditPathCache::record(bool axSetWorks, const std::optional<QString>& key) {
    if (!key)
        return;
    entries_.insert(*key, Entry{axSetWorks, Scheduler::current().wallNow()});
    if (entries_.size() > kCapacity) {
        const auto oldest = entriesOldestFirst();
        const qsizetype excess = entries_.size() - kCapacity;
        for (qsizetype i = 0; i < excess; ++i)
            entries_.remove(oldest[std::size_t(i)].first);
    }
    persist();
}

std::vector<std::pair<QString, EditPathCache::Entry>> EditPathCache::entriesOldestFirst() const {
    std::vector<std::pair<QString, Entry>> all;
    all.reserve(std::size_t(entries_.size()));
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it)
        all.emplace_back(it.key(), it.value());
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.second.verifiedAt < b.second.verifiedAt; });
    return all;
}

void EditPathCache::persist() {
    defaults_.set(kDefaultsKey, encode(entries_));
}

void EditPathCache::clear() {
    entries_.clear();
    defaults_.remove(kDefaultsKey);
}

void EditPathCache::handleAuthClear(const QVariantMap& userInfo) {
    const QVariant reason = userInfo.value(QStringLiteral("reason"));
    if (reason.typeId() == QMetaType::QString && reason.toString() == toRaw(AuthClearReason::AccountDeleted))
        clear();
}

QByteArray EditPathCache::encode(const QHash<QString, Entry>& entries) {
    QJsonObject object;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        object.insert(it.key(),
                      QJsonObject{{QStringLiteral("axSetWorks"), it->axSetWorks},
                                  {QStringLiteral("verifiedAt"), secondsSinceReferenceDate(it->verifiedAt)}});
    return json::compact(object);
}

std::optional<QHash<QString, EditPathCache::Entry>> EditPathCache::decode(const QByteArray& data) {
    const auto object = json::parseObject(data);
    if (!object)
        return std::nullopt;
    QHash<QString, Entry> entries;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        if (!it->isObject())
            return std::nullopt;
        const QJsonObject e = it->toObject();
        const auto works = json::boolean(e, u"axSetWorks");
        const auto at = json::number(e, u"verifiedAt");
        if (!works || !at)
            return std::nullopt;
        entries.insert(it.key(), Entry{*works, wallTimeFromReferenceSeconds(*at)});
    }
    return entries;
}

} // namespace zv
