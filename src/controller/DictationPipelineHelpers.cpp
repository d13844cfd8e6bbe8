// Small decisions the other parts of the controller take at one point of their flow: the log word
// of a character at an insertion seam and the start of a dictation's telemetry context.

#include "controller/DictationPipeline.h"

#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryUploader.h"
#include "models/ContentModule.h"
#include "text/Characters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

QJsonObject DictationPipeline::DiagUpload::toJson() const {
    QJsonArray list;
    for (const Seg& seg : segments) {
        QJsonObject o{{QStringLiteral("seg_idx"), qint64(seg.segIdx)},
                      {QStringLiteral("inserted"), seg.inserted}};
        if (seg.corrected)
            o.insert(QStringLiteral("corrected"), *seg.corrected);
        list.append(o);
    }
    return {{QStringLiteral("client_reference_id"), clientReferenceID}, {QStringLiteral("segments"), list}};
}

bool DictationPipeline::moduleForcesEnhancement() const {
    const ContentModule* module =
        current().record().module ? ContentModule::find(*current().record().module) : nullptr;
    return module && module->forcesEnhancement;
}

} // namespace zv
