#include "hotkeys/GlobalHotkeyMonitor.h"

#include "diagnostics/DeviceTelemetry.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/EventLoopQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "hotkeys/Log.h"
#include "platform/events/KeyCodes.h"

#include <algorithm>
#include <chrono>

namespace zv {

namespace detail_GlobalHotkeyMonitor {

constexpr double kTapThreshold = 0.25;
constexpr double kHeldKeyFreshness = 30.0;
constexpr double kBeatFreshness = 0.25;
constexpr std::size_t kHeldLimit = 32;
constexpr std::uint16_t kReturn = 36;
constexpr std::uint16_t kKeypadEnter = 76;
constexpr std::uint64_t kShiftCtrlOpt = 0xE0000;
constexpr std::uint64_t kCommand = 0x100000;
constexpr std::uint64_t kFn = 0x800000;
constexpr std::uint64_t kPhysicalMask = 0x9E0000;
constexpr std::uint64_t kChordModifiers = 0x1E0000;

bool isArrow(std::uint16_t code) {
    return code >= 123 && code <= 126;
}

DictationShortcut normalised(const DictationShortcut& s) {
    if (s.keyCode && isArrow(*s.keyCode)) {
        DictationShortcut n = s;
        n.modifiers &= 0xFF5F0000ULL;
        n.isFnKey = false;
        return n;
    }
    return s;
}

bool sameTrigger(const std::optional<DictationShortcut>& a, const std::optional<DictationShortcut>& b) {
    if (!a || !b)
        return false;
    const DictationShortcut x = normalised(*a);
    const DictationShortcut y = normalised(*b);
    return x.keyCode == y.keyCode && x.isFnKey == y.isFnKey && x.modifiers == y.modifiers;
}

// Shift, Control, Option and Command must agree; Fn too except on arrow keys, where the system sets
// it itself. Caps lock, numeric pad and the device-side bits play no part.
bool modifiersMatch(std::uint64_t flags, std::optional<std::uint16_t> keyCode, std::uint64_t modifiers) {
    const std::uint64_t x = flags ^ modifiers;
    if (x & (kShiftCtrlOpt | kCommand))
        return false;
    if (keyCode && isArrow(*keyCode))
        return true;
    return (x & kFn) == 0;
}

bool isKeyShortcut(const std::optional<DictationShortcut>& s) {
    return s && s->keyCode.has_value();
}

bool isFnChord(const std::optional<DictationShortcut>& s) {
    return s && !s->keyCode && s->isFnKey;
}

bool isPureFn(const DictationShortcut& s) {
    return (s.modifiers & ~kFn) == 0;
}

struct SoloKeyInfo {
    DictationShortcut::SoloKey key;
    std::uint16_t code;
    std::uint64_t deviceBit;
    std::uint64_t modifierBit;
};
constexpr std::array<SoloKeyInfo, 3> kSoloKeys{{
    {DictationShortcut::SoloKey::rightShift, 60, 0x4, 0x20000},
    {DictationShortcut::SoloKey::rightCommand, 54, 0x10, 0x100000},
    {DictationShortcut::SoloKey::rightControl, 62, 0x2000, 0x40000},
}};

const SoloKeyInfo* soloInfo(DictationShortcut::SoloKey key) {
    for (const auto& info : kSoloKeys)
        if (info.key == key)
            return &info;
    return nullptr;
}

double seconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace detail_GlobalHotkeyMonitor

struct GlobalHotkeyMonitor::Snapshot {
    std::array<std::optional<DictationShortcut>, 9> shortcuts;
    // A shortcut that repeats a higher one is inactive, so one key never fires two triggers.
    std::array<bool, 9> active{};
    TriggerMode mode = TriggerMode::hybrid;

