// Live delivery for the dictation controller: the signed-in user that the learning hooks check
// against.

#include "app/Application.h"

#include "controller/DictationController.h"
#include "paste/KeySynth.h"
#include "stores/SessionStore.h"

namespace zv {

void Application::startLiveDelivery() {
    DictationController& c = *controller_;
    QPointer<SessionStore> store = session_.get();
    c.signedInUserID = [store]() -> std::optional<QString> {
        if (!store || !store->session())
            return std::nullopt;
        return QString::number(store->session()->profile.id);
    };
}

} // namespace zv
