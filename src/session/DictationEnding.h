#pragma once
// The one end record of a dictation. The session takes what it knows of the dictation when it
// hands its result on, and the stage that learns how the dictation ended (its delivery, its
// command, its answer) writes the record from that: whoever writes first writes it, once for the
// dictation (the session shares the same once with its own endings: a failure, a cancel). Only
// the times measured up to the moment of writing are read then.

#include "audio/CaptureFailure.h"
#include "base/Clock.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryEvent.h"
#include "session/DictationSessionTypes.h"

#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace zv {

class RescueEndReport;
class SessionDiagnostics;
class SessionNotices;

// The confirmation of a paste decides the end record frozen when the paste was made: success
// unless the paste is known to have failed. Called once; later calls do nothing.
class PasteEnding {
public:
    PasteEnding() = default;
    PasteEnding(TelemetryEvent::DictationEnd base, TelemetryEvent::DictationStage stage,
                TelemetryEnvelope envelope, std::shared_ptr<SessionDiagnostics> diagnostics);
    explicit operator bool() const { return bool(diagnostics_); }
    void confirm(std::optional<bool> confirmed) const;

private:
    TelemetryEvent::DictationEnd base_;
    TelemetryEvent::DictationStage stage_ = TelemetryEvent::DictationStage::start;
    TelemetryEnvelope envelope_;
    std::shared_ptr<SessionDiagnostics> diagnostics_;
    std::shared_ptr<bool> fired_;
};

class DictationEnding {
public:
    using Outcome = TelemetryEvent::DictationOutcome;
    using Reason = TelemetryEvent::TerminalReason;
    using Kind = TelemetryEvent::DictationKind;
    using Stage = TelemetryEvent::DictationStage;

    // What the session knew of the dictation when it was taken.
    struct Facts {
        std::optional<QUuid> dictationID;
        // Only a measured dictation writes a record; every one ends its notices.
        bool measured = false;
        Stage stage = Stage::start;
        // The capture delivered audio (raises the stage to the first audio).
        bool heardAudio = false;
        CaptureEvidence::Signal signal = CaptureEvidence::Signal::noData;
        // The question was being answered by the assistant; the dictation was a question to it
        // from the start.
        bool assisting = false;
        bool assistantQuestion = false;
        // The text came through a rescue of the recording.
        bool rescueActive = false;
        bool directMode = false;
        std::optional<QString> sdid;
        std::optional<std::int64_t> startMs;
        std::optional<std::int64_t> recMs;
        std::optional<TelemetryEvent::DeviceTrigger> trigger;
        std::optional<TelemetryEvent::DetachedInfo> detached;
        std::optional<TelemetryEvent::DictationBalance> balance;
        std::optional<Reason> rescueWhy;
        std::optional<WallTime> stopRequestedAt;
        std::optional<WallTime> finalizeSentAt;
        std::optional<WallTime> finalTextAcceptedAt;
        std::optional<WallTime> cleanupStartedAt;
        std::optional<WallTime> cleanupFinishedAt;
        std::optional<bool> keyupStreamFinal;
        std::optional<bool> keyupTextUnchanged;
        bool operator==(const Facts&) const = default;
    };

    // No dictation: nothing is ever written.
    DictationEnding() = default;
    // `written` is the dictation's once, shared with its session.
    DictationEnding(Facts facts, std::shared_ptr<bool> written,
                    std::shared_ptr<SessionDiagnostics> diagnostics, std::shared_ptr<SessionNotices> notices);
    bool operator==(const DictationEnding& other) const {
        return facts_ == other.facts_ && written_ == other.written_;
    }

    bool rescueActive() const { return facts_.rescueActive; }
    // The dictation's end record was written (or is being written by a paste's confirmation).
    bool isWritten() const { return !written_ || *written_; }

    // The record once the text was processed: whether the assistant was answering it, and when
    // the clean-up started and finished (none where it did not run).
    DictationEnding processed(bool assisting, std::optional<WallTime> cleanupStartedAt,
                              std::optional<WallTime> cleanupFinishedAt) const;
    // The kind a cancel of the dictation counts as.
    Kind cancelKind() const {
        return facts_.assisting || facts_.assistantQuestion ? Kind::assistant : Kind::dictation;
    }

    // Writes the record; false when it was written before or the dictation is not measured.
    bool write(Outcome outcome, std::optional<Reason> reason, Kind kind = Kind::dictation,
               std::optional<TelemetryEvent::Degradation> degraded = std::nullopt,
               std::optional<std::int64_t> serverCode = std::nullopt,
               std::optional<TelemetryEvent::DeliveryDetail> delivery = std::nullopt,
               std::optional<TelemetryEvent::RescueFailure> rescue = std::nullopt,
               std::optional<TelemetryEvent::AbortSource> abort = std::nullopt) const;
    // The record of a cancel from `source`.
    bool writeCancel(TelemetryEvent::AbortSource source, Kind kind) const;
    // Takes the record for a paste whose confirmation decides it; none when it was written.
    PasteEnding freezeForPaste(Kind kind) const;
    // Takes the record for a delivery or a rescue that decides it later; none when it was written.
    std::optional<FrozenTerminal> freeze() const;
    // The record of a frozen delivery that ended: once per `once`.
    void writeAbandoned(const FrozenTerminal& frozen, Outcome outcome, std::optional<Reason> reason,
                        std::optional<TelemetryEvent::Degradation> degraded,
                        std::optional<TelemetryEvent::DeliveryDetail> delivery,
                        const std::shared_ptr<bool>& once) const;
    // The report of a rescue that goes on after its session let go: written at its first report;
    // none when the record was written before.
    std::shared_ptr<RescueEndReport> rescueEndReport() const;
    // The record of a rescue that ended after its session let go, written once per `once`.
    void writeRescueEnd(const FrozenTerminal& frozen, Outcome outcome, std::optional<Reason> reason,
                        std::optional<TelemetryEvent::RescueFailure> failure,
                        std::optional<std::int64_t> chars, const std::shared_ptr<bool>& once) const;

private:
    bool take() const;
    Stage raised(Stage stage) const;
    void phasesAndStop(TelemetryEvent::DictationEnd& end, Kind kind,
                       std::optional<TelemetryEvent::Degradation> degraded, WallTime now) const;

    Facts facts_;
    std::shared_ptr<bool> written_;
    std::shared_ptr<SessionDiagnostics> diagnostics_;
    std::shared_ptr<SessionNotices> notices_;
};

} // namespace zv
