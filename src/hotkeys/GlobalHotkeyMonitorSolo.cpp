// Right-hand modifiers pressed alone as shortcuts: a press counts only when nothing else was
// typed, clicked or scrolled meanwhile; a long one is a hold.

#include "hotkeys/GlobalHotkeyMonitorInternal.h"

#include "foundation/Scheduler.h"

namespace zv {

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
    case TapEvent::Type::keyDown: {
        auto& held = t_.heldKeys;
        const auto key = std::find_if(held.begin(), held.end(),
                                      [&](const auto& entry) { return entry.first == event.keyCode; });
        if (event.type == TapEvent::Type::keyUp) {
            if (key != held.end()) {
                *key = held.back();
                held.pop_back();
            }
            return;
        }
        const double now = absoluteNow();
        if (key != held.end())
            key->second = now;
        else
            held.emplace_back(event.keyCode, now);
        cancelSoloPress(true);
        return;
    }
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
        const Snapshot::Key& shortcut = s.keys[k];
        if (shortcut.set && shortcut.solo == std::uint16_t(info->key)) {
            slot = k;
            break;
        }
    }
    if (!slot)
        for (const Kind k : {kAnchor, kNext, kPrevious}) {
            const Snapshot::Key& shortcut = s.keys[k];
            if (shortcut.isKey() && shortcut.keyCode == info->code && shortcut.modifiers == 0 &&
                !shortcut.isFnKey) {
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
        fire(&GlobalHotkeyMonitor::quickTriggered);
        break;
    case kAgent:
        fire(&GlobalHotkeyMonitor::agentTriggered);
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
        postMain([key](GlobalHotkeyMonitor& m) { Q_EMIT m.fieldKeyPressed(key); });
        break;
    }
    case kKinds:
        break;
    }
}

} // namespace zv
