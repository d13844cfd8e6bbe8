#include "controller/DictationRun.h"

#include "base/ReferenceDate.h"
#include "foundation/Scheduler.h"

namespace zv {

bool DictationRun::translationRestartPending() const {
    if (!translationRestart)
        return false;
    if (translationRestart->task)
        return true;
    return secondsSinceReferenceDate(Scheduler::current().wallNow()) < translationRestart->deadline;
}

} // namespace zv
