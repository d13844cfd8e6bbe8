#include "stores/DictionaryWordList.h"

#include "text/Characters.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace zv {

namespace detail_DictionaryWordList {

constexpr auto kNFC = QString::NormalizationForm_C;

bool isCompactRemoved(QChar c) {
    return c.isSpace() || c == u'-' || c == QChar(0x2010) || c == QChar(0x2011) || c == u'_';
}

// The collator of the user's locale, made again only when the locale changes.
const QCollator& wordCollator() {
    thread_local QString localeName;
    thread_local std::optional<QCollator> collator;
    const QLocale locale;
    if (!collator || localeName != locale.name()) {
        collator.emplace(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        localeName = locale.name();
    }
    return *collator;
}

qsizetype pairTextLength(const DictionaryCorrection& pair) {
    return DictionaryWordList::scalarCount(pair.from) + DictionaryWordList::scalarCount(pair.to) +
           DictionaryWordList::scalarCount(pair.language);
}

// Occurrences of the token sequence `p` in `t`, overlapping ones included.
int occurrences(const QStringList& p, const QStringList& t) {
    if (p.isEmpty() || p.size() > t.size())
        return 0;
    int count = 0;
    for (qsizetype i = 0; i + p.size() <= t.size(); ++i) {
        bool all = true;
        for (qsizetype j = 0; j < p.size() && all; ++j)
            all = dictionaryTextsEqual(t[i + j], p[j]);
        count += all ? 1 : 0;
    }
    return count;
}

} // namespace detail_DictionaryWordList

QString DictionaryWordList::trimmedForm(const QString& text) {
    return text.trimmed().normalized(detail_DictionaryWordList::kNFC);
}

QString DictionaryWordList::wordKey(const QString& text) {
    // Lower-case ASCII without white space at its ends is its own key (most stored keys are).
    const QStringView view(text);
    const auto plain = [](char16_t c) { return c < 0x80 && !(c >= u'A' && c <= u'Z'); };
    const auto space = [](char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); };
    if (!view.isEmpty() && !space(view.front().unicode()) && !space(view.back().unicode()) &&
        std::all_of(view.begin(), view.end(), [&plain](QChar c) { return plain(c.unicode()); }))
        return text;
    return trimmedForm(text).toLower();
}

QString DictionaryWordList::compactKey(const QString& text) {
    QString key = wordKey(text);
    key.removeIf(detail_DictionaryWordList::isCompactRemoved);
    return key;
}

const QString& DictionaryWordList::wordKey(const DictionaryWord& word) {
    return word.wordKeyCache.get({&word.word}, [&word] { return wordKey(word.word); });
}

const QString& DictionaryWordList::compactKey(const DictionaryWord& word) {
    return word.compactKeyCache.get({&word.word}, [&word] {
        QString key = wordKey(word);
        key.removeIf(detail_DictionaryWordList::isCompactRemoved);
        return key;
    });
}

QString DictionaryWordList::looseKey(const DictionaryCorrection& pair) {
    return pair.from.normalized(detail_DictionaryWordList::kNFC) + QChar(0x0001) + pair.language.toLower() +
           QChar(0x0001) + compactKey(pair.to);
}

QString DictionaryWordList::caseFolded(const QString& text) {
    const QString nfc = text.normalized(detail_DictionaryWordList::kNFC);
    if (nfc.isEmpty())
        return nfc;
    // Full folding can lengthen a text (at most three times).
    QString out(nfc.size() * 3 + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                                         reinterpret_cast<const UChar*>(nfc.constData()), int32_t(nfc.size()),
                                         U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status))
        return nfc.toCaseFolded();
    out.truncate(length);
    return out.normalized(detail_DictionaryWordList::kNFC);
}

bool DictionaryWordList::equalIgnoringCase(const QString& a, const QString& b) {
    return a == b || caseFolded(a) == caseFolded(b);
}

qsizetype DictionaryWordList::scalarCount(QStringView text) {
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    return n;
}

