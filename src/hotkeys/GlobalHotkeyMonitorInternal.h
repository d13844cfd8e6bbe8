#pragma once
// What the parts of the global hotkey monitor share: its constants and small rules, the shortcut
// table the key path reads, and the state of one run of the tap. Only the monitor's own source
// files include this.

#include "hotkeys/GlobalHotkeyMonitor.h"

#include "foundation/EventLoopQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/SnapshotMailbox.h"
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

inline bool isArrow(std::uint16_t code) {
    return code >= 123 && code <= 126;
}

inline DictationShortcut normalised(const DictationShortcut& s) {
    if (s.keyCode && isArrow(*s.keyCode)) {
        DictationShortcut n = s;
        n.modifiers &= 0xFF5F0000ULL;
        n.isFnKey = false;
        return n;
    }
    return s;
}

inline bool sameTrigger(const std::optional<DictationShortcut>& a,
                        const std::optional<DictationShortcut>& b) {
    if (!a || !b)
        return false;
    const DictationShortcut x = normalised(*a);
    const DictationShortcut y = normalised(*b);
    return x.keyCode == y.keyCode && x.isFnKey == y.isFnKey && x.modifiers == y.modifiers;
}

// Shift, Control, Option and Command must agree; Fn too except on arrow keys, where the system sets
// it itself. Caps lock, numeric pad and the device-side bits play no part.
inline bool modifiersMatch(std::uint64_t flags, std::optional<std::uint16_t> keyCode,
                           std::uint64_t modifiers) {
    const std::uint64_t x = flags ^ modifiers;
    if (x & (kShiftCtrlOpt | kCommand))
        return false;
    if (keyCode && isArrow(*keyCode))
        return true;
    return (x & kFn) == 0;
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

inline const SoloKeyInfo* soloInfo(DictationShortcut::SoloKey key) {
    for (const auto& info : kSoloKeys)
        if (info.key == key)
            return &info;
    return nullptr;
}

inline double seconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

// The Return keys held back while a dictation's text is on its way, and the window they wait in.
struct ReturnHold {
    std::int64_t generation = 0;
    std::int32_t targetPid = 0;
    double deadline = 0;
    Cancellable timer;
    std::vector<TapEvent> events;
    std::set<std::uint16_t> openKeys;
    double firstHeldAt = 0;
};

// Which key codes a key shortcut uses, as one bit each: 64 codes to a word, codes past the last
// word folding back onto the first ones. A fold only makes a key look used when it is not, which
// costs that key the fresh read of the shortcuts, never a wrong decision.
struct KeyCodeBits {
    static constexpr std::size_t kWords = 4;
    std::array<std::uint64_t, kWords> words{};

    static std::size_t word(std::uint16_t code) { return (code >> 6) % kWords; }
    static std::uint64_t bit(std::uint16_t code) { return std::uint64_t(1) << (code & 63); }
    void add(std::uint16_t code) { words[word(code)] |= bit(code); }
    bool has(std::uint16_t code) const { return (words[word(code)] & bit(code)) != 0; }
};

} // namespace detail_GlobalHotkeyMonitor

// The shortcuts as the key path reads them: plain values in a few cache lines, so that a key that
// arrives just after a settings change reads little that another core has just written. The first
// line names the key code of every key shortcut, so a key no shortcut uses is told from that line
// alone, and a matched one reads the line of its own shortcut besides.
struct alignas(64) GlobalHotkeyMonitor::Snapshot {
    // One shortcut, sixteen bytes.
    struct alignas(16) Key {
        std::uint64_t modifiers = 0;
        std::uint16_t keyCode = 0;
        std::uint16_t solo = 0; // the right-hand modifier pressed alone, by key code; 0 for none
        bool set = false;
        bool hasKeyCode = false;
        bool isFnKey = false;
        // False when the shortcut repeats a higher one, so one key never fires two triggers.
        bool active = false;

