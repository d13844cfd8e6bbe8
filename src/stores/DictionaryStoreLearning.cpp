// The learning task: queued learning jobs go one at a time to the service's learning check (with
// retries inside a 120-second budget), and the accepted corrections are written into the word list
// with retargeting and eviction, pushed, and published as an undoable batch.

#include "stores/DictionaryStore.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/TaskAwaits.h"
#include "models/Session.h"
#include "networking/CallAwaiter.h"
#include "stores/SessionStore.h"
#include <QCoreApplication>

namespace zv {

namespace detail_DictionaryStoreLearning {

using WL = DictionaryWordList;

QString learningFailedText() {
    return QCoreApplication::translate("DictionaryStore",
                                       "Einige Korrekturen konnten nicht automatisch gelernt werden.");
}

void diag(const QString& event, const DiagFields& fields) {
    ZVDiag::shared().log(DiagCategory::dictation, event, fields);
}

QSet<QString> learntCompactKeys(const WL::Words& words) {
    QSet<QString> out;
    for (const DictionaryWord& w : words)
        if (!w.corrections.isEmpty())
            out.insert(WL::compactKey(w));
    return out;
}

QString countText(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QStringLiteral("?");
}

} // namespace detail_DictionaryStoreLearning

void DictionaryStore::retireLearningTask(bool cancel) {
    std::erase_if(retiredLearningTasks_, [](const auto& scope) { return scope->runningCount() == 0; });
    if (!learningTask_)
        return;
    if (cancel)
        learningTask_->cancel();
    // The task may be the caller: its scope lives on until its frame has ended.
    retiredLearningTasks_.push_back(std::move(learningTask_));
}

void DictionaryStore::startLearningTaskIfNeeded() {
    if (learningTask_)
        return;
    std::erase_if(retiredLearningTasks_, [](const auto& scope) { return scope->runningCount() == 0; });
    learningTask_ = std::make_shared<TaskScope>();
    const qint64 generation = learningGeneration_;
    startSoon([this, weak = std::weak_ptr<TaskScope>(learningTask_), generation] {
        if (auto scope = weak.lock())
            scope->start(runLearningQueue(generation));
    });
}

void DictionaryStore::finishLearningTask(qint64 generation) {
    if (generation != learningGeneration_)
        return;
    retireLearningTask(false);
    activeKeys_.clear();
    activeJob_.reset();
}

void DictionaryStore::logNoRoom() {
    detail_DictionaryStoreLearning::diag(QStringLiteral("autodict_no_room"),
                                         {{QStringLiteral("words"), QString::number(words_.size())}});
}

void DictionaryStore::markLearningProcessed(const Candidates& candidates, const LearningJob& job) {
    const WallTime fresh = learningNow() + kProcessedFor;
    for (const DictionaryLearningCandidate& c : candidates) {
        const auto key =
            DictionaryLearning::observationKey(job.owner, job.generation, job.dictationID, c, job.language);
        auto it = processed_.find(key);
        if (it == processed_.end())
            processed_.emplace(key, ProcessedLearning{fresh, false});
        else
            it->second.expiresAt = std::max(it->second.expiresAt, fresh);
    }
    while (processed_.size() > std::size_t(DictionaryLearning::kMaxProcessed)) {
        auto oldest = processed_.begin();
        for (auto it = processed_.begin(); it != processed_.end(); ++it)
            if (it->second.expiresAt < oldest->second.expiresAt)
                oldest = it;
        processed_.erase(oldest);
    }
}

std::optional<DictionaryCorrection> DictionaryStore::prepareCorrection(const DictionaryCorrection& pair,
                                                                       const Words& words) const {
    using WL = DictionaryWordList;
    const auto r = WL::retargetCorrection(pair, words, false);
    if (!r || WL::correctionKeys(words).contains(correctionKey(*r)))
        return std::nullopt;
    if (!WL::fitsLimits({{r->to, DictionaryWordSource::Auto, learningNow(), {*r}}}))
        return std::nullopt;
    return r;
}

DictionaryStore::Candidates DictionaryStore::learnableCandidates(const Candidates& candidates,
                                                                 const QString& language) {
    using WL = DictionaryWordList;
    QStringList order;
    QHash<QString, Candidates> groups;
    for (const DictionaryLearningCandidate& c : candidates) {
        const QString group = DictionaryLearning::groupKey(c);
        if (!groups.contains(group))
            order.append(group);
        groups[group].append(c);
    }
    Words working = words_;
    const WallTime now = learningNow();
    Candidates out;
    for (const QString& group : order) {
        std::optional<Words> chosen;
        bool noRoom = false;
        for (const DictionaryLearningCandidate& c : groups.value(group)) {
            const DictionaryCorrection pair{c.from, c.to, language};
            if (!mayLearnPair(pair))
                continue;
            const auto prepared = prepareCorrection(pair, working);
            const auto learnt =
                prepared ? WL::attachCorrectionEvicting(*prepared, working, makePairAge(working), now)
                         : std::nullopt;
            if (!learnt) {
                noRoom = true;
                continue;
            }
            out.append(c);
            if (!chosen)
                chosen = learnt->words;
        }
        if (chosen)
            working = std::move(*chosen);
        else if (noRoom)
            logNoRoom();
    }
    return out;
}

Task<> DictionaryStore::runLearningQueue(qint64 generation) {
    using namespace detail_DictionaryStoreLearning;
    for (;;) {
        if (generation != learningGeneration_ || learningQueue_.isEmpty()) {
            finishLearningTask(generation);
            co_return;
        }
        LearningJob job = learningQueue_.takeFirst();
        if (learningNow() - job.createdAt > kLearningBudget || !learningOn() || signedInUser() != job.owner)
            continue;
        activeJob_ = job;
        activeKeys_.clear();
        for (const DictionaryLearningCandidate& c : job.candidates)
            activeKeys_.insert(DictionaryLearning::observationKey(job.owner, job.generation, job.dictationID,
                                                                  c, job.language));

        // A target the last server state blocks: let a running push land first.
        const bool blockedTarget =
            std::any_of(job.candidates.cbegin(), job.candidates.cend(), [this](const auto& c) {
                return baseBlocked_.contains(DictionaryLearning::normalizedTarget(c.to));
            });
        if (blockedTarget)
            for (int poll = 0; poll < kPushWaitPolls; ++poll) {
                if (!isSyncing_)
                    continue;
                const bool slept = co_await continuousSleep(kPushWaitPoll);
                if (!slept)
                    break;
            }
        const bool pulledFirst = co_await syncIfNeeded();
        (void)pulledFirst;

        const auto session = signedInSession();
        if (generation != learningGeneration_ || !learningOn() || !session ||
            session->profile.id != job.owner || !supportsLearningSchema_ || !serverRevision_ ||
            hydratedOwner_ != job.owner) {
            diag(QStringLiteral("autodict_job_skipped"),
                 {{QStringLiteral("reason"), QStringLiteral("state")}});
            continue;
        }
        const QString token = session->token;
        Candidates filtered;
        for (const DictionaryLearningCandidate& c : job.candidates) {
            const auto key = DictionaryLearning::observationKey(job.owner, job.generation, job.dictationID, c,
                                                                job.language);
            const auto processed = processed_.find(key);
            if ((processed != processed_.end() && processed->second.undone) ||
                baseBlocked_.contains(DictionaryLearning::normalizedTarget(c.to)))
                continue;
            filtered.append(c);
        }
        const Candidates sent = learnableCandidates(filtered, job.language);
        if (sent.isEmpty())
            continue;
        const QSet<QString> learntAtRequest = learntCompactKeys(words_);

        APIClient* client = client_;
        auto start = [client, job, sent,
                      token](std::function<void(APIResult<DictionaryLearningReply>)> done) {
            if (!client) {
                done(std::unexpected(APIError::transport()));
                return CallHandle();
            }
            return client->submitDictionaryLearning(job.before, job.after, job.language, sent, token,
                                                    std::move(done));
        };
        const auto answer = co_await callResult<APIResult<DictionaryLearningReply>>(start);
        if (!answer) {
            finishLearningTask(generation);
            co_return;
        }
        APIResult<DictionaryLearningReply> reply = *answer;
        QSet<QString> accepted;
        if (reply) {
            QSet<QString> sentIDs;
            for (const DictionaryLearningCandidate& c : sent)
                sentIDs.insert(c.id);
            bool valid = reply->success;
            for (const QString& id : reply->acceptedIDs) {
                valid = valid && !accepted.contains(id) && sentIDs.contains(id);
                accepted.insert(id);
            }
            if (!valid)
                reply = std::unexpected(APIError::decoding());
        }

        if (reply) {
            if (generation != learningGeneration_) {
                finishLearningTask(generation);
                co_return;
            }
            diag(QStringLiteral("autodict_classified"),
                 {{QStringLiteral("proposed"), QString::number(sent.size())},
                  {QStringLiteral("accepted"), QString::number(reply->acceptedIDs.size())},
                  {QStringLiteral("screened"), countText(reply->screenedOut)},
                  {QStringLiteral("checked"), countText(reply->checked)}});
            markLearningProcessed(sent, job);
            const bool pulled = co_await syncIfNeeded();
            (void)pulled;
            const bool goOn = co_await applyLearnedReply(job, sent, accepted, learntAtRequest, generation);
            if (!goOn) {
                finishLearningTask(generation);
                co_return;
            }
            continue;
        }

        const APIError error = reply.error();
        if (error.kind == APIError::Kind::Server && error.code == QLatin1String("learning_unavailable")) {
            if (generation != learningGeneration_) {
                finishLearningTask(generation);
                co_return;
            }
            markLearningProcessed(sent, job);
            setLearningError(std::nullopt);
            continue;
        }
        if (error.isUnauthorized()) {
            if (generation == learningGeneration_ && session_)
                session_->handleUnauthorized(token);
            finishLearningTask(generation);
            co_return;
        }
        if (generation != learningGeneration_) {
            finishLearningTask(generation);
            co_return;
        }
        const int allowed = DictionaryLearning::isLearningBusy(error) ? 3 : 1;
        const auto delay = DictionaryLearning::learningRetryDelay(
            error, [this](double lo, double hi) { return environment_.uniform(lo, hi); });
        const Duration wait = delay ? fromSeconds(*delay) : Duration::zero();
        if (job.attempts < allowed && delay &&
            (learningNow() - job.createdAt) + wait + kLearningRequestTimeout <= kLearningBudget) {
            ++job.attempts;
            learningQueue_.prepend(job);
            const bool slept = co_await continuousSleep(wait);
            (void)slept; // an interrupted sleep goes on the same way; the stop check decides
            continue;
        }
        markLearningProcessed(sent, job);
        setLearningError(learningFailedText());
    }
}

Task<bool> DictionaryStore::applyLearnedReply(LearningJob job, Candidates sent, QSet<QString> accepted,
                                              QSet<QString> learntKeysAtRequest, qint64 generation) {
    using namespace detail_DictionaryStoreLearning;
    if (generation != learningGeneration_)
        co_return false;
    if (learningNow() - job.createdAt > kLearningBudget)
        co_return true;
    QSet<QString> removedMeanwhile = learntKeysAtRequest;
    removedMeanwhile.subtract(learntCompactKeys(words_));
    Candidates candidates;
    for (const DictionaryLearningCandidate& c : sent)
        if (accepted.contains(c.id) && !removedMeanwhile.contains(WL::compactKey(c.to)))
            candidates.append(c);
    candidates = DictionaryLearning::preferLongestAlternatives(candidates);
    QSet<QString> legacy;
    for (const DictionaryWord& w : words_)
        if (w.source == DictionaryWordSource::Auto && w.corrections.isEmpty())
            legacy.insert(WL::wordKey(w));
    const LearningOutcome outcome =
        applyLearnedCandidates(candidates, job.language, job.owner, job.generation, job.dictationID, true);
    activeKeys_.clear();
    activeJob_.reset();
    if (outcome.changed) {
        auto push = pushLocalChanges();
        co_await std::move(push);
        if (generation == learningGeneration_ && learningOn() && signedInUser() == job.owner)
            publishLearnedBatch(outcome, job.owner, job.generation, job.dictationID, legacy);
    }
    co_return true;
}

DictionaryStore::LearningOutcome
DictionaryStore::applyLearnedCandidates(const Candidates& candidates, const QString& language, qint64 owner,
                                        qint64 generation, const QString& dictationID, bool holdConflicts) {
    using namespace detail_DictionaryStoreLearning;
    LearningOutcome outcome;
    Words working = words_;
    Pairs evicted;
    QSet<QString> terms;
    QList<WL::Move> retargets;
    const WallTime now = learningNow();
    auto addApplied = [&outcome](const DictionaryCorrection& pair) {
        if (!outcome.applied.contains(pair))
            outcome.applied.append(pair);
    };
    for (const DictionaryLearningCandidate& c : candidates) {
        const DictionaryCorrection pair{c.from, c.to, language};
        const auto key = DictionaryLearning::observationKey(owner, generation, dictationID, c, language);
        if (!learningOn() || signedInUser() != owner || learningGeneration_ != generation)
            continue;
        if (blocked_.contains(DictionaryLearning::normalizedTarget(c.to)) || !mayLearnPair(pair))
            continue;
        if (auto it = processed_.find(key); it != processed_.end() && it->second.undone)
            continue;
        if (holdConflicts && shouldHoldCandidate(c, dictationID)) {
            holdCorrection(c, language, owner, generation, dictationID);
            continue;
        }
        if (blocked_.size() <= WL::kMaxBlockedWords - 1) {
            if (const auto old = priorAppliedPair(c, language, dictationID)) {
                if (auto moved = WL::respellCorrection(*old, c.to, working, makePairAge(working), now)) {
                    QString target = WL::trimmedForm(c.to);
                    if (moved->pair)
                        target = moved->pair->to;
                    else if (const auto r = WL::retargetCorrection({old->from, target, old->language},
                                                                   moved->words, false))
                        target = r->to;
                    terms.insert(WL::compactKey(old->to));
                    terms.insert(WL::compactKey(target));
                    evicted += moved->evicted;
                    outcome.retargetedWords.append(target);
                    outcome.observed.append(pair);
                    if (moved->pair) {
                        retargets.append({*old, *moved->pair});
                        outcome.retargetedPairs.append(*moved->pair);
                        addApplied(*moved->pair);
                    }
                    working = std::move(moved->words);
                    continue;
                }
            }
        }
        const auto prepared = prepareCorrection(pair, working);
        if (!prepared)
            continue;
        auto learnt = WL::attachCorrectionEvicting(*prepared, working, makePairAge(working), now);
        if (!learnt) {
            logNoRoom();
            continue;
        }
        working = std::move(learnt->words);
        evicted += learnt->evicted;
        addApplied(*prepared);
    }
    if (outcome.applied.isEmpty() && terms.isEmpty())
        return outcome;

    const Words updated = WL::normalizedWords(working);
    if (!terms.isEmpty()) {
        outcome.transform = makeLearningTransform(terms, words_, updated);
        applyLearningTransform(updated, terms, retargets, evicted);
        diag(QStringLiteral("autodict_retargeted"),
             {{QStringLiteral("pairs"), QString::number(retargets.size())}});
    } else {
        pendingEvictions_ += evicted;
        setWords(updated);
    }
    markPairsNeeded(outcome.applied);
    for (const DictionaryCorrection& pair : outcome.applied)
        unlearnedForms_.erase(correctionKey(pair));
    if (!evicted.isEmpty())
        diag(QStringLiteral("autodict_evicted"),
             {{QStringLiteral("pairs"), QString::number(evicted.size())}});
    setLearningError(std::nullopt);
    ++mutationGeneration_;
    setNeedsSync(true);
    persist();
    if (isSyncing_)
        pendingSync_ = true;
    outcome.changed = true;
    return outcome;
}

} // namespace zv
