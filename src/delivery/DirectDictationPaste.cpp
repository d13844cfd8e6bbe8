// One live paste at a time: posting it, waiting for proof that the target fetched it, watching the
// field's value change, reading earlier pieces back and trimming them after a scratch command.

#include "delivery/DirectDictationCoordinator.h"

#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "foundation/Scheduler.h"
#include "text/Characters.h"
#include "text/InlineMarkupConverter.h"

#include <chrono>

namespace zv {

namespace detail_DirectDictationPaste {
std::int64_t msSince(Duration start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Scheduler::current().uptime() - start)
        .count();
}
Duration seconds(double s) {
    return std::chrono::round<Duration>(std::chrono::duration<double>(s));
}
} // namespace detail_DirectDictationPaste

// One paste as the coordinator follows it; it holds the coordinator weakly and its attempt, so a
// late answer for an earlier paste changes nothing.
class DirectDictationCoordinator::PasteAttempt final : public PasteWatch {
public:
    PasteAttempt(std::weak_ptr<DirectDictationCoordinator> coordinator, int attempt, bool isEndSpace)
        : coordinator_(std::move(coordinator)), attempt_(attempt), isEndSpace_(isEndSpace) {}

    bool stillValid() override {
        auto self = coordinator_.lock();
        return self && self->stillValid(isEndSpace_);
    }
    void fetched() override {
        if (auto self = coordinator_.lock())
            self->pasteFetched(attempt_);
    }
    std::optional<HandBack> notFetched() override {
        if (auto self = coordinator_.lock())
            return self->pasteNotFetched(attempt_);
        return std::nullopt;
    }

private:
    std::weak_ptr<DirectDictationCoordinator> coordinator_;
    int attempt_;
    bool isEndSpace_;
};

bool DirectDictationCoordinator::pasteText(const QString& text, bool rich, bool isEndSpace) {
    if (isWeb())
        return false;
    if (!paste().available()) {
        if (!isEndSpace)
            endReason = EndReason::targetUnclear;
        return false;
    }
    const int attempt = ++pasteAttempt;
    pasteStartedAt = Scheduler::current().uptime();
    pasteQueueAtStart = int(steps.size());
    outstandingProbe.reset();
    if (!isEndSpace)
        outstandingProbe = paste().acceptanceProbe(rich ? InlineMarkupConverter::plainText(text) : text);
    pasteOutstanding = true;
    outstandingIsEndSpace = isEndSpace;

    const PasteStart start = paste().paste(
        text, rich, isEndSpace, std::make_shared<PasteAttempt>(weak_from_this(), attempt, isEndSpace));
    if (start.posted) {
        if (pasteOutstanding && pasteAttempt == attempt)
            schedule(kFetchDeadline, [attempt](DirectDictationCoordinator& c) { c.fetchDeadline(attempt); });
        return true;
    }
    if (pasteAttempt == attempt) {
        pasteOutstanding = false;
        outstandingIsEndSpace = false;
        outstandingProbe.reset();
    }
    if (isEndSpace)
        return false;
    if (startFieldGateClosed())
        endReason = EndReason::focusLost;
    else if (auto blocker = currentBlocker())
        endReason = *blocker;
    else
        endReason = start.reason == EndReason::normal ? EndReason::targetUnclear : start.reason;
    return false;
}

bool DirectDictationCoordinator::stillValid(bool isEndSpace) {
    if (deliveryCancelled)
        return false;
    if (isEndSpace) {
        const auto current = focusedOutputElement();
        if (current && lastOutputField && current->element != lastOutputField->element)
            return false;
    }
    if (startFieldGateClosed())
        return false;
    return !currentBlocker();
}

namespace detail_DirectDictationPaste {
DiagFields pasteFields(Duration startedAt, int queue, bool endSpace) {
    return {{QStringLiteral("ms"), QString::number(msSince(startedAt))},
            {QStringLiteral("queue"), QString::number(queue)},
            {QStringLiteral("end_space"), endSpace ? QStringLiteral("1") : QStringLiteral("0")}};
}
} // namespace detail_DirectDictationPaste

