// Keeping the dictionary in step with the service: the pull, the push with the expected revision,
// applying a fetched server state (adopted, or rebased under the local change) and marking local
// changes for the next push.

#include "stores/DictionaryStore.h"

#include "foundation/MainQueue.h"
#include "models/Session.h"
#include "networking/CallAwaiter.h"
#include "stores/DictionaryRebase.h"
#include "stores/Log.h"
#include "stores/SessionStore.h"
#include <QCoreApplication>

namespace zv {

namespace detail_DictionaryStoreSync {

using WL = DictionaryWordList;

QString loadFailedText() {
    return QCoreApplication::translate(
        "DictionaryStore", "Das Wörterbuch konnte nicht geladen werden. Bitte versuche es erneut.");
}
QString lostCorrectionsText() {
    return QCoreApplication::translate("DictionaryStore",
                                       "Einige Korrekturen konnten nicht automatisch gelernt werden.");
}

bool sameRule(const ReplacementRule& a, const ReplacementRule& b) {
    return a.enabled == b.enabled && dictionaryTextsEqual(a.original, b.original) &&
           dictionaryTextsEqual(a.replacement, b.replacement);
}

QSet<QString> unlearnedKeys(const std::map<QString, qint64, CodePointLess>& forms) {
    QSet<QString> out;
    for (const auto& [key, stamp] : forms)
        out.insert(key);
    return out;
}

// Revisions are compared only where both are whole numbers; others have no known order.
bool olderRevision(const std::optional<QString>& revision, const std::optional<QString>& than) {
    if (!revision || !than)
        return false;
    bool ok = false, thanOk = false;
    const qulonglong a = revision->toULongLong(&ok);
    const qulonglong b = than->toULongLong(&thanOk);
    return ok && thanOk && a < b;
}

} // namespace detail_DictionaryStoreSync

void DictionaryStore::startSoon(Job job) {
    MainQueue::instance().post([guard = QPointer<DictionaryStore>(this), job = std::move(job)] {
        if (guard)
            job();
    });
}

void DictionaryStore::requestSync() {
    startSoon([this] { scope_.start(syncIfNeeded()); });
}

bool DictionaryStore::hasLearningData() const {
    if (!blocked_.isEmpty())
        return true;
    return std::any_of(words_.cbegin(), words_.cend(),
                       [](const DictionaryWord& w) { return !w.corrections.isEmpty(); });
}

void DictionaryStore::markDirty(bool triggerSync) {
    ++mutationGeneration_;
    const auto user = signedInUser();
    if (user) {
        setNeedsSync(true);
        persist();
    }
    if (isSyncing_) {
        pendingSync_ = true;
        return;
    }
    if (!triggerSync || !user)
        return;
    if (hydratedOwner_ == user)
        startSoon([this] { scope_.start(pushLocalChanges()); });
    else
        startSoon([this] { scope_.start(syncIfNeeded()); });
}

Task<bool> DictionaryStore::syncIfNeeded() {
    using namespace detail_DictionaryStoreSync;
    if (needsSync() && !isSyncing_ && ownsCache() && (supportsLearningSchema_ || !hasLearningData())) {
        auto push = pushLocalChanges();
        co_await std::move(push);
    }
    const auto session = signedInSession();
    if (isLoading_ || !session || !client_)
        co_return false;
    const QString token = session->token;
    const qint64 loadGeneration = loadGeneration_;
    const qint64 mutationGeneration = mutationGeneration_;
    setLoading(true);
    APIClient* client = client_;
    auto start = [client, token](std::function<void(APIResult<DictionaryResponse>)> done) {
        return client->fetchDictionary(token, std::move(done));
    };
    const auto answer = co_await callResult<APIResult<DictionaryResponse>>(start);
    if (!answer) {
        // The task that awaited this pull was cancelled; the pull ends with it.
        if (loadGeneration_ == loadGeneration)
            setLoading(false);
        co_return false;
    }
    if (!*answer) {
        const APIError error = answer->error();
        if (error.isUnauthorized()) {
            if (loadGeneration_ == loadGeneration && session_)
                session_->handleUnauthorized(token);
            if (loadGeneration_ == loadGeneration)
                setLoading(false);
            co_return false;
        }
        if (loadGeneration_ == loadGeneration) {
            setSyncError(needsSync() ? pendingSyncText() : loadFailedText());
            setLoading(false);
        }
        co_return false;
    }
    const DictionaryResponse& response = **answer;
    if (loadGeneration_ != loadGeneration)
        co_return false;
    if (mutationGeneration_ != mutationGeneration || isSyncing_) {
        setLoading(false);
        co_return false;
    }
    if (olderRevision(response.revision, acknowledgedRevision_)) {
        // Adopting it would take the words of the last push away again as "deleted elsewhere".
        qCWarning(lcDictionary).noquote()
            << QStringLiteral("Wörterbuch: Server-Stand mit Revision %1 älter als die bestätigte %2 – "
                              "lokaler Stand bleibt.")
                   .arg(*response.revision, *acknowledgedRevision_);
        setLoading(false);
        co_return false;
    }
    if (supportsLearningSchema_ && response.learningSchema != 1) {
        setSyncError(pendingSyncText());
        setLoading(false);
        co_return false;
    }
    if (needsSync() && !supportsLearningSchema_ && response.learningSchema == 1 && hydratedOwner_) {
        // A change held back because the service stored no learning data, which it now does.
        rebaseOnServerState(response, false);
        markDirty(true);
        setLoading(false);
        co_return false;
    }
    if (needsSync() && hydratedOwner_) {
        setLoading(false);
        co_return false;
    }
    if (needsSync()) {
        adoptServerState(response, true);
        markDirty(true);
    } else {
        adoptServerState(response, false);
    }
    setSyncError(std::nullopt);
    if (loadGeneration_ == loadGeneration)
        setLoading(false);
    co_return true;
}

Task<> DictionaryStore::pushLocalChanges() {
    using namespace detail_DictionaryStoreSync;
    const auto session = signedInSession();
    if (!needsSync() || isSyncing_ || !session || !client_)
        co_return;
    if ((!supportsLearningSchema_ || !serverRevision_) && hasLearningData()) {
        // Learning data never goes to a service that has not shown it stores it.
        setSyncError(pendingSyncText());
        co_return;
    }
    const QString token = session->token;
    const qint64 generation = syncGeneration_;
    isSyncing_ = true;
    int staleRebases = 0;
    bool refetched = false;
    APIClient* client = client_;
    auto end = [this, generation] {
        if (syncGeneration_ == generation)
            isSyncing_ = false;
    };

    while (syncGeneration_ == generation) {
        pendingSync_ = false;
        // Bring the local state into normal form and replay the pending local learning on it.
        const Words local = restoreCorrections(pendingEvictions_, words_, baseWords_);
        const LearntPairAges ages = makePairAge(local);
        const DictionaryRebaseResult normal =
            rebaseDictionary({.base = baseWords_,
                              .local = local,
                              .server = baseWords_,
                              .baseBlocked = baseBlocked_,
                              .localBlocked = blocked_,
                              .serverBlocked = baseBlocked_,
                              .skipLocalLearning = false,
                              .unlearnedKeys = unlearnedKeys(unlearnedForms_),
                              .pairAge = &ages,
                              .now = learningNow()});
        if (!normal.lostCorrections.isEmpty() || normal.learningBlockedWords != blocked_ ||
            normal.words != words_) {
            setWords(normal.words);
            setBlocked(normal.learningBlockedWords);
            pendingEvictions_ = normal.pendingEvictions;
            ++mutationGeneration_;
            persist();
            if (!normal.lostCorrections.isEmpty())
                setLearningError(lostCorrectionsText());
        }

        DictionarySave save{words_, replacements_, serverRevision_, sortedBlockedWords(),
                            supportsLearningSchema_};
        const QSet<QString> snapshotBlocked = blocked_;
        const qint64 snapshotMutation = mutationGeneration_;
        auto start =
            [client, save,
             token](std::function<void(std::expected<std::optional<QString>, APIClient::DictionarySaveError>)>
                        done) { return client->saveDictionary(save, token, std::move(done)); };
        const auto answer =
            co_await callResult<std::expected<std::optional<QString>, APIClient::DictionarySaveError>>(start);
        if (!answer) {
            end();
            co_return;
        }

        if (*answer) {
            if (syncGeneration_ != generation)
                co_return;
            baseWords_ = save.words;
            baseReplacements_ = save.replacements;
            baseBlocked_ = snapshotBlocked;
            const QSet<QString> sentKeys = WL::correctionKeys(save.words);
            pendingEvictions_.removeIf(
                [&sentKeys](const DictionaryCorrection& c) { return !sentKeys.contains(correctionKey(c)); });
            std::erase_if(unlearnedForms_,
                          [snapshotMutation](const auto& entry) { return entry.second <= snapshotMutation; });
            if (**answer) {
                serverRevision_ = **answer;
                acknowledgedRevision_ = **answer;
            }
            persist();
            if (!pendingSync_) {
                setNeedsSync(false);
                setSyncError(std::nullopt);
                if (!pendingSync_) {
                    end();
                    co_return;
                }
            }
            continue;
        }

        const APIClient::DictionarySaveError& failure = answer->error();
        if (const auto* stale = std::get_if<DictionaryStaleError>(&failure)) {
            if (syncGeneration_ != generation)
                co_return;
            if (++staleRebases > kMaxStaleRebases) {
                qCWarning(lcDictionary).noquote() << QStringLiteral(
                    "Wörterbuch: dictionary_stale auch nach Nachführung – Dirty-Stand bleibt liegen.");
                setSyncError(pendingSyncText());
                end();
                co_return;
            }
            if (!rebaseOnServerState(stale->current, false)) {
                end();
                co_return;
            }
            pendingSync_ = true;
            continue;
        }
        const APIError error = std::get<APIError>(failure);
        if (error.isUnauthorized()) {
            if (syncGeneration_ == generation && session_)
                session_->handleUnauthorized(token);
            end();
            co_return;
        }
        if (syncGeneration_ != generation)
            co_return;
        if (DictionaryLearning::isLearningRejection(error) && !refetched) {
            auto fetch = [client, token](std::function<void(APIResult<DictionaryResponse>)> done) {
                return client->fetchDictionary(token, std::move(done));
            };
            const auto current = co_await callResult<APIResult<DictionaryResponse>>(fetch);
            if (!current) {
                end();
                co_return;
            }
            if (!*current) {
                if (current->error().isUnauthorized()) {
                    if (syncGeneration_ == generation && session_)
                        session_->handleUnauthorized(token);
                } else if (syncGeneration_ == generation) {
                    setSyncError(pendingSyncText());
                }
                end();
                co_return;
            }
            if (syncGeneration_ != generation)
                co_return;
            if (!rebaseOnServerState(**current, true)) {
                end();
                co_return;
            }
            pendingSync_ = true;
            refetched = true;
            continue;
        }
        setSyncError(error.kind == APIError::Kind::Server &&
                             error.code == QLatin1String("dictionary_too_many_rows")
                         ? APIError::messageForServerCode(error.code)
                         : pendingSyncText());
        end();
        co_return;
    }
}

DictionaryStore::Words DictionaryStore::serverWords(const DictionaryResponse& response,
                                                    bool ownCorrections) const {
    using WL = DictionaryWordList;
    Words out;
    out.reserve(response.dictionary.size());
    for (const DictionaryResponse::Word& w : response.dictionary) {
        DictionaryWord word{w.word, w.source, storedDictionaryDate(w.createdAt), {}};
        if (ownCorrections) {
            word.corrections = w.corrections;
        } else {
            const QString key = WL::wordKey(w.word);
            for (const DictionaryWord& b : baseWords_)
                if (WL::wordKey(b) == key) {
                    word.corrections = b.corrections;
                    break;
                }
        }
        out.append(std::move(word));
    }
    return WL::normalizedWords(out);
}

QSet<QString> DictionaryStore::serverBlocked(const DictionaryResponse& response,
                                             const QSet<QString>& fallback) const {
    if (!response.learningBlockedWords)
        return fallback;
    QSet<QString> out;
    out.reserve(response.learningBlockedWords->size());
    for (const QString& t : *response.learningBlockedWords)
        out.insert(DictionaryWordList::wordKey(t));
    // Mostly the same words as before: then the set known already, so that later comparisons
    // with it take no time.
    return out == fallback ? fallback : out;
}

QList<ReplacementRule> DictionaryStore::serverRules(const DictionaryResponse& response) const {
    using detail_DictionaryStoreSync::sameRule;
    QList<ReplacementRule> out;
    QSet<QUuid> taken;
    for (const DictionaryResponse::Replacement& r : response.wordReplacements) {
        ReplacementRule rule{QUuid(), r.original, r.replacement, r.enabled};
        // The same rule keeps its id (views keep their selection); each current rule lends its
        // id once, so two equal server rules stay two rules.
        for (const ReplacementRule& current : replacements_)
            if (!taken.contains(current.id) && sameRule(current, rule)) {
                rule.id = current.id;
                break;
            }
        if (rule.id.isNull())
            rule.id = QUuid::createUuid();
        taken.insert(rule.id);
        out.append(std::move(rule));
    }
    return out;
}

void DictionaryStore::adoptServerState(const DictionaryResponse& response, bool keepLocal) {
    using WL = DictionaryWordList;
    const Words server = serverWords(response, true);
    const QSet<QString> sBlocked = serverBlocked(response, blocked_);
    const DictionaryRebaseResult merged =
        rebaseDictionary({.base = {},
                          .local = keepLocal ? words_ : Words{},
                          .server = server,
                          .baseBlocked = {},
                          .localBlocked = keepLocal ? blocked_ : QSet<QString>{},
                          .serverBlocked = sBlocked,
                          .skipLocalLearning = false,
                          .unlearnedKeys = {},
                          .pairAge = {},
                          .now = learningNow()});
    if (response.learningSchema != 0) {
        setWords(merged.words);
    } else {
        // A service without learnt corrections: the learnt pairs stay those of the device.
        Words words = merged.words;
        for (DictionaryWord& w : words) {
            const QString key = WL::wordKey(w);
            for (const DictionaryWord& current : words_)
                if (WL::wordKey(current) == key) {
                    w.corrections = current.corrections;
                    break;
                }
        }
        setWords(std::move(words));
    }
    setBlocked(merged.learningBlockedWords);
    if (response.learningSchema == 1)
        supportsLearningSchema_ = true;
    QList<ReplacementRule> rules = serverRules(response);
    baseWords_ = server;
    baseBlocked_ = sBlocked;
    baseReplacements_ = rules;
    serverRevision_ = response.revision;
    acknowledgedRevision_.reset();
    if (keepLocal) {
        QSet<QString> keys;
        for (const ReplacementRule& r : rules)
            keys.insert(DictionaryLearning::replacementKey(r.original));
        for (const ReplacementRule& current : replacements_) {
            const QString key = DictionaryLearning::replacementKey(current.original);
            if (keys.contains(key))
                continue;
            keys.insert(key);
            rules.append(current);
        }
    }
    setReplacements(std::move(rules));
    hydratedOwner_ = signedInUser();
    persist();
}

bool DictionaryStore::rebaseOnServerState(const DictionaryResponse& response, bool skipLocalLearning) {
    using namespace detail_DictionaryStoreSync;
    if (supportsLearningSchema_ && response.learningSchema != 1) {
        setSyncError(pendingSyncText());
        return false;
    }
    const Words local = restoreCorrections(pendingEvictions_, words_, baseWords_);
    const Words server = serverWords(response, response.learningSchema == 1);
    QSet<QString> baseKeys, localKeys;
    for (const DictionaryWord& w : baseWords_)
        baseKeys.insert(WL::wordKey(w));
    for (const DictionaryWord& w : local)
        localKeys.insert(WL::wordKey(w));
    qsizetype addedWords = 0;
    for (const DictionaryWord& w : local)
        addedWords += baseKeys.contains(WL::wordKey(w)) ? 0 : 1;
    qsizetype removedWords = 0;
    for (const QString& key : baseKeys)
        removedWords += localKeys.contains(key) ? 0 : 1;
    const QSet<QString> sBlocked = serverBlocked(response, baseBlocked_);
    const DictionaryRebaseResult result = rebaseDictionary({.base = baseWords_,
                                                            .local = local,
                                                            .server = server,
                                                            .baseBlocked = baseBlocked_,
                                                            .localBlocked = blocked_,
                                                            .serverBlocked = sBlocked,
                                                            .skipLocalLearning = skipLocalLearning,
                                                            .unlearnedKeys = unlearnedKeys(unlearnedForms_),
                                                            .pairAge = {},
                                                            .now = learningNow()});
    setWords(result.words);
    pendingEvictions_.clear();
    setBlocked(result.learningBlockedWords);
    if (response.learningSchema == 1)
        supportsLearningSchema_ = true;
    if (!result.lostCorrections.isEmpty())
        setLearningError(lostCorrectionsText());

    // Rules: the local change since the base, by replacement key, on the server's rules.
    auto key = [](const ReplacementRule& r) { return DictionaryLearning::replacementKey(r.original); };
    QHash<QString, ReplacementRule> baseByKey;
    for (const ReplacementRule& r : baseReplacements_)
        if (!baseByKey.contains(key(r)))
            baseByKey.insert(key(r), r);
    QSet<QString> currentKeys;
    for (const ReplacementRule& r : replacements_)
        currentKeys.insert(key(r));
    QSet<QString> deleted;
    for (auto it = baseByKey.cbegin(); it != baseByKey.cend(); ++it)
        if (!currentKeys.contains(it.key()))
            deleted.insert(it.key());
    QList<ReplacementRule> changed, added;
    for (const ReplacementRule& r : replacements_) {
        if (DictionaryLearning::replacementIsNew(r, baseByKey))
            added.append(r);
        else if (!sameRule(r, baseByKey.value(key(r))))
            changed.append(r);
    }
    QList<ReplacementRule> rules = serverRules(response);
    rules.removeIf([&](const ReplacementRule& r) { return deleted.contains(key(r)); });
    QSet<qsizetype> replaced;
    for (const ReplacementRule& c : changed) {
        qsizetype at = -1;
        for (qsizetype i = 0; i < rules.size() && at < 0; ++i)
            if (!replaced.contains(i) && key(rules[i]) == key(c))
                at = i;
        if (at >= 0) {
            rules[at] = c;
        } else {
            at = rules.size();
            rules.append(c);
        }
        replaced.insert(at);
    }
    QSet<QString> resultKeys;
    for (const ReplacementRule& r : rules)
        resultKeys.insert(key(r));
    for (const ReplacementRule& a : added)
        if (!resultKeys.contains(key(a)))
            rules.append(a);
    setReplacements(std::move(rules));

    baseWords_ = server;
    baseBlocked_ = sBlocked;
    baseReplacements_.clear();
    for (const DictionaryResponse::Replacement& r : response.wordReplacements)
        baseReplacements_.append({QUuid::createUuid(), r.original, r.replacement, r.enabled});
    serverRevision_ = response.revision;
    acknowledgedRevision_.reset();
    ++mutationGeneration_;
    hydratedOwner_ = signedInUser();
    persist();
    qCInfo(lcDictionary).noquote() << QStringLiteral(
                                          "Wörterbuch: fremden Stand nachgeführt (+%1/−%2 Wörter, %3 Regeln "
                                          "geändert, %4 gelöscht).")
                                          .arg(addedWords)
                                          .arg(removedWords)
                                          .arg(changed.size())
                                          .arg(deleted.size());
    return true;
}

} // namespace zv
