#include "controller/DictationRun.h"

#include "base/ReferenceDate.h"
#include "foundation/Scheduler.h"

namespace zv {

bool DictationRun::translationRestartPending() const {
    if (!f_.translationRestart)
        return false;
    if (f_.translationRestart->task)
        return true;
    return secondsSinceReferenceDate(Scheduler::current().wallNow()) < f_.translationRestart->deadline;
}

void DictationRuns::beginRun() {
    auto next = std::make_unique<DictationRun>();
    const DictationRun::Fields& last = current_->f_;
    DictationRun::Fields& f = next->f_;
    // Written before the start for the dictation it begins: the device whose button started it,
    // the agent capture it runs as, and a translation restart that is carried out by this start.
    f.hardwareStartProduct = last.hardwareStartProduct;
    f.agentCapture = last.agentCapture;
    f.translationRestart = last.translationRestart;
    // Not every start sets these again: the output mode (the start leaves all but a collection
    // as they were until it decides), and what the last stop found, which its late delivery still
    // reads.
    f.outputMode = last.outputMode;
    f.collectionStopApplication = last.collectionStopApplication;
    f.collectionStopTarget = last.collectionStopTarget;
    f.styleStopApplication = last.styleStopApplication;
    f.textModuleStop = last.textModuleStop;
    // The session's id of the dictation until the start has its session start the new one.
    f.dictationID = last.dictationID;
    // Everything else the start sets before anything reads it; the record and the outcome begin
    // empty.
    previous_ = std::exchange(current_, std::move(next));
}

} // namespace zv
