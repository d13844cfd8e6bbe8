#include "stores/DictionaryStore.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "models/Session.h"
#include "networking/DictionaryWordEncoding.h"
#include "stores/AccountStore.h"
#include "stores/Log.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QRandomGenerator>

#include <algorithm>
#include <unordered_map>

namespace zv {

namespace detail_DictionaryStore {

QSet<QString> wordKeysOf(const QStringList& texts) {
    QSet<QString> out;
    for (const QString& t : texts)
        out.insert(DictionaryWordList::wordKey(t));
    return out;
}

QStringList sortedByCodePoint(const QSet<QString>& set) {
    QStringList out(set.cbegin(), set.cend());
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return codePointLess(a, b); });
    return out;
}

// A cached value: none when the key is absent; `damaged` set when it is there but unreadable.
template <class Decode>
auto cachedValue(const UserDefaults& defaults, const QString& key, Decode decode, bool& damaged)
    -> decltype(decode(QByteArray())) {
    if (!defaults.contains(key))
        return std::nullopt;
    const auto data = defaults.dataValue(key);
    auto value = data ? decode(*data) : std::nullopt;
    damaged = damaged || !value;
    return value;
}

} // namespace detail_DictionaryStore

DictionaryStore::DictionaryStore(Setup setup, DictionaryLearningEnvironment& environment)
    : defaults_(std::move(setup.defaults)), client_(setup.client), environment_(environment) {}

DictionaryStore::~DictionaryStore() {
    if (authObserver_)
        NotificationCenter::defaultCenter().removeObserver(authObserver_);
    for (const auto& c : connections_)
        QObject::disconnect(c);
}

WallTime DictionaryStore::learningNow() const {
    return storedDictionaryDate(environment_.now());
}

// ---- published state ----

void DictionaryStore::setWords(Words words) {
    if (words == words_)
        return;
    words_ = std::move(words);
    Q_EMIT wordsChanged();
}

void DictionaryStore::setReplacements(QList<ReplacementRule> rules) {
    if (rules == replacements_)
        return;
    replacements_ = std::move(rules);
    Q_EMIT replacementsChanged();
}

void DictionaryStore::setBlocked(QSet<QString> blocked) {
    if (blocked == blocked_)
        return;
    blocked_ = std::move(blocked);
    Q_EMIT learningBlockedWordsChanged();
}

void DictionaryStore::setLearningError(std::optional<QString> text) {
    if (text == learningError_)
        return;
    learningError_ = std::move(text);
    Q_EMIT learningErrorChanged();
}

void DictionaryStore::setSyncError(std::optional<QString> text) {
    if (text == syncError_)
        return;
    syncError_ = std::move(text);
    Q_EMIT syncErrorChanged();
}

void DictionaryStore::setLoading(bool loading) {
    if (loading == isLoading_)
        return;
    isLoading_ = loading;
    Q_EMIT isLoadingChanged();
}

const DictionaryStore::SortedTexts& DictionaryStore::SortedTexts::of(const QSet<QString>& set) {
    // Equal sets hold the same texts, so their order and encoding are the same.
    if (!made || set != source) {
        source = set;
        sorted = detail_DictionaryStore::sortedByCodePoint(set);
        encoded = encodeDictionaryTexts(sorted);
        made = true;
    }
    return *this;
}

namespace detail_DictionaryStore {

// An entry by the data its texts and pairs share: while a list holding that entry lives, no other
// data can be at those places, and shared data is not changed in place.
struct EntryIdentity {
    const QChar* word;
    qsizetype wordSize;
    const DictionaryCorrection* pairs;
    qsizetype pairCount;
    DictionaryWordSource source;
    WallTime::rep createdAt;
    bool operator==(const EntryIdentity&) const = default;
    explicit EntryIdentity(const DictionaryWord& w)
        : word(w.word.constData()), wordSize(w.word.size()), pairs(w.corrections.constData()),
          pairCount(w.corrections.size()), source(w.source),
          createdAt(w.createdAt.time_since_epoch().count()) {}
};

struct EntryIdentityHash {
    std::size_t operator()(const EntryIdentity& e) const {
        return qHashMulti(0, e.word, e.wordSize, e.pairs, e.pairCount, int(e.source), e.createdAt);
    }
};

} // namespace detail_DictionaryStore

