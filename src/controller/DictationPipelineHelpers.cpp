// Small decisions the other parts of the controller take at one point of their flow: the log word
// of a character at an insertion seam, the microphone fields a history row stores, and the end of
// a dictation's telemetry context.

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

namespace detail_DictationPipelineHelpers {

// Whole decimal integers with an optional sign, nothing else (no blanks, no exponent).
bool isDecimalInteger(const QString& value) {
    qsizetype i = 0;
    if (i < value.size() && (value[i] == u'+' || value[i] == u'-'))
        ++i;
    if (i == value.size())
        return false;
    for (; i < value.size(); ++i)
        if (value[i] < u'0' || value[i] > u'9')
            return false;
    return true;
}

} // namespace detail_DictationPipelineHelpers

std::optional<QString>
DictationPipeline::microphoneFieldsJSON(const std::optional<std::map<QString, QString>>& fields) {
    using namespace detail_DictationPipelineHelpers;
    if (!fields || fields->empty())
        return std::nullopt;
    static const QStringList textKeys = {QStringLiteral("transport"), QStringLiteral("mic_mfr"),
                                         QStringLiteral("mic_mod")};
    QJsonObject object;
    for (const auto& [key, value] : *fields) {
        if (textKeys.contains(key)) {
            object.insert(key, value);
            continue;
        }
        bool ok = false;
        if (isDecimalInteger(value)) {
            const qint64 n = value.toLongLong(&ok);
            if (ok) {
                object.insert(key, n);
                continue;
            }
        }
        const double d = value.toDouble(&ok);
        // JSON has no form for NaN or infinity: such a value stays the text it was.
        if (ok && std::isfinite(d))
            object.insert(key, d);
        else
            object.insert(key, value);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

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

void DictationPipeline::clearTelemetryContext() {
    if (TelemetryUploader* uploader = TelemetryUploader::shared())
        uploader->setDictationActive(false);
    TelemetryContext& context = TelemetryContext::shared();
    context.setMode(std::nullopt);
    context.setTargetCategory(std::nullopt);
    context.setLanguage(std::nullopt);
    context.setModule(std::nullopt);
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
