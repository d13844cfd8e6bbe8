#pragma once
// What an agent told the user (one inbox card) and what is known about the agent's session.
#include "base/Clock.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace zv {

enum class AgentEventKind {
    question,
    needsAttention,
    permission,
    turnCompleted,
    turnFailed,
    sessionEnded,
    unknown
};
enum class AgentRequestState {
    open,
    drafting,
    submitted,
    answered,
    timedOut,
    cancelled,
    superseded,
    unavailable
};
enum class AgentReplyCapability { syncTool, endedResume, clipboard, terminalOnly, sessionMessage };
enum class AgentSessionState { active, idle, ended, disconnected, unknown };

QString toRaw(AgentEventKind v);
QString toRaw(AgentRequestState v);
QString toRaw(AgentReplyCapability v);
QString toRaw(AgentSessionState v);
// Exact, case-sensitive; nothing for an unknown text.
std::optional<AgentEventKind> agentEventKindFromRaw(const QString& raw);
std::optional<AgentRequestState> agentRequestStateFromRaw(const QString& raw);
std::optional<AgentReplyCapability> agentReplyCapabilityFromRaw(const QString& raw);

// open, drafting and submitted: a request still in progress.
bool isOpenRequestState(AgentRequestState state);

// Upper-case 8-4-4-4-12 text of an id.
QString agentIdText(const QUuid& id);

struct AgentAuswahl {
    QString id;
    QString label;
    bool operator==(const AgentAuswahl&) const = default;

    // Choices from a request's decoded "choices" argument: at most 8, cleaned labels, unique ids.
    static std::optional<QList<AgentAuswahl>> liste(const nlohmann::json* value);
};

struct AgentFreigabeSprechteile {
    std::optional<QString> beschreibung;
    std::optional<QString> befehl;
    std::optional<QString> ziel;
    bool operator==(const AgentFreigabeSprechteile&) const = default;
};

struct AgentInboxItem {
    QUuid id;
    qint64 schemaVersion = 1;
    AgentEventKind eventKind = AgentEventKind::unknown;
    QString sessionId;
    std::optional<QString> turnId;
    std::optional<QString> requestId;
    std::optional<QString> toolUseId;
    QString adapter;
    std::optional<QString> cwd;
    QString sourceEvent;
    WallTime observedAt{};
    QString essence;
    QString displayName;
    std::optional<AgentRequestState> requestState;
    AgentReplyCapability replyCapability = AgentReplyCapability::terminalOnly;
    bool sensitive = true;
    std::optional<WallTime> snoozedUntil;
    std::optional<qint64> wiederholungen;
    std::optional<QList<AgentAuswahl>> choices;
    std::optional<QString> antwortOption;
    std::optional<QString> kurzfassung;
    std::optional<QString> schlussfrage;
    std::optional<QString> titel;
    std::optional<bool> nachholen;
    std::optional<QString> antwortEntwurf;
    std::optional<AgentFreigabeSprechteile> freigabeSprechteile;

    bool operator==(const AgentInboxItem&) const = default;

    // A hash over exactly what is read aloud; seeded per run, never stored.
    quint64 sprechFingerabdruck() const;
    // The title shown and spoken for the item.
    QString anzeigeTitel() const;
    // The session key: adapter, "#", session id.
    QString sessionKey() const { return adapter + QLatin1Char('#') + sessionId; }
};

struct AgentSessionInfo {
    QString sessionId;
    QString adapter;
    std::optional<QString> cwd;
    std::optional<QString> sourceVersion;
    std::optional<QString> model;
    std::optional<QString> permissionMode;
    AgentSessionState sessionState = AgentSessionState::unknown;
    std::optional<QString> messagingSocketPath;
    std::optional<QString> messagingToken;
    std::optional<WallTime> zuletzt;
    bool operator==(const AgentSessionInfo&) const = default;
};

// The project name of a working directory: its last path component, cleaned.
std::optional<QString> agentProjektName(const std::optional<QString>& cwd);

// JSON form of an item, as the inbox file stores it.
nlohmann::json agentItemToJson(const AgentInboxItem& item);
std::optional<AgentInboxItem> agentItemFromJson(const nlohmann::json& json);

} // namespace zv
