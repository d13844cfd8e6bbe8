// The runners of the queued steps, the tracking of the field that receives the output, the return
// to the start field, and voice commands spoken during live delivery.

#include "delivery/DirectDictationCoordinator.h"

#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "foundation/Scheduler.h"
#include "paste/KeySynth.h"
#include "text/Characters.h"
#include "text/InlineMarkupConverter.h"

#include <chrono>

namespace zv {

namespace detail_DirectDictationSteps {
bool startsWithLineBreak(const QString& text) {
    return !text.isEmpty() && chars::isLineBreak(chars::first(text));
}
bool endsWithLineBreak(const QString& text) {
    return !text.isEmpty() && chars::isLineBreak(chars::last(text));
}
bool isLetterOrDigit(QStringView c) {
    return !c.isEmpty() && (chars::isLetter(c) || chars::isNumber(c));
}
} // namespace detail_DirectDictationSteps

// ---- output field ----

std::optional<LiveOutputField> DirectDictationCoordinator::focusedOutputElement() {
    if (!targetBinding || !fields_)
        return std::nullopt;
    FieldTextAccessor* fx = fields_;
    const std::int64_t pid = targetBinding->app.pid;
    auto read = fx->snapshotRead<std::optional<LiveOutputField>>(
        std::chrono::milliseconds(100), [fx, pid] { return fx->liveOutputField(pid); });
    return read ? *read : std::nullopt;
}

bool DirectDictationCoordinator::isLastOutputFieldAlive(const std::optional<AXElement>& element) {
    if (!element || !lastOutputField || *element == lastOutputField->element)
        return false;
    if (!fields_)
        return true;
    FieldTextAccessor* fx = fields_;
    const AXElement last = lastOutputField->element;
    auto read = fx->snapshotRead<int>(std::chrono::milliseconds(100), [fx, last] {
        return fx->attributeWithError(last, QStringLiteral("AXRole")).error;
    });
    // Only a definite "invalid element" tells the field is gone.
    return !(read && *read == ax::kInvalidUIElement);
}

void DirectDictationCoordinator::trackOutputField(const std::optional<LiveOutputField>& field) {
    if (field && field->isField && startOutputField && *startOutputField == field->element)
        return;
    if (field && !startOutputField && startFromFirstOutput) {
        startOutputField = field->element;
        return;
    }
    outputLeftStartField = true;
}

bool DirectDictationCoordinator::postLineBreak() {
    return keys_ && keys_->postKeyChord(keys::Return, ChordModifier::None, 1);
}

// ---- runners ----

void DirectDictationCoordinator::runSegmentStep(SegmentStep step) {
    if (assistantCollecting)
        return;
    bool ended = endReason != EndReason::normal || deliveryCancelled;
    if (!ended) {
        sweepReadbacks();
        if (endReason == EndReason::normal) {
            if (auto blocker = currentBlockerGated())
                endReason = *blocker;
        }
        ended = endReason != EndReason::normal;
    }
    if (ended) {
        if (step.literal || !checkAssistantTrigger(step.text))
            collect(step.text, false);
        return;
    }
    if (step.literal) {
        firstSegmentPending = false;
        if (held) {
            const HeldCommand command = *std::exchange(held, std::nullopt);
            steps.push_front(step);
            deliverBlock(command.text, command.segIdx, false);
        } else {
            deliverBlock(step.text, step.segIdx, false);
        }
        return;
    }
    const auto deliverUnlessCommand = [step](DirectDictationCoordinator& c, InlineResult result) {
        if (!c.applyInlineResult(result))
            c.deliverBlock(step.text, step.segIdx, false);
    };
    if (firstSegmentPending) {
        firstSegmentPending = false;
        if (commands().runsInline()) {
            const InlineResult result = commands().runInline(step.text);
            if (awaitCommand(result, deliverUnlessCommand) || applyInlineResult(result))
                return;
        }
        if (commands().holdsCommands()) {
            if (auto request = commands().heldCommand(step.text)) {
                held = HeldCommand{step.text, *request, step.segIdx};
                return;
            }
        }
        if (commands().isAssistantTrigger(step.text)) {
            assistantCollecting = true;
            return;
        }
        deliverBlock(step.text, step.segIdx, false);
        return;
    }
    if (held) {
        // A held command followed by more speech was meant as words.
        const HeldCommand command = *std::exchange(held, std::nullopt);
        steps.push_front(step);
        deliverBlock(command.text, command.segIdx, false);
        return;
    }
    if (!step.waited && commands().isInlineCandidate(step.text)) {
        SegmentStep again = step;
        again.waited = true;
        if (awaitPredecessor(again))
            return;
    }
    if (commands().runsInline()) {
        const InlineResult result = commands().runInline(step.text);
        if (awaitCommand(result, deliverUnlessCommand) || applyInlineResult(result))
            return;
    }
    deliverBlock(step.text, step.segIdx, false);
}

void DirectDictationCoordinator::runBlockRun(BlockRun run) {
    if (deliveryCancelled || endReason != EndReason::normal) {
        partialBlockDropped = true;
        return;
    }
    const auto field = focusedOutputElement();
    if (deliveryCancelled) {
        partialBlockDropped = true;
        return;
    }
    sweepReadbacks();
    if (endReason == EndReason::normal) {
        if (auto blocker = currentBlockerGated())
            endReason = *blocker;
    }
    if (endReason != EndReason::normal) {
        partialBlockDropped = true;
        return;
    }
    const QString part = run.parts.takeFirst();
    if (detail_DirectDictationSteps::startsWithLineBreak(part)) {
        postLineBreak();
    } else if (!pasteText(part, false, false)) {
        partialBlockDropped = true;
        return;
    }
    trackOutputField(field);
    lastOutputField = field;
    if (!run.parts.isEmpty()) {
        steps.push_front(RunStep{std::move(run)});
        return;
    }
    if (pasteOutstanding || acceptancePending) {
        outstandingLearning = run.learning;
        return;
    }
    handLearning(run.learning);
}

void DirectDictationCoordinator::completeDecision(const std::shared_ptr<Decision>& decision,
                                                  DecisionOutcome outcome) {
    if (std::exchange(decision->told, true))
        return;
    if (decision->owner)
        decision->owner->decided(outcome);
}

void DirectDictationCoordinator::runDecisionStep(std::shared_ptr<Decision> decision) {
    if (deliveryCancelled || endReason != EndReason::normal || assistantCollecting) {
        completeDecision(decision, DecisionOutcome::notCommand);
        return;
    }
    sweepReadbacks();
    if (endReason != EndReason::normal) {
        completeDecision(decision, DecisionOutcome::notCommand);
        return;
    }
    if (auto blocker = currentBlockerGated()) {
        endReason = *blocker;
        completeDecision(decision, DecisionOutcome::notCommand);
        return;
    }
    if (!decision->waited) {
        decision->waited = true;
        if (awaitPredecessor(DecisionStep{decision}))
            return;
    }
    const CommandResolution resolution =
        decision->owner ? decision->owner->resolve() : CommandResolution::notCommand();
    switch (resolution.kind) {
    case CommandResolution::Kind::notCommand:
        completeDecision(decision, DecisionOutcome::notCommand);
        return;
    case CommandResolution::Kind::consumedWithoutFieldAction:
        completeDecision(decision, DecisionOutcome::consumed);
        return;
    case CommandResolution::Kind::execute: {
        const InlineResult result =
            resolution.request ? commands().runProbed(*resolution.request) : InlineResult::notCommand;
        const auto settle = [decision](DirectDictationCoordinator& c, InlineResult result) {
            if (result != InlineResult::notCommand)
                c.firstSegmentPending = false;
            c.completeDecision(decision, c.applyInlineResult(result) ? DecisionOutcome::consumed
                                                                     : DecisionOutcome::notCommand);
        };
        if (!awaitCommand(result, settle))
            settle(*this, result);
        return;
    }
    }
}

void DirectDictationCoordinator::runFinishStep(bool appendSpace) {
    if (held) {
        const HeldCommand command = *std::exchange(held, std::nullopt);
        if (endReason == EndReason::normal) {
            steps.push_front(EndSpaceStep{appendSpace});
            deliverBlock(command.text, command.segIdx, false);
            return;
        }
        setCollected(collected.isEmpty() ? command.text : command.text + QLatin1Char(' ') + collected);
    }
    runEndSpaceStep(appendSpace);
}

void DirectDictationCoordinator::runEndSpaceStep(bool appendSpace) {
    using detail_DirectDictationSteps::isLetterOrDigit;
    if (deliveryCancelled || endReason != EndReason::normal || !typedAnything)
        return;
    const QString lastBlock = typedBlocks.isEmpty() ? QString() : typedBlocks.last();
    if (isWeb()) {
        const QStringView last = chars::last(lastBlock);
        if (last.isEmpty() || chars::isWhitespace(last) || !webContext)
            return;
        const QStringView next = chars::first(webContext->after);
        const bool write =
            appendSpace ? (next.isEmpty() || !chars::isWhitespace(next)) : isLetterOrDigit(next);
        if (write)
            startWebWrite(QStringLiteral(" "), std::nullopt, true);
        return;
    }
    const auto caret = readCaretContext();
    if (appendSpace) {
        if (!caret && !startedAtOwnChainEnd)
            return;
        if (caret && caret->after && chars::isWhitespace(*caret->after))
            return;
    } else {
        const QStringView last = chars::last(lastBlock);
        if (!caret || !caret->after || !isLetterOrDigit(*caret->after) || last.isEmpty() ||
            chars::isWhitespace(last))
            return;
    }
    const auto field = focusedOutputElement();
    if (detail_DirectDictationSteps::endsWithLineBreak(lastBlock))
        return;
    if (field && lastOutputField && field->element != lastOutputField->element)
        return;
    if (currentBlockerGated())
        return;
    if (pasteAttempt >= 1 && !paste().settled()) {
        ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("live_end_space_skipped"));
        return;
    }
    pendingEndSpaceRecord = lastRecordText.value_or(lastBlock) + QLatin1Char(' ');
    if (!pasteText(QStringLiteral(" "), false, true))
        pendingEndSpaceRecord.reset();
}

