#pragma once
// Moves what the telemetry buffer holds to the service's diagnostics route: one cycle sends the
// counters of past days, the events in batches and the settings snapshots, deleting what the
// service took. Cycles run on their own serial queue, one request at a time, and only when
// triggered; nothing is sent while a dictation runs. A head batch the service keeps refusing is
// given up after five refusals so that it cannot block everything behind it.

#include "base/Clock.h"
#include "diagnostics/StoredSessionToken.h"
#include "diagnostics/TelemetryRoute.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <variant>

namespace zv {

class DispatchQueue;
class TelemetryBuffer;

struct UploadAccepted {
    std::optional<QJsonObject> answer;
};
struct UploadRejected {
    int status = 0;
};
struct UploadFailed {};
using UploadOutcome = std::variant<UploadAccepted, UploadRejected, UploadFailed>;

class TelemetryUploader {
public:
    static constexpr int kBatchLimit = 200;
    static constexpr int kSettingsBatchLimit = 20;
    static constexpr std::int64_t kSettingsRequestBytes = 400000;
    static constexpr int kMaxHeadRejects = 5;
    // How long an idle flush waits for the main thread to hand over the stored token; past it the
    // cycle goes without one.
    static constexpr Duration kStoredTokenBudget = std::chrono::seconds(2);
    struct Config {
        QString endpoint;                      // the service's diagnostics route; nothing is sent without one
        QString appVersion;                    // "X-App-Version"; default: the envelope's application version
        std::optional<QString> installationID; // none: the stored installation id at each send
        Duration requestTimeout = std::chrono::seconds(60);
        // A request that receives nothing for this long is given up as well.
        Duration idleTimeout = std::chrono::seconds(20);
    };

    // The uploader the application object installed (SharedInstance<TelemetryUploader>), or null.
    static TelemetryUploader* shared();
    // Sends what `telemetry`'s buffer holds; `telemetry` outlives the uploader.
    TelemetryUploader(Config config, const TelemetryRoute& telemetry);
    ~TelemetryUploader();
    TelemetryUploader(const TelemetryUploader&) = delete;
    TelemetryUploader& operator=(const TelemetryUploader&) = delete;

    // Returns at once; one cycle with this token unless a cycle runs or a dictation is active.
    void flush(std::optional<QString> bearerToken);
    // Returns at once; one cycle about a second later, merging requests made meanwhile.
    void scheduleIdleFlush();

    void setDictationActive(bool active);
    bool dictationActive() const;

    void setEndpoint(const QString& endpoint);
    // Main thread. Where an idle flush reads the stored session's token, on the main thread; none
    // (and before the first call): without a token. Cleared before `source` goes.
    void setStoredToken(const StoredSessionToken* source);

    // A bearer token travels only encrypted; plain http is accepted for this machine alone.
    static bool mayCarryToken(const QUrl& url);

    DispatchQueue& queue() const { return *queue_; }
    // Finished cycles (for watchers that wait for quiet).
    std::uint64_t completedCycles() const { return completedCycles_.load(); }

private:
    void runCycle(const std::optional<QString>& token);
    void countersStage(TelemetryBuffer& buffer, const std::shared_ptr<TelemetryBuffer>& keep,
                       const std::optional<QString>& token);
    void eventsStage(TelemetryBuffer& buffer, const std::shared_ptr<TelemetryBuffer>& keep,
                     const std::optional<QString>& token);
    void settingsStage(TelemetryBuffer& buffer, const std::shared_ptr<TelemetryBuffer>& keep,
                       const std::optional<QString>& token);
    UploadOutcome send(const QByteArray& body, const std::optional<QString>& token);
    QString installationID() const;

    struct PendingReply;

    Config config_;
    const TelemetryRoute& telemetry_;
    // Written on the main thread and asked there; shared with token reads still on their way.
    std::shared_ptr<std::atomic<const StoredSessionToken*>> storedToken_ =
        std::make_shared<std::atomic<const StoredSessionToken*>>(nullptr);
    std::shared_ptr<DispatchQueue> queue_;
    mutable std::mutex configMutex_;
    mutable std::mutex dictationMutex_;
    bool dictationActive_ = false;
    // Queue-only state.
    bool inFlight_ = false;
    bool idleFlushPending_ = false;
    std::int64_t rejectedHeadID_ = 0; // highest row of the batch the service keeps refusing
    int rejectedHeadCount_ = 0;
    std::int64_t rejectedSettingsHeadID_ = 0;
    int rejectedSettingsHeadCount_ = 0;
    std::atomic<std::uint64_t> completedCycles_{0};
    // Requests out on the main thread, settled as failed when the uploader closes.
    std::mutex pendingMutex_;
    bool closing_ = false;
    std::set<std::shared_ptr<PendingReply>> pending_;
};

} // namespace zv
