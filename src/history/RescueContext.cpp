#include "history/RescueContext.h"

#include "foundation/Json.h"
#include "models/RawValue.h"

#include <QJsonArray>

namespace zv {

namespace detail_RescueContext {

// A required key: present with the right type.
template <class T, class Read> bool required(const QJsonObject& o, const char* key, T& out, Read read) {
    auto v = read(o, QString::fromLatin1(key));
    if (!v)
        return false;
    out = *v;
    return true;
}

// An optional key: missing or null gives absent; any other type fails.
template <class T, class Read>
bool optional(const QJsonObject& o, const char* key, std::optional<T>& out, Read read) {
    const QJsonValue value = o.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    auto v = read(o, QString::fromLatin1(key));
    if (!v)
        return false;
    out = *v;
    return true;
}

} // namespace detail_RescueContext

QJsonObject encodeRescueContext(const RescueContext& context) {
    const auto& p = context.processing;
    QJsonObject processing;
    processing.insert(QStringLiteral("context"), p.context);
    json::setIfPresent(processing, QStringLiteral("moduleSlug"), p.moduleSlug);
    processing.insert(QStringLiteral("mainLanguage"), p.mainLanguage);
    processing.insert(QStringLiteral("additionalLanguages"),
                      QJsonArray::fromStringList(p.additionalLanguages));
    processing.insert(QStringLiteral("multilingual"), p.multilingual);
    processing.insert(QStringLiteral("disabledCommands"), QJsonArray::fromStringList(p.disabledCommands));
    processing.insert(QStringLiteral("lowercase"), p.lowercase);
    processing.insert(QStringLiteral("removeFillerWords"), p.removeFillerWords);
    processing.insert(QStringLiteral("fillerWords"), QJsonArray::fromStringList(p.fillerWords));
    processing.insert(QStringLiteral("punctuationMode"), p.punctuationMode);
    processing.insert(QStringLiteral("zodiMarkers"), p.zodiMarkers);
    processing.insert(QStringLiteral("enhancementLevel"), toRaw(p.enhancementLevel));
    json::setIfPresent(processing, QStringLiteral("cleanupWireContext"), p.cleanupWireContext);
    json::setIfPresent(processing, QStringLiteral("dropFinalPeriod"), p.dropFinalPeriod);
    json::setIfPresent(processing, QStringLiteral("fewerCommas"), p.fewerCommas);
    json::setIfPresent(processing, QStringLiteral("styleLowercase"), p.styleLowercase);
    QJsonObject object;
    object.insert(QStringLiteral("processing"), processing);
    json::setIfPresent(object, QStringLiteral("partial"), context.partial);
    json::setIfPresent(object, QStringLiteral("jobID"), context.jobID);
    json::setIfPresent(object, QStringLiteral("delivery"), context.delivery);
    json::setIfPresent(object, QStringLiteral("recordingIncomplete"), context.recordingIncomplete);
    return object;
}

std::optional<RescueContext> decodeRescueContext(const QJsonObject& object) {
    using detail_RescueContext::optional;
    using detail_RescueContext::required;
    const auto str = [](const QJsonObject& o, QStringView k) { return json::string(o, k); };
    const auto boolean = [](const QJsonObject& o, QStringView k) { return json::boolean(o, k); };
    const auto list = [](const QJsonObject& o, QStringView k) { return json::stringList(o, k); };
    const auto obj = json::object(object, u"processing");
    if (!obj)
        return std::nullopt;
    RescueContext c;
    auto& p = c.processing;
    QString level;
    if (!required(*obj, "context", p.context, str) || !optional(*obj, "moduleSlug", p.moduleSlug, str) ||
        !required(*obj, "mainLanguage", p.mainLanguage, str) ||
        !required(*obj, "additionalLanguages", p.additionalLanguages, list) ||
        !required(*obj, "multilingual", p.multilingual, boolean) ||
        !required(*obj, "disabledCommands", p.disabledCommands, list) ||
        !required(*obj, "lowercase", p.lowercase, boolean) ||
        !required(*obj, "removeFillerWords", p.removeFillerWords, boolean) ||
        !required(*obj, "fillerWords", p.fillerWords, list) ||
        !required(*obj, "punctuationMode", p.punctuationMode, str) ||
        !required(*obj, "zodiMarkers", p.zodiMarkers, boolean) ||
        !required(*obj, "enhancementLevel", level, str))
        return std::nullopt;
    const auto enhancement = fromRaw<EnhancementLevel>(level);
    if (!enhancement)
        return std::nullopt;
    p.enhancementLevel = *enhancement;
    if (!optional(*obj, "cleanupWireContext", p.cleanupWireContext, str) ||
        !optional(*obj, "dropFinalPeriod", p.dropFinalPeriod, boolean) ||
        !optional(*obj, "fewerCommas", p.fewerCommas, boolean) ||
        !optional(*obj, "styleLowercase", p.styleLowercase, boolean))
        return std::nullopt;
    if (!optional(object, "partial", c.partial, str) || !optional(object, "jobID", c.jobID, str) ||
        !optional(object, "delivery", c.delivery, str) ||
        !optional(object, "recordingIncomplete", c.recordingIncomplete, boolean))
        return std::nullopt;
    return c;
}

std::optional<RescueContext> decodeRescueContext(const QByteArray& json) {
    const auto object = json::parseObject(json);
    if (!object)
        return std::nullopt;
    return decodeRescueContext(*object);
}

} // namespace zv
