#pragma once
// Remembers per edit target whether setting the selection through the accessibility interface
// worked the last time it was tried, so the next phrase command there starts with the path that
// works. Kept in the user defaults under "editPathCache" as one compact JSON object
// {key: {"axSetWorks": bool, "verifiedAt": seconds since 2001-01-01}}, bounded to 300 targets
// (the one recorded longest ago leaves first), and wiped when the account is deleted.
//
// Main thread only.

#include "base/Clock.h"
#include "foundation/NotificationCenter.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zv {

class UserDefaults;

class EditPathCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kCapacity = 300;
    static inline const QString kDefaultsKey = QStringLiteral("editPathCache");

    struct Entry {
        bool axSetWorks = false;
        WallTime verifiedAt;
        bool operator==(const Entry&) const = default;
    };

    // Loads the stored map (a store that cannot be read in full starts empty) and observes
    // the broadcast that a session was cleared (only an account deletion wipes the cache).
    explicit EditPathCache(UserDefaults& defaults);
    ~EditPathCache() override;

    // The last answer for the key; none without a key or an entry. Reading changes nothing.
    std::optional<bool> axSetWorks(const std::optional<QString>& key) const;
    // Stores the answer with the current time, evicts beyond capacity and persists. Nothing
    // without a key.
    void record(bool axSetWorks, const std::optional<QString>& key);

    const QHash<QString, Entry>& entries() const { return entries_; }

    // The stored form and its reading; nothing when any part of it does not decode.
    static QByteArray encode(const QHash<QString, Entry>& entries);
    static std::optional<QHash<QString, Entry>> decode(const QByteArray& data);

private:
    void persist();
    void clear();
    void handleAuthClear(const QVariantMap& userInfo);
    std::vector<std::pair<QString, Entry>> entriesOldestFirst() const;

    UserDefaults& defaults_;
    QHash<QString, Entry> entries_;
    NotificationCenter::Token authClearObserver_ = 0;
};

} // namespace zv
