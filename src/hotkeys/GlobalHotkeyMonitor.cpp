// The monitor's life and its shared infrastructure: creation, main-thread delivery, telemetry,
// the shortcuts as writers publish them, and jobs for the tap thread. The tap itself, matching,
// right-hand modifiers, triggers and chords, and the Return hold each have a file of their own.

#include "hotkeys/GlobalHotkeyMonitorInternal.h"

#include "diagnostics/DeviceTelemetry.h"
#include "foundation/Scheduler.h"
#include "foundation/SnapshotMailbox.h"

namespace zv {

std::shared_ptr<GlobalHotkeyMonitor> GlobalHotkeyMonitor::create(Config config) {
    return std::shared_ptr<GlobalHotkeyMonitor>(new GlobalHotkeyMonitor(std::move(config)));
}

GlobalHotkeyMonitor::GlobalHotkeyMonitor(Config config)
    : config_(std::move(config)), tapTable_(std::make_unique<SnapshotMailbox<Snapshot>>(Snapshot{})),
      master_(std::make_shared<ShortcutMaster>()) {}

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

void GlobalHotkeyMonitor::postMain(std::function<void(GlobalHotkeyMonitor&)> job) {
    std::weak_ptr<GlobalHotkeyMonitor> weak = weak_from_this();
    MainQueue::instance().post([weak, job = std::move(job)] {
        if (auto self = weak.lock())
            job(*self);
    });
}

void GlobalHotkeyMonitor::telemetry(const TelemetryEvent& event) {
    if (config_.telemetry)
        config_.telemetry(event);
    else
        DeviceTelemetry::shared().send(event);
}

const GlobalHotkeyMonitor::Snapshot& GlobalHotkeyMonitor::tapShortcuts() {
    // A key that races a settings change sees either set, and never waits for the writer.
    return tapTable_->read();
}

void GlobalHotkeyMonitor::publishShortcuts(const std::function<void(ShortcutTable&)>& change) {
    ShortcutMaster& master = *master_;
    {
        std::lock_guard writer(master.lock);
        change(master.table);
        tapTable_->publish(master.table.snapshot());
    }
    // The keys to hold back follow the shortcuts; one queued update covers a burst of changes. The
    // update holds the master rather than the monitor: every key's callback moves the monitor's
    // shared_ptr counts, and a writer touching them would take their line from the key path.
    if (!master.grabsQueued.exchange(true) && !postToTap([master = master_](TapRun& run) {
            master->grabsQueued = false;
            applyGrabs(*master, run);
        }))
        master.grabsQueued = false;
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

bool GlobalHotkeyMonitor::isCurrent(const TapRun& run) const {
    return run.generation == currentGeneration_.load(std::memory_order_acquire);
}

std::int64_t GlobalHotkeyMonitor::tapGeneration() const {
    std::lock_guard lock(lock_);
    return tapGeneration_;
}

bool GlobalHotkeyMonitor::hasTapThread() const {
    std::lock_guard lock(lock_);
    return tapThread_ != nullptr;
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
