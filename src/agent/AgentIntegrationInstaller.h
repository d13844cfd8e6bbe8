#pragma once
// The Claude Code integration: a plugin payload in the agent support folder, registered with
// Claude Code as a plugin marketplace, with the plugin installed and enabled from it, and a state
// file that remembers whether the integration is on. Claude Code is driven only through its
// command-line program; its own files are never edited.
//
// Every operation is fail-closed: it changes Claude Code's configuration only after the listings
// showed that our names are free or already ours, and undoes its own steps, newest first, when a
// later step fails. Operations run on the main thread; the program runs on `queue`.

#include "agent/AgentIntegrationStatus.h"
#include "agent/AgentToolProcess.h"
#include "foundation/Executor.h"
#include "foundation/StateOf.h"
#include "foundation/Task.h"

#include <QObject>

#include <expected>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AgentIntegrationInstaller : public QObject {
    Q_OBJECT
    Q_PROPERTY(zv::AgentIntegrationStatus status READ status WRITE setStatus NOTIFY statusChanged)

public:
    using Status = AgentIntegrationStatus;

    struct Zaehler {
        qint64 aktivierungen = 0;
        qint64 deaktivierungen = 0;
        qint64 entfernungen = 0;
        qint64 binaryKopien = 0;
        qint64 nutzlastSchreibvorgaenge = 0;
        qint64 kommandoFehler = 0;
        qint64 einrichtungsFehler = 0;
        qint64 claudeNichtGefunden = 0;
        qint64 kollisionsAbbrueche = 0;
        qint64 rollbackSchritte = 0;
        qint64 entfernenFehler = 0;
        bool operator==(const Zaehler&) const = default;
    };

    // Runs the plugin commands in place of the program (main thread).
    class KommandoLaeufer {
    public:
        virtual ~KommandoLaeufer() = default;
        virtual AgentKommandoErgebnis ausfuehren(const QStringList& argumente) = 0;
    };

    enum class MarktplatzStand : std::uint8_t { fehlt, eigen, fremd, unklar };

    struct Config {
        std::optional<QString> verzeichnis;               // the agent support folder
        std::optional<QString> helferQuelleOverride;      // else the program's own companion
        std::optional<QString> claudeOverride;            // else the first of `claudeOrte`
        QStringList claudeOrte;                           // where the program is looked for
        std::shared_ptr<KommandoLaeufer> kommandoLaeufer; // none: the program runs
        AgentLaufUmgebung lauf;
        std::shared_ptr<Executor> queue; // where the program runs
        Duration zeitlimit = std::chrono::seconds(90);
    };

    // The usual places of `claude`, the user's own below `home`.
    static QStringList standardOrte(const QString& home);

    explicit AgentIntegrationInstaller(Config config);
    ~AgentIntegrationInstaller() override;

    const Status& status() const { return status_; }
    void setStatus(const Status& status);
    const Zaehler& zaehler() const { return zaehler_; }
    std::optional<AgentSetupFailure> fehlergrund() const { return fehlergrund_; }
    const std::optional<QString>& verzeichnis() const { return config_.verzeichnis; }

    // Install and enable; switch off; remove; repair at start.
    Task<void> einrichten();
    Task<void> deaktivieren();
    Task<void> entfernen();
    Task<void> startAbgleich();

    // The program as found now; none when it is missing.
    std::optional<QString> claudeFinden() const;
    bool claudeFehlt() const;

    // Checks of Claude Code's listings, also used by the operations.
    // An entry of our marketplace name is ours when one of its texts, at any depth, holds the
    // payload root's path (a file URL read as its path). One that names another local path is
    // foreign, so set-up never registers over it and removal never unregisters it. One that names
    // no local path at all is ours only while our state file reads (`zustandLesbar`) and the
    // payload's marker decodes.
    Task<MarktplatzStand> marktplatzStand(QString nutzlastWurzel, bool zustandLesbar);
    Task<std::optional<bool>> pluginFehlt();
    Task<std::optional<bool>> pluginAktiv();
    // One command; none when the program is missing.
    Task<std::optional<AgentKommandoErgebnis>> kommandoAusfuehren(QStringList argumente, bool meldeFehler);

    struct Zustand {
        qint64 payloadVersion = 0;
        bool aktiviert = false;
    };
    std::optional<Zustand> zustandLesen() const;
    bool zustandSchreiben(qint64 payloadVersion, bool aktiviert);

Q_SIGNALS:
    void statusChanged();

private:
    Task<bool> kommandosAusfuehren(std::vector<QStringList> liste, bool meldeFehler);
    Task<void> zuruecknehmen(std::vector<QStringList> liste);
    std::expected<void, int> nutzlastEinrichten(const QString& nutzlastWurzel, const QString& helfer);
    bool pluginOrdnerVorhanden() const;
    void fehler(AgentSetupFailure grund, const char* meldung);
    // Removes the payload and the state file (the companion copy stays for the other tools).
    void aufraeumen();
    void startDateifehler();
    void standUnklar();
    QString pfad(const char* name) const;
    QString pluginReferenz() const;

    Config config_;
    Status status_;
    Zaehler zaehler_;
    std::optional<AgentSetupFailure> fehlergrund_;
    struct State {
        std::vector<QStringList> gesammelteKommandos;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
