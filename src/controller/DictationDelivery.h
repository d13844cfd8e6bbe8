#pragma once
// The delivery at the end of a dictation: the final insertion of a text that was not written
// live (fitted to the caret and pasted, its paste outcome followed), the close of a live delivery
// (its last words, a held-back command, the text that missed its field), the one end record and
// the trace upload, the notice about text that did not reach its field with its click-to-insert,
// the indicators until the return to idle, and the hand-over to the history. Owns the open paste
// outcomes, the start target of a rescued dictation, the recorder's hide timer and the click
// insertion the application object sets. Takes each routed result with its record (the
// dictation's facts and its end record, which it writes) and reads where the dictation stopped
// from the current dictation; tells of a refused held-back command through its signal. Calls the
// return-hold window, the rescue, the recovery list (for a kept recording) and tells the rescue and its cards
// through signals; asks the live driver for the coordinator, the held-back panel and the edit context; tells
// the agent capture, the live pill and the published state through its signals; calls the panels, assistant,
// editing, telemetry, notice and navigation seams.

#include "controller/ControllerPart.h"
#include "controller/ControllerTypes.h"
#include "controller/DictationResults.h"
#include "controller/PasteOutcomeLatch.h"
#include "delivery/DirectDictationPeers.h"
#include "delivery/LiveDeliveryTypes.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Cancellable.h"
#include "foundation/Task.h"
#include "models/EditCommand.h"
#include "networking/DiagTraceTypes.h"
#include "paste/TextInserter.h"
#include "platform/workspace/Workspace.h"
#include "session/DictationResult.h"
#include "session/DictationSession.h"

#include <QPointer>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zv {

class DirectDictationCoordinator;
class LiveDictationDriver;
class PendingWork;
class RecoveryOffers;
class ReturnHoldWindow;

// A rescued or kept text went to the history: once its record is written, the rescue lists it and
// the automatic recovery may run.
struct RescuedTextSaved {
    QString audioURL;
    std::shared_ptr<PendingWork> persistence;
    std::optional<QString> token;
    std::optional<QString> generation;
    bool retain = false;
    QString text;
    bool operator==(const RescuedTextSaved&) const = default;
};

class DictationDelivery : public ControllerPart, public HeldCommands, public ResultDelivery {
    Q_OBJECT

public:
    using PasteOutcomeLatch = zv::PasteOutcomeLatch;

    // Where a rescued dictation started; its text may still go there while the live delivery's
    // guards pass.
    struct RescueStartTarget {
        std::optional<QUuid> dictationID;
        RunningApplication app;
        std::shared_ptr<DeliveryGuards> guards;
        bool watchesPage() const { return guards && guards->watchesPage(); }
        bool anchored() const { return guards && guards->anchored(); }
        // Whether the page and the anchor still hold; nil when they cannot tell or are not watched.
        std::optional<bool> pageGuard() const { return watchesPage() ? guards->samePage() : std::nullopt; }
        std::optional<bool> anchorGuard() const {
            return anchored() ? std::optional(guards->anchorHolds()) : std::nullopt;
        }
        // Its application is the frontmost one.
        bool isFrontmost(Workspace& workspace) const;
        // Its text may still be pasted: the application runs and is in front, the page (when it
        // cannot tell: yes) and the anchor hold, and the application is still in front after
        // the guards took their time.
        bool isStillValid(Workspace& workspace) const;
    };
    // One delivered segment of a diagnostic trace.
    using DiagSegment = DiagTraceSegment;
    static constexpr int kPosthocSegmentIndex = 65535;
    struct DiagnosticsContext {
        QString clientReference;
        QString token;
        bool operator==(const DiagnosticsContext&) const = default;
    };
    using HeldCommandResult = zv::HeldCommandResult;
    // The end-of-dictation record still open while a live delivery finishes, and the live-end
    // measurement taken at the close.
    struct LiveEndMeasurement {
        LiveEndAnchors anchors;
        TelemetryEnvelope envelope;
    };
    using DeliveryReport = std::function<void(
        TelemetryEvent::DictationOutcome, std::optional<TelemetryEvent::TerminalReason>,
        std::optional<TelemetryEvent::Degradation>, std::optional<TelemetryEvent::DeliveryDetail>)>;
    struct LiveDeliveryReport {
        TelemetryEvent::DictationOutcome outcome = TelemetryEvent::DictationOutcome::success;
        std::optional<TelemetryEvent::TerminalReason> reason;
        std::optional<TelemetryEvent::Degradation> degradation;
        bool operator==(const LiveDeliveryReport&) const = default;
    };

    DictationDelivery(const ControllerContext& context, DictationRuns& runs, LiveDictationDriver& live,
                      ReturnHoldWindow& returnHold, RecoveryOffers& recovery);

