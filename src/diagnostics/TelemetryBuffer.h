#pragma once
// Everything telemetry still has to send: events with their envelopes, daily usage counts and
// settings snapshots, in one SQLite file (dq.sqlite, WAL) next to the diagnostic log. All database
// work runs on the buffer's own serial queue; nothing here ever fails a caller. The buffer bounds
// itself by age, rows and bytes, counts what it had to discard, and leaves a flag in the user
// defaults when it cannot store, so that the failure is reported once storing works again.

#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryContext.h"
#include "foundation/DispatchQueue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

class SqliteDatabase;
class StoreFailureReport;
class UserDefaults;

class TelemetryBuffer : public std::enable_shared_from_this<TelemetryBuffer> {
public:
    struct Row {
        std::int64_t id = 0;
        std::int64_t seq = 0;
        std::int64_t ts = 0;
        int cat = 0;
        int code = 0;
        QString fields;
        TelemetryEnvelope envelope;
        bool operator==(const Row&) const = default;
    };
    struct CounterRow {
        std::int64_t day = 0;
        QString ver;
        QString name;
        std::int64_t n = 0;
        bool operator==(const CounterRow&) const = default;
    };
    struct SettingsRow {
        std::int64_t id = 0;
        QString body;
        bool operator==(const SettingsRow&) const = default;
    };

    static constexpr std::int64_t kMaxRows = 2000;
    static constexpr std::int64_t kMaxBytes = 4194304;
    static constexpr std::int64_t kMaxAgeMs = 2592000000;
    static constexpr std::int64_t kMaxSettingsBytes = 524288;
    static constexpr std::int64_t kDayMs = 86400000;
    static constexpr const char kSelfFailKey[] = "diagnostics.selfFailPending";

    struct Config {
        // The database file; empty when it cannot be resolved. None: "dq.sqlite" in the
        // diagnostics folder, resolved at each open.
        std::optional<QString> path;
        std::shared_ptr<UserDefaults> defaults; // default: telemetryDefaults()
        QString appVersion;                     // default: the envelope's application version
    };

    // The buffer the application object installed (SharedPointerInstance<TelemetryBuffer>), or null.
    static std::shared_ptr<TelemetryBuffer> sharedPointer();
    // Creates a buffer and enqueues its open. `selfFailure` records an earlier failure to store
    // and outlives the buffer.
    static std::shared_ptr<TelemetryBuffer> create(Config config, StoreFailureReport& selfFailure);
    ~TelemetryBuffer();

    DispatchQueue& queue() const { return *queue_; }

    // Enqueued operations: return at once, run later on the queue.
    void insertEvent(std::int64_t ts, int cat, int code, QString fields, TelemetryEnvelope envelope,
                     std::function<void()> committed = {}, std::function<void()> dropped = {});
    void increment(TelemetryCounter counter);
    // Takes the sent counts off their rows; rows left at zero go.
    void deleteCounters(std::vector<CounterRow> sent);
    void dropEvents(std::int64_t id);
    void insertSettings(QString fingerprint, std::int64_t ts, QString body, std::int64_t minIntervalMs,
                        std::function<void(bool)> completion);
    void deleteSettings(std::int64_t id);
    void setLastRejectCode(std::int64_t status);

    // On the queue only.
    std::vector<CounterRow> pendingCounters();
    std::vector<Row> fetchEvents(std::int64_t limit);
    void deleteEvents(std::int64_t id);
    std::vector<SettingsRow> fetchSettings(std::int64_t limit);
    std::pair<std::int64_t, std::int64_t> selfStatus();
    void acknowledgeSelfStatus(std::int64_t sentOverflow);
    bool hasDatabase() const { return db_ != nullptr; }
    std::int64_t metaValue(const QString& key); // 0 when missing
    SqliteDatabase* database() const { return db_.get(); }

    // Empties the buffer, keeping the sequence numbering; waits for the queue. Not from the queue.
    bool wipe();

    // Runs `fn` on the queue and waits for its result.
    template <class F> auto sync(F fn) { return queue_->sync(std::move(fn)); }

    static std::int64_t nowMs();

private:
    TelemetryBuffer(Config config, StoreFailureReport& selfFailure);
    void open();
    void prune();
    void pruneSettings(std::int64_t now);
    void checkSelfFailure();
    void setSelfFailPending(bool pending);
    bool metaWrite(const QString& key, std::int64_t value);
    bool metaAdd(const QString& key, std::int64_t delta);
    bool wipeOnQueue();

    Config config_;
    StoreFailureReport& selfFailure_;
    std::shared_ptr<DispatchQueue> queue_;
    std::unique_ptr<SqliteDatabase> db_;
};

} // namespace zv
