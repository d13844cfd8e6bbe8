// The monitor's life and its shared infrastructure: creation, main-thread delivery, telemetry,
// the shortcuts as writers publish them, and jobs for the tap thread. The tap itself, matching,
// right-hand modifiers, triggers and chords, and the Return hold each have a file of their own.

#include "hotkeys/GlobalHotkeyMonitorInternal.h"

#include "diagnostics/DeviceTelemetry.h"
#include "foundation/Scheduler.h"
#include "foundation/SnapshotMailbox.h"

#include <algorithm>

namespace zv {

std::shared_ptr<GlobalHotkeyMonitor> GlobalHotkeyMonitor::create(Config config, HotkeyMonitorPeer& peer) {
    return std::shared_ptr<GlobalHotkeyMonitor>(new GlobalHotkeyMonitor(std::move(config), peer));
}

GlobalHotkeyMonitor::GlobalHotkeyMonitor(Config config, HotkeyMonitorPeer& peer)
    : config_(std::move(config)), peer_(peer), master_(std::make_shared<ShortcutMaster>()) {
    tapTable_ = &master_->mailbox;
    tapKeys_ = &master_->keys;
}

GlobalHotkeyMonitor::~GlobalHotkeyMonitor() {
    std::shared_ptr<EventLoopQueue> thread;
    std::shared_ptr<TapRun> run;
    {
        std::lock_guard lock(lock_);
        thread = runLoop_ ? runLoop_ : tapThread_;
        run = tapRun_;
    }
    // The tap ends on its own thread; its callbacks find the monitor gone and pass everything.
    if (thread && run)
        thread->post([run] {
            if (run->returnHold)
                run->returnHold->timer.cancel();
            run->session.reset();
        });
}

// ---- infrastructure -------------------------------------------------------------------------

double GlobalHotkeyMonitor::uptimeNow() {
    return detail_GlobalHotkeyMonitor::seconds(Scheduler::current().uptime());
}

// The "absolute" base of press times: monotonic and running through sleep, so a wall-clock change
// never turns a tap into a hold.
double GlobalHotkeyMonitor::absoluteNow() {
    return detail_GlobalHotkeyMonitor::seconds(Scheduler::current().clock().continuous());
}

double GlobalHotkeyMonitor::eventNow() const {
    const double now = absoluteNow();
    return eventAt_ > 0 ? std::min(eventAt_, now) : now;
}

void GlobalHotkeyMonitor::telemetry(const TelemetryEvent& event) {
    peer_.telemetry(event);
}

const GlobalHotkeyMonitor::Snapshot& GlobalHotkeyMonitor::tapShortcuts() {
    // A key that races a settings change sees either set, and never waits for the writer.
    return tapTable_->read();
}

// A key down or up whose code neither the held copy nor the index names is decided by the held
// copy: every newer copy decides it the same, and reading the mailbox's word would cost the line
// every publish takes from this core. What such a key does with the shortcuts, event by event:
// - updateSoloPress keeps the keys held down and cancels a right-hand modifier's press; for key
//   events it reads no shortcut.
// - matchKeyEvent tries each active key shortcut on the key's code; both copies have none there,
//   so it matches nothing under either, and the Fn combination check after it reads no shortcut.
//   Before that, a first key down breaks a latched translation chord if the translation
//   shortcut is a chord with modifiers: that reads the shortcut beyond its key, so while such a
//   break can happen (translation latched, not yet broken) every key takes the newest copy.
// - The Return hold reads no shortcut, but while it runs its keys take the newest copy all the
//   same: those are the keys this path holds back from the user's application.
// The state the held copy's earlier decisions left (latched shortcuts, presses, held keys) is
// this thread's own and the same either way. A publish and a key on two threads have no order the
// user could tell, and the key path never goes back to an older copy than it held; a change made
// before the key was typed reaches the index first (see KeyIndex), so its new key goes to the
// newest copy, and the key of a shortcut that went is in the held copy until the key path reads
// a newer one.
const GlobalHotkeyMonitor::Snapshot& GlobalHotkeyMonitor::tapShortcutsFor(const TapRun& run,
                                                                          const TapEvent& event) {
    const bool key = event.type == TapEvent::Type::keyDown || event.type == TapEvent::Type::keyUp;
    if (key && !run.returnHold && !(t_.latched[kTranslation] && !t_.translationChordBroken)) {
        const Snapshot& held = tapTable_->held();
        if (!held.keyBits.has(event.keyCode) && !tapKeys_->has(event.keyCode))
            return held;
    }
    return tapTable_->read();
}

template <class Change> void GlobalHotkeyMonitor::publishShortcuts(const Change& change) {
    ShortcutMaster& master = *master_;
    {
        std::lock_guard writer(master.lock);
        change(master.table);
    }
    // The key path takes the change from the tap thread, together with the keys it holds back; one
    // queued update covers a burst of changes. Without a tap the next one's start publishes it. The
    // update holds the master rather than the monitor: every key's callback moves the monitor's
    // shared_ptr counts, and a writer touching them would take their line from the key path.
    if (!master.grabsQueued.exchange(true) && !postToTap([master = master_](TapRun& run) {
            master->grabsQueued = false;
            applyGrabs(*master, run);
        }))
        master.grabsQueued = false;
}

// Under the master's lock: the index is widened by the new copy's keys before its publish and
// narrowed to them after (see KeyIndex).
void GlobalHotkeyMonitor::publish(ShortcutMaster& master, Snapshot next) {
    const detail_GlobalHotkeyMonitor::KeyCodeBits keys = next.keyBits;
    detail_GlobalHotkeyMonitor::KeyCodeBits widened = master.indexed;
    for (std::size_t w = 0; w < keys.words.size(); ++w)
        widened.words[w] |= keys.words[w];
    master.keys.store(master.indexed, widened);
    master.mailbox.publish(std::move(next));
    master.keys.store(master.indexed, keys);
}

void GlobalHotkeyMonitor::setShortcuts(std::optional<DictationShortcut> primary,
                                       std::optional<DictationShortcut> secondary, TriggerMode mode) {
    publishShortcuts([&](ShortcutTable& s) {
        s.shortcuts[kPrimary] = std::move(primary);
        s.shortcuts[kSecondary] = std::move(secondary);
        s.mode = mode;
    });
}
void GlobalHotkeyMonitor::setQuickShortcut(std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](ShortcutTable& s) { s.shortcuts[kQuick] = std::move(shortcut); });
}
void GlobalHotkeyMonitor::setAssistantShortcut(std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](ShortcutTable& s) { s.shortcuts[kAssistant] = std::move(shortcut); });
}
void GlobalHotkeyMonitor::setAgentShortcut(std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](ShortcutTable& s) { s.shortcuts[kAgent] = std::move(shortcut); });
}
void GlobalHotkeyMonitor::setTranslationShortcut(std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](ShortcutTable& s) { s.shortcuts[kTranslation] = std::move(shortcut); });
}
void GlobalHotkeyMonitor::setFieldShortcut(FieldKey key, std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](ShortcutTable& s) { s.shortcuts[kAnchor + int(key)] = std::move(shortcut); });
}

