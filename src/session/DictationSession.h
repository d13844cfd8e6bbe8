#pragma once
// One dictation at a time: the microphone capture, the speech stream and the recording of it, the
// text that comes back, and every way a dictation ends (stop, cancel, failure, rescue). The owner
// (the dictation pipeline) registers its peers once, starts and stops dictations here, and
// hears each end as `finished` with everything known of it (and, live, each final segment as
// `segmentFinal`).
//
// Threads: everything runs on the main thread except the frame path, which runs on the capture
// engine's audio thread and touches only the locked cells, the stream client's send entry and the
// recorder's write entry. Callbacks of the client and the engine hop to the main thread with a
// weak reference and are dropped there when they belong to an older connection or capture.
// Every timer is a Scheduler::current() timer on the main queue.

#include "audio/CaptureFailure.h"
#include "audio/DictationRecorderFiles.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Cancellable.h"
#include "models/AudioInput.h"
#include "models/Notification.h"
#include "session/DictationResult.h"
#include "session/DictationSessionPeers.h"
#include "session/DictationSessionTypes.h"
#include "session/RescueDelivery.h"
#include "session/SessionDiagnostics.h"
#include "session/SessionSurroundings.h"
#include "stream/DictationConfig.h"
#include "stream/LiveEpochLedger.h"
#include "stream/OpusUplinkEncoder.h"
#include "stream/StreamMessage.h"
#include "text/TextSeamRules.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace zv {

class AudioFiles;
class CaptureEngine;
class DictationRecorder;
class DispatchQueue;
class HeldRecordings;
class SideRecording;
class StreamingClient;
struct CaptureError;
namespace test {
struct SessionProbe;
}

class DictationSession : public QObject, public std::enable_shared_from_this<DictationSession> {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewTextChanged)
    // Raised by one with every result, also one equal to the last: what counts results follows
    // this, not the last result, which notifies only when the text changes.
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultCountChanged)
    Q_PROPERTY(bool micLive READ micLive NOTIFY micLiveChanged)
    Q_PROPERTY(bool micSilent READ micSilent NOTIFY micSilentChanged)
    Q_PROPERTY(bool streamDetached READ streamDetached NOTIFY streamDetachedChanged)

