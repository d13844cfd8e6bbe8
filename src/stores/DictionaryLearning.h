#pragma once
// The dictionary's learning records (a queued learning job, the remembered outcome of a checked
// observation, a held correction) and the routines around them that need no store: the two text
// keys a candidate is compared by, the candidate check, the choice among alternatives, the word
// signatures that tell whether learnt words changed, the classification of the service's errors
// for retries, the reading of the cached word list (with its older form) and the replacement key.

#include "networking/APIError.h"
#include "networking/DictionaryTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

// One queued request to learn from one corrected passage.
struct DictionaryLearningJob {
    qint64 owner = 0;
    qint64 generation = 0;
    QString dictationID;
    QString before;
    QString after;
    QString language;
    QList<DictionaryLearningCandidate> candidates; // at most 16
    WallTime createdAt;
    int attempts = 0;
    bool operator==(const DictionaryLearningJob&) const = default;
};

// The remembered outcome of an observation already handled.
struct ProcessedLearning {
    WallTime expiresAt;
    bool undone = false; // what was learnt from it was taken back
    bool operator==(const ProcessedLearning&) const = default;
};

// A candidate kept back until the pairs its dictation applied are known.
struct HeldCorrection {
    DictionaryLearningCandidate candidate;
    QString language;
    qint64 owner = 0;
    qint64 generation = 0;
    QString dictationID;
    WallTime heldAt;
    bool operator==(const HeldCorrection&) const = default;
};

class DictionaryLearning {
public:
    static constexpr int kMaxCandidateText = 100;
    static constexpr int kMaxCandidateWords = 3;
    static constexpr int kMaxProcessed = 512;

    // NFC(from) U+0001 NFC(to) U+0001 lowercase(language); nothing trimmed.
    static QString pairKey(const QString& from, const QString& to, const QString& language);
    // `to` trimmed, NFC, lower-cased: the word key of the target.
    static QString normalizedTarget(const QString& to);
    // A candidate's `alternativeOf`, else its id: a main candidate and its alternatives share it.
    static QString groupKey(const DictionaryLearningCandidate& candidate);
    static LearningObservationKey observationKey(qint64 owner, qint64 generation, const QString& dictationID,
                                                 const DictionaryLearningCandidate& candidate,
                                                 const QString& language);

    // Every comma between words (with the spaces around it) replaced by one space.
    static QString commaNormalized(const QString& text);
    // Well-formed for its sample: id pattern, from ≠ to, both found in their texts, each side
    // non-blank with at most 100 scalars and 3 words.
    static bool isValidLearningCandidate(const DictionaryLearningCandidate& candidate, const QString& before,
                                         const QString& after);
    // One candidate per group: the one whose `from` has the most words (the later on a tie).
    static QList<DictionaryLearningCandidate>
    preferLongestAlternatives(const QList<DictionaryLearningCandidate>& candidates);

    // Trimmed NFC word U+0002 source U+0002 sorted pair keys.
    static QString wordSignature(const DictionaryWord& word);
    // The signatures of the words whose compact key is in `keys`.
    static QSet<QString> wordSignatures(const QList<DictionaryWord>& words, const QSet<QString>& keys);

    // Service errors.
    static bool isLearningBusy(const APIError& error);
    // Seconds to wait before a retry, or none when the failure is not worth one. `random(lo, hi)`
    // draws uniformly from the closed range.
    static std::optional<double> learningRetryDelay(const APIError& error,
                                                    const std::function<double(double, double)>& random);
    static bool isLearningRejection(const APIError& error);

    // The cached word list, or its older form (plain texts: manual words made `now`); none when it
    // is neither.
    static std::optional<QList<DictionaryWord>> decodeCachedWords(const QByteArray& data, WallTime now);

    // `original` trimmed and lower-cased (no NFC step).
    static QString replacementKey(const QString& original);
    static bool replacementIsNew(const ReplacementRule& rule,
                                 const QHash<QString, ReplacementRule>& baseByKey);
};

} // namespace zv
