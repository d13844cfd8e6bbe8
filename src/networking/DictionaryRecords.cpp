#include "networking/DictionaryTypes.h"
#include "networking/DictionaryWordEncoding.h"

#include "base/ReferenceDate.h"
#include "base/Uuid.h"
#include "foundation/Json.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace zv {

namespace detail_DictionaryRecords {

// UTF-16 code units re-mapped so that their order is code-point order: surrogates (which stand
// for code points above U+FFFF) sort above U+E000..U+FFFF.
inline char16_t codePointOrderUnit(char16_t u) {
    if (u >= 0xD800) {
        if (u >= 0xE000)
            return char16_t(u - 0x800);
        return char16_t(u + 0x2000);
    }
    return u;
}

void appendJsonString(QByteArray& out, const QString& text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (u < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(u));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendDate(QByteArray& out, WallTime time) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, secondsSinceReferenceDate(time));
    out.append(buffer, ec == std::errc() ? int(end - buffer) : 0);
}

void appendCorrection(QByteArray& out, const DictionaryCorrection& pair) {
    out += "{\"from\":";
    appendJsonString(out, pair.from);
    out += ",\"to\":";
    appendJsonString(out, pair.to);
    out += ",\"language\":";
    appendJsonString(out, pair.language);
    out += '}';
}

template <class T, class Append> QByteArray encodeArray(const QList<T>& items, Append append) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        append(out, items[i]);
    }
    out += ']';
    return out;
}

std::optional<QJsonArray> parseArray(const QByteArray& json) {
    const auto doc = json::parseDocument(json);
    if (!doc || !doc->isArray())
        return std::nullopt;
    return doc->array();
}

std::optional<DictionaryCorrection> readCorrection(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    auto from = json::string(o, u"from"), to = json::string(o, u"to"),
         language = json::string(o, u"language");
    if (!from || !to || !language)
        return std::nullopt;
    return DictionaryCorrection{*from, *to, *language};
}

std::optional<QList<DictionaryCorrection>> readCorrections(const QJsonArray& array) {
    QList<DictionaryCorrection> out;
    out.reserve(array.size());
    for (const QJsonValue& v : array) {
        auto pair = readCorrection(v);
        if (!pair)
            return std::nullopt;
        out.append(*pair);
    }
    return out;
}

std::optional<DictionaryWord> readWord(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto word = json::string(o, u"word");
    const auto sourceText = json::string(o, u"source");
    const QJsonValue created = o.value(QLatin1String("createdAt"));
    if (!word || !sourceText || !created.isDouble())
        return std::nullopt;
    const auto source = dictionaryWordSourceFromRaw(*sourceText);
    if (!source)
        return std::nullopt;
    DictionaryWord w{*word, *source, wallTimeFromReferenceSeconds(created.toDouble()), {}};
    const QJsonValue corrections = o.value(QLatin1String("corrections"));
    if (!corrections.isUndefined() && !corrections.isNull()) {
        if (!corrections.isArray())
            return std::nullopt;
        auto pairs = readCorrections(corrections.toArray());
        if (!pairs)
            return std::nullopt;
        w.corrections = std::move(*pairs);
    }
    return w;
}

std::optional<ReplacementRule> readRule(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = json::string(o, u"id");
    const auto original = json::string(o, u"original");
    const auto replacement = json::string(o, u"replacement");
    const auto enabled = json::boolean(o, u"enabled");
    if (!id || !original || !replacement || !enabled || !parseUuid(id->toStdString()))
        return std::nullopt;
    return ReplacementRule{QUuid::fromString(*id), *original, *replacement, *enabled};
}

} // namespace detail_DictionaryRecords

QString toRaw(DictionaryWordSource source) {
    return source == DictionaryWordSource::Auto ? QStringLiteral("auto") : QStringLiteral("manual");
}

