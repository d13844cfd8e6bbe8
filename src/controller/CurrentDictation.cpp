#include "controller/CurrentDictation.h"

#include "base/ReferenceDate.h"
#include "foundation/Scheduler.h"

namespace zv {

bool CurrentDictation::translationRestartPending() const {
    if (!translationRestart)
        return false;
    if (translationRestart->task)
        return true;
    return secondsSinceReferenceDate(Scheduler::current().wallNow()) < translationRestart->deadline;
}

} // namespace zv
