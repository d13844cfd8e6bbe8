// Whether the controller is idle, delivering or busy. Plain reads of main-thread state: no
// predicate changes anything or waits. They differ in which outstanding work they count, and the
// callers (updates, panels, field steps, the agent) rely on exactly that difference.

#include "controller/DictationPipeline.h"

#include "base/ReferenceDate.h"
#include "delivery/DirectDictationCoordinator.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "paste/TextInserter.h"
#include "paste/TextModuleStarter.h"
#include "session/DictationSession.h"

namespace zv {

namespace detail_DictationPipelinePredicates {

bool promiseUnfetched(const TextInserter* inserter) {
    return inserter && inserter->pendingPromise() && !inserter->pendingPromise()->didFetch();
}

bool promiseUnfetchedAndLive(const TextInserter* inserter) {
    return promiseUnfetched(inserter) && !inserter->pendingPromise()->timedOut();
}

} // namespace detail_DictationPipelinePredicates

bool DictationPipeline::translationRestartPending() const {
    return admission().translationRestartPending();
}

bool DictationPipeline::pasteGraceOpen() const {
    return state_.deliveryStage->pasteGraceOpen();
}

bool DictationPipeline::isIdle() const {
    const auto s = links().session.lock();
    return runs_.enabled() && (!s || context_.published().phase() == DictationSession::Phase::idle) &&
           !deliveryInProgressNow() && !pasteGraceOpen() && !returnHold().isOpen() &&
           !translationRestartPending();
}

bool DictationPipeline::deliveryInProgressNow() const {
    return state_.deliveryStage->deliveryInProgress();
}

bool DictationPipeline::hasPendingHistoryOrDelivery() const {
    if (links().history && links().history->pendingWrites() > 0)
        return true;
    if (liveDriver().anyCoordinatorBusy())
        return true;
    return false;
}

bool DictationPipeline::isInsertionPending() const {
    return hasPendingHistoryOrDelivery() ||
           detail_DictationPipelinePredicates::promiseUnfetchedAndLive(links().inserter.get()) ||
           pasteGraceOpen();
}

bool DictationPipeline::hasUnfinishedWork() const {
    if (links().inserter &&
        (links().inserter->restoreScheduled() || links().inserter->fetchTimeoutScheduled() ||
         links().inserter->graceFlushScheduled()))
        return true;
    if (delivery().hasOpenPasteOutcomes())
        return true;
    if (const auto starter = links().textModuleStarter.lock(); starter && starter->openGeneration())
        return true;
    if (returnHold().isOpen() || translationRestartPending())
        return true;
    if (const auto s = links().session.lock(); s && s->pendingRecordingClosures() > 0)
        return true;
    return rescue().rescueRunning();
}

bool DictationPipeline::isOwnInputPanelVisible() const {
    return admission().isOwnInputPanelVisible();
}

bool DictationPipeline::isBusyForAutomaticUpdate() const {
    const auto s = links().session.lock();
    if (!s || context_.published().phase() != DictationSession::Phase::idle)
        return true;
    if (current().agentCapture() || agentCapture().hasPending())
        return true;
    if (hasPendingHistoryOrDelivery() || seams().assistant.answerPanelExists() || returnHold().isOpen() ||
        translationRestartPending())
        return true;
    if (rescue().rescueRunning())
        return true;
    if (recovery().hasOffers())
        return true;
    if (links().inserter && (links().inserter->fetchTimeoutScheduled() ||
                             links().inserter->graceFlushScheduled() || links().inserter->restoreScheduled()))
        return true;
    if (isOwnInputPanelVisible() || delivery().hasOpenPasteOutcomes())
        return true;
    if (const auto starter = links().textModuleStarter.lock(); starter && starter->openGeneration())
        return true;
    // Only once the notices exist: asking earlier would create the reporter without its escalator.
    return seams().notices.hasUnconfirmedInsert();
}

} // namespace zv
