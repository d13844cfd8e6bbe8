#include "services/AutoDictionaryObserver.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "models/Session.h"
#include "stores/DictionaryLearning.h"
#include "stores/DictionaryStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv::detail_AutoDictionaryObserver {

void log(const QString& event, const DiagFields& fields = {}) {
    ZVDiag::shared().log(DiagCategory::dictation, event, fields);
}

QString normalizedWord(const QString& word) {
    return word.trimmed().normalized(QString::NormalizationForm_C).toLower();
}

QString nfcLower(const QString& text) {
    return text.normalized(QString::NormalizationForm_C).toLower();
}

QString groupOf(const DictionaryLearningCandidate& candidate) {
    return candidate.alternativeOf.value_or(candidate.id);
}

std::optional<QList<AutoDictionaryObserver::DictionarySuggestion>> decodeSuggestions(const QByteArray& data) {
    const auto document = json::parseDocument(data);
    if (!document || !document->isArray())
        return std::nullopt;
    QList<AutoDictionaryObserver::DictionarySuggestion> out;
    for (const QJsonValue& element : document->array()) {
        const QJsonObject object = element.toObject();
        const QJsonValue from = object.value(QStringLiteral("from"));
        const QJsonValue to = object.value(QStringLiteral("to"));
        const QJsonValue createdAt = object.value(QStringLiteral("createdAt"));
        if (!element.isObject() || !from.isString() || !to.isString() || !createdAt.isDouble())
            return std::nullopt;
        out.append({from.toString(), to.toString(), createdAt.toDouble()});
    }
    return out;
}

