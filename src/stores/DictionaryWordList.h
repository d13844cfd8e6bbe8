#pragma once
// The operations on the personal dictionary's word list: the keys that decide when two entries or
// two learnt pairs are one, the normal form of pair and word lists, the limits a list carrying
// learnt pairs keeps, attaching, evicting and removing learnt pairs, and the learning transforms
// (moving a pair to the preferred written form of its target, respelling learnt words, which pairs
// to take back, which pairs a user's edit bears out).
//
// All of them are pure functions over values: they keep no state, log nothing and answer "no
// result" where nothing may or can be done. Texts compare by their NFC forms; "smaller" means
// smaller by code point; lengths count Unicode scalar values.

#include "networking/DictionaryTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class DictionaryWordList {
public:
    using Words = QList<DictionaryWord>;
    using Pairs = QList<DictionaryCorrection>;
    // How long ago a learnt pair was last needed: the older, the sooner it is given up.
    class PairAge {
    public:
        virtual ~PairAge() = default;
        virtual WallTime of(const DictionaryCorrection& pair) const = 0;
    };

    // Limits of a list that carries learnt pairs.
    static constexpr int kMaxWords = 500;
    static constexpr int kMaxPairsPerWord = 8;
    static constexpr int kMaxPairs = 400;
    static constexpr int kMaxPairTextLength = 100;
    static constexpr int kMaxPairTextTotal = 16000;
    // With this many words blocked from learning, nothing new is learnt.
    static constexpr int kMaxBlockedWords = 2000;

    // Keys.
    // White space and line breaks removed at both ends, then NFC.
    static QString trimmedForm(const QString& text);
    // Trimmed, NFC, then the plain (untailored) Unicode lower-case mapping. Empty for blank text.
    static QString wordKey(const QString& text);
    // The key of the entry's written form, kept with the entry.
    static const QString& wordKey(const DictionaryWord& word);
    // The word key without any white space, hyphen-minus, U+2010, U+2011 or low line: written
    // variants of one word share it.
    static QString compactKey(const QString& text);
    static const QString& compactKey(const DictionaryWord& word);
    // NFC(from) U+0001 lowercase(language) U+0001 compactKey(to): one pair whatever the written
    // variant of its target.
    static QString looseKey(const DictionaryCorrection& pair);
    // NFC, then full Unicode case folding (not locale-aware: 'ß' folds to 'ss'): texts equal
    // "ignoring case" have equal folded forms.
    static QString caseFolded(const QString& text);
    static bool equalIgnoringCase(const QString& a, const QString& b);
    static qsizetype scalarCount(QStringView text);
    // Parts between white-space characters (runs count once, empty parts dropped).
    static qsizetype wordCount(QStringView text);

    // Orders.
    // Locale-aware and case-insensitive in the user's locale; stable.
    static void sortWords(Words& words);

    // Normal forms.
    // Duplicates by pair key removed (the first stays as written), then sorted.
    static Pairs normalizedCorrections(const Pairs& pairs);
    // Blank entries dropped, entries of one word key merged (first manual text, earliest date,
    // union of the pairs), sorted in word order. Entries are merged in order of first appearance.
    static Words normalizedWords(const Words& words);
    static bool fitsLimits(const Words& words);

    // Learnt pairs on the list.
    struct Attached {
        Words words;
        Pairs evicted; // in eviction order
    };
    // The pair on the first word of its target's word key, or on a new automatic word made now,
    // giving up the oldest other pairs (of the same target when that one is full, else of the
    // whole list) until the pair fits; no result when the pair alone breaks a limit.
    static std::optional<Attached> attachCorrectionEvicting(const DictionaryCorrection& pair,
                                                            const Words& words, const PairAge& pairAge,
                                                            WallTime now);
    // Attaches pairs one after another onto one list: each on the first word of its target's word
    // key or on a new automatic word, refused where the list would break a limit or, given how
    // old pairs are, as attachCorrectionEvicting does. The list is changed in place and the pairs'
    // keys and ages are worked out once for the whole run, not again for every pair.
    class Attacher {
    public:
        // Without `pairAge` (none) every pair is equally old; it outlives the attacher.
        Attacher(Words words, const PairAge* pairAge, bool evicting, WallTime now);
        // False (the list unchanged) when the pair cannot be attached; the pairs given up for it
        // are appended to `evicted` in eviction order.
        bool attach(const DictionaryCorrection& pair, Pairs* evicted = nullptr);
        const Words& words() const { return words_; }
        Words takeWords() { return std::move(words_); }

    private:
        struct Ranked {
            WallTime age;
            QString key;
            DictionaryCorrection pair;
            bool gone = false;
        };
        struct Undo {
            qsizetype index;
            DictionaryWord word;
            bool removed;
        };
        // The list's measures that its limits bound, kept as words come and go.
        struct Tally {
            qsizetype pairs = 0;
            qsizetype text = 0;
            qsizetype overfullWords = 0;
            qsizetype overlongPairs = 0;
        };
        void count(const DictionaryWord& word, qsizetype sign);
        bool fits() const;
        WallTime ageOf(const DictionaryCorrection& pair) const;
        void rank(const DictionaryCorrection& pair);
        void removeEverywhere(const QString& key, QList<Undo>& undo);

        Words words_;
        Tally tally_;
        const PairAge* pairAge_;
        bool evicting_;
        WallTime now_;
        std::optional<std::vector<Ranked>> ranked_; // by age, then key: made at the first eviction
    };
    // Removes the pairs (by pair key) from every word; an automatic word that so loses its last
    // pair goes unless its word key is in `keep`.
    static Words removeCorrections(const Pairs& pairs, const Words& words, const QSet<QString>& keep);
    // Every entry of the text's word key goes; one still carrying pairs stays as a learnt entry.
    static Words forgetWord(const QString& text, const Words& words);
    // The list's pairs, word by word, in order.
    static Pairs allCorrections(const Words& words);
    // The pair keys of all the list's pairs.
    static QSet<QString> correctionKeys(const Words& words);

    // Learning transforms.
    // The word a pair for `compactKey` should point to: manual before automatic, then the earliest,
    // then the smallest text, then the first.
    static std::optional<DictionaryWord> preferredWord(const QString& compactKey, const Words& words,
                                                       bool manualOnly);
    // The pair pointed to the preferred written form of its target; no result when that form is
    // the pair's own `from`.
    static std::optional<DictionaryCorrection> retargetCorrection(const DictionaryCorrection& pair,
                                                                  const Words& words, bool manualOnly);
    struct Respelled {
        Words words;
        std::optional<DictionaryCorrection> pair;
        Pairs evicted;
    };
    // Moves a learnt pair to a new written form of its target.
    static std::optional<Respelled> respellCorrection(const DictionaryCorrection& pair,
                                                      const QString& newTarget, const Words& words,
                                                      const PairAge& pairAge, WallTime now);
    struct Move {
        DictionaryCorrection from;
        DictionaryCorrection to;
        bool operator==(const Move&) const = default;
    };
    struct RespelledWord {
        Words words;
        QList<Move> moved;
        Pairs dropped;
    };
    // Gives the learnt words of the text's compact key the text as their written form and moves
    // their pairs along (at most 8 stay).
    static std::optional<RespelledWord> respellAutoWord(const QString& text, const Words& words,
                                                        const PairAge& pairAge);
    // The pair and the pairs of the same `from` and language that vanished between the lists.
    static Pairs pairsToUnlearn(const DictionaryCorrection& pair, const Words& before, const Words& after);
    // Whether the texts differ only in the case of their first character.
    static bool differsOnlyInInitialCase(const QString& a, const QString& b);
    // The candidates whose `from` became rarer and whose `to` more frequent from the delivered to
    // the corrected text (counted in word tokens).
    static Pairs observedPairs(const QString& delivered, const QString& corrected, const Pairs& candidates);
    // observedPairs without the pairs whose `to` does not occur exactly once in the corrected text.
    static Pairs observedSinglePairs(const QString& delivered, const QString& corrected,
                                     const Pairs& candidates);
    // The word tokens of a text: runs of letters, marks and digits, joined inside a word by a
    // single period, apostrophe, underscore or hyphen.
    static QStringList wordTokens(const QString& text);
};

// How old the store's learnt pairs are: when a pair was last needed, else when its target word was
// first written down (the earliest entry of its word key), else the earliest time.
class LearntPairAges final : public DictionaryWordList::PairAge {
public:
    LearntPairAges(const DictionaryWordList::Words& words, DictionaryDates lastNeeded);
    WallTime of(const DictionaryCorrection& pair) const override;

private:
    QHash<QString, WallTime> created_;
    DictionaryDates needed_;
};

} // namespace zv
