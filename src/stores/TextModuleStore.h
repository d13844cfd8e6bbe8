#pragma once
// The signed-in account's text-module library on this computer: the modules as the service last
// confirmed them, the local operations not yet confirmed, the conflicts the user still has to
// settle and when each module was last used, kept in one snapshot file per account
// ("text-modules-<user id>.json", owner-only) so that the library is there offline and after a
// restart. It follows sign-in, sign-out and account deletion, and publishes the visible list.
// Main thread only; `generation` moves at every owner change so late results are dropped.

#include "stores/TextModuleSyncRules.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class SessionStore;
class SettingsStore;
class UserDefaults;
struct Session;

class TextModuleStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<zv::TextModule> modules READ modules NOTIFY modulesChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)
    Q_PROPERTY(std::optional<QString> syncError READ syncError NOTIFY syncErrorChanged)

public:
    using Pending = TextModulePendingOp;
    using Sent = TextModuleSentOp;
    using Conflict = TextModuleConflict;

    struct Snapshot {
        qint64 owner = 0;
        std::optional<qint64> libraryRevision;
        QList<TextModule> confirmed;
        std::map<QUuid, Pending> pending;
        std::map<QUuid, Conflict> conflicts;
        std::map<QUuid, WallTime> lastUsed;
        bool operator==(const Snapshot&) const = default;
    };
    static QByteArray encodeSnapshot(const Snapshot& snapshot);
    static std::optional<Snapshot> decodeSnapshot(const QByteArray& bytes);
    // Whole seconds, UTC, "Z".
    static QString dateText(WallTime time);
    static std::optional<WallTime> parseDate(const QString& text);

    static inline const QString kWipePendingKey = QStringLiteral("textModulesWipePending");
    static inline const QString kLegacyFileName = QStringLiteral("text-modules.json");

    struct Setup {
        std::shared_ptr<UserDefaults> defaults;
        // The snapshot folder; empty: nothing is ever read or written.
        QString directory;
    };
    explicit TextModuleStore(Setup setup);
    ~TextModuleStore() override;

    // Works off the wipe list, then follows the session (current value first) and the
    // account-deletion notice. Later calls while the session store lives do nothing.
    void configure(SettingsStore* settings, SessionStore* session);

    const QList<TextModule>& modules() const { return modules_; }
    const std::map<QUuid, Conflict>& conflicts() const { return conflicts_; }
    bool isLoaded() const { return isLoaded_; }
    const std::optional<QString>& syncError() const { return syncError_; }
    QList<TextModule> enabledModules() const;
    std::optional<WallTime> lastUsed(const QUuid& id) const;
    // Marks a module used at `when` and saves the library.
    void recordUse(const QUuid& id, WallTime when);

    // State, for the sync cycle, the edits and tests.
    const std::map<QUuid, TextModule>& confirmed() const { return confirmed_; }
    const std::map<QUuid, Pending>& pending() const { return pending_; }
    const std::optional<qint64>& libraryRevision() const { return libraryRevision_; }
    const std::optional<qint64>& owner() const { return owner_; }
    quint64 generation() const { return generation_; }
    const QString& directory() const { return setup_.directory; }

    // The owner's file; none without a folder.
    std::optional<QString> snapshotURL(qint64 owner) const;
    void activate(qint64 owner);
    void clearState();
    void sessionChanged(const std::optional<Session>& session);
    void handleAuthClear(const QString& reason);
    void wipeDeletedAccount();
    void processPendingWipes();
    void migrateLegacySnapshot();
    bool loadSnapshot(qint64 owner);
    bool saveSnapshot();
    void setAsideUnreadable(const QString& path);
    void rebuildModules();

    // Runs when an owner was activated and the library should be fetched; none: nothing.
    std::function<void()> onRefreshWanted;

Q_SIGNALS:
    void modulesChanged();
    void conflictsChanged();
    void isLoadedChanged();
    void syncErrorChanged();

private:
    void setLoaded(bool loaded);
    // The owner's file name for a wipe-list entry, when the entry is exactly such a file of this
    // store's folder; none for anything else.
    bool isOwnSnapshotPath(const QString& path) const;

    Setup setup_;
    QList<TextModule> modules_;
    std::map<QUuid, Conflict> conflicts_;
    bool isLoaded_ = false;
    std::optional<QString> syncError_;
    std::map<QUuid, TextModule> confirmed_;
    std::map<QUuid, Pending> pending_;
    std::map<QUuid, WallTime> lastUsed_;
    std::optional<qint64> libraryRevision_;
    std::optional<qint64> owner_;
    std::optional<qint64> lastOwner_;
    QPointer<SessionStore> session_;
    std::optional<QString> lastToken_;
    std::vector<QMetaObject::Connection> connections_;
    quint64 authObserver_ = 0;
    quint64 generation_ = 0;
};

} // namespace zv
