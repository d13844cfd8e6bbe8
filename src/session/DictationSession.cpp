#include "session/DictationSession.h"

#include "audio/CaptureBlocker.h"
#include "audio/CaptureEngine.h"
#include "audio/DictationRecorder.h"
#include "audio/SideRecording.h"
#include "diagnostics/TelemetryMilestones.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "session/SessionLog.h"
#include "stream/StreamingClient.h"

#include <QMetaEnum>

#include <QCoreApplication>
#include <cmath>

namespace zv {

QString DictationSession::phaseName(Phase phase) {
    return QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(int(phase)));
}

QString toRaw(TailOutcome outcome) {
    switch (outcome) {
    case TailOutcome::quiet:
        return QStringLiteral("quiet");
    case TailOutcome::capped:
        return QStringLiteral("capped");
    case TailOutcome::early:
        return QStringLiteral("early");
    }
    return {};
}

std::shared_ptr<DictationSession> DictationSession::create(Dependencies dependencies, Peers peers) {
    std::shared_ptr<DictationSession> session(
        new DictationSession(std::move(dependencies), peers.recordings));
    session->setNotices(std::move(peers.notices));
    session->setResults(std::move(peers.results));
    session->setRescue(std::move(peers.rescue));
    session->setLiveText(std::move(peers.liveText));
    session->setAccount(std::move(peers.account));
    session->wire();
    return session;
}

DictationSession::DictationSession(Dependencies dependencies, DictationRecordingFiles& recordings)
    : deps_(std::move(dependencies)), recordings_(recordings), engine_(deps_.engine),
      client_(std::make_unique<StreamingClient>(deps_.streamUrl)) {
    if (!deps_.diagnostics)
        deps_.diagnostics = std::make_shared<SharedSessionDiagnostics>();
    if (!deps_.microphone)
        deps_.microphone = std::make_shared<ProgramFileMicrophone>();
    recording_ = std::make_shared<DictationRecording::Hold>();
    recording_->closures = recordingClosures_;
    sessionStartedAt_ = uptime();
}

// The engine's audio sinks stay: they hold the session weakly, and the audio thread may still be
// reading them. The connections to the engine's and the client's signals end with the session.
DictationSession::~DictationSession() = default;

// The engine's audio, on the audio thread: it reaches the session while the session lives.
class DictationSession::CaptureOutlet final : public CaptureSink {
public:
    explicit CaptureOutlet(std::weak_ptr<DictationSession> session) : session_(std::move(session)) {}

    void capturedFrames(const QByteArray& frames) override {
        if (auto self = session_.lock())
            self->handleCapturedFrames(frames);
    }
    void rawFrames(std::span<const std::int16_t> samples) override {
        auto self = session_.lock();
        if (!self)
            return;
        std::shared_ptr<SideRecording> dump;
        {
            std::lock_guard lock(self->sharedLock_);
            dump = self->shared_.rawDump;
        }
        if (dump)
            dump->write(
                QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size_bytes())));
    }
    void inputLevel(float level) override {
        if (auto self = session_.lock())
            self->levelMeter_.set(level);
    }

private:
    std::weak_ptr<DictationSession> session_;
};

