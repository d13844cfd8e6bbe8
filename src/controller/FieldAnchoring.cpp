// Anchoring a field: the commands that anchor, focus and release it, the move along with a field
// step, and every way an anchor ends.

#include "controller/FieldAnchoring.h"
#include "controller/ReturnHoldWindow.h"

#include "diagnostics/DeviceTelemetry.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "fields/StartFieldReturn.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>

namespace zv {

namespace detail_FieldAnchoring {

void logInsert(const QString& event, const DiagFields& fields = {}) {
    ZVDiag::shared().log(DiagCategory::insert, event, fields);
}

QString refusalTitle(FieldAnchor::Refusal r) {
    return r == FieldAnchor::Refusal::unreadable
               ? QCoreApplication::translate("FieldAnchoring", "Feld gerade nicht lesbar")
               : QCoreApplication::translate("FieldAnchoring", "Feld nicht verankerbar");
}

QString refusalDetail(FieldAnchor::Refusal r) {
    return r == FieldAnchor::Refusal::unreadable
               ? QCoreApplication::translate("FieldAnchoring", "Verankern Sie es noch einmal.")
               : QCoreApplication::translate("FieldAnchoring", "Klicken Sie in ein Textfeld.");
}

bool sameWebTarget(const WebFieldAnchor& a, const WebFieldAnchor& b) {
    return a.connectionID == b.connectionID && a.run == b.run && a.token == b.token;
}

} // namespace detail_FieldAnchoring

QString toRaw(AnchorReleaseReason reason) {
    switch (reason) {
    case AnchorReleaseReason::user:
        return QStringLiteral("user");
    case AnchorReleaseReason::lost:
        return QStringLiteral("lost");
    case AnchorReleaseReason::appEnded:
        return QStringLiteral("app_ended");
    case AnchorReleaseReason::signedOut:
        return QStringLiteral("signed_out");
    }
    return {};
}

FieldAnchoring::FieldAnchoring(const ControllerContext& context, DictationRuns& runs, LiveDeliveries& live,
                               const DeliveryProgress& progress)
    : ControllerPart(context, runs), live_(live), progress_(progress) {}

FieldAnchoring::~FieldAnchoring() = default;

bool OwnPanelKeyCheck::ownPanelIsKey() const {
    return part_ && anyOwnPanelIsKey(*seams_);
}

bool FieldAnchoring::deliveryBusy() const {
    return progress_.deliveryInProgress() || progress_.pasteGraceOpen();
}

void FieldAnchoring::publishFieldAnchor(std::shared_ptr<FieldAnchor> anchor) {
    state_.fieldAnchor = std::move(anchor);
    Q_EMIT fieldAnchorChanged();
}

void FieldAnchoring::setChromeExtensionState(std::optional<ChromeExtensionState> state) {
    if (state_.chromeExtensionState == state)
        return;
    state_.chromeExtensionState = state;
    Q_EMIT chromeExtensionStateChanged();
}

void FieldAnchoring::setSafariExtensionState(std::optional<SafariExtensionState> state) {
    if (state_.safariExtensionState == state)
        return;
    state_.safariExtensionState = state;
    Q_EMIT safariExtensionStateChanged();
}

std::uint64_t FieldAnchoring::inputEventCount(FieldTextAccessor& fields) {
    InputState& input = fields.inputState();
    return input.keyDownCount() + input.mouseDownCount();
}

bool FieldAnchoring::isReadyForAnchorCommand() {
    return runs().enabled() && context().published().phase() == DictationSession::Phase::idle &&
           !deliveryBusy() && !state_.fieldNavigation && !state_.anchorTask &&
           state_.pendingAnchorSteps == 0 && !anyOwnPanelIsKey(seams());
}

void FieldAnchoring::reportAnchorNotice(const QString& title, const std::optional<QString>& detail,
                                        bool failure) {
    if (failure)
        Q_EMIT refused();
    // Labels of other applications' fields and pages are outside text: the notice shows them as
    // plain text, never as formatted text.
    NotificationEvent n = NotificationEvent::make(
        NotificationRootCause::fieldAnchor, NotificationSeverity::info, NotificationLifecycle::resolved,
        NotificationAutoDismiss{failure ? 6.0 : 3.0}, ZVIcon::info, title, detail);
    n.dictationID = current().dictationID();
    seams().notices.post(n);
}

void FieldAnchoring::reportAnchorReleased() {
    const bool idle = context().published().phase() == DictationSession::Phase::idle;
    reportAnchorNotice(QCoreApplication::translate("FieldAnchoring", "Verankerung gelöst"),
                       QCoreApplication::translate("FieldAnchoring", "Das Feld ist nicht mehr verfügbar."),
                       idle);
}

bool FieldAnchoring::anchorCommandAdmitted(const DictationDeviceController::RejectCompletion& reject) {
    using R = TelemetryEvent::DeviceRejection;
    if (!isReadyForAnchorCommand()) {
        if (reject)
            reject(R::busy);
        detail_FieldAnchoring::logInsert(QStringLiteral("anchor_refused"),
                                         {{QStringLiteral("reason"), QStringLiteral("busy")}});
        reportAnchorNotice(QCoreApplication::translate("FieldAnchoring", "Erst nach dem Einfügen möglich"),
                           std::nullopt, true);
        return false;
    }
    if (runs().needsAccessibility()) {
        Q_EMIT accessibilityMissing();
        if (reject)
            reject(R::noAx);
        return false;
    }
    return true;
}

void FieldAnchoring::toggleFieldAnchor() {
    toggleFieldAnchorFromDevice({});
}

void FieldAnchoring::toggleFieldAnchorFromDevice(DictationDeviceController::RejectCompletion reject) {
    if (!anchorCommandAdmitted(reject))
        return;
    const std::uint64_t count = inputEventCount();
    auto captured = FieldAnchor::capture(fx(), OwnPanelKeyCheck(this, seams()));
    if (const auto* refusal = std::get_if<FieldAnchor::Refusal>(&captured)) {
        if (reject)
            reportAnchorRefusalForDevice(*refusal, reject);
        else
            reportAnchorRefusal(*refusal);
        return;
    }
    auto anchor = std::get<std::shared_ptr<FieldAnchor>>(captured);
    if (state_.fieldAnchor && FieldAnchor::isSameField(*anchor, *state_.fieldAnchor)) {
        releaseFieldAnchor(AnchorReleaseReason::user, true);
        return;
    }
    commitFieldAnchor(anchor, true);
    anchorFocusedField(anchor, count);
}

void FieldAnchoring::reportAnchorRefusal(FieldAnchor::Refusal refusal) {
    using namespace detail_FieldAnchoring;
    logInsert(QStringLiteral("anchor_refused"), {{QStringLiteral("reason"), FieldAnchor::toRaw(refusal)}});
    reportAnchorNotice(refusalTitle(refusal), refusalDetail(refusal), true);
}

void FieldAnchoring::reportAnchorRefusalForDevice(FieldAnchor::Refusal refusal,
                                                  const DictationDeviceController::RejectCompletion& reject) {
    reportAnchorRefusal(refusal);
    if (refusal == FieldAnchor::Refusal::ownSurface && reject)
        reject(TelemetryEvent::DeviceRejection::panel);
}

void FieldAnchoring::commitFieldAnchor(const std::shared_ptr<FieldAnchor>& anchor, bool log) {
    using namespace detail_FieldAnchoring;
    const auto previous = state_.fieldAnchor;
    if (!previous || previous != anchor)
        seams().editing.clearInsertStack();
    if (previous && previous != anchor && previous->web &&
        !(anchor->web && sameWebTarget(*anchor->web, *previous->web)))
        sendWebAnchorRelease(*previous->web);
    publishFieldAnchor(anchor);

    QObject::disconnect(state_.anchorTerminationObserver);
    const std::int64_t pid = anchor->app().pid;
    state_.anchorTerminationObserver = QObject::connect(
        &fx().workspace(), &Workspace::applicationTerminated, this,
        [this, pid](std::int64_t ended) {
            if (ended == pid)
                anchoredAppTerminated(pid);
        },
        Qt::QueuedConnection);
    if (log)
        logInsert(
            QStringLiteral("anchor_set"),
            {{QStringLiteral("web"), anchor->page().webArea ? QStringLiteral("1") : QStringLiteral("0")}});
}

void FieldAnchoring::anchoredAppTerminated(std::int64_t pid) {
    if (state_.fieldAnchor && state_.fieldAnchor->app().pid == pid)
        releaseFieldAnchor(AnchorReleaseReason::appEnded, true);
}

void FieldAnchoring::anchorFocusedField(const std::shared_ptr<FieldAnchor>& anchor, std::uint64_t count) {
    using namespace detail_FieldAnchoring;
    const QString title =
        QCoreApplication::translate("FieldAnchoring", "Feld verankert: %1").arg(anchor->label());
    const auto family = fx().workspace().browsers().bridgedFamily(anchor->app());
    if (!family) {
        reportAnchorNotice(title, std::nullopt, false);
        return;
    }
    const bool safari = family == BrowserFamily::safari;
    // Only connections the bridge admitted after checking the peer are listed; the browser and
    // process claims merely choose among them.
    std::vector<BrowserConnection> candidates;
    for (const BrowserConnection& c : bridgeConnections()) {
        if (!c.ready)
            continue;
        if (safari ? c.browser != BrowserKind::safari
                   : (c.browser != BrowserKind::chrome || c.chromePID != anchor->app().pid))
            continue;
        candidates.push_back(c);
    }
    if (candidates.empty()) {
        logInsert(QStringLiteral("web_anchor_refused"),
                  {{QStringLiteral("reason"), QStringLiteral("no_connection")}});
        if (safari && state_.safariExtensionState == SafariExtensionState::disabled &&
            !state_.safariExtensionHintShown) {
            state_.safariExtensionHintShown = true;
            reportAnchorNotice(title,
                               QCoreApplication::translate(
                                   "FieldAnchoring",
                                   "Damit Safari im Hintergrund bleibt, schalten Sie in Safari unter "
                                   "Einstellungen › Erweiterungen „ZelvanVoice“ ein."),
                               false);
            return;
        }
        reportAnchorNotice(title, std::nullopt, false);
        return;
    }
    const auto snapshot = readFieldIfUntouched(*anchor, count);
    if (!snapshot) {
        logInsert(QStringLiteral("web_anchor_refused"),
                  {{QStringLiteral("reason"), QStringLiteral("focus_or_input")}});
        reportAnchorNotice(title, std::nullopt, false);
        return;
    }
    ++state_.webActionGeneration;
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    probeWebAnchorCandidates(std::move(candidates), token, safari, state_.webActionGeneration, anchor,
                             *snapshot, title);
}

void FieldAnchoring::moveFieldAnchor(FieldNavigationOutcome outcome, int, std::optional<bool>,
                                     FieldNavigation& navigation) {
    using namespace detail_FieldAnchoring;
    if (!state_.navigationAnchor || !state_.fieldAnchor || state_.fieldAnchor != state_.navigationAnchor)
        return;
    if (outcome == FieldNavigationOutcome::pageChanged) {
        releaseFieldAnchor(AnchorReleaseReason::lost, true);
        return;
    }
    if (outcome != FieldNavigationOutcome::ok)
        return;
    auto moved = state_.fieldAnchor->retarget(navigation.current());
    if (moved) {
        commitFieldAnchor(moved, false);
        state_.navigationAnchor = moved;
        logInsert(QStringLiteral("anchor_moved"));
        return;
    }
    logInsert(QStringLiteral("anchor_move_failed"));
    reportAnchorNotice(
        QCoreApplication::translate("FieldAnchoring", "Neues Feld nicht verankerbar"),
        QCoreApplication::translate("FieldAnchoring", "Die Verankerung bleibt beim bisherigen Feld."), true);
}

void FieldAnchoring::focusFieldAnchorCommand() {
    focusFieldAnchorFromDevice({});
}

void FieldAnchoring::focusFieldAnchorFromDevice(DictationDeviceController::RejectCompletion reject) {
    if (!state_.fieldAnchor) {
        reportAnchorNotice(QCoreApplication::translate("FieldAnchoring", "Kein Feld verankert"), std::nullopt,
                           true);
        return;
    }
    if (!anchorCommandAdmitted(reject))
        return;
    if (state_.fieldAnchor->web) {
        focusAnchoredField(state_.fieldAnchor, *state_.fieldAnchor->web);
        return;
    }
    focusAXAnchorTaskStart(state_.fieldAnchor);
}

void FieldAnchoring::focusAXAnchorTaskStart(std::shared_ptr<FieldAnchor> anchor) {
    auto work = std::make_shared<AnchorWork>();
    if (state_.anchorTask)
        state_.anchorTask->cancelled = true;
    state_.anchorTask = work;
    anchorTasks_.start(focusAXAnchorTask(work, std::move(anchor)));
}

Task<> FieldAnchoring::focusAXAnchorTask(std::shared_ptr<AnchorWork> work,
                                         std::shared_ptr<FieldAnchor> anchor) {
    const bool focused = co_await focusAXAnchor(work, anchor, nullptr);
    if (work->cancelled)
        co_return;
    state_.anchorTask.reset();
    if (focused) {
        runPendingAnchorSteps();
        co_return;
    }
    if (state_.fieldAnchor == anchor)
        reportAnchorNotice(QCoreApplication::translate("FieldAnchoring", "Verankertes Feld nicht erreichbar"),
                           std::nullopt, true);
    clearAnchorSteps();
}

Task<bool> FieldAnchoring::focusAXAnchor(std::shared_ptr<AnchorWork> work,
                                         std::shared_ptr<FieldAnchor> anchor,
                                         std::shared_ptr<const DeliveryGuard> stillValid) {
    using namespace detail_FieldAnchoring;
    const auto confirmed = anchor->confirmFocus();
    if (confirmed && confirmed->kind == FocusConfirmation::Kind::focused)
        co_return true;
    anchor->check();
    if (anchor->invalidation()->latched()) {
        if (state_.fieldAnchor == anchor)
            releaseFieldAnchor(AnchorReleaseReason::lost, true);
        co_return false;
    }
    if (stillValid && !stillValid->holds())
        co_return false;
    auto back = StartFieldReturn::fromAnchor(fx(), anchor->app(), anchor->field(), anchor->page(),
                                             anchor->invalidation(), std::nullopt, stillValid);
    back->setOwnPanels(std::make_shared<OwnPanelKeyCheck>(this, seams()));
    const bool ok = co_await back->perform(false);
    logInsert(ok ? QStringLiteral("anchor_focus") : QStringLiteral("anchor_focus_failed"),
              {{QStringLiteral("check"), zv::toRaw(back->lastCheck())}});
    if (ok)
        co_return !work->cancelled;
    if (anchor->invalidation()->latched() && state_.fieldAnchor == anchor)
        releaseFieldAnchor(AnchorReleaseReason::lost, true);
    co_return false;
}

void FieldAnchoring::releaseFieldAnchor(AnchorReleaseReason reason, bool notify) {
    using namespace detail_FieldAnchoring;
    if (!state_.fieldAnchor)
        return;
    if (const auto web = state_.fieldAnchor->web) {
        if (reason == AnchorReleaseReason::user && isWebAnchorInDelivery(*web)) {
            const bool queued =
                std::any_of(state_.deferredWebReleases.begin(), state_.deferredWebReleases.end(),
                            [&](const WebFieldAnchor& w) { return sameWebTarget(w, *web); });
            if (!queued)
                state_.deferredWebReleases.push_back(*web);
        } else {
            sendWebAnchorRelease(*web);
        }
        logInsert(QStringLiteral("web_anchor_lost"), {{QStringLiteral("reason"), toRaw(reason)}});
    }
    publishFieldAnchor(nullptr);
    state_.navigationAnchor.reset();
    QObject::disconnect(state_.anchorTerminationObserver);
    state_.anchorTerminationObserver = {};
    endAnchorWork();
    logInsert(reason == AnchorReleaseReason::user ? QStringLiteral("anchor_release")
                                                  : QStringLiteral("anchor_lost"),
              {{QStringLiteral("reason"), toRaw(reason)}});
    if (!notify)
        return;
    if (reason == AnchorReleaseReason::user)
        reportAnchorNotice(QCoreApplication::translate("FieldAnchoring", "Verankerung gelöst"), std::nullopt,
                           false);
    else if (reason != AnchorReleaseReason::signedOut)
        reportAnchorReleased();
}

void FieldAnchoring::endAnchorWork() {
    ++state_.webActionGeneration;
    if (state_.anchorTask)
        state_.anchorTask->cancelled = true;
    state_.anchorTask.reset();
    clearAnchorSteps();
}

void FieldAnchoring::clearAnchorSteps() {
    state_.pendingAnchorSteps = 0;
    state_.anchorStepWatch.reset();
    if (state_.anchorStepPoll)
        state_.anchorStepPoll->cancel();
    state_.anchorStepPoll.reset();
}

} // namespace zv
