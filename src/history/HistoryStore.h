#pragma once
// The local history for the whole run: owns the history database, the recording files and the
// recovery list, and publishes what the start page shows (rows, search results, lifetime totals,
// selection, paging and the storage problem of the run). Main thread only; database work runs on
// the database's queue and file work on the recording queue.
//
// Stale asynchronous work is recognised by counters copied when it starts (`wipeEpoch`, the
// recovery list's generation, the search generation) and compared after each wait.

#include "foundation/Task.h"
#include "history/AudioFileStore.h"
#include "history/ComparisonSource.h"
#include "history/DictationRecoveryStore.h"
#include "history/HistoryDatabase.h"
#include "history/HistoryRowModel.h"
#include "history/RecoveryWork.h"
#include "history/ShadowCompareService.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

namespace test {
struct HistoryStoreProbe;
}

class APIClient;
class AudioFiles;
class HeldRecordings;
class SessionStore;
class SettingsStore;
class UserDefaults;

// Wipes the whole local history; `done` runs once the wipe has returned.
class HistoryWipe {
public:
    using Done = std::function<void()>;
    virtual ~HistoryWipe() = default;
    virtual void wipeAll(Done done) = 0;
};

class HistoryStore : public QObject, public HistoryWipe {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY canLoadMoreChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore WRITE setLoadingMore NOTIFY loadingMoreChanged)
    Q_PROPERTY(int pendingWrites READ pendingWrites NOTIFY pendingWritesChanged)

