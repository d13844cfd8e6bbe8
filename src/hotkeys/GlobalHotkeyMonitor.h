#pragma once
// Watches every key press of the user through the global key tap and turns them into dictation
// triggers: start and stop of a recording (hold, toggle, hybrid), quick dictionary, assistant,
// translation, agent and the three field keys, with right-hand modifiers pressed alone and Fn
// chords as shortcuts. Every trigger decision is taken on the tap's own thread, so a busy main
// thread neither delays nor stalls typing; results reach the main thread as posted callbacks.
// While a dictation is being finalised it also holds back Return keys meant for the target
// application and posts them again once the text is in.

#include "diagnostics/TelemetryEvent.h"
#include "hotkeys/HotkeyMonitorPeer.h"
#include "models/DictationShortcut.h"
#include "platform/events/KeyEvents.h"
#include "platform/eventtap/EventTap.h"

#include "foundation/Cancellable.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace zv {

class EventLoopQueue;
template <class T> class SnapshotMailbox;

// The markers of events we post ourselves, as the tap's signed source data carries them.
inline constexpr std::int64_t kTapOwnEventMarker = std::int64_t(kOwnEventMarker);
inline constexpr std::int64_t kTapReturnHoldMarker = std::int64_t(kReturnHoldMarker);

namespace ChordHoldRelease {
struct Release {
    std::optional<std::int64_t> griff;
    double pressedAt = 0;
    double releasedAt = 0;
    bool operator==(const Release&) const = default;
};
} // namespace ChordHoldRelease

class GlobalHotkeyMonitor : public QObject, public std::enable_shared_from_this<GlobalHotkeyMonitor> {
    Q_OBJECT
public:
    enum class TriggerSource : std::uint8_t { primary, secondary };
    enum class FieldKey : std::uint8_t { anchor, next, previous };
    static constexpr std::array allFieldKeys{FieldKey::anchor, FieldKey::next, FieldKey::previous};

    struct Config {
        std::shared_ptr<EventTap> tap;
    };

    struct TapRun;

    // `peer` outlives the monitor.
    static std::shared_ptr<GlobalHotkeyMonitor> create(Config config, HotkeyMonitorPeer& peer);
    ~GlobalHotkeyMonitor();
    GlobalHotkeyMonitor(const GlobalHotkeyMonitor&) = delete;
    GlobalHotkeyMonitor& operator=(const GlobalHotkeyMonitor&) = delete;

    // Main thread. Ensures a live tap; false when input access is missing.
    bool install();
    void uninstall();

    // Any thread; each event works on one consistent copy of all shortcuts. A shortcut decides the
    // keys that come once the tap holds its key back: a press before that reaches the focused
    // program, and does not trigger it as well.
    void setShortcuts(std::optional<DictationShortcut> primary, std::optional<DictationShortcut> secondary,
                      TriggerMode mode);
    void setQuickShortcut(std::optional<DictationShortcut> shortcut);
    void setAssistantShortcut(std::optional<DictationShortcut> shortcut);
    void setAgentShortcut(std::optional<DictationShortcut> shortcut);
    void setTranslationShortcut(std::optional<DictationShortcut> shortcut);
    void setFieldShortcut(FieldKey key, std::optional<DictationShortcut> shortcut);
    // While paused no shortcut fires and the tap holds back none of their keys: a shortcut typed
    // into a recorder of our own reaches it as typed. The shortcuts set meanwhile apply on resume.
    void setPaused(bool paused);

    // Runs `job` on the tap thread with its run, while the monitor lives; dropped (false) when no
    // tap runs.
    bool performOnTapThread(std::function<void(TapRun&)> job);
    // Main thread: forgets trigger state (and held Return keys) on the tap thread.
    void scheduleTriggerReset(const QString& reason);

    // The recording of `token` (the current one when absent) ended or was refused elsewhere.
    void noteExternalEnd(std::optional<std::int64_t> token = std::nullopt);
    // The controller's one answer to an assistant or translation trigger.
    void resolveChordOwnership(bool accepted, std::optional<std::int64_t> griff, bool translation);

    // Return hold. begin: main thread; end: through performOnTapThread.
    void beginReturnHold(std::int64_t generation, std::int32_t targetPid, double deadlineUptime);
    void endReturnHold(TapRun& run, std::int64_t generation, const QString& reason, bool replay);
    void setMainBeat(double uptime);

