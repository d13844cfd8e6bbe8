// Next and previous field: queued steps, run one after the other once no dictation, delivery or
// held key is in the way; while a field is anchored the steps move the anchor instead.

#include "controller/DictationController.h"

#include "diagnostics/DeviceTelemetry.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"

#include <QPointer>
#include <QUuid>

#include <cstdlib>

namespace zv {

namespace detail_DictationControllerFieldSteps {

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

} // namespace detail_DictationControllerFieldSteps

void DictationController::countFieldNav(TelemetryCounter counter) {
    if (!seams().telemetry->count(counter))
        DeviceTelemetry::shared().count(counter);
}

void DictationController::sendFieldNavFailed(TelemetryEvent::FieldNavResult result,
                                             std::optional<bool> restored, bool forward, int strokes) {
    if (seams().telemetry->fieldNavFailed(result, restored, forward, strokes))
        return;
    DeviceTelemetry::shared().send(
        TelemetryEvent(TelemetryEvent::FieldNavFailed{result, restored, forward, strokes}));
}

bool DictationController::modifierKeyHeld() {
    return PhysicalModifiers::shared().flags() != 0 ||
           (fx().inputState().modifierFlags() & PhysicalModifiers::kMask) != 0;
}

void DictationController::requestFieldStep(bool forward) {
    const int step = forward ? 1 : -1;
    if (fieldNavigation && navigationAnchor) {
        pendingFieldSteps += step;
        runPendingFieldSteps();
        return;
    }
    if (!anchorStepWatch) {
        anchorStepDeadline =
            Scheduler::current().uptime() + detail_DictationControllerFieldSteps::kStepLifetime;
        auto watch = std::make_unique<AnchorStepWatch>();
        watch->generation = PhysicalModifiers::shared().resets();
        watch->interruption = std::make_shared<Interruption>();
        QPointer<DictationController> self(this);
        std::weak_ptr<Interruption> raised = watch->interruption;
        watch->watch =
            std::make_unique<LifecycleWatch>(fx().workspace(), fx().accessibility(), [self, raised] {
                if (const auto i = raised.lock())
                    i->raise();
                if (self)
                    self->endAnchorWork();
            });
        anchorStepWatch = std::move(watch);
    }
    pendingAnchorSteps += step;
    runPendingAnchorSteps();
}

bool DictationController::canContinueFieldNavigation() {
    const auto s = links().session.lock();
    return current_.enabled && s && s->phase() == DictationSession::Phase::idle && !deliveryInProgressNow() &&
           !pasteIsOpen() && !(seams().panels->ownPanelIsKey()) && !current_.needsAccessibility;
}

void DictationController::reportFieldNavigationFailure() {
    steps().refusals->playRefusalTone();
    NotificationEvent n =
        NotificationEvent::make(NotificationRootCause::fieldNavigationFailed, NotificationSeverity::info,
                                NotificationLifecycle::resolved, NotificationAutoDismiss{6.0}, ZVIcon::info,
                                QStringLiteral("Feldwechsel abgebrochen"),
                                QStringLiteral("Klicken Sie in das Feld, in das Sie diktieren möchten."));
    if (const auto s = links().session.lock())
        n.dictationID = s->currentDictationID();
    seams().notices->post(n);
}

void DictationController::endFieldNavigation(bool countExpired) {
    if (countExpired)
        for (int i = std::abs(pendingFieldSteps); i > 0; --i)
            countFieldNav(TelemetryCounter::fieldNavExpired);
    pendingFieldSteps = 0;
    if (fieldStepPoll)
        fieldStepPoll->cancel();
    fieldStepPoll.reset();
    if (fieldNavigation)
        fieldNavigation->onInterrupt = nullptr;
    if (fieldNavigationTask) {
        // The step task may still be suspended inside this navigation's move: it keeps it.
        fieldNavigationTask->cancelled = true;
        fieldNavigationTask->retired = std::move(fieldNavigation);
    }
    fieldNavigationTask.reset();
    fieldNavigation.reset();
    navigationAnchor.reset();
}

void DictationController::runPendingFieldSteps() {
    using namespace detail_DictationControllerFieldSteps;
    using Phase = DictationSession::Phase;
    if (fieldStepPoll)
        fieldStepPoll->cancel();
    fieldStepPoll.reset();
    if (!fieldNavigation || fieldNavigationTask)
        return;
    const auto s = links().session.lock();
    if (pendingFieldSteps == 0 || !s) {
        endFieldNavigation(false);
        return;
    }
    const Phase phase = s->phase();
    if (phase == Phase::connecting || phase == Phase::recording || phase == Phase::cancelling) {
        endFieldNavigation(true);
        return;
    }
    const int n = std::abs(pendingFieldSteps);
    const bool forward = pendingFieldSteps > 0;
    const bool busy = phase != Phase::idle || deliveryInProgressNow() || pasteIsOpen();
    if (Scheduler::current().uptime() > pendingFieldStepDeadline && !busy && modifierKeyHeld()) {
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
    if (Scheduler::current().uptime() > pendingFieldStepDeadline) {
        for (int i = 0; i < n; ++i)
            countFieldNav(TelemetryCounter::fieldNavExpired);
        if (busy)
            sendFieldNavFailed(TelemetryEvent::FieldNavResult::expired, std::nullopt, forward, 0);
        endFieldNavigation(false);
        return;
    }
    if ((seams().panels->ownPanelIsKey()) || !current_.enabled || fieldNavigation->isInterrupted()) {
        endFieldNavigation(true);
        return;
    }
    const auto front = fx().workspace().frontmostApplication();
    const auto navigationPid = fx().pid(fieldNavigation->current());
    if (!front || (navigationPid && front->pid != *navigationPid)) {
        endFieldNavigation(true);
        return;
    }
    if (!busy) {
        if (current_.needsAccessibility) {
            endFieldNavigation(true);
            return;
        }
        if (!modifierKeyHeld()) {
            startFieldStepTask(fieldNavigation.get());
            return;
        }
    }
    QPointer<DictationController> self(this);
    fieldStepPoll = Scheduler::current().after(MainQueue::instance(), kPollInterval, [self] {
        if (self)
            self->runPendingFieldSteps();
    });
}

void DictationController::startFieldStepTask(FieldNavigation* navigation) {
    auto work = std::make_shared<AnchorWork>();
    if (fieldNavigationTask)
        fieldNavigationTask->cancelled = true;
    fieldNavigationTask = work;
    anchorTasks_.start(performFieldSteps(work, navigation));
}

Task<> DictationController::performFieldSteps(std::shared_ptr<AnchorWork> work, FieldNavigation* navigation) {
    using namespace detail_DictationControllerFieldSteps;
    QPointer<DictationController> self(this);
    std::function<bool()> mayContinue = [self] { return self && self->canContinueFieldNavigation(); };
    QPointer<FieldNavigation> nav(navigation);
    while (!work->cancelled && nav && fieldNavigation.get() == navigation && pendingFieldSteps != 0) {
        const int s = pendingFieldSteps;
        pendingFieldSteps += s > 0 ? -1 : 1;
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
        if (navigationAnchor)
            moveFieldAnchor(r.outcome, r.strokes, r.restored, *navigation);
        if (r.outcome != O::ok) {
            if (r.restored == false && fieldNavigation.get() == navigation)
                reportFieldNavigationFailure();
            break;
        }
    }
    if (!work->cancelled && fieldNavigation.get() == navigation) {
        fieldNavigationTask.reset();
        endFieldNavigation(true);
    }
}

bool DictationController::watchIsCurrent(std::uint64_t generation,
                                         const std::shared_ptr<Interruption>& interruption) {
    return generation == PhysicalModifiers::shared().resets() && interruption && !interruption->isRaised();
}

bool DictationController::anchorStepWatchIsCurrent() const {
    return anchorStepWatch && watchIsCurrent(anchorStepWatch->generation, anchorStepWatch->interruption);
}

void DictationController::runPendingAnchorSteps() {
    using namespace detail_DictationControllerFieldSteps;
    using Phase = DictationSession::Phase;
    if (anchorStepPoll)
        anchorStepPoll->cancel();
    anchorStepPoll.reset();
    if (anchorTask || fieldNavigation)
        return;
    const auto s = links().session.lock();
    if (pendingAnchorSteps == 0 || !anchorStepWatchIsCurrent() || !fieldAnchor_ || !s) {
        clearAnchorSteps();
        return;
    }
    const Phase phase = s->phase();
    if (phase == Phase::connecting || phase == Phase::recording || phase == Phase::cancelling) {
        clearAnchorSteps();
        return;
    }
    if (Scheduler::current().uptime() > anchorStepDeadline || !current_.enabled ||
        (seams().panels->ownPanelIsKey()) || current_.needsAccessibility) {
        if (modifierKeyHeld())
            reportFieldNavigationFailure();
        clearAnchorSteps();
        return;
    }
    if (phase != Phase::idle || deliveryInProgressNow() || pasteIsOpen() || modifierKeyHeld() ||
        !anchorStepWatch) {
        QPointer<DictationController> self(this);
        anchorStepPoll = Scheduler::current().after(MainQueue::instance(), kPollInterval, [self] {
            if (self)
                self->runPendingAnchorSteps();
        });
        return;
    }
    if (fieldAnchor_->web) {
        startWebAnchorStep(fieldAnchor_, *fieldAnchor_->web, pendingAnchorSteps > 0);
        return;
    }
    auto work = std::make_shared<AnchorWork>();
    anchorTask = work;
    anchorTasks_.start(
        runAXAnchorStep(work, fieldAnchor_, anchorStepWatch->generation, anchorStepWatch->interruption));
}

Task<> DictationController::runAXAnchorStep(std::shared_ptr<AnchorWork> work,
                                            std::shared_ptr<FieldAnchor> anchor, std::uint64_t generation,
                                            std::shared_ptr<Interruption> interruption) {
    std::function<bool()> stillValid = [generation, interruption] {
        return watchIsCurrent(generation, interruption);
    };
    const bool focused = co_await focusAXAnchor(work, anchor, stillValid);
    if (work->cancelled)
        co_return;
    anchorTask.reset();
    const int count = pendingAnchorSteps;
    const Duration deadline = anchorStepDeadline;
    const bool current = anchorStepWatchIsCurrent();
    clearAnchorSteps();
    if (count == 0)
        co_return;
    if (focused && current && fieldAnchor_ == anchor && Scheduler::current().uptime() <= deadline) {
        auto navigation = FieldNavigation::begin(fx());
        if (!navigation) {
            reportFieldNavigationFailure();
            co_return;
        }
        if (!(navigation->current() == anchor->field())) {
            reportFieldNavigationFailure();
            co_return;
        }
        QPointer<DictationController> self(this);
        navigation->onInterrupt = [self] {
            if (self)
                self->endFieldNavigation(true);
        };
        fieldNavigation = std::move(navigation);
        navigationAnchor = anchor;
        pendingFieldSteps = count;
        pendingFieldStepDeadline = deadline;
        runPendingFieldSteps();
        co_return;
    }
    if (fieldAnchor_ == anchor)
        reportAnchorNotice(QStringLiteral("Verankertes Feld nicht erreichbar"), std::nullopt, true);
}

std::optional<std::pair<QString, AXRange>> DictationController::readAnchoredFieldState(const AXElement& e) {
    const auto value = fx().value(e);
    if (!value || value->size() > 200000)
        return std::nullopt;
    const auto selection = fx().selectedRange(e);
    if (!selection)
        return std::nullopt;
    return std::pair{*value, *selection};
}

} // namespace zv
