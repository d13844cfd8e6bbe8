#include "stream/DictationConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace zv {

namespace detail_DictationConfig {

QJsonArray strings(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

} // namespace detail_DictationConfig

QByteArray DictationConfig::toJson() const {
    using detail_DictationConfig::strings;
    QJsonObject o;
    o.insert(u"context", context);
    o.insert(u"language", QJsonObject{{QStringLiteral("main"), language.main},
                                      {QStringLiteral("additional"), strings(language.additional)}});
    o.insert(u"multilingual", multilingual);
    o.insert(u"dictionary", strings(dictionary));
    QJsonArray replacements;
    for (const WordReplacement& r : wordReplacements)
        replacements.append(QJsonObject{{QStringLiteral("from"), r.from}, {QStringLiteral("to"), r.to}});
    o.insert(u"wordReplacements", replacements);
    o.insert(u"punctuationMode", punctuationMode);
    o.insert(u"zodiMarkers", zodiMarkers);
    o.insert(u"dictationCommands", dictationCommands);
    o.insert(u"disabledCommands", strings(disabledCommands));
    o.insert(u"removeFillerWords", removeFillerWords);
    o.insert(u"fillerWords", strings(fillerWords));
    o.insert(u"lowercase", lowercase);
    // These two and the two flags further down are written only as true.
    if (dropFinalPeriod.value_or(false))
        o.insert(u"dropFinalPeriod", true);
    if (fewerCommas.value_or(false))
        o.insert(u"fewerCommas", true);
    o.insert(u"realtime", realtime);
    o.insert(u"liveEnhanceRequested", liveEnhanceRequested);
    o.insert(u"mode", mode);
    if (shadowCorrelationId)
        o.insert(u"shadowCorrelationId", *shadowCorrelationId);
    if (targetLanguage)
        o.insert(u"targetLanguage", *targetLanguage);
    if (dictionaryTerms)
        o.insert(u"dictionaryTerms", strings(*dictionaryTerms));
    if (precedingContext)
        o.insert(u"precedingContext", *precedingContext);
    if (followingContext)
        o.insert(u"followingContext", *followingContext);
    if (sourceDictationId)
        o.insert(u"sourceDictationId", *sourceDictationId);
    if (epochMode.value_or(false))
        o.insert(u"epochMode", true);
    if (keepEngineMarks.value_or(false))
        o.insert(u"keepEngineMarks", true);
    if (sttEngine)
        o.insert(u"sttEngine", *sttEngine);
    o.insert(u"ack", ack);
    if (audioCodec)
        o.insert(u"audioCodec", *audioCodec);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool DictationConfig::isGermanLanguage(const QString& code) {
    const QString lower = code.toLower();
    return lower == u"de" || lower.startsWith(u"de-") || lower.startsWith(u"de_");
}

QStringList DictationConfig::mergeTerms(const QStringList& base, const QStringList& extra) {
    QStringList result = base;
    QSet<QString> seen;
    for (const QString& entry : base)
        seen.insert(entry.toLower());
    for (const QString& entry : extra) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QString key = trimmed.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(trimmed);
    }
    return result;
}

std::optional<QString> DictationConfig::selectedSttEngine(bool testerActive, const QString& choice) {
    if (testerActive && (choice == u"1" || choice == u"2" || choice == u"3"))
        return choice;
    return std::nullopt;
}

} // namespace zv