// ---- start field ----

bool DirectDictationCoordinator::shouldRestoreStartField() {
    if (isWeb() || !startFieldReturn || startFieldPhase != StartFieldPhase::idle ||
        endReason != EndReason::focusLost)
        return false;
    if (partialBlockDropped || deliveryCancelled || assistantCollecting || collectedHasRich || pageChanged ||
        outputLeftStartField || executedInlineCommand)
        return false;
    if (!startOutputField && !startFromFirstOutput)
        return false;
    if (!explicitTarget) {
        if (!startOutputField || !targetBinding || !fields_)
            return false;
        FieldTextAccessor* fx = fields_;
        const std::int64_t pid = targetBinding->app.pid;
        const AXElement start = *startOutputField;
        auto same = fx->snapshotRead<std::optional<bool>>(std::chrono::milliseconds(100), [fx, pid, start] {
            auto focused = fx->focusedElementInApp(pid);
            return focused ? std::optional(*focused == start) : std::nullopt;
        });
        if (same && *same && !**same)
            return false;
    }
    for (const Step& step : steps)
        if (const auto* b = std::get_if<EpochBlockStep>(&step))
            if (b->allowRich &&
                InlineMarkupConverter::containsMarkup(b->text))
                return false;
    if (!collected.isEmpty() || !pendingStepTexts().isEmpty())
        return true;
    return bool(held);
}

