#pragma once
// Keeps other programs' audio silent while agent mode reads aloud and listens, and lets go once
// the round has gone quiet. Started afresh each time the reader-aloud begins an output; checks
// every 0.25 s while it holds; gives up for the run after three failed holds in a row.
// Main thread only.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "foundation/StateOf.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AgentLoopManager;
class AgentVorleser;
class DictationSession;
class OtherAudioSilencer;
class SettingsStore;
class SoundServer;

// True while the dictation connects or records, or its tail still listens for the last words;
// false without a session.
bool agentMicrophoneOpen(const DictationSession* session);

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

    // What the keeper reads and drives.
    class Anschluesse {
    public:
        virtual ~Anschluesse() = default;
        virtual bool schalterAn() = 0;    // the user's switch to silence other audio
        virtual bool verfuegbar() = 0;    // the blocker can work here
        virtual bool spricht() = 0;       // the reader-aloud speaks now
        virtual bool rundeOffen() = 0;    // the voice round has a current or queued item
        virtual bool mikrofonOffen() = 0; // a microphone capture of the application is open
        // Hears whether the hold took effect.
        using Gehalten = std::function<void(bool)>;
        virtual void halte(Gehalten fertig) = 0;
        virtual void gibFrei() = 0;
        virtual void gibFreiSofort() = 0;
    };

    // Times are read on the uptime of `uhr`, which outlives the keeper.
    // The peers and the clock outlive the keeper.
    AgentRundenStilleWaechter(Anschluesse& anschluesse, const Clock& uhr);
    ~AgentRundenStilleWaechter() override;

    // The reader-aloud began an output.
    void starten();
    // The application ends: stop checking and release at once.
    void stoppen();

private:
    void pruefen();
    void halteErgebnis(bool ok);
    void zeitgeberStoppen();

    Anschluesse& anschluesse_;
    const Clock& uhr_;
    int fehlschlaegeInFolge_ = 0;
    struct State {
        AgentRundenStille entscheidung;
        // Runs while the keeper checks.
        std::optional<Cancellable> zeitgeber;
        bool aufgegeben = false;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

// The keeper's peers in the application: the user's switch, the sound server's first answer, the
// reader-aloud, the voice round, the dictation session and the silencer of other programs. Each
// one that is gone answers no (the hold then fails at once).
class AgentRundenStilleAnschluss final : public AgentRundenStilleWaechter::Anschluesse {
public:
    AgentRundenStilleAnschluss(SettingsStore* settings, SoundServer* soundServer, AgentVorleser* vorleser,
                               AgentLoopManager* loop, std::weak_ptr<DictationSession> session,
                               OtherAudioSilencer* silencer);

    bool schalterAn() override;
    bool verfuegbar() override;
    bool spricht() override;
    bool rundeOffen() override;
    bool mikrofonOffen() override;
    void halte(Gehalten fertig) override;
    void gibFrei() override;
    void gibFreiSofort() override;

private:
    QPointer<SettingsStore> settings_;
    // Set once the sound server has answered; the answer may come from another thread.
    std::shared_ptr<std::atomic<bool>> verfuegbar_ = std::make_shared<std::atomic<bool>>(false);
    QPointer<AgentVorleser> vorleser_;
    QPointer<AgentLoopManager> loop_;
    std::weak_ptr<DictationSession> session_;
    QPointer<OtherAudioSilencer> silencer_;
};

} // namespace zv