    void resolvePrecedence() {
        for (std::size_t k = 0; k < shortcuts.size(); ++k) {
            active[k] = true;
            for (std::size_t h = 0; h < k; ++h)
                if (detail_GlobalHotkeyMonitor::sameTrigger(shortcuts[k], shortcuts[h]))
                    active[k] = false;
        }
    }
};

struct ReturnHold {
    std::int64_t generation = 0;
    std::int32_t targetPid = 0;
    double deadline = 0;
    Cancellable timer;
    std::vector<TapEvent> events;
    std::set<std::uint16_t> openKeys;
    double firstHeldAt = 0;
};

struct GlobalHotkeyMonitor::TapRun : std::enable_shared_from_this<TapRun> {
    std::int64_t generation = 0;
    std::weak_ptr<EventLoopQueue> queue;
    std::unique_ptr<EventTapSession> session;
    std::optional<ReturnHold> returnHold;
    // Held keys we posted again and have not seen come back yet: only these pass as ours.
    std::deque<std::pair<TapEvent::Type, std::uint16_t>> reposted;
    bool inCallback = false;
};

std::shared_ptr<GlobalHotkeyMonitor> GlobalHotkeyMonitor::create(Config config) {
    return std::shared_ptr<GlobalHotkeyMonitor>(new GlobalHotkeyMonitor(std::move(config)));
}

GlobalHotkeyMonitor::GlobalHotkeyMonitor(Config config) : config_(std::move(config)) {
    shortcuts_ = std::make_shared<const Snapshot>();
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

void GlobalHotkeyMonitor::postMain(std::function<void(GlobalHotkeyMonitor&)> job) {
    std::weak_ptr<GlobalHotkeyMonitor> weak = weak_from_this();
    MainQueue::instance().post([weak, job = std::move(job)] {
        if (auto self = weak.lock())
            job(*self);
    });
}

template <class F> void GlobalHotkeyMonitor::fire(F member) {
    postMain([member](GlobalHotkeyMonitor& m) {
        if (m.*member)
            (m.*member)();
    });
}

void GlobalHotkeyMonitor::telemetry(const TelemetryEvent& event) {
    if (config_.telemetry)
        config_.telemetry(event);
    else
        DeviceTelemetry::shared().send(event);
}

std::shared_ptr<const GlobalHotkeyMonitor::Snapshot> GlobalHotkeyMonitor::snapshot() const {
    std::lock_guard lock(lock_);
    return shortcuts_;
}

const GlobalHotkeyMonitor::Snapshot& GlobalHotkeyMonitor::tapShortcuts() {
    if (tapSnapshot_ && shortcutsVersion_.load(std::memory_order_acquire) == tapSnapshotVersion_)
        return *tapSnapshot_;
    // A key that races a settings change may see either set; it never waits for the writer.
    std::unique_lock lock(lock_, std::defer_lock);
    if (tapSnapshot_ ? lock.try_lock() : (lock.lock(), true)) {
        tapSnapshot_ = shortcuts_;
        tapSnapshotVersion_ = shortcutsVersion_.load(std::memory_order_relaxed);
    }
    return *tapSnapshot_;
}

void GlobalHotkeyMonitor::publishShortcuts(const std::function<void(Snapshot&)>& change) {
    {
        std::lock_guard writer(writeLock_);
        auto next = std::make_shared<Snapshot>(*snapshot());
        change(*next);
        next->resolvePrecedence();
        std::shared_ptr<const Snapshot> published = std::move(next);
        {
            std::lock_guard lock(lock_);
            shortcuts_.swap(published);
            shortcutsVersion_.fetch_add(1, std::memory_order_release);
        }
        // Only the current copy is ever taken by readers, so a retired one held by nobody else
        // stays unreferenced and can go.
        std::erase_if(retired_, [](const auto& old) { return old.use_count() == 1; });
        retired_.push_back(std::move(published));
    }
    // The keys to hold back follow the shortcuts; one queued update covers a burst of changes.
    if (!grabsQueued_.exchange(true) && !performOnTapThread([this](TapRun& run) {
            grabsQueued_ = false;
            applyGrabs(run);
        }))
        grabsQueued_ = false;
}

void GlobalHotkeyMonitor::setShortcuts(std::optional<DictationShortcut> primary,
                                       std::optional<DictationShortcut> secondary, TriggerMode mode) {
    publishShortcuts([&](Snapshot& s) {
        s.shortcuts[kPrimary] = std::move(primary);
        s.shortcuts[kSecondary] = std::move(secondary);
        s.mode = mode;
    });
}
void GlobalHotkeyMonitor::setQuickShortcut(std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](Snapshot& s) { s.shortcuts[kQuick] = std::move(shortcut); });
}
void GlobalHotkeyMonitor::setAssistantShortcut(std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](Snapshot& s) { s.shortcuts[kAssistant] = std::move(shortcut); });
}
void GlobalHotkeyMonitor::setAgentShortcut(std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](Snapshot& s) { s.shortcuts[kAgent] = std::move(shortcut); });
}
void GlobalHotkeyMonitor::setTranslationShortcut(std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](Snapshot& s) { s.shortcuts[kTranslation] = std::move(shortcut); });
}
void GlobalHotkeyMonitor::setFieldShortcut(FieldKey key, std::optional<DictationShortcut> shortcut) {
    publishShortcuts([&](Snapshot& s) { s.shortcuts[kAnchor + int(key)] = std::move(shortcut); });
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
    std::weak_ptr<GlobalHotkeyMonitor> weak = weak_from_this();
    queue->post([weak, run, job = std::move(job)] {
        if (auto self = weak.lock())
            job(*run);
    });
    return true;
}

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
    if (config_.sinks.tapState)
        config_.sinks.tapState(false);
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
    std::weak_ptr<GlobalHotkeyMonitor> weak = weak_from_this();
    auto session = config_.tap->create(queue, [weak, raw](const TapEvent& event) {
        auto self = weak.lock();
        return self ? self->handleTapEvent(*raw, event) : TapVerdict::pass;
    });
    if (!session) {
        qCWarning(lcHotkey) << "Event-Tap konnte nicht erstellt werden.";
        telemetry(TelemetryEvent{TelemetryEvent::HotkeyTapDead{TelemetryEvent::HotkeyDeadSite::create}});
        std::shared_ptr<EventLoopQueue> ending;
        {
            std::lock_guard lock(lock_);
            if (tapGeneration_ == generation)
                ending = std::move(tapThread_);
            tapThread_.reset();
        }
        if (isCurrent(*run))
            resetTriggers();
        fire(&GlobalHotkeyMonitor::onTapDisabled);
        return;
    }
    run->session = std::move(session);
    {
        std::lock_guard lock(lock_);
        if (tapGeneration_ != generation)
            return; // replaced meanwhile: the session ends with `run`
        eventTap_ = run->session.get();
        runLoop_ = queue;
        tapRun_ = run;
    }
    resetTriggers();
    grabsQueued_ = false;
    applyGrabs(*run);
    run->session->setEnabled(true);
    if (config_.sinks.tapState)
        config_.sinks.tapState(run->session->isEnabled());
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

