#include "networking/DictionaryTypes.h"

#include "base/ReferenceDate.h"
#include "foundation/Json.h"
#include "models/AnnouncementDate.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

namespace zv {

namespace detail_DictionaryTypes {

// Spaces and tabs (Zs and U+0009); line breaks stay.
QString trimSpaces(const QString& text) {
    auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype b = 0, e = text.size();
    while (b < e && isSpace(text[b]))
        ++b;
    while (e > b && isSpace(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

std::optional<QString> stringMember(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::expected<DictionaryCorrection, QString> decodeCorrection(const QJsonValue& v) {
    if (!v.isObject())
        return std::unexpected(QStringLiteral("correction is not an object"));
    const QJsonObject o = v.toObject();
    auto from = stringMember(o, "from"), to = stringMember(o, "to"), language = stringMember(o, "language");
    if (!from || !to || !language)
        return std::unexpected(QStringLiteral("correction incomplete"));
    return DictionaryCorrection{*from, *to, *language};
}

} // namespace detail_DictionaryTypes

std::optional<WallTime> parseDictionaryDate(const QString& text) {
    const QString trimmed = detail_DictionaryTypes::trimSpaces(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto iso = parseAnnouncementDate(QStringView(trimmed)))
        return iso;
    // The plain form is UTC. Read date and time apart and join them in UTC: read as local time
    // first, a time in the hour skipped when summer time starts would not exist.
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    if (space < 0)
        return std::nullopt;
    const QDate date = QDate::fromString(trimmed.left(space), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(trimmed.mid(space + 1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime plain(date, time, QTimeZone::utc());
    return wallTimeFromUnixSeconds(std::chrono::seconds(plain.toSecsSinceEpoch()));
}

std::optional<bool> decodeLenientBool(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (json::isInteger(value))
        return *json::integer(value) != 0;
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (ok && decimal.match(text).hasMatch())
        return number != 0;
    // The platform's Boolean reading of a text.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

std::optional<QString> decodeLenientString(const QJsonValue& value) {
    if (value.isString()) {
        const QString text = value.toString();
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    if (json::isInteger(value))
        return QString::number(*json::integer(value));
    return std::nullopt;
}

std::expected<DictionaryResponse::Word, QString> decodeDictionaryWord(const QJsonValue& element,
                                                                      WallTime now) {
    using namespace detail_DictionaryTypes;
    if (!element.isObject())
        return std::unexpected(QStringLiteral("dictionary element is not an object"));
    const QJsonObject o = element.toObject();
    DictionaryResponse::Word w;
    const auto word = stringMember(o, "word");
    const auto source = stringMember(o, "source");
    bool sourceValid = false;
    if (source == QLatin1String("manual")) {
        sourceValid = true;
    } else if (source == QLatin1String("auto")) {
        w.source = DictionaryWordSource::Auto;
        sourceValid = true;
    }
    w.word = word.value_or(QString());
    w.hasValidSchemaFields = word && !isBlank(*word) && sourceValid;
    w.createdAt = now;
    if (auto created = stringMember(o, "created_at"))
        w.createdAt = parseDictionaryDate(*created).value_or(now);
    const QJsonValue corrections = o.value(QLatin1String("corrections"));
    if (!corrections.isUndefined() && !corrections.isNull()) {
        if (!corrections.isArray())
            return std::unexpected(QStringLiteral("corrections is not a list"));
        for (const QJsonValue& c : corrections.toArray()) {
            auto correction = decodeCorrection(c);
            if (!correction)
                return std::unexpected(correction.error());
            w.corrections.append(*correction);
        }
        w.hasCorrectionsMetadata = true;
    }
    return w;
}

std::expected<DictionaryResponse, QString> decodeDictionaryResponse(const QByteArray& body, WallTime now) {
    using namespace detail_DictionaryTypes;
    const auto object = json::parseObject(body);
    if (!object)
        return std::unexpected(QStringLiteral("not an object"));
    DictionaryResponse doc;
    const QJsonValue schema = object->value(QLatin1String("learning_schema"));
    if (!schema.isUndefined() && !schema.isNull()) {
        if (!json::isInteger(schema))
            return std::unexpected(QStringLiteral("learning_schema is not an integer"));
        doc.learningSchema = *json::integer(schema);
    }
    const bool learning = doc.learningSchema == 1;
    const QJsonValue words = object->value(QLatin1String("dictionary"));
    const QJsonValue replacements = object->value(QLatin1String("word_replacements"));
    const QJsonValue revision = object->value(QLatin1String("revision"));
    if (learning && (!words.isArray() || !replacements.isArray() || !revision.isString()))
        return std::unexpected(QStringLiteral("learning schema without lists or revision"));
    if ((!words.isUndefined() && !words.isNull() && !words.isArray()) ||
        (!replacements.isUndefined() && !replacements.isNull() && !replacements.isArray()))
        return std::unexpected(QStringLiteral("dictionary or word_replacements is not a list"));
    for (const QJsonValue& element : words.toArray()) {
        auto word = decodeDictionaryWord(element, now);
        if (!word)
            return std::unexpected(word.error());
        doc.dictionary.append(*word);
    }
    for (const QJsonValue& element : replacements.toArray()) {
        if (!element.isObject())
            return std::unexpected(QStringLiteral("replacement is not an object"));
        const QJsonObject o = element.toObject();
        DictionaryResponse::Replacement r;
        const auto original = stringMember(o, "original");
        const auto replacement = stringMember(o, "replacement");
        const QJsonValue enabled = o.value(QLatin1String("enabled"));
        r.original = original.value_or(QString());
        r.replacement = replacement.value_or(QString());
        r.enabled = decodeLenientBool(enabled).value_or(true);
        r.hasValidSchemaFields = original && !isBlank(*original) && replacement && enabled.isBool();
        doc.wordReplacements.append(r);
    }
    doc.revision = learning ? std::optional(revision.toString()) : decodeLenientString(revision);
    const QJsonValue blocked = object->value(QLatin1String("learning_blocked_words"));
    if (!blocked.isUndefined() && !blocked.isNull()) {
        const auto list = json::stringList(*object, u"learning_blocked_words");
        if (!list)
            return std::unexpected(QStringLiteral("learning_blocked_words is not a list of strings"));
        doc.learningBlockedWords = *list;
    }
    if (learning) {
        bool complete = doc.learningBlockedWords.has_value() && doc.revision && !doc.revision->isEmpty();
        for (const auto& w : doc.dictionary)
            complete = complete && w.hasCorrectionsMetadata && w.hasValidSchemaFields;
        for (const auto& r : doc.wordReplacements)
            complete = complete && r.hasValidSchemaFields;
        if (!complete)
            return std::unexpected(QStringLiteral("learning_schema: ") + kIncompleteLearningSchema);
    }
    return doc;
}

QString dictionaryDateText(WallTime time) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    return QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QJsonObject dictionaryPutBody(const DictionarySave& save) {
    QJsonArray words;
    for (const auto& w : save.words) {
        QJsonObject entry{{QStringLiteral("word"), w.word},
                          {QStringLiteral("dateAdded"), dictionaryDateText(w.createdAt)},
                          {QStringLiteral("source"), w.source == DictionaryWordSource::Auto
                                                         ? QStringLiteral("auto")
                                                         : QStringLiteral("manual")}};
        if (save.learningSchemaMode) {
            QJsonArray corrections;
            for (const auto& c : w.corrections)
                corrections.append(QJsonObject{{QStringLiteral("from"), c.from},
                                               {QStringLiteral("to"), c.to},
                                               {QStringLiteral("language"), c.language}});
            entry.insert(QStringLiteral("corrections"), corrections);
        }
        words.append(entry);
    }
    QJsonArray replacements;
    for (const auto& r : save.replacements)
        replacements.append(QJsonObject{{QStringLiteral("original"), r.original},
                                        {QStringLiteral("replacement"), r.replacement},
                                        {QStringLiteral("enabled"), r.enabled}});
    QJsonObject body{{QStringLiteral("dictionary"), words},
                     {QStringLiteral("word_replacements"), replacements}};
    json::setIfPresent(body, QStringLiteral("expected_revision"), save.expectedRevision);
    if (save.learningSchemaMode) {
        body.insert(QStringLiteral("learning_schema"), 1);
        body.insert(QStringLiteral("learning_blocked_words"), QJsonArray::fromStringList(save.blockedWords));
    }
    return body;
}

std::optional<DictionaryPutReply> readDictionaryPutReply(const QByteArray& body) {
    const auto object = json::parseObject(body);
    if (!object)
        return std::nullopt;
    DictionaryPutReply r;
    r.success = json::boolean(*object, u"success");
    r.error = json::string(*object, u"error");
    r.revision = decodeLenientString(object->value(QLatin1String("revision")));
    return r;
}

std::expected<DictionaryLearningReply, QString> decodeDictionaryLearningReply(const QByteArray& body) {
    const auto object = json::parseObject(body);
    if (!object)
        return std::unexpected(QStringLiteral("not an object"));
    const auto success = json::boolean(*object, u"success");
    const auto accepted = json::stringList(*object, u"accepted_ids");
    if (!success || !accepted)
        return std::unexpected(QStringLiteral("success or accepted_ids missing"));
    DictionaryLearningReply r{*success, *accepted, std::nullopt, std::nullopt};
    for (auto [key, out] : {std::pair{"screened_out", &r.screenedOut}, std::pair{"checked", &r.checked}}) {
        const QJsonValue v = object->value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            continue;
        if (!json::isInteger(v))
            return std::unexpected(QStringLiteral("count of wrong type"));
        *out = json::integer(v);
    }
    return r;
}

} // namespace zv