qsizetype DictionaryWordList::wordCount(QStringView text) {
    qsizetype count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

void DictionaryWordList::sortWords(Words& words) {
    const QCollator& collator = detail_DictionaryWordList::wordCollator();
    // Lists in normal form come sorted already.
    if (std::is_sorted(words.cbegin(), words.cend(),
                       [&collator](const DictionaryWord& a, const DictionaryWord& b) {
                           return collator.compare(a.word, b.word) < 0;
                       }))
        return;
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keyed;
    keyed.reserve(std::size_t(words.size()));
    for (qsizetype i = 0; i < words.size(); ++i)
        keyed.emplace_back(collator.sortKey(words[i].word), i);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    Words sorted;
    sorted.reserve(words.size());
    for (const auto& entry : keyed)
        sorted.append(std::move(words[entry.second]));
    words = std::move(sorted);
}

DictionaryWordList::Pairs DictionaryWordList::normalizedCorrections(const Pairs& pairs) {
    // Most entries carry at most one pair, which is its own normal form, and stored pairs come
    // in it.
    bool ascending = true;
    for (qsizetype i = 1; i < pairs.size() && ascending; ++i)
        ascending = codePointLess(correctionKey(pairs[i - 1]), correctionKey(pairs[i]));
    if (ascending)
        return pairs;
    std::vector<std::pair<QString, qsizetype>> keyed;
    keyed.reserve(std::size_t(pairs.size()));
    QSet<QString> seen;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        QString key = correctionKey(pairs[i]);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        keyed.emplace_back(std::move(key), i);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return codePointLess(a.first, b.first); });
    Pairs out;
    out.reserve(qsizetype(keyed.size()));
    for (const auto& [key, index] : keyed)
        out.append(pairs[index]);
    return out;
}

namespace detail_DictionaryWordList {

// Whether the list is its own normal form: every entry with a key of its own, its pairs strictly
// ascending by pair key, the entries in word order. Most lists handed around are.
bool inNormalForm(const DictionaryWordList::Words& words) {
    QSet<QString> keys;
    keys.reserve(words.size());
    for (const DictionaryWord& w : words) {
        const QString key = DictionaryWordList::wordKey(w);
        if (key.isEmpty() || keys.contains(key))
            return false;
        keys.insert(key);
        for (qsizetype i = 1; i < w.corrections.size(); ++i)
            if (!codePointLess(correctionKey(w.corrections[i - 1]), correctionKey(w.corrections[i])))
                return false;
    }
    const QCollator& collator = wordCollator();
    return std::is_sorted(words.cbegin(), words.cend(),
                          [&collator](const DictionaryWord& a, const DictionaryWord& b) {
                              return collator.compare(a.word, b.word) < 0;
                          });
}

// The last lists seen in normal form (made or checked here), held so that their data stays
// theirs: a list sharing its data with one of them is in normal form without a look at it.
// Word order follows the locale: the lists are forgotten when it changes.
class NormalLists {
public:
    bool contains(const DictionaryWordList::Words& words) {
        if (const QString name = QLocale().name(); name != localeName_) {
            localeName_ = name;
            lists_.fill({});
        }
        return std::any_of(lists_.cbegin(), lists_.cend(),
                           [&words](const DictionaryWordList::Words& l) { return l.isSharedWith(words); });
    }
    void add(const DictionaryWordList::Words& words) {
        if (words.isEmpty() || contains(words))
            return;
        lists_[next_] = words;
        next_ = (next_ + 1) % lists_.size();
    }

private:
    QString localeName_;
    std::array<DictionaryWordList::Words, 8> lists_;
    std::size_t next_ = 0;
};

NormalLists& normalLists() {
    thread_local NormalLists lists;
    return lists;
}

} // namespace detail_DictionaryWordList