void GlobalHotkeyMonitor::applyGrabs(TapRun& run) {
    if (!run.session)
        return;
    using namespace detail_GlobalHotkeyMonitor;
    const auto s = snapshot();
    std::vector<KeyGrab> grabs;
    for (const auto& shortcut : s->shortcuts) {
        if (isKeyShortcut(shortcut) && !shortcut->soloKey())
            grabs.push_back(
                {*shortcut->keyCode, shortcut->modifiers & (kShiftCtrlOpt | kCommand | kFn), false});
        // The Fn key of an Fn chord is held back too, where the platform has such a key.
        if (isFnChord(shortcut))
            grabs.push_back({keys::Function, 0, true});
    }
    std::sort(grabs.begin(), grabs.end());
    grabs.erase(std::unique(grabs.begin(), grabs.end()), grabs.end());
    run.session->setKeyGrabs(grabs);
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

void GlobalHotkeyMonitor::resetTriggers() {
    if (config_.sinks.physicalReset)
        config_.sinks.physicalReset();
    const bool wasRecording = t_.recording;
    if (t_.soloPress) {
        t_.soloPress->scrollWatch.cancel();
        t_.soloPress->timer.cancel();
    }
    t_ = Triggers{};
    if (wasRecording)
        fire(&GlobalHotkeyMonitor::onRelease);
}

// ---- the event callback ---------------------------------------------------------------------

bool GlobalHotkeyMonitor::isOwnEvent(TapRun& run, const TapEvent& event) {
    if (event.sourceUserData == kTapReturnHoldMarker && !run.reposted.empty() &&
        run.reposted.front() == std::pair{event.type, event.keyCode}) {
        run.reposted.pop_front();
        return true;
    }
    // Anyone can write our marker into an event; only our own injection makes it ours.
    if (event.sourceUserData == kTapOwnEventMarker && config_.isOwnInjection && config_.isOwnInjection(event))
        return true;
    return false;
}

TapVerdict GlobalHotkeyMonitor::handleTapEvent(TapRun& run, const TapEvent& event) {
    using Type = TapEvent::Type;
    if (!isCurrent(run))
        return TapVerdict::pass;

    if (event.type == Type::tapDisabledByTimeout || event.type == Type::tapDisabledByUserInput) {
        if (config_.sinks.tapState)
            config_.sinks.tapState(false);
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
                fire(&GlobalHotkeyMonitor::onTapDisabled);
                return TapVerdict::pass;
            }
        }
        resetTriggers();
        if (config_.sinks.tapState)
            config_.sinks.tapState(tap && tap->isEnabled());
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
    if (event.type == Type::flagsChanged && config_.sinks.physicalFlags)
        config_.sinks.physicalFlags(event.flags & detail_GlobalHotkeyMonitor::kPhysicalMask);

    const Snapshot& s = tapShortcuts();
    updateSoloPress(run, event, s);
    bool swallow = false;
    if (event.type == Type::flagsChanged)
        matchFlagsChanged(event, s);
    else
        swallow = matchKeyEvent(event, s);
    if (t_.pendingSoloDiscard) {
        const std::int64_t token = *t_.pendingSoloDiscard;
        t_.pendingSoloDiscard.reset();
        discardRecording(token);
    }
    if (swallow)
        return TapVerdict::swallow;
    if (event.type == Type::keyDown && config_.sinks.userKeyDown)
        config_.sinks.userKeyDown();
    run.inCallback = true;
    const bool held = holdReturnKey(run, event);
    run.inCallback = false;
    return held ? TapVerdict::swallow : TapVerdict::pass;
}