std::optional<DictionaryWordSource> dictionaryWordSourceFromRaw(const QString& raw) {
    if (raw == QLatin1String("manual"))
        return DictionaryWordSource::Manual;
    if (raw == QLatin1String("auto"))
        return DictionaryWordSource::Auto;
    return std::nullopt;
}

bool dictionaryTextsEqual(const QString& a, const QString& b) {
    if (a == b)
        return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool codePointLess(QStringView a, QStringView b) {
    using detail_DictionaryRecords::codePointOrderUnit;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x != y)
            return codePointOrderUnit(x) < codePointOrderUnit(y);
    }
    return a.size() < b.size();
}

bool DictionaryCorrection::operator==(const DictionaryCorrection& other) const {
    return dictionaryTextsEqual(from, other.from) && dictionaryTextsEqual(to, other.to) &&
           dictionaryTextsEqual(language, other.language);
}

QString correctionKey(const QString& from, const QString& to, const QString& language) {
    const QString f = from.normalized(QString::NormalizationForm_C);
    const QString t = to.normalized(QString::NormalizationForm_C);
    const QString l = language.toLower();
    QString key;
    key.reserve(f.size() + t.size() + l.size() + 2);
    key.append(f).append(QChar(0x0001)).append(t).append(QChar(0x0001)).append(l);
    return key;
}

const QString& correctionKey(const DictionaryCorrection& pair) {
    return pair.keyCache.get({&pair.from, &pair.to, &pair.language},
                             [&pair] { return correctionKey(pair.from, pair.to, pair.language); });
}