public:
    enum class Phase { idle, connecting, recording, finalizing, refining, assisting, cancelling, rescuing };
    Q_ENUM(Phase)
    static QString phaseName(Phase phase);

    enum class RescueStage { connecting, recording, finalizing };

    using Stage = TelemetryEvent::DictationStage;
    using Reason = TelemetryEvent::TerminalReason;
    using Outcome = TelemetryEvent::DictationOutcome;

    // A command probe holding stream messages back until the owner decided.
    struct ProbeHold {
        qint64 cmdSeq = 0;
        qsizetype rawCount = 0;
        qsizetype targetCount = 0;
        std::unique_ptr<PendingCommandDecision> pending;
        bool invalidated = false;
    };

    struct Dependencies {
        std::shared_ptr<CaptureEngine> engine;
        QUrl streamUrl;
        std::shared_ptr<DispatchQueue> recordingQueue;
        std::shared_ptr<AudioFiles> audioFiles;
        // Where a recording whose file could not be written whole is kept until it can be.
        std::shared_ptr<HeldRecordings> heldRecordings;
        std::shared_ptr<const OpusCodecSource> opusCodecs = std::make_shared<LibopusCodecSource>();
        // What blocks the microphone and its settings; only a replaced program file when none.
        std::shared_ptr<SessionMicrophone> microphone;
        // The shared diagnostic log when none.
        std::shared_ptr<SessionDiagnostics> diagnostics;
    };

    using RescuedCallback = SessionRescue::Rescued;

    // The peers the session starts with, every one required; its owner replaces them with its own
    // when it takes the session over. Where the recordings go stays for the session's life (the
    // object outlives the session).
    struct Peers {
        Peers(std::shared_ptr<SessionNotices> notices, std::shared_ptr<SessionResults> results,
              std::shared_ptr<SessionRescue> rescue, std::shared_ptr<SessionLiveText> liveText,
              std::shared_ptr<SessionAccount> account, DictationRecordingFiles& recordings)
            : notices(std::move(notices)), results(std::move(results)), rescue(std::move(rescue)),
              liveText(std::move(liveText)), account(std::move(account)), recordings(recordings) {}
        std::shared_ptr<SessionNotices> notices;
        std::shared_ptr<SessionResults> results;
        std::shared_ptr<SessionRescue> rescue;
        std::shared_ptr<SessionLiveText> liveText;
        std::shared_ptr<SessionAccount> account;
        DictationRecordingFiles& recordings;
    };

    static std::shared_ptr<DictationSession> create(Dependencies dependencies, Peers peers);
    ~DictationSession() override;

    // --- the owner's peers (DictationSessionPeers.h): each replaces the one the session had; never
    // none ---
    void setNotices(std::shared_ptr<SessionNotices> peer);
    void setResults(std::shared_ptr<SessionResults> peer);
    void setRescue(std::shared_ptr<SessionRescue> peer);
    void setLiveText(std::shared_ptr<SessionLiveText> peer);
    void setAccount(std::shared_ptr<SessionAccount> peer);
    // The peers as shared objects.
    const std::shared_ptr<SessionResults>& resultsPeer() const { return results_; }
    SessionNotices& notices() const { return *notices_; }
    SessionResults& results() const { return *results_; }
    SessionRescue& rescue() const { return *rescue_; }
    SessionLiveText& liveText() const { return *liveText_; }
    SessionAccount& account() const { return *account_; }

    // --- set by the owner ---
    void setRawDumpEnabled(bool enabled) { rawDumpEnabled_ = enabled; }
    // Live translation paused by the vertical hold (the pill and the recorder show it).
    void setTranslationPaused(bool paused) { translationPaused_ = paused; }
    bool translationPaused() const { return translationPaused_; }
    // The anchored field's label the pill shows; none without an anchor.
    void setAnchorLabel(std::optional<QString> label) { anchorLabel_ = std::move(label); }
    const std::optional<QString>& anchorLabel() const { return anchorLabel_; }
    // Capture failures other than a refused permission raise no notice (an agent capture).
    void setAufnahmeFehlerLeise(bool quiet) { aufnahmeFehlerLeise_ = quiet; }
    // The dictation is a question to the assistant (its end counts as one).
    void markAssistantQuestion() { assistantQuestion_ = true; }
    // Where the assistant's question starts in the committed text of an epoch dictation.
    void setEpochAssistantSuffixStart(std::optional<qsizetype> start) { epochAssistantSuffixStart_ = start; }
    void setErkennungAusgeblendet(bool blanked);

    // --- operations ---
    struct StartRequest {
        QString token;
        DictationConfig config;
        std::optional<QString> inputDevice;
        bool record = true;
        std::optional<std::int64_t> userId;
        bool direct = false;
        std::optional<Duration> toneEndUptime;
        // Other audio is to go quiet as the capture starts, or at the end of the start tone when
        // the capture overlaps it (`otherAudioSilenceDue`).
        bool silenceOtherAudio = false;
        bool captureDuringTone = false;
        bool measured = true;
        QString sourceDictationId;
        std::optional<TelemetryEvent::DeviceTrigger> deviceTrigger;
    };
    void start(StartRequest request);
    void yieldRescueForNewDictation();
    void stop();
    bool isStopDuringStart() const;
    // Other audio is still to be silenced at the end of the start tone: the capture overlapping
    // the tone has its input muted until then.
    bool hasDeferredMute() const { return deferredMuteWork_.has_value(); }
    std::optional<double> liveSecondsBeforeEarlyStop() const;
    void cancel(TelemetryEvent::AbortSource source, bool keepRecording);
    // Cancels, keeping a measured dictation's recording for `offer` when its capture heard
    // something.
    void cancelKeepingRecording(TelemetryEvent::AbortSource source,
                                std::shared_ptr<KeptRecordingOffer> offer);
    void salvageText(const QString& text);
    bool isStreamDetached() const { return detachedAt_.has_value(); }
    bool stopDetachedWhileConnecting();
    // Cuts the tail after a stop short (a second press, the end of an agent capture).
    void cutTailShort();
    void resolveEpochBarrier(qint64 cmdSeq, bool consume);
    // The owner took a live segment over as a command: it counts as a first result, and its
    // ledger entry is being executed.
    void markFirstResultSeen() { firstResultSeen_ = true; }
    void setEpochSegmentState(qint64 cmdSeq, LiveEpochLedger::SegmentState state);
    // What the capture engine heard (no data when the capture never started).
    CaptureEvidence::Signal captureSignal() const;
    std::optional<double> speechLevelDb() const;
    // The next frame the capture hands on after this call is announced once (`nextFrameArrived`);
    // a new request replaces one whose frame is still on its way, and `false` drops it.
    void askForNextFrame(bool wanted);
    bool hadLiveAudioWithin(double seconds) const;
    // Why the microphone cannot work at all (a replaced program file, a denied microphone), as
    // the session's microphone answers it; none when it can.
    std::optional<CaptureFailure> captureBlocker() const;

    // --- queries ---
    Phase phase() const { return phase_; }
    void setPhase(Phase phase);
    Phase effectivePhase() const;
    QString previewText() const { return previewText_; }
    void setPreviewText(const QString& text);
    const std::optional<QString>& lastResult() const { return lastResult_; }
    int resultCount() const { return resultCount_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& noticeMessage() const { return noticeMessage_; }
    // The recorder panel's error and notice lines; the controller writes them too.
    void setErrorMessage(std::optional<QString> text);
    void setNoticeMessage(std::optional<QString> text);
    bool micLive() const { return micLive_; }
    bool micSilent() const { return micSilent_; }
    bool streamDetached() const { return streamDetached_; }
    LevelMeter& levelMeter() { return levelMeter_; }
    QString rawFinalText() const;
    std::optional<CaptureTimings> captureTimings() const;
    std::optional<LiveEndAnchors> makeLiveEndAnchors() const;
    bool canRescue(RescueStage stage) const;
    const std::optional<QUuid>& currentDictationID() const { return currentDictationID_; }
    // The running or last dictation's capture file; none once it was handed over for an offer.
    std::optional<QString> lastAudioTempURL() const {
        return recording_->handedOver ? std::nullopt : lastAudioTempURL_;
    }
    // The level fields of the last capture (the microphone and its levels); none before one ran.
    std::optional<DiagFields> lastLevelFields() const;
    const QString& rescueSalvageText() const { return rescueSalvageText_; }
    bool translationActive() const { return translationActive_; }
    const std::optional<QString>& translationTargetLanguage() const { return translationTargetLanguage_; }
    const QString& sourceDictationId() const { return sourceDictationId_; }
    bool lastMultilingualDetected() const { return lastMultilingualDetected_; }
    int pendingRecordingClosures() const { return *recordingClosures_; }
    // The tail after a stop still listens for the last words.
    bool hasRunningTail() const { return tailTask_.has_value(); }
    // The running rescue gave way to a new dictation (it goes on in the background).
    bool rescueDeferredForNewDictation() const { return rescueDeferredForNewDictation_; }
    bool epochModeActive() const { return epochModeActive_; }
    const std::optional<LiveEpochLedger>& epochLedger() const { return epochLedger_; }
    const QString& committedText() const { return committed_; }
    TailOutcome tailOutcome() const { return tailOutcome_; }
    std::optional<Duration> detachedDeadline() const { return detachedDeadline_; }
    std::optional<double> detachedAudioSeconds() const { return detachedAudioSeconds_; }
    // When the recognised text grew during this dictation (uptime seconds, in order).
    const std::vector<double>& speechProgressTimes() const { return speechProgressTimes_; }
    std::int64_t emittedAudioBytes() const;
    void setDetachedDelivery(std::optional<TelemetryEvent::DetachedDelivery> delivery);

    // --- terminal telemetry ---
    void emitTerminalTelemetry(Outcome outcome, std::optional<Reason> reason,
                               TelemetryEvent::DictationKind kind = TelemetryEvent::DictationKind::dictation,
                               std::optional<TelemetryEvent::Degradation> degraded = std::nullopt,
                               std::optional<std::int64_t> serverCode = std::nullopt,
                               std::optional<TelemetryEvent::DeliveryDetail> delivery = std::nullopt,
                               std::optional<TelemetryEvent::RescueFailure> rescue = std::nullopt,
                               std::optional<TelemetryEvent::AbortSource> abort = std::nullopt);

    // Text cleaning of the engine's live text (also used for previews and salvage).
    QString cleanEngineText(const QString& text) const;
    // The text the dictation would deliver now, for a rescue request.
    QString currentSalvageText() const;

Q_SIGNALS:
    // The dictation's text as it was heard and what is known of it, once, before the session goes
    // idle; what becomes of the text (its clean-up, an answer) is its receiver's, and nobody needs
    // to ask the session about it afterwards.
    void finished(const zv::DictationResult& result);
    // A final segment of a live dictation whose segments are taken one by one.
    void segmentFinal(const zv::DictationSegment& segment);
    // A dictation starts: a reply being read aloud stops, the recording displaces it.
    void readAloudDisplaced();
    // Other audio is to go quiet now: the capture starts, or the start tone it overlapped ended.
    void otherAudioSilenceDue();
    // The frame asked for with askForNextFrame arrived.
    void nextFrameArrived();
    // The capture of a running recording failed; the stream finishes with what it heard.
    void recordingCaptureFailed();
    void phaseChanged();
    void previewTextChanged();
    void lastResultChanged();
    void resultCountChanged();
    void errorMessageChanged();
    void noticeMessageChanged();
    void micLiveChanged();
    void micSilentChanged();
    void streamDetachedChanged();

private:
    // Tests set the published state the views read.
    friend struct test::SessionProbe;
    DictationSession(Dependencies dependencies, DictationRecordingFiles& recordings);
    void wire();
    std::weak_ptr<DictationSession> weak() { return weak_from_this(); }

    // timers on the main queue
    Cancellable after(Duration delay, std::function<void(DictationSession&)> job,
                      TimeBase base = TimeBase::Uptime);
    Duration uptime() const;
    WallTime now() const;
    double uptimeSeconds() const;

    // phases and published state
    void changePhase(Phase phase);
    void phaseDidSet();
    void setLastResult(std::optional<QString> text);
    // A dictation's result: the last result, and one more in the count.
    void publishResult(const QString& text);
    void setMicLive(bool live);
    void setMicSilent(bool silent);
    void setStreamDetached(bool detached);
    void raiseStage(Stage atMost, Stage to);
    void log(DiagCategory category, const QString& event, const DiagFields& fields = {}) const;
    void count(TelemetryCounter counter) const;
    void present(const NotificationEvent& event);
    std::optional<NotificationAction> retryAction();
    std::optional<NotificationAction> restartAction();
    std::optional<NotificationAction> translationSettingsAction();
    NotificationEvent streamNotice(NotificationRootCause cause, NotificationSeverity severity,
                                   const QString& title, std::optional<QString> detail,
                                   std::optional<NotificationAction> action) const;

    // recorder
    std::shared_ptr<DictationRecorder> recorder() const;
    void setRecorder(std::shared_ptr<DictationRecorder> recorder);
    void closeRawDump();

    // start and capture start
    void startCapture(std::optional<QString> device, std::optional<Duration> toneEnd, bool silenceOthers,
                      bool overlapAllowed);
    void startCaptureNow(bool silenceOthers, bool duringTone, QUuid id, const QString& order,
                         std::optional<Duration> toneEnd, std::optional<QString> device);
    void handleEngineStart(QUuid id, bool ok, std::optional<CaptureError> error);
    void runDeferredMute(QUuid id, Duration toneEnd);

    // messages
    void receiveMessage(const StreamMessage& message, int generation);
    void handleStreamMessage(const StreamMessage& message);
    void handleTextMessage(const StreamMessage& message);
    void appendCommitted(const QString& text);
    void markResponded();
    void serverFinished();

    // epoch mode and probes
    void handleEpochAnnouncement(const StreamMessage& message);
    void handleEpochProbe(const StreamMessage& message);
    void handleEpochFrame(const StreamMessage& message);
    bool epochCommit(const StreamMessage& message);
    void abortEpochMode();
    void handleCommandProbe(const StreamMessage& message);
    void releaseProbeHold(const std::shared_ptr<ProbeHold>& hold, bool consumed);
    void dropProbeHold();
    void interruptProbeHolds();
    void epochEndFlush();

    // connection events
    void handleConfigSent(int generation);
    void handleStreamClosed(int code);
    void handleTransportError();
    void handleUplinkFailure();
    void retryConnect();
    void cancelConnectTimers();
    void armConnectWatchdog();
    void connectWatchdogFired();

    // tail and final text
    void startTail();
    void tailStep(std::int64_t epoch);
    void finishTail(std::int64_t epoch);
    void cancelTail();
    void acceptFinalText();
    // The record of the dictation's end with `text`, as the session knows it now.
    DictationResult makeResult(DictationResult::Kind kind, const QString& text) const;
    void reportEmptyResult();

    // loss, rescue, failure
    void connectionLost(Reason reason, const QString& message, std::optional<std::int64_t> serverCode);
    void rescueResultArrived(std::optional<RescueResult> result,
                             std::optional<TelemetryEvent::RescueFailure> failure,
                             std::optional<std::int64_t> serverCode);
    void acceptRescuedResult(const RescueResult& result);
    void endRescueFailed(std::optional<std::int64_t> serverCode,
                         std::optional<TelemetryEvent::RescueFailure> failure);
    // Lets go of a rescue that moved on without the session; the report of its end, if any.
    std::shared_ptr<RescueEndReport> endRescueWithoutText();
    // A rescue's hold on the dictation it rescues: holds the session weakly and lets go only while
    // it still rescues that dictation.
    class RescueLetGo final : public RescueHandover {
    public:
        RescueLetGo(std::weak_ptr<DictationSession> session, std::optional<QUuid> dictationID)
            : session_(std::move(session)), dictationID_(std::move(dictationID)) {}
        std::shared_ptr<RescueEndReport> letGo() override {
            auto self = session_.lock();
            if (!self || self->currentDictationID_ != dictationID_)
                return nullptr;
            return self->endRescueWithoutText();
        }

    private:
        std::weak_ptr<DictationSession> session_;
        std::optional<QUuid> dictationID_;
    };
    void scheduleRescueBackgrounding(double remainingSeconds);
    void armFinalizeWatch();
    void disarmFinalizeWatch();
    void finalizeWatchTick(Duration armedAt, Duration budget);
    void finalizeWatchExpired(const QString& reason, Duration armedAt);
    void expireOverdueFinalizeWatch();
    void failStream(const NotificationEvent& notice, const QString& message, Reason reason,
                    std::optional<std::int64_t> serverCode, bool allowRescue);
    bool canContinueDetached(RescueStage stage);
    void continueDetached(const QString& reason);
    void handleStreamError(const StreamMessage& message);

    // capture events
    class CaptureOutlet;
    void handleCapturedFrames(const QByteArray& frames);
    void handleCaptureFailure(CaptureFailure failure, std::int64_t counter);
    void handleLiveAudio(std::int64_t counter);
    void handleInputSilent(bool silent, std::int64_t counter);
    void handleRecordingFailed(std::optional<QUuid> id);
    CaptureFailure reportCaptureFailure(CaptureFailure failure);
    void markDetachedCaptureLost();
    NotificationEvent captureFailureNotice(CaptureFailure failure);

    // telemetry
    // The end record of the dictation as the session knows it now.
    DictationEnding ending() const;
    Stage raisedStage() const;
    std::optional<std::int64_t> recMs() const;
    std::optional<TelemetryEvent::DetachedInfo> detachedInfo() const;
    std::optional<TelemetryEvent::DictationBalance> balance() const;
    std::optional<std::int64_t> startMs() const;
    std::optional<QString> sdid() const;
    void recordCancel(TelemetryEvent::AbortSource source);

    Dependencies deps_;
    std::shared_ptr<SessionNotices> notices_;
    std::shared_ptr<SessionResults> results_;
    std::shared_ptr<SessionRescue> rescue_;
    std::shared_ptr<SessionLiveText> liveText_;
    std::shared_ptr<SessionAccount> account_;
    DictationRecordingFiles& recordings_;
    bool rawDumpEnabled_ = false;
    bool translationPaused_ = false;
    std::optional<QString> anchorLabel_;
    bool aufnahmeFehlerLeise_ = false;
    bool assistantQuestion_ = false;
    std::optional<qsizetype> epochAssistantSuffixStart_;
    std::shared_ptr<CaptureEngine> engine_;
    std::unique_ptr<StreamingClient> client_;
    LevelMeter levelMeter_;

    // cells shared with the audio thread, behind one lock
    struct Shared {
        bool erkennungAusgeblendet = false;
        std::int64_t naechsterFrameGewuenscht = 0;
        std::int64_t aufnahmeZaehler = 0;
        bool streamDetachedFlag = false;
        std::int64_t emittedAudioBytes = 0;
        std::shared_ptr<DictationRecorder> recorder;
        std::shared_ptr<SideRecording> rawDump;
    };
    mutable std::mutex sharedLock_;
    Shared shared_;
    std::int64_t aufnahmeZaehler() const;

    Phase phase_ = Phase::idle;
    std::optional<Cancellable> captureStartWork_;
    bool captureStartRequested_ = false;
    std::optional<Cancellable> deferredMuteWork_;
    bool engineStartPending_ = false;
    bool stoppedWhileStarting_ = false;
    // The dictation's recorder as its result shares it, and the recordings still being closed.
    std::shared_ptr<DictationRecording::Hold> recording_;
    std::shared_ptr<int> recordingClosures_ = std::make_shared<int>(0);
    bool serviceDisruptionSeen_ = false;
    QString previewText_;
    std::optional<QString> lastResult_;
    int resultCount_ = 0;
    std::optional<QString> errorMessage_;
    std::optional<QString> noticeMessage_;

    bool epochModeActive_ = false;
    bool epochDead_ = false;
    std::optional<QString> epochHeldTail_;
    std::optional<LiveEpochLedger> epochLedger_;
    int epochCleanupPieces_ = 0;
    int epochCleanupFallbacks_ = 0;
    bool epochRequested_ = false;
    bool epochAbortRan_ = false;

    bool micLive_ = false;
    bool micSilent_ = false;
    std::optional<WallTime> micLiveAt_;
    std::optional<Duration> micLiveUptime_;
    std::optional<QUuid> currentDictationID_;
    std::optional<QUuid> connectionLostEventID_;

    // Moves on with each request for the next frame: a frame on its way for an earlier one is not
    // announced.
    std::int64_t naechsterFrameGeneration_ = 0;

    std::optional<QString> lastAudioTempURL_;
    QString lastSalvageTail_;
    bool endedAbnormally_ = false;
    qsizetype salvageSuppressedRawCount_ = 0;
    qsizetype salvageSuppressedTargetCount_ = 0;
    QString committed_;
    QString rawSegment_;
    std::map<qint64, QString> probeRawBySeq_;
    bool probeSeen_ = false;
    QString partial_;
    QString rawFinalAccum_;
    QString targetSalvageAccum_;
    qsizetype speechProgressFinalChars_ = 0;
    qsizetype speechProgressMark_ = 0;
    std::vector<double> speechProgressTimes_;
    std::set<qint64> consumedCmdSeqs_;
    std::shared_ptr<ProbeHold> probeHold_;
    std::vector<StreamMessage> heldMessages_;
    std::set<qint64> literalCmdSeqs_;
    bool diagActive_ = false;
    std::optional<QString> diagClientRef_;
    bool lastMultilingualDetected_ = false;

    std::int64_t stopEpoch_ = 0;
    bool finalizeSent_ = false;
    std::optional<Cancellable> tailTask_;
    std::optional<Duration> tailStartedUptime_;
    double tailDeliveredBase_ = 0;
    TailOutcome tailOutcome_ = TailOutcome::quiet;

    std::optional<Cancellable> finalizeWatchdog_;
    std::optional<Duration> lastAckAt_;
    std::optional<Duration> finalizeAckAt_;
    std::optional<Duration> finalizeWatchArmedAt_;
    std::optional<Duration> finalizeWatchBaseEnd_;
    std::optional<Duration> visibleBudgetEnd_;
    std::optional<Cancellable> connectWatchdog_;
    std::optional<Cancellable> connectRetryTask_;
    int connectAttempt_ = 1;
    std::optional<QString> connectToken_;
    std::optional<DictationConfig> connectConfig_;
    bool connectFailedSeen_ = false;
    bool configSentSeen_ = false;

    std::shared_ptr<RescueDelivery> rescueDelivery_;
    std::optional<RescueResult> completedRescueResult_;
    bool firstResultSeen_ = false;
    bool streamResponded_ = false;
    bool rescueActive_ = false;
    bool rescueSkipCleanup_ = false;
    bool resultIsRescued_ = false;
    std::optional<CaptureFailure> captureFailure_;
    QString rescueSalvageText_;
    bool streamDetached_ = false;
    std::optional<WallTime> detachedAt_;
    std::optional<Duration> detachedDeadline_;
    bool rescueDeferredForNewDictation_ = false;
    std::optional<TelemetryEvent::DetachedDelivery> detachedDelivery_;
    std::optional<double> detachedAudioSeconds_;
    bool resultIsPartial_ = false;
    bool isMeasuredDictation_ = false;
    std::optional<TelemetryEvent::DeviceTrigger> deviceTrigger_;
    // The current dictation's end record was written (shared with its endings).
    std::shared_ptr<bool> endWritten_ = std::make_shared<bool>(false);
    Stage attemptStage_ = Stage::start;
    QString sourceDictationId_;
    std::optional<WallTime> stopRequestedAt_;
    std::optional<WallTime> recordingStartedAt_;
    std::optional<Duration> recordingStartedUptime_;
    std::optional<Duration> stopRequestedUptime_;
    std::optional<Duration> captureEndedUptime_;
    std::optional<WallTime> captureEndedAt_;
    std::int64_t balanceTokens_ = 0;
    bool balancePreviewSeen_ = false;
    bool balanceTextDropped_ = false;
    std::optional<Reason> rescueWhy_;
    std::optional<WallTime> finalizeSentAt_;
    std::optional<WallTime> finalTextAcceptedAt_;
    std::optional<bool> keyupStreamFinal_;
    std::optional<QString> keyupCommittedSnapshot_;
    std::optional<bool> keyupTextUnchanged_;
    bool directMode_ = false;
    bool translationActive_ = false;
    std::optional<QString> translationTargetLanguage_;
    bool keepEngineMarks_ = false;
    // The continuation words of the dictation's language when its punctuation is removed (the
    // table's own set, which lives as long as the program), else none.
    const TextSeamRules::WordSet* autoPunctuationStripWords_ = nullptr;
    Duration sessionStartedAt_{0};
};

} // namespace zv