void DirectDictationCoordinator::restoreStartField() {
    const int generation = ++startFieldGeneration;
    startFieldPhase = StartFieldPhase::restoring;
    startFieldResult = StartFieldResult::failed;
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("start_field_restore"));
    if (startFieldReturn) {
        std::weak_ptr<DirectDictationCoordinator> weak = weak_from_this();
        startFieldReturn->restore([weak, generation](bool succeeded) {
            if (auto self = weak.lock())
                self->restoreFinished(succeeded, generation);
        });
    }
}

void DirectDictationCoordinator::confirmStartField() {
    startFieldPhase = StartFieldPhase::confirming;
    sweepReadbacks();
    QString prefix, rest;
    for (std::size_t i = 0; i < sentBlocks.size(); ++i)
        (int(i) < startFieldPrefixCount ? prefix : rest) += sentBlocks[i].text;
    if (!startFieldReturn) {
        startFieldPhase = StartFieldPhase::done;
        checkCompletion();
        return;
    }
    std::weak_ptr<DirectDictationCoordinator> weak = weak_from_this();
    const QString delivered = startFieldDeliveredText;
    startFieldReturn->confirm(prefix, rest, [weak, delivered](bool prefixOK, bool restOK) {
        if (auto self = weak.lock())
            self->confirmFinished(prefixOK, restOK, delivered);
    });
}

// ---- voice commands ----

std::optional<std::int64_t>
DirectDictationCoordinator::enqueueDecision(std::shared_ptr<live::CommandDecision> owner) {
    if (finished || deliveryCancelled) {
        if (owner)
            owner->decided(DecisionOutcome::notCommand);
        return std::nullopt;
    }
    auto decision = std::make_shared<Decision>();
    decision->token = ++decisionCounter;
    decision->owner = std::move(owner);
    steps.push_back(DecisionStep{decision});
    drain();
    for (const Step& step : steps)
        if (const auto* d = std::get_if<DecisionStep>(&step); d && d->decision->token == decision->token)
            return decision->token;
    return std::nullopt;
}

bool DirectDictationCoordinator::resolveDecision(std::int64_t token) {
    for (auto it = steps.begin(); it != steps.end(); ++it) {
        const auto* d = std::get_if<DecisionStep>(&*it);
        if (!d || d->decision->token != token)
            continue;
        const std::shared_ptr<Decision> decision = d->decision;
        const bool atHead = it == steps.begin();
        steps.erase(it);
        if (atHead && waitingForPredecessor) {
            waitingForPredecessor = false;
            ++waitGeneration;
        }
        completeDecision(decision, DecisionOutcome::invalidated);
        drain();
        return true;
    }
    return false;
}

