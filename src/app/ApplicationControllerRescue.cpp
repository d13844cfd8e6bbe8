// The dictation pipeline's rescue of lost dictations: the session hands it a broken stream, the
// network monitor and the account's usage refreshes tell it when kept recordings may be retried.

#include "app/Application.h"

#include "app/ApplicationSeams.h"

#include "controller/DictationPipeline.h"
#include "session/DictationSession.h"
#include "stores/AccountStore.h"

namespace zv {

void Application::startControllerRescue() {
    // The account store's refresh ends reach the controller through its own configuration.
    // Kept recordings go to the rescue route on the controller's own terms (an earlier job first).
    if (controllerSeams_ && controllerSeams_->restore)
        controllerSeams_->restore->setRescuer(controller_.get());
    // The session's rescue, detach, kept-recording and service-proof callbacks are installed by the
    // controller's configuration.
    started(QStringLiteral("dictation rescue"), [this] {
        if (account_)
            QObject::disconnect(account_.get(), &AccountStore::usageRefreshEnded, nullptr, nullptr);
        if (controller_) {
            if (controllerSeams_ && controllerSeams_->restore)
                controllerSeams_->restore->setRescuer(nullptr);
            controller_->resetRescueWork();
        }
    });
}

} // namespace zv