public:
    static constexpr int kPageSize = 50;
    static constexpr Duration kSearchDebounce = std::chrono::milliseconds(160);
    static constexpr Duration kThrottledCleanupInterval = std::chrono::seconds(3600);
    static inline const QString kWipePendingKey = QStringLiteral("history.wipePending");

    using Row = std::shared_ptr<HistoryRowModel>;
    using StorageIssue = HistoryDatabase::StorageIssue;

    struct Setup {
        std::optional<QString> databaseFile;
        AudioFileStore::Folders folders;
        std::shared_ptr<DispatchQueue> ioQueue;
        std::shared_ptr<AudioFiles> audioFiles;
        std::shared_ptr<UserDefaults> defaults;
        int busyTimeoutMs = 2000;
        // Recordings whose file could not be written, kept in memory to be written later.
        std::shared_ptr<HeldRecordings> heldRecordings;
    };
    // How often entries that could not be written are tried again.
    static constexpr Duration kHeldRetryInterval = std::chrono::seconds(30);

    // Audio and settings for a comparison transcript uploaded after the dictation.
    struct ShadowCompareRequest {
        QString audioTempURL;
        QString context;
        QString mainLanguage;
        bool multilingual = false;
        QStringList terms;
    };

    // One finished dictation handed over for storing.
    struct DictationInput {
        QString rawText;
        std::optional<QString> rawAnchored;
        QString finalText;
        double durationSeconds = 0;
        EnhancementLevel enhancement = EnhancementLevel::none;
        std::optional<QString> sourceRecording;
        std::optional<QString> moduleSlug;
        bool multilingualDetected = false;
        std::optional<QString> translationTarget;
        std::optional<QString> sourceDictationID;
        std::optional<QString> engineRawText;
        std::optional<ShadowCompareRequest> comparison;
        std::optional<QString> fanoutCorrId;
        std::optional<QString> liveProvider;
        std::optional<QString> audioMetrics;
        WallTime createdAt;
        bool fromRecovery = false;
        std::optional<QString> dictationIdentifier;
    };

    explicit HistoryStore(Setup setup);
    ~HistoryStore() override;

    // Hands over the settings and the session, connects the notifications and settings and starts
    // the start-up maintenance. Later calls do nothing.
    void configure(SettingsStore* settings, SessionStore* session);
    // The application became active: one retention clean-up run.
    void applicationDidBecomeActive();

    HistoryDatabase* database() const { return db_.get(); }
    AudioFileStore& audioStore() { return *audioStore_; }
    DictationRecoveryStore& recovery() { return *recovery_; }

    // Published state.
    const std::vector<Row>& recent() const { return recent_; }
    const std::optional<std::vector<Row>>& searchResults() const { return searchResults_; }
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    const LifetimeStats& lifetime() const { return lifetime_; }
    const QSet<QString>& selectedIDs() const { return selectedIDs_; }
    bool canLoadMore() const { return canLoadMore_; }
    bool loadingMore() const { return loadingMore_; }
    void setLoadingMore(bool value);
    const std::optional<StorageIssue>& storageIssue() const { return storageIssue_; }
    // The database's name was a symbolic link, so the history stays closed in this run.
    bool databaseRefusedAsLink() const { return databaseRefusedAsLink_; }
    // The user dismissed the storage notice.
    void dismissStorageNotice();
    int pendingWrites() const { return pendingWrites_; }
    // Entries the database refused (a full disk) or whose audio is held in memory are kept and
    // written again every kHeldRetryInterval, and after the next entry that is written.
    void retryHeldEntries();
    // The application quits: one last attempt for every entry and recording held, waited for.
    // What still cannot be written stays where the next start finds it: the recording, with the
    // entry's text beside it, in its folder or, without room there, in the runtime folder; the
    // next start offers it in the recovery list. What could not be kept even so is named in the
    // log.
    void writeHeldAtQuit();
    bool hasPendingWork() const;

    // The recovery work the clean-up and the wipe ask about the recordings it holds; it detaches
    // itself before it goes. Without one no recording is held elsewhere.
    void setRecoveryWork(RecoveryWork* work) { recoveryWork_ = work; }
    RecoveryWork* recoveryWork() const { return recoveryWork_; }
    // Comparison transcripts of an entry: uploaded after the dictation, or fetched when the speech
    // service already made one under a correlation id.
    using ShadowFetchEntry = ComparisonFetchEntry;
    // The comparison jobs' service (it outlives the store); without one an upload fails.
    void setComparisonService(ShadowCompareService* service) { comparison_ = service; }
    // The fetch of results made under a correlation id (the source outlives the store, or is
    // cleared first). Without one a fetch finds nothing.
    void setComparisonSource(ComparisonSource* source) { comparisonSource_ = source; }
    void startUploadComparison(const QString& id, const std::optional<QByteArray>& audio,
                               const ShadowCompareRequest& request);
    void startFetchComparison(const QString& id, const QString& fanoutCorrId,
                              const std::optional<QString>& liveProvider,
                              const std::optional<QByteArray>& audio,
                              const std::optional<ShadowCompareRequest>& request);

    // Storage bookkeeping.
    void markStorageUnavailable(const std::optional<QString>& source);
    // Whether the history holds the recording's dictation: none on a database error.
    void hasEntry(const QString& recordingURL, std::function<void(std::optional<bool>)> done);

    // Rows.
    Row rowModel(const DictationRecord& record);
    void pruneModelCache();
    void reloadRecent();

    // List operations.
    void loadMore();
    void toggleSelection(const QString& id);
    void clearSelection();
    static bool rowOrder(const HistoryRowModel& a, const HistoryRowModel& b);
    static void sortRows(std::vector<Row>& rows);

    // Recording a finished dictation; `done` gets whether the entry (or its audio) was stored.
    void recordDictation(DictationInput input, std::function<void(bool)> done = {});

    // Deleting entries.
    void deleteEntry(const QString& id);
    void deleteSelected();

    // Wiping the whole history.
    void startWipe();
    void wipeAll(Done done = {}) override;
    void handleAuthCleared(const QVariantMap& userInfo);

    // Re-refining an entry through the service's clean-up, and reverting it to its raw text. The
    // client is set once by the application object; without it a re-refinement fails visibly.
    void setCleanupClient(APIClient* client) { client_ = client; }
    void retryCleanup(const QString& id);
    void revertToRaw(const QString& id);
    // A failed clean-up call: an unauthorized answer goes to the session, anything else becomes
    // the row's error text.
    void reportRetryFailure(bool unauthorized, HistoryRowModel& row, const QString& token);
    // Testers: runs the clean-up again on the main and the comparison text of an entry and stores
    // both fresh results. `done` gets the stages with the fresh results, the stages as read when
    // no answer came back, or none when the rebuild could not start.
    void rebuildComparison(const QString& id,
                           std::function<void(std::optional<HistoryDatabase::ComparisonStages>)> done);

    // Retention.
    void applyRetention();
    void scheduleThrottledRetention();
    std::optional<WallTime> recoveryCutoff() const;

Q_SIGNALS:
    // A dictation (not a translation) went into the history: raw text, final text, its identifier.
    void recorded(const QString& rawText, const QString& finalText,
                  const std::optional<QString>& dictationID);
    void recentChanged();
    void searchResultsChanged();
    void searchTextChanged();
    void lifetimeChanged();
    void selectedIDsChanged();
    void canLoadMoreChanged();
    void loadingMoreChanged();
    void storageIssueChanged();
    void pendingWritesChanged();
    // A dictation could not be written to the history (or its audio not be kept): it is held and
    // written when it can be. Once per dictation.
    void entryHeld();