// ---- trigger state machine ------------------------------------------------------------------

void GlobalHotkeyMonitor::startRecording() {
    std::int64_t token = 0;
    {
        std::lock_guard lock(stateLock_);
        token = ++recordingToken_;
    }
    t_.recording = true;
    postMain([token](GlobalHotkeyMonitor& m) {
        if (m.onPress)
            m.onPress(token);
    });
}

void GlobalHotkeyMonitor::stopRecording() {
    t_.recording = false;
    fire(&GlobalHotkeyMonitor::onRelease);
}

void GlobalHotkeyMonitor::handleDictationTrigger(bool isDown, TriggerMode mode, TriggerSource source,
                                                 std::optional<double> physicalPressAt) {
    using detail_GlobalHotkeyMonitor::kTapThreshold;
    bool endedElsewhere = false;
    {
        std::lock_guard lock(stateLock_);
        endedElsewhere = pendingExternalEnds_.erase(recordingToken_) > 0;
    }
    if (endedElsewhere) {
        t_.recording = false;
        t_.firedOnDown = false;
    }
    const auto src = std::size_t(source);
    if (!isDown && t_.chordOwner == source) {
        if (t_.chordOwnershipAccepted) {
            const auto griff = t_.chordGriff;
            t_.chordOwner.reset();
            t_.chordOwnershipAccepted = false;
            t_.pendingOwnedRelease.reset();
            t_.pendingOwnedReleaseAt.reset();
            t_.chordGriff.reset();
            t_.firedOnDown = false;
            reportChordRelease(griff, t_.pressStartedAt[src], uptimeNow());
        } else {
            t_.pendingOwnedRelease = mode;
            t_.pendingOwnedReleaseAt = uptimeNow();
        }
        return;
    }
    if (isDown) {
        double lateBy = 0;
        if (physicalPressAt)
            lateBy = std::max(0.0, absoluteNow() - *physicalPressAt);
        t_.pressStartedAt[src] = uptimeNow() - lateBy;
    }
    switch (mode) {
    case TriggerMode::hold:
        if (isDown && !t_.recording)
            startRecording();
        else if (!isDown && t_.recording)
            stopRecording();
        break;
    case TriggerMode::toggle:
        if (isDown)
            t_.recording ? stopRecording() : startRecording();
        break;
    case TriggerMode::hybrid:
        if (isDown) {
            if (!t_.recording) {
                startRecording();
                t_.firedOnDown = true;
                t_.downTimestamp = physicalPressAt.value_or(absoluteNow());
            } else {
                t_.firedOnDown = false;
            }
        } else if (!(t_.firedOnDown && absoluteNow() - t_.downTimestamp < kTapThreshold)) {
            stopRecording();
        }
        break;
    }
}

void GlobalHotkeyMonitor::discardRecording(std::int64_t token) {
    if (!t_.recording || token != currentToken())
        return;
    t_.recording = false;
    t_.firedOnDown = false;
    postMain([token](GlobalHotkeyMonitor& m) {
        if (m.onDiscard)
            m.onDiscard(token);
    });
}

bool GlobalHotkeyMonitor::claimChord() {
    std::optional<TriggerSource> owner;
    if (t_.recording && (t_.fnHeld[kPrimary] || t_.latched[kPrimary]))
        owner = TriggerSource::primary;
    else if (t_.recording && (t_.fnHeld[kSecondary] || t_.latched[kSecondary]))
        owner = TriggerSource::secondary;
    if (!owner)
        return false;
    t_.chordOwner = owner;
    t_.chordOwnershipAccepted = false;
    t_.pendingOwnedRelease.reset();
    t_.pendingOwnedReleaseAt.reset();
    t_.chordGriff.reset();
    return true;
}

