// The intake of the corrections a user makes after a dictation (unlearning a reversed pair,
// immediate learning, holding, queueing for the service's check), taking a word out of learning,
// the pairs each recorded dictation used, and the bookkeeping that keeps these decisions
// repeatable and revocable.

#include "stores/DictionaryStore.h"

#include "base/ReferenceDate.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/UserDefaults.h"
#include "models/Session.h"
#include <QCoreApplication>

namespace zv {

namespace detail_DictionaryStoreIntake {

using WL = DictionaryWordList;

void diag(const QString& event, const QString& field, qsizetype count) {
    ZVDiag::shared().log(DiagCategory::dictation, event, {{field, QString::number(count)}});
}

// The stored pair `s` turned back by the candidate: same language, from and to swapped.
bool reversesPair(const DictionaryCorrection& s, const DictionaryLearningCandidate& c,
                  const QString& language) {
    return s.language.toLower() == language && WL::trimmedForm(s.from) == WL::trimmedForm(c.to) &&
           WL::trimmedForm(s.to) == WL::trimmedForm(c.from);
}

LearningObservationKey heldKey(const HeldCorrection& h) {
    return DictionaryLearning::observationKey(h.owner, h.generation, h.dictationID, h.candidate, h.language);
}

} // namespace detail_DictionaryStoreIntake

bool DictionaryStore::learningOn() const {
    return environment_.learningEnabled();
}

void DictionaryStore::submitCorrections(const QString& before, const QString& after, const QString& language,
                                        const Candidates& candidates, const QString& dictationID) {
    using namespace detail_DictionaryStoreIntake;
    if (!learningOn())
        return;
    const auto user = signedInUser();
    if (!user || before == after || before.isEmpty() || after.isEmpty() || dictationID.isEmpty() ||
        WL::scalarCount(before) > kMaxIntakeText || WL::scalarCount(after) > kMaxIntakeText ||
        language.isEmpty() || WL::scalarCount(language) > kMaxIntakeLanguage)
        return;
    const qint64 owner = *user;
    const QString lang = language.toLower();
    releaseHeldCorrections();
    const QSet<QString> stored = WL::correctionKeys(words_);

    // A learnt pair needed again.
    Pairs needed;
    for (const DictionaryLearningCandidate& c : candidates)
        if (const auto r = WL::retargetCorrection({c.from, c.to, lang}, words_, false);
            r && stored.contains(correctionKey(*r)))
            needed.append(*r);
    markPairsNeeded(needed);

    // Reversals of learnt pairs.
    Pairs reversed;
    QSet<QString> reversedKeys;
    for (const DictionaryCorrection& s : WL::allCorrections(words_)) {
        if (reversedKeys.contains(correctionKey(s)))
            continue;
        for (const DictionaryLearningCandidate& c : candidates)
            if (reversesPair(s, c, lang)) {
                reversed.append(s);
                reversedKeys.insert(correctionKey(s));
                break;
            }
    }
    QSet<QString> reversalGroups;
    for (const DictionaryLearningCandidate& c : candidates) {
        bool reversal = std::any_of(reversed.cbegin(), reversed.cend(),
                                    [&](const DictionaryCorrection& r) { return reversesPair(r, c, lang); });
        reversal = reversal || (c.alternativeOf && reversedKeys.contains(correctionKey(c.from, c.to, lang)));
        if (reversal)
            reversalGroups.insert(DictionaryLearning::groupKey(c));
    }
    if (!reversed.isEmpty()) {
        QSet<LearningObservationKey> keys;
        for (const auto& [key, candidate] : queuedCandidateKeys())
            if (reversedKeys.contains(key.pair))
                keys.insert(key);
        for (const LearningObservationKey& key : activeKeys_)
            if (reversedKeys.contains(key.pair))
                keys.insert(key);
        for (const auto& [key, processed] : processed_)
            if (reversedKeys.contains(key.pair))
                keys.insert(key);
        withdrawObservations(expandObservationKeys(keys));
        held_.removeIf([&](const HeldCorrection& h) {
            return reversedKeys.contains(correctionKey(h.candidate.from, h.candidate.to, h.language));
        });
        QStringList targets;
        for (const DictionaryCorrection& r : reversed)
            targets.append(r.to);
        withdrawPendingFrom(targets);
        recordUnlearnedForms(reversed);
        setWords(WL::removeCorrections(reversed, words_, {}));
        Q_EMIT unlearned(reversed);
        markDirty(true);
        diag(QStringLiteral("autodict_unlearned"), QStringLiteral("pairs"), reversed.size());
    }

    Candidates remaining;
    for (const DictionaryLearningCandidate& c : candidates)
        if (!reversalGroups.contains(DictionaryLearning::groupKey(c)))
            remaining.append(c);
    const QSet<QString> handled = applyImmediateLearning(remaining, lang, owner, dictationID);
    remaining.removeIf([&handled](const DictionaryLearningCandidate& c) {
        return handled.contains(DictionaryLearning::groupKey(c));
    });

    for (const DictionaryLearningCandidate& c : remaining)
        if (shouldHoldCandidate(c, dictationID))
            if (const auto r = WL::retargetCorrection({c.from, c.to, lang}, words_, false);
                r && stored.contains(correctionKey(*r)))
                holdCorrection(c, lang, owner, learningGeneration_, dictationID);

    // A correction towards a blocked word lifts the block.
    QSet<QString> targets;
    for (const DictionaryLearningCandidate& c : remaining)
        targets.insert(WL::wordKey(c.to));
    QSet<QString> lifted = blocked_;
    lifted.intersect(targets);
    if (!lifted.isEmpty()) {
        QSet<QString> blocked = blocked_;
        blocked.subtract(lifted);
        setBlocked(std::move(blocked));
        ++mutationGeneration_;
        setNeedsSync(true);
        persist();
        if (isSyncing_)
            pendingSync_ = true;
    }

    const WallTime now = learningNow();
    std::erase_if(processed_, [now](const auto& entry) { return entry.second.expiresAt <= now; });
    QSet<LearningObservationKey> pending;
    for (const LearningObservationKey& key : pendingObservationKeys())
        pending.insert(key);
    QSet<QString> seen;
    Candidates admitted;
    for (const DictionaryLearningCandidate& c : remaining)
        if (admitCandidate(c, lang, owner, dictationID, before, after, seen, pending))
            admitted.append(c);
    if (admitted.isEmpty() || learningQueue_.size() >= kMaxQueuedJobs) {
        if (!admitted.isEmpty())
            reportLearningFailure();
        if (!lifted.isEmpty())
            markDirty(true);
        return;
    }
    for (qsizetype i = 0; i < admitted.size() && learningQueue_.size() < kMaxQueuedJobs;
         i += kMaxJobCandidates)
        learningQueue_.append({owner, learningGeneration_, dictationID, before, after, lang,
                               admitted.mid(i, kMaxJobCandidates), now, 0});
    diag(QStringLiteral("autodict_queued"), QStringLiteral("candidates"), admitted.size());
    startLearningTaskIfNeeded();
}

QList<std::pair<LearningObservationKey, DictionaryLearningCandidate>>
DictionaryStore::queuedCandidateKeys() const {
    QList<std::pair<LearningObservationKey, DictionaryLearningCandidate>> out;
    for (const LearningJob& job : learningQueue_)
        for (const DictionaryLearningCandidate& c : job.candidates)
            out.append({DictionaryLearning::observationKey(job.owner, job.generation, job.dictationID, c,
                                                           job.language),
                        c});
    return out;
}

QList<LearningObservationKey> DictionaryStore::pendingObservationKeys() const {
    QList<LearningObservationKey> out;
    for (const auto& [key, candidate] : queuedCandidateKeys())
        out.append(key);
    for (const LearningObservationKey& key : activeKeys_)
        out.append(key);
    for (const HeldCorrection& h : held_)
        out.append(detail_DictionaryStoreIntake::heldKey(h));
    return out;
}

bool DictionaryStore::admitCandidate(const DictionaryLearningCandidate& candidate, const QString& language,
                                     qint64 owner, const QString& dictationID, const QString& before,
                                     const QString& after, QSet<QString>& seen,
                                     const QSet<LearningObservationKey>& pending) const {
    if (!DictionaryLearning::isValidLearningCandidate(candidate, before, after))
        return false;
    const QString pair = correctionKey(candidate.from, candidate.to, language);
    if (seen.contains(pair))
        return false;
    seen.insert(pair);
    const LearningObservationKey key =
        DictionaryLearning::observationKey(owner, learningGeneration_, dictationID, candidate, language);
    if (pending.contains(key) || processed_.count(key))
        return false;
    return mayLearnPair({candidate.from, candidate.to, language});
}

bool DictionaryStore::mayLearnPair(const DictionaryCorrection& pair) const {
    using WL = DictionaryWordList;
    const auto r = WL::retargetCorrection(pair, words_, false);
    if (!r || blocked_.size() > WL::kMaxBlockedWords - 1 || blocked_.contains(WL::wordKey(r->to)))
        return false;
    return !WL::correctionKeys(words_).contains(correctionKey(*r));
}

bool DictionaryStore::shouldHoldCandidate(const DictionaryLearningCandidate& candidate,
                                          const QString& dictationID) const {
    using WL = DictionaryWordList;
    if (candidate.alternativeOf || appliedPairs_.contains(dictationID) ||
        WL::compactKey(candidate.from) == WL::compactKey(candidate.to))
        return false;
    const QString from = WL::trimmedForm(candidate.from);
    for (const DictionaryWord& w : words_)
        for (const DictionaryCorrection& c : w.corrections)
            if (WL::trimmedForm(c.to) == from)
                return true;
    return false;
}

void DictionaryStore::holdCorrection(const DictionaryLearningCandidate& candidate, const QString& language,
                                     qint64 owner, qint64 generation, const QString& dictationID) {
    const HeldCorrection held{candidate, language, owner, generation, dictationID, learningNow()};
    const LearningObservationKey key = detail_DictionaryStoreIntake::heldKey(held);
    if (std::any_of(held_.cbegin(), held_.cend(), [&key](const HeldCorrection& h) {
            return detail_DictionaryStoreIntake::heldKey(h) == key;
        }))
        return;
    held_.append(held);
    while (held_.size() > kMaxHeld)
        held_.removeFirst();
    detail_DictionaryStoreIntake::diag(QStringLiteral("autodict_held"), QStringLiteral("held"), held_.size());
}

QSet<LearningObservationKey>
DictionaryStore::expandObservationKeys(const QSet<LearningObservationKey>& keys) const {
    QSet<LearningObservationKey> out = keys;
    QList<const LearningJob*> jobs;
    if (activeJob_)
        jobs.append(&*activeJob_);
    for (const LearningJob& job : learningQueue_)
        jobs.append(&job);
    for (const LearningJob* job : jobs) {
        QSet<QString> groups;
        QList<std::pair<QString, LearningObservationKey>> members;
        for (const DictionaryLearningCandidate& c : job->candidates) {
            const auto key = DictionaryLearning::observationKey(job->owner, job->generation, job->dictationID,
                                                                c, job->language);
            members.append({DictionaryLearning::groupKey(c), key});
            if (keys.contains(key))
                groups.insert(DictionaryLearning::groupKey(c));
        }
        for (const auto& [group, key] : members)
            if (groups.contains(group))
                out.insert(key);
    }
    return out;
}

void DictionaryStore::withdrawObservations(const QSet<LearningObservationKey>& keys) {
    held_.removeIf(
        [&keys](const HeldCorrection& h) { return keys.contains(detail_DictionaryStoreIntake::heldKey(h)); });
    const WallTime until = learningNow() + kProcessedFor;
    for (const LearningObservationKey& key : keys) {
        auto it = processed_.find(key);
        const WallTime expires = it == processed_.end() ? until : std::max(it->second.expiresAt, until);
        processed_[key] = {expires, true};
    }
}

void DictionaryStore::withdrawPendingFrom(const QStringList& terms) {
    using WL = DictionaryWordList;
    QSet<QString> forms;
    for (const QString& t : terms)
        forms.insert(WL::trimmedForm(t));
    if (forms.isEmpty())
        return;
    QSet<LearningObservationKey> keys;
    for (const HeldCorrection& h : held_)
        if (forms.contains(WL::trimmedForm(h.candidate.from)))
            keys.insert(detail_DictionaryStoreIntake::heldKey(h));
    QList<const LearningJob*> jobs;
    if (activeJob_)
        jobs.append(&*activeJob_);
    for (const LearningJob& job : learningQueue_)
        jobs.append(&job);
    for (const LearningJob* job : jobs)
        for (const DictionaryLearningCandidate& c : job->candidates)
            if (forms.contains(WL::trimmedForm(c.from)))
                keys.insert(DictionaryLearning::observationKey(job->owner, job->generation, job->dictationID,
                                                               c, job->language));
    withdrawObservations(expandObservationKeys(keys));
}

void DictionaryStore::recordUnlearnedForms(const Pairs& pairs) {
    for (const DictionaryCorrection& p : pairs)
        for (const DictionaryCorrection& q : DictionaryWordList::pairsToUnlearn(p, baseWords_, words_))
            unlearnedForms_[correctionKey(q)] = mutationGeneration_ + 1;
}

void DictionaryStore::resetLearning() {
    ++learningGeneration_;
    retireLearningTask(true);
    learningQueue_.clear();
    activeKeys_.clear();
    activeJob_.reset();
    processed_.clear();
    appliedPairs_.clear();
    appliedPairsOrder_.clear();
    held_.clear();
    setLearningError(std::nullopt);
}

void DictionaryStore::reportLearningFailure() {
    setLearningError(QCoreApplication::translate(
        "DictionaryStore", "Einige Korrekturen konnten nicht automatisch gelernt werden."));
}

// ---- taking words out of learning, pair usage ----

void DictionaryStore::unlearnWord(const QString& word) {
    using WL = DictionaryWordList;
    const QString wk = WL::wordKey(word);
    QSet<LearningObservationKey> keys;
    for (const auto& [key, candidate] : queuedCandidateKeys())
        if (WL::wordKey(candidate.to) == wk)
            keys.insert(key);
    for (const LearningObservationKey& key : activeKeys_)
        if (key.target == wk)
            keys.insert(key);
    for (const auto& [key, processed] : processed_)
        if (key.target == wk)
            keys.insert(key);
    withdrawObservations(expandObservationKeys(keys));
    Q_EMIT forgotten(word);
    const QString cw = WL::compactKey(word);
    held_.removeIf([&cw](const HeldCorrection& h) {
        return WL::compactKey(h.candidate.to) == cw || WL::compactKey(h.candidate.from) == cw;
    });
    Pairs pairs;
    for (const DictionaryWord& w : words_)
        if (WL::wordKey(w) == wk)
            pairs += w.corrections;
    QStringList terms{word};
    for (const DictionaryCorrection& p : pairs)
        terms.append(p.to);
    withdrawPendingFrom(terms);
    recordUnlearnedForms(pairs);
    pendingEvictions_.removeIf([&wk](const DictionaryCorrection& c) { return WL::wordKey(c.to) == wk; });
    QSet<QString> blocked = blocked_;
    blocked.insert(wk);
    setBlocked(std::move(blocked));
    Words words;
    for (const DictionaryWord& w : words_) {
        if (WL::wordKey(w) != wk) {
            words.append(w);
        } else if (w.source == DictionaryWordSource::Manual) {
            DictionaryWord kept = w;
            kept.corrections.clear();
            words.append(std::move(kept));
        }
    }
    setWords(std::move(words));
    markDirty(true);
}

void DictionaryStore::noteRecordedDictation(const QString& raw, const QString& finalText,
                                            const std::optional<QString>& dictationID) {
    using WL = DictionaryWordList;
    const Pairs all = WL::allCorrections(words_);
    const Pairs used = WL::observedPairs(raw, finalText, all);
    if (dictationID && !dictationID->isEmpty() && learningOn()) {
        if (!appliedPairs_.contains(*dictationID))
            appliedPairsOrder_.append(*dictationID);
        appliedPairs_.insert(*dictationID, WL::observedSinglePairs(raw, finalText, all));
        while (appliedPairsOrder_.size() > kMaxAppliedDictations)
            appliedPairs_.remove(appliedPairsOrder_.takeFirst());
    }
    if (!used.isEmpty()) {
        markPairsNeeded(used);
        detail_DictionaryStoreIntake::diag(QStringLiteral("autodict_pairs_used"), QStringLiteral("pairs"),
                                           used.size());
    }
    releaseHeldCorrections();
}

void DictionaryStore::markPairsNeeded(const Pairs& pairs) {
    if (pairs.isEmpty())
        return;
    const WallTime now = learningNow();
    for (const DictionaryCorrection& p : pairs)
        lastNeeded_[correctionKey(p)] = now;
    persistLearningLastNeeded();
}

void DictionaryStore::persistLearningLastNeeded() {
    if (hydratedOwner_) {
        QSet<QString> live = DictionaryWordList::correctionKeys(words_);
        for (const DictionaryCorrection& c : pendingEvictions_)
            live.insert(correctionKey(c));
        std::erase_if(lastNeeded_, [&live](const auto& entry) { return !live.contains(entry.first); });
    }
    if (!signedInUser())
        return;
    writeData(kLastNeededKey, encodeDictionaryDates(lastNeeded_));
}

} // namespace zv
