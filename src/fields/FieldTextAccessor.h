#pragma once
// The single door to other applications' text fields: the focused element, its role, value,
// selection and text markers, and the questions every delivery path asks before it touches a
// field. Every element it touches gets the messaging time-out before the next call, and every
// call first asks the current queue's read permit, so a caller that gave up stops a read that
// is still running at its next call.
//
// Reads that must not block for long run on one of three serial queues: "ax-snapshot" (the
// caller waits at most its budget; a late answer is dropped), "ax-learning" (asynchronous reads
// under a LearningReadPermit) and "ax-prewarm" (fire and forget).

#include "fields/FieldTypes.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/Task.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/inputstate/InputState.h"
#include "platform/workspace/Workspace.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zv {

// Stops reads made on behalf of a caller once the caller no longer wants them.
class LearningReadPermit {
public:
    void revoke();
    bool isActive() const;

private:
    mutable std::mutex mutex_;
    bool active_ = true;
};

// The permit's own state, then the outer permit's when one is given.
bool isPermitted(const LearningReadPermit& permit, const LearningReadPermit* outer);

// Whether reads on behalf of a caller may still go to the accessibility interface; asked on the
// reading thread before each call.
class ReadPermit {
public:
    virtual ~ReadPermit() = default;
    virtual bool allowsReads() const = 0;
};

// Sets the calling thread's read permit for its lifetime (a queue is one thread here); `permit`
// outlives it.
class ScopedReadPermit {
public:
    explicit ScopedReadPermit(const ReadPermit& permit);
    ~ScopedReadPermit();
    ScopedReadPermit(const ScopedReadPermit&) = delete;
    ScopedReadPermit& operator=(const ScopedReadPermit&) = delete;

private:
    const ReadPermit* previous_;
};

namespace detail_FieldTextAccessor {
// The answer box of one learning read, settled once, on the main queue.
class LearningReply : public QObject {
    Q_OBJECT
public:
    std::mutex mutex;
    bool answered = false;
    Duration deadline{0};
Q_SIGNALS:
    void done();
};

// A learning read may go on while it is unanswered, before its deadline and while its own and the
// outer permit are active.
class LearningReadCheck final : public ReadPermit {
public:
    LearningReadCheck(std::shared_ptr<LearningReply> reply, std::shared_ptr<LearningReadPermit> permit,
                      std::shared_ptr<LearningReadPermit> outer)
        : reply_(std::move(reply)), permit_(std::move(permit)), outer_(std::move(outer)) {}
    bool allowsReads() const override;

private:
    std::shared_ptr<LearningReply> reply_;
    std::shared_ptr<LearningReadPermit> permit_;
    std::shared_ptr<LearningReadPermit> outer_;
};
} // namespace detail_FieldTextAccessor

class FieldTextAccessor : public QObject {
    Q_OBJECT
public:
    FieldTextAccessor(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace,
                      std::shared_ptr<InputState> inputState);
    ~FieldTextAccessor();

    // The instance the application object installed (tests install their own).
    static FieldTextAccessor* shared();
    static void setShared(FieldTextAccessor* accessor);

    Accessibility& ax() const { return *ax_; }
    std::shared_ptr<Accessibility> accessibility() const { return ax_; }
    Workspace& workspace() const { return *workspace_; }
    InputState& inputState() const { return *input_; }

    std::shared_ptr<DispatchQueue> snapshotQueue();
    std::shared_ptr<DispatchQueue> prewarmQueue();
    std::shared_ptr<DispatchQueue> learningQueue();

    // Whether the calling queue's read permit allows an accessibility call now.
    static bool readPermitted();

    // While it lives, the calling thread reads the tree as one picture (a question asked again is
    // answered as before; see `Accessibility::beginConsistentRead`).
    class ConsistentRead {
    public:
        explicit ConsistentRead(FieldTextAccessor& fx) : ax_(fx.ax()) { ax_.beginConsistentRead(); }
        ~ConsistentRead() { ax_.endConsistentRead(); }
        ConsistentRead(const ConsistentRead&) = delete;
        ConsistentRead& operator=(const ConsistentRead&) = delete;

    private:
        Accessibility& ax_;
    };

    // Runs `read` on the ax-snapshot queue and waits at most `budget`; nothing when it is late
    // (the read still runs to its end and its answer is dropped).
    template <class T> std::optional<T> snapshotRead(Duration budget, std::function<T()> read);