    // End-of-dictation telemetry.
    // Each writes the dictation's one end record, unless it was written before.
    void emitDeliveryEnd(const DictationEnding& ending, TextInserter::Outcome outcome,
                         TelemetryEvent::DictationKind kind);
    void emitDeliverySuccess(const DictationEnding& ending, TelemetryEvent::DictationKind kind);
    // The end record of a dictation typed live, from the delivery as it stood when its intake ended.
    void emitLiveDeliveryEnd(const DictationEnding& ending, const LiveDeliverySummary& end);
    // The trace upload's reference and token for a dictation run under diagnostics (its
    // `clientReference`), else none.
    DiagnosticsContext diagnosticsContext(const std::optional<QString>& clientReference) const;
    void uploadDiagSegments(const QList<DiagSegment>& segments, const QString& clientReference,
                            const QString& token);

    // The notice about a text that did not reach its field, with its copy and insert actions.
    void reportNotInserted(const QString& text, const std::optional<QString>& shownText, bool rich,
                           const std::optional<QString>& title, const std::optional<QString>& detail,
                           const std::optional<QUuid>& dictationID, std::optional<RunningApplication> app);

    // Final insertion of a text that was not written live.
    void composeInsertion(const DictationResult& result, const QString& text,
                          std::optional<RescueStartTarget> startTarget, bool resultIsPartial,
                          std::optional<PendingPartialCard> partialCard, bool posthocTrace);
    // Remembers where a live dictation started, for a later delivery of a rescued text.
    void noteRescueStartTarget(std::optional<RescueStartTarget> target) {
        state_.rescueStartTarget = std::move(target);
    }
    // A paste's outcome is still awaited.
    bool hasOpenPasteOutcomes() const { return !state_.openPasteOutcomes.empty(); }
    // Nobody waits for a paste outcome any longer: each open one resolves as undetermined.
    void resolveOpenPasteOutcomes();
    // A disable: the assistant fallback is dropped, the recorder's hide timer stops.
    void dropDeferredAssistantFallback() { state_.deferredAssistantFallback.reset(); }
    void cancelRecorderHide();

    // The dictation's situation leaves the telemetry context (mode, target category, language,
    // module) and uploads may run again.
    void clearTelemetryContext();
    // Indicators and the return to idle.
    void showIndicator(DictationSession::Phase phase);
    void finishIdle();
    void scheduleRecorderHide();

    // Endings that put no text into a field.
    void finishAgentCapture(const DictationResult& result) override;
    void finishPanelLive(const DictationResult& result, const QString& text) override;

    // History.
    // The capture's level fields as the history row keeps them: a JSON object whose values are
    // numbers where they read as numbers (the microphone's transport, maker and model stay text);
    // none without fields.
    static std::optional<QString> microphoneFieldsJSON(const std::optional<DiagFields>& fields);
    double recordingDurationSeconds(const DictationResult& result) const;
    // The result's `text` goes into the history (with its recording, where it is kept).
    void saveToHistory(const DictationResult& result, const QString& text);
    void discardDictationRecording(const QString& audioURL, const DictationRecording& recording);

    // Closes live output: true when the dictation is to be written to the history.
    bool deliverFinalText(const DictationResult& result,
                          std::shared_ptr<DirectDictationCoordinator> coordinator, bool rescued,
                          std::optional<PendingPartialCard> partialCard);
    void runHeldCommand(EditCommandAction action, const QStringList& arguments,
                        std::function<void(HeldCommandResult)> done) override;
    // (title, detail) of the notice about text that did not reach its field.
    static std::pair<std::optional<QString>, std::optional<QString>>
    pasteOutcomeNoticeText(bool unconfirmed, bool anchored, bool remainder);
    // The result's `text` goes into its field (live or by paste) and into the history.
    void routeStandardResult(const DictationResult& result, const QString& text,
                             const std::optional<PendingPartialCard>& partial, bool posthoc) override;

    // The end of a live delivery: its report, the live-end event, the partial card, the trace
    // upload and the quick-dictionary panel.
    static LiveDeliveryReport liveDeliveryReport(const LiveDeliverySummary& end, bool failure);
    static void finishDirectDelivery(const LiveDeliverySummary& end, const DeliveryReport& report,
                                     bool failure, std::optional<LiveEndMeasurement> measurement,
                                     QPointer<DictationDelivery> delivery, bool mayReportIncomplete,
                                     std::optional<PendingPartialCard> partialCard,
                                     DiagnosticsContext context, bool panelWanted);

    TextInserter::Outcome insertAtFocus(const QString& text, bool markup,
                                        std::optional<TargetApplication> app, const PasteTargetCheck* check,
                                        std::function<void()> notFetched) override;
    // Click-to-insert: puts a text into the field in front after the user clicked into it (one of
    // the app's own floating panels holds the keyboard), into `app` when it still runs. The answer
    // holds the insertion's outcome; none when no application could take the text (`refused`) or
    // when a new dictation or a disable overtook the click.
    struct ClickInsertion {
        std::optional<TextInserter::Outcome> outcome;
        bool refused = false;
    };
    using ClickInserted = std::function<void(const ClickInsertion&)>;
    void clickInsert(const QString& text, bool rich, std::optional<TargetApplication> app,
                     ClickInserted done);
    // The live-collection run's stop target drifted: checked once, in the background.
    void noteCollectionDrift();

