#include "controller/ReturnHoldWindow.h"

#include "fields/FieldTextAccessor.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "paste/TextInserter.h"

#include <QPointer>

namespace zv {

namespace detail_ReturnHoldWindow {

constexpr double kReturnHoldSeconds = 10.0;
constexpr double kDetachedReturnHoldSeconds = 18.0;
constexpr double kMonitorGraceSeconds = 5.0;
constexpr auto kReturnHoldPollInterval = std::chrono::milliseconds(50);

double uptimeSeconds() {
    return std::chrono::duration<double>(Scheduler::current().clock().uptime()).count();
}

} // namespace detail_ReturnHoldWindow

ReturnHoldWindow::ReturnHoldWindow(const ControllerContext& context, DictationRuns& runs,
                                   const DeliveryProgress& delivery)
    : ControllerPart(context, runs), delivery_(delivery) {}

ReturnHoldWindow::~ReturnHoldWindow() {
    if (state_.poll)
        state_.poll->cancel();
}

void ReturnHoldWindow::open() {
    using namespace detail_ReturnHoldWindow;
    if (state_.used)
        return;
    state_.used = true;
    if (current().outputMode() == DictationOutputMode::panelLive)
        return;
    if (anyOwnPanelIsKey(seams()))
        return;
    FieldTextAccessor* fx = &fields();
    const std::optional<RunningApplication> front =
        fx ? fx->workspace().frontmostApplication() : std::optional<RunningApplication>();
    if (!front)
        return;
    if (current().anchorTransport() == AnchorTransport::web &&
        current().anchorPID() != std::optional<std::int32_t>(front->pid))
        return;
    ++state_.generation;
    state_.open = true;
    DictationSession& s = session();
    state_.dictationID = current().dictationID();
    state_.dropsAtDeadline = s.isStreamDetached();
    state_.deadline =
        uptimeSeconds() + (state_.dropsAtDeadline ? kDetachedReturnHoldSeconds : kReturnHoldSeconds);
    seams().keyMonitor.armReturnHold(state_.generation, std::int32_t(front->pid),
                                     state_.deadline + (state_.dropsAtDeadline ? kMonitorGraceSeconds : 0.0));
    state_.watchesPanels = true;
    schedulePoll();
}

void ReturnHoldWindow::schedulePoll() {
    QPointer<ReturnHoldWindow> self(this);
    state_.poll = Scheduler::current().after(MainQueue::instance(),
                                             detail_ReturnHoldWindow::kReturnHoldPollInterval, [self] {
                                                 if (self)
                                                     self->tick();
                                             });
}

void ReturnHoldWindow::tick() {
    using namespace detail_ReturnHoldWindow;
    state_.poll.reset();
    if (!state_.open)
        return;
    seams().keyMonitor.writeMainBeat(uptimeSeconds());
    if (anyOwnPanelIsKey(seams()))
        return close(QStringLiteral("own_panel"), false);
    if (!delivery_.deliveryInProgress())
        return close(QStringLiteral("delivered"), true);
    if (uptimeSeconds() >= state_.deadline)
        return close(QStringLiteral("deadline"), !state_.dropsAtDeadline);
    schedulePoll();
}

void ReturnHoldWindow::ownPanelBecameKey() {
    if (state_.watchesPanels)
        close(QStringLiteral("own_panel"), false);
}

void ReturnHoldWindow::close(const QString& reason, bool release) {
    if (state_.poll) {
        state_.poll->cancel();
        state_.poll.reset();
    }
    state_.watchesPanels = false;
    if (!state_.open)
        return;
    state_.open = false;
    seams().keyMonitor.endReturnHold(state_.generation, reason, release);
}

void ReturnHoldWindow::closeAfterFailedDelivery(const std::optional<QUuid>& dictationID) {
    if (state_.open && state_.dictationID == dictationID)
        close(QStringLiteral("not_delivered"), false);
}

void ReturnHoldWindow::updateForPhase(DictationSession::Phase phase) {
    using P = DictationSession::Phase;
    if (phase == P::finalizing && !current().agentCapture())
        open();
    if (context().published().phase() == P::rescuing) {
        if (phase == P::finalizing || phase == P::rescuing)
            return;
        if (!state_.survivesRescueRelease)
            close(QStringLiteral("not_delivered"), false);
    }
    if (phase == P::connecting || phase == P::recording) {
        bool release = true;
        if (state_.dropsAtDeadline)
            if (const auto& promise = context().inserter().pendingPromise())
                release = promise->didFetch() || promise->timedOut();
        close(QStringLiteral("next_dictation"), release);
        state_.used = false;
    }
}

} // namespace zv