void DirectDictationCoordinator::pasteFetched(int attempt) {
    if (deliveryCancelled || !pasteOutstanding || attempt != pasteAttempt)
        return;
    pasteOutstanding = false;
    ZVDiag::shared().log(
        DiagCategory::insert, QStringLiteral("live_paste_fetched"),
        detail_DirectDictationPaste::pasteFields(pasteStartedAt, pasteQueueAtStart, outstandingIsEndSpace));
    if (outstandingIsEndSpace) {
        outstandingIsEndSpace = false;
        endSpaceSent = true;
        if (auto record = std::exchange(pendingEndSpaceRecord, std::nullopt))
            inserts().amend(*record);
    } else if (outstandingProbe) {
        beginAcceptanceWindow(std::exchange(outstandingProbe, nullptr));
        return;
    } else {
        lowerProof(Proof::fetched);
        handLearning(std::exchange(outstandingLearning, std::nullopt));
    }
    drain();
}

void DirectDictationCoordinator::fetchDeadline(int attempt) {
    if (!pasteOutstanding || pasteAttempt != attempt)
        return;
    if (const auto rescue = pasteNotFetched(attempt))
        lateRescue().handBack(rescue->text, rescue->someUnconfirmed);
}

std::optional<live::HandBack> DirectDictationCoordinator::pasteNotFetched(int attempt) {
    if (!pasteOutstanding || attempt != pasteAttempt || deliveryCancelled)
        return std::nullopt;
    // Read before the text is taken: taking it forgets the sent blocks.
    const bool someUnconfirmed = anyUnconfirmed();
    pasteOutstanding = false;
    outstandingProbe.reset();
    ZVDiag::shared().log(
        DiagCategory::insert, QStringLiteral("live_paste_not_fetched"),
        detail_DirectDictationPaste::pasteFields(pasteStartedAt, pasteQueueAtStart, outstandingIsEndSpace));
    if (outstandingIsEndSpace) {
        outstandingIsEndSpace = false;
        pendingEndSpaceRecord.reset();
        drain();
        return std::nullopt;
    }
    outstandingLearning.reset();
    endReason = EndReason::notFetched;
    if (!finished) {
        drain();
        return std::nullopt;
    }
    const QString rescue = recoveryReported ? QString() : recoverableText();
    recoveryReported = true;
    sentBlocks.clear();
    setCollected({});
    completeQueuedDecisions(DecisionOutcome::notCommand);
    checkCompletion();
    if (rescue.isEmpty())
        return std::nullopt;
    return HandBack{rescue, someUnconfirmed};
}

// ---- acceptance ----

void DirectDictationCoordinator::beginAcceptanceWindow(std::shared_ptr<AcceptanceProbe> probe) {
    acceptancePending = true;
    const int generation = ++acceptanceGeneration;
    const Duration t0 = Scheduler::current().uptime();
    schedule(kAcceptanceChecks[0], [generation, t0, probe = std::move(probe)](DirectDictationCoordinator& c) {
        c.acceptanceCheck(generation, 0, t0, probe);
    });
}

void DirectDictationCoordinator::acceptanceCheck(int generation, int index, Duration t0,
                                                 std::shared_ptr<AcceptanceProbe> probe) {
    using detail_DirectDictationPaste::seconds;
    using Observation = AcceptanceProbe::Observation;
    if (!acceptancePending || generation != acceptanceGeneration || deliveryCancelled)
        return;
    const Duration end = t0 + seconds(kAcceptanceChecks[4] + kAcceptanceGrace);
    const Duration now = Scheduler::current().uptime();
    Observation outcome = Observation::undetermined;
    if (end - now > Duration::zero()) {
        const Duration budget = std::min(end - now, seconds(kProbeBudget));
        const Observation seen = probe ? probe->observe(budget) : Observation::undetermined;
        if (generation != acceptanceGeneration || deliveryCancelled)
            return;
        outcome = seen;
        if (seen == Observation::unchanged) {
            const Duration after = Scheduler::current().uptime();
            if (after > end) {
                outcome = Observation::undetermined;
            } else if (index + 1 < int(std::size(kAcceptanceChecks))) {
                // The next check is scheduled from this one, so a late check never piles up.
                const double delay =
                    std::chrono::duration<double>(t0 + seconds(kAcceptanceChecks[index + 1]) - after).count();
                schedule(delay,
                         [generation, index, t0, probe = std::move(probe)](DirectDictationCoordinator& c) {
                             c.acceptanceCheck(generation, index + 1, t0, probe);
                         });
                return;
            }
        }
    }
    closeAcceptance(outcome, t0);
}

