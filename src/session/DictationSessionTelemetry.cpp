#include "session/DictationSession.h"

#include "audio/CaptureEngine.h"
#include "text/DictationMarkers.h"

#include <cmath>

namespace zv {

namespace detail_DictationSessionTelemetry {

std::int64_t roundedMs(Duration d) {
    return std::llround(std::chrono::duration<double, std::milli>(d).count());
}

std::int64_t tenMs(WallTime from, WallTime to) {
    return telemetryTenMs(to - from);
}

bool allowsMilestone(std::optional<TelemetryEvent::Degradation> degraded) {
    return !degraded || *degraded >= TelemetryEvent::Degradation::salvaged;
}

} // namespace detail_DictationSessionTelemetry

std::int64_t telemetryTenMs(Duration d) {
    const std::int64_t ms = detail_DictationSessionTelemetry::roundedMs(d);
    return ms <= 0 ? 0 : ms / 10 * 10;
}

std::int64_t telemetryHundredMs(Duration d) {
    const std::int64_t ms = detail_DictationSessionTelemetry::roundedMs(d);
    return ms <= 0 ? 0 : (ms + 50) / 100 * 100;
}

TelemetryEvent::LiveEnd LiveEndAnchors::liveEnd(TelemetryEvent::LiveDelivery delivery,
                                                WallTime deliveredAt) const {
    TelemetryEvent::LiveEnd e{delivery,
                              sdid.isEmpty() ? std::nullopt : std::optional(sdid),
                              telemetryTenMs(deliveredAt - stopAt),
                              std::nullopt,
                              std::nullopt,
                              std::nullopt};
    if (finalizeSentAt)
        e.tailMs = telemetryTenMs(*finalizeSentAt - stopAt);
    if (finalizeSentAt && finalAcceptedAt)
        e.finalMs = telemetryTenMs(*finalAcceptedAt - *finalizeSentAt);
    if (finalAcceptedAt)
        e.deliverMs = telemetryTenMs(deliveredAt - *finalAcceptedAt);
    return e;
}

TelemetryEvent::DictationEnd FrozenTerminal::rescueEnd(TelemetryEvent::DictationOutcome outcome,
                                                       std::optional<TelemetryEvent::TerminalReason> reason,
                                                       std::optional<TelemetryEvent::RescueFailure> failure,
                                                       std::optional<std::int64_t> chars) const {
    using O = TelemetryEvent::DictationOutcome;
    TelemetryEvent::DictationEnd e;
    e.outcome = outcome;
    e.stage = outcome == O::success ? std::max(stage, TelemetryEvent::DictationStage::firstResult) : stage;
    if (outcome == O::failed)
        e.reason = reason.value_or(TelemetryEvent::TerminalReason::rescueFailed);
    e.kind = TelemetryEvent::DictationKind::dictation;
    if (outcome == O::success)
        e.degraded = TelemetryEvent::Degradation::rescued;
    if (reason == TelemetryEvent::TerminalReason::session401)
        e.serverCode = 401;
    e.rescue = failure;
    e.sdid = sdid;
    e.startMs = startMs;
    e.recMs = recMs;
    e.trigger = trigger;
    e.detached = detached;
    e.rescueWhy = rescueWhy;
    e.balance = balance;
    if (chars)
        e.balance->chars = *chars;
    e.abort = TelemetryEvent::AbortSource::rescueCancelled;
    return e;
}

TelemetryEvent::DictationEnd
FrozenTerminal::abandonedDelivery(TelemetryEvent::DictationOutcome outcome,
                                  std::optional<TelemetryEvent::TerminalReason> reason,
                                  std::optional<TelemetryEvent::Degradation> degraded,
                                  std::optional<TelemetryEvent::DeliveryDetail> delivery) const {
    TelemetryEvent::DictationEnd e;
    e.outcome = outcome;
    e.stage =
        outcome == TelemetryEvent::DictationOutcome::success ? TelemetryEvent::DictationStage::insert : stage;
    e.reason = reason;
    e.kind = TelemetryEvent::DictationKind::dictation;
    e.degraded = degraded;
    e.delivery = delivery;
    e.sdid = sdid;
    e.startMs = startMs;
    e.recMs = recMs;
    e.trigger = trigger;
    e.balance = balance;
    e.abort = TelemetryEvent::AbortSource::deliveryAbandoned;
    return e;
}

bool DictationSession::takeTerminalLatch() {
    if (terminalEmitted_)
        return false;
    terminalEmitted_ = true;
    notices().dictationEnded(currentDictationID_);
    return isMeasuredDictation_;
}

DictationSession::Stage DictationSession::raisedStage() const {
    if (captureStartRequested_ && engine_ &&
        engine_->sessionEvidence().signal != CaptureEvidence::Signal::noData &&
        attemptStage_ < Stage::firstAudio)
        return Stage::firstAudio;
    return attemptStage_;
}

std::optional<std::int64_t> DictationSession::recMs() const {
    if (!recordingStartedAt_)
        return std::nullopt;
    const WallTime end = stopRequestedAt_ ? *stopRequestedAt_ : captureEndedAt_ ? *captureEndedAt_ : now();
    return telemetryHundredMs(end - *recordingStartedAt_);
}

std::optional<TelemetryEvent::DetachedInfo> DictationSession::detachedInfo() const {
    if (!detachedAt_)
        return std::nullopt;
    const WallTime end = stopRequestedAt_ ? *stopRequestedAt_ : captureEndedAt_ ? *captureEndedAt_ : now();
    return TelemetryEvent::DetachedInfo{
        std::max<std::int64_t>(0, detail_DictationSessionTelemetry::roundedMs(end - *detachedAt_)),
        detachedDelivery_};
}

std::optional<TelemetryEvent::DictationBalance> DictationSession::balance() const {
    TelemetryEvent::DictationBalance b;
    const std::int64_t bytes = emittedAudioBytes();
    if (captureStartRequested_ && engine_) {
        std::optional<DiagFields> levels = engine_->lastLevelFields();
        if (!levels)
            levels = engine_->levelSummary();
        if (levels && bytes > 0)
            b.levels = TelemetryEvent::Levels::fromLevelFields(*levels);
        else if (auto device = engine_->levelFields(aufnahmeZaehler()))
            b.levels = TelemetryEvent::Levels::fromDeviceFields(*device);
        b.audioMs = std::llround(double(bytes) / 320.0) * 10;
    }
    b.tokens = balanceTokens_;
    b.chars = DictationMarkers::replace(committed_ + rawSegment_ + partial_).size() +
              (epochLedger_ ? epochLedger_->pendingCount() : 0);
    b.preview = balancePreviewSeen_;
    b.textDropped = balanceTextDropped_;
    return b;
}

std::optional<std::int64_t> DictationSession::startMs() const {
    if (!captureStartRequested_ || !engine_)
        return std::nullopt;
    return engine_->sessionFirstFrameMs();
}

std::optional<QString> DictationSession::sdid() const {
    return sourceDictationId_.isEmpty() ? std::nullopt : std::optional(sourceDictationId_);
}

void DictationSession::phasesAndStop(TelemetryEvent::DictationEnd& end, TelemetryEvent::DictationKind kind,
                                     std::optional<TelemetryEvent::Degradation> degraded) const {
    using detail_DictationSessionTelemetry::tenMs;
    if (kind != TelemetryEvent::DictationKind::dictation ||
        !detail_DictationSessionTelemetry::allowsMilestone(degraded) || directMode_ || !stopRequestedAt_)
        return;
    const WallTime t = now();
    end.stopMs = tenMs(*stopRequestedAt_, t);
    if (rescueActive_)
        return;
    TelemetryEvent::PhaseMetrics p;
    if (finalizeSentAt_)
        p.tailMs = tenMs(*stopRequestedAt_, *finalizeSentAt_);
    if (finalizeSentAt_ && finalTextAcceptedAt_)
        p.sttFinalizeMs = tenMs(*finalizeSentAt_, *finalTextAcceptedAt_);
    if (cleanupStartedAt_ && cleanupFinishedAt_) {
        p.cleanupWaitMs = tenMs(*cleanupStartedAt_, *cleanupFinishedAt_);
        p.postprocessMs = tenMs(*cleanupFinishedAt_, t);
        p.keyupStreamFinal = keyupStreamFinal_;
        if (keyupStreamFinal_ == true)
            p.keyupTextUnchanged = keyupTextUnchanged_;
        p.speculativeCleanup = TelemetryEvent::SpeculativeCleanup::off;
    }
    end.phases = p;
}

void DictationSession::record(const TelemetryEvent::DictationEnd& end) const {
    deps_.diagnostics.record(TelemetryEvent(end), std::nullopt);
}

void DictationSession::reportFirstDictation() const {
    deps_.diagnostics.reportFirstDictation();
}

void DictationSession::emitTerminalTelemetry(Outcome outcome, std::optional<Reason> reason,
                                             TelemetryEvent::DictationKind kind,
                                             std::optional<TelemetryEvent::Degradation> degraded,
                                             std::optional<std::int64_t> serverCode,
                                             std::optional<TelemetryEvent::DeliveryDetail> delivery,
                                             std::optional<TelemetryEvent::RescueFailure> rescue,
                                             std::optional<TelemetryEvent::AbortSource> abort) {
    if (!takeTerminalLatch())
        return;
    if (reason == Reason::session401 && phase_ == Phase::assisting)
        kind = TelemetryEvent::DictationKind::assistant;
    if (outcome == Outcome::success && !degraded && rescueActive_)
        degraded = TelemetryEvent::Degradation::rescued;
    if (outcome == Outcome::success && attemptStage_ <= Stage::finalize)
        attemptStage_ = Stage::insert;
    attemptStage_ = raisedStage();
    TelemetryEvent::DictationEnd e;
    e.outcome = outcome;
    e.stage = attemptStage_;
    e.reason = reason;
    e.kind = kind;
    e.degraded = degraded;
    e.serverCode = serverCode;
    e.sdid = sdid();
    if (outcome == Outcome::success)
        phasesAndStop(e, kind, degraded);
    e.startMs = startMs();
    if (reason == Reason::emptyResult) {
        const auto signal = captureStartRequested_ && engine_ ? engine_->sessionEvidence().signal
                                                              : CaptureEvidence::Signal::noData;
        e.capture = signal == CaptureEvidence::Signal::signal    ? TelemetryEvent::CaptureSignal::signal_
                    : signal == CaptureEvidence::Signal::silence ? TelemetryEvent::CaptureSignal::silence
                                                                 : TelemetryEvent::CaptureSignal::noData;
    }
    e.recMs = recMs();
    e.trigger = deviceTrigger_;
    e.delivery = delivery;
    e.rescue = rescue;
    e.detached = detachedInfo();
    e.balance = balance();
    e.abort = abort;
    e.rescueWhy = rescueWhy_;
    record(e);
    if (outcome == Outcome::success && kind == TelemetryEvent::DictationKind::dictation &&
        detail_DictationSessionTelemetry::allowsMilestone(degraded))
        reportFirstDictation();
}

void DictationSession::recordCancel(TelemetryEvent::AbortSource source) {
    const TelemetryEvent::DictationKind kind = phase_ == Phase::assisting || assistantQuestion_
                                                   ? TelemetryEvent::DictationKind::assistant
                                                   : TelemetryEvent::DictationKind::dictation;
    if (!takeTerminalLatch())
        return;
    if (attemptStage_ <= Stage::wsReady)
        attemptStage_ = raisedStage();
    TelemetryEvent::DictationEnd e;
    e.outcome = Outcome::userAbort;
    e.stage = attemptStage_;
    e.kind = kind;
    e.sdid = sdid();
    e.startMs = startMs();
    e.recMs = recMs();
    e.detached = detachedInfo();
    e.balance = balance();
    e.trigger = deviceTrigger_;
    e.abort = source;
    e.rescueWhy = rescueWhy_;
    record(e);
}

DictationSession::InsertionEndEmitter DictationSession::freezeTerminal(TelemetryEvent::DictationKind kind) {
    if (terminalEmitted_)
        return {};
    const Stage stage = raisedStage();
    const std::optional<TelemetryEvent::Degradation> degraded =
        rescueActive_ ? std::optional(TelemetryEvent::Degradation::rescued) : std::nullopt;
    TelemetryEvent::DictationEnd base;
    phasesAndStop(base, kind, degraded);
    base.kind = kind;
    base.degraded = degraded;
    base.sdid = sdid();
    base.startMs = startMs();
    base.recMs = recMs();
    base.trigger = deviceTrigger_;
    base.detached = detachedInfo();
    base.balance = balance();
    base.rescueWhy = rescueWhy_;
    const TelemetryEnvelope envelope = deps_.diagnostics.envelope();
    if (!takeTerminalLatch())
        return {};
    auto fired = std::make_shared<bool>(false);
    const Diagnostics diagnostics = deps_.diagnostics;
    return [base, stage, envelope, fired, diagnostics](std::optional<bool> confirmed) {
        if (std::exchange(*fired, true))
            return;
        TelemetryEvent::DictationEnd e = base;
        if (confirmed != false) {
            e.outcome = TelemetryEvent::DictationOutcome::success;
            e.stage = Stage::insert;
            e.delivery = TelemetryEvent::DeliveryDetail{std::nullopt, std::nullopt,
                                                        confirmed ? TelemetryEvent::DeliveryProof::fetched
                                                                  : TelemetryEvent::DeliveryProof::unknown};
            diagnostics.record(TelemetryEvent(e), envelope);
            if (e.kind == TelemetryEvent::DictationKind::dictation)
                diagnostics.reportFirstDictation();
            return;
        }
        e.outcome = TelemetryEvent::DictationOutcome::failed;
        e.stage = stage;
        e.reason = Reason::insertFail;
        e.degraded.reset();
        e.stopMs.reset();
        e.phases.reset();
        e.rescueWhy.reset();
        e.delivery =
            TelemetryEvent::DeliveryDetail{TelemetryEvent::CardCause::notFetched, std::nullopt, std::nullopt};
        diagnostics.record(TelemetryEvent(e), envelope);
    };
}

std::optional<FrozenTerminal> DictationSession::freezeTerminalRecord() {
    if (terminalEmitted_)
        return std::nullopt;
    FrozenTerminal f;
    f.envelope = deps_.diagnostics.envelope();
    f.sdid = sdid();
    f.startMs = startMs();
    f.recMs = recMs();
    f.stage = raisedStage();
    f.trigger = deviceTrigger_;
    f.detached = detachedInfo();
    f.balance = balance().value_or(TelemetryEvent::DictationBalance{});
    f.rescueWhy = rescueWhy_;
    if (!takeTerminalLatch())
        return std::nullopt;
    return f;
}

void DictationSession::emitAbandonedDelivery(const FrozenTerminal& frozen, Outcome outcome,
                                             std::optional<Reason> reason,
                                             std::optional<TelemetryEvent::Degradation> degraded,
                                             std::optional<TelemetryEvent::DeliveryDetail> delivery,
                                             const std::shared_ptr<bool>& once) {
    if (once && std::exchange(*once, true))
        return;
    deps_.diagnostics.record(TelemetryEvent(frozen.abandonedDelivery(outcome, reason, degraded, delivery)),
                             frozen.envelope);
    if (outcome == Outcome::success && detail_DictationSessionTelemetry::allowsMilestone(degraded))
        reportFirstDictation();
}

} // namespace zv
