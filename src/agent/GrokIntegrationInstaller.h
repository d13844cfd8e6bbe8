#pragma once
// The Grok Build integration: one hook file in Grok Build's hook folder that starts the companion
// for six events, the companion copy, and a state file recording whether the integration is on
// and the SHA-256 of exactly what was written. A hook file it did not write itself (recognised by
// its bytes or that digest) is never overwritten or deleted. Main thread only.

#include "agent/AgentIntegrationStatus.h"
#include "foundation/Task.h"

#include <QObject>

#include <optional>

namespace zv {

class GrokIntegrationInstaller : public QObject {
    Q_OBJECT
    Q_PROPERTY(zv::AgentIntegrationStatus status READ status WRITE setStatus NOTIFY statusChanged)

public:
    using Status = AgentIntegrationStatus;

    struct Zaehler {
        qint64 aktivierungen = 0;
        qint64 deaktivierungen = 0;
        qint64 entfernungen = 0;
        qint64 einrichtungsFehler = 0;
        qint64 grokNichtGefunden = 0;
        qint64 fremdeDateiAbbrueche = 0;
        bool operator==(const Zaehler&) const = default;
    };

    struct Config {
        QString grokVerzeichnis;             // Grok Build's home folder ("~/.grok")
        std::optional<QString> verzeichnis;  // the agent support folder
        std::optional<QString> helferQuelle; // else the program's own companion
    };

    enum class HookDateiErgebnis : std::uint8_t { erledigt, fremdeDatei, fehlgeschlagen };

    explicit GrokIntegrationInstaller(Config config);
    ~GrokIntegrationInstaller() override;

    const Status& status() const { return status_; }
    void setStatus(const Status& status);
    const Zaehler& zaehler() const { return zaehler_; }
    std::optional<AgentSetupFailure> fehlergrund() const { return fehlergrund_; }

    Task<void> startAbgleich();
    Task<void> aktivieren();
    Task<void> deaktivieren();
    Task<void> entfernen();

    QString hookDatei() const;
    QString helferPfad() const;
    // The hook file for a companion path: pretty-printed, keys sorted, "/" unescaped.
    static std::optional<QByteArray> hookDateiInhalt(const QString& helfer);

Q_SIGNALS:
    void statusChanged();

private:
    struct Zustand {
        bool aktiviert = false;
        std::optional<QString> inhaltHash;
    };
    std::optional<Zustand> zustandLesen() const;
    bool zustandSchreiben(const Zustand& zustand);
    bool grokGefunden() const;
    bool hookDateiGehoertUns(const std::optional<Zustand>& zustand,
                             const std::optional<QByteArray>& erwartet) const;
    HookDateiErgebnis hookDateiSchreiben(const QByteArray& inhalt, const std::optional<Zustand>& zustand);
    HookDateiErgebnis hookDateiEntfernen(const std::optional<Zustand>& zustand);
    void fehler(AgentSetupFailure grund, const char* meldung);
    void einrichtungsFehler();
    void aktivierenJetzt();

    Config config_;
    Status status_;
    Zaehler zaehler_;
    std::optional<AgentSetupFailure> fehlergrund_;
};

} // namespace zv
