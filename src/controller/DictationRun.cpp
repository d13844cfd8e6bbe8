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

} // namespace zv