    // The class of the character beside a seam, as the delivery trace records it.
    static QString seamCharacterClass(const std::optional<QString>& character);

    // Once-per-module hints after a saved dictation; true from the offer skips the other.
    bool offerModuleSetup();
    void showRetentionNotice(const DictationResult& result);

Q_SIGNALS:
    // A partly inserted dictation's text is in: the recovery list's card about it.
    void partlyDelivered(const PendingPartialCard& card);
    // A rescued or kept text went to the history.
    void rescuedTextSaved(const RescuedTextSaved& saved);
    // The running agent capture hears the last words of the stream.
    void agentCaptureText(const QString& text);
    // The assistant presented a result.
    void assistantResultShown();
    void livePillShown();
    void livePillHidden();
    // The clean-up left the text as it was said.
    void textLeftUnprocessed();
    // The dictation's end closed the assistant's answer panel and cursor stages.
    void assistantStagesEnded();
    // The text goes out plain: its formatted form is dropped.
    void richMarkupDropped();
    // The final delivery stops the recording's clock at `now`.
    void recordingClockClosing(zv::WallTime now);
    // A rescue took the indicator over: the dictation's end leaves the answer panel to it.
    void rescueIndicatorLatched();
    // The editor refused a held-back command (`kind` 0) or found its field unclear (1): the notice
    // about it.
    void heldCommandRefused(const QString& title, const std::optional<QString>& detail, int kind);

private:
    // A restyled e-mail result: 0 its stop application is in front (or it is none of those), 1 it
    // is gone or another one is, 2 nothing is in front.
    int styleStopTargetState() const;
    // Paste outcomes. The handlers of one insertion hold what they captured at composition.
    struct PasteHandlers {
        std::shared_ptr<PasteOutcomeLatch> latch;
        QPointer<DictationDelivery> delivery;
        int epoch = 0;
        std::optional<AssistantReplacement> replacement;
        std::optional<QUuid> dictationID;
        QString text;
        bool rich = false;
        QString displayText;
        std::optional<RescueStartTarget> startTarget;
        std::optional<PendingPartialCard> partialCard;
    };
    static bool prePasteGuard(const PasteHandlers& h);
    static void handlePasteNotConfirmed(const PasteHandlers& h, std::optional<TargetApplication> frontmost);
    static void handleLatePasteConfirmation(const PasteHandlers& h);
    static void handlePasteConfirmed(const PasteHandlers& h);
    void forgetPasteOutcome(std::uint64_t id);
    bool isRescueStartTargetUsable(const RescueStartTarget& target);
    std::optional<RescueStartTarget> currentRescueStartTarget(std::optional<RescueStartTarget> target,
                                                              const std::optional<QUuid>& dictationID) const;
    int targetGate(const std::optional<RescueStartTarget>& startTarget);
    void emitGateEnd(const DictationEnding& ending, int gate, TelemetryEvent::DictationKind kind);
    std::optional<RunningApplication> noticeApplication(const std::optional<RescueStartTarget>& startTarget);
    void emptyOwnInsertStack();
    void discardRecording(const QString& audioURL);
    static QString preparedSalvageTail(const DictationResult& result);
    void postNotInsertedLive(const live::Summary& summary, bool anchoredAllowed,
                             const std::optional<QUuid>& dictationID);
    // A text that did not reach its field, as its notice offers it: the text handed to the
    // inserter, the text as the user reads it, where "Einfügen" takes it, and its dictation.
    struct NotInsertedText {
        QString text;
        QString shown;
        bool rich = false;
        std::optional<TargetApplication> target;
        std::optional<QUuid> dictationID;
    };
    // The "Nicht eingefügt" notice; its "Einfügen" explains itself on the same notice when no
    // application could take the text.
    NotificationEvent notInsertedNotice(const NotInsertedText& t, const QString& title,
                                        const std::optional<QString>& detail);
    bool liveDeliveryRunning() const;
    Task<> runInsertAfterClick(QString text, bool markup, std::optional<RunningApplication> stored,
                               ClickInserted done);
    static void logDiag(DiagCategory category, const QString& event, const DiagFields& fields = {}) {
        ZVDiag::shared().log(category, event, fields);
    }

    LiveDictationDriver& live_;
    ReturnHoldWindow& returnHold_;
    RecoveryOffers& recovery_;
    struct State {
        // Paste outcomes, by a serial id of this delivery (never a reusable address).
        std::map<std::uint64_t, std::shared_ptr<PasteOutcomeLatch>> openPasteOutcomes;
        std::uint64_t nextPasteOutcomeID = 1;
        std::optional<AssistantReplacement> deferredAssistantFallback;
        std::optional<RescueStartTarget> rescueStartTarget;
        // The recorder's hide after a dictation.
        std::optional<Cancellable> hideWork;
        // The collection stop whose drift from its target was noted.
        std::optional<std::uint64_t> driftNotedStop;
    };
    State state_;
    TaskScope tasks_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
