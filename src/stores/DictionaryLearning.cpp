#include "stores/DictionaryLearning.h"

#include "stores/DictionaryWordList.h"

#include <QRegularExpression>

#include <algorithm>

namespace zv {

namespace detail_DictionaryLearning {

bool sideFits(const QString& text) {
    return !text.trimmed().isEmpty() &&
           DictionaryWordList::scalarCount(text) <= DictionaryLearning::kMaxCandidateText &&
           DictionaryWordList::wordCount(text) <= DictionaryLearning::kMaxCandidateWords;
}

bool containsCanonically(const QString& text, const QString& part) {
    constexpr auto nfc = QString::NormalizationForm_C;
    return text.normalized(nfc).contains(part.normalized(nfc));
}

} // namespace detail_DictionaryLearning

QString DictionaryLearning::pairKey(const QString& from, const QString& to, const QString& language) {
    return correctionKey(from, to, language);
}

QString DictionaryLearning::normalizedTarget(const QString& to) {
    return DictionaryWordList::wordKey(to);
}

QString DictionaryLearning::groupKey(const DictionaryLearningCandidate& candidate) {
    return candidate.alternativeOf.value_or(candidate.id);
}

LearningObservationKey DictionaryLearning::observationKey(qint64 owner, qint64 generation,
                                                          const QString& dictationID,
                                                          const DictionaryLearningCandidate& candidate,
                                                          const QString& language) {
    return {owner, generation, dictationID, pairKey(candidate.from, candidate.to, language),
            normalizedTarget(candidate.to)};
}

QString DictionaryLearning::commaNormalized(const QString& text) {
    static const QRegularExpression comma(
        QStringLiteral("(?<=[\\p{L}\\p{M}]) *, *(?=[\\p{L}\\p{M}\\p{N}])|(?<=\\p{N}) *, *(?=[\\p{L}\\p{M}])"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    return out.replace(comma, QStringLiteral(" "));
}

bool DictionaryLearning::isValidLearningCandidate(const DictionaryLearningCandidate& candidate,
                                                  const QString& before, const QString& after) {
    using namespace detail_DictionaryLearning;
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!idPattern.match(candidate.id).hasMatch())
        return false;
    if (dictionaryTextsEqual(candidate.from, candidate.to))
        return false;
    if (!containsCanonically(commaNormalized(before), candidate.from) ||
        !containsCanonically(commaNormalized(after), candidate.to))
        return false;
    return sideFits(candidate.from) && sideFits(candidate.to);
}

QList<DictionaryLearningCandidate>
DictionaryLearning::preferLongestAlternatives(const QList<DictionaryLearningCandidate>& candidates) {
    QStringList order;
    QHash<QString, DictionaryLearningCandidate> chosen;
    for (const DictionaryLearningCandidate& c : candidates) {
        const QString group = groupKey(c);
        auto it = chosen.find(group);
        if (it == chosen.end()) {
            order.append(group);
            chosen.insert(group, c);
        } else if (DictionaryWordList::wordCount(c.from) >= DictionaryWordList::wordCount(it->from)) {
            *it = c;
        }
    }
    QList<DictionaryLearningCandidate> out;
    for (const QString& group : order)
        out.append(chosen.value(group));
    return out;
}

QString DictionaryLearning::wordSignature(const DictionaryWord& word) {
    QStringList keys;
    for (const DictionaryCorrection& c : word.corrections)
        keys.append(correctionKey(c));
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return codePointLess(a, b); });
    QStringList parts{DictionaryWordList::trimmedForm(word.word), toRaw(word.source)};
    parts += keys;
    return parts.join(QChar(0x0002));
}

QSet<QString> DictionaryLearning::wordSignatures(const QList<DictionaryWord>& words,
                                                 const QSet<QString>& keys) {
    QSet<QString> out;
    for (const DictionaryWord& w : words)
        if (keys.contains(DictionaryWordList::compactKey(w)))
            out.insert(wordSignature(w));
    return out;
}

bool DictionaryLearning::isLearningBusy(const APIError& error) {
    return error.kind == APIError::Kind::Server && error.code == QLatin1String("learning_busy");
}

std::optional<double>
DictionaryLearning::learningRetryDelay(const APIError& error,
                                       const std::function<double(double, double)>& random) {
    constexpr double kRetryDelay = 10;
    switch (error.kind) {
    case APIError::Kind::Server:
        if (isLearningBusy(error))
            return random ? std::clamp(random(5, 20), 5.0, 20.0) : 5.0;
        if (isLearningRejection(error))
            return std::nullopt;
        return error.status == 429 || error.status >= 500 ? std::optional(kRetryDelay) : std::nullopt;
    case APIError::Kind::Http:
        return error.status == 429 || error.status >= 500 ? std::optional(kRetryDelay) : std::nullopt;
    case APIError::Kind::Transport:
        return kRetryDelay;
    case APIError::Kind::Unauthorized:
    case APIError::Kind::Decoding:
        return std::nullopt;
    }
    return std::nullopt;
}

bool DictionaryLearning::isLearningRejection(const APIError& error) {
    static const QSet<QString> codes{QStringLiteral("learning_target_blocked"),
                                     QStringLiteral("invalid_learning_pairs"),
                                     QStringLiteral("invalid_learning_pair"),
                                     QStringLiteral("invalid_learning_blocked_words"),
                                     QStringLiteral("dictionary_learning_limit_exceeded"),
                                     QStringLiteral("dictionary_duplicate_word")};
    return error.kind == APIError::Kind::Server && (error.status == 400 || error.status == 409) &&
           codes.contains(error.code);
}

std::optional<QList<DictionaryWord>> DictionaryLearning::decodeCachedWords(const QByteArray& data,
                                                                           WallTime now) {
    if (auto words = decodeDictionaryWords(data))
        return words;
    const auto texts = decodeDictionaryTexts(data);
    if (!texts)
        return std::nullopt;
    QList<DictionaryWord> out;
    for (const QString& text : *texts)
        out.append({text, DictionaryWordSource::Manual, now, {}});
    return out;
}

QString DictionaryLearning::replacementKey(const QString& original) {
    return original.trimmed().toLower();
}

bool DictionaryLearning::replacementIsNew(const ReplacementRule& rule,
                                          const QHash<QString, ReplacementRule>& baseByKey) {
    return !baseByKey.contains(replacementKey(rule.original));
}

} // namespace zv
