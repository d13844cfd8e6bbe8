#pragma once
// The names the agent tools keep for their sessions: Claude Code's session records, Codex's
// thread names and Grok Build's generated titles. Read off the main thread on the sessions
// queue and kept; read again when an event of the session asks for it and when the tools' files
// change. Every name that changed is announced. Main thread only.

#include "agent/AgentInboxItem.h"
#include "agent/AgentSessionRegistry.h"
#include "foundation/StateOf.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class DispatchQueue;
class FileWatcher;

class AgentSessionNames : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        zv::AgentSessionNames::Entries sessionEintraege READ sessionEintraege NOTIFY sessionEintraegeChanged)

public:
    using Entries = QMap<QString, AgentSessionRegistry::Eintrag>;

    // `home`: the user's home folder; `queue`: where the files are read; `watcher` tells their
    // changes. The watcher outlives the names.
    AgentSessionNames(QString home, std::shared_ptr<DispatchQueue> queue, FileWatcher& watcher,
                      QObject* parent = nullptr);
    ~AgentSessionNames() override;

    // Claude Code's session records as last read, by session id.
    const Entries& sessionEintraege() const { return state_.entries; }
    // The record of a Claude Code item's session; none for every other adapter.
    std::optional<AgentSessionRegistry::Eintrag> sessionEintrag(const AgentInboxItem& item) const;
    // The name the agent keeps for the session, as last read; none while it is not known.
    std::optional<QString> name(const QString& adapter, const QString& sessionId) const;

    // Reads the session's name again: Claude Code's records as a whole, Codex's or Grok Build's
    // name of that one session.
    void refresh(const QString& adapter, const QString& sessionId);
    // Reads Claude Code's records again, one read at a time: any number of asks during a read make
    // exactly one more.
    void registryNeuLesen();
    // Runs `step` once the records read now (and the one asked for during it) has ended; at once
    // when no read runs.
    void afterRecordsRead(std::function<void()> step);

Q_SIGNALS:
    void sessionEintraegeChanged();
    // The name of a session changed (none: it is no longer known).
    void nameChanged(const QString& adapter, const QString& sessionId, const std::optional<QString>& name);

private:
    void recordsRead(Entries entries);
    void nameRead(const QString& key, const std::optional<QString>& name,
                  const std::optional<QString>& folder);
    void fileChanged(const QString& path);
    void watchKnownPaths();

    struct State {
        std::shared_ptr<DispatchQueue> queue; // where the files are read
        Entries entries;
        bool registryLesenLaeuft = false;
        bool registryErneutLesen = false;
        std::vector<std::function<void()>> afterRead;
        // Codex and Grok Build names by session key; a key is present once its read ended.
        QMap<QString, std::optional<QString>> names;
        QSet<QString> laufend;             // keys whose read runs
        QSet<QString> askedAgain;          // keys asked for again during their read
        QMap<QString, QString> grokFolder; // session folder → key
    };

    QString home_;
    FileWatcher& watcher_;
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