void GlobalHotkeyMonitor::firePressTrigger(bool isDown, PressKind kind) {
    const auto k = std::size_t(kind);
    if (isDown && !claimChord())
        t_.pressAt[k] = uptimeNow();
    else
        t_.pressAt[k].reset();
    t_.pressGriff[k].reset();
    fire(kind == PressKind::assistant ? &GlobalHotkeyMonitor::onAssistantTrigger
                                      : &GlobalHotkeyMonitor::onTranslationTrigger);
}

void GlobalHotkeyMonitor::releasePressTrigger(PressKind kind) {
    const auto k = std::size_t(kind);
    if (!t_.pressAt[k])
        return;
    const double pressed = *t_.pressAt[k];
    const auto griff = t_.pressGriff[k];
    t_.pressAt[k].reset();
    t_.pressGriff[k].reset();
    reportChordRelease(griff, pressed, uptimeNow());
}

void GlobalHotkeyMonitor::reportChordRelease(std::optional<std::int64_t> griff, std::optional<double> pressed,
                                             double released) {
    if (!griff || !pressed || released - *pressed < detail_GlobalHotkeyMonitor::kTapThreshold)
        return;
    const ChordHoldRelease::Release release{griff, *pressed, released};
    postMain([release](GlobalHotkeyMonitor& m) {
        if (m.onChordHeldRelease)
            m.onChordHeldRelease(release);
    });
}

void GlobalHotkeyMonitor::noteExternalEnd(std::optional<std::int64_t> token) {
    std::shared_ptr<EventLoopQueue> queue;
    std::int64_t ended = 0;
    {
        std::lock_guard lock(lock_);
        queue = runLoop_;
        if (!queue || !tapRun_)
            return;
    }
    {
        std::lock_guard lock(stateLock_);
        ended = token.value_or(recordingToken_);
        pendingExternalEnds_.insert(ended);
    }
    queue->post([weak = weak_from_this(), ended] {
        auto self = weak.lock();
        if (!self)
            return;
        std::int64_t current = 0;
        {
            std::lock_guard lock(self->stateLock_);
            if (self->pendingExternalEnds_.erase(ended) == 0)
                return;
            current = self->recordingToken_;
        }
        if (ended != current)
            return;
        auto& t = self->t_;
        t.recording = false;
        t.firedOnDown = false;
        t.chordOwner.reset();
        t.chordOwnershipAccepted = false;
        t.pendingOwnedRelease.reset();
        t.pendingOwnedReleaseAt.reset();
        t.chordGriff.reset();
    });
}

void GlobalHotkeyMonitor::resolveChordOwnership(bool accepted, std::optional<std::int64_t> griff,
                                                bool translation) {
    std::shared_ptr<EventLoopQueue> queue;
    std::int64_t generation = 0;
    {
        std::lock_guard lock(lock_);
        queue = runLoop_;
        generation = tapGeneration_;
    }
    if (!queue)
        return;
    queue->post([weak = weak_from_this(), accepted, griff, translation, generation] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->lock_);
            if (self->tapGeneration_ != generation)
                return;
        }
        auto& t = self->t_;
        if (t.chordOwner) {
            const TriggerSource owner = *t.chordOwner;
            const auto parked = t.pendingOwnedRelease;
            const auto parkedAt = t.pendingOwnedReleaseAt;
            t.pendingOwnedReleaseAt.reset();
            if (accepted) {
                t.chordOwnershipAccepted = true;
                t.chordGriff = griff;
                if (parked) {
                    t.chordOwner.reset();
                    t.chordOwnershipAccepted = false;
                    t.chordGriff.reset();
                    t.pendingOwnedRelease.reset();
                    t.firedOnDown = false;
                    if (parkedAt)
                        self->reportChordRelease(griff, t.pressStartedAt[std::size_t(owner)], *parkedAt);
                }
            } else {
                t.chordOwner.reset();
                t.chordOwnershipAccepted = false;
                t.chordGriff.reset();
                t.pendingOwnedRelease.reset();
                if (parked)
                    self->handleDictationTrigger(false, *parked, owner);
            }
            return;
        }
        const auto k = std::size_t(translation ? PressKind::translation : PressKind::assistant);
        if (accepted && griff && t.pressAt[k])
            t.pressGriff[k] = griff;
    });
}

// ---- matching -------------------------------------------------------------------------------