    // Runs `read` on the ax-learning queue under a fresh permit that ends at the deadline, when
    // `outer` is revoked or when the awaiting task is cancelled; nothing when it did not finish
    // in time.
    template <class T>
    Task<std::optional<T>> learningRead(Duration limit, std::shared_ptr<LearningReadPermit> outer,
                                        std::function<T()> read);

    // --- plain reads ---
    std::optional<QString> stringAttribute(const AXElement& e, const QString& attribute);
    std::optional<AXValue> attribute(const AXElement& e, const QString& attribute);
    AXResult attributeWithError(const AXElement& e, const QString& attribute);
    // Several attributes of one element, asked together (one exchange where the platform allows).
    std::vector<AXResult> attributesWithError(const AXElement& e, const QStringList& attributes);
    std::optional<std::int64_t> integerAttribute(const AXElement& e, const QString& attribute);
    std::optional<AXValue> parameterizedValue(const AXElement& e, const QString& attribute,
                                              const AXValue& parameter);
    AXResult parameterizedWithError(const AXElement& e, const QString& attribute, const AXValue& parameter);
    std::optional<QString> value(const AXElement& e);
    std::optional<AXRange> selectedRange(const AXElement& e);
    std::optional<QString> stringForRange(const AXElement& e, std::int64_t location, std::int64_t length);
    std::optional<AXRect> frame(const AXElement& e);
    std::optional<std::int64_t> pid(const AXElement& e);
    std::optional<AXElement> elementAttribute(const AXElement& e, const QString& attribute);
    int setAttribute(const AXElement& e, const QString& attribute, const AXValue& value);
    int performAction(const AXElement& e, const QString& action);
    // The element with the messaging time-out set.
    AXElement adopt(const AXElement& e);

    // --- focus ---
    std::optional<AXElement> focusedElement();
    std::pair<std::optional<AXElement>, std::optional<PasteFocusSource>> focusedElementAndSource();
    std::pair<std::optional<AXElement>, QString> focusForContext();
    AXElement resolveWebAreaFocus(const AXElement& e);
    std::optional<AXElement> focusedElementInApp(std::int64_t pid);
    std::optional<LiveOutputField> liveOutputField(std::int64_t pid);

    // --- tests ---
    bool isSecureElement(const AXElement& e);
    bool isSecureFieldFocused();
    bool isWebContent(const AXElement& e);
    // The same, with the element's role already read (none: it could not be read).
    bool isWebContent(const AXElement& e, const std::optional<QString>& role);
    bool hasEditableAncestor(const AXElement& e);
    bool hasTextEvidence(const AXElement& e, const std::optional<QString>& role);
    bool isTextFieldCandidate(const AXElement& e);
    bool isPlaceholderText(const AXElement& e, const QString& text);
    std::optional<bool> isValueSettable(const AXElement& e);
    std::optional<bool> acceptsText(const AXElement& e);
    // The same, with the element's role already read (none: it could not be read).
    std::optional<bool> acceptsText(const AXElement& e, const std::optional<QString>& role);
    std::optional<bool> isEditableText(const std::optional<AXElement>& e);
    std::pair<std::optional<bool>, double> plainTextLeaf(const AXElement& e);

    // --- text markers ---
    std::optional<MarkerSelection> markerSelection(const AXElement& e);
    std::optional<AXTextMarker> marker(const AXElement& e, std::int64_t index);
    std::optional<AXTextMarkerRange> markerRange(const AXElement& e, const AXTextMarker& a,
                                                 const AXTextMarker& b);
    std::variant<std::pair<MarkerOffset, MarkerOffset>, QString> markerCaretAndLength(const AXElement& e);

    // --- the paste's checks ---
    // The focused element past a web area, with its role: the secure-field check and the
    // writable-target check before a paste ask the same focus, so they share one read of it.
    struct PasteTarget {
        AXElement element;
        std::optional<QString> role;
        // The element that had the focus (the web area, where the read stepped past one).
        AXElement focus;
        // The element's subrole, where it was read together with the role.
        std::optional<AXResult> subrole;
    };
    // Reads the focus afresh (none: no element has the focus) and keeps the read for the next
    // check of the same paste.
    std::optional<PasteTarget> readPasteTarget();
    // Keeps a read of the focus made just before the paste (the delivery's read of the field) for
    // the paste's checks; main thread.
    void keepPasteTarget(std::optional<PasteTarget> target);
    // The kept read when it was made a moment ago and the focus is still where it was read (one
    // question); it stays kept for the next check. Otherwise a fresh read, kept.
    std::optional<PasteTarget> confirmPasteTarget();
    // The same, handed over once: the last check of a paste takes it.
    std::optional<PasteTarget> takePasteTarget();
    // The read the last check of a paste took, when that was a moment ago; handed over once. The
    // ledger of the app's own inserts records the element the paste went to from it.
    std::optional<PasteTarget> takeCheckedPasteTarget();
    bool isSecureElement(const PasteTarget& target);
    // How long a paste's read of the focus serves its next check: the checks run one after the
    // other, well within this.
    static constexpr Duration kPasteTargetReuse = std::chrono::milliseconds(50);