void DirectDictationCoordinator::closeAcceptance(AcceptanceProbe::Observation outcome, Duration t0) {
    using Observation = AcceptanceProbe::Observation;
    acceptancePending = false;
    const std::int64_t ms = detail_DirectDictationPaste::msSince(t0);
    switch (outcome) {
    case Observation::accepted:
        lowerProof(Proof::valueChanged);
        break;
    case Observation::unchanged:
        pasteNotAccepted(ms);
        return;
    case Observation::undetermined:
        ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("live_paste_acceptance_open"),
                             {{QStringLiteral("ms"), QString::number(ms)}});
        lowerProof(Proof::fetched);
        break;
    }
    handLearning(std::exchange(outstandingLearning, std::nullopt));
    drain();
}

void DirectDictationCoordinator::pasteNotAccepted(std::int64_t ms) {
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("live_paste_not_accepted"),
                         {{QStringLiteral("ms"), QString::number(ms)}});
    ZVDiag::shared().record(
        TelemetryEvent(TelemetryEvent::ClientIssueEvent{TelemetryEvent::ClientIssue::insertNotAccepted,
                                                        telemetryID, std::nullopt, std::nullopt}),
        outputEnvelope ? *outputEnvelope : TelemetryEnvelope::current());
    notAcceptedSeen = true;
    outstandingLearning.reset();
    endReason = EndReason::notFetched;
    if (!finished) {
        drain();
        return;
    }
    const bool someUnconfirmed = anyUnconfirmed();
    const QString rescue = recoveryReported ? QString() : recoverableText();
    recoveryReported = true;
    sentBlocks.clear();
    setCollected({});
    completeQueuedDecisions(DecisionOutcome::notCommand);
    checkCompletion();
    if (!rescue.isEmpty())
        lateRescue().handBack(rescue, someUnconfirmed);
}

// ---- read-back ----

std::pair<std::optional<InsertionReadback>, std::optional<QString>>
DirectDictationCoordinator::prepareReadback(const QString& text) {
    std::optional<InsertionReadback> readback;
    if (targetPasteElement && fields_) {
        FieldTextAccessor* fx = fields_;
        const AXElement element = *targetPasteElement;
        auto made = fx->snapshotRead<std::optional<InsertionReadback>>(
            std::chrono::milliseconds(150),
            [fx, element, text] { return makeInsertionReadback(*fx, element, text); });
        if (made && *made)
            readback = **made;
    }
    std::optional<QString> learnable;
    if (learning().enabled())
        learnable = text;
    return {std::move(readback), learnable};
}

void DirectDictationCoordinator::sweepReadbacks() {
    for (std::size_t i = 0; i < sentBlocks.size(); ++i) {
        if (sentBlocks[i].confirmed || !sentBlocks[i].readback || !fields_)
            continue;
        // The read may run the main queue's timers; take the read-back by value.
        const InsertionReadback readback = *sentBlocks[i].readback;
        if (observeReadback(*fields_, readback, endSpaceSent) == InsertionReadback::Observation::confirmed &&
            i < sentBlocks.size()) {
            sentBlocks[i].confirmed = true;
            sentBlocks[i].readback.reset();
        }
    }
}

void DirectDictationCoordinator::scratchSentText(std::vector<SentBlock>& blocks, const QString& text) {
    std::vector<QStringView> remaining = chars::all(text);
    struct Cut {
        std::size_t index;
        std::size_t count;
    };
    std::vector<Cut> cuts;
    for (std::size_t i = blocks.size(); i-- > 0 && !remaining.empty();) {
        const QString& blockText = blocks[i].text;
        if (blockText.isEmpty())
            continue;
        const std::vector<QStringView> block = chars::all(blockText);
        const std::size_t n = std::min(block.size(), remaining.size());
        for (std::size_t k = 0; k < n; ++k)
            if (block[block.size() - n + k] != remaining[remaining.size() - n + k])
                return;
        cuts.push_back({i, n});
        remaining.resize(remaining.size() - n);
    }
    if (!remaining.empty())
        return;
    std::vector<std::size_t> emptied;
    for (const Cut& cut : cuts) {
        SentBlock& block = blocks[cut.index];
        const std::vector<QStringView> characters = chars::all(block.text);
        const std::size_t keep = characters.size() - cut.count;
        block.text = keep == 0 ? QString()
                               : block.text.left(characters[keep - 1].data() + characters[keep - 1].size() -
                                                 block.text.constData());
        block.readback.reset();
        if (block.text.isEmpty())
            emptied.push_back(cut.index);
    }
    // `cuts` runs from the last block backwards, so erasing in that order keeps the indexes valid.
    for (std::size_t index : emptied)
        blocks.erase(blocks.begin() + std::ptrdiff_t(index));
}

} // namespace zv
