#pragma once
// The small records of a dictation session: how the owner's processing ended, a rescued text,
// the anchors of a live delivery, how the tail after the stop ended and the frozen end record.

#include "base/Clock.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryEvent.h"
#include "models/ModuleMode.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace zv {

namespace ProcessOutcome {
struct Insert {
    QString text;
    bool operator==(const Insert&) const = default;
};
struct Answer {
    QString text;
    bool operator==(const Answer&) const = default;
};
struct AssistantFailed {
    std::optional<std::int64_t> serverCode;
    bool operator==(const AssistantFailed&) const = default;
};
struct Empty {
    bool operator==(const Empty&) const = default;
};
struct AssistantAbandoned {
    bool operator==(const AssistantAbandoned&) const = default;
};
} // namespace ProcessOutcome
using DictationProcessOutcome =
    std::variant<ProcessOutcome::Insert, ProcessOutcome::Answer, ProcessOutcome::AssistantFailed,
                 ProcessOutcome::Empty, ProcessOutcome::AssistantAbandoned>;

struct RescueResult {
    QString text;
    bool layer1 = false;
    QString rawText;
    EnhancementLevel enhancement = EnhancementLevel::none;
    bool usedRawFallback = false;
    std::optional<QString> cleanupWireContext;
    bool operator==(const RescueResult&) const = default;
};

struct LiveEndAnchors {
    QString sdid;
    WallTime stopAt;
    std::optional<WallTime> finalizeSentAt;
    std::optional<WallTime> finalAcceptedAt;
    bool operator==(const LiveEndAnchors&) const = default;

    // The live-delivery event for a delivery at `deliveredAt`.
    TelemetryEvent::LiveEnd liveEnd(TelemetryEvent::LiveDelivery delivery, WallTime deliveredAt) const;
};

enum class TailOutcome { quiet, capped, early };
QString toRaw(TailOutcome outcome);

struct CaptureTimings {
    double recordingSeconds = 0;
    std::optional<double> liveSeconds;
    std::optional<std::int64_t> audioMs;
    bool operator==(const CaptureTimings&) const = default;
};

// The end record of a dictation taken when the session's part ended, written once its delivery
// decided the outcome.
struct FrozenTerminal {
    TelemetryEnvelope envelope;
    std::optional<QString> sdid;
    std::optional<std::int64_t> startMs;
    std::optional<std::int64_t> recMs;
    TelemetryEvent::DictationStage stage = TelemetryEvent::DictationStage::start;
    std::optional<TelemetryEvent::DeviceTrigger> trigger;
    std::optional<TelemetryEvent::DetachedInfo> detached;
    TelemetryEvent::DictationBalance balance;
    std::optional<TelemetryEvent::TerminalReason> rescueWhy;
    bool operator==(const FrozenTerminal&) const = default;

    TelemetryEvent::DictationEnd rescueEnd(TelemetryEvent::DictationOutcome outcome,
                                           std::optional<TelemetryEvent::TerminalReason> reason,
                                           std::optional<TelemetryEvent::RescueFailure> failure,
                                           std::optional<std::int64_t> chars) const;
    TelemetryEvent::DictationEnd
    abandonedDelivery(TelemetryEvent::DictationOutcome outcome,
                      std::optional<TelemetryEvent::TerminalReason> reason,
                      std::optional<TelemetryEvent::Degradation> degraded,
                      std::optional<TelemetryEvent::DeliveryDetail> delivery) const;
};

// Milliseconds rounded to whole ones, then cut down to a multiple of 10, never negative.
std::int64_t telemetryTenMs(Duration d);
// Milliseconds rounded, then to the nearest 100, never negative.
std::int64_t telemetryHundredMs(Duration d);

} // namespace zv
