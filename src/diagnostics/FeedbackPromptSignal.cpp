#include "diagnostics/FeedbackPromptSignal.h"

namespace zv {

std::optional<FeedbackPromptPolicy::DictationEnd> feedbackPromptFacts(const TelemetryEvent& event) {
    const auto* end = std::get_if<TelemetryEvent::DictationEnd>(&event.payload);
    if (!end)
        return std::nullopt;
    using Facts = FeedbackPromptPolicy::DictationEnd;
    Facts facts;
    facts.isDictation = end->kind == TelemetryEvent::DictationKind::dictation;
    switch (end->outcome) {
    case TelemetryEvent::DictationOutcome::success:
        facts.outcome = Facts::Outcome::success;
        break;
    case TelemetryEvent::DictationOutcome::failed:
        facts.outcome = Facts::Outcome::failed;
        break;
    case TelemetryEvent::DictationOutcome::userAbort:
        facts.outcome = Facts::Outcome::userAbort;
        break;
    }
    if (end->reason)
        facts.reason = rawValue(*end->reason);
    if (end->capture)
        facts.capture = rawValue(*end->capture);
    facts.recMs = end->recMs;
    const auto& levels = end->balance ? end->balance->levels : std::nullopt;
    facts.hasLevelVersion = levels && levels->version;
    if (levels)
        facts.speechDb = levels->speechDb;
    if (end->rescue)
        facts.rescueCause = rawValue(end->rescue->cause);
    return facts;
}

std::optional<FeedbackPromptPolicy::Signal> feedbackPromptSignal(const TelemetryEvent& event) {
    const auto facts = feedbackPromptFacts(event);
    if (!facts)
        return std::nullopt;
    return FeedbackPromptPolicy::signal(*facts);
}

} // namespace zv
