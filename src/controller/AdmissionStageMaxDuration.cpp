// The end of a dictation at its maximum duration, and the warning before it.

#include "controller/AdmissionStage.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "models/Notification.h"
#include "session/DictationSession.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace zv {

namespace detail_AdmissionStageMaxDuration {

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
    return QCoreApplication::translate("zv::DictationPipeline", text);
}

} // namespace detail_AdmissionStageMaxDuration

void AdmissionStage::invalidateMaxDuration() {
    for (auto* timer : {&state_.maxDuration.endTimer, &state_.maxDuration.warnTimer}) {
        if (*timer)
            (*timer)->cancel();
        timer->reset();
    }
}

void AdmissionStage::armMaxDuration() {
    using namespace detail_AdmissionStageMaxDuration;
    invalidateMaxDuration();
    // A dictation whose stream was detached keeps the deadline its first arming fixed.
    DictationSession& s = session();
    if (state_.maxDuration.detachedDeadline || (s.isStreamDetached())) {
        armMaxDurationDetached();
        return;
    }
    QPointer<AdmissionStage> self(this);
    state_.maxDuration.endTimer =
        Scheduler::current().after(MainQueue::instance(), std::chrono::seconds(kMaxDictationSeconds), [self] {
            requireMainThread(__FILE__, __LINE__);
            if (self)
                self->endAtLimit(kMaxDictationSeconds);
        });
    state_.maxDuration.warnTimer = Scheduler::current().after(
        MainQueue::instance(), std::chrono::seconds(kMaxDictationSeconds - kMaxDurationWarningLead), [self] {
            requireMainThread(__FILE__, __LINE__);
            if (self)
                self->warnBeforeLimit();
        });
}

void AdmissionStage::armMaxDurationDetached() {
    using namespace detail_AdmissionStageMaxDuration;
    if (state_.maxDuration.endTimer)
        return;
    const WallTime now = Scheduler::current().wallNow();
    const auto& startedAt = run().recordingStartedAt;
    const double elapsed = startedAt ? std::chrono::duration<double>(now - *startedAt).count() : 0.0;
    if (!state_.maxDuration.detachedDeadline)
        state_.maxDuration.detachedDeadline =
            now + std::chrono::duration_cast<WallTime::duration>(
                      std::chrono::duration<double>(std::max(double(kMaxDictationSeconds) - elapsed, 0.0)));
    const Duration wait = std::max(
        Duration::zero(), std::chrono::duration_cast<Duration>(*state_.maxDuration.detachedDeadline - now));
    QPointer<AdmissionStage> self(this);
    state_.maxDuration.endTimer = Scheduler::current().after(MainQueue::instance(), wait, [self] {
        requireMainThread(__FILE__, __LINE__);
        if (self)
            self->endAtLimit(kMaxDictationSeconds);
    });
}

void AdmissionStage::endAtLimit(int limitSeconds) {
    using namespace detail_AdmissionStageMaxDuration;
    state_.maxDuration.endTimer.reset();
    DictationSession& s = session();
    if (context().published().phase() != DictationSession::Phase::recording &&
        !AdmissionStage::captureUnderway(s))
        return;
    const std::optional<QUuid> dictationID = current().dictationID();
    stop([&s] { s.stop(); });
    seams().notices.post(maxDurationNotice(
        dictationID,
        QCoreApplication::translate("zv::DictationPipeline", "Diktat nach %1 Minuten beendet")
            .arg(limitSeconds / 60),
        NotificationSeverity::info));
}

void AdmissionStage::warnBeforeLimit() {
    using namespace detail_AdmissionStageMaxDuration;
    state_.maxDuration.warnTimer.reset();
    if (context().published().phase() != DictationSession::Phase::recording)
        return;
    seams().notices.post(
        maxDurationNotice(current().dictationID(),
                          QCoreApplication::translate("zv::DictationPipeline", "Noch eine Minute Diktatzeit"),
                          NotificationSeverity::info));
}

} // namespace zv
