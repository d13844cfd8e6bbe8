// Small decisions the other parts of the controller take at one point of their flow: the log word
// of a character at an insertion seam and the start of a dictation's telemetry context.

#include "controller/DictationPipeline.h"

#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryUploader.h"
#include "models/ContentModule.h"
#include "text/Characters.h"

#include <cmath>

namespace zv {

void DictationPipeline::applyTelemetryContext(const DictationConfig& config,
                                              const std::optional<QString>& module,
                                              const std::optional<QString>& target) {
    TelemetryContext& context = TelemetryContext::shared();
    context.setMode(config.mode);
    context.setLanguage(config.language.main);
    context.setTargetCategory(target);
    context.setModule(module);
    if (TelemetryUploader* uploader = TelemetryUploader::shared())
        uploader->setDictationActive(true);
}

bool DictationPipeline::moduleForcesEnhancement() const {
    const ContentModule* module =
        current().record().module ? ContentModule::find(*current().record().module) : nullptr;
    return module && module->forcesEnhancement;
}

} // namespace zv
