#pragma once
// The three-way rebase of the dictionary's word list and blocked words: the local change since the
// base copy (the last server state it was made on) is replayed on a newer server state, entry by
// entry, so that both sides' changes survive; then the learnt pairs that exist only locally are
// replayed one by one within the learning limits, and what could not be kept is reported.
//
// The same operation normalises the local state before an upload (server = base), merges a
// newer server state (base = base copy) and adopts a server state (empty base). Pure functions.

#include "stores/DictionaryWordList.h"

#include <QSet>

namespace zv {

struct DictionaryRebaseInput {
    DictionaryWordList::Words base;
    DictionaryWordList::Words local;
    DictionaryWordList::Words server;
    QSet<QString> baseBlocked;
    QSet<QString> localBlocked;
    QSet<QString> serverBlocked;
    // The pending local learning is not replayed (the service refused learning data).
    bool skipLocalLearning = false;
    // Pair keys the user took back.
    QSet<QString> unlearnedKeys;
    // Given only when the upload normalises the local state: replaying may then evict old pairs.
    const DictionaryWordList::PairAge* pairAge = nullptr;
    // The date of words a replay makes anew.
    WallTime now;
};

struct DictionaryRebaseResult {
    DictionaryWordList::Words words; // normal form
    QSet<QString> learningBlockedWords;
    // New local pairs the merged state could not keep.
    DictionaryWordList::Pairs lostCorrections;
    // Pairs evicted while the local learning was replayed and not in `words`.
    DictionaryWordList::Pairs pendingEvictions;
};

DictionaryRebaseResult rebaseDictionary(const DictionaryRebaseInput& input);

// Puts the pairs that `reference` carries back onto their target words (a target missing from the
// list comes back as a learnt word with the reference's text and date); the list in normal form.
DictionaryWordList::Words restoreCorrections(const DictionaryWordList::Pairs& pairs,
                                             const DictionaryWordList::Words& words,
                                             const DictionaryWordList::Words& reference);

} // namespace zv