        std::optional<std::uint16_t> code() const {
            return hasKeyCode ? std::optional(keyCode) : std::nullopt;
        }
        bool isKey() const { return set && hasKeyCode; }
        bool isFnChord() const { return set && !hasKeyCode && isFnKey; }
        bool isPureFn() const { return (modifiers & ~detail_GlobalHotkeyMonitor::kFn) == 0; }
    };

    // Bit k: keys[k] is an active key shortcut (set, with a key code), on the key keyCodes[k].
    std::uint16_t keySlots = 0;
    std::array<std::uint16_t, 9> keyCodes{};
    TriggerMode mode = TriggerMode::hybrid;
    // The same key codes as a set (see KeyIndex).
    detail_GlobalHotkeyMonitor::KeyCodeBits keyBits;
    std::array<Key, 9> keys;

    bool isActiveKey(std::size_t k, std::uint16_t code) const {
        return (keySlots >> k & 1) != 0 && keyCodes[k] == code;
    }
};

// The shortcuts as the settings set them; writers change it under their lock, and the tap thread
// makes copies of it for the key path.
struct GlobalHotkeyMonitor::ShortcutTable {
    std::array<std::optional<DictationShortcut>, 9> shortcuts;
    TriggerMode mode = TriggerMode::hybrid;
    bool paused = false; // the shortcuts are kept but none is in force

    // The key a shortcut needs held back, if any: its key with only the modifiers it uses, so that
    // other programs keep theirs, or the Fn key of an Fn chord where the platform has such a key.
    static std::optional<KeyGrab> grabFor(const DictationShortcut& shortcut) {
        using namespace detail_GlobalHotkeyMonitor;
        if (shortcut.keyCode && !shortcut.soloKey())
            return KeyGrab{*shortcut.keyCode, shortcut.modifiers & (kShiftCtrlOpt | kCommand | kFn), false};
        if (!shortcut.keyCode && shortcut.isFnKey)
            return KeyGrab{keys::Function, 0, true};
        return std::nullopt;
    }

    // The keys the shortcuts in force need held back, sorted, each once.
    std::vector<KeyGrab> grabs() const {
        std::vector<KeyGrab> out;
        if (paused)
            return out;
        for (const auto& shortcut : shortcuts)
            if (shortcut)
                if (const auto grab = grabFor(*shortcut))
                    out.push_back(*grab);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // The copy for the key path, with the shortcuts whose keys `held` (sorted) holds back: a
    // shortcut whose key is not held back yet, or no longer, is left out, as a press of that key
    // reaches the focused program and must not trigger as well.
    Snapshot snapshot(const std::vector<KeyGrab>& held) const {
        Snapshot out;
        out.mode = mode;
        if (paused)
            return out;
        std::array<std::optional<DictationShortcut>, 9> inForce = shortcuts;
        for (auto& shortcut : inForce)
            if (shortcut)
                if (const auto grab = grabFor(*shortcut);
                    grab && !std::binary_search(held.begin(), held.end(), *grab))
                    shortcut.reset();
        for (std::size_t k = 0; k < inForce.size(); ++k) {
            Snapshot::Key& key = out.keys[k];
            key.active = true;
            for (std::size_t h = 0; h < k; ++h)
                if (detail_GlobalHotkeyMonitor::sameTrigger(inForce[k], inForce[h]))
                    key.active = false;
            const auto& shortcut = inForce[k];
            if (!shortcut)
                continue;
            key.set = true;
            key.modifiers = shortcut->modifiers;
            key.hasKeyCode = shortcut->keyCode.has_value();
            key.keyCode = shortcut->keyCode.value_or(0);
            key.isFnKey = shortcut->isFnKey;
            if (const auto solo = shortcut->soloKey())
                key.solo = std::uint16_t(*solo);
            if (key.active && key.isKey()) {
                out.keySlots |= std::uint16_t(1u << k);
                out.keyCodes[k] = key.keyCode;
                out.keyBits.add(key.keyCode);
            }
        }
        return out;
    }
};

// The key codes the newest shortcuts use, kept beside the mailbox for keys that no shortcut wants:
// a key outside it and outside the reader's own copy is decided by that copy without a look at the
// mailbox's word, which every publish writes (see tapShortcutsFor). Each word sits on a cache line
// of its own and is stored only when its value changes, so while the settings change other keys,
// the lines of the keys typed stay clean in the reader's cache.
//
// The publisher, under the master's lock, widens the index by the new copy's keys before its
// publish and narrows it to them after; the publish's exchange (acq_rel) keeps the first store
// before it and the second after it. So the index covers every copy from the moment the mailbox
// can hand it out, and drops a key only once the newest copy lacks it. The reader loads with
// acquire: when it finds a key gone, the publish that dropped it happened before, so no later read
// of the mailbox gives the reader a copy older than that one, and its keys are decided in one order
// of the shortcuts.
struct GlobalHotkeyMonitor::KeyIndex {
    using KeyCodeBits = detail_GlobalHotkeyMonitor::KeyCodeBits;
    struct alignas(64) Word {
        std::atomic<std::uint64_t> bits{0};
    };
    std::array<Word, KeyCodeBits::kWords> words;