DictionaryWordList::Words DictionaryWordList::normalizedWords(const Words& words) {
    using detail_DictionaryWordList::normalLists;
    if (words.isEmpty() || normalLists().contains(words))
        return words;
    if (detail_DictionaryWordList::inNormalForm(words)) {
        normalLists().add(words);
        return words;
    }
    Words merged;
    merged.reserve(words.size());
    QHash<QString, qsizetype> indexByKey;
    for (const DictionaryWord& entry : words) {
        const QString key = wordKey(entry);
        if (key.isEmpty())
            continue;
        const auto it = indexByKey.constFind(key);
        if (it == indexByKey.constEnd()) {
            indexByKey.insert(key, merged.size());
            merged.append(entry);
            merged.last().corrections = normalizedCorrections(entry.corrections);
            continue;
        }
        DictionaryWord& e = merged[*it];
        if (e.source != DictionaryWordSource::Manual) {
            e.word = entry.word;
            e.source = entry.source;
        }
        if (entry.createdAt < e.createdAt)
            e.createdAt = entry.createdAt;
        e.corrections = normalizedCorrections(e.corrections + entry.corrections);
    }
    sortWords(merged);
    normalLists().add(merged);
    return merged;
}

bool DictionaryWordList::fitsLimits(const Words& words) {
    if (words.size() > kMaxWords)
        return false;
    qsizetype pairs = 0, text = 0;
    for (const DictionaryWord& w : words) {
        if (w.corrections.size() > kMaxPairsPerWord)
            return false;
        pairs += w.corrections.size();
        if (pairs > kMaxPairs)
            return false;
        for (const DictionaryCorrection& c : w.corrections) {
            const qsizetype from = scalarCount(c.from), to = scalarCount(c.to);
            if (from > kMaxPairTextLength || to > kMaxPairTextLength)
                return false;
            text += from + to + scalarCount(c.language);
        }
    }
    return text <= kMaxPairTextTotal;
}

std::optional<DictionaryWordList::Attached>
DictionaryWordList::attachCorrectionEvicting(const DictionaryCorrection& pair, const Words& words,
                                             const PairAge& pairAge, WallTime now) {
    Attacher attacher(words, &pairAge, true, now);
    Pairs evicted;
    if (!attacher.attach(pair, &evicted))
        return std::nullopt;
    return Attached{attacher.takeWords(), std::move(evicted)};
}

DictionaryWordList::Attacher::Attacher(Words words, const PairAge* pairAge, bool evicting, WallTime now)
    : words_(std::move(words)), pairAge_(pairAge), evicting_(evicting), now_(now) {
    for (const DictionaryWord& w : words_)
        count(w, 1);
}

void DictionaryWordList::Attacher::count(const DictionaryWord& word, qsizetype sign) {
    tally_.pairs += sign * word.corrections.size();
    tally_.overfullWords += sign * (word.corrections.size() > kMaxPairsPerWord ? 1 : 0);
    for (const DictionaryCorrection& c : word.corrections) {
        const qsizetype from = scalarCount(c.from), to = scalarCount(c.to);
        tally_.overlongPairs += sign * (from > kMaxPairTextLength || to > kMaxPairTextLength ? 1 : 0);
        tally_.text += sign * (from + to + scalarCount(c.language));
    }
}

// What fitsLimits answers for the list.
bool DictionaryWordList::Attacher::fits() const {
    return words_.size() <= kMaxWords && tally_.overfullWords == 0 && tally_.overlongPairs == 0 &&
           tally_.pairs <= kMaxPairs && tally_.text <= kMaxPairTextTotal;
}

WallTime DictionaryWordList::Attacher::ageOf(const DictionaryCorrection& pair) const {
    return pairAge_ ? pairAge_->of(pair) : WallTime{};
}

namespace detail_DictionaryWordList {
bool rankedBefore(WallTime ageA, const QString& keyA, WallTime ageB, const QString& keyB) {
    return ageA < ageB || (ageA == ageB && codePointLess(keyA, keyB));
}
} // namespace detail_DictionaryWordList

void DictionaryWordList::Attacher::rank(const DictionaryCorrection& pair) {
    if (!ranked_)
        return;
    Ranked entry{ageOf(pair), correctionKey(pair), pair, false};
    const auto at =
        std::upper_bound(ranked_->begin(), ranked_->end(), entry, [](const Ranked& a, const Ranked& b) {
            return detail_DictionaryWordList::rankedBefore(a.age, a.key, b.age, b.key);
        });
    ranked_->insert(at, std::move(entry));
}