QByteArray encodeSuggestions(const QList<AutoDictionaryObserver::DictionarySuggestion>& suggestions) {
    QJsonArray array;
    for (const auto& s : suggestions)
        array.append(QJsonObject{{QStringLiteral("from"), s.from},
                                 {QStringLiteral("to"), s.to},
                                 {QStringLiteral("createdAt"), s.createdAt}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace zv::detail_AutoDictionaryObserver

namespace zv {

AutoDictionaryObserver::AutoDictionaryObserver(Setup setup)
    : setup_(std::move(setup)),
      diffQueue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.autodict-diff"))),
      readPermit_(std::make_shared<LearningReadPermit>()) {
    lastEdit_ = now();
    lastActivity_ = lastEdit_;
}

AutoDictionaryObserver::~AutoDictionaryObserver() {
    if (authObserver_)
        NotificationCenter::defaultCenter().removeObserver(authObserver_);
    readPermit_->revoke();
    stopTimers();
}

Duration AutoDictionaryObserver::now() const {
    return Scheduler::current().clock().continuous();
}

void AutoDictionaryObserver::configure(DictionaryStore* dictionary, SessionStore* session,
                                       SettingsStore* settings) {
    dictionary_ = dictionary;
    session_ = session;
    settings_ = settings;
    if (!authObserver_)
        authObserver_ = NotificationCenter::defaultCenter().addObserver(
            SettingsStore::authDidClearNotification, this, [this](const QVariantMap& info) {
                handleAuthCleared(info.value(QStringLiteral("reason")).toString());
            });
}

std::optional<qint64> AutoDictionaryObserver::signedInUser() const {
    if (!session_ || !session_->session())
        return std::nullopt;
    return session_->session()->profile.id;
}

bool AutoDictionaryObserver::learningOn() const {
    return settings_ && settings_->autoDictionaryLearning();
}

std::optional<std::int64_t> AutoDictionaryObserver::frontmost() const {
    if (!setup_.fields)
        return std::nullopt;
    const auto app = setup_.fields->workspace().frontmostApplication();
    return app ? std::optional<std::int64_t>(app->pid) : std::nullopt;
}

std::optional<QString> AutoDictionaryObserver::observationID() const {
    return current_ ? std::optional(current_->dictationID) : std::nullopt;
}

std::optional<AutoDictionaryObserver::Segments> AutoDictionaryObserver::seenCorrection() const {
    return current_ ? current_->corrected : std::nullopt;
}

std::size_t AutoDictionaryObserver::closingCount() const {
    std::size_t total = 0;
    for (const auto& [pid, count] : finishing_)
        total += std::size_t(count);
    return total;
}

// ---- beginning, closing, cancelling ----

void AutoDictionaryObserver::begin(const QString& delivered, std::int64_t appPID, const QString& dictationID,
                                   const QString& language) {
    using namespace detail_AutoDictionaryObserver;
    if (!learningOn())
        return;
    const auto owner = signedInUser();
    if (!owner || delivered.isEmpty() || appPID == setup_.ownPID)
        return;
    if (current_ && current_->dictationID == dictationID && current_->appPID == appPID &&
        current_->ownerID == *owner) {
        current_->delivered += delivered;
        scheduleExpiry(kWindow);
        scheduleRead();
        return;
    }
    if (delivered.trimmed().isEmpty())
        return;
    if (current_)
        close(QStringLiteral("next_delivery"), false, false);
    Observation o;
    o.dictationID = dictationID;
    o.ownerID = *owner;
    o.language = language;
    o.appPID = appPID;
    o.startedAt = now();
    o.delivered = delivered;
    current_ = std::move(o);
    log(QStringLiteral("autodict_observation_started"));
    scheduleExpiry(kWindow);
    scheduleRead();
}

void AutoDictionaryObserver::close(const QString& reason) {
    const bool finalRead =
        reason != QLatin1String("next_delivery") && reason != QLatin1String("own_mutation");
    close(reason, finalRead, reason == QLatin1String("editing_finished"));
}

void AutoDictionaryObserver::close(const QString& reason, bool finalRead, bool useSeenCorrection) {
    using namespace detail_AutoDictionaryObserver;
    if (!current_)
        return;
    Observation o = std::move(*current_);
    current_.reset();
    stopTimers();
    const quint64 life = lifecycle_;
    const auto permit = readPermit_;
    if (useSeenCorrection && o.corrected && o.correctedKeys == keys_) {
        log(QStringLiteral("autodict_observation_closed"),
            {{QStringLiteral("reason"), reason}, {QStringLiteral("corrected"), QStringLiteral("1")}});
        if ((!o.lastOffered || *o.lastOffered != *o.corrected) && isStillValid(o.ownerID, life)) {
            const Segments segments = *o.corrected;
            scope_.start(submit(segments, std::move(o), life, reason));
        }
        return;
    }
    ++finishing_[o.appPID];
    scope_.start(finishObservation(std::move(o), finalRead, permit, life, reason));
}

void AutoDictionaryObserver::cancel() {
    readPermit_->revoke();
    readPermit_ = std::make_shared<LearningReadPermit>();
    ++lifecycle_;
    stopTimers();
    current_.reset();
}

bool AutoDictionaryObserver::isStillValid(qint64 owner, quint64 lifecycle) const {
    if (lifecycle != lifecycle_ || !learningOn())
        return false;
    const auto user = signedInUser();
    return user && *user == owner;
}

void AutoDictionaryObserver::handleAuthCleared(const QString& reason) {
    cancel();
    if (reason == QLatin1String("accountDeleted"))
        removeFamily(true);
}

// ---- timers ----

void AutoDictionaryObserver::stopTimers() {
    readTimer_.cancel();
    idleTimer_.cancel();
    expiryTimer_.cancel();
    ++readSerial_;
    readPending_ = idlePending_ = expiryPending_ = false;
}

void AutoDictionaryObserver::scheduleRead() {
    readTimer_.cancel();
    const quint64 serial = ++readSerial_;
    readPending_ = true;
    readTimer_ = Scheduler::current().after(
        MainQueue::instance(), kSettleDelay,
        [self = QPointer(this), serial] {
            if (self && self->readSerial_ == serial)
                self->scope_.start(self->runRead(serial));
        },
        TimeBase::Continuous);
}

void AutoDictionaryObserver::scheduleIdle() {
    idleTimer_.cancel();
    idlePending_ = true;
    idleTimer_ = Scheduler::current().after(
        MainQueue::instance(), kIdleDelay,
        [self = QPointer(this)] {
            if (self && self->idlePending_)
                self->handleIdle();
        },
        TimeBase::Continuous);
}

void AutoDictionaryObserver::scheduleExpiry(Duration after) {
    expiryTimer_.cancel();
    expiryPending_ = true;
    expiryTimer_ = Scheduler::current().after(
        MainQueue::instance(), after,
        [self = QPointer(this)] {
            if (self && self->expiryPending_)
                self->handleExpiry();
        },
        TimeBase::Continuous);
}

void AutoDictionaryObserver::handleIdle() {
    idlePending_ = false;
    if (!current_)
        return;
    Observation& o = *current_;
    if (!o.pending || o.correctedKeys != keys_ || !o.corrected)
        return;
    o.pending = false;
    o.lastOffered = o.corrected;
    if (isStillValid(o.ownerID, lifecycle_))
        scope_.start(submit(*o.corrected, o, lifecycle_, QStringLiteral("idle")));
}

void AutoDictionaryObserver::handleExpiry() {
    expiryPending_ = false;
    const Duration since = now() - lastActivity_;
    if (since < kIdleDelay && ((current_ && current_->pending) || readPending_)) {
        scheduleExpiry(kIdleDelay - since);
        return;
    }
    close(QStringLiteral("expired"), true, false);
}

// ---- activity ----

void AutoDictionaryObserver::noteUserActivity(bool isEdit, bool isReturn) {
    if (!learningOn())
        return;
    const auto front = frontmost();
    if (!front)
        return;
    const bool editKey = isEdit && !isReturn;
    if (!current_ || current_->appPID != *front) {
        if (finishing_.count(*front) && editKey) {
            ++keys_;
            lastEdit_ = now();
        }
        return;
    }
    if (editKey) {
        ++keys_;
        lastEdit_ = now();
    }
    lastActivity_ = now();
    if (isReturn) {
        close(QStringLiteral("editing_finished"), true, true);
        return;
    }
    idleTimer_.cancel();
    idlePending_ = false;
    scheduleRead();
}

// ---- reads ----

Task<std::optional<QString>> AutoDictionaryObserver::readField(std::int64_t pid, qsizetype deliveredLength,
                                                               std::shared_ptr<LearningReadPermit> permit) {
    FieldTextAccessor* fields = setup_.fields;
    if (!fields)
        co_return std::nullopt;
    std::function<std::optional<QString>()> read = [fields, pid, deliveredLength, permit] {
        return fields->learningText(*permit, pid, deliveredLength);
    };
    Task<std::optional<std::optional<QString>>> task =
        fields->learningRead<std::optional<QString>>(kReadTimeout, permit, std::move(read));
    std::optional<std::optional<QString>> text = co_await std::move(task);
    co_return text ? *text : std::nullopt;
}

Task<AutoDictionaryObserver::ReadOutcome>
AutoDictionaryObserver::readCorrection(Observation observation, std::shared_ptr<LearningReadPermit> permit) {
    Task<std::optional<QString>> read = readField(observation.appPID, observation.delivered.size(), permit);
    std::optional<QString> text = co_await std::move(read);
    if (!text)
        co_return std::nullopt;
    std::function<ReadOutcome()> job = [delivered = observation.delivered, field = *text,
                                        neighbors = observation.neighbors] {
        return DictionaryLearningDiff::locate(delivered, field, neighbors);
    };
    std::optional<ReadOutcome> located = co_await onQueue(diffQueue_, std::move(job));
    co_return located ? *located : std::nullopt;
}

Task<> AutoDictionaryObserver::runRead(quint64 serial) {
    using namespace detail_AutoDictionaryObserver;
    if (!current_) {
        readPending_ = false;
        co_return;
    }
    const auto front = frontmost();
    if (!front || *front != current_->appPID) {
        readPending_ = false;
        if (current_->pending)
            scheduleIdle();
        co_return;
    }
    const quint64 life = lifecycle_;
    const quint64 keys = keys_;
    const QString id = current_->dictationID;
    Task<ReadOutcome> read = readCorrection(*current_, readPermit_);
    ReadOutcome outcome = co_await std::move(read);
    if (serial != readSerial_ || life != lifecycle_ || keys != keys_ || !current_ ||
        current_->dictationID != id)
        co_return;
    readPending_ = false;
    Observation& o = *current_;
    if (!outcome) {
        if (!o.missLogged) {
            o.missLogged = true;
            log(QStringLiteral("autodict_read_miss"));
        }
    } else if (!outcome->segments.isEmpty()) {
        if (!o.corrected)
            log(QStringLiteral("autodict_correction_seen"));
        o.corrected = outcome->segments;
        o.correctedKeys = keys;
        o.pending = !(o.lastOffered && *o.lastOffered == outcome->segments);
    } else {
        o.corrected.reset();
        o.pending = false;
        if (outcome->neighbors)
            o.neighbors = outcome->neighbors;
    }
    if (o.pending)
        scheduleIdle();
}

Task<bool> AutoDictionaryObserver::sleepFor(Duration delay) {
    auto tick = std::make_shared<detail_AutoDictionaryObserver::Tick>();
    const QPointer<detail_AutoDictionaryObserver::Tick> weak(tick.get());
    const Cancellable timer = Scheduler::current().after(
        MainQueue::instance(), delay,
        [weak] {
            if (weak)
                Q_EMIT weak->fired();
        },
        TimeBase::Continuous);
    auto awaiter = nextSignal(tick.get(), &detail_AutoDictionaryObserver::Tick::fired);
    const bool fired = bool(co_await std::move(awaiter));
    timer.cancel();
    co_return fired;
}

Task<> AutoDictionaryObserver::finishObservation(Observation observation, bool finalRead,
                                                 std::shared_ptr<LearningReadPermit> permit, quint64 life,
                                                 QString reason) {
    using namespace detail_AutoDictionaryObserver;
    std::optional<Segments> result;
    bool decided = false;
    if (finalRead) {
        const Duration deadline = now() + kFinalReadWait;
        while (now() - lastEdit_ < kSettleDelay && now() < deadline) {
            Task<bool> pause = sleepFor(lastEdit_ + kSettleDelay - now());
            const bool slept = co_await std::move(pause);
            (void)slept; // a failed sleep only shortens the wait
        }
        const quint64 keys = keys_;
        if (now() - lastEdit_ >= kSettleDelay) {
            Task<ReadOutcome> read = readCorrection(observation, permit);
            ReadOutcome outcome = co_await std::move(read);
            if (outcome && life == lifecycle_ && keys == keys_) {
                decided = true;
                if (!outcome->segments.isEmpty())
                    result = outcome->segments;
            }
        }
    }
    if (!decided && observation.corrected) {
        if (observation.correctedKeys == keys_)
            result = observation.corrected;
        else
            log(QStringLiteral("autodict_read_skipped"),
                {{QStringLiteral("reason"), QStringLiteral("unfinished_edit")}});
    }
    log(QStringLiteral("autodict_observation_closed"),
        {{QStringLiteral("reason"), reason},
         {QStringLiteral("corrected"), result ? QStringLiteral("1") : QStringLiteral("0")}});
    if (result && (!observation.lastOffered || *observation.lastOffered != *result) &&
        isStillValid(observation.ownerID, life))
        scope_.start(submit(*result, observation, life, reason));
    const auto it = finishing_.find(observation.appPID);
    if (it != finishing_.end() && --it->second <= 0)
        finishing_.erase(it);
}

// ---- hand-off ----

Task<> AutoDictionaryObserver::submit(Segments segments, Observation observation, quint64 life,
                                      QString reason) {
    using namespace detail_AutoDictionaryObserver;
    std::function<QList<DictionaryLearningDiff::Sample>()> job = [segments] {
        QList<DictionaryLearningDiff::Sample> out;
        for (const auto& segment : segments)
            out += DictionaryLearningDiff::samples(segment.delivered, segment.passage);
        return out;
    };
    std::optional<QList<DictionaryLearningDiff::Sample>> built = co_await onQueue(diffQueue_, std::move(job));
    if (!built || !isStillValid(observation.ownerID, life))
        co_return;
    QSet<QString> offered = observation.offered;
    qsizetype total = 0;
    for (const auto& sample : *built) {
        QSet<QString> blocked;
        for (const auto& c : sample.candidates) {
            const auto forgotten = forgotten_.constFind(normalizedWord(c.to));
            if (forgotten != forgotten_.cend() && *forgotten >= observation.startedAt) {
                blocked.insert(groupOf(c));
                continue;
            }
            const auto unlearned =
                unlearned_.constFind(DictionaryLearning::pairKey(c.from, c.to, observation.language));
            if (unlearned != unlearned_.cend() && *unlearned >= observation.startedAt)
                blocked.insert(groupOf(c));
        }
        QList<DictionaryLearningCandidate> kept;
        for (const auto& c : sample.candidates) {
            const QString offer = c.from + QChar(0x0001) + c.to;
            if (blocked.contains(groupOf(c)) || offered.contains(offer))
                continue;
            offered.insert(offer);
            kept.append(c);
        }
        if (kept.isEmpty())
            continue;
        total += kept.size();
        if (dictionary_)
            dictionary_->submitCorrections(sample.before, sample.after, observation.language, kept,
                                           observation.dictationID);
    }
    if (current_ && current_->dictationID == observation.dictationID)
        current_->offered = offered;
    log(QStringLiteral("autodict_submitted"),
        {{QStringLiteral("reason"), reason}, {QStringLiteral("candidates"), QString::number(total)}});
}

void AutoDictionaryObserver::noteForgotten(const QString& word) {
    using namespace detail_AutoDictionaryObserver;
    const Duration t = now();
    forgotten_.removeIf([t](const auto& entry) { return t - entry.value() >= kForgetAfter; });
    forgotten_.insert(normalizedWord(word), t);
}

void AutoDictionaryObserver::noteUnlearned(const QList<DictionaryCorrection>& corrections) {
    const Duration t = now();
    unlearned_.removeIf([t](const auto& entry) { return t - entry.value() >= kForgetAfter; });
    for (const auto& c : corrections)
        unlearned_.insert(DictionaryLearning::pairKey(c.from, c.to, c.language), t);
}

// ---- stored suggestions ----

void AutoDictionaryObserver::removeFamily(bool withOwner) {
    UserDefaults& d = *setup_.defaults;
    for (const QString& key :
         {kPairCountsKey, kSuggestionsKey, kAutoAddDayKey, kAutoAddCountKey, kResolvedPairsKey})
        d.remove(key);
    if (withOwner)
        d.remove(kOwnerKey);
}

bool AutoDictionaryObserver::ensureOwner() {
    const auto owner = signedInUser();
    if (!owner)
        return false;
    if (setup_.defaults->integerValue(kOwnerKey) == owner)
        return true;
    removeFamily(false);
    setup_.defaults->setInteger(kOwnerKey, *owner);
    return true;
}

QList<AutoDictionaryObserver::DictionarySuggestion> AutoDictionaryObserver::storedSuggestions() {
    using namespace detail_AutoDictionaryObserver;
    if (!ensureOwner())
        return {};
    const auto data = setup_.defaults->dataValue(kSuggestionsKey);
    if (!data)
        return {};
    return decodeSuggestions(*data).value_or(QList<DictionarySuggestion>{});
}

QList<std::pair<QString, QString>> AutoDictionaryObserver::suggestions() {
    QList<std::pair<QString, QString>> out;
    for (const auto& s : storedSuggestions())
        out.append({s.from, s.to});
    return out;
}

void AutoDictionaryObserver::resolveSuggestion(const QString& from, const QString& to) {
    using namespace detail_AutoDictionaryObserver;
    if (!ensureOwner())
        return;
    const QString f = nfcLower(from);
    const QString t = nfcLower(to);
    QStringList resolved = setup_.defaults->stringListValue(kResolvedPairsKey).value_or(QStringList{});
    const QString pair = f + QChar(0x0001) + t;
    if (!resolved.contains(pair))
        resolved.append(pair);
    setup_.defaults->set(kResolvedPairsKey, resolved);
    QList<DictionarySuggestion> kept;
    for (const auto& s : storedSuggestions())
        if (!(nfcLower(s.from) == f && nfcLower(s.to) == t))
            kept.append(s);
    setup_.defaults->set(kSuggestionsKey, encodeSuggestions(kept));
}

} // namespace zv
