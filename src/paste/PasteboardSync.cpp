#include "paste/PasteboardSync.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "paste/KeySynth.h"
#include "paste/Log.h"

#include <QStringList>

namespace zv {

PasteboardSync::PasteboardSync(std::shared_ptr<KeySynth> keys) : keys_(std::move(keys)) {}

PasteboardSync::~PasteboardSync() {
    retry_.cancel();
}

std::pair<std::optional<PasteboardSync::Snapshot>, qint64>
PasteboardSync::snapshot(Pasteboard& pasteboard) const {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const qint64 before = pasteboard.changeCount();
        const auto types = pasteboard.itemTypes();
        if (!types)
            continue;
        Snapshot snapshot;
        QStringList missing;
        for (std::size_t item = 0; item < types->size(); ++item) {
            PasteboardItem entry;
            for (const QString& type : (*types)[item]) {
                if (auto data = pasteboard.data(item, type))
                    entry.emplace_back(type, std::move(*data));
                else
                    missing.append(type);
            }
            snapshot.push_back(std::move(entry));
        }
        if (pasteboard.changeCount() != before)
            continue;
        if (!missing.isEmpty())
            ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("clipboard_snapshot_incomplete"),
                                 {{QStringLiteral("missing"), QString::number(missing.size())},
                                  {QStringLiteral("types"), missing.mid(0, 3).join(QLatin1Char(','))}});
        return {std::move(snapshot), before};
    }
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("clipboard_snapshot_unstable"));
    return {std::nullopt, pasteboard.changeCount()};
}

std::pair<bool, qint64> PasteboardSync::write(const Snapshot& snapshot, Pasteboard& pasteboard) {
    const qint64 changeCount = pasteboard.clearContents();
    if (snapshot.empty())
        return {true, changeCount};
    return {pasteboard.writeItems(snapshot), changeCount};
}

bool PasteboardSync::restore(const Snapshot& snapshot, const std::shared_ptr<Pasteboard>& pasteboard) {
    const auto [written, changeCount] = write(snapshot, *pasteboard);
    if (written)
        return true;
    qCWarning(lcPasteboard)
        << "Zwischenablage-Restore: Schreiben fehlgeschlagen – Sicherung bleibt verwahrt.";
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("clipboard_restore_failed"));
    backup_ = KeptBackup{pasteboard, snapshot, changeCount};
    retry_.cancel();
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<Pasteboard> board = pasteboard;
    retry_ = Scheduler::current().after(MainQueue::instance(), kRetryDelay, [this, alive, board] {
        const auto target = board.lock();
        if (!alive.lock() || !target)
            return;
        settlePendingRestore(target);
    });
    return false;
}

bool PasteboardSync::settlePendingRestore(const std::shared_ptr<Pasteboard>& pasteboard) {
    if (!backup_ || backup_->pasteboard.lock() != pasteboard)
        return true;
    retry_.cancel();
    retry_ = {};
    if (pasteboard->changeCount() != backup_->changeCount) {
        backup_.reset();
        ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("clipboard_restore_superseded"));
        return true;
    }
    const auto [written, changeCount] = write(backup_->snapshot, *pasteboard);
    if (written) {
        backup_.reset();
        ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("clipboard_restore_recovered"));
        return true;
    }
    backup_->changeCount = changeCount;
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("clipboard_restore_failed"),
                         {{QStringLiteral("retry"), QStringLiteral("1")}});
    return false;
}

std::optional<PasteboardSync::Backup> PasteboardSync::takeBackup() {
    if (!backup_)
        return std::nullopt;
    Backup backup{std::move(backup_->snapshot), backup_->changeCount};
    backup_.reset();
    return backup;
}

void PasteboardSync::postCommandChord(KeyCode key) const {
    const auto& events = keys_ ? keys_->events() : nullptr;
    std::shared_ptr<KeyEventSource> source = events ? events->makeSource(kOwnEventMarker) : nullptr;
    if (!source) {
        qCWarning(lcPasteboard) << "Ereignisquelle konnte nicht erstellt werden.";
        return;
    }
    const std::vector<RawKeyEvent> chord{
        {.code = keys::Command, .down = true, .flags = eventflags::Command},
        {.code = key, .down = true, .flags = eventflags::Command},
        {.code = key, .down = false, .flags = eventflags::Command},
        {.code = keys::Command, .down = false, .flags = 0},
    };
    if (!source->canPost(chord)) {
        qCWarning(lcPasteboard) << "Strg-Tastendruck konnte nicht erstellt werden.";
        return;
    }
    // The pauses let the target see a held modifier; the source keeps them without blocking the
    // main thread, and the events keep their order.
    source->postPaced(chord, kChordPause);
}

void PasteboardSync::requestMicrophoneAccess(std::function<void()> onGranted,
                                             std::function<void()> onDenied) {
    (void)onDenied;
    MainQueue::instance().post([onGranted = std::move(onGranted)] {
        if (onGranted)
            onGranted();
    });
}

} // namespace zv
