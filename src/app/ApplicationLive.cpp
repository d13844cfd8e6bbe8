// Live delivery for the dictation controller: the key synthesis its coordinators type line breaks
// with, the edit executor that remembers what they inserted, and the signed-in user that the
// learning hooks check against.

#include "app/Application.h"

#include "paste/KeySynth.h"
#include "controller/DictationController.h"
#include "stores/SessionStore.h"

namespace zv {

void Application::startLiveDelivery() {
    DictationController& c = *controller_;
    c.keySynth = keySynth_;
    c.editExecutor = editExecutor_.get();
    QPointer<SessionStore> store = session_.get();
    c.signedInUserID = [store]() -> std::optional<QString> {
        if (!store || !store->session())
            return std::nullopt;
        return QString::number(store->session()->profile.id);
    };
}

} // namespace zv
