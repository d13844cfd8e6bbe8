// Telling the user why a dictation gave no usable text (no sound, too short, too quiet, nothing
// recognised), and the restart that waits until no dictation or delivery is in flight.

#include "controller/CaptureProblems.h"

#include "audio/AudioInputDevices.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "history/HistoryStore.h"
#include "session/DictationSession.h"

#include <QCoreApplication>
#include <QPointer>

namespace zv {

namespace detail_CaptureProblems {

constexpr auto kRelaunchWait = std::chrono::seconds(20);
constexpr auto kRelaunchPoll = std::chrono::milliseconds(200);

QString tr(const char* text) {
    return QCoreApplication::translate("DictationPipeline", text);
}

} // namespace detail_CaptureProblems

CaptureProblems::CaptureProblems(const ControllerContext& context, DictationRuns& runs)
    : ControllerPart(context, runs) {}

void CaptureProblems::report(CaptureNoticePolicy::Notice kind) {
    using namespace detail_CaptureProblems;
    using Notice = CaptureNoticePolicy::Notice;
    QPointer<CaptureProblems> self(this);
    std::vector<NotificationAction> actions;
    if (kind == Notice::stillNoAudio) {
        actions.push_back(
            NotificationAction::make(NotificationAction::Kind::retry, NotificationAction::Style::primary,
                                     QCoreApplication::translate("DictationPipeline", "Neu starten"),
                                     [self](std::function<void(bool)> done) {
                                         if (!self)
                                             return done(false);
                                         self->relaunchWhenIdle(std::move(done));
                                     }));
    } else if (kind == Notice::barelyHeard && seams().navigation.showsMicrophoneSettings()) {
        actions.push_back(NotificationAction::make(
            NotificationAction::Kind::openSettings, NotificationAction::Style::primary,
            QCoreApplication::translate("DictationPipeline", "Mikrofon wählen"),
            NotificationAction::performingVoid([self] {
                if (self)
                    self->seams().navigation.showMicrophoneSettings();
            })));
    }
    const std::optional<QString> microphone =
        kind == Notice::barelyHeard ? microphoneName() : std::optional<QString>();

    Q_EMIT refused();

    NotificationRootCause cause = NotificationRootCause::noSpeechDetected;
    switch (kind) {
    case Notice::noText:
        cause = NotificationRootCause::noSpeechDetected;
        break;
    case Notice::noAudio:
    case Notice::stillNoAudio:
        cause = NotificationRootCause::audioSignalMissing;
        break;
    case Notice::tooShort:
        cause = NotificationRootCause::recordingTooShort;
        break;
    case Notice::barelyHeard:
        cause = NotificationRootCause::microphoneQuiet;
        break;
    }
    const bool warning = kind == Notice::stillNoAudio;
    NotificationEvent e = NotificationEvent::make(
        cause, warning ? NotificationSeverity::warning : NotificationSeverity::info,
        NotificationLifecycle::resolved, NotificationAutoDismiss{kind == Notice::barelyHeard ? 10.0 : 6.0},
        warning ? ZVIcon::warn : ZVIcon::info, CaptureNoticePolicy::title(kind),
        CaptureNoticePolicy::hint(kind, current().record().startToneAudible, microphone));
    e.dictationID = current().dictationID();
    e.actions = std::move(actions);
    seams().notices.post(e);
}

std::optional<QString> CaptureProblems::microphoneName() const {
    const std::optional<QString> uid = current().record().inputDeviceUID
                                           ? current().record().inputDeviceUID
                                           : collaborators().audioInputs.defaultInputUID();
    if (!uid)
        return std::nullopt;
    const std::vector<AudioInputDevice> devices = collaborators().audioInputs.inputDevices();
    for (const AudioInputDevice& device : devices)
        if (device.uid == *uid)
            return AudioInputDevices::label(device, devices);
    return std::nullopt;
}

void CaptureProblems::relaunchWhenIdle(Answer done) {
    const Duration deadline =
        Scheduler::current().clock().continuous() + detail_CaptureProblems::kRelaunchWait;
    relaunchPoll(deadline, std::move(done));
}

void CaptureProblems::relaunchPoll(Duration deadline, Answer done) {
    using namespace detail_CaptureProblems;
    if (context().published().phase() != DictationSession::Phase::idle)
        return done(false);
    const bool busy = status().workInFlight() || history().hasPendingWork();
    if (!busy)
        return done(seams().frontApp.relaunchApp());
    if (Scheduler::current().clock().continuous() >= deadline)
        return done(false);
    QPointer<CaptureProblems> self(this);
    Scheduler::current().after(
        MainQueue::instance(), kRelaunchPoll,
        [self, deadline, done] {
            // Going away cancels the wait.
            if (!self)
                return done(false);
            self->relaunchPoll(deadline, done);
        },
        TimeBase::Continuous);
}

} // namespace zv
