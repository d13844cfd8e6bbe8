// What becomes of a dictation's final text: the controller's processing and result routing on
// the session, its callbacks on the text-module starter, and the restart the capture notices
// offer.

#include "app/Application.h"

#include "audio/AudioInputDevices.h"
#include "controller/DictationPipeline.h"
#include "models/Language.h"
#include "networking/APIClient.h"
#include "paste/TextModuleStarter.h"
#include "platform/relaunch/Relauncher.h"
#include "session/DictationSession.h"

#include <QCoreApplication>

namespace zv {

void Application::startControllerResults() {
    DictationPipeline* controller = controller_.get();
    if (dictationSession_)
        controller->installResultCallbacks(*dictationSession_);
    if (textModuleStarter_)
        controller->installTextModuleCallbacks(*textModuleStarter_);
}

} // namespace zv
