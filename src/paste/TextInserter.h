#pragma once
// Writes a finished text into the focused field of another application: a pasteboard promise
// carrying the text, then a synthesised Command-V. The target's first request for the data proves
// the paste; without one within 1.0 s the Command-V counts as lost. The user's clipboard is saved
// before and put back after the paste (or after a 10 s grace when nothing fetched), unless the
// user or a clipboard tool changed the pasteboard in between. Main thread only.

#include "diagnostics/TelemetryContext.h"
#include "foundation/Cancellable.h"
#include "paste/ClipboardPolicy.h"
#include "paste/PastePromise.h"
#include "paste/PasteTargets.h"
#include "paste/PasteboardSync.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// The reports of one insert that put its text on the pasteboard. It lives as long as that insert
// can still report, and goes at once with an insert that does not reach the paste.
class PasteAttempt : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // The target fetched the paste within the fetch watch.
    void fetched();
    // No fetch within the watch: the paste counts as lost; `frontmostAtPaste` was in front at the
    // paste (this program and ended ones left out).
    void notFetched(std::optional<TargetApplication> frontmostAtPaste);
    // The paste was fetched after it counted as lost.
    void lateFetch();
};

// An insert that put its text on the pasteboard reports its paste through the signals below, each
// naming the insert's number, and through its own PasteAttempt; connect to them before inserting
// (a target may fetch during insert()), through nextPaste().
class TextInserter : public QObject,
                     public PasteboardForeignUse,
                     public std::enable_shared_from_this<TextInserter> {
    Q_OBJECT

public:
    enum class Outcome {
        pasted,
        recoveryRequiredSecureTarget,
        recoveryRequiredNoAccessibility,
        skipped,
        recoveryRequiredNoTarget,
        recoveryRequiredClipboard,
        recoveryRequiredTargetChanged
    };
    using TextTargetVerdict = zv::TextTargetVerdict;
    enum class ChangeClass { ownTextEcho, restoredCopyEcho, other };
    enum class WriteFailure { none, itemWriteFailed, dataProviderRefused };

    static constexpr double kFetchWatch = 1.0;
    static constexpr double kGraceFlush = 10.0;
    static constexpr double kMinimumRestoreDelay = 0.25;
    static constexpr double kRestoreRecheck = 0.05;
    static constexpr double kReobserveAfterWrite = 1.4;

    inline static const QString kTransientType = QStringLiteral("org.nspasteboard.TransientType");
    inline static const QString kConcealedType = QStringLiteral("org.nspasteboard.ConcealedType");
    inline static const QString kSourceType = QStringLiteral("org.nspasteboard.source");
    inline static const QString kPromiseIdType = QStringLiteral("at.qelto.zelvan.zodi.promise");
    // Clipboard managers on Linux leave items with this hint out of their history.
    inline static const QString kPasswordManagerHintType = QStringLiteral("x-kde-passwordManagerHint");

    struct Request {
        QString text;
        bool markup = false;
        bool restoreClipboard = true;
        std::optional<QString> dictationID;
        double restoreDelay = 0.5;
        std::optional<TargetApplication> boundApplication;
        // Absent: no telemetry; present: counters and events; true: a timely fetch is not recorded.
        std::optional<bool> telemetry;
    };

    // `targets` outlives the inserter.
    static std::shared_ptr<TextInserter> create(std::shared_ptr<Pasteboard> pasteboard,
                                                std::shared_ptr<PasteboardSync> sync,
                                                QString bundleIdentifier, const PasteTargets& targets);
    ~TextInserter() override;

    // The inline markup's conversions (they outlive the inserter); none: texts paste as they are.
    const InlineMarkup* markup = nullptr;
    const PasteTargets& targets() const { return targets_; }

    // `check`, when given, is asked once, during the call.
    Outcome insert(Request request, const PasteTargetCheck* check = nullptr);
    // The reports of the next insert (also the context for connections to the signals below).
    PasteAttempt& nextPaste();
    bool isPasteboardSettled();
    bool finishPendingPaste() override;
    void flushPending();
    void clearPending();
    bool isBoundApplicationFrontmost(const std::optional<TargetApplication>& application) const;

    bool pasteboardStillOwn();
    ChangeClass classifyPasteboardChange();
    void observePasteboard();
    void noteOwnWrite(qint64 changeCount);
    std::pair<qint64, WriteFailure> writePromise(const std::shared_ptr<PastePromise>& promise);

    const ClipboardSettlePolicy& settlePolicy() const { return settlePolicy_; }
    const ClipboardEcho& clipboardEcho() const { return clipboardEcho_; }
    const std::shared_ptr<PastePromise>& pendingPromise() const { return pendingPromise_; }
    bool hasPendingGraceFlush() const { return pendingGraceFlush_.has_value(); }
    const std::optional<QString>& restoredCopyText() const { return restoredCopyText_; }
    // Clipboard work still scheduled: the restore, the fetch watch and the grace flush.
    bool restoreScheduled() const { return pendingRestore_.has_value(); }
    bool fetchTimeoutScheduled() const { return pendingFetchTimeout_.has_value(); }
    bool graceFlushScheduled() const { return pendingGraceFlush_.has_value(); }

Q_SIGNALS:
    // The target fetched the paste within the fetch watch.
    void fetched(quint64 attempt);
    // No fetch within the watch: the paste counts as lost; `frontmostAtPaste` was in front at the
    // paste (this program and ended ones left out).
    void notFetched(quint64 attempt, std::optional<TargetApplication> frontmostAtPaste);
    // The paste was fetched after it counted as lost.
    void lateFetch(quint64 attempt);

private:
    TextInserter(std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<PasteboardSync> sync,
                 QString bundleIdentifier, const PasteTargets& targets);

    // What one insert keeps for its late reports.
    struct Attempt {
        quint64 number = 0;
        // The connections to this insert's signals end with it.
        std::unique_ptr<PasteAttempt> scope;
        Request request;
        QString attemptId;
        TelemetryEnvelope envelope;
        bool snapshotChosen = false;
        std::optional<TargetApplication> frontmostAtPaste;
    };

    double now() const;
    void flush();
    void takeBack(bool snapshotChosen, qint64 writeChangeCount);
    void restoreSnapshot();
    void setRestoredCopyText(const PasteboardSync::Snapshot& snapshot);
    void firstFetch(const std::weak_ptr<PastePromise>& promise, const std::shared_ptr<Attempt>& attempt);
    // Takes a promise's first fetch to firstFetch() while the inserter lives.
    class FetchReport;
    void scheduleRestore(const std::shared_ptr<PastePromise>& promise, double delay);
    void restoreAfterFetch(const std::shared_ptr<PastePromise>& promise);
    void fetchWatchExpired(const std::shared_ptr<PastePromise>& promise,
                           const std::shared_ptr<Attempt>& attempt);
    void graceFlush(const std::shared_ptr<PastePromise>& promise);
    // The item's plain text with CR LF read as LF, when the pasteboard holds exactly one item.
    std::optional<QString> singleItemText(std::optional<QString>* promiseId);

    std::shared_ptr<Pasteboard> pasteboard_;
    std::shared_ptr<PasteboardSync> sync_;
    QString bundleIdentifier_;
    const PasteTargets& targets_;

    std::shared_ptr<PastePromise> pendingPromise_;
    std::optional<PasteboardSync::Snapshot> pendingSnapshot_;
    bool pendingSnapshotMandatory_ = false;
    std::optional<qint64> pendingOwnChangeCount_;
    std::optional<Cancellable> pendingRestore_;
    std::optional<Cancellable> pendingFetchTimeout_;
    std::optional<Cancellable> pendingGraceFlush_;
    ClipboardSettlePolicy settlePolicy_;
    std::optional<QString> restoredCopyText_;
    ClipboardEcho clipboardEcho_;
    Cancellable reobserve_;
    quint64 attempts_ = 0;
    std::unique_ptr<PasteAttempt> nextScope_;
};

} // namespace zv