bool DirectDictationCoordinator::awaitPredecessor(Step step) {
    sweepReadbacks();
    if (sentBlocks.empty() || sentBlocks.back().confirmed)
        return false;
    if (!sentBlocks.back().readback) {
        ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("cmd_predecessor_no_readback"));
        return false;
    }
    steps.push_front(std::move(step));
    waitingForPredecessor = true;
    const int generation = ++waitGeneration;
    const Duration start = Scheduler::current().uptime();
    const Duration deadline =
        start + std::chrono::round<Duration>(std::chrono::duration<double>(kPredecessorLimit));
    schedule(kPredecessorPoll, [generation, start, deadline](DirectDictationCoordinator& c) {
        c.pollPredecessor(generation, start, deadline);
    });
    return true;
}

void DirectDictationCoordinator::pollPredecessor(int generation, Duration start, Duration deadline) {
    if (!waitingForPredecessor || waitGeneration != generation || deliveryCancelled)
        return;
    sweepReadbacks();
    const bool confirmed = sentBlocks.empty() || sentBlocks.back().confirmed;
    const Duration now = Scheduler::current().uptime();
    if (!confirmed && now < deadline) {
        schedule(kPredecessorPoll, [generation, start, deadline](DirectDictationCoordinator& c) {
            c.pollPredecessor(generation, start, deadline);
        });
        return;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    ZVDiag::shared().log(DiagCategory::insert,
                         confirmed ? QStringLiteral("cmd_predecessor_confirmed")
                                   : QStringLiteral("cmd_predecessor_unconfirmed"),
                         {{QStringLiteral("ms"), QString::number(ms)}});
    waitingForPredecessor = false;
    drain();
}

bool DirectDictationCoordinator::executeCommandNow(const EditCommandRequest& request) {
    if (!acceptsCommandNow() || commandRunning)
        return false;
    sweepReadbacks();
    if (endReason != EndReason::normal)
        return false;
    if (startFieldGateClosed()) {
        endReason = EndReason::focusLost;
        return false;
    }
    if (auto blocker = currentBlocker()) {
        endReason = *blocker;
        return false;
    }
    const InlineResult result = commands().runProbed(request);
    if (result == InlineResult::notCommand)
        return false;
    const auto apply = [](DirectDictationCoordinator& c, InlineResult outcome) {
        if (outcome != InlineResult::notCommand)
            c.firstSegmentPending = false;
        c.applyInlineResult(outcome);
    };
    if (!awaitCommand(result, apply))
        apply(*this, result);
    return true;
}

bool DirectDictationCoordinator::awaitCommand(
    InlineResult result, std::function<void(DirectDictationCoordinator&, InlineResult)> continuation) {
    if (result != InlineResult::running)
        return false;
    commandRunning = true;
    commandContinuation = std::move(continuation);
    return true;
}

void DirectDictationCoordinator::commandFinished(InlineResult result) {
    if (!commandRunning || result == InlineResult::running)
        return;
    commandRunning = false;
    if (auto continuation = std::exchange(commandContinuation, nullptr))
        continuation(*this, result);
    drain();
}

bool DirectDictationCoordinator::applyInlineResult(InlineResult result) {
    switch (result) {
    case InlineResult::notCommand:
        return false;
    case InlineResult::scratched:
        if (isWeb())
            webContextNeedsRefresh = true;
        learning().ownMutation();
        if (!typedBlocks.isEmpty())
            scratchSentText(sentBlocks, typedBlocks.takeLast());
        typedAnything = !typedBlocks.isEmpty();
        lastRecordText.reset();
        executedInlineCommand = true;
        for (auto it = diagS4.rbegin(); it != diagS4.rend(); ++it)
            if (!it->corrected) {
                it->corrected = QStringLiteral("scratched");
                break;
            }
        return true;
    case InlineResult::fieldChanged:
        if (isWeb())
            webContextNeedsRefresh = true;
        learning().ownMutation();
        typedBlocks.clear();
        typedAnything = false;
        lastRecordText.reset();
        executedInlineCommand = true;
        for (SentBlock& block : sentBlocks)
            block.readback.reset();
        return true;
    case InlineResult::refused:
        executedInlineCommand = true;
        return true;
    case InlineResult::fieldUnclear:
        learning().ownMutation();
        typedBlocks.clear();
        typedAnything = false;
        lastRecordText.reset();
        executedInlineCommand = true;
        endReason = EndReason::fieldUnclear;
        return true;
    case InlineResult::running:
        return false;
    }
    return false;
}

} // namespace zv
