// The dictation controller's delivery at the end of a dictation: the paste path, the field layer,
// the service client and the hotkey monitor's Return hold.

#include "app/Application.h"

#include "fields/FieldTextAccessor.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "networking/APIClient.h"
#include "paste/TextInserter.h"
#include "stores/DictationController.h"
#include "stores/SessionStore.h"

namespace zv {

void Application::startDelivery() {
    DictationController& c = *controller_;
    c.inserter = textInserter_;
    c.fieldAccess = fields_.get();
    c.api = client_.get();
    c.pasteboard = platform_.pasteboard;
    c.defaults = defaults_.get();
    std::weak_ptr<GlobalHotkeyMonitor> monitor = hotkeys_;
    c.armReturnHold = [monitor](std::int64_t generation, std::int32_t pid, double limit) {
        if (auto m = monitor.lock())
            m->beginReturnHold(generation, pid, limit);
    };
    c.endReturnHold = [monitor](std::int64_t generation, const QString& reason, bool release) {
        if (auto m = monitor.lock())
            m->performOnTapThread([monitor, generation, reason, release](GlobalHotkeyMonitor::TapRun& run) {
                if (auto held = monitor.lock())
                    held->endReturnHold(run, generation, reason, release);
            });
    };
    c.writeMainBeat = [monitor](double uptime) {
        if (auto m = monitor.lock())
            m->setMainBeat(uptime);
    };
    QPointer<SessionStore> store = session_.get();
    c.sessionToken = [store]() -> std::optional<QString> {
        if (!store || !store->session())
            return std::nullopt;
        return store->session()->token;
    };
}

} // namespace zv
