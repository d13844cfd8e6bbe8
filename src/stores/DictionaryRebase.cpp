#include "stores/DictionaryRebase.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace zv {

namespace detail_DictionaryRebase {

using WL = DictionaryWordList;
using Words = WL::Words;
using Pairs = WL::Pairs;

bool isAuto(const DictionaryWord& w) {
    return w.source == DictionaryWordSource::Auto;
}

QSet<QString> keysOf(const Pairs& pairs) {
    QSet<QString> out;
    for (const DictionaryCorrection& c : pairs)
        out.insert(correctionKey(c));
    return out;
}

QSet<QString> wordKeys(const QSet<QString>& texts) {
    // Stored blocked words are word keys already: the set itself then.
    if (std::all_of(texts.cbegin(), texts.cend(), [](const QString& t) { return WL::wordKey(t) == t; }))
        return texts;
    QSet<QString> out;
    for (const QString& t : texts)
        out.insert(WL::wordKey(t));
    return out;
}

// A list in normal form with its entries by word key, in order of first appearance. The entries
// are looked up where the list keeps them.
struct Table {
    const Words list;
    QHash<QString, const DictionaryWord*> entries;
    QStringList order;
    explicit Table(const Words& words) : list(WL::normalizedWords(words)) {
        entries.reserve(list.size());
        order.reserve(list.size());
        for (const DictionaryWord& w : list) {
            const QString key = WL::wordKey(w);
            if (!entries.contains(key))
                order.append(key);
            entries.insert(key, &w);
        }
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    const DictionaryWord* find(const QString& key) const { return entries.value(key, nullptr); }
};

// The compact keys whose written forms in `base` are not all among those in `server`, where
// `server` has the key at all: the words the server respelled.
QSet<QString> respelledKeys(const Words& base, const Words& server) {
    QSet<QString> out;
    if (base.isSharedWith(server))
        return out;
    QHash<QString, QStringList> serverForms;
    for (const DictionaryWord& w : server) {
        QStringList& forms = serverForms[WL::compactKey(w)];
        if (QString form = WL::trimmedForm(w.word); !forms.contains(form))
            forms.append(std::move(form));
    }
    for (const DictionaryWord& w : base) {
        const QString key = WL::compactKey(w);
        const auto forms = serverForms.constFind(key);
        if (forms != serverForms.constEnd() && !forms->contains(WL::trimmedForm(w.word)))
            out.insert(key);
    }
    return out;
}

struct Merge {
    Words merged;
    QSet<QString> keysKeptWithoutPairs;
};

Merge mergeEntries(const Table& base, const Table& local, const Table& server, const QSet<QString>& lk,
                   const QSet<QString>& sk) {
    Merge out;
    // Every key once, in order of first appearance in base, local and server.
    QStringList keys = base.order;
    if (&local != &base)
        for (const QString& k : local.order)
            if (!base.find(k))
                keys.append(k);
    if (&server != &base && &server != &local)
        for (const QString& k : server.order)
            if (!base.find(k) && !local.find(k))
                keys.append(k);
    out.merged.reserve(keys.size());
    for (const QString& k : keys) {
        const DictionaryWord* b = base.find(k);
        const DictionaryWord* l = local.find(k);
        const DictionaryWord* s = server.find(k);
        if (!l && !s)
            continue;
        const bool inLK = lk.contains(k), inSK = sk.contains(k);
        // An entry that neither side changed and that is not blocked stays as the server has it
        // (the common case, and what the full merge below gives for it).
        if (b && l && s && !inLK && !inSK && (b == l || *b == *l) && (l == s || *l == *s)) {
            if (isAuto(*s) && s->corrections.isEmpty())
                out.keysKeptWithoutPairs.insert(k);
            out.merged.append(*s);
            out.merged.last().corrections = WL::normalizedCorrections(s->corrections);
            continue;
        }
        const bool lm = l && !isAuto(*l);
        const bool bm = b && !isAuto(*b);
        bool automatic = false;
        if (!b)
            automatic = (!l || isAuto(*l)) && (!s || isAuto(*s));
        else if (lm != bm)
            automatic = !lm;
        else
            automatic = !s || isAuto(*s);

        const Pairs bPairs = b ? b->corrections : Pairs{};
        const Pairs lPairs = l ? l->corrections : Pairs{};
        const Pairs sPairs = s ? s->corrections : Pairs{};
        const QSet<QString> bk = keysOf(bPairs), lkeys = keysOf(lPairs), skeys = keysOf(sPairs);
        QSet<QString> removedLocally = bk;
        removedLocally.subtract(lkeys);
        Pairs combined;
        for (const DictionaryCorrection& c : sPairs)
            if (!removedLocally.contains(correctionKey(c)))
                combined.append(c);
        for (const DictionaryCorrection& c : lPairs)
            if (!bk.contains(correctionKey(c)))
                combined.append(c);
        Pairs pairs = WL::normalizedCorrections(combined);

        if (inLK && inSK) {
            pairs.removeIf([&](const DictionaryCorrection& c) {
                const QString key = correctionKey(c);
                return !lkeys.contains(key) || !skeys.contains(key);
            });
        } else if (inLK) {
            pairs = WL::normalizedCorrections(lPairs);
            pairs.removeIf([&](const DictionaryCorrection& c) { return !skeys.contains(correctionKey(c)); });
        } else if (inSK) {
            pairs = WL::normalizedCorrections(sPairs);
        }

        auto bare = [](const DictionaryWord* w) { return w && isAuto(*w) && w->corrections.isEmpty(); };
        bool mayStay = false;
        if (inLK && !l)
            mayStay = false;
        else if (inSK && !s)
            mayStay = false;
        else if (!b)
            mayStay = bare(l) || bare(s);
        else if (!l || !s)
            mayStay = false;
        else
            mayStay = bare(b) || bare(l) || bare(s);
        if (mayStay)
            out.keysKeptWithoutPairs.insert(k);
        if (automatic && pairs.isEmpty() && !mayStay)
            continue;

        const QString bForm = b ? WL::trimmedForm(b->word) : QString();
        const QString lForm = l ? WL::trimmedForm(l->word) : QString();
        const QString sForm = s ? WL::trimmedForm(s->word) : QString();
        const bool localRespelled =
            b && l && lForm != bForm && (!s || (sForm == bForm && (isAuto(*s) || lm)));
        QString text;
        if (localRespelled || (lm && (!b || isAuto(*b)))) {
            text = l->word;
            if (localRespelled) {
                Pairs moved;
                for (const DictionaryCorrection& c : pairs) {
                    const QString key = correctionKey(c);
                    if (lkeys.contains(key) || bk.contains(key) || WL::trimmedForm(c.to) == lForm)
                        moved.append(c);
                    else if (WL::trimmedForm(c.from) != lForm)
                        moved.append({c.from, lForm, c.language});
                }
                pairs = WL::normalizedCorrections(moved);
                if (automatic && pairs.isEmpty() && !mayStay)
                    continue;
            }
        } else {
            text = s ? s->word : l->word;
        }
        WallTime created = l ? l->createdAt : s->createdAt;
        if (l && s)
            created = std::min(l->createdAt, s->createdAt);
        out.merged.append(
            {text, automatic ? DictionaryWordSource::Auto : DictionaryWordSource::Manual, created, pairs});
    }
    return out;
}

struct Replayed {
    Words words;
    Pairs lost;
    Pairs pendingEvictions;
};

Replayed replayLocalLearning(const DictionaryRebaseInput& in, Words merged,
                             const QSet<QString>& keysKeptWithoutPairs, const QSet<QString>& respelledCompact,
                             const QSet<QString>& locallyKeptBlocked, qsizetype mergedBlockedCount) {
    const QSet<QString> baseKeys = WL::correctionKeys(in.base);
    const QSet<QString> serverKeys =
        in.server.isSharedWith(in.base) ? baseKeys : WL::correctionKeys(in.server);
    const QSet<QString> localKeys = WL::correctionKeys(in.local);
    Pairs newLocalCandidates;
    for (const DictionaryWord& w : in.local)
        for (const DictionaryCorrection& c : w.corrections) {
            const QString key = correctionKey(c);
            if (!baseKeys.contains(key) && !serverKeys.contains(key))
                newLocalCandidates.append(c);
        }
    const Pairs newLocal = WL::normalizedCorrections(newLocalCandidates);
    const QSet<QString> newLocalKeys = keysOf(newLocal);

    QSet<QString> removedTargets, removedCompact, serverTargets, serverCompact;
    for (const DictionaryWord& w : in.server)
        if (!w.corrections.isEmpty()) {
            serverTargets.insert(WL::wordKey(w));
            serverCompact.insert(WL::compactKey(w));
        }
    for (const DictionaryWord& w : in.base)
        if (!w.corrections.isEmpty()) {
            if (const QString k = WL::wordKey(w); !serverTargets.contains(k))
                removedTargets.insert(k);
            if (const QString k = WL::compactKey(w); !serverCompact.contains(k))
                removedCompact.insert(k);
        }
    auto targetRemoved = [&](const DictionaryCorrection& p) {
        return removedTargets.contains(WL::wordKey(p.to)) || removedCompact.contains(WL::compactKey(p.to));
    };

    Pairs pendingCandidates;
    for (const DictionaryWord& w : merged)
        for (const DictionaryCorrection& c : w.corrections)
            if (newLocalKeys.contains(correctionKey(c)) && !targetRemoved(c))
                pendingCandidates.append(c);
    const Pairs pending = WL::normalizedCorrections(pendingCandidates);

    // The merged dates by word key, for the entries the replay makes anew.
    QHash<QString, WallTime> mergedDates;
    mergedDates.reserve(merged.size());
    for (const DictionaryWord& w : merged) {
        const QString k = WL::wordKey(w);
        auto it = mergedDates.find(k);
        if (it == mergedDates.end())
            mergedDates.insert(k, w.createdAt);
        else if (w.createdAt < *it)
            *it = w.createdAt;
    }

    // Strip the new local pairs (in place: only the entries that carry one change).
    Words words = std::move(merged);
    auto isNewLocal = [&](const DictionaryCorrection& c) { return newLocalKeys.contains(correctionKey(c)); };
    if (!newLocalKeys.isEmpty())
        for (qsizetype i = 0; i < words.size(); ++i)
            if (std::any_of(words.at(i).corrections.cbegin(), words.at(i).corrections.cend(), isNewLocal))
                words[i].corrections.removeIf(isNewLocal);
    words.removeIf([&](const DictionaryWord& w) {
        return isAuto(w) && w.corrections.isEmpty() && !keysKeptWithoutPairs.contains(WL::wordKey(w));
    });

    QHash<QString, QString> retargetMap;
    QSet<QString> refused;
    Pairs evicted;
    if (!in.skipLocalLearning && mergedBlockedCount <= WL::kMaxBlockedWords - 1) {
        // Evicting only when the upload normalises the local state.
        WL::Attacher attacher(std::move(words), in.pairAge, in.pairAge != nullptr, in.now);
        for (const DictionaryCorrection& p : pending) {
            const bool manualOnly = !respelledCompact.contains(WL::compactKey(p.to));
            const auto r = WL::retargetCorrection(p, attacher.words(), manualOnly);
            if (!r) {
                refused.insert(correctionKey(p));
                continue;
            }
            if (!attacher.attach(*r, &evicted))
                continue;
            retargetMap.insert(correctionKey(p), correctionKey(*r));
        }
        words = attacher.takeWords();
    }

    for (qsizetype i = 0; i < words.size(); ++i) {
        auto it = mergedDates.constFind(WL::wordKey(words.at(i)));
        if (it != mergedDates.constEnd() && *it < words.at(i).createdAt)
            words[i].createdAt = *it;
    }

    QSet<QString> finalKeys = WL::correctionKeys(words);
    Pairs lost;
    for (const DictionaryCorrection& p : newLocal) {
        const QString key = correctionKey(p);
        const QString kept = retargetMap.value(key, key);
        if (!finalKeys.contains(kept) && !targetRemoved(p) && !refused.contains(key))
            lost.append(p);
    }
    if (!lost.isEmpty()) {
        QSet<QString> loose;
        for (const DictionaryCorrection& c : WL::allCorrections(words))
            loose.insert(WL::looseKey(c));
        for (const DictionaryCorrection& q : WL::normalizedCorrections(WL::allCorrections(in.server))) {
            const QString key = correctionKey(q);
            if (!baseKeys.contains(key) || localKeys.contains(key) || finalKeys.contains(key) ||
                in.unlearnedKeys.contains(key) || loose.contains(WL::looseKey(q)) ||
                locallyKeptBlocked.contains(WL::wordKey(q.to)))
                continue;
            Words restored = restoreCorrections({q}, words, in.server);
            if (WL::fitsLimits(restored)) {
                words = std::move(restored);
                finalKeys.insert(key);
            }
        }
    }
    Replayed out{WL::normalizedWords(words), std::move(lost), {}};
    for (const DictionaryCorrection& e : evicted)
        if (!finalKeys.contains(correctionKey(e)))
            out.pendingEvictions.append(e);
    return out;
}

} // namespace detail_DictionaryRebase

DictionaryRebaseResult rebaseDictionary(const DictionaryRebaseInput& in) {
    using namespace detail_DictionaryRebase;
    // Blocked words: the server's, less what the user unblocked, plus the local additions that
    // fit under the limit (in code-point order).
    // Equal sets have the same keys: they are made once (shared sets compare at once).
    const QSet<QString> b = wordKeys(in.baseBlocked);
    const QSet<QString> l = in.localBlocked == in.baseBlocked ? b : wordKeys(in.localBlocked);
    const QSet<QString> s = in.serverBlocked == in.baseBlocked    ? b
                            : in.serverBlocked == in.localBlocked ? l
                                                                  : wordKeys(in.serverBlocked);
    // Mostly nothing changed locally: the set operations are then left out.
    const bool unchanged = l == b;
    QSet<QString> removedLocally;
    if (!unchanged) {
        removedLocally = b;
        removedLocally.subtract(l);
    }
    QSet<QString> kept = s;
    if (!removedLocally.isEmpty())
        kept.subtract(removedLocally);
    QSet<QString> addedSet;
    if (!unchanged) {
        addedSet = l;
        addedSet.subtract(b);
        addedSet.subtract(kept);
    }
    QStringList added(addedSet.cbegin(), addedSet.cend());
    std::sort(added.begin(), added.end(),
              [](const QString& x, const QString& y) { return codePointLess(x, y); });
    const qsizetype room = kept.size() <= WL::kMaxBlockedWords ? WL::kMaxBlockedWords - kept.size() : 0;
    QSet<QString> mergedBlocked = kept;
    for (qsizetype i = 0; i < std::min(room, added.size()); ++i)
        mergedBlocked.insert(added[i]);
    // Sets equal to the merged one are their own intersection with it.
    QSet<QString> lk = mergedBlocked, sk = mergedBlocked;
    if (lk != l)
        lk.intersect(l);
    if (sk != s)
        sk.intersect(s);

    // Lists that share their data are one list: its table is made once.
    const Table base(in.base);
    std::optional<Table> ownLocal, ownServer;
    const Table& local = in.local.isSharedWith(in.base) ? base : ownLocal.emplace(in.local);
    const Table& server = in.server.isSharedWith(in.base)    ? base
                          : in.server.isSharedWith(in.local) ? local
                                                             : ownServer.emplace(in.server);
    const QSet<QString> respelled = respelledKeys(in.base, in.server);

    Merge merge = mergeEntries(base, local, server, lk, sk);
    Replayed replayed = replayLocalLearning(in, std::move(merge.merged), merge.keysKeptWithoutPairs,
                                            respelled, lk, mergedBlocked.size());
    return {std::move(replayed.words), std::move(mergedBlocked), std::move(replayed.lost),
            std::move(replayed.pendingEvictions)};
}

DictionaryWordList::Words restoreCorrections(const DictionaryWordList::Pairs& pairs,
                                             const DictionaryWordList::Words& words,
                                             const DictionaryWordList::Words& reference) {
    using WL = DictionaryWordList;
    if (pairs.isEmpty())
        return WL::normalizedWords(words);
    const QSet<QString> referenceKeys = WL::correctionKeys(reference);
    WL::Words out = words;
    // The first entry of each word key, in the list being restored and in the reference.
    const auto firstByKey = [](const WL::Words& list) {
        QHash<QString, qsizetype> index;
        index.reserve(list.size());
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            index.insert(WL::wordKey(list.at(i)), i);
        return index;
    };
    std::optional<QHash<QString, qsizetype>> inOut;
    std::optional<QHash<QString, qsizetype>> inReference;
    for (const DictionaryCorrection& p : pairs) {
        if (!referenceKeys.contains(correctionKey(p)))
            continue;
        if (!inOut)
            inOut = firstByKey(out);
        const QString target = WL::wordKey(p.to);
        if (const auto it = inOut->constFind(target); it != inOut->cend()) {
            DictionaryWord& word = out[*it];
            word.corrections = WL::normalizedCorrections(word.corrections + WL::Pairs{p});
            continue;
        }
        if (!inReference)
            inReference = firstByKey(reference);
        if (const auto ref = inReference->constFind(target); ref != inReference->cend()) {
            const DictionaryWord& from = reference.at(*ref);
            out.append({from.word, DictionaryWordSource::Auto, from.createdAt, {p}});
            inOut->insert(target, out.size() - 1);
        }
    }
    return WL::normalizedWords(out);
}

} // namespace zv