void GlobalHotkeyMonitor::pressAction(Kind kind, const Snapshot& s) {
    switch (kind) {
    case kPrimary:
        handleDictationTrigger(true, s.mode, TriggerSource::primary);
        break;
    case kSecondary:
        handleDictationTrigger(true, s.mode, TriggerSource::secondary);
        break;
    case kQuick:
        fire(&GlobalHotkeyMonitor::onQuickTrigger);
        break;
    case kAssistant:
        firePressTrigger(true, PressKind::assistant);
        break;
    case kTranslation:
        firePressTrigger(true, PressKind::translation);
        break;
    case kAgent:
        fire(&GlobalHotkeyMonitor::onAgentTrigger);
        break;
    case kAnchor:
    case kNext:
    case kPrevious: {
        const auto key = FieldKey(kind - kAnchor);
        postMain([key](GlobalHotkeyMonitor& m) {
            if (m.onFieldKey)
                m.onFieldKey(key);
        });
        break;
    }
    case kKinds:
        break;
    }
}

void GlobalHotkeyMonitor::releaseAction(Kind kind, const Snapshot& s) {
    switch (kind) {
    case kPrimary:
        handleDictationTrigger(false, s.mode, TriggerSource::primary);
        break;
    case kSecondary:
        handleDictationTrigger(false, s.mode, TriggerSource::secondary);
        break;
    case kAssistant:
        releasePressTrigger(PressKind::assistant);
        break;
    case kTranslation:
        releasePressTrigger(PressKind::translation);
        break;
    default:
        break;
    }
}

bool GlobalHotkeyMonitor::matchKeyEvent(const TapEvent& event, const Snapshot& s) {
    using namespace detail_GlobalHotkeyMonitor;
    const bool down = event.type == TapEvent::Type::keyDown;
    if (down && !event.autorepeat)
        checkTranslationChordBroken(s);
    static constexpr std::array order{kQuick, kAssistant, kTranslation, kAgent,    kAnchor,
                                      kNext,  kPrevious,  kPrimary,     kSecondary};
    for (const Kind k : order) {
        const auto& shortcut = s.shortcuts[k];
        if (!s.active[k] || !isKeyShortcut(shortcut) || event.keyCode != *shortcut->keyCode)
            continue;
        if (!down) {
            if (t_.latched[k]) {
                t_.latched[k] = false;
                releaseAction(k, s);
                return true;
            }
            if (k == kSecondary)
                return false;
            continue;
        }
        if (!modifiersMatch(event.flags, shortcut->keyCode, shortcut->modifiers))
            continue;
        if (event.autorepeat || t_.latched[k])
            return true;
        t_.latched[k] = true;
        pressAction(k, s);
        return true;
    }
    if (down)
        checkFnCombination();
    return false;
}

void GlobalHotkeyMonitor::matchFlagsChanged(const TapEvent& event, const Snapshot& s) {
    using namespace detail_GlobalHotkeyMonitor;
    const std::uint64_t flags = event.flags;
    for (int i = 0; i < kKinds; ++i) {
        const auto k = Kind(i);
        const auto& shortcut = s.shortcuts[k];
        if (s.active[k] && isFnChord(shortcut)) {
            const bool pure = isPureFn(*shortcut);
            const bool chordActive =
                pure ? (flags & kFn) != 0 : modifiersMatch(flags, std::nullopt, shortcut->modifiers);
            if (k == kPrimary || k == kSecondary) {
                const auto source = k == kPrimary ? TriggerSource::primary : TriggerSource::secondary;
                auto& entry = t_.fnPress[std::size_t(source)];
                if (chordActive && !t_.fnHeld[k]) {
                    t_.fnHeld[k] = true;
                    const double at = absoluteNow();
                    const std::int64_t before = currentToken();
                    handleDictationTrigger(true, s.mode, source);
                    const std::int64_t after = currentToken();
                    FnCombination::Press press;
                    press.pressedAt = at;
                    if (t_.recording && after != before)
                        press.startedToken = after;
                    press.keysAtPress = config_.tap->counter(InputCounter::keyDown);
                    entry = press;
                } else if (!chordActive && t_.fnHeld[k]) {
                    t_.fnHeld[k] = false;
                    const auto press = entry;
                    entry.reset();
                    if (!press) {
                        handleDictationTrigger(false, s.mode, source);
                    } else if (!press->isCombination) {
                        // A short press while a secure text field hid the typed keys from us was
                        // an Fn+key combination, not a dictation.
                        if (t_.chordOwner == source || !config_.tap->secureInputEnabled() ||
                            config_.tap->counter(InputCounter::keyDown) == press->keysAtPress ||
                            absoluteNow() - press->pressedAt >= kTapThreshold) {
                            handleDictationTrigger(false, s.mode, source);
                        } else if (press->startedToken) {
                            discardRecording(*press->startedToken);
                        }
                    }
                }
            } else {
                bool& state = pure ? t_.fnHeld[k] : t_.latched[k];
                if (chordActive && !state) {
                    state = true;
                    pressAction(k, s);
                } else if (!chordActive && state) {
                    state = false;
                    releaseAction(k, s);
                }
            }
        }
        if (k == kTranslation && !t_.latched[kTranslation])
            t_.translationChordBroken = false;
    }
}

