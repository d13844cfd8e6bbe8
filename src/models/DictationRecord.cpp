#include "models/DictationRecord.h"

#include "base/ReferenceDate.h"
#include "base/Uuid.h"
#include "foundation/Json.h"
#include "models/TextCompare.h"
#include "models/TextCounts.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace zv {

namespace detail_DictationRecord {

using namespace Qt::StringLiterals;

bool equalOptional(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || canonicallyEqual(*a, *b);
}

// Writes object members in the order given, which QJsonObject would sort.
class OrderedWriter {
public:
    void add(QLatin1StringView key, const QJsonValue& value) {
        out_ += out_.isEmpty() ? '{' : ',';
        out_ += '"';
        out_ += QByteArray(key.data(), key.size());
        out_ += "\":";
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        out_ += array.mid(1, array.size() - 2);
    }
    void addIfPresent(QLatin1StringView key, const std::optional<QString>& value) {
        if (value)
            add(key, QJsonValue(*value));
    }
    QByteArray finish() {
        out_ += out_.isEmpty() ? "{}" : "}";
        return out_;
    }

private:
    QByteArray out_;
};

// Missing or null reads as absent; a value of another type fails the record.
template <class T, class Read>
bool readOptional(const QJsonObject& object, QLatin1StringView key, std::optional<T>& out, Read read) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    out = read(value);
    return out.has_value();
}

std::optional<QString> text(const QJsonValue& value) {
    return json::string(value);
}

std::optional<bool> boolean(const QJsonValue& value) {
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

// A date the clock type can hold (about 292 years around 1970).
bool representable(double referenceSeconds) {
    return std::isfinite(referenceSeconds) &&
           std::abs(referenceSeconds + double(kReferenceDateUnixSeconds)) < 9.2e9;
}

size_t hashText(const QString& text, size_t seed) {
    return qHash(text.normalized(QString::NormalizationForm_C), seed);
}

size_t hashOptional(const std::optional<QString>& text, size_t seed) {
    seed = qHashMulti(seed, text.has_value());
    return text ? hashText(*text, seed) : seed;
}

} // namespace detail_DictationRecord