void GlobalHotkeyMonitor::setPaused(bool paused) {
    {
        std::lock_guard reader(master_->lock);
        if (master_->table.paused == paused)
            return; // asked again at each change of the application's state
    }
    publishShortcuts([&](ShortcutTable& s) { s.paused = paused; });
}

bool GlobalHotkeyMonitor::isCurrent(const TapRun& run) const {
    return run.generation == currentGeneration_.load(std::memory_order_acquire);
}

std::int64_t GlobalHotkeyMonitor::tapGeneration() const {
    std::lock_guard lock(lock_);
    return tapGeneration_;
}

bool GlobalHotkeyMonitor::hasLiveTap() const {
    std::lock_guard lock(lock_);
    return tapThread_ && (!eventTap_ || eventTap_->isEnabled());
}

std::int64_t GlobalHotkeyMonitor::recordingToken() const {
    return currentToken();
}

std::int64_t GlobalHotkeyMonitor::currentToken() const {
    std::lock_guard lock(stateLock_);
    return recordingToken_;
}

bool GlobalHotkeyMonitor::performOnTapThread(std::function<void(TapRun&)> job) {
    return postToTap([weak = weak_from_this(), job = std::move(job)](TapRun& run) {
        if (auto self = weak.lock())
            job(run);
    });
}

bool GlobalHotkeyMonitor::postToTap(std::function<void(TapRun&)> job) {
    std::shared_ptr<EventLoopQueue> queue;
    std::shared_ptr<TapRun> run;
    {
        std::lock_guard lock(lock_);
        queue = runLoop_;
        run = tapRun_;
    }
    // After an uninstall both are gone: the job is dropped instead of reaching a stopped loop.
    if (!queue || !run)
        return false;
    queue->post([run, job = std::move(job)] { job(*run); });
    return true;
}

} // namespace zv