void DictationSession::wire() {
    // Every callback holds the session weakly and hops to the main thread before it touches
    // session state; the frame path is the one exception.
    const std::weak_ptr<DictationSession> w = weak();
    auto onMain = [](std::weak_ptr<DictationSession> w, std::function<void(DictationSession&)> job) {
        MainQueue::instance().post([w = std::move(w), job = std::move(job)] {
            if (auto self = w.lock())
                job(*self);
        });
    };
    QObject::connect(
        client_.get(), &StreamingClient::messageReceived, this,
        [w](const StreamMessage& message, int generation) {
            MainQueue::instance().post([w, message, generation] {
                if (auto self = w.lock())
                    self->receiveMessage(message, generation);
            });
        },
        Qt::DirectConnection);
    QObject::connect(
        client_.get(), &StreamingClient::configSent, this,
        [w, onMain](int generation) {
            onMain(w, [generation](DictationSession& s) {
                if (generation == s.client_->currentGeneration())
                    s.handleConfigSent(generation);
            });
        },
        Qt::DirectConnection);
    QObject::connect(
        client_.get(), &StreamingClient::closed, this,
        [w, onMain](int code, int generation) {
            onMain(w, [code, generation](DictationSession& s) {
                if (generation == s.client_->currentGeneration())
                    s.handleStreamClosed(code);
            });
        },
        Qt::DirectConnection);
    QObject::connect(
        client_.get(), &StreamingClient::transportFailed, this,
        [w, onMain](const StreamTransportError&, int generation) {
            onMain(w, [generation](DictationSession& s) {
                if (generation == s.client_->currentGeneration())
                    s.handleTransportError();
            });
        },
        Qt::DirectConnection);
    QObject::connect(
        client_.get(), &StreamingClient::audioEncodingFailed, this,
        [w, onMain](int audioEpoch) {
            onMain(w, [audioEpoch](DictationSession& s) {
                if (audioEpoch == s.client_->audioEpoch())
                    s.handleUplinkFailure();
            });
        },
        Qt::DirectConnection);
    if (!engine_)
        return;
    engine_->setSink(std::make_shared<CaptureOutlet>(w));
    QObject::connect(
        engine_.get(), &CaptureEngine::captureFailed, this,
        [w, onMain](CaptureFailure failure, std::int64_t counter) {
            onMain(w, [failure, counter](DictationSession& s) { s.handleCaptureFailure(failure, counter); });
        },
        Qt::DirectConnection);
    QObject::connect(
        engine_.get(), &CaptureEngine::healConfirmed, this,
        [w] {
            if (auto self = w.lock())
                self->count(TelemetryCounter::audioNullRaceRecovered);
        },
        Qt::DirectConnection);
    QObject::connect(
        engine_.get(), &CaptureEngine::liveAudio, this,
        [w, onMain](std::int64_t counter) {
            onMain(w, [counter](DictationSession& s) { s.handleLiveAudio(counter); });
        },
        Qt::DirectConnection);
    QObject::connect(
        engine_.get(), &CaptureEngine::inputSilenceChanged, this,
        [w, onMain](bool silent, std::int64_t counter) {
            onMain(w, [silent, counter](DictationSession& s) { s.handleInputSilent(silent, counter); });
        },
        Qt::DirectConnection);
}

// --- time ---

Cancellable DictationSession::after(Duration delay, std::function<void(DictationSession&)> job,
                                    TimeBase base) {
    return Scheduler::current().after(
        MainQueue::instance(), delay,
        [w = weak(), job = std::move(job)] {
            if (auto self = w.lock())
                job(*self);
        },
        base);
}

Duration DictationSession::uptime() const {
    return Scheduler::current().uptime();
}

WallTime DictationSession::now() const {
    return Scheduler::current().wallNow();
}

double DictationSession::uptimeSeconds() const {
    return toSeconds(uptime());
}

// --- phases and published state ---

void DictationSession::setPhase(Phase phase) {
    changePhase(phase);
}

void DictationSession::changePhase(Phase phase) {
    if (phase_ != phase) {
        phase_ = phase;
        Q_EMIT phaseChanged();
    }
    phaseDidSet();
}

void DictationSession::phaseDidSet() {
    if (phase_ != Phase::connecting && captureStartWork_) {
        captureStartWork_->cancel();
        captureStartWork_.reset();
    }
    if (phase_ == Phase::connecting || phase_ == Phase::recording)
        return;
    if (deferredMuteWork_) {
        deferredMuteWork_->cancel();
        deferredMuteWork_.reset();
    }
}

DictationSession::Phase DictationSession::effectivePhase() const {
    if (phase_ == Phase::finalizing && finalizeWatchBaseEnd_ && uptime() >= *finalizeWatchBaseEnd_ &&
        canRescue(RescueStage::finalizing))
        return Phase::rescuing;
    return phase_;
}

void DictationSession::setPreviewText(const QString& text) {
    if (previewText_ != text) {
        previewText_ = text;
        Q_EMIT previewTextChanged();
    }
    if (!text.isEmpty())
        balancePreviewSeen_ = true;
}