const QByteArray& DictionaryStore::EncodedWords::of(const Words& words, const EncodedWords& other) {
    using namespace detail_DictionaryStore;
    // The same list data encodes to the same bytes (equal entries need not).
    if (!encoded.isNull() && words.isSharedWith(source))
        return encoded;
    if (!other.encoded.isNull() && words.isSharedWith(other.source)) {
        source = words;
        encoded = other.encoded;
        spans = other.spans;
        return encoded;
    }
    std::unordered_map<EntryIdentity, QByteArrayView, EntryIdentityHash> known;
    for (const EncodedWords* last : {static_cast<const EncodedWords*>(this), &other})
        if (!last->encoded.isNull() && std::size_t(last->source.size()) == last->spans.size())
            for (qsizetype i = 0; i < last->source.size(); ++i)
                known.emplace(
                    EntryIdentity(last->source[i]),
                    QByteArrayView(last->encoded)
                        .sliced(last->spans[std::size_t(i)].first, last->spans[std::size_t(i)].second));
    QByteArray out;
    out.reserve(encoded.size() + 64);
    std::vector<std::pair<qsizetype, qsizetype>> made;
    made.reserve(std::size_t(words.size()));
    out += '[';
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i)
            out += ',';
        const qsizetype start = out.size();
        if (const auto it = known.find(EntryIdentity(words[i])); it != known.end())
            out += it->second;
        else
            appendDictionaryWord(out, words[i]);
        made.emplace_back(start, out.size() - start);
    }
    out += ']';
    source = words;
    encoded = std::move(out);
    spans = std::move(made);
    return encoded;
}

QStringList DictionaryStore::sortedBlockedWords() const {
    return blockedSorted_.of(blocked_).sorted;
}

// ---- owner binding ----

std::optional<Session> DictionaryStore::signedInSession() const {
    if (!session_)
        return std::nullopt;
    return session_->session();
}

std::optional<qint64> DictionaryStore::signedInUser() const {
    const auto session = signedInSession();
    return session ? std::optional(session->profile.id) : std::nullopt;
}

bool DictionaryStore::ownsCache() const {
    const auto user = signedInUser();
    return user && hydratedOwner_ == user;
}

bool DictionaryStore::needsSync() const {
    return defaults_->boolValue(kNeedsSyncKey).value_or(false);
}

void DictionaryStore::setNeedsSync(bool value) {
    defaults_->setBool(kNeedsSyncKey, value);
}

