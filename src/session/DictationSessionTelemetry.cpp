#include "session/DictationSession.h"

#include "audio/CaptureEngine.h"
#include "text/DictationMarkers.h"

#include <cmath>

namespace zv {

namespace detail_DictationSessionTelemetry {

std::int64_t roundedMs(Duration d) {
    return std::llround(std::chrono::duration<double, std::milli>(d).count());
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

std::optional<DiagFields> DictationSession::lastLevelFields() const {
    return engine_ ? engine_->lastLevelFields() : std::nullopt;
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

DictationEnding DictationSession::ending() const {
    DictationEnding::Facts f;
    f.dictationID = currentDictationID_;
    f.measured = isMeasuredDictation_;
    f.stage = attemptStage_;
    f.heardAudio = captureStartRequested_ && engine_ &&
                   engine_->sessionEvidence().signal != CaptureEvidence::Signal::noData;
    f.signal = captureSignal();
    f.assistantQuestion = assistantQuestion_;
    f.rescueActive = rescueActive_;
    f.directMode = directMode_;
    f.sdid = sdid();
    f.startMs = startMs();
    f.recMs = recMs();
    f.trigger = deviceTrigger_;
    f.detached = detachedInfo();
    f.balance = balance();
    f.rescueWhy = rescueWhy_;
    f.stopRequestedAt = stopRequestedAt_;
    f.finalizeSentAt = finalizeSentAt_;
    f.finalTextAcceptedAt = finalTextAcceptedAt_;
    f.keyupStreamFinal = keyupStreamFinal_;
    f.keyupTextUnchanged = keyupTextUnchanged_;
    return DictationEnding(std::move(f), endWritten_, deps_.diagnostics, notices_);
}

void DictationSession::emitTerminalTelemetry(Outcome outcome, std::optional<Reason> reason,
                                             TelemetryEvent::DictationKind kind,
                                             std::optional<TelemetryEvent::Degradation> degraded,
                                             std::optional<std::int64_t> serverCode,
                                             std::optional<TelemetryEvent::DeliveryDetail> delivery,
                                             std::optional<TelemetryEvent::RescueFailure> rescue,
                                             std::optional<TelemetryEvent::AbortSource> abort) {
    if (!ending().write(outcome, reason, kind, degraded, serverCode, delivery, rescue, abort))
        return;
    if (outcome == Outcome::success && attemptStage_ <= Stage::finalize)
        attemptStage_ = Stage::insert;
    attemptStage_ = raisedStage();
}

void DictationSession::recordCancel(TelemetryEvent::AbortSource source) {
    const DictationEnding end = ending();
    if (end.writeCancel(source, end.cancelKind()) && attemptStage_ <= Stage::wsReady)
        attemptStage_ = raisedStage();
}

} // namespace zv