void DictionaryWordList::Attacher::removeEverywhere(const QString& key, QList<Undo>& undo) {
    for (qsizetype i = words_.size() - 1; i >= 0; --i) {
        const DictionaryWord& w = words_.at(i);
        if (std::none_of(w.corrections.cbegin(), w.corrections.cend(),
                         [&key](const DictionaryCorrection& c) { return correctionKey(c) == key; }))
            continue;
        undo.append({i, w, false});
        count(w, -1);
        DictionaryWord& changed = words_[i];
        changed.corrections.removeIf(
            [&key](const DictionaryCorrection& c) { return correctionKey(c) == key; });
        if (changed.source == DictionaryWordSource::Auto && changed.corrections.isEmpty()) {
            undo.last().removed = true;
            words_.removeAt(i);
        } else {
            count(changed, 1);
        }
    }
    if (ranked_)
        for (Ranked& r : *ranked_)
            if (!r.gone && r.key == key)
                r.gone = true;
}

bool DictionaryWordList::Attacher::attach(const DictionaryCorrection& pair, Pairs* evicted) {
    if (!fitsLimits({{pair.to, DictionaryWordSource::Auto, now_, {pair}}}))
        return false;
    const QString target = wordKey(pair.to);
    auto tryAttach = [&] {
        const auto it = std::find_if(words_.cbegin(), words_.cend(),
                                     [&target](const DictionaryWord& w) { return wordKey(w) == target; });
        if (it != words_.cend()) {
            const qsizetype index = it - words_.cbegin();
            const Pairs before = it->corrections;
            count(words_[index], -1);
            words_[index].corrections = normalizedCorrections(before + Pairs{pair});
            count(words_[index], 1);
            if (fits())
                return true;
            count(words_[index], -1);
            words_[index].corrections = before;
            count(words_[index], 1);
            return false;
        }
        words_.append({pair.to, DictionaryWordSource::Auto, now_, {pair}});
        count(words_.last(), 1);
        if (fits())
            return true;
        count(words_.last(), -1);
        words_.removeLast();
        return false;
    };
    if (tryAttach()) {
        rank(pair);
        return true;
    }
    if (!evicting_)
        return false;

    // Give up the oldest other pairs (those of the target when it is full) until the pair fits.
    if (!ranked_) {
        ranked_.emplace();
        ranked_->reserve(std::size_t(kMaxPairs) + 64);
        for (const DictionaryWord& w : words_)
            for (const DictionaryCorrection& c : w.corrections)
                ranked_->push_back({ageOf(c), correctionKey(c), c, false});
        std::stable_sort(ranked_->begin(), ranked_->end(), [](const Ranked& a, const Ranked& b) {
            return detail_DictionaryWordList::rankedBefore(a.age, a.key, b.age, b.key);
        });
    }
    const QString newKey = correctionKey(pair);
    QList<Undo> undo;
    QList<qsizetype> goneNow;
    Pairs given;
    for (;;) {
        const auto first = std::find_if(words_.cbegin(), words_.cend(),
                                        [&target](const DictionaryWord& w) { return wordKey(w) == target; });
        const bool full = first != words_.cend() && first->corrections.size() >= kMaxPairsPerWord;
        std::optional<DictionaryCorrection> victim;
        QString victimKey;
        if (full) {
            std::optional<WallTime> victimAge;
            for (const DictionaryWord& w : words_) {
                if (wordKey(w) != target)
                    continue;
                for (const DictionaryCorrection& c : w.corrections) {
                    const QString key = correctionKey(c);
                    if (key == newKey)
                        continue;
                    const WallTime age = ageOf(c);
                    if (!victimAge ||
                        detail_DictionaryWordList::rankedBefore(age, key, *victimAge, victimKey)) {
                        victim = c;
                        victimAge = age;
                        victimKey = key;
                    }
                }
            }
        } else {
            for (const Ranked& r : *ranked_)
                if (!r.gone && r.key != newKey) {
                    victim = r.pair;
                    victimKey = r.key;
                    break;
                }
        }
        if (!victim)
            break;
        if (ranked_)
            for (qsizetype i = 0; i < qsizetype(ranked_->size()); ++i)
                if (!(*ranked_)[std::size_t(i)].gone && (*ranked_)[std::size_t(i)].key == victimKey)
                    goneNow.append(i);
        removeEverywhere(victimKey, undo);
        given.append(*victim);
        if (tryAttach()) {
            if (evicted)
                *evicted += given;
            rank(pair);
            return true;
        }
    }
    // Nothing left to give up: the list goes back to what it was.
    for (qsizetype i = undo.size() - 1; i >= 0; --i) {
        if (undo[i].removed) {
            words_.insert(undo[i].index, undo[i].word);
        } else {
            count(words_[undo[i].index], -1);
            words_[undo[i].index] = undo[i].word;
        }
        count(undo[i].word, 1);
    }
    for (const qsizetype i : goneNow)
        (*ranked_)[std::size_t(i)].gone = false;
    return false;
}

