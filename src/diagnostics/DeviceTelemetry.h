#pragma once
// Telemetry front ends for noisy sources: refused presses of dictation devices folded into one
// event per kind of refusal and 10-second window, field-navigation counters, and agent problems
// reported at most once per kind and run.

#include "diagnostics/TelemetryCodes.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/TelemetrySink.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

namespace zv {

class DeviceTelemetry : public std::enable_shared_from_this<DeviceTelemetry> {
public:
    struct PendingKey {
        TelemetryEvent::DeviceClass device;
        TelemetryEvent::DeviceAction action;
        TelemetryEvent::DeviceRejection why;
        auto operator<=>(const PendingKey&) const = default;
    };
    static constexpr double kDebounceSeconds = 10.0;

    static DeviceTelemetry& shared();
    // Events and counts go to `sink`, which outlives the front end; the window's report is a
    // timer of the current scheduler on the main queue.
    static std::shared_ptr<DeviceTelemetry> create(TelemetrySink& sink);

    // Main thread.
    void recordRejectedPress(TelemetryEvent::DeviceClass device, TelemetryEvent::DeviceAction action,
                             TelemetryEvent::DeviceRejection why);
    void flushRejected(const PendingKey& key);

    void send(const TelemetryEvent& event) const { sink_.record(event); }
    void count(TelemetryCounter counter) const { sink_.count(counter); }

private:
    explicit DeviceTelemetry(TelemetrySink& sink);
    std::map<PendingKey, std::int64_t> pending_;
    TelemetrySink& sink_;
};

// "claude_code", "codex", "grok"; anything else gives nothing.
std::optional<TelemetryEvent::AgentTool> agentToolFromName(const std::optional<QString>& name);

// Records each pair of tool and reason into `sink` at most once while `memory` lives (the run's,
// kept by whoever receives the agents' events, guarded by `lock`); true when it was recorded.
// Any thread.
bool reportAgentEventRejectedOnce(std::optional<TelemetryEvent::AgentTool> tool,
                                  TelemetryEvent::AgentEventRejection reason, TelemetrySink& sink,
                                  std::set<QString>& memory, std::mutex& lock);

} // namespace zv
