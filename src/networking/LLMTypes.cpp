#include "networking/LLMTypes.h"

#include "foundation/Json.h"
#include "networking/SmallCleanupProjection.h"

#include <QJsonArray>

namespace zv {

namespace detail_LLMTypes {
// An optional key that is missing or null is absent; any other type fails the answer.
template <class T> bool readOptional(const QJsonObject& o, const char* key, std::optional<T>& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.isBool())
            return false;
        out = v.toBool();
    } else {
        if (!v.isString())
            return false;
        out = v.toString();
    }
    return true;
}
} // namespace detail_LLMTypes

std::expected<LLMCleanupResponse, QString> decodeLLMCleanupResponse(const QByteArray& body) {
    using detail_LLMTypes::readOptional;
    const auto object = json::parseObject(body);
    if (!object)
        return std::unexpected(QStringLiteral("not an object"));
    LLMCleanupResponse r;
    const auto text = json::string(*object, u"text");
    if (!text)
        return std::unexpected(QStringLiteral("text missing"));
    r.text = *text;
    if (!readOptional(*object, "effective_tier", r.effectiveTier) ||
        !readOptional(*object, "medical_applied", r.medicalApplied) ||
        !readOptional(*object, "semantic_profile", r.semanticProfile) ||
        !readOptional(*object, "fach_hint", r.fachHint))
        return std::unexpected(QStringLiteral("optional member of wrong type"));
    const QJsonValue plan = object->value(QLatin1String("cleanup_plan"));
    if (plan.isObject()) {
        std::optional<QString> policy;
        if (!readOptional(plan.toObject(), "output_policy", policy))
            return std::unexpected(QStringLiteral("output_policy of wrong type"));
        r.cleanupPlanOutputPolicy = policy;
    } else if (!plan.isUndefined() && !plan.isNull()) {
        return std::unexpected(QStringLiteral("cleanup_plan of wrong type"));
    }
    return r;
}

QString AssistantFieldContext::categoryFor(const std::optional<QString>& appCategory) {
    static const QStringList known = {QStringLiteral("email"), QStringLiteral("messaging"),
                                      QStringLiteral("coding"), QStringLiteral("notes")};
    return appCategory && known.contains(*appCategory) ? *appCategory : QString();
}

QJsonObject AssistantFieldContext::toJson() const {
    QJsonArray otherList;
    for (const Other& o : others)
        otherList.append(QJsonObject{{QStringLiteral("label"), o.label},
                                     {QStringLiteral("text"), o.text},
                                     {QStringLiteral("truncated"), o.truncated}});
    return {{QStringLiteral("category"), category},
            {QStringLiteral("field"), QJsonObject{{QStringLiteral("kind"), field.kind},
                                                  {QStringLiteral("label"), field.label},
                                                  {QStringLiteral("before"), field.before},
                                                  {QStringLiteral("after"), field.after},
                                                  {QStringLiteral("before_truncated"), field.beforeTruncated},
                                                  {QStringLiteral("after_truncated"), field.afterTruncated}}},
            {QStringLiteral("others"), otherList}};
}

AssistantResult AssistantResult::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    const QString probe = trimmed.toLower();
    struct Marker {
        const char* text;
        Mode mode;
    };
    static const Marker markers[] = {{"[[mode:replace]]", Mode::Replace},
                                     {"[[mode:insert]]", Mode::Insert},
                                     {"[[mode:answer]]", Mode::Answer}};
    for (const Marker& m : markers) {
        const QLatin1String marker(m.text);
        if (!probe.startsWith(marker))
            continue;
        const QString rest = trimmed.mid(marker.size()).trimmed();
        if (rest.isEmpty())
            return {Mode::Answer, QString(), false};
        return {m.mode, rest, false};
    }
    return {Mode::Answer, trimmed, false};
}

QString cleanupUserContent(const QString& transcript, const std::optional<QString>& preceding,
                           const std::optional<QString>& following) {
    const bool hasBefore = preceding && !preceding->isEmpty();
    const bool hasAfter = following && !following->isEmpty();
    if (!hasBefore && !hasAfter)
        return transcript;
    QStringList lines;
    if (hasBefore)
        lines << QStringLiteral("<PRECEDING_TEXT>") + *preceding + QStringLiteral("</PRECEDING_TEXT>");
    if (hasAfter)
        lines << QStringLiteral("<FOLLOWING_TEXT>") + *following + QStringLiteral("</FOLLOWING_TEXT>");
    lines << QStringLiteral("<TRANSCRIPT>") + transcript + QStringLiteral("</TRANSCRIPT>");
    return lines.join(QLatin1Char('\n'));
}

QJsonObject cleanupBody(const CleanupRequest& r) {
    QJsonObject body{
        {QStringLiteral("mode"), QStringLiteral("cleanup")},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"),
                                 cleanupUserContent(r.transcript, r.precedingText, r.followingText)}}}},
        {QStringLiteral("prompt_id"), r.promptID}};
    json::setIfPresent(body, QStringLiteral("context"), r.context);
    json::setIfPresent(body, QStringLiteral("main_language"), r.mainLanguage);
    json::setIfPresent(body, QStringLiteral("client_reference_id"), r.clientReferenceId);
    json::setIfPresent(body, QStringLiteral("multilingual_detected"), r.multilingualDetected);
    json::setIfPresent(body, QStringLiteral("punctuation_mode"), r.punctuationMode);
    json::setIfPresent(body, QStringLiteral("zodi_markers"), r.zodiMarkers);
    json::setIfPresent(body, QStringLiteral("source_dictation_id"), r.sourceDictationId);
    if (r.dropFinalPeriod)
        body.insert(QStringLiteral("drop_final_period"), true);
    if (r.fewerCommas)
        body.insert(QStringLiteral("fewer_commas"), true);
    return body;
}

double cleanupDeadlineSeconds(const QString& transcript) {
    const double n = double(transcript.toUcs4().size());
    return std::min(50.0, 8.5 + 0.0032 * n);
}

QString chooseCleanupResult(const LLMCleanupResponse& answer, const QString& dictated,
                            const QString& promptID) {
    if (answer.cleanupPlanOutputPolicy &&
        *answer.cleanupPlanOutputPolicy == QLatin1String("server_small_word_gap_zodi_v4"))
        return answer.text;
    if (answer.semanticProfile) {
        if (answer.semanticProfile->toLower() == QLatin1String("small"))
            return SmallCleanupProjection::project(dictated, answer.text);
        return answer.text;
    }
    if (promptID == QLatin1String("default") && answer.effectiveTier &&
        answer.effectiveTier->toLower() == QLatin1String("s"))
        return SmallCleanupProjection::project(dictated, answer.text);
    return answer.text;
}

} // namespace zv
