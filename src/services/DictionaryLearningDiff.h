#pragma once
// Pure text functions of automatic learning: the word tokeniser, finding a delivered text again in
// a field's current text by word alignment (with the words around it, so a changed first or last
// word can still be placed later), and turning a changed stretch into learning candidates grouped
// into samples with their sentence context. No state; every limit ends in an absent or empty
// result. Ranges are UTF-16 offsets into the text they come from.

#include "networking/DictionaryTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class DictionaryLearningDiff {
public:
    struct Word {
        QString text;
        QString normalized; // NFC, case kept
        qsizetype location = 0;
        qsizetype length = 0;
        qsizetype end() const { return location + length; }
        bool operator==(const Word&) const = default;
    };
    // Up to three normalised field words right before and right after the delivered text.
    struct Neighbors {
        QStringList before;
        QStringList after;
        bool operator==(const Neighbors&) const = default;
    };
    struct Segment {
        QString delivered;
        QString passage;
        bool operator==(const Segment&) const = default;
    };
    struct Located {
        QList<Segment> segments;
        std::optional<Neighbors> neighbors;
        bool operator==(const Located&) const = default;
    };
    struct Sample {
        QString before;
        QString after;
        QList<DictionaryLearningCandidate> candidates; // 1 to 16
        bool operator==(const Sample&) const = default;
    };

    static constexpr qsizetype kMaxDeliveredWords = 5000;
    static constexpr qsizetype kMaxFieldWords = 3000;
    static constexpr qsizetype kWindow = 300;
    static constexpr qsizetype kLastWindow = 320;
    static constexpr qsizetype kWindowOverlap = 20;
    static constexpr qsizetype kMaxSampleText = 16000;
    static constexpr qsizetype kMaxSampleWords = 1200;
    static constexpr qsizetype kMaxChangeWords = 3;
    static constexpr qsizetype kMaxCandidateCharacters = 100;
    static constexpr qsizetype kMaxSampleCandidates = 16;
    static constexpr qsizetype kMaxContext = 4000;

    static QList<Word> tokenize(const QString& text);
    static QStringList words(const QString& text);
    static std::optional<Located> locate(const QString& delivered, const QString& field,
                                         const std::optional<Neighbors>& neighbors);
    static QList<Sample> samples(const QString& before, const QString& after);

    // Gap tests on a token list of `text`.
    static bool sameClause(const QString& text, const QList<Word>& words, qsizetype k);
    static bool beginsSentence(const QString& text, const QList<Word>& words, qsizetype k);
    static bool isSpaceJoined(const QString& text, const QList<Word>& words, qsizetype from, qsizetype to);
    // Levenshtein distance in user-perceived characters.
    static qsizetype editDistance(const QString& a, const QString& b);
};

} // namespace zv