DictionaryWordList::Words DictionaryWordList::removeCorrections(const Pairs& pairs, const Words& words,
                                                                const QSet<QString>& keep) {
    QSet<QString> keys;
    for (const DictionaryCorrection& p : pairs)
        keys.insert(correctionKey(p));
    Words out;
    out.reserve(words.size());
    for (const DictionaryWord& w : words) {
        DictionaryWord copy = w;
        const qsizetype before = copy.corrections.size();
        copy.corrections.removeIf(
            [&keys](const DictionaryCorrection& c) { return keys.contains(correctionKey(c)); });
        const bool changed = copy.corrections.size() != before;
        if (copy.source == DictionaryWordSource::Auto && copy.corrections.isEmpty() && changed &&
            !keep.contains(wordKey(copy)))
            continue;
        out.append(std::move(copy));
    }
    return out;
}

DictionaryWordList::Words DictionaryWordList::forgetWord(const QString& text, const Words& words) {
    const QString target = wordKey(text);
    Words out;
    out.reserve(words.size());
    for (const DictionaryWord& w : words) {
        if (wordKey(w) != target) {
            out.append(w);
        } else if (!w.corrections.isEmpty()) {
            DictionaryWord learnt = w;
            learnt.source = DictionaryWordSource::Auto;
            out.append(std::move(learnt));
        }
    }
    return out;
}

DictionaryWordList::Pairs DictionaryWordList::allCorrections(const Words& words) {
    Pairs out;
    qsizetype count = 0;
    for (const DictionaryWord& w : words)
        count += w.corrections.size();
    out.reserve(count);
    for (const DictionaryWord& w : words)
        out += w.corrections;
    return out;
}

QSet<QString> DictionaryWordList::correctionKeys(const Words& words) {
    QSet<QString> out;
    for (const DictionaryWord& w : words)
        for (const DictionaryCorrection& c : w.corrections)
            out.insert(correctionKey(c));
    return out;
}

// ---- learning transforms ----

