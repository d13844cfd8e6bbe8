// The Return hold: while a dictation's text is on its way, Return keys meant for the target
// application are held back and posted again once the text is in (or dropped when the target
// cannot be confirmed). The front application and the main thread's beat decide.

#include "hotkeys/GlobalHotkeyMonitorInternal.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/Scheduler.h"

namespace zv {

void GlobalHotkeyMonitor::beginReturnHold(std::int64_t generation, std::int32_t targetPid,
                                          double deadlineUptime) {
    {
        std::lock_guard lock(stateLock_);
        frontPid_ = targetPid;
    }
    setMainBeat(uptimeNow());
    std::weak_ptr<GlobalHotkeyMonitor> weak = weak_from_this();
    performOnTapThread([this, weak, generation, targetPid, deadlineUptime](TapRun& run) {
        flushReturnHold(run, QStringLiteral("superseded"), true, false);
        auto queue = run.queue.lock();
        if (!queue)
            return;
        detail_GlobalHotkeyMonitor::ReturnHold hold;
        hold.generation = generation;
        hold.targetPid = targetPid;
        hold.deadline = deadlineUptime;
        const double wait = std::max(0.0, deadlineUptime - uptimeNow());
        std::weak_ptr<TapRun> weakRun = run.weak_from_this();
        hold.timer = Scheduler::current().after(
            *queue, std::chrono::duration_cast<Duration>(std::chrono::duration<double>(wait)),
            [weak, weakRun, generation] {
                auto self = weak.lock();
                auto held = weakRun.lock();
                if (self && held && held->returnHold && held->returnHold->generation == generation)
                    self->flushReturnHold(*held, QStringLiteral("deadline"), true, false);
            });
        run.returnHold = std::move(hold);
        if (run.session)
            run.session->setReturnGrab(true);
    });
}

void GlobalHotkeyMonitor::endReturnHold(TapRun& run, std::int64_t generation, const QString& reason,
                                        bool replay) {
    if (run.returnHold && run.returnHold->generation == generation)
        flushReturnHold(run, reason, replay, false);
}

bool GlobalHotkeyMonitor::holdReturnKey(TapRun& run, const TapEvent& event) {
    using namespace detail_GlobalHotkeyMonitor;
    const bool down = event.type == TapEvent::Type::keyDown;
    if (!run.returnHold || (!down && event.type != TapEvent::Type::keyUp))
        return false;
    if (run.returnHold->deadline <= uptimeNow()) {
        flushReturnHold(run, QStringLiteral("deadline"), true, true);
        return false;
    }
    if (event.keyCode != kReturn && event.keyCode != kKeypadEnter)
        return false;
    auto& hold = *run.returnHold;
    if (!down) {
        if (hold.openKeys.erase(event.keyCode) == 0)
            return false;
    } else {
        if (event.autorepeat)
            return hold.openKeys.contains(event.keyCode);
        if (event.flags & kChordModifiers)
            return false;
        std::int32_t front = 0;
        double beat = 0;
        {
            std::lock_guard lock(stateLock_);
            front = frontPid_;
            beat = mainBeat_;
        }
        if (front != hold.targetPid || uptimeNow() - beat >= kBeatFreshness)
            return false;
        hold.openKeys.insert(event.keyCode);
    }
    TapEvent copy = event;
    copy.sourceUserData = kTapReturnHoldMarker;
    if (hold.events.empty())
        hold.firstHeldAt = uptimeNow();
    hold.events.push_back(copy);
    if (down) {
        QString process = QStringLiteral("-");
        if (event.sourcePid > 0) {
            const auto name = config_.tap->processName(event.sourcePid);
            process = name ? QString(*name).replace(QLatin1Char(' '), QLatin1Char('_')) : QStringLiteral("?");
        }
        ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("return_held"),
                             {{QStringLiteral("src_pid"), QString::number(event.sourcePid)},
                              {QStringLiteral("src_proc"), process},
                              {QStringLiteral("src_state"), QString::number(event.sourceStateId)}});
    }
    if (hold.events.size() >= kHeldLimit)
        flushReturnHold(run, QStringLiteral("overflow"), true, true, true);
    return true;
}

void GlobalHotkeyMonitor::flushReturnHold(TapRun& run, const QString& reason, bool replay, bool fromCallback,
                                          bool keepHold) {
    using namespace detail_GlobalHotkeyMonitor;
    if (!run.returnHold)
        return;
    // An overflow only empties the list: the window stays open with its target and deadline.
    std::vector<TapEvent> events = std::move(run.returnHold->events);
    const std::int64_t generation = run.returnHold->generation;
    const std::int32_t target = run.returnHold->targetPid;
    const double firstHeldAt = run.returnHold->firstHeldAt;
    if (keepHold) {
        run.returnHold->events.clear();
        run.returnHold->firstHeldAt = 0;
    } else {
        run.returnHold->timer.cancel();
        run.returnHold.reset();
        if (run.session)
            run.session->setReturnGrab(false);
    }
    if (events.empty())
        return;
    const double now = uptimeNow();
    DiagFields fields{{QStringLiteral("reason"), reason},
                      {QStringLiteral("gen"), QString::number(generation)},
                      {QStringLiteral("events"), QString::number(events.size())},
                      {QStringLiteral("held_ms"), QString::number(std::int64_t((now - firstHeldAt) * 1000))}};
    if (replay) {
        std::int32_t front = 0;
        double beat = 0;
        {
            std::lock_guard lock(stateLock_);
            front = frontPid_;
            beat = mainBeat_;
        }
        if (front == target && now - beat < kBeatFreshness && run.session) {
            for (const auto& event : events)
                if (run.session->post(event, fromCallback))
                    run.reposted.emplace_back(event.type, event.keyCode);
            while (run.reposted.size() > 4 * kHeldLimit)
                run.reposted.pop_front();
            ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("return_released"), fields);
            return;
        }
        fields[QStringLiteral("reason")] = QStringLiteral("target_unverified_") + reason;
    }
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("return_dropped"), fields);
}

void GlobalHotkeyMonitor::noteFrontApplication(std::int32_t pid) {
    std::lock_guard lock(stateLock_);
    frontPid_ = pid;
}

void GlobalHotkeyMonitor::setMainBeat(double uptime) {
    std::lock_guard lock(stateLock_);
    mainBeat_ = uptime;
}

void GlobalHotkeyMonitor::noteWillSleep() {
    performOnTapThread([this](TapRun& run) { flushReturnHold(run, QStringLiteral("sleep"), false, false); });
}

void GlobalHotkeyMonitor::noteScreenLocked() {
    performOnTapThread([this](TapRun& run) { flushReturnHold(run, QStringLiteral("lock"), false, false); });
}

} // namespace zv
