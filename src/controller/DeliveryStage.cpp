#include "controller/DeliveryStage.h"

#include "controller/DictationDelivery.h"
#include "controller/FieldAnchoring.h"
#include "controller/LiveDeliverySetUp.h"
#include "controller/LiveDictationDriver.h"
#include "controller/RecoveryOffers.h"
#include "paste/TextInserter.h"
#include "session/DictationSession.h"

namespace zv {

namespace detail_DeliveryStage {

bool promiseUnfetched(const TextInserter& inserter) {
    return inserter.pendingPromise() && !inserter.pendingPromise()->didFetch();
}

} // namespace detail_DeliveryStage

DeliveryStage::State::State(const ControllerContext& context, DictationRuns& runs,
                            const DeliveryProgress& progress, RecoveryOffers& recovery)
    : anchoring(context, runs, live, progress), live(context, runs, anchoring),
      returnHold(context, runs, progress), delivery(context, runs, live, returnHold, recovery),
      liveSetUp(context, runs, anchoring, progress, live, delivery) {}

DeliveryStage::DeliveryStage(const ControllerContext& context, DictationRuns& runs, RecoveryOffers& recovery)
    : context_(context), state_(context, runs, *this, recovery) {
    LiveDictationDriver* live = &state_.live;
    connect(live, &LiveDictationDriver::agentCaptureText, this, &DeliveryStage::agentCaptureText);
    connect(live, &LiveDictationDriver::agentCaptureActivity, this, &DeliveryStage::agentCaptureActivity);
    connect(live, &LiveDictationDriver::microphoneLive, this, &DeliveryStage::microphoneLive);
    connect(live, &LiveDictationDriver::captureClosed, this, &DeliveryStage::captureClosed);
    connect(live, &LiveDictationDriver::refused, this, &DeliveryStage::refused);
    DictationDelivery* delivery = &state_.delivery;
    connect(delivery, &DictationDelivery::partlyDelivered, this, &DeliveryStage::partlyDelivered);
    connect(delivery, &DictationDelivery::rescuedTextSaved, this, &DeliveryStage::rescuedTextSaved);
    connect(delivery, &DictationDelivery::agentCaptureText, this, &DeliveryStage::agentCaptureText);
    connect(delivery, &DictationDelivery::assistantResultShown, this, &DeliveryStage::assistantResultShown);
    connect(delivery, &DictationDelivery::livePillShown, this, &DeliveryStage::livePillShown);
    connect(delivery, &DictationDelivery::livePillHidden, this, &DeliveryStage::livePillHidden);
    connect(delivery, &DictationDelivery::textLeftUnprocessed, this, &DeliveryStage::textLeftUnprocessed);
    connect(delivery, &DictationDelivery::assistantStagesEnded, this, &DeliveryStage::assistantStagesEnded);
    connect(delivery, &DictationDelivery::richMarkupDropped, this, &DeliveryStage::richMarkupDropped);
    connect(delivery, &DictationDelivery::recordingClockClosing, this, &DeliveryStage::recordingClockClosing);
    connect(delivery, &DictationDelivery::rescueIndicatorLatched, this,
            &DeliveryStage::rescueIndicatorLatched);
    connect(&state_.liveSetUp, &LiveDeliverySetUp::commandsDecided, this, &DeliveryStage::commandsDecided);
    FieldAnchoring* anchoring = &state_.anchoring;
    connect(anchoring, &FieldAnchoring::fieldAnchorChanged, this, &DeliveryStage::fieldAnchorChanged);
    connect(anchoring, &FieldAnchoring::chromeExtensionStateChanged, this,
            &DeliveryStage::chromeExtensionStateChanged);
    connect(anchoring, &FieldAnchoring::safariExtensionStateChanged, this,
            &DeliveryStage::safariExtensionStateChanged);
    connect(anchoring, &FieldAnchoring::refused, this, &DeliveryStage::refused);
    connect(anchoring, &FieldAnchoring::accessibilityMissing, this, &DeliveryStage::accessibilityMissing);
    connect(live, &LiveDictationDriver::webDeliveryForgotten, anchoring, &FieldAnchoring::forgetWebDelivery);
}

DeliveryStage::~DeliveryStage() = default;

bool DeliveryStage::deliveryInProgress() const {
    using P = DictationSession::Phase;
    const P phase = context_.published().phase();
    if (phase == P::finalizing || phase == P::refining || phase == P::assisting || phase == P::rescuing)
        return true;
    if (state_.live.anyCoordinatorBusy())
        return true;
    const TextInserter& inserter = context_.inserter();
    return detail_DeliveryStage::promiseUnfetched(inserter) && !inserter.pendingPromise()->timedOut();
}

void DeliveryStage::reportNotInserted(const QString& text) {
    state_.delivery.reportNotInserted(text, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt);
}

bool DeliveryStage::pasteGraceOpen() const {
    const TextInserter& inserter = context_.inserter();
    return inserter.graceFlushScheduled() && detail_DeliveryStage::promiseUnfetched(inserter);
}

} // namespace zv
