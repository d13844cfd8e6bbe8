#pragma once
// The signed-in user's personal dictionary for the whole run: the words the recogniser is to know
// (with the spelling corrections learnt for them), the spoken-to-written replacement rules and the
// words blocked from learning. It follows the signed-in account, keeps a per-account cache in the
// user defaults with a base copy of the last server state, keeps in step with the service by
// revision (a stale local change is replayed on the newer state), and learns from the corrections
// the user makes after a dictation: checked by the service, applied with retargeting and
// eviction, and published as batches that can be undone. Main thread only.
//
// Late results are recognised by counters read when the work starts: a session change raises
// `loadGeneration` and `syncGeneration`, a local change `mutationGeneration`, a reset of learning
// `learningGeneration`.

#include "foundation/Task.h"
#include "networking/APIClient.h"
#include "networking/DictionaryTypes.h"
#include "stores/DictionaryLearning.h"
#include "stores/DictionaryLearningEnvironment.h"
#include "stores/DictionaryWordList.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

namespace test {
struct DictionaryStoreProbe;
}

class AccountStore;
class SessionStore;
class UserDefaults;
struct Session;

class DictionaryStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<zv::DictionaryWord> words READ words NOTIFY wordsChanged)
    Q_PROPERTY(QList<zv::ReplacementRule> replacements READ replacements NOTIFY replacementsChanged)
    Q_PROPERTY(QStringList learningBlockedWords READ sortedBlockedWords NOTIFY learningBlockedWordsChanged)
    Q_PROPERTY(std::optional<QString> learningError READ learningError NOTIFY learningErrorChanged)
    Q_PROPERTY(std::optional<QString> syncError READ syncError NOTIFY syncErrorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    using Words = DictionaryWordList::Words;
    using Pairs = DictionaryWordList::Pairs;
    using PairAge = DictionaryWordList::PairAge;
    using Candidates = QList<DictionaryLearningCandidate>;
    using LearningJob = DictionaryLearningJob;

    // The answer to adding or changing a term or a rule.
    enum class EntryOutcome { added, empty, duplicate, tooLong, tooManyWords };

    // A reversible record of the entries a learning step rewrote.
    struct LearningTransform {
        QSet<QString> terms;    // compact keys of the rewritten entries
        Words before;           // those entries before the step
        QSet<QString> after;    // their word signatures right after it
        DictionaryDates needed; // last-needed times of the pairs of `before`
    };
    // What the store keeps of a published learning batch, for its undo.
    struct LearnedBatch {
        qint64 owner = 0;
        qint64 generation = 0; // syncGeneration when recorded
        qint64 learningGeneration = 0;
        QString dictationID;
        Pairs pairs;                 // attached by the step (undo removes those still there)
        QSet<QString> legacyTargets; // word keys of bare learnt entries before the step
        Pairs observed;              // corrections consumed by rewriting entries
        std::optional<LearningTransform> transform;
    };
    // What a learning step applied.
    struct LearningOutcome {
        Pairs applied;
        Pairs retargetedPairs;
        QStringList retargetedWords;
        Pairs observed;
        std::optional<LearningTransform> transform;
        bool changed = false;
    };

    struct Setup {
        std::shared_ptr<UserDefaults> defaults;
        APIClient* client = nullptr;
    };

    // Cache keys.
    static inline const QString kWordsKey = QStringLiteral("dictionary.words");
    static inline const QString kReplacementsKey = QStringLiteral("dictionary.replacements");
    static inline const QString kBlockedKey = QStringLiteral("dictionary.learningBlockedWords");
    static inline const QString kBaseWordsKey = QStringLiteral("dictionary.baseWords");
    static inline const QString kBaseReplacementsKey = QStringLiteral("dictionary.baseReplacements");
    static inline const QString kBaseBlockedKey = QStringLiteral("dictionary.baseLearningBlockedWords");
    static inline const QString kRevisionKey = QStringLiteral("dictionary.revision");
    static inline const QString kNeedsSyncKey = QStringLiteral("dictionary.needsSync");
    static inline const QString kOwnerKey = QStringLiteral("dictionary.ownerUserID");
    static inline const QString kHydratedKey = QStringLiteral("dictionary.cacheHydrated");
    static inline const QString kPendingEvictionsKey = QStringLiteral("dictionary.pendingEvictions");
    static inline const QString kUnlearnedFormsKey = QStringLiteral("dictionary.unlearnedForms");
    static inline const QString kLastNeededKey = QStringLiteral("dictionary.learningLastNeeded");
    static inline const QString kLearningSchemaKey = QStringLiteral("dictionary.learningSchema");
    // The words as they were read when some of them could not be, kept for whoever looks.
    static inline const QString kUnreadableWordsKey = QStringLiteral("dictionary.words.unreadable");

    // Limits.
    static constexpr int kMaxTermLength = 35;
    static constexpr int kMaxTermWords = 3;
    static constexpr int kMaxReplacementLength = 1000;
    static constexpr int kMaxIntakeText = 4000;
    static constexpr int kMaxIntakeLanguage = 20;
    static constexpr int kMaxJobCandidates = 16;
    static constexpr int kMaxQueuedJobs = 4;
    static constexpr int kMaxHeld = 16;
    static constexpr int kMaxAppliedDictations = 8;
    static constexpr int kMaxBatches = 20;
    static constexpr int kMaxStaleRebases = 2;
    static constexpr Duration kLearningBudget = std::chrono::seconds(120);
    static constexpr Duration kProcessedFor = std::chrono::seconds(120);
    static constexpr Duration kHeldFor = std::chrono::seconds(600);
    static constexpr Duration kLearningRequestTimeout = std::chrono::seconds(20);
    static constexpr int kPushWaitPolls = 100;
    static constexpr Duration kPushWaitPoll = std::chrono::milliseconds(50);

    DictionaryStore(Setup setup, DictionaryLearningEnvironment& environment);
    ~DictionaryStore() override;

    // Binds the store to the session (current value first, then every change of token) and to
    // the account-deletion notice; loads the cache of the signed-in user. Later calls while the
    // session store lives do nothing.
    void configure(SessionStore* session, AccountStore* account);

    // Published state.
    const Words& words() const { return words_; }
    const QList<ReplacementRule>& replacements() const { return replacements_; }
    QStringList sortedBlockedWords() const;
    const std::optional<QString>& learningError() const { return learningError_; }
    const std::optional<QString>& syncError() const { return syncError_; }
    bool isLoading() const { return isLoading_; }

    // Editing by hand.
    EntryOutcome addWord(const QString& term);
    struct AddWordsResult {
        QStringList added;                     // trimmed, in input order
        std::optional<EntryOutcome> rejection; // the highest-ranked refusal
    };
    AddWordsResult addWords(const QStringList& terms);
    // Removes the manual word with exactly this text (a learnt entry with pairs stays as such).
    void removeWord(const QString& text);
    EntryOutcome addReplacement(const QString& original, const QString& replacement);
    EntryOutcome updateReplacement(const QUuid& id, const QString& original, const QString& replacement);
    void removeReplacement(const QUuid& id);
    // none: no objection; else tooLong or tooManyWords.
    static std::optional<EntryOutcome> checkTerm(const QString& term);
    static std::optional<EntryOutcome> validateReplacementOriginal(const QString& original);

    // Queries for a dictation.
    // The texts of the manual words, in list order.
    QStringList manualWords() const;
    Pairs correctionsOfWord(const QString& text) const;

    // Synchronisation. requestSync() starts syncIfNeeded() as a task of the store.
    void requestSync();
    // Pushes pending local changes (when the cache belongs to the signed-in user), then pulls and
    // applies the server state; true only when a fetched state was adopted.
    Task<bool> syncIfNeeded();
    Task<> pushLocalChanges();
    bool hasLearningData() const;
    void markDirty(bool triggerSync);
    void adoptServerState(const DictionaryResponse& response, bool keepLocal);
    bool rebaseOnServerState(const DictionaryResponse& response, bool skipLocalLearning);

    // Owner binding and cache.
    void handleSessionChange(const std::optional<Session>& session);
    void load(std::optional<qint64> owner);
    void persist();
    void clearCachedState();
    void resetForSignOut();
    void resetForDeletedAccount();

    // Learning intake and bookkeeping.
    void submitCorrections(const QString& before, const QString& after, const QString& language,
                           const Candidates& candidates, const QString& dictationID);
    void resetLearning();
    void unlearnWord(const QString& word);
    void noteRecordedDictation(const QString& raw, const QString& finalText,
                               const std::optional<QString>& dictationID);
    void undoLearnedBatch(const QUuid& id);
    void markPairsNeeded(const Pairs& pairs);
    void persistLearningLastNeeded();
    LearntPairAges makePairAge(const Words& words) const { return LearntPairAges(words, lastNeeded_); }
    QSet<LearningObservationKey> expandObservationKeys(const QSet<LearningObservationKey>& keys) const;
    void withdrawObservations(const QSet<LearningObservationKey>& keys);
    void withdrawPendingFrom(const QStringList& terms);
    void recordUnlearnedForms(const Pairs& pairs);
    bool mayLearnPair(const DictionaryCorrection& pair) const;
    bool shouldHoldCandidate(const DictionaryLearningCandidate& candidate, const QString& dictationID) const;
    void holdCorrection(const DictionaryLearningCandidate& candidate, const QString& language, qint64 owner,
                        qint64 generation, const QString& dictationID);
    void releaseHeldCorrections();
    QSet<QString> applyImmediateLearning(const Candidates& candidates, const QString& language, qint64 owner,
                                         const QString& dictationID);
    std::optional<DictionaryCorrection> priorAppliedPair(const DictionaryLearningCandidate& candidate,
                                                         const QString& language,
                                                         const QString& dictationID) const;
    LearningTransform makeLearningTransform(const QSet<QString>& terms, const Words& before,
                                            const Words& after) const;
    void applyLearningTransform(const Words& words, const QSet<QString>& terms,
                                const QList<DictionaryWordList::Move>& moved, const Pairs& evictions);
    void recordLearnedBatch(const QUuid& id, const LearnedBatch& batch);
    Candidates learnableCandidates(const Candidates& candidates, const QString& language);
    void markLearningProcessed(const Candidates& candidates, const LearningJob& job);
    void finishLearningTask(qint64 generation);
    LearningOutcome applyLearnedCandidates(const Candidates& candidates, const QString& language,
                                           qint64 owner, qint64 generation, const QString& dictationID,
                                           bool holdConflicts);
    void publishLearnedBatch(const LearningOutcome& outcome, qint64 owner, qint64 generation,
                             const QString& dictationID, const QSet<QString>& legacyTargets);
    void startLearningTaskIfNeeded();
    void reportLearningFailure();

    WallTime learningNow() const;

    static QString pendingSyncText() {
        return QCoreApplication::translate("DictionaryStore",
                                           "Änderung lokal gespeichert. Abgleich noch ausstehend.");
    }

Q_SIGNALS:
    // A batch of words was learnt from the user's corrections.
    void learned(const zv::DictionaryLearningBatch& batch);
    // The user removed a word by hand.
    void forgotten(const QString& word);
    // Learnt corrections were taken back.
    void unlearned(const zv::DictionaryStore::Pairs& pairs);
    void wordsChanged();
    void replacementsChanged();
    void learningBlockedWordsChanged();
    void learningErrorChanged();
    void syncErrorChanged();
    void isLoadingChanged();

private:
    // Tests read the store's private state.
    friend struct test::DictionaryStoreProbe;
    void setWords(Words words);
    void setReplacements(QList<ReplacementRule> rules);
    void setBlocked(QSet<QString> blocked);
    void setLearningError(std::optional<QString> text);
    void setSyncError(std::optional<QString> text);
    void setLoading(bool loading);

    // The signed-in session, when the session store is alive and holds one.
    std::optional<Session> signedInSession() const;
    std::optional<qint64> signedInUser() const;
    bool ownsCache() const;
    bool needsSync() const;
    void setNeedsSync(bool value);
    Task<> restoreOwnerCache(qint64 owner);
    Task<> runLearningQueue(qint64 generation);
    Task<bool> applyLearnedReply(LearningJob job, Candidates sent, QSet<QString> accepted,
                                 QSet<QString> learntKeysAtRequest, qint64 generation);
    bool learningOn() const;
    void retireLearningTask(bool cancel);
    std::optional<DictionaryCorrection> prepareCorrection(const DictionaryCorrection& pair,
                                                          const Words& words) const;
    void logNoRoom();
    QList<LearningObservationKey> pendingObservationKeys() const;
    QList<std::pair<LearningObservationKey, DictionaryLearningCandidate>> queuedCandidateKeys() const;
    bool admitCandidate(const DictionaryLearningCandidate& candidate, const QString& language, qint64 owner,
                        const QString& dictationID, const QString& before, const QString& after,
                        QSet<QString>& seen, const QSet<LearningObservationKey>& pending) const;
    void finishImmediateBatch(const LearningObservationKey& key, const DictionaryCorrection& observed,
                              const std::optional<LearningTransform>& transform, const QString& word,
                              const QString& event, qsizetype pairs, qint64 owner,
                              const QString& dictationID);
    QList<ReplacementRule> serverRules(const DictionaryResponse& response) const;
    Words serverWords(const DictionaryResponse& response, bool ownCorrections) const;
    QSet<QString> serverBlocked(const DictionaryResponse& response, const QSet<QString>& fallback) const;
    void writeData(const QString& key, const QByteArray& data);
    // Runs `job` (which starts a task of the store) after the current main-thread work.
    void startSoon(Job job);

    std::shared_ptr<UserDefaults> defaults_;
    APIClient* client_;
    DictionaryLearningEnvironment& environment_;

    Words words_;
    QList<ReplacementRule> replacements_;
    QSet<QString> blocked_;
    std::optional<QString> learningError_;
    std::optional<QString> syncError_;
    bool isLoading_ = false;

    QPointer<SessionStore> session_;
    QPointer<AccountStore> account_;
    std::vector<QMetaObject::Connection> connections_;
    quint64 authObserver_ = 0;
    std::optional<Session> lastSession_;
    std::optional<qint64> handledOwner_; // the user of the last session value handled

    bool isSyncing_ = false;
    bool pendingSync_ = false;
    bool supportsLearningSchema_ = false;
    qint64 learningGeneration_ = 0;
    // The learning task's scope; a cancelled or finished one is retired until its frame has ended.
    std::shared_ptr<TaskScope> learningTask_;
    std::vector<std::shared_ptr<TaskScope>> retiredLearningTasks_;
    QList<LearningJob> learningQueue_;
    QHash<QUuid, LearnedBatch> batches_;
    QList<QUuid> batchOrder_;
    QHash<QString, Pairs> appliedPairs_;
    QStringList appliedPairsOrder_;
    std::map<QString, qint64, CodePointLess> unlearnedForms_;
    QList<HeldCorrection> held_;
    QSet<LearningObservationKey> activeKeys_;
    std::optional<LearningJob> activeJob_;
    std::map<LearningObservationKey, ProcessedLearning> processed_;
    DictionaryDates lastNeeded_;
    Pairs pendingEvictions_;
    qint64 loadGeneration_ = 0;
    qint64 mutationGeneration_ = 0;
    qint64 syncGeneration_ = 0;
    std::optional<qint64> hydratedOwner_;
    std::optional<QString> serverRevision_;
    // The revision the last successful push was answered with, until a pulled state reaches it: a
    // pulled state older than it predates words the service has already taken.
    std::optional<QString> acknowledgedRevision_;
    Words baseWords_;
    QList<ReplacementRule> baseReplacements_;
    QSet<QString> baseBlocked_;

    // What persist() and the blocked-word list made last, kept while their source stays the same:
    // blocked words change seldom, the base only with a new server state, and the words are saved
    // again with the revision or the learning data when they themselves did not change.
    struct SortedTexts {
        QSet<QString> source;
        QStringList sorted;
        QByteArray encoded;
        bool made = false;
        const SortedTexts& of(const QSet<QString>& set);
    };
    mutable SortedTexts blockedSorted_;
    SortedTexts baseBlockedSorted_;
    // A word list's stored form, made again only when the list is no longer the one it was made
    // of (a list sharing its data with another is that list); an entry sharing its texts and pairs
    // with an entry of the last lists encoded keeps that entry's bytes.
    struct EncodedWords {
        Words source;
        QByteArray encoded;
        std::vector<std::pair<qsizetype, qsizetype>> spans; // each entry's bytes in `encoded`
        const QByteArray& of(const Words& words, const EncodedWords& other);
    };
    EncodedWords encodedWords_;
    EncodedWords encodedBase_;

    TaskScope scope_;
};

} // namespace zv
