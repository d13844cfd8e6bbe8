#pragma once
// The signed-in account's text-module library on this computer: the modules as the service last
// confirmed them, the local operations not yet confirmed, the conflicts the user still has to
// settle and when each module was last used, kept in one snapshot file per account
// ("text-modules-<user id>.json", owner-only) so that the library is there offline and after a
// restart. It follows sign-in, sign-out and account deletion, and publishes the visible list.
// Main thread only; `generation` moves at every owner change so late results are dropped.

#include "foundation/Cancellable.h"
#include "foundation/Task.h"
#include "networking/TextModuleTypes.h"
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
#include <variant>
#include <vector>

namespace zv {

namespace test {
struct TextModuleStoreProbe;
}

// Why an edit of the library was refused.
namespace TextModuleEditErrorCase {
struct Invalid {
    QString code; // the validation code
    bool operator==(const Invalid&) const = default;
};
struct NameTaken {
    QString key; // the match key another module already uses
    bool operator==(const NameTaken&) const = default;
};
struct Limit {
    bool operator==(const Limit&) const = default;
};
struct NotLoaded {
    bool operator==(const NotLoaded&) const = default;
};
struct ChangedSinceOpened {
    bool operator==(const ChangedSinceOpened&) const = default;
};
struct Storage {
    bool operator==(const Storage&) const = default;
};
} // namespace TextModuleEditErrorCase
using TextModuleEditError =
    std::variant<TextModuleEditErrorCase::Invalid, TextModuleEditErrorCase::NameTaken,
                 TextModuleEditErrorCase::Limit, TextModuleEditErrorCase::NotLoaded,
                 TextModuleEditErrorCase::ChangedSinceOpened, TextModuleEditErrorCase::Storage>;
// The text the views show for a refused edit.
QString userText(const TextModuleEditError& error);
// The text a conflict row shows for its reason.
QString conflictText(TextModuleSyncRules::ConflictReason reason);

class APIClient;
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
    // What reads of a snapshot: entries (modules, pending edits, conflicts, use dates) that do not
    // are counted and left out. None when the file's own form does not read.
    struct ReadableSnapshot {
        Snapshot snapshot;
        int dropped = 0;
    };
    static std::optional<ReadableSnapshot> decodeReadableSnapshot(const QByteArray& bytes);
    // Whole seconds, UTC, "Z".
    static QString dateText(WallTime time);
    static std::optional<WallTime> parseDate(const QString& text);

    static inline const QString kWipePendingKey = QStringLiteral("textModulesWipePending");
    static inline const QString kLegacyFileName = QStringLiteral("text-modules.json");

    using EditError = TextModuleEditError;
    using EditResult = std::expected<TextModule, EditError>;

    static constexpr int kMaxModules = 200;
    static constexpr qsizetype kMaxLibraryBytes = 4'194'304;
    static constexpr Duration kDebounce = std::chrono::milliseconds(800);
    static constexpr Duration kFirstRetryDelay = std::chrono::seconds(15);
    static constexpr Duration kMaxRetryDelay = std::chrono::seconds(300);
    static constexpr int kMaxFetches = 3;
    static constexpr int kMaxPasses = 5;
    static QString fetchFailedText();
    static QString pushFailedText();

    struct Setup {
        std::shared_ptr<UserDefaults> defaults;
        // The snapshot folder; empty: nothing is ever read or written.
        QString directory;
        // The service; none: the library is never fetched or pushed.
        APIClient* client = nullptr;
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
    // False when the file could not be moved: it stays where it is.
    bool setAsideUnreadable(const QString& path);
    void keepUnreadableCopy(const QString& path, const QByteArray& bytes);
    // "<name>.corrupt-<date>.json" beside `path`.
    static QString asideName(const QString& path);
    void rebuildModules();

    // The sync cycle: a refresh fetches the library and then pushes; a push sends the pending
    // operations one by one. Each runs at most once at a time.
    void refreshLibrary();
    void syncPending();
    // (Re)starts the push that follows local changes after a short quiet time.
    void scheduleSync();
    // A refresh after the current retry delay, unless one is scheduled; the delay doubles.
    void scheduleRetry();
    void appDidBecomeActive();
    void dropSettledDeletes();

    // Edits: each is in the snapshot file before it returns, or is taken back whole.
    std::optional<EditError> validateEdit(const TextModule& module, bool isNew) const;
    EditResult stageUpsert(const TextModule& module, int baseRevision);
    EditResult saveModule(const TextModule& module);
    // The editor's save: refused when the module changed elsewhere since `opened` was shown.
    EditResult saveModule(const TextModule& module, const TextModule& opened);
    EditResult duplicateModule(const TextModule& module);
    bool deleteModule(const QUuid& id);
    // A new module as the editor creates it: a new id, revision 0, dated now.
    static TextModule newModule(const QString& title, const QStringList& aliases, const QString& body,
                                bool isEnabled);

    // The service's answers to a pushed operation, folded into the library.
    void applyAcceptedUpsert(const TextModule& saved, const QUuid& id, const Sent& sent);
    void applyAcceptedDelete(const QUuid& id, const Sent& sent);
    void applyServerResult(const TextModuleStaleError& error, const Sent& sent, const QUuid& id);
    void applyRejection(const QString& code, const Sent& sent, const QUuid& id);
    // The user's settling of a conflict.
    EditResult keepMine(const QUuid& id);
    bool discardConflict(const QUuid& id);

Q_SIGNALS:
    void modulesChanged();
    void conflictsChanged();
    void isLoadedChanged();
    void syncErrorChanged();

private:
    // Tests read the store's sync state.
    friend struct test::TextModuleStoreProbe;
    enum class PushStep { continues, ends };
    Task<> runRefresh();
    Task<> runPush();
    PushStep handlePushAnswer(const QUuid& id, const Sent& sent, const QString& token,
                              const std::expected<std::optional<TextModule>, TextModuleRouteError>& answer);
    void cancelSyncTimers();
    void setSyncError(const std::optional<QString>& text);
    void setConflicts(std::map<QUuid, Conflict> conflicts);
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
    // The owner's file that could neither be read nor moved aside: never written over.
    std::optional<QString> untouchableSnapshot_;
    QPointer<SessionStore> session_;
    std::optional<QString> lastToken_;
    std::vector<QMetaObject::Connection> connections_;
    quint64 authObserver_ = 0;
    quint64 generation_ = 0;

    quint64 confirmEpoch_ = 0;
    bool isRefreshing_ = false;
    bool isSyncing_ = false;
    bool syncAgain_ = false;
    std::optional<Cancellable> retryTask_;
    std::optional<Cancellable> debounceTask_;
    Duration retryDelay_ = kFirstRetryDelay;
    TaskScope tasks_; // last: its frames go before the state they use
};

} // namespace zv