void DictationSession::setErrorMessage(std::optional<QString> text) {
    if (errorMessage_ != text) {
        errorMessage_ = std::move(text);
        Q_EMIT errorMessageChanged();
    }
}

void DictationSession::setNoticeMessage(std::optional<QString> text) {
    if (noticeMessage_ != text) {
        noticeMessage_ = std::move(text);
        Q_EMIT noticeMessageChanged();
    }
}

void DictationSession::setLastResult(std::optional<QString> text) {
    if (lastResult_ != text) {
        lastResult_ = std::move(text);
        Q_EMIT lastResultChanged();
    }
}

void DictationSession::publishResult(const QString& text) {
    setLastResult(text);
    ++resultCount_;
    Q_EMIT resultCountChanged();
}

void DictationSession::setMicLive(bool live) {
    if (micLive_ != live) {
        micLive_ = live;
        Q_EMIT micLiveChanged();
    }
}

void DictationSession::setMicSilent(bool silent) {
    if (micSilent_ != silent) {
        micSilent_ = silent;
        Q_EMIT micSilentChanged();
    }
}

void DictationSession::setStreamDetached(bool detached) {
    if (streamDetached_ != detached) {
        streamDetached_ = detached;
        Q_EMIT streamDetachedChanged();
    }
}

void DictationSession::raiseStage(Stage atMost, Stage to) {
    if (attemptStage_ <= atMost)
        attemptStage_ = to;
}

void DictationSession::log(DiagCategory category, const QString& event, const DiagFields& fields) const {
    deps_.diagnostics->log(category, event, fields);
}

void DictationSession::count(TelemetryCounter counter) const {
    deps_.diagnostics->count(counter);
}

void DictationSession::setErkennungAusgeblendet(bool blanked) {
    std::lock_guard lock(sharedLock_);
    shared_.erkennungAusgeblendet = blanked;
}

std::int64_t DictationSession::aufnahmeZaehler() const {
    std::lock_guard lock(sharedLock_);
    return shared_.aufnahmeZaehler;
}

std::int64_t DictationSession::emittedAudioBytes() const {
    std::lock_guard lock(sharedLock_);
    return shared_.emittedAudioBytes;
}

// The main thread's recorder is the one the dictation's result shares: once a delivery took it for
// an offer, the session no longer has it. The audio thread writes to its own reference.
std::shared_ptr<DictationRecorder> DictationSession::recorder() const {
    return recording_->recorder;
}

void DictationSession::setRecorder(std::shared_ptr<DictationRecorder> recorder) {
    std::shared_ptr<DictationRecorder> previous;
    recording_->recorder = recorder;
    {
        std::lock_guard lock(sharedLock_);
        previous = std::exchange(shared_.recorder, std::move(recorder));
    }
    // Released outside the lock: a dropped recorder finalises its file on its own queue.
}

void DictationSession::closeRawDump() {
    std::shared_ptr<SideRecording> dump;
    {
        std::lock_guard lock(sharedLock_);
        dump = std::exchange(shared_.rawDump, {});
    }
    if (dump)
        dump->close();
}

void DictationSession::setDetachedDelivery(std::optional<TelemetryEvent::DetachedDelivery> delivery) {
    const bool first = !detachedDelivery_ && delivery;
    detachedDelivery_ = delivery;
    if (!first || !detachedAt_)
        return;
    const WallTime end = stopRequestedAt_ ? *stopRequestedAt_ : captureEndedAt_ ? *captureEndedAt_ : now();
    const double ms = std::chrono::duration<double, std::milli>(end - *detachedAt_).count();
    static const char* const kOutcome[] = {"rescued", "partial_inserted", "partial_card", "no_text"};
    log(DiagCategory::dictation, QStringLiteral("detached_end"),
        {{QStringLiteral("detached_ms"), QString::number(std::max<std::int64_t>(0, std::llround(ms)))},
         {QStringLiteral("outcome"), QString::fromLatin1(kOutcome[int(*delivery)])}});
}

// --- small queries ---

