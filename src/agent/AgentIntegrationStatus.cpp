#include "agent/AgentIntegrationStatus.h"

namespace zv {

// The failure reasons and the telemetry reasons share their cases, order and texts.
static_assert(RawTexts<TelemetryEvent::AgentSetupReason>::values.size() ==
              std::size_t(AgentSetupFailure::questionToolFailed) + 1);

TelemetryEvent::AgentSetupReason agentSetupReason(AgentSetupFailure failure) {
    return TelemetryEvent::AgentSetupReason(std::uint8_t(failure));
}

QString toRaw(AgentSetupFailure failure) {
    return rawValue(agentSetupReason(failure));
}

} // namespace zv
