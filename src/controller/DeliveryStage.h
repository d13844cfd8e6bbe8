#pragma once
// The delivery stage of a dictation: everything that takes a dictation's text into its field. It
// owns the anchored field (FieldAnchoring), the live driver and the live delivery's set-up
// (LiveDictationDriver, LiveDeliverySetUp), the final delivery (DictationDelivery) and the
// return-hold window (ReturnHoldWindow), builds them in one place and wires them to one another.
// It answers whether a dictation's text is still on its way (for the window, the anchor commands
// and the results) and tells the rest of the dictation what happened through its signals: the
// rescue and the recovery list hang off them. Asks the refusals through the controller's steps and
// the recovery list for a kept recording.

#include "controller/ControllerContext.h"
#include "controller/ControllerSteps.h"
#include "controller/DictationDelivery.h"
#include "controller/DictationRun.h"
#include "controller/ReturnHoldWindow.h"

#include <QObject>

#include <memory>
#include <optional>

namespace zv {

class DictationPipeline;
class FieldAnchoring;
class LiveDeliverySetUp;
class LiveDictationDriver;
class RecoveryOffers;

class DeliveryStage final : public QObject, private DeliveryProgress, private DeliveryStateSteps {
    Q_OBJECT

public:
    // `recovery` outlives the stage.
    DeliveryStage(const ControllerContext& context, DictationRun& current, const ControllerSteps& steps,
                  RecoveryOffers& recovery);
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
    // The same answers, for the concerns that still ask through the controller's steps.
    DeliveryStateSteps& progress() { return *this; }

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

private:
    // The controller still reaches the parts for its own operations.
    friend class DictationPipeline;
    FieldAnchoring& anchoring() const { return *state_.anchoring; }
    ReturnHoldWindow& returnHold() const { return *state_.returnHold; }
    LiveDictationDriver& live() const { return *state_.live; }
    LiveDeliverySetUp& liveSetUp() const { return *state_.liveSetUp; }
    DictationDelivery& delivery() const { return *state_.delivery; }

    const ControllerContext& context_;
    // Built in this order and torn down in reverse: each part reaches only into those above it.
    struct State {
        std::unique_ptr<FieldAnchoring> anchoring;
        std::unique_ptr<LiveDictationDriver> live;
        std::unique_ptr<ReturnHoldWindow> returnHold;
        std::unique_ptr<DictationDelivery> delivery;
        std::unique_ptr<LiveDeliverySetUp> liveSetUp;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
