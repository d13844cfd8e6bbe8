// The controller's answers to its parts that need more than a line.

#include "controller/ControllerHosts.h"

namespace zv {

void DictationController::ResultNeeds::openAssistantCursorStage() {
    if (controller.openAssistantCursorStage(false, true)) {
        controller.seams().panels.hideRecorder();
        controller.hideLivePill();
    }
}

void DictationController::ResultNeeds::uploadEmptyPosthocSegment() {
    const DiagnosticsContext context = controller.delivery().diagnosticsContext();
    controller.delivery().uploadDiagSegments({DiagSegment{kPosthocSegmentIndex, QString(), std::nullopt}},
                                             context.clientReference, context.token);
}

} // namespace zv
