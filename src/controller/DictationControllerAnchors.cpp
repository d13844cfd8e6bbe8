// Anchoring a field: the commands that anchor, focus and release it, the move along with a field
// step, and every way an anchor ends. Also the record of delivered segments for a diagnostics run.

#include "controller/DictationController.h"

#include "diagnostics/DeviceTelemetry.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "fields/StartFieldReturn.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "session/DictationSession.h"

#include <QJsonArray>
#include <QUuid>

namespace zv {

namespace detail_DictationControllerAnchors {

const char kChrome[] = "com.google.Chrome";
const char kSafari[] = "com.apple.Safari";

void logInsert(const QString& event, const DiagFields& fields = {}) {
    ZVDiag::shared().log(DiagCategory::insert, event, fields);
}

QString refusalTitle(FieldAnchor::Refusal r) {
    return r == FieldAnchor::Refusal::unreadable ? QStringLiteral("Feld gerade nicht lesbar")
                                                 : QStringLiteral("Feld nicht verankerbar");
}

QString refusalDetail(FieldAnchor::Refusal r) {
    return r == FieldAnchor::Refusal::unreadable ? QStringLiteral("Verankern Sie es noch einmal.")
                                                 : QStringLiteral("Klicken Sie in ein Textfeld.");
}

bool sameWebTarget(const WebFieldAnchor& a, const WebFieldAnchor& b) {
    return a.connectionID == b.connectionID && a.run == b.run && a.token == b.token;
}

} // namespace detail_DictationControllerAnchors

QJsonObject DictationController::DiagUpload::toJson() const {
    QJsonArray list;
    for (const Seg& seg : segments) {
        QJsonObject o{{QStringLiteral("seg_idx"), qint64(seg.segIdx)},
                      {QStringLiteral("inserted"), seg.inserted}};
        if (seg.corrected)
            o.insert(QStringLiteral("corrected"), *seg.corrected);
        list.append(o);
    }
    return {{QStringLiteral("client_reference_id"), clientReferenceID}, {QStringLiteral("segments"), list}};
}

QString DictationController::toRaw(AnchorReleaseReason reason) {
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

FieldTextAccessor& DictationController::fx() {
    if (links().fieldAccess)
        return *links().fieldAccess;
    return *FieldTextAccessor::shared();
}

void DictationController::publishFieldAnchor(std::shared_ptr<FieldAnchor> anchor) {
    fieldAnchor_ = std::move(anchor);
    Q_EMIT fieldAnchorChanged();
}

void DictationController::setChromeExtensionState(std::optional<ChromeExtensionState> state) {
    if (chromeExtensionState_ == state)
        return;
    chromeExtensionState_ = state;
    Q_EMIT chromeExtensionStateChanged();
}

void DictationController::setSafariExtensionState(std::optional<SafariExtensionState> state) {
    if (safariExtensionState_ == state)
        return;
    safariExtensionState_ = state;
    Q_EMIT safariExtensionStateChanged();
}

std::uint64_t DictationController::inputEventCount() {
    InputState& input = fx().inputState();
    return input.keyDownCount() + input.mouseDownCount();
}

bool DictationController::isReadyForAnchorCommand() {
    const auto s = links().session.lock();
    return current_.enabled && s && s->phase() == DictationSession::Phase::idle && !deliveryInProgressNow() &&
           !pasteIsOpen() && !fieldNavigation && !anchorTask && pendingAnchorSteps == 0 &&
           !(seams().panels->ownPanelIsKey());
}

void DictationController::reportAnchorNotice(const QString& title, const std::optional<QString>& detail,
                                             bool failure) {
    if (failure)
        steps().refusals->playRefusalTone();
    // Labels of other applications' fields and pages are outside text: the notice shows them as
    // plain text, never as formatted text.
    NotificationEvent n = NotificationEvent::make(
        NotificationRootCause::fieldAnchor, NotificationSeverity::info, NotificationLifecycle::resolved,
        NotificationAutoDismiss{failure ? 6.0 : 3.0}, ZVIcon::info, title, detail);
    if (const auto s = links().session.lock())
        n.dictationID = s->currentDictationID();
    seams().notices->post(n);
}

void DictationController::reportAnchorReleased() {
    const auto s = links().session.lock();
    const bool idle = !s || s->phase() == DictationSession::Phase::idle;
    reportAnchorNotice(QStringLiteral("Verankerung gelöst"),
                       QStringLiteral("Das Feld ist nicht mehr verfügbar."), idle);
}

bool DictationController::anchorCommandAdmitted(
    const std::function<void(TelemetryEvent::DeviceRejection)>& reject) {
    using R = TelemetryEvent::DeviceRejection;
    if (!isReadyForAnchorCommand()) {
        if (reject)
            reject(R::busy);
        reportAnchorNotice(QStringLiteral("Erst nach dem Einfügen möglich"), std::nullopt, true);
        return false;
    }
    if (current_.needsAccessibility) {
        steps().refusals->reportAccessibilityMissing();
        if (reject)
            reject(R::noAx);
        return false;
    }
    return true;
}

void DictationController::toggleFieldAnchor() {
    toggleFieldAnchorFromDevice({});
}

void DictationController::toggleFieldAnchorFromDevice(
    std::function<void(TelemetryEvent::DeviceRejection)> reject) {
    if (!anchorCommandAdmitted(reject))
        return;
    const std::uint64_t count = inputEventCount();
    auto captured = FieldAnchor::capture(fx(), ownPanelIsKeyCheck());
    if (const auto* refusal = std::get_if<FieldAnchor::Refusal>(&captured)) {
        if (reject)
            reportAnchorRefusalForDevice(*refusal, reject);
        else
            reportAnchorRefusal(*refusal);
        return;
    }
    auto anchor = std::get<std::shared_ptr<FieldAnchor>>(captured);
    if (fieldAnchor_ && FieldAnchor::isSameField(*anchor, *fieldAnchor_)) {
        releaseFieldAnchor(AnchorReleaseReason::user, true);
        return;
    }
    commitFieldAnchor(anchor, true);
    anchorFocusedField(anchor, count);
}

void DictationController::reportAnchorRefusal(FieldAnchor::Refusal refusal) {
    using namespace detail_DictationControllerAnchors;
    logInsert(QStringLiteral("anchor_refused"), {{QStringLiteral("reason"), FieldAnchor::toRaw(refusal)}});
    reportAnchorNotice(refusalTitle(refusal), refusalDetail(refusal), true);
}

void DictationController::reportAnchorRefusalForDevice(
    FieldAnchor::Refusal refusal, const std::function<void(TelemetryEvent::DeviceRejection)>& reject) {
    reportAnchorRefusal(refusal);
    if (refusal == FieldAnchor::Refusal::ownSurface && reject)
        reject(TelemetryEvent::DeviceRejection::panel);
}

void DictationController::commitFieldAnchor(const std::shared_ptr<FieldAnchor>& anchor, bool log) {
    using namespace detail_DictationControllerAnchors;
    const auto previous = fieldAnchor_;
    if (!previous || previous != anchor)
        seams().editing->clearInsertStack();
    if (previous && previous != anchor && previous->web &&
        !(anchor->web && sameWebTarget(*anchor->web, *previous->web)))
        sendWebAnchorRelease(*previous->web);
    publishFieldAnchor(anchor);

    QObject::disconnect(anchorTerminationObserver);
    const std::int64_t pid = anchor->app().pid;
    anchorTerminationObserver = QObject::connect(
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

void DictationController::anchoredAppTerminated(std::int64_t pid) {
    if (fieldAnchor_ && fieldAnchor_->app().pid == pid)
        releaseFieldAnchor(AnchorReleaseReason::appEnded, true);
}

void DictationController::anchorFocusedField(const std::shared_ptr<FieldAnchor>& anchor,
                                             std::uint64_t count) {
    using namespace detail_DictationControllerAnchors;
    const QString title = QStringLiteral("Feld verankert: %1").arg(anchor->label());
    const QString bundle = anchor->app().bundleId;
    const bool safari = bundle == QLatin1String(kSafari);
    if (!safari && bundle != QLatin1String(kChrome)) {
        reportAnchorNotice(title, std::nullopt, false);
        return;
    }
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
        if (safari && safariExtensionState_ == SafariExtensionState::disabled && !safariExtensionHintShown) {
            safariExtensionHintShown = true;
            reportAnchorNotice(
                title,
                QStringLiteral("Damit Safari im Hintergrund bleibt, schalten Sie in Safari unter "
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
    ++webActionGeneration;
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    probeWebAnchorCandidates(std::move(candidates), token, safari, webActionGeneration, anchor, *snapshot,
                             title);
}

void DictationController::moveFieldAnchor(FieldNavigationOutcome outcome, int, std::optional<bool>,
                                          FieldNavigation& navigation) {
    using namespace detail_DictationControllerAnchors;
    if (!navigationAnchor || !fieldAnchor_ || fieldAnchor_ != navigationAnchor)
        return;
    if (outcome == FieldNavigationOutcome::pageChanged) {
        releaseFieldAnchor(AnchorReleaseReason::lost, true);
        return;
    }
    if (outcome != FieldNavigationOutcome::ok)
        return;
    auto moved = fieldAnchor_->retarget(navigation.current());
    if (moved) {
        commitFieldAnchor(moved, false);
        navigationAnchor = moved;
        logInsert(QStringLiteral("anchor_moved"));
        return;
    }
    logInsert(QStringLiteral("anchor_move_failed"));
    reportAnchorNotice(QStringLiteral("Neues Feld nicht verankerbar"),
                       QStringLiteral("Die Verankerung bleibt beim bisherigen Feld."), true);
}

void DictationController::focusFieldAnchorCommand() {
    focusFieldAnchorFromDevice({});
}

void DictationController::focusFieldAnchorFromDevice(
    std::function<void(TelemetryEvent::DeviceRejection)> reject) {
    if (!fieldAnchor_) {
        reportAnchorNotice(QStringLiteral("Kein Feld verankert"), std::nullopt, true);
        return;
    }
    if (!anchorCommandAdmitted(reject))
        return;
    if (fieldAnchor_->web) {
        focusAnchoredField(fieldAnchor_, *fieldAnchor_->web);
        return;
    }
    focusAXAnchorTaskStart(fieldAnchor_);
}

void DictationController::focusAXAnchorTaskStart(std::shared_ptr<FieldAnchor> anchor) {
    auto work = std::make_shared<AnchorWork>();
    if (anchorTask)
        anchorTask->cancelled = true;
    anchorTask = work;
    anchorTasks_.start(focusAXAnchorTask(work, std::move(anchor)));
}

Task<> DictationController::focusAXAnchorTask(std::shared_ptr<AnchorWork> work,
                                              std::shared_ptr<FieldAnchor> anchor) {
    std::function<bool()> always;
    const bool focused = co_await focusAXAnchor(work, anchor, always);
    if (work->cancelled)
        co_return;
    anchorTask.reset();
    if (focused) {
        runPendingAnchorSteps();
        co_return;
    }
    if (fieldAnchor_ == anchor)
        reportAnchorNotice(QStringLiteral("Verankertes Feld nicht erreichbar"), std::nullopt, true);
    clearAnchorSteps();
}

Task<bool> DictationController::focusAXAnchor(std::shared_ptr<AnchorWork> work,
                                              std::shared_ptr<FieldAnchor> anchor,
                                              std::function<bool()> stillValid) {
    using namespace detail_DictationControllerAnchors;
    const auto confirmed = anchor->confirmFocus();
    if (confirmed && confirmed->kind == FocusConfirmation::Kind::focused)
        co_return true;
    anchor->check();
    if (anchor->invalidation()->latched()) {
        if (fieldAnchor_ == anchor)
            releaseFieldAnchor(AnchorReleaseReason::lost, true);
        co_return false;
    }
    if (stillValid && !stillValid())
        co_return false;
    auto back = StartFieldReturn::fromAnchor(fx(), anchor->app(), anchor->field(), anchor->page(),
                                             anchor->invalidation(), std::nullopt, stillValid);
    back->ownPanelIsKey = ownPanelIsKeyCheck();
    const bool ok = co_await back->perform(false);
    logInsert(ok ? QStringLiteral("anchor_focus") : QStringLiteral("anchor_focus_failed"),
              {{QStringLiteral("check"), zv::toRaw(back->lastCheck())}});
    if (ok)
        co_return !work->cancelled;
    if (anchor->invalidation()->latched() && fieldAnchor_ == anchor)
        releaseFieldAnchor(AnchorReleaseReason::lost, true);
    co_return false;
}

void DictationController::releaseFieldAnchor(AnchorReleaseReason reason, bool notify) {
    using namespace detail_DictationControllerAnchors;
    if (!fieldAnchor_)
        return;
    if (const auto web = fieldAnchor_->web) {
        if (reason == AnchorReleaseReason::user && isWebAnchorInDelivery(*web)) {
            const bool queued = std::any_of(deferredWebReleases.begin(), deferredWebReleases.end(),
                                            [&](const WebFieldAnchor& w) { return sameWebTarget(w, *web); });
            if (!queued)
                deferredWebReleases.push_back(*web);
        } else {
            sendWebAnchorRelease(*web);
        }
        logInsert(QStringLiteral("web_anchor_lost"), {{QStringLiteral("reason"), toRaw(reason)}});
    }
    publishFieldAnchor(nullptr);
    navigationAnchor.reset();
    QObject::disconnect(anchorTerminationObserver);
    anchorTerminationObserver = {};
    endAnchorWork();
    logInsert(reason == AnchorReleaseReason::user ? QStringLiteral("anchor_release")
                                                  : QStringLiteral("anchor_lost"),
              {{QStringLiteral("reason"), toRaw(reason)}});
    if (!notify)
        return;
    if (reason == AnchorReleaseReason::user)
        reportAnchorNotice(QStringLiteral("Verankerung gelöst"), std::nullopt, false);
    else if (reason != AnchorReleaseReason::signedOut)
        reportAnchorReleased();
}

void DictationController::endAnchorWork() {
    ++webActionGeneration;
    if (anchorTask)
        anchorTask->cancelled = true;
    anchorTask.reset();
    clearAnchorSteps();
}

void DictationController::clearAnchorSteps() {
    pendingAnchorSteps = 0;
    anchorStepWatch.reset();
    if (anchorStepPoll)
        anchorStepPoll->cancel();
    anchorStepPoll.reset();
}

} // namespace zv
