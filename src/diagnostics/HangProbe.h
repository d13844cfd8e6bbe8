#pragma once
// A developer watchdog for stalls of the main thread: measures every busy stretch of the main
// event loop (from waking up to blocking again), counts long ones in four buckets and every three
// seconds appends a summary to "HangProbe.log" when something was slow. Switched by the defaults
// key "dev.hangProbe.enabled", which its own queue follows once started.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class QObject;

namespace zv {

class DispatchQueue;
class UserDefaults;

class HangProbe {
public:
    struct Stats {
        Duration spanStart{0}; // 0: the main thread is idle
        std::int64_t frameCount = 0;
        std::uint64_t maxBusyNs = 0;
        std::uint64_t sumBusyNs = 0;
        std::int64_t over16 = 0, over33 = 0, over50 = 0, over100 = 0;
    };
    struct Aggregate {
        std::int64_t count = 0;
        std::int64_t maxBusyMs = 0;
        QString stack;
    };
    struct Config {
        std::shared_ptr<UserDefaults> defaults; // default: the telemetry defaults
        // Empty: no log; none: "HangProbe.log" in the diagnostics folder, resolved at first use.
        std::optional<QString> logPath;
    };

    static constexpr const char kEnabledKey[] = "dev.hangProbe.enabled";
    static constexpr Duration kCaptureThreshold = std::chrono::milliseconds(18);
    static constexpr Duration kMinCaptureGap = std::chrono::milliseconds(120);
    static constexpr Duration kFlushInterval = std::chrono::seconds(3);
    static constexpr Duration kActivePoll = std::chrono::milliseconds(4);
    static constexpr Duration kIdlePoll = std::chrono::seconds(1);

    // The probe the application object installed (SharedInstance<HangProbe>), or null.
    static HangProbe* shared();
    explicit HangProbe(Config config);
    ~HangProbe();

    // Main thread, once per launch: starts the watch loop when the key is true now.
    bool startIfEnabled();
    void start();

    // What the event-loop observer calls on the main thread.
    void afterWaiting();
    void beforeWaiting();

    // The watch loop's work (on the probe's queue).
    void setEnabled(bool on);
    void flush(bool final);
    bool enabled() const { return enabled_; }
    Stats stats() const;
    Duration lastCapture() const { return lastCapture_; }
    QString logPath();

private:
    void step();
    void append(const QString& text);
    void installObserver();
    void removeObserver();
    QString stamp() const;

    Config config_;
    std::shared_ptr<DispatchQueue> queue_;
    mutable std::mutex lock_;
    Stats stats_;
    bool enabled_ = false;
    int countdown_ = 0;
    Duration lastCapture_{0};
    Duration lastFlush_{0};
    std::map<QString, Aggregate> aggregates_;
    std::optional<QString> logPath_;
    std::shared_ptr<QObject> observer_; // main thread
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zv