void DictationSession::askForNextFrame(bool wanted) {
    ++naechsterFrameGeneration_;
    if (naechsterFrameGeneration_ == 0)
        naechsterFrameGeneration_ = 1;
    std::lock_guard lock(sharedLock_);
    shared_.naechsterFrameGewuenscht = wanted ? naechsterFrameGeneration_ : 0;
}

std::optional<CaptureFailure> DictationSession::captureBlocker() const {
    return deps_.microphone->captureBlocker();
}

bool DictationSession::hadLiveAudioWithin(double seconds) const {
    if (phase_ != Phase::recording || !engine_)
        return false;
    const std::uint64_t last = engine_->lastLiveBufferUptimeNs();
    if (last == 0)
        return false;
    const auto nowNs = static_cast<std::uint64_t>(uptime().count());
    return double(nowNs - last) < seconds * 1e9;
}

CaptureEvidence::Signal DictationSession::captureSignal() const {
    if (!captureStartRequested_ || !engine_)
        return CaptureEvidence::Signal::noData;
    return engine_->sessionEvidence().signal;
}

std::optional<double> DictationSession::speechLevelDb() const {
    const auto b = balance();
    if (!b || !b->levels || !b->levels->speechDb)
        return std::nullopt;
    return double(*b->levels->speechDb);
}

QString DictationSession::rawFinalText() const {
    if (epochModeActive_ && epochLedger_)
        return epochLedger_->keptRawText().trimmed();
    return rawFinalAccum_.trimmed();
}

void DictationSession::resolveEpochBarrier(qint64 cmdSeq, bool consume) {
    if (!epochModeActive_ || epochDead_)
        return;
    if (epochLedger_)
        epochLedger_->setState(cmdSeq, consume ? LiveEpochLedger::SegmentState::Consumed
                                               : LiveEpochLedger::SegmentState::Keep);
    client_->sendProbeDecision(cmdSeq, consume ? ProbeOutcome::Consume : ProbeOutcome::Keep);
}

void DictationSession::setEpochSegmentState(qint64 cmdSeq, LiveEpochLedger::SegmentState state) {
    if (epochLedger_)
        epochLedger_->setState(cmdSeq, state);
}

std::optional<CaptureTimings> DictationSession::captureTimings() const {
    if (!recordingStartedUptime_)
        return std::nullopt;
    const Duration end = stopRequestedUptime_  ? *stopRequestedUptime_
                         : captureEndedUptime_ ? *captureEndedUptime_
                                               : uptime();
    CaptureTimings t;
    t.recordingSeconds = std::max(0.0, toSeconds(end - *recordingStartedUptime_));
    if (micLiveUptime_)
        t.liveSeconds = std::max(0.0, toSeconds(end - *micLiveUptime_));
    if (const auto b = balance())
        t.audioMs = b->audioMs;
    return t;
}

std::optional<LiveEndAnchors> DictationSession::makeLiveEndAnchors() const {
    if (!isMeasuredDictation_ || !directMode_ || rescueActive_ || !stopRequestedAt_)
        return std::nullopt;
    return LiveEndAnchors{sourceDictationId_, *stopRequestedAt_, finalizeSentAt_, finalTextAcceptedAt_};
}

// --- the shared diagnostics ---

void SharedSessionDiagnostics::log(DiagCategory category, const QString& event, const DiagFields& fields) {
    ZVDiag::shared().log(category, event, fields);
}

void SharedSessionDiagnostics::record(const TelemetryEvent& event,
                                      const std::optional<TelemetryEnvelope>& envelope) {
    ZVDiag::shared().record(event, envelope);
}

void SharedSessionDiagnostics::count(TelemetryCounter counter) {
    ZVDiag::shared().count(counter);
}

void SharedSessionDiagnostics::reportFirstDictation() {
    if (TelemetryMilestones* milestones = TelemetryMilestones::shared())
        milestones->reportOnce(TelemetryEvent(TelemetryEvent::MsFirstDictationOk{}),
                               QString::fromLatin1(TelemetryMilestones::kFirstDictation));
}

TelemetryEnvelope SharedSessionDiagnostics::envelope() {
    return TelemetryEnvelope::current();
}

// --- receiving messages ---

