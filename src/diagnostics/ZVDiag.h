#pragma once
// The single diagnostic log. Any thread reports a step with one call (a category, an event name and
// a few text fields); the line goes to the unified log and to the rotating files diag.log and
// diag.1.log. The caller only captures the time and builds a short string; formatting the stamp and
// every file operation run on the serial diag-io queue.

#include "base/Clock.h"
#include "diagnostics/DiagCategory.h"
#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryRecorder.h"
#include "diagnostics/TelemetryRoute.h"
#include "foundation/Executor.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace zv {

class DispatchQueue;
class StoreFailureReport;
class TelemetryBuffer;
struct TelemetryEvent;

// Orders field keys by Unicode scalar value after canonical composition (plain code-unit order for
// the ASCII keys the callers use).
struct DiagKeyLess {
    bool operator()(const QString& a, const QString& b) const;
};

using DiagFields = std::map<QString, QString, DiagKeyLess>;

class ZVDiag : public QObject, public TelemetryRecorder {
    Q_OBJECT
public:
    using Category = DiagCategory;

    static constexpr std::int64_t kDefaultMaxFileBytes = 524288;

    struct Config {
        // The folder holding the log files, created when missing; empty = no folder, unified log
        // only. None: the application support folder's "Diagnostics".
        std::optional<QString> folder;
        std::int64_t maxFileBytes = kDefaultMaxFileBytes;
    };

    // The instance the application object installed (SharedInstance<ZVDiag>); before that, and
    // in programs that install none, a log without files or buffer: lines reach the unified log
    // only and events are dropped.
    static ZVDiag& shared();
    // Reports an earlier failure of the telemetry store as an event of the shared log; lives for
    // the whole process.
    static StoreFailureReport& storeFailureReport();

    // Keeps no telemetry (noTelemetryRoute) and writes to the default folder.
    ZVDiag();
    // Recorded events and counts go to `telemetry`'s buffer (none drops them, after the log line),
    // and each stored event asks its uploader for a send shortly after.
    ZVDiag(Config config, TelemetryRoute& telemetry);
    ~ZVDiag() override;
    ZVDiag(const ZVDiag&) = delete;
    ZVDiag& operator=(const ZVDiag&) = delete;

    // Never blocks on file work and never fails.
    void log(Category category, const QString& event, const DiagFields& fields = {});
    // Removes diag.log and diag.1.log after every line enqueued before.
    void clear();

    // Telemetry: a log line with the readable values, then a buffered row with the packed ones.
    // Exactly one of `committed` / `dropped` runs, on the buffer's queue. Never blocks.
    void record(const TelemetryEvent& event, const std::optional<TelemetryEnvelope>& envelope = std::nullopt,
                Settled committed = {}, Settled dropped = {}) override;
    // Adds one to today's counter; a few counters also raise a client-issue event.
    void count(TelemetryCounter counter);
    // Reports that an earlier event could not be stored.
    void recordSelfFailure();

    // Runs `completion` on the I/O queue with the report header and both log files; it sees every
    // line enqueued before the call.
    void exportText(std::function<void(QString)> completion);

    // The folder the files go to (resolved and created now); empty when there is none.
    QString folder() const;
    // Runs on the I/O queue after every line enqueued before it.
    void onIoQueue(Job job);
    // Waits until every line enqueued so far has been written.
    void waitForIo();
    std::int64_t maxFileBytes() const { return config_.maxFileBytes; }

    static QString categoryWord(Category category);
    // "category.event key=value ..." (the line after its time stamp).
    static QString lineBody(Category category, const QString& event, const DiagFields& fields);
    // "[yyyy-MM-dd HH:mm:ss.SSS] " in local time.
    static QString stampPrefix(WallTime time);

    static QString defaultFolder();
    static constexpr const char kCurrentFileName[] = "diag.log";
    static constexpr const char kPreviousFileName[] = "diag.1.log";

Q_SIGNALS:
    // Every dictation-end event recorded while someone listens, emitted on the main thread.
    void dictationEnded(const zv::TelemetryEvent& event);

private:
    void writeLine(WallTime time, const QString& body);
    // A line's stamp, as stampPrefix writes it; the date and time to the second are formatted once
    // for each second (I/O queue only).
    QString linePrefix(WallTime time);
    void closeLogFile();

    Config config_;
    TelemetryRoute& telemetry_;
    std::shared_ptr<DispatchQueue> ioQueue_;
    bool fileUnusableReported_ = false; // I/O queue only
    // The log file kept open between lines, and which file it is (I/O queue only).
    int logFd_ = -1;
    std::uint64_t logDevice_ = 0;
    std::uint64_t logInode_ = 0;
    // The second the last stamp fell in, and its text up to the milliseconds (I/O queue only).
    std::optional<qint64> stampSecond_;
    QString stampSecondText_;
};

} // namespace zv