void DictionaryStore::configure(SessionStore* session, AccountStore* account) {
    if (session_ || !session)
        return;
    session_ = session;
    account_ = account;
    for (const auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
    lastSession_ = session->session();
    load(lastSession_ ? std::optional(lastSession_->profile.id) : std::nullopt);
    handleSessionChange(lastSession_);
    connections_.push_back(connect(session, &SessionStore::sessionChanged, this, [this] {
        if (!session_ || SessionStore::sameSessionToken(lastSession_, session_->session()))
            return;
        lastSession_ = session_->session();
        handleSessionChange(lastSession_);
    }));
    if (!authObserver_)
        authObserver_ = NotificationCenter::defaultCenter().addObserver(
            SettingsStore::authDidClearNotification, this, [this](const QVariantMap& info) {
                if (info.value(QStringLiteral("reason")).toString() == QLatin1String("accountDeleted"))
                    resetForDeletedAccount();
            });
}

void DictionaryStore::handleSessionChange(const std::optional<Session>& session) {
    ++loadGeneration_;
    setLoading(false);
    ++syncGeneration_;
    resetLearning();
    batches_.clear();
    batchOrder_.clear();
    isSyncing_ = false;
    pendingSync_ = false;
    acknowledgedRevision_.reset();
    if (!session) {
        handledOwner_.reset();
        resetForSignOut();
        return;
    }
    const qint64 owner = session->profile.id;
    // Another account's session without a sign-out in between: its state must neither stay on
    // screen nor reach this account's cache.
    if (handledOwner_ && *handledOwner_ != owner)
        resetForSignOut();
    handledOwner_ = owner;
    if (hydratedOwner_ != owner)
        hydratedOwner_.reset();
    scope_.start(restoreOwnerCache(owner));
}

Task<> DictionaryStore::restoreOwnerCache(qint64 owner) {
    const auto cachedOwner = defaults_->integerValue(kOwnerKey);
    if (cachedOwner == owner) {
        load(owner);
    } else if (cachedOwner || needsSync()) {
        setNeedsSync(false);
        clearCachedState();
    }
    const bool adopted = co_await syncIfNeeded();
    (void)adopted;
}

void DictionaryStore::load(std::optional<qint64> owner) {
    if (!owner || defaults_->integerValue(kOwnerKey) != owner)
        return;
    const WallTime now = learningNow();
    lastNeeded_ = decodeDictionaryDates(defaults_->dataValue(kLastNeededKey).value_or(QByteArray()))
                      .value_or(DictionaryDates{});

    bool damaged = false;
    // Entries of the word cache were left out: what remains is not the user's whole list.
    bool dropped = false;
    std::optional<Words> words;
    std::optional<QList<ReplacementRule>> rules;
    std::optional<QStringList> blocked;
    words = detail_DictionaryStore::cachedValue(
        *defaults_, kWordsKey,
        [&](const QByteArray& data) -> std::optional<Words> {
            if (auto whole = DictionaryLearning::decodeCachedWords(data, now))
                return whole;
            // A few bad entries cost only themselves: the others may be words not yet pushed.
            auto readable = decodeReadableDictionaryWords(data);
            if (!readable)
                return std::nullopt;
            qCWarning(lcDictionary).noquote()
                << QStringLiteral("Wörterbuch-Cache: %1 unlesbare Einträge verworfen, %2 Wörter bleiben; "
                                  "gesendet wird erst nach dem Abgleich mit dem Server-Stand.")
                       .arg(readable->unreadable)
                       .arg(readable->words.size());
            writeData(kUnreadableWordsKey, data);
            dropped = true;
            return std::move(readable->words);
        },
        damaged);
    rules = detail_DictionaryStore::cachedValue(
        *defaults_, kReplacementsKey, [&](const QByteArray& data) { return decodeReplacementRules(data); },
        damaged);
    blocked = detail_DictionaryStore::cachedValue(
        *defaults_, kBlockedKey, [&](const QByteArray& data) { return decodeDictionaryTexts(data); },
        damaged);
    if (damaged) {
        qCWarning(lcDictionary).noquote() << QStringLiteral(
            "Wörterbuch-Cache nicht decodierbar – Dirty-Push gesperrt, Server-Stand gewinnt.");
        setNeedsSync(false);
        return;
    }
    setWords(words.value_or(Words{}));
    setReplacements(rules.value_or(QList<ReplacementRule>{}));
    setBlocked(detail_DictionaryStore::wordKeysOf(blocked.value_or(QStringList{})));
    pendingEvictions_ =
        decodeDictionaryCorrections(defaults_->dataValue(kPendingEvictionsKey).value_or(QByteArray()))
            .value_or(Pairs{});
    unlearnedForms_.clear();
    for (const QString& key : defaults_->stringListValue(kUnlearnedFormsKey).value_or(QStringList{}))
        unlearnedForms_[key] = 0;
    supportsLearningSchema_ = defaults_->integerValue(kLearningSchemaKey) == 1;
    // A list with entries left out is no state to push: a missing word would read as deleted and
    // be deleted on the service. Unhydrated, the store first merges the service's state into what
    // it read (keeping both) and pushes only that.
    if (dropped)
        hydratedOwner_.reset();
    else if (defaults_->boolValue(kHydratedKey) == true)
        hydratedOwner_ = owner;

    bool baseDamaged = false;
    std::optional<Words> baseWords;
    std::optional<QList<ReplacementRule>> baseRules;
    std::optional<QStringList> baseBlocked;
    baseWords = detail_DictionaryStore::cachedValue(
        *defaults_, kBaseWordsKey, [&](const QByteArray& data) { return decodeDictionaryWords(data); },
        baseDamaged);
    baseRules = detail_DictionaryStore::cachedValue(
        *defaults_, kBaseReplacementsKey,
        [&](const QByteArray& data) { return decodeReplacementRules(data); }, baseDamaged);
    baseBlocked = detail_DictionaryStore::cachedValue(
        *defaults_, kBaseBlockedKey, [&](const QByteArray& data) { return decodeDictionaryTexts(data); },
        baseDamaged);
    if (!baseDamaged) {
        baseWords_ = baseWords.value_or(Words{});
        baseReplacements_ = baseRules.value_or(QList<ReplacementRule>{});
        baseBlocked_ = detail_DictionaryStore::wordKeysOf(baseBlocked.value_or(QStringList{}));
        serverRevision_ = defaults_->stringValue(kRevisionKey);
        return;
    }
    qCWarning(lcDictionary).noquote()
        << QStringLiteral("Wörterbuch: Drei-Wege-Basis nicht decodierbar – nächster PUT ohne Vorbedingung.");
    baseWords_.clear();
    baseReplacements_.clear();
    baseBlocked_.clear();
    serverRevision_.reset();
    hydratedOwner_.reset();
    defaults_->remove(kRevisionKey);
}

void DictionaryStore::writeData(const QString& key, const QByteArray& data) {
    defaults_->set(key, QVariant(data));
}

void DictionaryStore::persist() {
    // Nothing is written for nobody: a change made while signed out stays in memory, so the last
    // account's pending changes are neither overwritten nor given a stranger's word.
    const auto user = signedInUser();
    if (!user)
        return;
    writeData(kWordsKey, encodedWords_.of(words_, encodedBase_));
    writeData(kReplacementsKey, encodeReplacementRules(replacements_));
    writeData(kBaseWordsKey, encodedBase_.of(baseWords_, encodedWords_));
    writeData(kBaseReplacementsKey, encodeReplacementRules(baseReplacements_));
    writeData(kBlockedKey, blockedSorted_.of(blocked_).encoded);
    writeData(kBaseBlockedKey, baseBlockedSorted_.of(baseBlocked_).encoded);
    writeData(kPendingEvictionsKey, encodeDictionaryCorrections(pendingEvictions_));
    QStringList unlearned;
    for (const auto& [key, stamp] : unlearnedForms_)
        unlearned.append(key);
    defaults_->set(kUnlearnedFormsKey, QVariant(unlearned));
    persistLearningLastNeeded();
    defaults_->setInteger(kLearningSchemaKey, supportsLearningSchema_ ? 1 : 0);
    if (serverRevision_)
        defaults_->setString(kRevisionKey, *serverRevision_);
    else
        defaults_->remove(kRevisionKey);
    defaults_->setInteger(kOwnerKey, *user);
    defaults_->setBool(kHydratedKey, hydratedOwner_.has_value());
}

void DictionaryStore::clearCachedState() {
    for (const QString* key :
         {&kWordsKey, &kReplacementsKey, &kOwnerKey, &kHydratedKey, &kBaseWordsKey, &kBaseReplacementsKey,
          &kRevisionKey, &kBlockedKey, &kBaseBlockedKey, &kLearningSchemaKey, &kLastNeededKey,
          &kPendingEvictionsKey, &kUnlearnedFormsKey, &kUnreadableWordsKey})
        defaults_->remove(*key);
    lastNeeded_.clear();
}

void DictionaryStore::resetForSignOut() {
    setWords({});
    setReplacements({});
    setBlocked({});
    lastNeeded_.clear();
    pendingEvictions_.clear();
    unlearnedForms_.clear();
    resetLearning();
    setSyncError(std::nullopt);
    pendingSync_ = false;
    hydratedOwner_.reset();
    baseWords_.clear();
    baseReplacements_.clear();
    baseBlocked_.clear();
    serverRevision_.reset();
    supportsLearningSchema_ = false;
    if (!needsSync())
        clearCachedState();
}

void DictionaryStore::resetForDeletedAccount() {
    setWords({});
    setReplacements({});
    setBlocked({});
    pendingEvictions_.clear();
    unlearnedForms_.clear();
    resetLearning();
    batches_.clear();
    batchOrder_.clear();
    setSyncError(std::nullopt);
    setNeedsSync(false);
    pendingSync_ = false;
    hydratedOwner_.reset();
    baseWords_.clear();
    baseReplacements_.clear();
    baseBlocked_.clear();
    serverRevision_.reset();
    supportsLearningSchema_ = false;
    clearCachedState();
}

// ---- queries ----

QStringList DictionaryStore::manualWords() const {
    QStringList out;
    for (const DictionaryWord& w : words_)
        if (w.source == DictionaryWordSource::Manual)
            out.append(w.word);
    return out;
}

DictionaryStore::Pairs DictionaryStore::correctionsOfWord(const QString& text) const {
    const QString key = DictionaryWordList::wordKey(text);
    for (const DictionaryWord& w : words_)
        if (DictionaryWordList::wordKey(w) == key)
            return w.corrections;
    return {};
}

} // namespace zv