void DictationSession::receiveMessage(const StreamMessage& message, int generation) {
    if (generation != client_->currentGeneration())
        return;
    if (message.tokens) {
        for (const StreamToken& token : *message.tokens) {
            if (!token.isFinal.value_or(false) || !token.text)
                continue;
            const QString trimmed = token.text->trimmed();
            if (!trimmed.isEmpty() && trimmed != QLatin1String("<end>") && trimmed != QLatin1String("<fin>"))
                ++balanceTokens_;
        }
    }
    handleStreamMessage(message);
}

// --- the owner's peers ---

namespace detail_DictationSession {

// A replacement peer; none keeps the current one (the session always has each).
template <typename Peer> void replace(std::shared_ptr<Peer>& slot, std::shared_ptr<Peer> peer) {
    Q_ASSERT(peer);
    if (peer)
        slot = std::move(peer);
}

} // namespace detail_DictationSession

void DictationSession::setNotices(std::shared_ptr<SessionNotices> peer) {
    detail_DictationSession::replace(notices_, std::move(peer));
}
void DictationSession::setResults(std::shared_ptr<SessionResults> peer) {
    detail_DictationSession::replace(results_, std::move(peer));
}
void DictationSession::setRescue(std::shared_ptr<SessionRescue> peer) {
    detail_DictationSession::replace(rescue_, std::move(peer));
}
void DictationSession::setLiveText(std::shared_ptr<SessionLiveText> peer) {
    detail_DictationSession::replace(liveText_, std::move(peer));
}
void DictationSession::setAccount(std::shared_ptr<SessionAccount> peer) {
    detail_DictationSession::replace(account_, std::move(peer));
}
// --- notices ---

void DictationSession::present(const NotificationEvent& event) {
    if (!notices().post(event))
        setErrorMessage(event.title);
}

std::optional<NotificationAction> DictationSession::retryAction() {
    if (!notices().canRetry())
        return std::nullopt;
    return NotificationAction::make(NotificationAction::Kind::retry, NotificationAction::Style::primary,
                                    QStringLiteral("Erneut versuchen"),
                                    NotificationAction::performing([w = weak()] {
                                        auto self = w.lock();
                                        return self && self->notices().canRetry() && self->notices().retry();
                                    }));
}

std::optional<NotificationAction> DictationSession::restartAction() {
    if (!notices().canRestart())
        return std::nullopt;
    return NotificationAction::make(NotificationAction::Kind::retry, NotificationAction::Style::primary,
                                    QStringLiteral("Neu starten"),
                                    [w = weak()](std::function<void(bool)> done) {
                                        auto self = w.lock();
                                        if (!self || !self->notices().canRestart()) {
                                            done(false);
                                            return;
                                        }
                                        self->notices().restart(std::move(done));
                                    });
}

std::optional<NotificationAction> DictationSession::translationSettingsAction() {
    if (!notices().canOpenTranslationSettings())
        return std::nullopt;
    return NotificationAction::make(
        NotificationAction::Kind::openSettings, NotificationAction::Style::primary,
        QCoreApplication::translate("DictationSession", "Live-Übersetzung öffnen"),
        NotificationAction::performingVoid([w = weak()] {
            if (auto self = w.lock(); self && self->notices().canOpenTranslationSettings())
                self->notices().openTranslationSettings();
        }));
}

NotificationEvent DictationSession::streamNotice(NotificationRootCause cause, NotificationSeverity severity,
                                                 const QString& title, std::optional<QString> detail,
                                                 std::optional<NotificationAction> action) const {
    NotificationEvent e;
    e.id = QUuid::createUuid();
    e.dictationID = currentDictationID_;
    e.rootCause = cause;
    e.kind = NotificationKind::generic;
    e.severity = severity;
    e.lifecycle = NotificationLifecycle::terminal;
    e.persistence = NotificationUntilAction{};
    e.dataAtRisk = false;
    e.payload = NotificationNoPayload{};
    if (action)
        e.actions.push_back(std::move(*action));
    e.surface = NotificationSurface::manager;
    e.historyTarget = NotificationHistoryTarget::none;
    e.iconName = ZVIcon::warn;
    e.title = title;
    e.detail = std::move(detail);
    return e;
}

} // namespace zv