private:
    // Tests read the store's private state.
    friend struct test::HistoryStoreProbe;
    struct RecordState {
        DictationInput input;
        DictationRecord record;
        bool keep = true;
        int epoch = 0;
        QString generation;
        bool held = false; // held once already
    };

    Task<bool> record(RecordState state, std::function<void(bool)> done);
    // Keeps an entry that could not be written whole, to be written again.
    void holdEntry(RecordState state);
    bool audioHeld(const std::optional<QString>& source) const;
    void scheduleHeldRetry();
    Task<> runHeldRetry();
    bool isWriteStale(int epoch, bool fromRecovery, const QString& generation) const;
    static bool belongsOnLoadedPage(const HistoryRowModel& row, const DictationRecord& record);
    void endWrite();

    Task<> runSearch(QString text, std::uint64_t generation);
    Task<> runLoadMore(Row last);
    Task<> runReload();
    Task<> runRefreshLifetime();
    Task<> runRevalidate();
    Task<> runHasEntry(QString url, std::function<void(std::optional<bool>)> done);
    Task<> runDeleteEntry(QString id);
    Task<> runDeleteSelected(QStringList ids);
    Task<bool> performWipe();
    Task<> runWipe(Done done);
    Task<> runRetention();
    Task<> purgeExpiredRecoveryItems();
    Task<> purgeExpiredUnreadableRecordings();
    Task<> performStartupMaintenance();
    Task<> runRetryCleanup(QString id, QString token, EnhancementLevel level, bool multilingual);
    Task<> applyRetry(QString id, QString token, EnhancementLevel level, QString input,
                      std::optional<QString> answer, bool unauthorized);
    void finishRetry(const QString& id);
    void comparisonFailed(const QString& id, const QString& token,
                          const ShadowCompareService::ShadowError& error);
    EnhancementLevel refinementLevel(const std::optional<QString>& translationTarget) const;
    Task<> runRevert(QString id);
    void dropPurgedSearchResults(WallTime cutoff, const std::function<bool(const DictationRecord&)>& matches);

    void setRecent(std::vector<Row> rows);
    void setSearchResults(std::optional<std::vector<Row>> rows);
    void setLifetime(const LifetimeStats& stats);
    void setSelectedIDs(const QSet<QString>& ids, bool alwaysNotify = false);
    void setCanLoadMore(bool value);
    void setStorageIssue(const std::optional<StorageIssue>& issue);
    void setPendingWrites(int value);

    std::shared_ptr<UserDefaults> defaults_;
    std::unique_ptr<AudioFileStore> audioStore_;
    std::unique_ptr<DictationRecoveryStore> recovery_;
    std::unique_ptr<HistoryDatabase> db_;
    std::optional<QString> databaseFile_;

    std::vector<Row> recent_;
    std::optional<std::vector<Row>> searchResults_;
    QString searchText_;
    bool missedRecentInsert_ = false;
    LifetimeStats lifetime_;
    QSet<QString> selectedIDs_;
    bool canLoadMore_ = false;
    bool loadingMore_ = false;
    QPointer<SettingsStore> settings_;
    QPointer<SessionStore> session_;
    bool configured_ = false;
    std::uint64_t searchGeneration_ = 0;
    QHash<QString, Row> modelByID_;
    std::optional<StorageIssue> storageIssue_;
    bool databaseRefusedAsLink_ = false;
    bool resetNoticeOpen_ = false;
    QSet<QString> unconfirmedSources_;
    int wipeEpoch_ = 0;
    std::optional<WallTime> lastThrottledCleanupAt_;
    int pendingWrites_ = 0;
    int pendingCleanupRetries_ = 0;
    std::shared_ptr<HeldRecordings> heldRecordings_;
    std::vector<RecordState> heldEntries_;
    std::optional<Cancellable> heldRetry_;
    bool retryingHeld_ = false;
    std::uint64_t authObserver_ = 0;
    APIClient* client_ = nullptr;
    ShadowCompareService* comparison_ = nullptr;
    RecoveryWork* recoveryWork_ = nullptr;
    ComparisonSource* comparisonSource_ = nullptr;
    // Last: its tasks die before the state they use.
    TaskScope scope_;
};

} // namespace zv