void GlobalHotkeyMonitor::checkTranslationChordBroken(const Snapshot& s) {
    const auto& shortcut = s.shortcuts[kTranslation];
    if (!t_.latched[kTranslation] || t_.translationChordBroken ||
        !detail_GlobalHotkeyMonitor::isFnChord(shortcut) || detail_GlobalHotkeyMonitor::isPureFn(*shortcut))
        return;
    t_.translationChordBroken = true;
    fire(&GlobalHotkeyMonitor::onTranslationChordBroken);
}

void GlobalHotkeyMonitor::checkFnCombination() {
    const double now = absoluteNow();
    for (std::size_t src = 0; src < t_.fnPress.size(); ++src) {
        auto& press = t_.fnPress[src];
        if (!press || t_.chordOwner == TriggerSource(src) || press->isCombination)
            continue;
        if (now - press->pressedAt >= detail_GlobalHotkeyMonitor::kTapThreshold)
            continue;
        press->isCombination = true;
        if (press->startedToken && t_.recording && currentToken() == *press->startedToken) {
            const std::int64_t token = *press->startedToken;
            t_.recording = false;
            t_.firedOnDown = false;
            postMain([token](GlobalHotkeyMonitor& m) {
                if (m.onDiscard)
                    m.onDiscard(token);
            });
        }
    }
}

// ---- solo right-hand modifiers --------------------------------------------------------------

std::uint32_t GlobalHotkeyMonitor::clickCount() const {
    const auto& tap = *config_.tap;
    return tap.counter(InputCounter::leftMouseDown) + tap.counter(InputCounter::rightMouseDown) +
           tap.counter(InputCounter::otherMouseDown);
}

void GlobalHotkeyMonitor::cancelSoloPress(bool discardStarted) {
    if (!t_.soloPress)
        return;
    t_.soloPress->scrollWatch.cancel();
    t_.soloPress->timer.cancel();
    if (discardStarted && t_.soloPress->startedToken)
        t_.pendingSoloDiscard = t_.soloPress->startedToken;
    t_.soloPress.reset();
}

void GlobalHotkeyMonitor::updateSoloPress(TapRun& run, const TapEvent& event, const Snapshot& s) {
    using namespace detail_GlobalHotkeyMonitor;
    switch (event.type) {
    case TapEvent::Type::keyUp:
        t_.heldKeys.erase(event.keyCode);
        return;
    case TapEvent::Type::keyDown:
        t_.heldKeys[event.keyCode] = absoluteNow();
        cancelSoloPress(true);
        return;
    case TapEvent::Type::flagsChanged:
        break;
    default:
        return;
    }
    if (t_.soloPress) {
        const SoloKeyInfo* info = soloInfo(t_.soloPress->key);
        if (event.keyCode == info->code) {
            if ((event.flags & info->deviceBit) == 0)
                finishSoloPress();
        } else {
            cancelSoloPress(true);
        }
        return;
    }
    const std::uint64_t deviceBits = event.flags & 0x207F;
    const std::uint64_t modifierBits = event.flags & kPhysicalMask;
    const SoloKeyInfo* info = nullptr;
    for (const auto& candidate : kSoloKeys)
        if (event.keyCode == candidate.code && deviceBits == candidate.deviceBit &&
            modifierBits == candidate.modifierBit)
            info = &candidate;
    if (!info)
        return;
    std::optional<Kind> slot;
    for (const Kind k : {kPrimary, kSecondary, kQuick, kAssistant, kTranslation, kAgent}) {
        const auto& shortcut = s.shortcuts[k];
        if (shortcut && shortcut->soloKey() == info->key) {
            slot = k;
            break;
        }
    }
    if (!slot)
        for (const Kind k : {kAnchor, kNext, kPrevious}) {
            const auto& shortcut = s.shortcuts[k];
            if (shortcut && shortcut->keyCode == info->code && shortcut->modifiers == 0 &&
                !shortcut->isFnKey) {
                slot = k;
                break;
            }
        }
    if (!slot)
        return;
    const double now = absoluteNow();
    for (const auto& [code, at] : t_.heldKeys)
        if (now - at < kHeldKeyFreshness)
            return; // another key is down; older entries lost their key-up
    const auto& tap = *config_.tap;
    if (tap.anyMouseButtonDown())
        return;
    SoloPress press;
    press.id = ++soloPressCounter_;
    press.key = info->key;
    press.slot = *slot;
    press.mode = s.mode;
    press.downAt = now;
    press.clicks = clickCount();
    press.keys = tap.counter(InputCounter::keyDown);
    press.scrolls = tap.counter(InputCounter::scrollWheel);
    auto queue = run.queue.lock();
    const int id = press.id;
    std::weak_ptr<GlobalHotkeyMonitor> weak = weak_from_this();
    const std::int64_t generation = run.generation;
    auto onTap = [weak, generation](auto member, int pressId) {
        return [weak, generation, member, pressId] {
            auto self = weak.lock();
            if (self && self->currentGeneration_.load() == generation)
                ((*self).*member)(pressId);
        };
    };
    if (queue && tap.secondsSinceLastScroll() < 0.1) {
        // A scroll still coasting when the key went down is not interference; take the baseline
        // once it has settled.
        press.scrolls.reset();
        press.scrollWatch = Scheduler::current().every(*queue, std::chrono::milliseconds(50), Duration{0},
                                                       onTap(&GlobalHotkeyMonitor::soloScrollWatchTick, id));
    }
    if (queue && (*slot == kPrimary || *slot == kSecondary) && s.mode != TriggerMode::toggle)
        press.timer = Scheduler::current().after(*queue, std::chrono::milliseconds(250),
                                                 onTap(&GlobalHotkeyMonitor::soloHoldDecision, id));
    t_.soloPress = std::move(press);
}

