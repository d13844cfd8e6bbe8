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

bool promiseUnfetchedAndLive(const TextInserter& inserter) {
    return inserter.pendingPromise() && !inserter.pendingPromise()->didFetch() &&
           !inserter.pendingPromise()->timedOut();
}

} // namespace detail_DictationPipelinePredicates

bool DictationPipeline::translationRestartPending() const {
    return admission().translationRestartPending();
}

bool DictationPipeline::pasteGraceOpen() const {
    return state_.deliveryStage->pasteGraceOpen();
}

bool DictationPipeline::isIdle() const {
    return runs_.enabled() && context_.published().phase() == DictationSession::Phase::idle &&
           !deliveryInProgressNow() && !pasteGraceOpen() && !returnHold().isOpen() &&
           !translationRestartPending();
}

bool DictationPipeline::deliveryInProgressNow() const {
    return state_.deliveryStage->deliveryInProgress();
}

bool DictationPipeline::hasPendingHistoryOrDelivery() const {
    if (history().pendingWrites() > 0)
        return true;
    if (liveDriver().anyCoordinatorBusy())
        return true;
    return false;
}

bool DictationPipeline::isInsertionPending() const {
    return hasPendingHistoryOrDelivery() ||
           detail_DictationPipelinePredicates::promiseUnfetchedAndLive(inserter()) || pasteGraceOpen();
}

bool DictationPipeline::hasUnfinishedWork() const {
    if (inserter().restoreScheduled() || inserter().fetchTimeoutScheduled() ||
        inserter().graceFlushScheduled())
        return true;
    if (delivery().hasOpenPasteOutcomes())
        return true;
    if (collaborators().textModuleStarter.openGeneration())
        return true;
    if (returnHold().isOpen() || translationRestartPending())
        return true;
    if (session().pendingRecordingClosures() > 0)
        return true;
    return rescue().rescueRunning();
}

bool DictationPipeline::isOwnInputPanelVisible() const {
    return admission().isOwnInputPanelVisible();
}

bool DictationPipeline::isBusyForAutomaticUpdate() const {
    if (context_.published().phase() != DictationSession::Phase::idle)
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
    if (inserter().fetchTimeoutScheduled() || inserter().graceFlushScheduled() ||
        inserter().restoreScheduled())
        return true;
    if (isOwnInputPanelVisible() || delivery().hasOpenPasteOutcomes())
        return true;
    if (collaborators().textModuleStarter.openGeneration())
        return true;
    // Only once the notices exist: asking earlier would create the reporter without its escalator.
    return seams().notices.hasUnconfirmedInsert();
}

} // namespace zv
