#include "controller/DictationPipeline.h"

namespace zv {

void DictationPipeline::followRunWrites() {
    AdmissionStage* admission = state_.admission.get();
    DictationResults* results = state_.results.get();
    QObject::connect(state_.deliveryStage.get(), &DeliveryStage::richMarkupDropped, results,
                     &DictationResults::dropRichMarkup);
    QObject::connect(state_.deliveryStage.get(), &DeliveryStage::recordingClockClosing, admission,
                     &AdmissionStage::closeRecordingClock);
    QObject::connect(state_.deliveryStage.get(), &DeliveryStage::rescueIndicatorLatched, admission,
                     &AdmissionStage::latchRescueIndicator);
    QObject::connect(state_.deliveryStage.get(), &DeliveryStage::commandsDecided, admission,
                     &AdmissionStage::noteCommandsActive);
    QObject::connect(results, &DictationResults::cleanupContextRescued, admission,
                     &AdmissionStage::noteCleanupWireContext);
    QObject::connect(state_.results.get(), &DictationResults::cursorQuestionMovingToPanel, admission,
                     [admission] {
                         admission->noteCursorStage(false);
                         admission->noteAssistantStage(true);
                     });
    QObject::connect(state_.results.get(), &DictationResults::panelDictationEnding, admission,
                     &AdmissionStage::notePanelDictationEnded);
    QObject::connect(state_.deliveryStage.get(), &DeliveryStage::assistantStagesEnded, admission,
                     [admission] {
                         admission->noteAssistantStage(false);
                         admission->noteCursorStage(false);
                     });
    QObject::connect(&rescue(), &RescueFlow::collectionModeKept, admission,
                     &AdmissionStage::noteCollectionModeKept);
    QObject::connect(state_.wiring.get(), &CollaboratorWiring::onboardingDemoReset, admission,
                     &AdmissionStage::forgetOnboardingDemoUnlock);
}

} // namespace zv
