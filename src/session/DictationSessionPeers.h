#pragma once
// The dictation session's peers, one small pure interface each. The session is created with one
// object of each (SessionWithoutOwner.h names the state of a session no owner has taken over yet),
// and its owner installs its own when it takes the session over (the session keeps each as a
// shared object). An implementation that forwards to an object which may go away holds it weakly
// and answers as each comment's "absent" says once it is gone. Every member is called on the main
// thread.

#include "diagnostics/TelemetryEvent.h"
#include "models/Notification.h"
#include "session/DictationResult.h"
#include "session/DictationSessionTypes.h"
#include "session/RescueDelivery.h"
#include "stream/LiveEpochLedger.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class DictationRecorder;

// The notices a dictation raises, the actions they offer, and the service's signs of life.
// Absent: a notice's title goes to the session's error line, no notice offers an action, and the
// signs of life go nowhere.
class SessionNotices {
public:
    virtual ~SessionNotices() = default;
    // Shows a notice; false when nobody shows notices.
    virtual bool post(const NotificationEvent& event) = 0;
    // A new dictation starts (its id, if any) and a dictation ended: their notices may go.
    virtual void dictationReset(const std::optional<QUuid>& id) = 0;
    virtual void dictationEnded(const std::optional<QUuid>& id) = 0;
    // The "Erneut versuchen" action: whether it is offered, and starting a new dictation (true
    // when one started).
    virtual bool canRetry() const = 0;
    virtual bool retry() = 0;
    // The "Neu starten" action: whether it is offered, and the program's restart once no
    // dictation runs (`done` gets whether it happens).
    virtual bool canRestart() const = 0;
    virtual void restart(std::function<void(bool)> done) = 0;
    // The "Live-Übersetzung öffnen" action: whether it is offered, and opening the settings.
    virtual bool canOpenTranslationSettings() const = 0;
    virtual void openTranslationSettings() = 0;
    // The speech service answered (connection notices may go), and it finished a dictation.
    virtual void speechResponding() = 0;
    virtual void serverFinished() = 0;
};

// What becomes of the recording of a dictation that failed. Absent: the offer of a kept recording
// goes nowhere.
class SessionResults {
public:
    virtual ~SessionResults() = default;
    // Where a recording kept after a failure goes; none for nowhere.
    virtual std::shared_ptr<KeptRecordingOffer> keptRecordingOffer() = 0;
};

// The end of a rescue that went on after its session let go: its outcome, reason, rescue failure
// and the delivered character count. Only the first report counts.
class RescueEndReport {
public:
    virtual ~RescueEndReport() = default;
    virtual void report(TelemetryEvent::DictationOutcome outcome,
                        std::optional<TelemetryEvent::TerminalReason> reason,
                        std::optional<TelemetryEvent::RescueFailure> failure,
                        std::optional<std::int64_t> chars) = 0;
};

// What a rescue that moves to the background asks of the session it rescues a dictation of.
class RescueHandover {
public:
    virtual ~RescueHandover() = default;
    // The session lets go of the dictation (it goes idle) and hands over the report of its end;
    // none once the session went, moved on to another dictation, or the end was recorded.
    virtual std::shared_ptr<RescueEndReport> letGo() = 0;
};

// The rescue of a dictation whose stream was lost. Absent: there is no rescue, and a detached
// stream goes unreported.
class SessionRescue {
public:
    using Rescued =
        std::function<void(std::optional<RescueResult>, std::optional<TelemetryEvent::RescueFailure>)>;

    virtual ~SessionRescue() = default;
    virtual bool available() const = 0;
    // Starts the rescue of the recorder's audio; none when it cannot start. `rescued` hears the
    // outcome within the rescue's budget; `handover` is asked once the rescue moved on without it.
    virtual std::shared_ptr<RescueDelivery> prepare(std::shared_ptr<DictationRecorder> recorder,
                                                    Rescued rescued,
                                                    std::shared_ptr<RescueHandover> handover) = 0;
    // The stream went on without the server's confirmation.
    virtual void streamDetached() = 0;
};

// A command probe whose decision is still pending. Withdrawn when the session stops waiting for
// it (its time ran out, or the dictation went on without it).
class PendingCommandDecision {
public:
    virtual ~PendingCommandDecision() = default;
    virtual void withdraw() = 0;
};

// What a dictation reports while it records. Absent: live segments and command probes are not
// taken, no barrier or epoch segment is taken over, and the live microphone and the closed
// capture go unreported.
class SessionLiveText {
public:
    virtual ~SessionLiveText() = default;
    // Whether final segments are taken one by one (direct dictation): the session emits each as
    // its `segmentFinal` signal.
    virtual bool takesFinalSegments() const = 0;
    virtual void speechProgress() = 0;
    // Whether spoken commands are decided while they are held.
    virtual bool takesCommandProbes() const = 0;
    // Decides a probed command; returns the decision while it is pending, none once it was given.
    virtual std::unique_ptr<PendingCommandDecision>
    commandProbe(const QString& l1, const QString& raw, qint64 cmdSeq,
                 std::function<void(bool consumed)> completion) = 0;
    // True when the manifest's command becomes a barrier that holds live text.
    virtual bool epochManifest(const QString& l1, const QString& raw, qint64 cmdSeq) = 0;
    virtual EpochTakeover epochCommit(const QString& text, std::optional<qint64> segIdx, bool fallback) = 0;
    // True when the fallback's barrier was taken over as a command.
    virtual bool epochFallbackBarrier(qint64 cmdSeq, const QString& l1, const QString& raw) = 0;
    virtual void microphoneLive() = 0;
    virtual void captureClosed() = 0;
};

// The signed-in account. Absent: an expired sign-in goes unreported.
class SessionAccount {
public:
    virtual ~SessionAccount() = default;
    virtual void authExpired() = 0;
};

} // namespace zv
