#pragma once
// Saving the user's pasteboard before the program writes its own text there, and writing it back
// afterwards. A restore that fails is kept as a backup and written again later, unless the
// pasteboard changed meanwhile. Also sends the Command chords of paste, copy and undo, and holds
// the hook through which other pasteboard users wait for a paste in progress. Main thread only.

#include "foundation/Cancellable.h"
#include "platform/events/KeyCodes.h"
#include "platform/pasteboard/Pasteboard.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zv {

class KeySynth;

// The paste that may still wait for its first fetch, as other pasteboard users ask it.
class PasteboardForeignUse {
public:
    virtual ~PasteboardForeignUse() = default;
    // Ends a paste still waiting for its first fetch; false while the pasteboard is not free yet.
    virtual bool finishPendingPaste() = 0;
};

class PasteboardSync {
public:
    // One entry per item, in the pasteboard's order; empty for an empty pasteboard.
    using Snapshot = std::vector<PasteboardItem>;
    struct Backup {
        Snapshot snapshot;
        qint64 changeCount = 0;
    };

    static constexpr std::chrono::milliseconds kRetryDelay{500};
    static constexpr std::chrono::milliseconds kChordPause{8};

    explicit PasteboardSync(std::shared_ptr<KeySynth> keys);
    ~PasteboardSync();

    // The pasteboard's contents and the change count they belong to; none when the pasteboard
    // changed while it was read, twice.
    std::pair<std::optional<Snapshot>, qint64> snapshot(Pasteboard& pasteboard) const;
    // Writes the snapshot back; on failure keeps it as the backup and retries 0.5 s later.
    bool restore(const Snapshot& snapshot, const std::shared_ptr<Pasteboard>& pasteboard);
    // True when nothing is pending for this pasteboard any more; false when writing the kept
    // backup failed again.
    bool settlePendingRestore(const std::shared_ptr<Pasteboard>& pasteboard);
    // Hands the kept backup over to the caller; afterwards none is kept.
    std::optional<Backup> takeBackup();
    bool hasBackup() const { return backup_.has_value(); }

    // Command plus one key, 8 ms between the events (the later ones go out on timers).
    void postCommandChord(KeyCode key) const;

    // Asked by other pasteboard users before they touch the pasteboard: false while a paste still
    // waits for its first fetch. Without a paste (or once it is gone) the pasteboard is free.
    void setForeignUse(std::weak_ptr<PasteboardForeignUse> paste) { foreignUse_ = std::move(paste); }
    bool mayUsePasteboard() const {
        const std::shared_ptr<PasteboardForeignUse> paste = foreignUse_.lock();
        return !paste || paste->finishPendingPaste();
    }

    // Microphone access: on this platform access is granted; `onGranted` runs on the main queue.
    static void requestMicrophoneAccess(std::function<void()> onGranted, std::function<void()> onDenied);

    // Clears the pasteboard and writes the snapshot; the change count of the clearing.
    static std::pair<bool, qint64> write(const Snapshot& snapshot, Pasteboard& pasteboard);

private:
    std::weak_ptr<PasteboardForeignUse> foreignUse_;
    struct KeptBackup {
        std::weak_ptr<Pasteboard> pasteboard;
        Snapshot snapshot;
        qint64 changeCount = 0;
    };

    std::shared_ptr<KeySynth> keys_;
    std::optional<KeptBackup> backup_;
    Cancellable retry_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zv
