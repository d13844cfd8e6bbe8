#include "controller/ResultRouting.h"

#include "text/DictationMarkers.h"

namespace zv {

namespace detail_ResultRouting {

// Speech at this level or above was loud enough to be words the service missed.
constexpr double kSpeechLevelDb = -55.0;

} // namespace detail_ResultRouting

QString deliveredText(const DictationResult& result) {
    return DictationMarkers::replace(result.text);
}

bool backedByAudio(const DictationResult& result) {
    return result.signal == CaptureEvidence::Signal::signal;
}

DeliveryPlan route(const DictationResult& result, const DictationOutcome& outcome,
                   const RoutingFacts& facts) {
    using namespace detail_ResultRouting;
    QString working = deliveredText(result);
    const bool backed = backedByAudio(result);

    // A text that no audio supports is never delivered.
    if (working.isEmpty() || !backed) {
        DeliveryStep::Drop drop;
        drop.phantom = !working.isEmpty();
        drop.uploadPosthoc = outcome.pendingDiagPosthocS4;
        drop.offerRecording = working.isEmpty() && backed;
        drop.keep = result.timings && result.speechLevelDb &&
                    facts.notice == CaptureNoticePolicy::Notice::noText &&
                    *result.speechLevelDb >= kSpeechLevelDb && !facts.liveTextModulesTaken;
        return {drop};
    }

    if (outcome.demoTriggerMissing)
        return {DeliveryStep::DemoTriggerMissing{}};

    DeliveryPlan plan;
    plan.takesTextModuleCommand = true;
    if (const auto& command = outcome.textModuleCommand) {
        if (const auto* literal = std::get_if<TextModuleCommandCase::Literal>(&*command)) {
            working = literal->text;
        } else {
            plan.takesTextModuleRequest = true;
            plan.step = DeliveryStep::TextModule{*command, outcome.textModuleRequest};
            return plan;
        }
    }

    plan.takesEditCommand = true;
    if (outcome.editCommand)
        plan.step = DeliveryStep::EditCommand{*outcome.editCommand};
    else if (facts.agentCapture)
        plan.step = DeliveryStep::AgentCapture{};
    else if (facts.outputMode == DictationOutputMode::panelLive)
        plan.step = DeliveryStep::PanelLive{working};
    else
        plan.step = DeliveryStep::Standard{working, outcome.pendingDiagPosthocS4};
    return plan;
}

void takeFromRun(DictationOutcome& outcome, const DeliveryPlan& plan) {
    outcome.pendingDiagPosthocS4 = false;
    if (std::holds_alternative<DeliveryStep::DemoTriggerMissing>(plan.step))
        outcome.demoTriggerMissing = false;
    if (plan.takesTextModuleCommand)
        outcome.textModuleCommand.reset();
    if (plan.takesTextModuleRequest)
        outcome.textModuleRequest.reset();
    if (plan.takesEditCommand)
        outcome.editCommand.reset();
}

} // namespace zv