    // System notices (main thread).
    void noteFrontApplication(std::int32_t pid);
    void noteWake() { scheduleTriggerReset(QStringLiteral("wake")); }
    void noteUnlock() { scheduleTriggerReset(QStringLiteral("unlock")); }
    void noteWillSleep();
    void noteScreenLocked();

    // Main thread: a tap runs and is enabled, or is still being set up on its thread.
    bool hasLiveTap() const;

    // State for tests and diagnostics.
    std::int64_t tapGeneration() const;
    std::int64_t recordingToken() const;

    struct Snapshot; // all shortcuts and the mode, as one value

    // The triggers, always emitted on the main thread (the tap thread posts them there).
Q_SIGNALS:
    void pressed(std::int64_t token);
    void released();
    void quickTriggered();
    void assistantTriggered();
    void translationTriggered();
    void translationChordBroken();
    void chordHeldReleased(const zv::ChordHoldRelease::Release& release);
    void agentTriggered();
    void fieldKeyPressed(zv::GlobalHotkeyMonitor::FieldKey key);
    void discarded(std::int64_t token);
    void tapDisabled();

    // The shared input state other parts read: the physical modifiers and the user's own typing.
    // Emitted on the tap thread (and on the main thread while installing): connect directly; each
    // listener updates its target under that target's own lock.
    void physicalFlagsChanged(quint64 flags);
    void physicalFlagsReset();
    void userKeyDown();
    void tapStateChanged(bool active);

private:
    enum Kind : std::uint8_t {
        kPrimary,
        kSecondary,
        kQuick,
        kAssistant,
        kTranslation,
        kAgent,
        kAnchor,
        kNext,
        kPrevious,
        kKinds
    };
    enum class PressKind : std::uint8_t { assistant, translation };
    struct ShortcutTable;  // the shortcuts as set, from which each Snapshot is made
    struct ShortcutMaster; // that table with its writers' lock, shared with queued grab updates
    struct KeyIndex;       // the key codes the newest shortcuts use, beside their mailbox

    struct SoloPress {
        int id = 0;
        DictationShortcut::SoloKey key{};
        Kind slot = kPrimary;
        TriggerMode mode = TriggerMode::hybrid;
        double downAt = 0;
        std::uint32_t clicks = 0;
        std::uint32_t keys = 0;
        std::optional<std::uint32_t> scrolls;
        Cancellable scrollWatch;
        Cancellable timer;
        bool heldDown = false;
        std::optional<std::int64_t> startedToken;
    };

    struct Triggers {
        bool recording = false;
        std::array<bool, kKinds> latched{};
        std::array<bool, kKinds> fnHeld{};
        bool firedOnDown = false;
        double downTimestamp = 0;
        std::optional<TriggerSource> chordOwner;
        bool chordOwnershipAccepted = false;
        std::optional<TriggerMode> pendingOwnedRelease;
        std::optional<double> pendingOwnedReleaseAt;
        std::optional<std::int64_t> chordGriff;
        std::array<std::optional<double>, 2> pressStartedAt;
        std::array<std::optional<double>, 2> pressAt;          // assistant, translation
        std::array<std::optional<std::int64_t>, 2> pressGriff; // assistant, translation
        bool translationChordBroken = false;
        std::array<std::optional<FnCombination::Press>, 2> fnPress;
        std::optional<SoloPress> soloPress;
        // The keys down and when each went down, kept in place rather than a node per key, so that
        // typing neither allocates nor frees. A key whose key-up was lost stays until its next one.
        std::vector<std::pair<std::uint16_t, double>> heldKeys;
        std::optional<std::int64_t> pendingSoloDiscard;
    };

    GlobalHotkeyMonitor(Config config, HotkeyMonitorPeer& peer);

    // Main-thread delivery of a job on the monitor, while it is still alive.
    template <class Job> void postMain(Job job);
    template <class F> void fire(F member);
    void telemetry(const TelemetryEvent& event);

    // Applies `change` to the shortcut table; the tap thread publishes the result to the key path.
    template <class Change> void publishShortcuts(const Change& change);
    // performOnTapThread for a job that needs no monitor: it runs even after the monitor is gone.
    bool postToTap(std::function<void(TapRun&)> job);
    // The key path's copy of the shortcuts: the newest one published, valid until the next call.
    const Snapshot& tapShortcuts();
    // The copy `event` is decided by: the one the key path holds where any newer one decides the
    // same, the newest otherwise.
    const Snapshot& tapShortcutsFor(const TapRun& run, const TapEvent& event);
    bool isCurrent(const TapRun& run) const;

