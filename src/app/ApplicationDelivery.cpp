// The dictation controller's delivery at the end of a dictation: the paste path, the field layer,
// the service client and the hotkey monitor's Return hold; the session's live reports, other
// applications' audio, text modules and the event tap's health.

#include "app/Application.h"

#include "audio/OtherAudioControl.h"
#include "audio/Tones.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FrontmostContext.h"
#include "fields/Interruption.h"

#include "controller/DictationController.h"
#include "fields/FieldTextAccessor.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "networking/APIClient.h"
#include "paste/TextInserter.h"
#include "stores/SessionStore.h"

namespace zv {

void Application::startDelivery() {
    DictationController& c = *controller_;
    c.inserter = textInserter_;
    c.fieldAccess = fields_.get();
    c.api = client_.get();
    c.pasteboard = platform_.pasteboard;
    c.defaults = defaults_.get();
    QPointer<SessionStore> store = session_.get();
    c.sessionToken = [store]() -> std::optional<QString> {
        if (!store || !store->session())
            return std::nullopt;
        return store->session()->token;
    };
    startLiveCallbacks();
}

void Application::startLiveCallbacks() {
    DictationController& c = *controller_;
    c.textModuleStarter = textModuleStarter_;
    c.editExecutor = editExecutor_.get();
}

} // namespace zv
