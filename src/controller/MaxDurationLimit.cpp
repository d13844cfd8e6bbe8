// The end of a dictation at its maximum duration, and the warning before it.

#include "controller/MaxDurationLimit.h"

#include "controller/ControllerSteps.h"
#include "controller/DictationAdmission.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "models/Notification.h"
#include "session/DictationSession.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace zv {

namespace detail_MaxDurationLimit {

// How long one dictation may record, and how long before the end the user is warned.
constexpr int kMaxDictationSeconds = 300;
constexpr int kMaxDurationWarningLead = 60;

// The timers' blocks touch the controller's state: anything but the main thread is a programming
// error.
void requireMainThread(const char* file, int line) {
    if (!MainQueue::instance().isCurrent())
        qFatal("%s:%d: maximum-duration timer fired off the main thread", file, line);
}

NotificationEvent maxDurationNotice(const std::optional<QUuid>& dictationID, const QString& title,
                                    NotificationSeverity severity) {
    NotificationEvent notice = NotificationEvent::make(NotificationRootCause::maxDurationReached, severity,
                                                       NotificationLifecycle::resolved,
                                                       NotificationAutoDismiss{5.0}, ZVIcon::info, title);
    notice.dictationID = dictationID;
    notice.historyTarget = NotificationHistoryTarget::selectiveList;
    return notice;
}

QString tr(const char* text) {
    return QCoreApplication::translate("zv::DictationController", text);
}

} // namespace detail_MaxDurationLimit

MaxDurationLimit::MaxDurationLimit(const ControllerContext& context, CurrentDictation& current,
                                   StartSteps& start)
    : ControllerPart(context, current), start_(start) {}

MaxDurationLimit::~MaxDurationLimit() {
    invalidate();
}

void MaxDurationLimit::invalidate() {
    for (auto* timer : {&state_.endTimer, &state_.warnTimer}) {
        if (*timer)
            (*timer)->cancel();
        timer->reset();
    }
}

void MaxDurationLimit::start() {
    using namespace detail_MaxDurationLimit;
    invalidate();
    // A dictation whose stream was detached keeps the deadline its first arming fixed.
    const auto s = session();
    if (state_.detachedDeadline || (s && s->isStreamDetached())) {
        armDetached();
        return;
    }
    QPointer<MaxDurationLimit> self(this);
    state_.endTimer =
        Scheduler::current().after(MainQueue::instance(), std::chrono::seconds(kMaxDictationSeconds), [self] {
            requireMainThread(__FILE__, __LINE__);
            if (self)
                self->endAtLimit(kMaxDictationSeconds);
        });
    state_.warnTimer = Scheduler::current().after(
        MainQueue::instance(), std::chrono::seconds(kMaxDictationSeconds - kMaxDurationWarningLead), [self] {
            requireMainThread(__FILE__, __LINE__);
            if (self)
                self->warnBeforeLimit();
        });
}

void MaxDurationLimit::armDetached() {
    using namespace detail_MaxDurationLimit;
    if (state_.endTimer)
        return;
    const WallTime now = Scheduler::current().wallNow();
    const auto& startedAt = run().recordingStartedAt;
    const double elapsed = startedAt ? std::chrono::duration<double>(now - *startedAt).count() : 0.0;
    if (!state_.detachedDeadline)
        state_.detachedDeadline =
            now + std::chrono::duration_cast<WallTime::duration>(
                      std::chrono::duration<double>(std::max(double(kMaxDictationSeconds) - elapsed, 0.0)));
    const Duration wait =
        std::max(Duration::zero(), std::chrono::duration_cast<Duration>(*state_.detachedDeadline - now));
    QPointer<MaxDurationLimit> self(this);
    state_.endTimer = Scheduler::current().after(MainQueue::instance(), wait, [self] {
        requireMainThread(__FILE__, __LINE__);
        if (self)
            self->endAtLimit(kMaxDictationSeconds);
    });
}

void MaxDurationLimit::endAtLimit(int limitSeconds) {
    using namespace detail_MaxDurationLimit;
    state_.endTimer.reset();
    const auto s = session();
    if (!s)
        return;
    if (s->phase() != DictationSession::Phase::recording && !DictationAdmission::captureUnderway(s))
        return;
    const std::optional<QUuid> dictationID = s->currentDictationID();
    start_.stop([s] { s->stop(); });
    seams().notices.post(maxDurationNotice(
        dictationID,
        QCoreApplication::translate("zv::DictationController", "Diktat nach %1 Minuten beendet")
            .arg(limitSeconds / 60),
        NotificationSeverity::info));
}

void MaxDurationLimit::warnBeforeLimit() {
    using namespace detail_MaxDurationLimit;
    state_.warnTimer.reset();
    const auto s = session();
    if (!s || s->phase() != DictationSession::Phase::recording)
        return;
    seams().notices.post(maxDurationNotice(
        s->currentDictationID(),
        QCoreApplication::translate("zv::DictationController", "Noch eine Minute Diktatzeit"),
        NotificationSeverity::info));
}

} // namespace zv
