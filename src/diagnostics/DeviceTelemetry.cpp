#include "diagnostics/DeviceTelemetry.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <mutex>
#include <set>

namespace zv {

namespace detail_DeviceTelemetry {

// The diagnostic log installed at the time of each report (ZVDiag::shared()).
class SharedDiagSink final : public TelemetrySink {
public:
    void record(const TelemetryEvent& event) override { ZVDiag::shared().record(event); }
    void count(TelemetryCounter counter) override { ZVDiag::shared().count(counter); }
};
} // namespace detail_DeviceTelemetry

DeviceTelemetry& DeviceTelemetry::shared() {
    static auto* sink = new detail_DeviceTelemetry::SharedDiagSink(); // kept for the process
    static const std::shared_ptr<DeviceTelemetry> instance = create(*sink);
    return *instance;
}

std::shared_ptr<DeviceTelemetry> DeviceTelemetry::create(TelemetrySink& sink) {
    return std::shared_ptr<DeviceTelemetry>(new DeviceTelemetry(sink));
}

DeviceTelemetry::DeviceTelemetry(TelemetrySink& sink) : sink_(sink) {}

void DeviceTelemetry::recordRejectedPress(TelemetryEvent::DeviceClass device,
                                          TelemetryEvent::DeviceAction action,
                                          TelemetryEvent::DeviceRejection why) {
    const PendingKey key{device, action, why};
    if (auto it = pending_.find(key); it != pending_.end()) {
        ++it->second; // a report for this key is already scheduled
        return;
    }
    pending_[key] = 1;
    std::weak_ptr<DeviceTelemetry> weak = weak_from_this();
    Scheduler::current().after(MainQueue::instance(), fromSeconds(kDebounceSeconds), [weak, key] {
        if (auto self = weak.lock())
            self->flushRejected(key);
    });
}

void DeviceTelemetry::flushRejected(const PendingKey& key) {
    const auto it = pending_.find(key);
    if (it == pending_.end())
        return;
    const std::int64_t presses = it->second;
    pending_.erase(it);
    sink_.record(TelemetryEvent::DevicePressRejected{key.device, key.action, key.why, presses});
}

std::optional<TelemetryEvent::AgentTool> agentToolFromName(const std::optional<QString>& name) {
    if (!name)
        return std::nullopt;
    if (*name == QLatin1String("claude_code"))
        return TelemetryEvent::AgentTool::claude;
    if (*name == QLatin1String("codex"))
        return TelemetryEvent::AgentTool::codex;
    if (*name == QLatin1String("grok"))
        return TelemetryEvent::AgentTool::grok;
    return std::nullopt;
}

bool reportAgentEventRejectedOnce(std::optional<TelemetryEvent::AgentTool> tool,
                                  TelemetryEvent::AgentEventRejection reason, TelemetrySink& sink,
                                  std::set<QString>& memory, std::mutex& lock) {
    const QString key = (tool ? rawValue(*tool) : QStringLiteral("-")) + QLatin1Char('|') + rawValue(reason);
    bool inserted;
    {
        std::lock_guard guard(lock);
        inserted = memory.insert(key).second;
    }
    if (inserted)
        sink.record(TelemetryEvent::AgentEventsRejected{tool, reason});
    return inserted;
}

} // namespace zv