qint64 DictationRecord::durationMillis(double seconds) {
    const double millis = std::trunc(seconds * 1000.0);
    if (!(millis >= 1.0))
        return 0; // also catches NaN
    if (millis >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(millis);
}

bool DictationRecord::rawDiffers(const QString& rawText, const QString& finalText) {
    return !canonicallyEqual(rawText, finalText);
}

DictationRecord DictationRecord::create(std::optional<QString> id, WallTime createdAt, double durationSeconds,
                                        QString finalText, QString rawText, EnhancementLevel enhancement,
                                        std::optional<QString> moduleSlug, bool multilingualDetected,
                                        std::optional<QString> translationTarget) {
    DictationRecord record;
    record.id = id ? std::move(*id) : QString::fromStdString(makeUuidText());
    record.createdAt = createdAt;
    record.durationMS = durationMillis(durationSeconds);
    record.wordCount = zv::wordCount(finalText);
    record.charCount = graphemeCount(finalText);
    record.rawDiffersFromFinal = rawDiffers(rawText, finalText);
    record.finalText = std::move(finalText);
    record.rawText = std::move(rawText);
    record.enhancement = enhancement;
    record.moduleSlug = std::move(moduleSlug);
    record.multilingualDetected = multilingualDetected;
    record.translationTarget = std::move(translationTarget);
    return record;
}

bool DictationRecord::operator==(const DictationRecord& o) const {
    using detail_DictationRecord::equalOptional;
    return canonicallyEqual(id, o.id) && createdAt == o.createdAt && durationMS == o.durationMS &&
           canonicallyEqual(finalText, o.finalText) && canonicallyEqual(rawText, o.rawText) &&
           enhancement == o.enhancement && wordCount == o.wordCount && charCount == o.charCount &&
           equalOptional(audioURL, o.audioURL) && equalOptional(accountID, o.accountID) &&
           preferRaw == o.preferRaw && rawDiffersFromFinal == o.rawDiffersFromFinal &&
           equalOptional(moduleSlug, o.moduleSlug) && equalOptional(shadowText, o.shadowText) &&
           equalOptional(liveProvider, o.liveProvider) && equalOptional(shadowProvider, o.shadowProvider) &&
           equalOptional(engineRawText, o.engineRawText) && equalOptional(shadowPreText, o.shadowPreText) &&
           equalOptional(aiFreshMain, o.aiFreshMain) && equalOptional(aiFreshShadow, o.aiFreshShadow) &&
           multilingualDetected == o.multilingualDetected &&
           equalOptional(translationTarget, o.translationTarget);
}

size_t qHash(const DictationRecord& r, size_t seed) {
    using namespace detail_DictationRecord;
    seed = hashText(r.id, seed);
    seed = qHashMulti(seed, r.createdAt.time_since_epoch().count(), r.durationMS);
    seed = hashText(r.finalText, seed);
    seed = hashText(r.rawText, seed);
    seed = hashText(toRaw(r.enhancement), seed);
    seed = qHashMulti(seed, r.wordCount, r.charCount);
    seed = hashOptional(r.audioURL, seed);
    seed = hashOptional(r.accountID, seed);
    seed = qHashMulti(seed, r.preferRaw, r.rawDiffersFromFinal.has_value(),
                      r.rawDiffersFromFinal.value_or(false));
    for (const auto* text : {&r.moduleSlug, &r.shadowText, &r.liveProvider, &r.shadowProvider,
                             &r.engineRawText, &r.shadowPreText, &r.aiFreshMain, &r.aiFreshShadow})
        seed = hashOptional(*text, seed);
    seed = qHashMulti(seed, r.multilingualDetected);
    return hashOptional(r.translationTarget, seed);
}

QByteArray encodeDictationRecord(const DictationRecord& r) {
    using namespace Qt::StringLiterals;
    detail_DictationRecord::OrderedWriter w;
    w.add("id"_L1, r.id);
    w.add("createdAt"_L1, secondsSinceReferenceDate(r.createdAt));
    w.add("durationMS"_L1, QJsonValue(r.durationMS));
    w.add("finalText"_L1, r.finalText);
    w.add("rawText"_L1, r.rawText);
    w.add("enhancement"_L1, toRaw(r.enhancement));
    w.add("wordCount"_L1, QJsonValue(r.wordCount));
    w.add("charCount"_L1, QJsonValue(r.charCount));
    w.addIfPresent("audioURL"_L1, r.audioURL);
    w.addIfPresent("accountID"_L1, r.accountID);
    w.add("preferRaw"_L1, r.preferRaw);
    if (r.rawDiffersFromFinal)
        w.add("rawDiffersFromFinal"_L1, *r.rawDiffersFromFinal);
    w.addIfPresent("moduleSlug"_L1, r.moduleSlug);
    w.addIfPresent("shadowText"_L1, r.shadowText);
    w.addIfPresent("liveProvider"_L1, r.liveProvider);
    w.addIfPresent("shadowProvider"_L1, r.shadowProvider);
    w.addIfPresent("engineRawText"_L1, r.engineRawText);
    w.addIfPresent("shadowPreText"_L1, r.shadowPreText);
    w.addIfPresent("aiFreshMain"_L1, r.aiFreshMain);
    w.addIfPresent("aiFreshShadow"_L1, r.aiFreshShadow);
    w.add("multilingualDetected"_L1, r.multilingualDetected);
    w.addIfPresent("translationTarget"_L1, r.translationTarget);
    return w.finish();
}

std::optional<DictationRecord> decodeDictationRecord(const QJsonObject& o) {
    using namespace Qt::StringLiterals;
    using namespace detail_DictationRecord;
    const auto id = json::string(o, u"id");
    const auto createdAt = json::number(o, u"createdAt");
    const auto durationMS = json::integer(o, u"durationMS");
    const auto finalText = json::string(o, u"finalText");
    const auto rawText = json::string(o, u"rawText");
    const auto enhancementRaw = json::string(o, u"enhancement");
    const auto enhancement = enhancementRaw ? fromRaw<EnhancementLevel>(*enhancementRaw) : std::nullopt;
    const auto words = json::integer(o, u"wordCount");
    const auto chars = json::integer(o, u"charCount");
    const auto preferRaw = json::boolean(o, u"preferRaw");
    const auto multilingual = json::boolean(o, u"multilingualDetected");
    if (!id || !createdAt || !representable(*createdAt) || !durationMS || !finalText || !rawText ||
        !enhancement || !words || !chars || !preferRaw || !multilingual)
        return std::nullopt;

    DictationRecord r;
    r.id = *id;
    r.createdAt = wallTimeFromReferenceSeconds(*createdAt);
    r.durationMS = *durationMS;
    r.finalText = *finalText;
    r.rawText = *rawText;
    r.enhancement = *enhancement;
    r.wordCount = *words;
    r.charCount = *chars;
    r.preferRaw = *preferRaw;
    r.multilingualDetected = *multilingual;
    const bool ok = readOptional(o, "audioURL"_L1, r.audioURL, text) &&
                    readOptional(o, "accountID"_L1, r.accountID, text) &&
                    readOptional(o, "rawDiffersFromFinal"_L1, r.rawDiffersFromFinal, boolean) &&
                    readOptional(o, "moduleSlug"_L1, r.moduleSlug, text) &&
                    readOptional(o, "shadowText"_L1, r.shadowText, text) &&
                    readOptional(o, "liveProvider"_L1, r.liveProvider, text) &&
                    readOptional(o, "shadowProvider"_L1, r.shadowProvider, text) &&
                    readOptional(o, "engineRawText"_L1, r.engineRawText, text) &&
                    readOptional(o, "shadowPreText"_L1, r.shadowPreText, text) &&
                    readOptional(o, "aiFreshMain"_L1, r.aiFreshMain, text) &&
                    readOptional(o, "aiFreshShadow"_L1, r.aiFreshShadow, text) &&
                    readOptional(o, "translationTarget"_L1, r.translationTarget, text);
    if (!ok)
        return std::nullopt;
    return r;
}

std::optional<DictationRecord> decodeDictationRecord(const QByteArray& json) {
    const auto object = json::parseObject(json);
    if (!object)
        return std::nullopt;
    return decodeDictationRecord(*object);
}

qint64 LifetimeStats::savedSeconds() const {
    if (words <= 0)
        return 0;
    const double typing = std::trunc(double(words) / 50.0 * 60.0);
    const double saved = typing - double(seconds);
    return saved <= 0 ? 0 : static_cast<qint64>(saved);
}

} // namespace zv
