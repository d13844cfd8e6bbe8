// The controller's small reactions around a dictation that outlive the call that set them up: the
// translation restart. Destroying the controller only
// releases its members: disabling it removes observers and timers, and everything handed out holds
// the controller weakly, so nothing acts on it once it is gone.

#include "controller/DictationPipeline.h"

#include "foundation/MainQueue.h"
#include "session/DictationSession.h"

namespace zv {

void DictationPipeline::scheduleTranslationRestart() {
    if (!current().translationRestart() || current().translationRestart()->task)
        return;
    Cancellable task;
    admission().setTranslationRestartTask(task);
    QPointer<DictationPipeline> self(this);
    MainQueue::instance().post([self, task] {
        if (self && !task.isCancelled())
            self->applyTranslationRestart();
    });
}

} // namespace zv