void sortCorrections(QList<DictionaryCorrection>& pairs) {
    if (pairs.size() < 2)
        return;
    std::vector<std::pair<QString, qsizetype>> keyed;
    keyed.reserve(std::size_t(pairs.size()));
    for (qsizetype i = 0; i < pairs.size(); ++i)
        keyed.emplace_back(correctionKey(pairs[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });
    QList<DictionaryCorrection> sorted;
    sorted.reserve(pairs.size());
    for (const auto& [key, index] : keyed)
        sorted.append(pairs[index]);
    pairs = std::move(sorted);
}

size_t qHash(const DictionaryCorrection& pair, size_t seed) {
    constexpr auto nfc = QString::NormalizationForm_C;
    return qHashMulti(seed, pair.from.normalized(nfc), pair.to.normalized(nfc),
                      pair.language.normalized(nfc));
}

bool DictionaryWord::operator==(const DictionaryWord& other) const {
    return source == other.source && createdAt == other.createdAt && corrections == other.corrections &&
           dictionaryTextsEqual(word, other.word);
}

bool ReplacementRule::operator==(const ReplacementRule& other) const {
    return id == other.id && enabled == other.enabled && dictionaryTextsEqual(original, other.original) &&
           dictionaryTextsEqual(replacement, other.replacement);
}

bool LearningObservationKey::operator<(const LearningObservationKey& other) const {
    if (owner != other.owner)
        return owner < other.owner;
    if (generation != other.generation)
        return generation < other.generation;
    if (dictationID != other.dictationID)
        return codePointLess(dictationID, other.dictationID);
    if (pair != other.pair)
        return codePointLess(pair, other.pair);
    return codePointLess(target, other.target);
}

size_t qHash(const LearningObservationKey& key, size_t seed) {
    return qHashMulti(seed, key.owner, key.generation, key.dictationID, key.pair, key.target);
}

WallTime storedDictionaryDate(WallTime time) {
    return wallTimeFromReferenceSeconds(secondsSinceReferenceDate(time));
}

QByteArray encodeDictionaryCorrections(const QList<DictionaryCorrection>& pairs) {
    return detail_DictionaryRecords::encodeArray(pairs, detail_DictionaryRecords::appendCorrection);
}

std::optional<QList<DictionaryCorrection>> decodeDictionaryCorrections(const QByteArray& json) {
    const auto array = detail_DictionaryRecords::parseArray(json);
    if (!array)
        return std::nullopt;
    return detail_DictionaryRecords::readCorrections(*array);
}

void appendDictionaryWord(QByteArray& out, const DictionaryWord& w) {
    using namespace detail_DictionaryRecords;
    out += "{\"word\":";
    appendJsonString(out, w.word);
    out += ",\"source\":";
    appendJsonString(out, toRaw(w.source));
    out += ",\"createdAt\":";
    appendDate(out, w.createdAt);
    out += ",\"corrections\":";
    out += encodeArray(w.corrections, appendCorrection);
    out += '}';
}

QByteArray encodeDictionaryWords(const QList<DictionaryWord>& words) {
    return detail_DictionaryRecords::encodeArray(words, appendDictionaryWord);
}

std::optional<QList<DictionaryWord>> decodeDictionaryWords(const QByteArray& json) {
    const auto array = detail_DictionaryRecords::parseArray(json);
    if (!array)
        return std::nullopt;
    QList<DictionaryWord> out;
    out.reserve(array->size());
    for (const QJsonValue& v : *array) {
        auto word = detail_DictionaryRecords::readWord(v);
        if (!word)
            return std::nullopt;
        out.append(std::move(*word));
    }
    return out;
}

std::optional<ReadableDictionaryWords> decodeReadableDictionaryWords(const QByteArray& json) {
    const auto array = detail_DictionaryRecords::parseArray(json);
    if (!array)
        return std::nullopt;
    ReadableDictionaryWords out;
    for (const QJsonValue& v : *array) {
        if (auto word = detail_DictionaryRecords::readWord(v))
            out.words.append(std::move(*word));
        else
            ++out.unreadable;
    }
    return out;
}

QByteArray encodeReplacementRules(const QList<ReplacementRule>& rules) {
    using namespace detail_DictionaryRecords;
    return encodeArray(rules, [](QByteArray& out, const ReplacementRule& r) {
        out += "{\"id\":";
        appendJsonString(out, r.id.toString(QUuid::WithoutBraces).toUpper());
        out += ",\"original\":";
        appendJsonString(out, r.original);
        out += ",\"replacement\":";
        appendJsonString(out, r.replacement);
        out += r.enabled ? ",\"enabled\":true}" : ",\"enabled\":false}";
    });
}

std::optional<QList<ReplacementRule>> decodeReplacementRules(const QByteArray& json) {
    const auto array = detail_DictionaryRecords::parseArray(json);
    if (!array)
        return std::nullopt;
    QList<ReplacementRule> out;
    out.reserve(array->size());
    for (const QJsonValue& v : *array) {
        auto rule = detail_DictionaryRecords::readRule(v);
        if (!rule)
            return std::nullopt;
        out.append(std::move(*rule));
    }
    return out;
}

QByteArray encodeDictionaryTexts(const QStringList& texts) {
    return detail_DictionaryRecords::encodeArray(texts, detail_DictionaryRecords::appendJsonString);
}

std::optional<QStringList> decodeDictionaryTexts(const QByteArray& json) {
    const auto array = detail_DictionaryRecords::parseArray(json);
    if (!array)
        return std::nullopt;
    QStringList out;
    out.reserve(array->size());
    for (const QJsonValue& v : *array) {
        if (!v.isString())
            return std::nullopt;
        out.append(v.toString());
    }
    return out;
}

QByteArray encodeDictionaryDates(const DictionaryDates& dates) {
    using namespace detail_DictionaryRecords;
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, date] : dates) {
        if (!first)
            out += ',';
        first = false;
        appendJsonString(out, key);
        out += ':';
        appendDate(out, date);
    }
    out += '}';
    return out;
}

std::optional<DictionaryDates> decodeDictionaryDates(const QByteArray& json) {
    const auto object = json::parseObject(json);
    if (!object)
        return std::nullopt;
    DictionaryDates out;
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (!it.value().isDouble())
            return std::nullopt;
        out[it.key()] = wallTimeFromReferenceSeconds(it.value().toDouble());
    }
    return out;
}

} // namespace zv
