#pragma once
// Keeps other programs' audio silent while agent mode reads aloud and listens, and lets go once
// the round has gone quiet. Started afresh each time the reader-aloud begins an output; checks
// every 0.25 s while it holds; gives up for the run after three failed holds in a row.
// Main thread only.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QObject>

#include <functional>
#include <optional>

namespace zv {

// The pure decision: when holding, whether to keep holding or to release.
struct AgentRundenStille {
    struct Signale {
        bool schalterAn = false;
        bool verfuegbar = false; // read, takes no part in the decision
        bool spricht = false;
        bool rundeOffen = false;
        bool mikrofonOffen = false;
    };
    enum class Entscheidung { halten, freigeben };

    bool haelt = false;
    std::optional<Duration> leerSeit; // nothing spoken since, while holding
    std::optional<Duration> ruheSeit; // the round closed since, while holding
    Duration letzterAusgabeBeginn{0}; // the last output began

    static constexpr Duration kLangeAusgabe = std::chrono::seconds(240);
    static constexpr Duration kStilleBeiOffenerRunde = std::chrono::seconds(20);
    static constexpr Duration kStilleNachRunde = std::chrono::seconds(2);

    Entscheidung entscheiden(const Signale& signale, Duration jetzt);
    bool operator==(const AgentRundenStille&) const = default;
};

class AgentRundenStilleWaechter : public QObject {
public:
    static constexpr Duration kPruefTakt = std::chrono::milliseconds(250);
    static constexpr int kAufgebenNach = 3;

    struct Anschluesse {
        std::function<bool()> schalterAn;    // the user's switch to silence other audio
        std::function<bool()> verfuegbar;    // the blocker can work here
        std::function<bool()> spricht;       // the reader-aloud speaks now
        std::function<bool()> rundeOffen;    // the voice round has a current or queued item
        std::function<bool()> mikrofonOffen; // a microphone capture of the application is open
        std::function<void(std::function<void(bool)>)> halte; // completion: whether it took effect
        std::function<void()> gibFrei;
        std::function<void()> gibFreiSofort;
    };

    // Times are read on the uptime of `uhr`, which outlives the keeper.
    AgentRundenStilleWaechter(Anschluesse anschluesse, const Clock& uhr);
    ~AgentRundenStilleWaechter() override;

    // The reader-aloud began an output.
    void starten();
    // The application ends: stop checking and release at once.
    void stoppen();

    const AgentRundenStille& entscheidung() const { return entscheidung_; }
    bool aufgegeben() const { return aufgegeben_; }
    bool prueft() const { return zeitgeber_.has_value(); }

private:
    void pruefen();
    void halteErgebnis(bool ok);
    void zeitgeberStoppen();
    bool frage(const std::function<bool()>& fn) const { return fn && fn(); }

    Anschluesse anschluesse_;
    const Clock& uhr_;
    AgentRundenStille entscheidung_;
    std::optional<Cancellable> zeitgeber_;
    int fehlschlaegeInFolge_ = 0;
    bool aufgegeben_ = false;
};

} // namespace zv
