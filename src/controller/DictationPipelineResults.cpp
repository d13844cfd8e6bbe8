// What the results report, followed by the delivery, the live driver, the capture notices and the
// controller itself.

#include "controller/DictationPipeline.h"

#include "controller/CaptureProblems.h"
#include "controller/DictationDelivery.h"
#include "controller/DictationResults.h"
#include "controller/LiveDictationDriver.h"

namespace zv {

void DictationPipeline::followResults() {
    DictationResults* results = state_.results.get();
    DictationDelivery* delivery = &state_.deliveryStage->delivery();
    LiveDictationDriver* live = &state_.deliveryStage->live();
    QObject::connect(results, &DictationResults::processingFailed, this,
                     &DictationPipeline::handleProcessingFailure);
    QObject::connect(results, &DictationResults::assistantCursorStageWanted, this, [this] {
        if (openAssistantCursorStage(false, true)) {
            seams().panels.hideRecorder();
            hideLivePill();
        }
    });
    QObject::connect(results, &DictationResults::assistantAnswered, this,
                     &DictationPipeline::incrementAssistantResultTick);
    QObject::connect(results, &DictationResults::captureProblemFound, state_.captureProblems.get(),
                     &CaptureProblems::report);
    QObject::connect(results, &DictationResults::emptyPosthocSegmentDue, delivery,
                     [delivery](const std::optional<QString>& clientReference) {
                         const DiagnosticsContext context = delivery->diagnosticsContext(clientReference);
                         delivery->uploadDiagSegments(
                             {DiagSegment{kPosthocSegmentIndex, QString(), std::nullopt}},
                             context.clientReference, context.token);
                     });
    QObject::connect(results, &DictationResults::recordingDiscarded, delivery,
                     &DictationDelivery::discardDictationRecording);
    QObject::connect(
        results, &DictationResults::textModuleCommanded, live,
        [live](const TextModuleCommand& command, const std::optional<TextModuleStarter::Request>& request) {
            live->handleTextModuleCommand(command, request, std::nullopt, {});
        });
    QObject::connect(results, &DictationResults::textNotInserted, delivery,
                     [delivery](const QString& text, const QString& title,
                                const std::optional<QString>& detail, const std::optional<QUuid>& dictationID,
                                const std::optional<RunningApplication>& app) {
                         delivery->reportNotInserted(text, text, false, title, detail, dictationID, app);
                     });
}

} // namespace zv
