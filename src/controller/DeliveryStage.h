#pragma once
// The delivery stage of a dictation: everything that takes a dictation's text into its field. It
// owns the anchored field (FieldAnchoring), the live driver and the live delivery's set-up
// (LiveDictationDriver, LiveDeliverySetUp), the final delivery (DictationDelivery) and the
// return-hold window (ReturnHoldWindow), builds them in one place and wires them to one another.
// It answers whether a dictation's text is still on its way (DeliveryProgress, for the window, the
// anchor commands and the results) and tells the rest of the dictation what happened through its
// signals: the rescue, the recovery list and the refusal tone hang off them. Asks the recovery list
// for a kept recording.

#include "controller/ControllerContext.h"
#include "controller/DictationDelivery.h"
#include "controller/DictationRun.h"
#include "controller/FieldAnchoring.h"
#include "controller/LiveDeliverySetUp.h"
#include "controller/LiveDictationDriver.h"
#include "controller/ReturnHoldWindow.h"

#include <QObject>

#include <memory>
#include <optional>

namespace zv {

class DictationPipeline;
class RecoveryOffers;

class DeliveryStage final : public QObject, private DeliveryProgress {
    Q_OBJECT

public:
    // `recovery` outlives the stage.
    DeliveryStage(const ControllerContext& context, DictationRuns& runs, RecoveryOffers& recovery);
    ~DeliveryStage() override;
    DeliveryStage(const DeliveryStage&) = delete;
    DeliveryStage& operator=(const DeliveryStage&) = delete;

    // The text of a dictation is on its way to its field: the session finishes it, a live
    // coordinator still writes, or a live paste was not fetched yet.
    bool deliveryInProgress() const override;
    // A grace flush of a paste is scheduled and the field has not fetched the paste.
    bool pasteGraceOpen() const override;
    // The notice about a text that did not reach its field, with its copy action.
    void reportNotInserted(const QString& text);
    // The same answers, for the results that hold back while a text is on its way.
    const DeliveryProgress& progress() const { return *this; }

Q_SIGNALS:
    // A partly inserted dictation's text is in: the recovery list's card about it.
    void partlyDelivered(const PendingPartialCard& card);
    // A rescued or kept text went to the history.
    void rescuedTextSaved(const RescuedTextSaved& saved);
    // The running agent capture hears text, or speech going on.
    void agentCaptureText(const QString& text);
    void agentCaptureActivity();
    // The microphone delivers, or the capture closed: the tones.
    void microphoneLive();
    void captureClosed();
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
    // A rescue took the indicator over.
    void rescueIndicatorLatched();
    // The live set-up decided whether spoken commands run in this dictation.
    void commandsDecided(bool active);
    // The anchored field and the browser extensions' states.
    void fieldAnchorChanged();
    void chromeExtensionStateChanged();
    void safariExtensionStateChanged();
    // A command was refused: the refusal tone.
    void refused();
    // An anchor command needs Accessibility, which is missing.
    void accessibilityMissing();

private:
    // The controller still reaches the parts for its own operations.
    friend class DictationPipeline;
    FieldAnchoring& anchoring() { return state_.anchoring; }
    ReturnHoldWindow& returnHold() { return state_.returnHold; }
    LiveDictationDriver& live() { return state_.live; }
    LiveDeliverySetUp& liveSetUp() { return state_.liveSetUp; }
    DictationDelivery& delivery() { return state_.delivery; }

    const ControllerContext& context_;
    // Built in this order and torn down in reverse: each part reaches only into those above it,
    // but for the anchoring, which asks the live driver below it which coordinators still deliver
    // (never while they are built).
    struct State {
        State(const ControllerContext& context, DictationRuns& runs, const DeliveryProgress& progress,
              RecoveryOffers& recovery);
        FieldAnchoring anchoring;
        LiveDictationDriver live;
        ReturnHoldWindow returnHold;
        DictationDelivery delivery;
        LiveDeliverySetUp liveSetUp;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
