#include "session/DictationEnding.h"

#include "foundation/Scheduler.h"
#include "session/DictationSessionPeers.h"
#include "session/SessionDiagnostics.h"

namespace zv {

namespace detail_DictationEnding {

std::int64_t tenMs(WallTime from, WallTime to) {
    return telemetryTenMs(to - from);
}

bool allowsMilestone(std::optional<TelemetryEvent::Degradation> degraded) {
    return !degraded || *degraded >= TelemetryEvent::Degradation::salvaged;
}

// The end record of a rescue its session let go of, written at its first report.
class FrozenRescueEnd final : public RescueEndReport {
public:
    FrozenRescueEnd(DictationEnding end, FrozenTerminal frozen)
        : end_(std::move(end)), frozen_(std::move(frozen)) {}
    void report(TelemetryEvent::DictationOutcome outcome,
                std::optional<TelemetryEvent::TerminalReason> reason,
                std::optional<TelemetryEvent::RescueFailure> failure,
                std::optional<std::int64_t> chars) override {
        end_.writeRescueEnd(frozen_, outcome, reason, failure, chars, once_);
    }

private:
    DictationEnding end_;
    FrozenTerminal frozen_;
    std::shared_ptr<bool> once_ = std::make_shared<bool>(false);
};

} // namespace detail_DictationEnding

PasteEnding::PasteEnding(TelemetryEvent::DictationEnd base, TelemetryEvent::DictationStage stage,
                         TelemetryEnvelope envelope, std::shared_ptr<SessionDiagnostics> diagnostics)
    : base_(std::move(base)), stage_(stage), envelope_(std::move(envelope)),
      diagnostics_(std::move(diagnostics)), fired_(std::make_shared<bool>(false)) {}

void PasteEnding::confirm(std::optional<bool> confirmed) const {
    if (!diagnostics_ || std::exchange(*fired_, true))
        return;
    TelemetryEvent::DictationEnd e = base_;
    if (confirmed != false) {
        e.outcome = TelemetryEvent::DictationOutcome::success;
        e.stage = TelemetryEvent::DictationStage::insert;
        e.delivery = TelemetryEvent::DeliveryDetail{std::nullopt, std::nullopt,
                                                    confirmed ? TelemetryEvent::DeliveryProof::fetched
                                                              : TelemetryEvent::DeliveryProof::unknown};
        diagnostics_->record(TelemetryEvent(e), envelope_);
        if (e.kind == TelemetryEvent::DictationKind::dictation)
            diagnostics_->reportFirstDictation();
        return;
    }
    e.outcome = TelemetryEvent::DictationOutcome::failed;
    e.stage = stage_;
    e.reason = TelemetryEvent::TerminalReason::insertFail;
    e.degraded.reset();
    e.stopMs.reset();
    e.phases.reset();
    e.rescueWhy.reset();
    e.delivery =
        TelemetryEvent::DeliveryDetail{TelemetryEvent::CardCause::notFetched, std::nullopt, std::nullopt};
    diagnostics_->record(TelemetryEvent(e), envelope_);
}

DictationEnding::DictationEnding(Facts facts, std::shared_ptr<bool> written,
                                 std::shared_ptr<SessionDiagnostics> diagnostics,
                                 std::shared_ptr<SessionNotices> notices)
    : facts_(std::move(facts)), written_(std::move(written)), diagnostics_(std::move(diagnostics)),
      notices_(std::move(notices)) {}

DictationEnding DictationEnding::processed(bool assisting, std::optional<WallTime> cleanupStartedAt,
                                           std::optional<WallTime> cleanupFinishedAt) const {
    DictationEnding copy = *this;
    copy.facts_.assisting = assisting;
    copy.facts_.cleanupStartedAt = cleanupStartedAt;
    copy.facts_.cleanupFinishedAt = cleanupFinishedAt;
    return copy;
}

bool DictationEnding::take() const {
    if (!written_ || *written_)
        return false;
    *written_ = true;
    if (notices_)
        notices_->dictationEnded(facts_.dictationID);
    return facts_.measured && diagnostics_;
}

DictationEnding::Stage DictationEnding::raised(Stage stage) const {
    return facts_.heardAudio && stage < Stage::firstAudio ? Stage::firstAudio : stage;
}

void DictationEnding::phasesAndStop(TelemetryEvent::DictationEnd& end, Kind kind,
                                    std::optional<TelemetryEvent::Degradation> degraded, WallTime now) const {
    using detail_DictationEnding::tenMs;
    const Facts& f = facts_;
    if (kind != Kind::dictation || !detail_DictationEnding::allowsMilestone(degraded) || f.directMode ||
        !f.stopRequestedAt)
        return;
    end.stopMs = tenMs(*f.stopRequestedAt, now);
    if (f.rescueActive)
        return;
    TelemetryEvent::PhaseMetrics p;
    if (f.finalizeSentAt)
        p.tailMs = tenMs(*f.stopRequestedAt, *f.finalizeSentAt);
    if (f.finalizeSentAt && f.finalTextAcceptedAt)
        p.sttFinalizeMs = tenMs(*f.finalizeSentAt, *f.finalTextAcceptedAt);
    if (f.cleanupStartedAt && f.cleanupFinishedAt) {
        p.cleanupWaitMs = tenMs(*f.cleanupStartedAt, *f.cleanupFinishedAt);
        p.postprocessMs = tenMs(*f.cleanupFinishedAt, now);
        p.keyupStreamFinal = f.keyupStreamFinal;
        if (f.keyupStreamFinal == true)
            p.keyupTextUnchanged = f.keyupTextUnchanged;
        p.speculativeCleanup = TelemetryEvent::SpeculativeCleanup::off;
    }
    end.phases = p;
}

bool DictationEnding::write(Outcome outcome, std::optional<Reason> reason, Kind kind,
                            std::optional<TelemetryEvent::Degradation> degraded,
                            std::optional<std::int64_t> serverCode,
                            std::optional<TelemetryEvent::DeliveryDetail> delivery,
                            std::optional<TelemetryEvent::RescueFailure> rescue,
                            std::optional<TelemetryEvent::AbortSource> abort) const {
    if (!take())
        return false;
    const Facts& f = facts_;
    if (reason == Reason::session401 && f.assisting)
        kind = Kind::assistant;
    if (outcome == Outcome::success && !degraded && f.rescueActive)
        degraded = TelemetryEvent::Degradation::rescued;
    Stage stage = f.stage;
    if (outcome == Outcome::success && stage <= Stage::finalize)
        stage = Stage::insert;
    TelemetryEvent::DictationEnd e;
    e.outcome = outcome;
    e.stage = raised(stage);
    e.reason = reason;
    e.kind = kind;
    e.degraded = degraded;
    e.serverCode = serverCode;
    e.sdid = f.sdid;
    if (outcome == Outcome::success)
        phasesAndStop(e, kind, degraded, Scheduler::current().wallNow());
    e.startMs = f.startMs;
    if (reason == Reason::emptyResult)
        e.capture = f.signal == CaptureEvidence::Signal::signal    ? TelemetryEvent::CaptureSignal::signal_
                    : f.signal == CaptureEvidence::Signal::silence ? TelemetryEvent::CaptureSignal::silence
                                                                   : TelemetryEvent::CaptureSignal::noData;
    e.recMs = f.recMs;
    e.trigger = f.trigger;
    e.delivery = delivery;
    e.rescue = rescue;
    e.detached = f.detached;
    e.balance = f.balance;
    e.abort = abort;
    e.rescueWhy = f.rescueWhy;
    diagnostics_->record(TelemetryEvent(e), std::nullopt);
    if (outcome == Outcome::success && kind == Kind::dictation &&
        detail_DictationEnding::allowsMilestone(degraded))
        diagnostics_->reportFirstDictation();
    return true;
}

bool DictationEnding::writeCancel(TelemetryEvent::AbortSource source, Kind kind) const {
    if (!take())
        return false;
    const Facts& f = facts_;
    TelemetryEvent::DictationEnd e;
    e.outcome = Outcome::userAbort;
    e.stage = f.stage <= Stage::wsReady ? raised(f.stage) : f.stage;
    e.kind = kind;
    e.sdid = f.sdid;
    e.startMs = f.startMs;
    e.recMs = f.recMs;
    e.detached = f.detached;
    e.balance = f.balance;
    e.trigger = f.trigger;
    e.abort = source;
    e.rescueWhy = f.rescueWhy;
    diagnostics_->record(TelemetryEvent(e), std::nullopt);
    return true;
}

PasteEnding DictationEnding::freezeForPaste(Kind kind) const {
    if (isWritten())
        return {};
    const Facts& f = facts_;
    const std::optional<TelemetryEvent::Degradation> degraded =
        f.rescueActive ? std::optional(TelemetryEvent::Degradation::rescued) : std::nullopt;
    TelemetryEvent::DictationEnd base;
    phasesAndStop(base, kind, degraded, Scheduler::current().wallNow());
    base.kind = kind;
    base.degraded = degraded;
    base.sdid = f.sdid;
    base.startMs = f.startMs;
    base.recMs = f.recMs;
    base.trigger = f.trigger;
    base.detached = f.detached;
    base.balance = f.balance;
    base.rescueWhy = f.rescueWhy;
    const TelemetryEnvelope envelope = diagnostics_ ? diagnostics_->envelope() : TelemetryEnvelope{};
    if (!take())
        return {};
    return PasteEnding(std::move(base), raised(f.stage), envelope, diagnostics_);
}

std::optional<FrozenTerminal> DictationEnding::freeze() const {
    if (isWritten())
        return std::nullopt;
    const Facts& f = facts_;
    FrozenTerminal frozen;
    frozen.envelope = diagnostics_ ? diagnostics_->envelope() : TelemetryEnvelope{};
    frozen.sdid = f.sdid;
    frozen.startMs = f.startMs;
    frozen.recMs = f.recMs;
    frozen.stage = raised(f.stage);
    frozen.trigger = f.trigger;
    frozen.detached = f.detached;
    frozen.balance = f.balance.value_or(TelemetryEvent::DictationBalance{});
    frozen.rescueWhy = f.rescueWhy;
    if (!take())
        return std::nullopt;
    return frozen;
}

void DictationEnding::writeAbandoned(const FrozenTerminal& frozen, Outcome outcome,
                                     std::optional<Reason> reason,
                                     std::optional<TelemetryEvent::Degradation> degraded,
                                     std::optional<TelemetryEvent::DeliveryDetail> delivery,
                                     const std::shared_ptr<bool>& once) const {
    if (!diagnostics_ || (once && std::exchange(*once, true)))
        return;
    diagnostics_->record(TelemetryEvent(frozen.abandonedDelivery(outcome, reason, degraded, delivery)),
                         frozen.envelope);
    if (outcome == Outcome::success && detail_DictationEnding::allowsMilestone(degraded))
        diagnostics_->reportFirstDictation();
}

std::shared_ptr<RescueEndReport> DictationEnding::rescueEndReport() const {
    const std::optional<FrozenTerminal> frozen = freeze();
    if (!frozen)
        return nullptr;
    return std::make_shared<detail_DictationEnding::FrozenRescueEnd>(*this, *frozen);
}

void DictationEnding::writeRescueEnd(const FrozenTerminal& frozen, Outcome outcome,
                                     std::optional<Reason> reason,
                                     std::optional<TelemetryEvent::RescueFailure> failure,
                                     std::optional<std::int64_t> chars,
                                     const std::shared_ptr<bool>& once) const {
    if (!diagnostics_ || (once && std::exchange(*once, true)))
        return;
    diagnostics_->record(TelemetryEvent(frozen.rescueEnd(outcome, reason, failure, chars)), frozen.envelope);
}

} // namespace zv
