#pragma once
// Feeds recorded telemetry into the feedback prompt policy.

#include "diagnostics/TelemetryEvent.h"
#include "models/FeedbackPromptPolicy.h"

#include <optional>

namespace zv {

// What the policy reads from a dictation-end event; nothing for every other event.
std::optional<FeedbackPromptPolicy::DictationEnd> feedbackPromptFacts(const TelemetryEvent& event);
// The event's meaning for the streak; nothing for every event other than the dictation end.
std::optional<FeedbackPromptPolicy::Signal> feedbackPromptSignal(const TelemetryEvent& event);

} // namespace zv
