#pragma once
// The Codex integration: the companion copy in the agent support folder, the managed block in
// Codex's configuration file with six hook entries and their trust entries, an MCP server entry
// for the companion's question tool, and the state file "codex-integration.json". Codex must have
// trusted and enabled every hook of the block, which is checked through Codex's own app server.
// Foreign entries under our names stop an operation before anything is written; a failure after
// the block was written takes it out again. Operations run on the main thread; codex is reached
// through `zugang`, and its queue for threads runs on `queue`.

#include "agent/AgentIntegrationStatus.h"
#include "agent/CodexCommandLine.h"
#include "agent/CodexConfigBlock.h"
#include "agent/CodexZugang.h"
#include "foundation/Executor.h"
#include "foundation/Task.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class CodexIntegrationInstaller : public QObject {
    Q_OBJECT
    Q_PROPERTY(zv::AgentIntegrationStatus status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(bool frageToolBereit READ frageToolBereit NOTIFY frageToolBereitChanged)

public:
    using Status = AgentIntegrationStatus;

    struct Zaehler {
        qint64 aktivierungen = 0;
        qint64 deaktivierungen = 0;
        qint64 entfernungen = 0;
        qint64 einrichtungsFehler = 0;
        qint64 messFehler = 0;
        qint64 codexNichtGefunden = 0;
        qint64 fremdeMarkerAbbrueche = 0;
        qint64 mcpFehler = 0;
        bool operator==(const Zaehler&) const = default;
    };

    struct Config {
        QString configPfad;                  // Codex's configuration file
        std::optional<QString> verzeichnis;  // the agent support folder
        std::optional<QString> helferQuelle; // else the program's own companion
        QStringList codexOrte;               // where codex is looked for
        AgentLaufUmgebung lauf;
        std::shared_ptr<Executor> queue;
    };

    // A reply into a running Codex thread through `codex queue`; callable on any thread.
    struct Warteschlange {
        AgentLaufUmgebung lauf;
        QStringList orte;
        // The thread is a lower-case UUID, the text one argument; true when Codex confirmed it.
        // Blocks up to 15 s.
        bool senden(const QString& thread, const QString& nachricht) const;
    };

    // `zugang` outlives the installer.
    CodexIntegrationInstaller(Config config, CodexZugang& zugang);
    ~CodexIntegrationInstaller() override;

    const Status& status() const { return status_; }
    void setStatus(const Status& status);
    bool frageToolBereit() const { return frageToolBereit_; }
    const Zaehler& zaehler() const { return zaehler_; }
    std::optional<AgentSetupFailure> fehlergrund() const { return fehlergrund_; }

    // What queues a reply into a running Codex thread.
    Warteschlange warteschlange() const { return {config_.lauf, config_.codexOrte}; }
    // Whether the installed codex has a queue for its threads (`codex queue --help` names
    // "--thread"); asked on the installer's queue, up to 15 s.
    Task<bool> queueThreadVerfuegbar();

    Task<void> einrichten();
    Task<void> deaktivieren();
    Task<void> entfernen();
    Task<void> startAbgleich();

    QString helferPfad() const;

    // MCP registration and the trust measurement, also used by the operations.
    Task<std::optional<AgentKommandoErgebnis>> codexKommando(QStringList argumente);
    Task<std::optional<QList<QJsonObject>>> mcpListe();
    enum class McpStand : std::uint8_t { ok, fremd, fehler };
    Task<McpStand> mcpSicherstellen(QString helfer);
    Task<bool> mcpRegistriert(QString helfer);
    Task<bool> mcpEntfernen();
    Task<std::optional<QList<CodexHookBefund>>> messen();

Q_SIGNALS:
    void statusChanged();
    void frageToolBereitChanged();

private:
    std::optional<bool> zustandLesen() const;
    bool zustandSchreiben(bool aktiviert);
    void setFrageToolBereit(bool bereit);
    void fehler(AgentSetupFailure grund, const char* meldung);
    bool alleVertraut(const std::optional<QList<CodexHookBefund>>& befunde) const;
    // Takes a block that is still in the configuration out again, with our MCP entry; false when
    // that failed (the status tells why).
    Task<bool> uebrigenBlockEntfernen();
    // The configuration file is the user's, on whatever disk it lives: it is looked at, read and
    // rewritten on `queue`, and the main thread only awaits the answer (none: the queue stopped).
    template <class T> Task<std::optional<T>> amConfig(std::function<T(const CodexConfigDatei&)> arbeit);
    Task<bool> configExists();
    Task<std::optional<QString>> readConfig();
    Task<bool> configReadOnly();
    Task<bool> configErsetzen(QString neu, QString erwartet);
    Task<void> configTempsRaeumen();
    Task<BlockEntfernung> blockEntfernen();
    // Takes our block out after a failed step; how that went is not the step's answer.
    Task<void> withdrawBlock();

    Config config_;
    CodexZugang& zugang_;
    CodexConfigDatei datei_;
    Status status_;
    bool frageToolBereit_ = false;
    Zaehler zaehler_;
    std::optional<AgentSetupFailure> fehlergrund_;
};

} // namespace zv
