#include "agent/AgentSessionNames.h"

#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "platform/filewatch/FileWatcher.h"

#include <QPointer>

namespace zv {

namespace detail_AgentSessionNames {

// Names kept for this many Codex and Grok Build sessions; a full table starts afresh.
constexpr qsizetype kNameLimit = 500;

QString schluessel(const QString& adapter, const QString& sessionId) {
    return adapter + QLatin1Char('#') + sessionId;
}

std::pair<QString, QString> teile(const QString& key) {
    const qsizetype at = key.indexOf(QLatin1Char('#'));
    return {key.left(at), key.mid(at + 1)};
}

} // namespace detail_AgentSessionNames

AgentSessionNames::AgentSessionNames(QString home, std::shared_ptr<DispatchQueue> queue, FileWatcher& watcher,
                                     QObject* parent)
    : QObject(parent), home_(std::move(home)), watcher_(watcher) {
    state_.queue = std::move(queue);
    connect(&watcher_, &FileWatcher::changed, this, &AgentSessionNames::fileChanged);
}

AgentSessionNames::~AgentSessionNames() = default;

std::optional<AgentSessionRegistry::Eintrag>
AgentSessionNames::sessionEintrag(const AgentInboxItem& item) const {
    if (item.adapter != u"claude_code")
        return std::nullopt;
    const auto it = state_.entries.constFind(item.sessionId);
    if (it == state_.entries.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> AgentSessionNames::name(const QString& adapter, const QString& sessionId) const {
    if (adapter == u"claude_code") {
        const auto it = state_.entries.constFind(sessionId);
        return it == state_.entries.constEnd() ? std::nullopt : it->name;
    }
    return state_.names.value(detail_AgentSessionNames::schluessel(adapter, sessionId));
}

void AgentSessionNames::refresh(const QString& adapter, const QString& sessionId) {
    using namespace detail_AgentSessionNames;
    if (adapter == u"claude_code")
        return registryNeuLesen();
    if (adapter != u"codex" && adapter != u"grok")
        return;
    const QString key = schluessel(adapter, sessionId);
    if (state_.laufend.contains(key)) {
        state_.askedAgain.insert(key);
        return;
    }
    state_.laufend.insert(key);
    state_.queue->async([ablage = AgentAgentenAblage::forHome(home_), codex = adapter == u"codex", sessionId,
                         key, self = QPointer<AgentSessionNames>(this)] {
        std::optional<QString> name;
        std::optional<QString> ordner;
        if (codex) {
            name = ablage.codexSitzungsname(sessionId);
        } else {
            ordner = ablage.grokSitzungsordner(sessionId);
            if (ordner)
                name = ablage.grokSitzungsname(sessionId);
        }
        MainQueue::instance().async([self, key, name, ordner] {
            if (self)
                self->nameRead(key, name, ordner);
        });
    });
}

void AgentSessionNames::nameRead(const QString& key, const std::optional<QString>& name,
                                 const std::optional<QString>& folder) {
    using namespace detail_AgentSessionNames;
    state_.laufend.remove(key);
    const auto alt = state_.names.constFind(key);
    const bool geaendert = alt == state_.names.constEnd() ? name.has_value() : *alt != name;
    if (alt == state_.names.constEnd() && state_.names.size() >= kNameLimit) {
        state_.names.clear();
        state_.grokFolder.clear();
    }
    state_.names.insert(key, name);
    if (folder)
        state_.grokFolder.insert(*folder, key);
    watchKnownPaths();
    if (geaendert) {
        const auto [adapter, sessionId] = teile(key);
        Q_EMIT nameChanged(adapter, sessionId, name);
    }
    if (state_.askedAgain.remove(key)) {
        const auto [adapter, sessionId] = teile(key);
        refresh(adapter, sessionId);
    }
}

void AgentSessionNames::registryNeuLesen() {
    if (state_.registryLesenLaeuft) {
        state_.registryErneutLesen = true;
        return;
    }
    state_.registryLesenLaeuft = true;
    state_.queue->async(
        [registry = AgentSessionRegistry::forHome(home_), self = QPointer<AgentSessionNames>(this)] {
            Entries entries = registry.lesen();
            MainQueue::instance().async([self, entries = std::move(entries)]() mutable {
                if (self)
                    self->recordsRead(std::move(entries));
            });
        });
}

void AgentSessionNames::recordsRead(Entries entries) {
    state_.registryLesenLaeuft = false;
    watchKnownPaths();
    if (entries != state_.entries) {
        const Entries alt = std::exchange(state_.entries, std::move(entries));
        Q_EMIT sessionEintraegeChanged();
        QSet<QString> ids(alt.keyBegin(), alt.keyEnd());
        for (auto it = state_.entries.cbegin(); it != state_.entries.cend(); ++it)
            ids.insert(it.key());
        for (const QString& id : std::as_const(ids)) {
            const std::optional<QString> vorher = alt.contains(id) ? alt.value(id).name : std::nullopt;
            const std::optional<QString> jetzt = name(QStringLiteral("claude_code"), id);
            if (vorher != jetzt)
                Q_EMIT nameChanged(QStringLiteral("claude_code"), id, jetzt);
        }
    }
    if (std::exchange(state_.registryErneutLesen, false))
        return registryNeuLesen();
    for (const auto& step : std::exchange(state_.afterRead, {}))
        step();
}

void AgentSessionNames::afterRecordsRead(std::function<void()> step) {
    if (state_.registryLesenLaeuft)
        state_.afterRead.push_back(std::move(step));
    else
        step();
}

void AgentSessionNames::fileChanged(const QString& path) {
    if (path == AgentSessionRegistry::forHome(home_).verzeichnis) {
        registryNeuLesen();
    } else if (path ==
               AgentAgentenAblage::forHome(home_).codexHome + QStringLiteral("/session_index.jsonl")) {
        for (auto it = state_.names.cbegin(); it != state_.names.cend(); ++it)
            if (it.key().startsWith(QLatin1String("codex#")))
                refresh(QStringLiteral("codex"), it.key().mid(6));
    } else {
        QString ordner = path;
        if (ordner.endsWith(QLatin1String("/summary.json")))
            ordner.chop(13);
        if (const auto it = state_.grokFolder.constFind(ordner); it != state_.grokFolder.cend())
            refresh(QStringLiteral("grok"), it->mid(5));
    }
    // A file replaced by a rename is watched again.
    watchKnownPaths();
}

void AgentSessionNames::watchKnownPaths() {
    QStringList paths{AgentSessionRegistry::forHome(home_).verzeichnis,
                      AgentAgentenAblage::forHome(home_).codexHome + QStringLiteral("/session_index.jsonl")};
    for (auto it = state_.grokFolder.cbegin(); it != state_.grokFolder.cend(); ++it)
        paths << it.key() << it.key() + QStringLiteral("/summary.json");
    watcher_.watch(paths);
}

} // namespace zv
