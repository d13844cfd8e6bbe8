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
#include "paste/PasteboardSync.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// A running application, by its process id.
struct TargetApplication {
    qint64 pid = 0;
    bool operator==(const TargetApplication&) const = default;
};

class TextInserter : public std::enable_shared_from_this<TextInserter> {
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
    enum class TextTargetVerdict { textTarget, notTextTarget, unclear };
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

    // What the paste path asks of the focused field and the running applications. Until the
    // field layer is joined, every answer refuses.
    struct FieldAccess {
        // A secure text field has the focus, or secure input is on without accessibility trust.
        std::function<bool()> secureTarget = [] { return true; };
        std::function<bool()> accessibilityTrusted = [] { return false; };
        // The verdict on the focused element (after descending from a web area); none when no
        // element has the focus.
        std::function<std::optional<TextTargetVerdict>()> focusedTarget = [] {
            return std::optional(TextTargetVerdict::notTextTarget);
        };
        std::function<std::optional<TargetApplication>()> frontmostApplication = [] {
            return std::optional<TargetApplication>();
        };
        std::function<bool(const TargetApplication&)> isTerminated = [](const TargetApplication&) {
            return true;
        };
        // The frontmost application unless it is this one or has ended.
        std::function<std::optional<TargetApplication>()> frontmostOtherApplication = [] {
            return std::optional<TargetApplication>();
        };
    };

    struct Request {
        QString text;
        bool markup = false;
        bool restoreClipboard = true;
        std::optional<QString> dictationID;
        double restoreDelay = 0.5;
        std::optional<TargetApplication> boundApplication;
        std::function<bool()> targetCheck;
        // Absent: no telemetry; present: counters and events; true: a timely fetch is not recorded.
        std::optional<bool> telemetry;
        std::function<void(std::optional<TargetApplication>)> onNotFetched;
        std::function<void()> onLateFetch;
        std::function<void()> onFetched;
    };

    static std::shared_ptr<TextInserter> create(std::shared_ptr<Pasteboard> pasteboard,
                                                std::shared_ptr<PasteboardSync> sync,
                                                QString bundleIdentifier);
    ~TextInserter();

    FieldAccess fieldAccess;
    InlineMarkup markup;

    Outcome insert(Request request);
    bool isPasteboardSettled();
    bool finishPendingPaste();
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

private:
    TextInserter(std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<PasteboardSync> sync,
                 QString bundleIdentifier);

    // What one insert keeps for its late callbacks.
    struct Attempt {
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
};

} // namespace zv
