#include "agent/AgentInboxStore.h"

#include "agent/AgentLog.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/StoredDate.h"
#include "foundation/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimeZone>
#include <algorithm>

namespace zv {

namespace detail_AgentInboxStore {

constexpr auto kTtl = std::chrono::hours(48);
constexpr auto kMuteLifetime = std::chrono::seconds(604800);
constexpr auto kPersistDelay = std::chrono::seconds(1);
constexpr auto kMaintenancePeriod = std::chrono::hours(1);

bool isActive(const AgentInboxItem& item) {
    return !item.requestState || isOpenRequestState(*item.requestState);
}

int listClass(const AgentInboxItem& item) {
    if (!isActive(item))
        return 2;
    switch (item.eventKind) {
    case AgentEventKind::question:
    case AgentEventKind::needsAttention:
    case AgentEventKind::permission:
        return 0;
    case AgentEventKind::turnFailed:
        return 1;
    case AgentEventKind::turnCompleted:
        return 2;
    case AgentEventKind::sessionEnded:
    case AgentEventKind::unknown:
        return 3;
    }
    return 3;
}

} // namespace detail_AgentInboxStore

QString toRaw(AgentPauseGrund reason) {
    return reason == AgentPauseGrund::manuell ? QStringLiteral("manuell") : QStringLiteral("mikrofon");
}

QString toRaw(AgentWipeReason reason) {
    switch (reason) {
    case AgentWipeReason::logout:
        return QStringLiteral("logout");
    case AgentWipeReason::killSwitch:
        return QStringLiteral("kill_switch");
    case AgentWipeReason::integrationRemoved:
        return QStringLiteral("integration_removed");
    }
    return {};
}

AgentInboxStore::AgentInboxStore(std::optional<AgentInboxPersistence> persistence,
                                 AgentCapabilityMatrix matrix, UserDefaults* defaults, QObject* parent)
    : QObject(parent), normalizer_(matrix), codexNormalizer_(AgentCapabilityMatrix::codex()),
      grokNormalizer_(AgentCapabilityMatrix::grok()), matrix_(std::move(matrix)),
      persistence_(std::move(persistence)),
      ioQueue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.agent-inbox"))),
      defaults_(defaults) {
    using namespace detail_AgentInboxStore;
    if (hasDefaults()) {
        if (defaults_->boolValue(QStringLiteral("agent.panelPausiert")).value_or(false)) {
            pauseGruende_ = {AgentPauseGrund::manuell};
            pausiert_ = true;
            pauseAusgeblendet_ =
                defaults_->boolValue(QStringLiteral("agent.pauseAusgeblendet")).value_or(true);
        }
        if (auto text = defaults_->stringValue(QStringLiteral("agent.nachholVorrang"))) {
            const QUuid id(*text);
            if (!id.isNull())
                state_.nachholVorrang = id;
        }
        if (auto list = defaults_->stringListValue(QStringLiteral("agent.stummeProjekte"))) {
            for (const QString& entry : *list)
                if (auto key = projektSchluessel(entry))
                    stummeProjekte_.insert(*key);
        }
        if (auto map = defaults_->dictionaryValue(QStringLiteral("agent.stummeSessions"))) {
            bool allDates = true;
            for (auto it = map->cbegin(); it != map->cend(); ++it)
                allDates = allDates && it.value().metaType().id() == QMetaType::QDateTime;
            if (allDates) {
                const WallTime t = now();
                for (auto it = map->cbegin(); it != map->cend(); ++it) {
                    const WallTime d = wallTimeFromDateTime(it.value().toDateTime());
                    if (t - d < kMuteLifetime)
                        state_.stummeSessions.insert(it.key(), d);
                }
            }
        }
    }
    QPointer<AgentInboxStore> self(this);
    ttlTimer_ = Scheduler::current().every(MainQueue::instance(), kMaintenancePeriod, std::chrono::minutes(1),
                                           [self] {
                                               if (self)
                                                   self->wartung();
                                           });
}

WallTime AgentInboxStore::now() const {
    return Scheduler::current().clock().wall();
}

AgentInboxStore::~AgentInboxStore() {
    ttlTimer_.cancel();
    if (persistAufgabe_)
        persistAufgabe_->cancel();
}

AgentEventNormalizer& AgentInboxStore::normalizerRef(const QString& adapter) {
    if (adapter == QLatin1String("codex"))
        return codexNormalizer_;
    if (adapter == QLatin1String("grok"))
        return grokNormalizer_;
    return normalizer_;
}

void AgentInboxStore::setSchlussfragenBilden(bool value) {
    normalizer_.schlussfragenBilden = value;
    codexNormalizer_.schlussfragenBilden = value;
    grokNormalizer_.schlussfragenBilden = value;
}

qsizetype AgentInboxStore::indexOf(const QUuid& id) const {
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (items_[i].id == id)
            return i;
    return -1;
}

std::optional<AgentInboxItem> AgentInboxStore::element(const QUuid& id) const {
    const qsizetype i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    return items_[i];
}

bool AgentInboxStore::listenReihenfolge(const AgentInboxItem& a, const AgentInboxItem& b) {
    using namespace detail_AgentInboxStore;
    const int ca = listClass(a);
    const int cb = listClass(b);
    if (ca != cb)
        return ca < cb;
    if (a.observedAt == b.observedAt)
        return agentIdText(a.id) < agentIdText(b.id);
    if (ca == 2)
        return a.observedAt > b.observedAt;
    return a.observedAt < b.observedAt;
}

void AgentInboxStore::sortieren() {
    const auto less = &AgentInboxStore::listenReihenfolge;
    // Most changes append one item to a sorted list: move just that one into place.
    if (!std::is_sorted(std::as_const(items_).begin(), std::as_const(items_).end(), less)) {
        const auto head = std::as_const(items_).end() - 1;
        if (std::is_sorted(std::as_const(items_).begin(), head, less)) {
            const qsizetype at = std::upper_bound(std::as_const(items_).begin(), head, *head, less) -
                                 std::as_const(items_).begin();
            items_.move(items_.size() - 1, at);
        } else {
            std::stable_sort(items_.begin(), items_.end(), less);
        }
    }
    Q_EMIT itemsChanged();
}

int AgentInboxStore::sprechRang(const AgentInboxItem& item) {
    if (!detail_AgentInboxStore::isActive(item))
        return 4;
    switch (item.eventKind) {
    case AgentEventKind::question:
        return 0;
    case AgentEventKind::permission:
        return 1;
    case AgentEventKind::needsAttention:
        return 2;
    case AgentEventKind::turnFailed:
        return 3;
    case AgentEventKind::turnCompleted:
        return 4;
    case AgentEventKind::sessionEnded:
    case AgentEventKind::unknown:
        return 5;
    }
    return 5;
}

bool AgentInboxStore::kommtVor(const QUuid& a, const QUuid& b) const {
    const qsizetype i = indexOf(a);
    const qsizetype j = indexOf(b);
    if (i < 0 || j < 0)
        return false;
    const int ra = sprechRang(items_[i]);
    const int rb = sprechRang(items_[j]);
    if (ra != rb)
        return ra < rb;
    return i < j;
}

std::optional<QString> AgentInboxStore::projektSchluessel(const std::optional<QString>& cwd) {
    if (!cwd || !cwd->startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Lexical only: "." removed, ".." drops its predecessor, repeated slashes collapse.
    QStringList parts;
    for (const QString& part : cwd->split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    QString path = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    for (const char* prefix : {"/private/tmp", "/private/var", "/private/etc"}) {
        const QLatin1String p(prefix);
        if (path == p || path.startsWith(p + QLatin1Char('/'))) {
            path.remove(0, 8);
            break;
        }
    }
    return path;
}

void AgentInboxStore::setCodexNachrichtMoeglich(bool value) {
    if (value == codexNachrichtMoeglich_)
        return;
    codexNachrichtMoeglich_ = value;
    codexNormalizer_.codexNachricht = value;
    const auto ids = sessions_.keys();
    for (const QString& id : ids)
        if (sessions_.value(id).adapter == QLatin1String("codex"))
            antwortwegeAktualisieren(id);
}

void AgentInboxStore::antwortwegeAktualisieren(const QString& sessionId) {
    const auto it = sessions_.constFind(sessionId);
    if (it == sessions_.constEnd())
        return;
    const AgentSessionInfo& s = *it;
    AgentReplyCapability c;
    if (s.sessionState == AgentSessionState::ended) {
        const bool resume = normalizerRef(s.adapter).matrix().resumeGatePassed && s.model && s.permissionMode;
        c = resume ? AgentReplyCapability::endedResume : AgentReplyCapability::terminalOnly;
    } else if (s.adapter == QLatin1String("claude_code") && s.messagingSocketPath && s.messagingToken) {
        c = AgentReplyCapability::sessionMessage;
    } else if (s.adapter == QLatin1String("codex") && codexNachrichtMoeglich_) {
        c = AgentReplyCapability::sessionMessage;
    } else {
        c = AgentReplyCapability::clipboard;
    }
    bool changed = false;
    for (auto& item : items_) {
        if (item.sessionId != sessionId || item.requestState)
            continue;
        if (item.eventKind != AgentEventKind::needsAttention &&
            item.eventKind != AgentEventKind::turnCompleted && item.eventKind != AgentEventKind::turnFailed)
            continue;
        if (item.replyCapability != c) {
            item.replyCapability = c;
            changed = true;
        }
    }
    if (changed) {
        Q_EMIT itemsChanged();
        persistenzPlanen();
    }
}

int AgentInboxStore::ttlBereinigen() {
    const WallTime cutoff = now() - detail_AgentInboxStore::kTtl;
    QList<QUuid> removed;
    for (const auto& item : std::as_const(items_))
        if (item.observedAt < cutoff)
            removed.append(item.id);
    for (auto it = state_.completionMarkers.begin(); it != state_.completionMarkers.end();) {
        it->removeIf([cutoff](const AgentCompletionMarker& m) { return m.at < cutoff; });
        if (it->isEmpty())
            it = state_.completionMarkers.erase(it);
        else
            ++it;
    }
    if (!removed.isEmpty()) {
        items_.removeIf([cutoff](const AgentInboxItem& item) { return item.observedAt < cutoff; });
        Q_EMIT itemsChanged();
        state_.counters.purgedByTTL += removed.size();
        reportRemoved(removed);
    }
    return int(removed.size());
}

void AgentInboxStore::wartung() {
    if (ttlBereinigen() > 0) {
        sortieren();
        persistenzPlanen();
    }
    stummSessionsBereinigen();
}

void AgentInboxStore::reportRemoved(const QList<QUuid>& ids) {
    if (!ids.isEmpty())
        Q_EMIT itemsRemoved(ids);
}

void AgentInboxStore::removeIds(const QList<QUuid>& ids) {
    const QSet<QUuid> set(ids.cbegin(), ids.cend());
    items_.removeIf([&set](const AgentInboxItem& item) { return set.contains(item.id); });
    Q_EMIT itemsChanged();
}

void AgentInboxStore::persistenzLaden() {
    if (!persistence_)
        return;
    AgentInboxLoad loaded = persistence_->load();
    // A file that was neither read nor moved aside stays as it is: nothing is written over it.
    geladen_ = !loaded.untouchable;
    if (loaded.untouchable)
        qCWarning(lcAgentInbox)
            << "inbox.json unlesbar und nicht beiseitezulegen – wird nicht überschrieben.";
    if (loaded.unreadableItems > 0)
        qCWarning(lcAgentInbox).noquote()
            << QStringLiteral("inbox.json: %1 unlesbare Einträge verworfen, lesbare bleiben.")
                   .arg(loaded.unreadableItems);
    if (loaded.setAside)
        qCWarning(lcAgentInbox).noquote()
            << "inbox.json beiseitegelegt als" << QFileInfo(*loaded.setAside).fileName();
    if (loaded.discarded) {
        ++state_.counters.persistenceLoadDiscarded;
        qCInfo(lcAgentInbox) << "inbox.json verworfen (unlesbar oder fremdes Schema).";
        loaded.items.clear();
    }
    bool changed = false;
    for (auto& item : loaded.items) {
        if (item.requestState && isOpenRequestState(*item.requestState)) {
            item.requestState = AgentRequestState::cancelled;
            changed = true;
        } else if (!item.requestState && item.replyCapability == AgentReplyCapability::sessionMessage) {
            item.replyCapability = AgentReplyCapability::clipboard;
            changed = true;
        }
    }
    items_ = std::move(loaded.items);
    Q_EMIT itemsChanged();
    const int expired = ttlBereinigen();
    const int trimmed = aufObergrenzeKuerzen(std::nullopt);
    sortieren();
    if (expired > 0 || trimmed > 0 || changed)
        persistenzPlanen();
}

void AgentInboxStore::persistenzPlanen() {
    if (!persistence_ || !geladen_ || persistAufgabe_)
        return;
    QPointer<AgentInboxStore> self(this);
    auto handle = std::make_shared<Cancellable>();
    *handle = Scheduler::current().after(MainQueue::instance(), detail_AgentInboxStore::kPersistDelay,
                                         [self, handle] {
                                             if (!self || handle->isCancelled())
                                                 return;
                                             self->persistAufgabe_.reset();
                                             self->persistierenJetzt();
                                         });
    persistAufgabe_ = *handle;
}

void AgentInboxStore::persistierenJetzt() {
    // A file never read holds items this store does not know: writing would replace them.
    if (!persistence_ || !geladen_)
        return;
    QPointer<AgentInboxStore> self(this);
    ioQueue_->async([persistence = *persistence_, copy = items_, self] {
        if (persistence.save(copy))
            return;
        qCWarning(lcAgentInbox) << "inbox.json konnte nicht geschrieben werden.";
        MainQueue::instance().async([self] {
            if (self)
                ++self->state_.counters.persistenceWriteFailures;
        });
    });
}

void AgentInboxStore::drainPersistence(std::function<void()> done) {
    if (persistAufgabe_) {
        persistAufgabe_->cancel();
        persistAufgabe_.reset();
        persistierenJetzt();
    }
    ioQueue_->async([done = std::move(done)]() mutable {
        MainQueue::instance().async([done = std::move(done)] {
            if (done)
                done();
        });
    });
}

bool AgentInboxStore::persistierenZumEnde(Duration budget) {
    if (persistAufgabe_) {
        persistAufgabe_->cancel();
        persistAufgabe_.reset();
    }
    persistierenJetzt();
    auto geschrieben = std::make_shared<Latch>();
    ioQueue_->async([geschrieben] { geschrieben->countDown(); });
    return Scheduler::current().wait(*geschrieben, budget);
}

} // namespace zv
