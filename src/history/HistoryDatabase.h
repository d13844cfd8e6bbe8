#pragma once
// The local history of finished dictations: one SQLite file, `history.sqlite`, with a full-text
// index over final and raw text and one row of lifetime totals. One connection, used only on the
// database's own serial queue.
//
// Opening migrates the file up to schema version 13. A file that turns out damaged (not a
// database, corrupt, or with damaged schema text) is moved aside under
// "<name>.defekt-yyyyMMdd-HHmmss" and replaced by a fresh file holding the entries that could still
// be read from it; any other failure (busy, locked, read-only, disk full) leaves the file where it
// is and the history is unavailable for this run.

#include "base/Clock.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "models/DictationRecord.h"
#include "persistence/SqliteDatabase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class ApplicationPaths;

class HistoryDatabase {
public:
    enum class StorageIssue { recoveredAfterReset, unavailable };

    static constexpr std::int64_t kSchemaVersion = 13;
    static constexpr const char kQueueLabel[] = "at.qelto.zelvan.zodi.history";
    static constexpr const char kFileName[] = "history.sqlite";

    struct OpenResult {
        std::unique_ptr<HistoryDatabase> database;
        std::optional<StorageIssue> issue;
        // The file's name is a symbolic link: refused, and neither it nor its target touched.
        bool refusedLink = false;
    };

    struct ComparisonStages {
        std::optional<QString> engineRaw;
        std::optional<QString> pre;
        std::optional<QString> final;
        std::optional<QString> shadowRaw;
        std::optional<QString> shadowPre;
        std::optional<QString> freshMain;
        std::optional<QString> freshShadow;
        bool operator==(const ComparisonStages&) const = default;
    };

    struct PageCursor {
        WallTime createdAt;
        QString id;
    };

    struct DeleteResult {
        bool ok = false;
        QStringList audioURLs;
    };

    struct PurgeResult {
        std::int64_t deleted = 0;
        QStringList audioURLs;
    };

    // Opens the file at `fileURL` (none: no location), backing up a damaged file. Blocks until
    // the file is open and migrated. A database comes with no issue or `recoveredAfterReset`;
    // no database always with `unavailable`.
    static OpenResult open(const std::optional<QString>& fileURL, int busyTimeoutMs = 2000);
    // `history.sqlite` in the application-support folder; none when there is none.
    static std::optional<QString> defaultFileURL(const ApplicationPaths& paths);
    // One attempt: an open, migrated database, or none with the SQLite result that failed.
    static std::unique_ptr<HistoryDatabase> openFile(const QString& fileURL, int busyTimeoutMs = 2000,
                                                     int* failure = nullptr);

    // True when no damaged-file copy is left beside the database file.
    static bool removeBrokenCopies(const std::optional<QString>& fileURL);
    // The damaged-file copies in `folder`; empty when the folder is missing, none when unlistable.
    static std::optional<QStringList> listBrokenCopies(const QString& folder, const QString& fileURL);
    // Removes the file and its -wal and -shm companions; true when none of them is left.
    static bool removeFiles(const QString& fileURL);

    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    const std::shared_ptr<DispatchQueue>& queue() const { return queue_; }

    // Runs `work` on the database queue and hands its result to `done` on the main queue; `done`
    // is dropped when `context` is gone by then.
    template <class R>
    void run(std::function<R(HistoryDatabase&)> work, QObject* context, std::function<void(R)> done);

    // Statement primitives: on the queue only.
    std::optional<SqliteStatement> prepare(const QString& sql);
    void exec(const QString& sql);
    bool runScript(const QString& sql);
    QString lastErrorMessage() const;

    // Operations on the queue.
    bool record(const DictationRecord& record, bool storeRow, const std::optional<QString>& rawAnchored,
                const std::optional<QString>& sourceDictationID, const std::optional<QString>& audioMetrics,
                bool countsInLifetime);
    bool insert(const DictationRecord& record, const std::optional<QString>& rawAnchored,
                const std::optional<QString>& sourceDictationID, const std::optional<QString>& audioMetrics,
                bool isNote);
    bool bumpLifetime(std::int64_t words, std::int64_t chars, std::int64_t seconds);
    std::vector<DictationRecord> recentPage(const std::optional<PageCursor>& cursor, int limit);
    std::vector<DictationRecord> search(const QString& matchExpression, int limit);
    std::optional<QString> rawText(const QString& id);
    std::optional<QString> anchoredRawText(const QString& id);
    std::optional<QString> sourceDictationID(const QString& id);
    std::optional<ComparisonStages> comparisonStages(const QString& id);
    void updateRefinement(const QString& id, const QString& finalText, std::int64_t wordCount,
                          std::int64_t charCount, EnhancementLevel enhancement);
    void updateShadowText(const QString& id, const QString& text);
    void updateShadowComparison(const QString& id, const QString& shadowText,
                                const std::optional<QString>& liveProvider, const QString& shadowProvider,
                                const std::optional<QString>& shadowPre);
    void updateEngineRaw(const QString& id, const QString& text);
    void updateFreshAI(const QString& id, const std::optional<QString>& main,
                       const std::optional<QString>& shadow);
    DeleteResult deleteIds(const QStringList& ids);
    bool deleteAll();
    PurgeResult purgeModule(WallTime cutoff, const QString& moduleSlug);
    PurgeResult purgeGeneral(WallTime cutoff, const QStringList& moduleSlugsWithOwnRetention);
    std::optional<QStringList> allAudioURLs();
    std::optional<bool> contains(const QString& id);
    LifetimeStats lifetime();

    // The conjunction of quoted prefix terms for the alphanumeric pieces of `text`; empty when
    // there is none. No quote or operator of the user's text reaches it. Any thread.
    static QString matchExpression(const QString& text);

private:
    HistoryDatabase(QString fileURL, SqliteDatabase db);
    bool migrate();
    bool schemaReadable();
    // Copies the rows and lifetime totals that SQLite can still read from the damaged file set
    // aside at `copy` (its write-ahead log at `copyWal`) into this fresh database, leaving the copy
    // as it is; on the queue. The number of rows kept.
    std::int64_t salvage(const QString& copy, const QString& copyWal);
    bool addColumnIfMissing(const QString& table, const QString& column, const QString& type);
    std::vector<DictationRecord> readRecords(SqliteStatement& stmt);
    PurgeResult purgeWhere(WallTime cutoff, const QString& filter, const QStringList& values);
    bool execDirect(const QString& sql);
    void close();

    QString fileURL_;
    SqliteDatabase db_;
    std::shared_ptr<DispatchQueue> queue_;
};

template <class R>
void HistoryDatabase::run(std::function<R(HistoryDatabase&)> work, QObject* context,
                          std::function<void(R)> done) {
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    queue_->post([this, work = std::move(work), guard, hadContext, done = std::move(done)]() mutable {
        auto result = std::make_shared<R>(work(*this));
        MainQueue::instance().post([guard, hadContext, done = std::move(done), result] {
            if (hadContext && !guard)
                return;
            if (done)
                done(std::move(*result));
        });
    });
}

} // namespace zv
