#pragma once
// Where a dictation's final text goes, decided from its result and the run alone: dropped when no
// audio backs it, acted on as a text-module or edit command, handed to an agent capture or the
// answer panel, or delivered into the field and kept.

#include "audio/CaptureFailure.h"
#include "models/EditCommand.h"
#include "paste/TextModuleCommand.h"
#include "paste/TextModuleStarter.h"
#include "session/DictationResult.h"
#include "session/DictationRunRecord.h"

#include <QString>

#include <optional>
#include <variant>

namespace zv {

// What the routing knows of the run besides its record.
struct RoutingFacts {
    bool agentCapture = false;
    DictationOutputMode outputMode = DictationOutputMode::standard;
    // The live stream took text-module commands out of this dictation.
    bool liveTextModulesTaken = false;
    // The capture notice decided for this result (the notice count spans dictations).
    std::optional<CaptureNoticePolicy::Notice> notice;
};

namespace DeliveryStep {
// No audio backs the text, or there is none: `phantom` a text was dropped; a diagnostics run
// records its empty segment; `offerRecording` the recording may go to a recovery offer (kept even
// after a good end when `keep`), else it is removed.
struct Drop {
    bool phantom = false;
    bool uploadPosthoc = false;
    bool offerRecording = false;
    bool keep = false;
    bool operator==(const Drop&) const = default;
};
// A demonstration that needed its trigger word did not hear it.
struct DemoTriggerMissing {
    bool operator==(const DemoTriggerMissing&) const = default;
};
struct TextModule {
    TextModuleCommand command;
    std::optional<TextModuleStarter::Request> request;
};
struct EditCommand {
    EditCommandRequest command;
};
struct AgentCapture {
    bool operator==(const AgentCapture&) const = default;
};
struct PanelLive {
    QString text;
    bool operator==(const PanelLive&) const = default;
};
// Into the field (live or by paste) and into the history.
struct Standard {
    QString text;
    bool posthoc = false;
    bool operator==(const Standard&) const = default;
};
} // namespace DeliveryStep

struct DeliveryPlan {
    std::variant<DeliveryStep::Drop, DeliveryStep::DemoTriggerMissing, DeliveryStep::TextModule,
                 DeliveryStep::EditCommand, DeliveryStep::AgentCapture, DeliveryStep::PanelLive,
                 DeliveryStep::Standard>
        step;
    // What the plan took from the run: those fields are cleared before it is carried out.
    bool takesTextModuleCommand = false;
    bool takesTextModuleRequest = false;
    bool takesEditCommand = false;
};

// The text a result delivers: the stream's markers resolved.
QString deliveredText(const DictationResult& result);
// Only a capture that heard a signal backs a text.
bool backedByAudio(const DictationResult& result);

DeliveryPlan route(const DictationResult& result, const DictationOutcome& outcome, const RoutingFacts& facts);

// Clears what the plan took from the run, as each is taken only once.
void takeFromRun(DictationOutcome& outcome, const DeliveryPlan& plan);

} // namespace zv