    // Tap thread (GlobalHotkeyMonitorTap.cpp).
    void runTap(std::int64_t generation, const std::shared_ptr<EventLoopQueue>& queue);
    void endTap(const std::shared_ptr<TapRun>& run);
    TapVerdict handleTapEvent(TapRun& run, const TapEvent& event);
    bool isOwnEvent(TapRun& run, const TapEvent& event);
    // Holds back the keys the shortcuts need and makes the shortcuts the key path's, in that order
    // where a key is added and the other way round where one goes.
    static void applyGrabs(ShortcutMaster& master, TapRun& run);
    static void publish(ShortcutMaster& master, Snapshot next);
    void resetTriggers();

    // Trigger state machine and chords (GlobalHotkeyMonitorChords.cpp).
    void handleDictationTrigger(bool isDown, TriggerMode mode, TriggerSource source,
                                std::optional<double> physicalPressAt = std::nullopt);
    void startRecording();
    void stopRecording();
    void discardRecording(std::int64_t token);
    bool claimChord();
    void firePressTrigger(bool isDown, PressKind kind);
    void releasePressTrigger(PressKind kind);
    void reportChordRelease(std::optional<std::int64_t> griff, std::optional<double> pressed,
                            double released);

    void checkTranslationChordBroken(const Snapshot& s);
    void checkFnCombination();

    // Matching (GlobalHotkeyMonitorMatching.cpp).
    bool matchKeyEvent(const TapEvent& event, const Snapshot& s);
    void matchFlagsChanged(const TapEvent& event, const Snapshot& s);
    void pressAction(Kind kind, const Snapshot& s);
    void releaseAction(Kind kind, const Snapshot& s);

    // Solo right-hand modifiers (GlobalHotkeyMonitorSolo.cpp).
    void updateSoloPress(TapRun& run, const TapEvent& event, const Snapshot& s);
    void cancelSoloPress(bool discardStarted);
    void soloScrollWatchTick(int id);
    void soloHoldDecision(int id);
    void finishSoloPress();
    bool soloPressInterfered() const;
    std::uint32_t clickCount() const;

    // Return hold (GlobalHotkeyMonitorReturnHold.cpp).
    bool holdReturnKey(TapRun& run, const TapEvent& event);
    void flushReturnHold(TapRun& run, const QString& reason, bool replay, bool fromCallback,
                         bool keepHold = false);

    std::int64_t currentToken() const;
    static double uptimeNow();
    static double absoluteNow();
    // When the key event being handled happened (continuous seconds, as absoluteNow), now
    // outside an event: press lengths are measured between the events, not between the moments
    // the tap thread got to them.
    double eventNow() const;

    Config config_;
    HotkeyMonitorPeer& peer_;
    // The happenedAt of the event the tap thread is handling; 0 between events.
    double eventAt_ = 0;
    // Shortcut writers change the master copy under its lock; the tap thread publishes immutable
    // copies of it to the key path, which reads them without any lock (see SnapshotMailbox). Both
    // live in the master; these name them for the key path.
    SnapshotMailbox<Snapshot>* tapTable_ = nullptr;
    KeyIndex* tapKeys_ = nullptr;

    // What writers lock and write sits on cache lines apart from what every key reads (above, and
    // the generation below), so a settings change does not take those lines from the key path.
    alignas(64) mutable std::mutex lock_;
    std::shared_ptr<ShortcutMaster> master_;

    std::shared_ptr<EventLoopQueue> tapThread_;
    EventTapSession* eventTap_ = nullptr;
    std::shared_ptr<EventLoopQueue> runLoop_;
    std::shared_ptr<TapRun> tapRun_;
    std::int64_t tapGeneration_ = 0;
    alignas(64) std::atomic<std::int64_t> currentGeneration_{0};
    // The state the main thread shares with the tap thread's decisions, apart from the shortcuts,
    // so that a settings write never delays a key.
    mutable std::mutex stateLock_;
    std::int32_t frontPid_ = 0;
    double mainBeat_ = 0;
    std::int64_t recordingToken_ = 0;
    std::set<std::int64_t> pendingExternalEnds_;

    bool axMissingReported_ = false; // main thread

    Triggers t_; // tap thread
    int soloPressCounter_ = 0;
};

} // namespace zv
