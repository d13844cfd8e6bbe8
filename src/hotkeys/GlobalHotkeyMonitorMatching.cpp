// Shortcut matching: key events against key shortcuts, modifier changes against Fn chords, and
// what a matched shortcut does when pressed and released.

#include "hotkeys/GlobalHotkeyMonitorInternal.h"

namespace zv {

void GlobalHotkeyMonitor::pressAction(Kind kind, const Snapshot& s) {
    switch (kind) {
    case kPrimary:
        handleDictationTrigger(true, s.mode, TriggerSource::primary);
        break;
    case kSecondary:
        handleDictationTrigger(true, s.mode, TriggerSource::secondary);
        break;
    case kQuick:
        fire(&GlobalHotkeyMonitor::quickTriggered);
        break;
    case kAssistant:
        firePressTrigger(true, PressKind::assistant);
        break;
    case kTranslation:
        firePressTrigger(true, PressKind::translation);
        break;
    case kAgent:
        fire(&GlobalHotkeyMonitor::agentTriggered);
        break;
    case kAnchor:
    case kNext:
    case kPrevious: {
        const auto key = FieldKey(kind - kAnchor);
        postMain([key](GlobalHotkeyMonitor& m) { Q_EMIT m.fieldKeyPressed(key); });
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
        if (!s.isActiveKey(k, event.keyCode))
            continue;
        const Snapshot::Key& shortcut = s.keys[k];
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
        if (!modifiersMatch(event.flags, shortcut.code(), shortcut.modifiers))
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
        const Snapshot::Key& shortcut = s.keys[k];
        if (shortcut.active && shortcut.isFnChord()) {
            const bool pure = shortcut.isPureFn();
            const bool chordActive =
                pure ? (flags & kFn) != 0 : modifiersMatch(flags, std::nullopt, shortcut.modifiers);
            if (k == kPrimary || k == kSecondary) {
                const auto source = k == kPrimary ? TriggerSource::primary : TriggerSource::secondary;
                auto& entry = t_.fnPress[std::size_t(source)];
                if (chordActive && !t_.fnHeld[k]) {
                    t_.fnHeld[k] = true;
                    const double at = eventNow();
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
                            eventNow() - press->pressedAt >= kTapThreshold) {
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

} // namespace zv
