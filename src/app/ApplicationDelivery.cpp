// The dictation controller's delivery at the end of a dictation: the paste path, the field layer,
// the service client and the hotkey monitor's Return hold; the session's live reports, other
// applications' audio, text modules and the event tap's health.

#include "app/Application.h"

#include "audio/OtherAudioControl.h"
#include "audio/Tones.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FrontmostContext.h"
#include "fields/Interruption.h"

#include "fields/FieldTextAccessor.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "networking/APIClient.h"
#include "paste/TextInserter.h"
#include "controller/DictationController.h"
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
    startLiveCallbacks();
}

void Application::startLiveCallbacks() {
    DictationController& c = *controller_;
    c.textModuleStarter = textModuleStarter_;
    c.editExecutor = editExecutor_.get();
    DictationTones* tones = tones_.get();
    const auto play = [tones](bool start) {
        if (!tones)
            return false;
        tones->loadChosenSound();
        TonePlayer* player = start ? tones->startPlayer() : tones->endPlayer();
        if (!player)
            return false;
        player->rewind();
        player->play();
        return true;
    };
    c.playEndToneSound = [play] { play(false); };
    c.inputSnapshot = [] {
        UserInputObserver* observer = UserInputObserver::shared();
        if (!observer)
            return UserInputSnapshot{};
        const UserInputObserver::Snapshot s = observer->snapshot();
        return UserInputSnapshot{s.keys, s.clicks, s.generation, s.observing};
    };
    QPointer<OtherAudioControl> audio = otherAudioControl_.get();
    c.restoreOtherAudioOutput = [audio] {
        if (audio)
            audio->restoreOutput();
    };
}

} // namespace zv