    bool has(std::uint16_t code) const {
        return (words[KeyCodeBits::word(code)].bits.load(std::memory_order_acquire) &
                KeyCodeBits::bit(code)) != 0;
    }
    // The publisher, under the master's lock; `stored` is its copy of what the words hold.
    void store(KeyCodeBits& stored, const KeyCodeBits& next) {
        for (std::size_t w = 0; w < KeyCodeBits::kWords; ++w)
            if (stored.words[w] != next.words[w]) {
                words[w].bits.store(next.words[w], std::memory_order_release);
                stored.words[w] = next.words[w];
            }
    }
};

// The shortcuts as set, and the copy of them the key path reads with its index. Only the tap thread
// of the newest run publishes copies, each once the keys it needs are held back (see applyGrabs).
// The tap's jobs hold this rather than the monitor, so it outlives the monitor while they run.
struct GlobalHotkeyMonitor::ShortcutMaster {
    std::mutex lock;
    ShortcutTable table;
    // What the key index holds; only publishers read it.
    detail_GlobalHotkeyMonitor::KeyCodeBits indexed;
    // The generation of the run whose thread publishes; a thread a later install replaced does not.
    std::int64_t publisher = 0;
    // A grab update is queued for the tap thread and will see the table as it is by then.
    std::atomic<bool> grabsQueued{false};
    SnapshotMailbox<Snapshot> mailbox{Snapshot{}};
    KeyIndex keys;
};

// One run of the tap on its thread: its session, the Return keys it holds back and the keys it
// posted again. It owns the session, so it outlives every callback of it. Every key reads it, so
// it starts a cache line of its own: its shared_ptr counts, which threads posting jobs for the run
// keep moving, sit just before it in the same allocation.
struct alignas(64) GlobalHotkeyMonitor::TapRun : std::enable_shared_from_this<TapRun> {
    std::int64_t generation = 0;
    std::weak_ptr<EventLoopQueue> queue;
    std::unique_ptr<EventTapSession> session;
    std::optional<detail_GlobalHotkeyMonitor::ReturnHold> returnHold;
    // Held keys we posted again and have not seen come back yet: only these pass as ours.
    std::deque<std::pair<TapEvent::Type, std::uint16_t>> reposted;
    bool inCallback = false;
    // The keys the session was last asked to hold back, sorted.
    std::vector<KeyGrab> grabs;
};

template <class Job> void GlobalHotkeyMonitor::postMain(Job job) {
    std::weak_ptr<GlobalHotkeyMonitor> weak = weak_from_this();
    MainQueue::instance().post([weak, job = std::move(job)] {
        if (auto self = weak.lock())
            job(*self);
    });
}

// Emits the signal `member` on the main thread, when the monitor is still alive.
template <class F> void GlobalHotkeyMonitor::fire(F member) {
    postMain([member](GlobalHotkeyMonitor& m) { Q_EMIT(m.*member)(); });
}

} // namespace zv