void GlobalHotkeyMonitor::soloScrollWatchTick(int id) {
    auto& press = t_.soloPress;
    if (!press || press->id != id || press->scrolls || config_.tap->secondsSinceLastScroll() < 0.1)
        return;
    press->scrolls = config_.tap->counter(InputCounter::scrollWheel);
    press->scrollWatch.cancel();
}

bool GlobalHotkeyMonitor::soloPressInterfered() const {
    const auto& press = *t_.soloPress;
    const auto& tap = *config_.tap;
    if (clickCount() != press.clicks)
        return true;
    if (press.scrolls && *press.scrolls != tap.counter(InputCounter::scrollWheel))
        return true;
    return tap.secureInputEnabled() && tap.counter(InputCounter::keyDown) != press.keys;
}

void GlobalHotkeyMonitor::soloHoldDecision(int id) {
    auto& press = t_.soloPress;
    if (!press || press->id != id || press->heldDown ||
        (press->slot != kPrimary && press->slot != kSecondary))
        return;
    if (soloPressInterfered()) {
        const auto started = press->startedToken;
        cancelSoloPress(false);
        if (started)
            discardRecording(*started);
        return;
    }
    const std::int64_t before = currentToken();
    const auto source = press->slot == kPrimary ? TriggerSource::primary : TriggerSource::secondary;
    handleDictationTrigger(true, press->mode, source, press->downAt);
    press->heldDown = true;
    const std::int64_t after = currentToken();
    if (t_.recording && after != before)
        press->startedToken = after;
}

void GlobalHotkeyMonitor::finishSoloPress() {
    if (soloPressInterfered()) {
        const auto started = t_.soloPress->startedToken;
        cancelSoloPress(false);
        if (started)
            discardRecording(*started);
        return;
    }
    const SoloPress press = *t_.soloPress;
    cancelSoloPress(false);
    switch (press.slot) {
    case kPrimary:
    case kSecondary: {
        const auto source = press.slot == kPrimary ? TriggerSource::primary : TriggerSource::secondary;
        if (press.heldDown) {
            handleDictationTrigger(false, press.mode, source);
        } else if (press.mode != TriggerMode::hold) {
            handleDictationTrigger(true, press.mode, source);
            handleDictationTrigger(false, press.mode, source);
        }
        break;
    }
    case kQuick:
        fire(&GlobalHotkeyMonitor::onQuickTrigger);
        break;
    case kAgent:
        fire(&GlobalHotkeyMonitor::onAgentTrigger);
        break;
    case kAssistant:
        firePressTrigger(false, PressKind::assistant);
        break;
    case kTranslation:
        firePressTrigger(false, PressKind::translation);
        break;
    case kAnchor:
    case kNext:
    case kPrevious: {
        const auto key = FieldKey(press.slot - kAnchor);
        postMain([key](GlobalHotkeyMonitor& m) {
            if (m.onFieldKey)
                m.onFieldKey(key);
        });
        break;
    }
    case kKinds:
        break;
    }
}

// ---- Return hold ----------------------------------------------------------------------------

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
        ReturnHold hold;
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

} // namespace zv
