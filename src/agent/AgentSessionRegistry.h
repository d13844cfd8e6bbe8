#pragma once
// Read-only, size-bounded reads of the agent tools' own session files under the home folder,
// and the message that puts a spoken reply into a running Claude Code session. Every failure
// means "nothing known": none, false or empty. All calls are blocking and stateless.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace zv {

class AgentSessionRegistry {
public:
    struct Eintrag {
        QString sessionId;
        std::optional<QString> name;
        std::optional<QString> status;
        std::optional<QString> hostSessionId;
        std::optional<QString> messagingSocketPath;
        std::optional<QString> cwd;
        double aktualisiert = 0;
        bool operator==(const Eintrag&) const = default;
    };

    // `verzeichnis`: the Claude Code session-record folder (home/.claude/sessions).
    explicit AgentSessionRegistry(QString verzeichnis) : verzeichnis(std::move(verzeichnis)) {}
    static AgentSessionRegistry forHome(const QString& home);

    QMap<QString, Eintrag> lesen() const;
    std::optional<Eintrag> eintrag(const QString& sessionId) const;
    static std::optional<Eintrag> eintragDeuten(const QByteArray& bytes);

    QString verzeichnis;
};

class AgentAgentenAblage {
public:
    AgentAgentenAblage(QString codexHome, QString grokHome)
        : codexHome(std::move(codexHome)), grokHome(std::move(grokHome)) {}
    static AgentAgentenAblage forHome(const QString& home);

    std::optional<QString> codexSitzungsdatei(const QString& sessionId,
                                              const std::optional<QString>& transcriptPath) const;
    std::optional<bool> codexHintergrundlauf(const QString& sessionId,
                                             const std::optional<QString>& transcriptPath) const;
    std::optional<bool> codexPrueftFreigabenSelbst(const QString& sessionId,
                                                   const std::optional<QString>& transcriptPath) const;
    std::optional<QString> codexSitzungsname(const QString& sessionId) const;
    std::optional<QString> grokSitzungsordner(const QString& sessionId) const;
    std::optional<bool> grokHintergrundlauf(const QString& sessionId) const;
    std::optional<QString> grokSitzungsname(const QString& sessionId) const;

    QString codexHome;
    QString grokHome;
};

// Checks on values an agent reports about its messaging channel.
bool agentSitzungsIdGueltig(const QString& sessionId);
bool agentNachrichtenSocketPfadGueltig(const QString& path);
bool agentNachrichtenTokenGueltig(const QString& token);

// A session name from a decoded JSON value: cleaned, whitespace collapsed, at most 80 characters.
std::optional<QString> agentSitzungsnameBereinigen(const nlohmann::json* value);

// The newline-delimited JSON that carries a spoken reply into a Claude Code session.
QByteArray agentSitzungsnachricht(const QString& text, const std::optional<QString>& token,
                                  const std::optional<QString>& language);
// The socket and its folder belong to the user and the folder is writable by nobody else.
bool agentNachrichtenSocketVertraut(const QString& path);
// Connects (at most 500 ms), checks that the listener runs as the same user, writes all bytes.
bool agentSitzungsnachrichtSenden(const QByteArray& bytes, const QString& path);

// File routines (no symlink followed at the last component).
std::optional<QByteArray> agentKleineDatei(const QString& path);
std::optional<QByteArray> agentDateiende(const QString& path);
std::optional<QByteArray> agentErsteZeile(const QString& path);
std::optional<QString> agentJsonTextwertSuchen(const QByteArray& key, const QString& path, qint64 byteLimit);

} // namespace zv
