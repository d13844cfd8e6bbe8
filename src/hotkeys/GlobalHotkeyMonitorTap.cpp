// The tap: its thread and life (install, failure, replacement, uninstall), the keys it holds back
// for the shortcuts, resets, and the event callback that decides for every event whether it
// passes or is swallowed.

#include "hotkeys/GlobalHotkeyMonitorInternal.h"

#include "hotkeys/Log.h"
#include "platform/events/KeyCodes.h"

#include <iterator>

namespace zv {

// ---- install, uninstall, the tap thread -----------------------------------------------------

bool GlobalHotkeyMonitor::install() {
    if (!config_.tap || !config_.tap->isTrusted()) {
        qCInfo(lcHotkey) << "Eingabezugriff fehlt – kein Tap installiert.";
        if (!axMissingReported_) {
            telemetry(TelemetryEvent{TelemetryEvent::AxMissing{}});
            axMissingReported_ = true;
        }
        return false;
    }
    axMissingReported_ = false;

    std::unique_lock lock(lock_);
    if (tapThread_) {
        if (eventTap_ && eventTap_->isEnabled())
            return true;
        auto oldThread = std::move(tapThread_);
        auto oldRun = std::move(tapRun_);
        tapThread_.reset();
        runLoop_.reset();
        eventTap_ = nullptr;
        lock.unlock();
        if (oldRun)
            oldThread->post([this, oldThread, oldRun, weak = weak_from_this()] {
                if (weak.lock())
                    endTap(oldRun);
            });
        lock.lock();
    }
    const std::int64_t generation = ++tapGeneration_;
    currentGeneration_ = generation;
    auto queue = EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.hotkey-tap"));
    tapThread_ = queue;
    lock.unlock();
    std::weak_ptr<GlobalHotkeyMonitor> weak = weak_from_this();
    std::weak_ptr<EventLoopQueue> weakQueue = queue;
    queue->post([weak, weakQueue, generation] {
        auto self = weak.lock();
        auto q = weakQueue.lock();
        if (self && q)
            self->runTap(generation, q);
    });
    return true;
}

void GlobalHotkeyMonitor::uninstall() {
    std::shared_ptr<EventLoopQueue> thread;
    std::shared_ptr<EventLoopQueue> loop;
    std::shared_ptr<TapRun> run;
    {
        std::lock_guard lock(lock_);
        currentGeneration_ = ++tapGeneration_;
        thread = std::move(tapThread_);
        tapThread_.reset();
        // The loop is about to stop: later posts must find nothing rather than a stopped loop.
        loop = std::move(runLoop_);
        runLoop_.reset();
        run = std::move(tapRun_);
        tapRun_.reset();
        eventTap_ = nullptr;
    }
    Q_EMIT tapStateChanged(false);
    if (!loop)
        loop = thread;
    if (loop && run)
        loop->post([this, loop, run, weak = weak_from_this()] {
            if (weak.lock())
                endTap(run);
        });
}

void GlobalHotkeyMonitor::runTap(std::int64_t generation, const std::shared_ptr<EventLoopQueue>& queue) {
    auto run = std::make_shared<TapRun>();
    run->generation = generation;
    run->queue = queue;
    TapRun* raw = run.get(); // owns the session, so it outlives every callback
    // Each event on the tap thread, while the monitor lives.
    class Sink final : public EventTapSink {
    public:
        Sink(std::weak_ptr<GlobalHotkeyMonitor> monitor, TapRun& run)
            : monitor_(std::move(monitor)), run_(run) {}
        TapVerdict tapEvent(const TapEvent& event) override {
            auto self = monitor_.lock();
            return self ? self->handleTapEvent(run_, event) : TapVerdict::pass;
        }

    private:
        std::weak_ptr<GlobalHotkeyMonitor> monitor_;
        TapRun& run_;
    };
    auto session = config_.tap->create(queue, std::make_shared<Sink>(weak_from_this(), *raw));
    if (!session) {
        qCWarning(lcHotkey) << "Event-Tap konnte nicht erstellt werden.";
        telemetry(TelemetryEvent{TelemetryEvent::HotkeyTapDead{TelemetryEvent::HotkeyDeadSite::create}});
        // Only this generation's thread is given up: a later install's thread stays, so the next
        // install does not start a second one beside it.
        std::shared_ptr<EventLoopQueue> ending;
        {
            std::lock_guard lock(lock_);
            if (tapGeneration_ == generation) {
                ending = std::move(tapThread_);
                tapThread_.reset();
            }
        }
        if (isCurrent(*run))
            resetTriggers();
        fire(&GlobalHotkeyMonitor::tapDisabled);
        return;
    }
    run->session = std::move(session);
    {
        std::lock_guard lock(lock_);
        if (tapGeneration_ != generation)
            return; // replaced meanwhile: the session ends with `run`
        runLoop_ = queue;
        tapRun_ = run;
    }
    resetTriggers();
    master_->grabsQueued = false;
    {
        std::lock_guard writer(master_->lock);
        master_->publisher = std::max(master_->publisher, generation);
    }
    applyGrabs(*master_, *run);
    run->session->setEnabled(true);
    // The session is the monitor's to ask only once it is switched on: until then the main
    // thread sees a tap still being set up, not one that was switched off, and an activation's
    // health check leaves it to finish.
    {
        std::lock_guard lock(lock_);
        if (tapGeneration_ == generation)
            eventTap_ = run->session.get();
    }
    Q_EMIT tapStateChanged(run->session->isEnabled());
}

void GlobalHotkeyMonitor::endTap(const std::shared_ptr<TapRun>& run) {
    // Keys held back for this thread go out before its tap does.
    flushReturnHold(*run, QStringLiteral("tap_stop"), true, false);
    if (run->session)
        run->session->setEnabled(false);
    bool current = false;
    {
        std::lock_guard lock(lock_);
        if (tapGeneration_ == run->generation) {
            current = true;
            eventTap_ = nullptr;
            runLoop_.reset();
            tapRun_.reset();
        }
    }
    run->session.reset();
    if (current)
        resetTriggers();
}

// A key's press reaches the focused program unless it is held back when it happens. So a shortcut
// decides keys only while its key is held back: the key path's copy leaves out a new shortcut until
// its key is, and a shortcut that goes before its key is let go. The keys that came meanwhile are
// read while the grabs change and are decided by the copy between. A grab another program refused
// still counts as asked for: such a shortcut works from what the tap observes.
void GlobalHotkeyMonitor::applyGrabs(ShortcutMaster& master, TapRun& run) {
    if (!run.session)
        return;
    std::vector<KeyGrab> wanted;
    {
        std::lock_guard writer(master.lock);
        if (run.generation != master.publisher)
            return;
        wanted = master.table.grabs();
        if (wanted == run.grabs) {
            publish(master, master.table.snapshot(run.grabs));
            return;
        }
        std::vector<KeyGrab> kept;
        std::set_intersection(run.grabs.begin(), run.grabs.end(), wanted.begin(), wanted.end(),
                              std::back_inserter(kept));
        publish(master, master.table.snapshot(kept));
    }
    run.session->setKeyGrabs(wanted);
    run.grabs = std::move(wanted);
    // A change since is in the table already and has its own update queued.
    std::lock_guard writer(master.lock);
    if (run.generation == master.publisher)
        publish(master, master.table.snapshot(run.grabs));
}

void GlobalHotkeyMonitor::scheduleTriggerReset(const QString& reason) {
    std::shared_ptr<EventLoopQueue> queue;
    std::shared_ptr<TapRun> run;
    std::int64_t generation = 0;
    {
        std::lock_guard lock(lock_);
        queue = runLoop_;
        run = tapRun_;
        generation = tapGeneration_;
    }
    if (!queue || !run)
        return;
    qCInfo(lcHotkey).noquote() << QStringLiteral("Trigger-Reset (%1) auf Tap-Thread geplant.").arg(reason);
    queue->post([weak = weak_from_this(), run, reason, generation] {
        auto self = weak.lock();
        if (!self)
            return;
        self->flushReturnHold(*run, reason, false, false);
        bool current = false;
        {
            std::lock_guard lock(self->lock_);
            current = self->tapGeneration_ == generation;
        }
        if (current)
            self->resetTriggers();
    });
}

void GlobalHotkeyMonitor::resetTriggers() {
    Q_EMIT physicalFlagsReset();
    const bool wasRecording = t_.recording;
    if (t_.soloPress) {
        t_.soloPress->scrollWatch.cancel();
        t_.soloPress->timer.cancel();
    }
    t_ = Triggers{};
    if (wasRecording)
        fire(&GlobalHotkeyMonitor::released);
}

// ---- the event callback ---------------------------------------------------------------------

bool GlobalHotkeyMonitor::isOwnEvent(TapRun& run, const TapEvent& event) {
    if (event.sourceUserData == kTapReturnHoldMarker && !run.reposted.empty() &&
        run.reposted.front() == std::pair{event.type, event.keyCode}) {
        run.reposted.pop_front();
        return true;
    }
    // Anyone can write our marker into an event; only our own injection makes it ours.
    if (event.sourceUserData == kTapOwnEventMarker && peer_.isOwnInjection(event))
        return true;
    return false;
}

TapVerdict GlobalHotkeyMonitor::handleTapEvent(TapRun& run, const TapEvent& event) {
    using Type = TapEvent::Type;
    if (!isCurrent(run))
        return TapVerdict::pass;

    if (event.type == Type::tapDisabledByTimeout || event.type == Type::tapDisabledByUserInput) {
        Q_EMIT tapStateChanged(false);
        EventTapSession* tap = nullptr;
        {
            std::lock_guard lock(lock_);
            tap = eventTap_;
        }
        if (tap) {
            tap->setEnabled(true);
            if (!tap->isEnabled()) {
                telemetry(
                    TelemetryEvent{TelemetryEvent::HotkeyTapDead{TelemetryEvent::HotkeyDeadSite::reenable}});
                resetTriggers();
                uninstall();
                fire(&GlobalHotkeyMonitor::tapDisabled);
                return TapVerdict::pass;
            }
        }
        resetTriggers();
        Q_EMIT tapStateChanged(tap && tap->isEnabled());
        return TapVerdict::pass;
    }

    if (isOwnEvent(run, event))
        return TapVerdict::pass;

    if (event.type == Type::systemDefined) {
        const bool auxKeyDown = event.subtype == 8 && ((event.data1 >> 8) & 0xFF) == 0x0A;
        if (!auxKeyDown)
            return TapVerdict::pass;
        if ((event.data1 & 1) == 0)
            checkTranslationChordBroken(tapShortcuts());
        checkFnCombination();
        return TapVerdict::pass;
    }
    if (event.type == Type::flagsChanged)
        Q_EMIT physicalFlagsChanged(event.flags & detail_GlobalHotkeyMonitor::kPhysicalMask);

    const Snapshot& s = tapShortcutsFor(run, event);
    updateSoloPress(run, event, s);
    bool swallow = false;
    eventAt_ = event.happenedAt;
    if (event.type == Type::flagsChanged)
        matchFlagsChanged(event, s);
    else
        swallow = matchKeyEvent(event, s);
    eventAt_ = 0;
    if (t_.pendingSoloDiscard) {
        const std::int64_t token = *t_.pendingSoloDiscard;
        t_.pendingSoloDiscard.reset();
        discardRecording(token);
    }
    if (swallow)
        return TapVerdict::swallow;
    if (event.type == Type::keyDown)
        Q_EMIT userKeyDown();
    run.inCallback = true;
    const bool held = holdReturnKey(run, event);
    run.inCallback = false;
    return held ? TapVerdict::swallow : TapVerdict::pass;
}

} // namespace zv
