#pragma once
// The single diagnostic log. Any thread reports a step with one call (a category, an event name and
// a few text fields); the line goes to the unified log and to the rotating files diag.log and
// diag.1.log. The caller only captures the time and builds a short string; formatting the stamp and
// every file operation run on the serial diag-io queue.

#include "base/Clock.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace zv {

class DispatchQueue;

// Orders field keys by Unicode scalar value after canonical composition (plain code-unit order for
// the ASCII keys the callers use).
struct DiagKeyLess {
    bool operator()(const QString& a, const QString& b) const;
};

using DiagFields = std::map<QString, QString, DiagKeyLess>;

class ZVDiag {
public:
    enum class Category : std::uint8_t { audio, stream, auth, insert, app, milestone, dictation };

    static constexpr std::int64_t kDefaultMaxFileBytes = 524288;

    struct Config {
        // Resolves (and creates) the folder holding the log files; empty = no folder, unified log
        // only. Default: the application support folder's "Diagnostics".
        std::function<QString()> folder;
        std::int64_t maxFileBytes = kDefaultMaxFileBytes;
    };

    // The process-wide instance, created on first use.
    static ZVDiag& shared();

    ZVDiag();
    explicit ZVDiag(Config config);
    ~ZVDiag();
    ZVDiag(const ZVDiag&) = delete;
    ZVDiag& operator=(const ZVDiag&) = delete;

    // Never blocks on file work and never fails.
    void log(Category category, const QString& event, const DiagFields& fields = {});
    // Removes diag.log and diag.1.log after every line enqueued before.
    void clear();

    // The folder the files go to (resolved and created now); empty when there is none.
    QString folder() const;
    // Runs on the I/O queue after every line enqueued before it.
    void onIoQueue(std::function<void()> job);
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

private:
    void writeLine(WallTime time, const QString& body);

    Config config_;
    std::shared_ptr<DispatchQueue> ioQueue_;
};

} // namespace zv