    // --- other ---
    std::optional<QString> learningText(const LearningReadPermit& permit, std::int64_t pid,
                                        std::int64_t windowBase);
    void prewarmSafari(const RunningApplication& app);
    // Asks a sleeping application to expose its interface (the page-identity code does it). Any
    // thread; listeners are called on the asking thread.
    void requestAccessibilityWake(const RunningApplication& app) { Q_EMIT accessibilityWakeRequested(app); }

Q_SIGNALS:
    void accessibilityWakeRequested(const RunningApplication& app);

private:
    std::shared_ptr<Accessibility> ax_;
    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<InputState> input_;
    std::mutex queuesMutex_;
    std::shared_ptr<DispatchQueue> snapshot_, prewarm_, learning_;
    // The paste's last read of the focus and when it was made (main thread only).
    std::optional<std::pair<std::optional<PasteTarget>, Duration>> keptPasteTarget_;
    // The read the paste's last check took, and when (main thread only).
    std::optional<std::pair<PasteTarget, Duration>> checkedPasteTarget_;
    // The role and subrole of one element, asked together.
    std::pair<std::optional<QString>, AXResult> roleAndSubrole(const AXElement& e);
};

// ---- templates ----

namespace detail_FieldTextAccessor {
template <class T> struct SnapshotBox {
    Latch latch;
    std::mutex mutex;
    std::optional<T> value;
    // The caller stopped waiting. A read not begun by then is never begun: on a slow desktop it
    // would hold up, on the one queue, the reads asked for after it.
    std::atomic<bool> abandoned{false};
};
} // namespace detail_FieldTextAccessor

template <class T>
std::optional<T> FieldTextAccessor::snapshotRead(Duration budget, std::function<T()> read) {
    auto box = std::make_shared<detail_FieldTextAccessor::SnapshotBox<T>>();
    snapshotQueue()->post([box, read = std::move(read)] {
        if (box->abandoned.load()) {
            box->latch.countDown();
            return;
        }
        T result = read();
        {
            std::lock_guard lock(box->mutex);
            box->value = std::move(result);
        }
        box->latch.countDown();
    });
    if (!Scheduler::current().wait(box->latch, budget)) {
        box->abandoned = true;
        return std::nullopt;
    }
    std::lock_guard lock(box->mutex);
    return std::move(box->value);
}

template <class T>
Task<std::optional<T>> FieldTextAccessor::learningRead(Duration limit,
                                                       std::shared_ptr<LearningReadPermit> outer,
                                                       std::function<T()> read) {
    auto permit = std::make_shared<LearningReadPermit>();
    auto reply = std::make_shared<detail_FieldTextAccessor::LearningReply>();
    auto result = std::make_shared<std::optional<T>>();
    reply->deadline = Scheduler::current().uptime() + limit;
    // Answers once; the first answer wins, later ones are dropped.
    auto answer = [reply, result](std::optional<T> value) {
        MainQueue::instance().post([reply, result, value = std::move(value)]() mutable {
            {
                std::lock_guard lock(reply->mutex);
                if (reply->answered)
                    return;
                reply->answered = true;
            }
            *result = std::move(value);
            Q_EMIT reply->done();
        });
    };
    const detail_FieldTextAccessor::LearningReadCheck still(reply, permit, outer);
    const Cancellable timer = MainQueue::instance().asyncAfter(limit, [answer] { answer(std::nullopt); });
    learningQueue()->post([still, answer, read = std::move(read)] {
        if (!still.allowsReads()) {
            answer(std::nullopt);
            return;
        }
        std::optional<T> value;
        {
            ScopedReadPermit scoped(still);
            value = read();
        }
        answer(still.allowsReads() ? std::move(value) : std::nullopt);
    });
    auto awaiter = nextSignal(reply.get(), &detail_FieldTextAccessor::LearningReply::done);
    const bool done = bool(co_await std::move(awaiter));
    timer.cancel();
    if (!done) {
        permit->revoke();
        co_return std::nullopt;
    }
    co_return *result;
}

} // namespace zv
