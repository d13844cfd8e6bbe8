// Muted projects and sessions, and wiping the inbox.
#include "agent/AgentInboxStore.h"

#include "agent/AgentLog.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/StoredDate.h"
#include "foundation/UserDefaults.h"

#include <QFile>
#include <QPointer>
#include <QTimeZone>
#include <cstdlib>

namespace zv {

namespace detail_AgentInboxMute {

constexpr auto kMuteLifetime = std::chrono::seconds(604800);
constexpr auto kRenewAfter = std::chrono::seconds(3600);

} // namespace detail_AgentInboxMute

bool AgentInboxStore::istStumm(const AgentInboxItem& item) const {
    if (const auto key = projektSchluessel(item.cwd); key && stummeProjekte_.contains(*key))
        return true;
    return sessionStummAktiv(item.sessionKey(), now());
}

bool AgentInboxStore::istStummSession(const std::optional<QString>& cwd, const QString& adapter,
                                      const std::optional<QString>& sessionId) const {
    if (const auto key = projektSchluessel(cwd); key && stummeProjekte_.contains(*key))
        return true;
    if (!sessionId)
        return false;
    return sessionStummAktiv(adapter + QLatin1Char('#') + *sessionId, now());
}

bool AgentInboxStore::sessionStummAktiv(const QString& sessionKey, WallTime at) const {
    const auto muted = state_.stummeSessions.constFind(sessionKey);
    if (muted == state_.stummeSessions.constEnd())
        return false;
    const WallTime activity = stummLebenszeichen_.value(sessionKey, *muted);
    const WallTime reference = std::max(activity, *muted);
    return at - reference < detail_AgentInboxMute::kMuteLifetime;
}

bool AgentInboxStore::sessionStummSetzen(bool stumm, const QString& adapter, const QString& sessionId) {
    const QString key = adapter + QLatin1Char('#') + sessionId;
    const WallTime now = this->now();
    if (sessionStummAktiv(key, now) == stumm)
        return false;
    if (stumm)
        state_.stummeSessions.insert(key, now);
    else
        state_.stummeSessions.remove(key);
    stummLebenszeichen_.remove(key);
    Q_EMIT stummeSessionsChanged();
    stummeSessionsSichern();
    return true;
}

void AgentInboxStore::stummLebenszeichenMelden(const QString& adapter, const QString& sessionId) {
    const QString key = adapter + QLatin1Char('#') + sessionId;
    const auto muted = state_.stummeSessions.find(key);
    const WallTime now = this->now();
    if (muted == state_.stummeSessions.end() || !sessionStummAktiv(key, now))
        return;
    stummLebenszeichen_.insert(key, now);
    if (now - *muted >= detail_AgentInboxMute::kRenewAfter) {
        *muted = now;
        Q_EMIT stummeSessionsChanged();
        stummeSessionsSichern();
    }
}

void AgentInboxStore::stummeSessionsSichern() {
    if (!hasDefaults())
        return;
    QVariantMap map;
    for (auto it = state_.stummeSessions.cbegin(); it != state_.stummeSessions.cend(); ++it)
        map.insert(it.key(), dateTimeFromWallTime(it.value()));
    defaults_->set(QStringLiteral("agent.stummeSessions"), map);
}

void AgentInboxStore::stummSessionsBereinigen() {
    const WallTime t = now();
    QMap<QString, WallTime> active;
    for (auto it = state_.stummeSessions.cbegin(); it != state_.stummeSessions.cend(); ++it)
        if (sessionStummAktiv(it.key(), t))
            active.insert(it.key(), it.value());
    for (auto it = stummLebenszeichen_.begin(); it != stummLebenszeichen_.end();) {
        if (active.contains(it.key()))
            ++it;
        else
            it = stummLebenszeichen_.erase(it);
    }
    if (active.size() < state_.stummeSessions.size()) {
        state_.stummeSessions = std::move(active);
        Q_EMIT stummeSessionsChanged();
        stummeSessionsSichern();
    }
}

QString AgentInboxStore::aufgeloesterProjektSchluessel(const QString& key) {
    char* real = ::realpath(QFile::encodeName(key).constData(), nullptr);
    if (!real)
        return key;
    const QString resolved = QFile::decodeName(real);
    ::free(real);
    return projektSchluessel(resolved).value_or(key);
}

bool AgentInboxStore::projektStummSetzen(bool stumm, const std::optional<QString>& cwd) {
    const auto key = projektSchluessel(cwd);
    if (!key)
        return false;
    if (stummeProjekte_.contains(*key) == stumm)
        return false;
    const QString resolved = aufgeloesterProjektSchluessel(*key);
    if (stumm) {
        stummeProjekte_.insert(*key);
        stummeProjekte_.insert(resolved);
    } else {
        for (auto it = stummeProjekte_.begin(); it != stummeProjekte_.end();) {
            if (*it == *key || aufgeloesterProjektSchluessel(*it) == resolved)
                it = stummeProjekte_.erase(it);
            else
                ++it;
        }
    }
    Q_EMIT stummeProjekteChanged();
    if (hasDefaults()) {
        QStringList sorted(stummeProjekte_.cbegin(), stummeProjekte_.cend());
        sorted.sort();
        defaults_->set(QStringLiteral("agent.stummeProjekte"), sorted);
    }
    return true;
}

QList<QUuid> AgentInboxStore::loeschen(AgentWipeReason reason) {
    QList<QUuid> ids;
    for (const auto& item : items_)
        ids.append(item.id);
    items_.clear();
    sessions_.clear();
    state_.completionMarkers.clear();
    Q_EMIT itemsChanged();
    Q_EMIT sessionsChanged();
    pauseBeenden(std::nullopt);
    setNachholVorrang(std::nullopt);
    stummeProjekte_.clear();
    state_.stummeSessions.clear();
    stummLebenszeichen_.clear();
    Q_EMIT stummeProjekteChanged();
    Q_EMIT stummeSessionsChanged();
    if (hasDefaults()) {
        defaults_->remove(QStringLiteral("agent.stummeProjekte"));
        defaults_->remove(QStringLiteral("agent.stummeSessions"));
    }
    ++state_.counters.wipes;
    if (persistAufgabe_) {
        persistAufgabe_->cancel();
        persistAufgabe_.reset();
    }
    if (persistence_) {
        // After the wipe the empty store is what the file should hold.
        geladen_ = true;
        QPointer<AgentInboxStore> self(this);
        ioQueue_->async(
            [persistence = *persistence_, self] {
                if (persistence.remove())
                    return;
                qCWarning(lcAgentInbox)
                    << "inbox.json konnte nicht gelöscht werden (Pfad nicht vertrauenswürdig).";
                MainQueue::instance().async([self] {
                    if (self)
                        ++self->state_.counters.persistenceDeleteRefused;
                });
            });
    }
    qCInfo(lcAgentInbox).noquote() << QStringLiteral("Agent-Inbox gelöscht (Grund: %1).").arg(toRaw(reason));
    return ids;
}

} // namespace zv