std::optional<DictionaryWord> DictionaryWordList::preferredWord(const QString& key, const Words& words,
                                                                bool manualOnly) {
    const DictionaryWord* best = nullptr;
    QString bestText;
    for (const DictionaryWord& w : words) {
        if (manualOnly && w.source != DictionaryWordSource::Manual)
            continue;
        if (compactKey(w) != key)
            continue;
        const QString text = w.word.normalized(detail_DictionaryWordList::kNFC);
        bool better = false;
        if (!best) {
            better = true;
        } else if (w.source != best->source) {
            better = w.source == DictionaryWordSource::Manual;
        } else {
            better = w.createdAt < best->createdAt ||
                     (w.createdAt == best->createdAt && codePointLess(text, bestText));
        }
        if (better) {
            best = &w;
            bestText = text;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::optional<DictionaryCorrection> DictionaryWordList::retargetCorrection(const DictionaryCorrection& pair,
                                                                           const Words& words,
                                                                           bool manualOnly) {
    const auto best = preferredWord(compactKey(pair.to), words, manualOnly);
    if (!best)
        return pair;
    const QString bestForm = trimmedForm(best->word);
    if (bestForm == trimmedForm(pair.to))
        return pair;
    if (trimmedForm(pair.from) == bestForm)
        return std::nullopt;
    return DictionaryCorrection{pair.from, best->word, pair.language};
}

std::optional<DictionaryWordList::Respelled>
DictionaryWordList::respellCorrection(const DictionaryCorrection& pair, const QString& newTarget,
                                      const Words& words, const PairAge& pairAge, WallTime now) {
    const QString key = correctionKey(pair);
    if (words.isEmpty() || !correctionKeys(words).contains(key))
        return std::nullopt;
    const Words w = removeCorrections({pair}, words, {});
    const auto r = retargetCorrection({pair.from, trimmedForm(newTarget), pair.language}, w, false);
    if (!r || correctionKeys(w).contains(correctionKey(*r)))
        return Respelled{normalizedWords(w), std::nullopt, {}};
    auto attached = attachCorrectionEvicting(*r, w, pairAge, now);
    if (!attached)
        return std::nullopt;
    return Respelled{normalizedWords(attached->words), *r, std::move(attached->evicted)};
}

std::optional<DictionaryWordList::RespelledWord>
DictionaryWordList::respellAutoWord(const QString& text, const Words& words, const PairAge& pairAge) {
    const QString t = trimmedForm(text);
    const QString k = compactKey(t);
    if (k.isEmpty())
        return std::nullopt;
    Words matches, rest;
    for (const DictionaryWord& w : words)
        (compactKey(w) == k ? matches : rest).append(w);
    if (matches.isEmpty())
        return std::nullopt;
    bool anyPairs = false;
    for (const DictionaryWord& m : matches) {
        if (m.source == DictionaryWordSource::Manual)
            return std::nullopt;
        anyPairs = anyPairs || !m.corrections.isEmpty();
    }
    if (!anyPairs)
        return std::nullopt;
    if (matches.size() == 1 && trimmedForm(matches[0].word) == t &&
        std::all_of(matches[0].corrections.cbegin(), matches[0].corrections.cend(),
                    [&t](const DictionaryCorrection& c) { return trimmedForm(c.to) == t; }))
        return std::nullopt;

    const Pairs all = normalizedCorrections(allCorrections(matches));
    QList<Move> moves;
    Pairs dropped;
    QSet<QString> newKeys;
    for (const DictionaryCorrection& c : all) {
        const QString target = trimmedForm(c.to) == t ? c.to : t;
        const DictionaryCorrection n{c.from, target, c.language};
        if (trimmedForm(c.from) == t) {
            dropped.append(c);
            continue;
        }
        const QString nk = correctionKey(n);
        if (newKeys.contains(nk)) {
            dropped.append(c);
            continue;
        }
        newKeys.insert(nk);
        moves.append({c, n});
    }
    while (moves.size() > kMaxPairsPerWord) {
        qsizetype victim = 0;
        WallTime victimAge = pairAge.of(moves[0].from);
        QString victimKey = correctionKey(moves[0].from);
        for (qsizetype i = 1; i < moves.size(); ++i) {
            const WallTime age = pairAge.of(moves[i].from);
            QString key = correctionKey(moves[i].from);
            if (age < victimAge || (age == victimAge && codePointLess(key, victimKey))) {
                victim = i;
                victimAge = age;
                victimKey = std::move(key);
            }
        }
        dropped.append(moves[victim].from);
        moves.removeAt(victim);
    }
    if (!moves.isEmpty()) {
        WallTime earliest = matches[0].createdAt;
        for (const DictionaryWord& m : matches)
            earliest = std::min(earliest, m.createdAt);
        Pairs moved;
        for (const Move& m : moves)
            moved.append(m.to);
        rest.append({t, DictionaryWordSource::Auto, earliest, normalizedCorrections(moved)});
    }
    if (!fitsLimits(rest))
        return std::nullopt;
    RespelledWord out{normalizedWords(rest), {}, std::move(dropped)};
    for (const Move& m : moves)
        if (correctionKey(m.from) != correctionKey(m.to))
            out.moved.append(m);
    return out;
}

DictionaryWordList::Pairs DictionaryWordList::pairsToUnlearn(const DictionaryCorrection& pair,
                                                             const Words& before, const Words& after) {
    const Pairs newPairs = allCorrections(after);
    QSet<QString> newKeys, newLoose;
    for (const DictionaryCorrection& c : newPairs) {
        newKeys.insert(correctionKey(c));
        newLoose.insert(looseKey(c));
    }
    const QString from = pair.from.normalized(detail_DictionaryWordList::kNFC);
    const QString language = pair.language.toLower();
    Pairs gone;
    for (const DictionaryCorrection& c : allCorrections(before))
        if (c.from.normalized(detail_DictionaryWordList::kNFC) == from && c.language.toLower() == language &&
            !newKeys.contains(correctionKey(c)))
            gone.append(c);
    const QString targetKey = compactKey(pair.to);
    Pairs chosen;
    for (const DictionaryCorrection& c : gone)
        if (compactKey(c.to) == targetKey)
            chosen.append(c);
    if (chosen.isEmpty())
        for (const DictionaryCorrection& c : gone)
            if (!newLoose.contains(looseKey(c)))
                chosen.append(c);
    return normalizedCorrections(Pairs{pair} + chosen);
}

bool DictionaryWordList::differsOnlyInInitialCase(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty() || dictionaryTextsEqual(a, b))
        return false;
    const QString na = a.normalized(detail_DictionaryWordList::kNFC);
    const QString nb = b.normalized(detail_DictionaryWordList::kNFC);
    const qsizetype fa = chars::first(na).size(), fb = chars::first(nb).size();
    if (na.mid(fa) != nb.mid(fb))
        return false;
    return na.left(fa).toLower() == nb.left(fb).toLower();
}

QStringList DictionaryWordList::wordTokens(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("[\\p{L}\\p{M}\\p{N}]+(?:[.'\u2019\u02BC_\u2010\u2011-][\\p{L}\\p{M}\\p{N}]+)*"),
        QRegularExpression::UseUnicodePropertiesOption);
    QStringList out;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        out.append(it.next().captured());
    return out;
}

DictionaryWordList::Pairs DictionaryWordList::observedPairs(const QString& delivered,
                                                            const QString& corrected,
                                                            const Pairs& candidates) {
    using detail_DictionaryWordList::occurrences;
    if (candidates.isEmpty() || dictionaryTextsEqual(delivered, corrected))
        return {};
    const QStringList d = wordTokens(delivered), c = wordTokens(corrected);
    Pairs out;
    for (const DictionaryCorrection& candidate : candidates) {
        const QStringList from = wordTokens(candidate.from), to = wordTokens(candidate.to);
        if (occurrences(from, c) < occurrences(from, d) && occurrences(to, c) > occurrences(to, d))
            out.append(candidate);
    }
    return out;
}

DictionaryWordList::Pairs DictionaryWordList::observedSinglePairs(const QString& delivered,
                                                                  const QString& corrected,
                                                                  const Pairs& candidates) {
    const QStringList c = wordTokens(corrected);
    Pairs out;
    for (const DictionaryCorrection& pair : observedPairs(delivered, corrected, candidates))
        if (detail_DictionaryWordList::occurrences(wordTokens(pair.to), c) == 1)
            out.append(pair);
    return out;
}

LearntPairAges::LearntPairAges(const DictionaryWordList::Words& words, DictionaryDates lastNeeded)
    : needed_(std::move(lastNeeded)) {
    for (const DictionaryWord& w : words) {
        const QString key = DictionaryWordList::wordKey(w);
        auto it = created_.find(key);
        if (it == created_.end())
            created_.insert(key, w.createdAt);
        else if (w.createdAt < *it)
            *it = w.createdAt;
    }
}

WallTime LearntPairAges::of(const DictionaryCorrection& pair) const {
    if (auto it = needed_.find(correctionKey(pair)); it != needed_.end())
        return it->second;
    if (auto it = created_.constFind(DictionaryWordList::wordKey(pair.to)); it != created_.constEnd())
        return *it;
    return kEarliestWallTime;
}

} // namespace zv
