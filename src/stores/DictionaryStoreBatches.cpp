// Learning batches and their undo, the release of held corrections, and the corrections learnt at
// once on the device (respelling a learnt word, retargeting a pair applied in the same dictation).

#include "stores/DictionaryStore.h"

#include "diagnostics/ZVDiag.h"

#include <algorithm>

namespace zv {

namespace detail_DictionaryStoreBatches {

using WL = DictionaryWordList;

bool exactlyEqual(const DictionaryCorrection& a, const DictionaryCorrection& b) {
    return a.from == b.from && a.to == b.to && a.language == b.language;
}

LearningObservationKey pairObservation(qint64 owner, qint64 generation, const QString& dictationID,
                                       const DictionaryCorrection& pair) {
    return {owner, generation, dictationID, correctionKey(pair), WL::wordKey(pair.to)};
}

// One held correction and another are the same observation: the same candidate of the same
// dictation, language, owner and generation. A candidate's id names it only within its sample, so
// the id alone could take another dictation's held correction along.
bool sameHeld(const HeldCorrection& a, const HeldCorrection& b) {
    return a.candidate.id == b.candidate.id && a.dictationID == b.dictationID && a.language == b.language &&
           a.owner == b.owner && a.generation == b.generation;
}

bool sameGroup(const HeldCorrection& a, const HeldCorrection& b) {
    return a.dictationID == b.dictationID && a.language == b.language && a.owner == b.owner &&
           a.generation == b.generation;
}

} // namespace detail_DictionaryStoreBatches

void DictionaryStore::recordLearnedBatch(const QUuid& id, const LearnedBatch& batch) {
    batches_.insert(id, batch);
    batchOrder_.append(id);
    while (batchOrder_.size() > kMaxBatches)
        batches_.remove(batchOrder_.takeFirst());
}

DictionaryStore::LearningTransform DictionaryStore::makeLearningTransform(const QSet<QString>& terms,
                                                                          const Words& before,
                                                                          const Words& after) const {
    LearningTransform t;
    t.terms = terms;
    for (const DictionaryWord& w : before)
        if (terms.contains(DictionaryWordList::compactKey(w)))
            t.before.append(w);
    for (const DictionaryWord& w : t.before)
        for (const DictionaryCorrection& c : w.corrections)
            if (auto it = lastNeeded_.find(correctionKey(c)); it != lastNeeded_.end())
                t.needed[it->first] = it->second;
    t.after = DictionaryLearning::wordSignatures(after, terms);
    return t;
}

void DictionaryStore::applyLearningTransform(const Words& words, const QSet<QString>& terms,
                                             const QList<DictionaryWordList::Move>& moved,
                                             const Pairs& evictions) {
    using WL = DictionaryWordList;
    for (const WL::Move& m : moved)
        if (auto it = lastNeeded_.find(correctionKey(m.from)); it != lastNeeded_.end())
            lastNeeded_[correctionKey(m.to)] = it->second;
    setWords(words);
    pendingEvictions_.removeIf([&](const DictionaryCorrection& e) {
        const QString key = WL::compactKey(e.to);
        if (!terms.contains(key))
            return false;
        const auto preferred = WL::preferredWord(key, words_, false);
        return preferred && WL::trimmedForm(preferred->word) != WL::trimmedForm(e.to);
    });
    pendingEvictions_ += evictions;
    QSet<QString> blocked;
    for (const QString& b : blocked_)
        if (!terms.contains(WL::compactKey(b)))
            blocked.insert(b);
    setBlocked(std::move(blocked));
}

void DictionaryStore::releaseHeldCorrections() {
    using namespace detail_DictionaryStoreBatches;
    if (held_.isEmpty())
        return;
    const WallTime now = learningNow();
    QList<HeldCorrection> due;
    for (const HeldCorrection& h : held_)
        if (appliedPairs_.contains(h.dictationID) || now - h.heldAt > kHeldFor)
            due.append(h);
    if (due.isEmpty())
        return;
    held_.removeIf([&due](const HeldCorrection& h) {
        return std::any_of(due.cbegin(), due.cend(),
                           [&h](const HeldCorrection& d) { return sameHeld(h, d); });
    });

    while (!due.isEmpty()) {
        const HeldCorrection first = due.first();
        QList<HeldCorrection> group;
        for (const HeldCorrection& h : due)
            if (sameGroup(h, first))
                group.append(h);
        due.removeIf([&first](const HeldCorrection& h) { return sameGroup(h, first); });

        if (signedInUser() != first.owner || first.generation != learningGeneration_ || !learningOn())
            continue;
        Candidates candidates;
        for (const HeldCorrection& h : group)
            candidates.append(h.candidate);
        const QSet<QString> handled =
            applyImmediateLearning(candidates, first.language, first.owner, first.dictationID);
        candidates.removeIf([&handled](const DictionaryLearningCandidate& c) {
            return handled.contains(DictionaryLearning::groupKey(c));
        });
        QSet<QString> legacy;
        for (const DictionaryWord& w : words_)
            if (w.source == DictionaryWordSource::Auto && w.corrections.isEmpty())
                legacy.insert(DictionaryWordList::wordKey(w));
        const LearningOutcome outcome = applyLearnedCandidates(candidates, first.language, first.owner,
                                                               first.generation, first.dictationID, false);
        if (!outcome.changed)
            continue;
        publishLearnedBatch(outcome, first.owner, first.generation, first.dictationID, legacy);
        markDirty(true);
    }
}

void DictionaryStore::publishLearnedBatch(const LearningOutcome& outcome, qint64 owner, qint64 generation,
                                          const QString& dictationID, const QSet<QString>& legacyTargets) {
    using namespace detail_DictionaryStoreBatches;
    Pairs confirmed;
    for (const DictionaryCorrection& c : outcome.applied) {
        const Pairs carried = correctionsOfWord(c.to);
        if (std::any_of(carried.cbegin(), carried.cend(),
                        [&c](const DictionaryCorrection& x) { return exactlyEqual(x, c); }))
            confirmed.append(c);
    }
    std::optional<LearningTransform> transform = outcome.transform;
    if (transform && DictionaryLearning::wordSignatures(words_, transform->terms) != transform->after)
        transform.reset();
    QStringList batchWords;
    QSet<QString> seen;
    auto add = [&](const QString& word) {
        const QString key = WL::wordKey(word);
        if (seen.contains(key))
            return;
        seen.insert(key);
        batchWords.append(word);
    };
    for (const DictionaryCorrection& c : confirmed)
        add(c.to);
    if (transform)
        for (const QString& w : outcome.retargetedWords)
            add(w);
    if (batchWords.isEmpty())
        return;
    Pairs pairs;
    for (const DictionaryCorrection& c : confirmed)
        if (std::none_of(outcome.retargetedPairs.cbegin(), outcome.retargetedPairs.cend(),
                         [&c](const DictionaryCorrection& r) { return exactlyEqual(r, c); }))
            pairs.append(c);
    const QUuid id = QUuid::createUuid();
    recordLearnedBatch(id, {owner, syncGeneration_, generation, dictationID, pairs, legacyTargets,
                            outcome.observed, transform});
    Q_EMIT learned({id, batchWords});
}

void DictionaryStore::undoLearnedBatch(const QUuid& id) {
    using namespace detail_DictionaryStoreBatches;
    const auto it = batches_.constFind(id);
    if (it == batches_.constEnd())
        return;
    const LearnedBatch batch = *it;
    if (signedInUser() != batch.owner || batch.generation != syncGeneration_)
        return;
    QSet<LearningObservationKey> keys;
    for (const DictionaryCorrection& c : batch.pairs + batch.observed)
        keys.insert(pairObservation(batch.owner, batch.learningGeneration, batch.dictationID, c));
    withdrawObservations(keys);
    batches_.remove(id);
    batchOrder_.removeAll(id);

    bool restored = false;
    if (batch.transform &&
        DictionaryLearning::wordSignatures(words_, batch.transform->terms) == batch.transform->after) {
        const LearningTransform& t = *batch.transform;
        const QSet<QString> restoredKeys = WL::correctionKeys(t.before);
        QStringList dropped;
        Words kept;
        for (const DictionaryWord& w : words_) {
            if (!t.terms.contains(WL::compactKey(w))) {
                kept.append(w);
                continue;
            }
            for (const DictionaryCorrection& c : w.corrections)
                if (!restoredKeys.contains(correctionKey(c)))
                    dropped.append(c.to);
        }
        withdrawPendingFrom(dropped);
        setWords(WL::normalizedWords(kept + t.before));
        for (const auto& [key, date] : t.needed)
            lastNeeded_[key] = date;
        restored = true;
    }
    Pairs remaining;
    for (const DictionaryCorrection& c : batch.pairs) {
        const Pairs carried = correctionsOfWord(c.to);
        if (std::any_of(carried.cbegin(), carried.cend(),
                        [&c](const DictionaryCorrection& x) { return exactlyEqual(x, c); }))
            remaining.append(c);
    }
    if (!remaining.isEmpty()) {
        QStringList targets;
        for (const DictionaryCorrection& c : remaining)
            targets.append(c.to);
        withdrawPendingFrom(targets);
        recordUnlearnedForms(remaining);
        setWords(WL::removeCorrections(remaining, words_, batch.legacyTargets));
        markDirty(true);
    } else if (restored) {
        markDirty(true);
    }
}

// ---- learnt at once ----

std::optional<DictionaryCorrection>
DictionaryStore::priorAppliedPair(const DictionaryLearningCandidate& candidate, const QString& language,
                                  const QString& dictationID) const {
    using WL = DictionaryWordList;
    if (candidate.alternativeOf)
        return std::nullopt;
    const QString f = WL::trimmedForm(candidate.from), t = WL::trimmedForm(candidate.to);
    if (WL::compactKey(f) == WL::compactKey(t))
        return std::nullopt;
    const QSet<QString> stored = WL::correctionKeys(words_);
    std::optional<DictionaryCorrection> match;
    for (const DictionaryCorrection& p : appliedPairs_.value(dictationID)) {
        if (p.language.toLower() != language.toLower() || WL::trimmedForm(p.to) != f ||
            WL::trimmedForm(p.from) == t || !stored.contains(correctionKey(p)))
            continue;
        if (match)
            return std::nullopt; // ambiguous
        match = p;
    }
    return match;
}

QSet<QString> DictionaryStore::applyImmediateLearning(const Candidates& candidates, const QString& language,
                                                      qint64 owner, const QString& dictationID) {
    using WL = DictionaryWordList;
    QSet<QString> dealt;
    if (!supportsLearningSchema_ || !serverRevision_ || hydratedOwner_ != owner ||
        blocked_.size() > WL::kMaxBlockedWords - 1)
        return dealt;
    for (const DictionaryLearningCandidate& c : candidates) {
        if (c.alternativeOf)
            continue;
        const QString f = WL::trimmedForm(c.from), t = WL::trimmedForm(c.to);
        const DictionaryCorrection observed{c.from, c.to, language};
        const LearningObservationKey key =
            DictionaryLearning::observationKey(owner, learningGeneration_, dictationID, c, language);
        if (f == t)
            continue;
        if (auto it = processed_.find(key); it != processed_.end() && it->second.undone)
            continue;
        if (WL::compactKey(f) == WL::compactKey(t)) {
            const QString compact = WL::compactKey(t);
            if (c.startsSentence && WL::differsOnlyInInitialCase(f, t)) {
                if (std::any_of(words_.cbegin(), words_.cend(),
                                [&compact](const DictionaryWord& w) { return WL::compactKey(w) == compact; }))
                    dealt.insert(c.id);
                continue;
            }
            const auto manual =
                std::find_if(words_.cbegin(), words_.cend(), [&compact](const DictionaryWord& w) {
                    return w.source == DictionaryWordSource::Manual && WL::compactKey(w) == compact;
                });
            if (manual != words_.cend()) {
                // A spelling the user typed by hand wins.
                if (WL::trimmedForm(manual->word) != t)
                    dealt.insert(c.id);
                continue;
            }
            const auto respelled = WL::respellAutoWord(t, words_, makePairAge(words_));
            if (!respelled)
                continue;
            const QSet<QString> terms{compact};
            const LearningTransform transform = makeLearningTransform(terms, words_, respelled->words);
            applyLearningTransform(respelled->words, terms, respelled->moved, {});
            finishImmediateBatch(key, observed, transform, t, QStringLiteral("autodict_respelled"),
                                 respelled->moved.size(), owner, dictationID);
            dealt.insert(c.id);
            continue;
        }
        const auto prior = priorAppliedPair(c, language, dictationID);
        if (!prior)
            continue;
        const auto resolved = WL::retargetCorrection(*prior, words_, false);
        if (!resolved || !WL::correctionKeys(words_).contains(correctionKey(*resolved)))
            continue;
        const auto respelled = WL::respellCorrection(*prior, t, words_, makePairAge(words_), learningNow());
        if (!respelled)
            continue;
        QString target = t;
        if (respelled->pair)
            target = respelled->pair->to;
        else if (const auto r =
                     WL::retargetCorrection({prior->from, t, prior->language}, respelled->words, false))
            target = r->to;
        const QSet<QString> terms{WL::compactKey(prior->to), WL::compactKey(target)};
        QList<WL::Move> moved;
        if (respelled->pair)
            moved.append({*prior, *respelled->pair});
        const LearningTransform transform = makeLearningTransform(terms, words_, respelled->words);
        applyLearningTransform(respelled->words, terms, moved, respelled->evicted);
        finishImmediateBatch(key, observed, transform, target, QStringLiteral("autodict_retargeted"),
                             moved.size(), owner, dictationID);
        dealt.insert(c.id);
    }
    return dealt;
}

void DictionaryStore::finishImmediateBatch(const LearningObservationKey& key,
                                           const DictionaryCorrection& observed,
                                           const std::optional<LearningTransform>& transform,
                                           const QString& word, const QString& event, qsizetype pairs,
                                           qint64 owner, const QString& dictationID) {
    const WallTime fresh = learningNow() + kProcessedFor;
    auto it = processed_.find(key);
    processed_[key] = {it == processed_.end() ? fresh : std::max(it->second.expiresAt, fresh), false};
    const QUuid id = QUuid::createUuid();
    recordLearnedBatch(
        id, {owner, syncGeneration_, learningGeneration_, dictationID, {}, {}, {observed}, transform});
    setLearningError(std::nullopt);
    markDirty(true);
    ZVDiag::shared().log(DiagCategory::dictation, event, {{QStringLiteral("pairs"), QString::number(pairs)}});
    Q_EMIT learned({id, {word}});
}

} // namespace zv
