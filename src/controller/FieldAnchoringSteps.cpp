// Next and previous field: queued steps, run one after the other once no dictation, delivery or
// held key is in the way; while a field is anchored the steps move the anchor instead.

#include "controller/FieldAnchoring.h"
#include "controller/ReturnHoldWindow.h"

#include "diagnostics/DeviceTelemetry.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"

#include <QPointer>
#include <QUuid>

#include <QCoreApplication>
#include <cstdlib>

namespace zv {

namespace detail_FieldAnchoringSteps {

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kStepLifetime = std::chrono::seconds(10);

void logInsert(const QString& event, const DiagFields& fields = {}) {
    ZVDiag::shared().log(DiagCategory::insert, event, fields);
}

std::optional<TelemetryEvent::FieldNavResult> failedResult(FieldNavigationOutcome o) {
    using R = TelemetryEvent::FieldNavResult;
    switch (o) {
    case FieldNavigationOutcome::ok:
        return std::nullopt;
    case FieldNavigationOutcome::boundary:
        return R::boundary;
    case FieldNavigationOutcome::cap:
        return R::cap;
    case FieldNavigationOutcome::repeated:
        return R::repeated;
    case FieldNavigationOutcome::noChange:
        return R::noChange;
    case FieldNavigationOutcome::unreadable:
        return R::unreadable;
    case FieldNavigationOutcome::pageChanged:
        return R::pageChanged;
    case FieldNavigationOutcome::moved:
        return R::moved;
    case FieldNavigationOutcome::keyHeld:
        return R::keyHeld;
    case FieldNavigationOutcome::interrupted:
        return R::interrupted;
    }
    return std::nullopt;
}

} // namespace detail_FieldAnchoringSteps

void FieldAnchoring::countFieldNav(TelemetryCounter counter) {
    if (!seams().telemetry.count(counter))
        DeviceTelemetry::shared().count(counter);
}

void FieldAnchoring::sendFieldNavFailed(TelemetryEvent::FieldNavResult result, std::optional<bool> restored,
                                        bool forward, int strokes) {
    if (seams().telemetry.fieldNavFailed(result, restored, forward, strokes))
        return;
    DeviceTelemetry::shared().send(
        TelemetryEvent(TelemetryEvent::FieldNavFailed{result, restored, forward, strokes}));
}

bool FieldAnchoring::modifierKeyHeld() {
    return PhysicalModifiers::shared().flags() != 0 ||
           (fx().inputState().modifierFlags() & PhysicalModifiers::kMask) != 0;
}

void FieldAnchoring::requestFieldStep(bool forward) {
    const int step = forward ? 1 : -1;
    if (state_.fieldNavigation && state_.navigationAnchor) {
        state_.pendingFieldSteps += step;
        runPendingFieldSteps();
        return;
    }
    if (!state_.anchorStepWatch) {
        state_.anchorStepDeadline = Scheduler::current().uptime() + detail_FieldAnchoringSteps::kStepLifetime;
        auto watch = std::make_unique<AnchorStepWatch>();
        watch->generation = PhysicalModifiers::shared().resets();
        watch->interruption = std::make_shared<Interruption>();
        QPointer<FieldAnchoring> self(this);
        std::weak_ptr<Interruption> raised = watch->interruption;
        watch->watch = std::make_unique<LifecycleWatch>(fx().workspace(), fx().accessibility());
        QObject::connect(watch->watch.get(), &LifecycleWatch::sessionLeft, [self, raised] {
            if (const auto i = raised.lock())
                i->raise();
            if (self)
                self->endAnchorWork();
        });
        state_.anchorStepWatch = std::move(watch);
    }
    state_.pendingAnchorSteps += step;
    runPendingAnchorSteps();
}

bool FieldAnchoring::canContinueFieldNavigation() {
    return runs().enabled() && context().published().phase() == DictationSession::Phase::idle &&
           !progress_.deliveryInProgress() && !progress_.pasteGraceOpen() && !anyOwnPanelIsKey(seams()) &&
           !runs().needsAccessibility();
}

void FieldAnchoring::reportFieldNavigationFailure() {
    Q_EMIT refused();
    NotificationEvent n = NotificationEvent::make(
        NotificationRootCause::fieldNavigationFailed, NotificationSeverity::info,
        NotificationLifecycle::resolved, NotificationAutoDismiss{6.0}, ZVIcon::info,
        QCoreApplication::translate("FieldAnchoring", "Feldwechsel abgebrochen"),
        QCoreApplication::translate("FieldAnchoring",
                                    "Klicken Sie in das Feld, in das Sie diktieren möchten."));
    n.dictationID = current().dictationID();
    seams().notices.post(n);
}

void FieldAnchoring::endFieldNavigation(bool countExpired) {
    if (countExpired)
        for (int i = std::abs(state_.pendingFieldSteps); i > 0; --i)
            countFieldNav(TelemetryCounter::fieldNavExpired);
    state_.pendingFieldSteps = 0;
    if (state_.fieldStepPoll)
        state_.fieldStepPoll->cancel();
    state_.fieldStepPoll.reset();
    if (state_.fieldNavigation)
        QObject::disconnect(state_.fieldNavigation.get(), &FieldNavigation::interrupted, this, nullptr);
    if (state_.fieldNavigationTask) {
        // The step task may still be suspended inside this navigation's move: it keeps it.
        state_.fieldNavigationTask->cancelled = true;
        state_.fieldNavigationTask->retired = std::move(state_.fieldNavigation);
    }
    state_.fieldNavigationTask.reset();
    state_.fieldNavigation.reset();
    state_.navigationAnchor.reset();
}

void FieldAnchoring::runPendingFieldSteps() {
    using namespace detail_FieldAnchoringSteps;
    using Phase = DictationSession::Phase;
    if (state_.fieldStepPoll)
        state_.fieldStepPoll->cancel();
    state_.fieldStepPoll.reset();
    if (!state_.fieldNavigation || state_.fieldNavigationTask)
        return;
    if (state_.pendingFieldSteps == 0) {
        endFieldNavigation(false);
        return;
    }
    const Phase phase = context().published().phase();
    if (phase == Phase::connecting || phase == Phase::recording || phase == Phase::cancelling) {
        endFieldNavigation(true);
        return;
    }
    const int n = std::abs(state_.pendingFieldSteps);
    const bool forward = state_.pendingFieldSteps > 0;
    const bool busy = phase != Phase::idle || progress_.deliveryInProgress() || progress_.pasteGraceOpen();
    if (Scheduler::current().uptime() > state_.pendingFieldStepDeadline && !busy && modifierKeyHeld()) {
        logInsert(QStringLiteral("field_nav"), {{QStringLiteral("result"), QStringLiteral("key_held")},
                                                {QStringLiteral("strokes"), QStringLiteral("0")}});
        countFieldNav(TelemetryCounter::fieldNavKeyHeld);
        sendFieldNavFailed(TelemetryEvent::FieldNavResult::keyHeld, std::nullopt, forward, 0);
        for (int i = 1; i < n; ++i)
            countFieldNav(TelemetryCounter::fieldNavExpired);
        endFieldNavigation(false);
        reportFieldNavigationFailure();
        return;
    }
    if (Scheduler::current().uptime() > state_.pendingFieldStepDeadline) {
        for (int i = 0; i < n; ++i)
            countFieldNav(TelemetryCounter::fieldNavExpired);
        if (busy)
            sendFieldNavFailed(TelemetryEvent::FieldNavResult::expired, std::nullopt, forward, 0);
        endFieldNavigation(false);
        return;
    }
    if (anyOwnPanelIsKey(seams()) || !runs().enabled() || state_.fieldNavigation->isInterrupted()) {
        endFieldNavigation(true);
        return;
    }
    const auto front = fx().workspace().frontmostApplication();
    const auto navigationPid = fx().pid(state_.fieldNavigation->current());
    if (!front || (navigationPid && front->pid != *navigationPid)) {
        endFieldNavigation(true);
        return;
    }
    if (!busy) {
        if (runs().needsAccessibility()) {
            endFieldNavigation(true);
            return;
        }
        if (!modifierKeyHeld()) {
            startFieldStepTask(state_.fieldNavigation.get());
            return;
        }
    }
    QPointer<FieldAnchoring> self(this);
    state_.fieldStepPoll = Scheduler::current().after(MainQueue::instance(), kPollInterval, [self] {
        if (self)
            self->runPendingFieldSteps();
    });
}

void FieldAnchoring::startFieldStepTask(FieldNavigation* navigation) {
    auto work = std::make_shared<AnchorWork>();
    if (state_.fieldNavigationTask)
        state_.fieldNavigationTask->cancelled = true;
    state_.fieldNavigationTask = work;
    anchorTasks_.start(performFieldSteps(work, navigation));
}

Task<> FieldAnchoring::performFieldSteps(std::shared_ptr<AnchorWork> work, FieldNavigation* navigation) {
    using namespace detail_FieldAnchoringSteps;
    QPointer<FieldAnchoring> self(this);
    std::function<bool()> mayContinue = [self] { return self && self->canContinueFieldNavigation(); };
    QPointer<FieldNavigation> nav(navigation);
    while (!work->cancelled && nav && state_.fieldNavigation.get() == navigation &&
           state_.pendingFieldSteps != 0) {
        const int s = state_.pendingFieldSteps;
        state_.pendingFieldSteps += s > 0 ? -1 : 1;
        const auto r = co_await navigation->move(s > 0, mayContinue);
        if (work->cancelled || !nav)
            co_return;
        DiagFields fields{
            {QStringLiteral("result"), zv::toRaw(r.outcome)},
            {QStringLiteral("strokes"), QString::number(r.strokes)},
            {QStringLiteral("dir"), s > 0 ? QStringLiteral("next") : QStringLiteral("previous")}};
        if (r.restored)
            fields.emplace(QStringLiteral("restored"),
                           *r.restored ? QStringLiteral("1") : QStringLiteral("0"));
        logInsert(QStringLiteral("field_nav"), fields);
        countFieldNav(fieldNavCounter(r.outcome));
        const auto failed = failedResult(r.outcome);
        using O = FieldNavigationOutcome;
        if (failed && (r.outcome == O::cap || r.outcome == O::noChange || r.outcome == O::unreadable ||
                       r.outcome == O::pageChanged || r.outcome == O::keyHeld || r.restored == false))
            sendFieldNavFailed(*failed, r.restored, s > 0, r.strokes);
        if (state_.navigationAnchor)
            moveFieldAnchor(r.outcome, r.strokes, r.restored, *navigation);
        if (r.outcome != O::ok) {
            if (r.restored == false && state_.fieldNavigation.get() == navigation)
                reportFieldNavigationFailure();
            break;
        }
    }
    if (!work->cancelled && state_.fieldNavigation.get() == navigation) {
        state_.fieldNavigationTask.reset();
        endFieldNavigation(true);
    }
}

bool FieldAnchoring::watchIsCurrent(std::uint64_t generation,
                                    const std::shared_ptr<Interruption>& interruption) {
    return generation == PhysicalModifiers::shared().resets() && interruption && !interruption->isRaised();
}

// An anchor step's focus is wanted while its watch is current: no modifier reset and no
// interruption since the step was queued.
class FieldAnchoring::StepWatchGuard final : public DeliveryGuard {
public:
    StepWatchGuard(std::uint64_t generation, std::shared_ptr<Interruption> interruption)
        : generation_(generation), interruption_(std::move(interruption)) {}
    bool holds() const override { return watchIsCurrent(generation_, interruption_); }

private:
    std::uint64_t generation_;
    std::shared_ptr<Interruption> interruption_;
};

bool FieldAnchoring::anchorStepWatchIsCurrent() const {
    return state_.anchorStepWatch &&
           watchIsCurrent(state_.anchorStepWatch->generation, state_.anchorStepWatch->interruption);
}

void FieldAnchoring::runPendingAnchorSteps() {
    using namespace detail_FieldAnchoringSteps;
    using Phase = DictationSession::Phase;
    if (state_.anchorStepPoll)
        state_.anchorStepPoll->cancel();
    state_.anchorStepPoll.reset();
    if (state_.anchorTask || state_.fieldNavigation)
        return;
    if (state_.pendingAnchorSteps == 0 || !anchorStepWatchIsCurrent() || !state_.fieldAnchor) {
        clearAnchorSteps();
        return;
    }
    const Phase phase = context().published().phase();
    if (phase == Phase::connecting || phase == Phase::recording || phase == Phase::cancelling) {
        clearAnchorSteps();
        return;
    }
    if (Scheduler::current().uptime() > state_.anchorStepDeadline || !runs().enabled() ||
        anyOwnPanelIsKey(seams()) || runs().needsAccessibility()) {
        if (modifierKeyHeld())
            reportFieldNavigationFailure();
        clearAnchorSteps();
        return;
    }
    if (phase != Phase::idle || progress_.deliveryInProgress() || progress_.pasteGraceOpen() ||
        modifierKeyHeld() || !state_.anchorStepWatch) {
        QPointer<FieldAnchoring> self(this);
        state_.anchorStepPoll = Scheduler::current().after(MainQueue::instance(), kPollInterval, [self] {
            if (self)
                self->runPendingAnchorSteps();
        });
        return;
    }
    if (state_.fieldAnchor->web) {
        startWebAnchorStep(state_.fieldAnchor, *state_.fieldAnchor->web, state_.pendingAnchorSteps > 0);
        return;
    }
    auto work = std::make_shared<AnchorWork>();
    state_.anchorTask = work;
    anchorTasks_.start(runAXAnchorStep(work, state_.fieldAnchor, state_.anchorStepWatch->generation,
                                       state_.anchorStepWatch->interruption));
}

Task<> FieldAnchoring::runAXAnchorStep(std::shared_ptr<AnchorWork> work, std::shared_ptr<FieldAnchor> anchor,
                                       std::uint64_t generation, std::shared_ptr<Interruption> interruption) {
    auto stillValid = std::make_shared<StepWatchGuard>(generation, interruption);
    const bool focused = co_await focusAXAnchor(work, anchor, std::move(stillValid));
    if (work->cancelled)
        co_return;
    state_.anchorTask.reset();
    const int count = state_.pendingAnchorSteps;
    const Duration deadline = state_.anchorStepDeadline;
    const bool current = anchorStepWatchIsCurrent();
    clearAnchorSteps();
    if (count == 0)
        co_return;
    if (focused && current && state_.fieldAnchor == anchor && Scheduler::current().uptime() <= deadline) {
        auto navigation = FieldNavigation::begin(fx());
        if (!navigation) {
            reportFieldNavigationFailure();
            co_return;
        }
        if (!(navigation->current() == anchor->field())) {
            reportFieldNavigationFailure();
            co_return;
        }
        QObject::connect(navigation.get(), &FieldNavigation::interrupted, this,
                         [this] { endFieldNavigation(true); });
        state_.fieldNavigation = std::move(navigation);
        state_.navigationAnchor = anchor;
        state_.pendingFieldSteps = count;
        state_.pendingFieldStepDeadline = deadline;
        runPendingFieldSteps();
        co_return;
    }
    if (state_.fieldAnchor == anchor)
        reportAnchorNotice(QCoreApplication::translate("FieldAnchoring", "Verankertes Feld nicht erreichbar"),
                           std::nullopt, true);
}

void FieldAnchoring::fieldStepFromKey(bool forward) {
    fieldStepFromDevice(forward, {});
}

void FieldAnchoring::fieldStepFromDevice(bool forward, DictationDeviceController::RejectCompletion answer) {
    using Phase = DictationSession::Phase;
    const auto tell = [&](Rejection why) {
        if (answer)
            answer(why);
    };
    const Phase p = context().published().phase();
    if (p == Phase::connecting || p == Phase::recording || p == Phase::cancelling)
        return tell(Rejection::busy);
    if (runs().needsAccessibility()) {
        Q_EMIT accessibilityMissing();
        return tell(Rejection::noAx);
    }
    if (anyOwnPanelIsKey(seams()))
        return tell(Rejection::panel);
    if (state_.fieldAnchor) {
        requestFieldStep(forward);
        return;
    }
    if (!state_.fieldNavigation) {
        FieldTextAccessor* fa = &fields();
        state_.fieldNavigation = fa ? FieldNavigation::begin(*fa) : nullptr;
        if (!state_.fieldNavigation) {
            detail_FieldAnchoringSteps::logInsert(QStringLiteral("field_nav"),
                                                  {{QStringLiteral("result"), QStringLiteral("unreadable")},
                                                   {QStringLiteral("strokes"), QStringLiteral("0")}});
            seams().telemetry.count(TelemetryCounter::fieldNavUnreadable);
            seams().telemetry.fieldNavFailed(TelemetryEvent::FieldNavResult::unreadable, std::nullopt,
                                             forward, 0);
            reportFieldNavigationFailure();
            return;
        }
        QObject::disconnect(state_.fieldNavigation.get(), &FieldNavigation::interrupted, this, nullptr);
        QObject::connect(state_.fieldNavigation.get(), &FieldNavigation::interrupted, this,
                         [this] { endFieldNavigation(true); });
        state_.pendingFieldStepDeadline = Scheduler::current().uptime() + std::chrono::seconds(10);
    }
    state_.pendingFieldSteps += forward ? 1 : -1;
    runPendingFieldSteps();
}

void FieldAnchoring::routeFieldKey(GlobalHotkeyMonitor::FieldKey key) {
    switch (key) {
    case GlobalHotkeyMonitor::FieldKey::anchor:
        toggleFieldAnchor();
        return;
    case GlobalHotkeyMonitor::FieldKey::next:
        fieldStepFromKey(true);
        return;
    case GlobalHotkeyMonitor::FieldKey::previous:
        fieldStepFromKey(false);
        return;
    }
}

} // namespace zv
