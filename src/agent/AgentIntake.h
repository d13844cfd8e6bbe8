#pragma once
// The way in of every hook event the companion forwards: drops the runs nobody watches, the
// approvals Codex reviews itself and Grok Build's signals that a session went on, and hands the
// rest to the inbox, which normalises it and stores the card under its session's name in one
// change. What an event became is told on the main thread, events in the order they came. The
// tools' session files are read on the sessions queue, never on the main thread: an event that
// needs a verdict from them waits for that read, with the events behind it. Main thread only.

#include "agent/AgentEventNormalizer.h"
#include "agent/wire/AgentHookEvent.h"
#include "diagnostics/TelemetryEvent.h"
#include "foundation/StateOf.h"

#include <QMap>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <variant>

namespace zv {

class AgentInboxStore;
class AgentSessionNames;
class DispatchQueue;
class TelemetrySink;

// Whether a Grok Build hook event only tells that its session moved on (a prompt submitted, a
// stop cancelled), and the ids it then carries. None: any other event, normalised as usual.
// Without ids: such an event lacking its session id, or a cancelled stop of a subagent or without
// a prompt id; it is dropped. Otherwise the session id and, for a cancelled stop, the prompt id,
// each cut to 256 scalars.
struct GrokSitzungsWechsel {
    QString sessionId;
    std::optional<QString> promptId;
    bool operator==(const GrokSitzungsWechsel&) const = default;
};
struct GrokSitzungsWechselOhneIds {
    bool operator==(const GrokSitzungsWechselOhneIds&) const = default;
};
std::optional<std::variant<GrokSitzungsWechsel, GrokSitzungsWechselOhneIds>>
grokSitzungsWechsel(const wire::AgentHookEvent& event);

class AgentIntake : public QObject {
    Q_OBJECT

public:
    // What an event became: a card in the inbox (as the inbox holds it, with the agent's last
    // message of a finished turn), an observation of its session only, a session that went on, or
    // nothing.
    struct Card {
        AgentInboxItem item;
        std::optional<QString> lastAssistantMessage;
    };
    struct SessionOnly {
        AgentSessionObservation observation;
    };
    struct MovedOn {
        QString sessionId;
        QString adapter;
        std::optional<QString> turnId;
    };
    struct Dropped {};
    using Outcome = std::variant<Card, SessionOnly, MovedOn, Dropped>;
    using Done = std::function<void(const Outcome& outcome)>;

    // Verdicts kept per cache; a full cache starts afresh.
    static constexpr int kUrteilGrenze = 500;

    // The store, the names and the telemetry outlive the intake; `home` is the user's home folder.
    AgentIntake(AgentInboxStore& store, AgentSessionNames& names, TelemetrySink& telemetry, QString home,
                std::shared_ptr<DispatchQueue> queue, QObject* parent = nullptr);
    ~AgentIntake() override;

    // One hook event as the socket read it (none: not a JSON object).
    void hookEreignisAnnehmen(const std::optional<wire::AgentHookEvent>& event, const QString& adapter,
                              Done done);
    // Whether the session runs without a user (Codex and Grok Build only); `done` hears it on the
    // main thread, before this returns when the verdict is known.
    void istHintergrundLauf(const std::optional<QString>& session,
                            const std::optional<QString>& transcriptPath, const QString& adapter,
                            std::function<void(bool)> done);
    // A refused frame or event, reported once per tool and reason for the run.
    void ablehnungMelden(const QString& adapter, TelemetryEvent::AgentEventRejection reason);

private:
    struct Pending {
        std::optional<wire::AgentHookEvent> event;
        QString adapter;
        Done done;
        bool read = false;                         // the session files were read for it
        std::optional<bool> selfReviewedApprovals; // what that read told, when it told
    };
    void next();
    bool needsRead(const Pending& pending) const;
    void startRead(Pending& pending);
    void evaluate(Pending pending);
    void normalise(const Pending& pending);
    bool backgroundRun(const std::optional<QString>& session, const QString& adapter) const;
    bool codexPrueftFreigabe(const Pending& pending);

    struct State {
        std::deque<Pending> pending;
        bool reading = false;
        QMap<QString, bool> hintergrundUrteile;
        QMap<QString, bool> codexFreigabePruefer;
    };

    AgentInboxStore& store_;
    AgentSessionNames& names_;
    TelemetrySink& telemetry_;
    QString home_;
    std::shared_ptr<DispatchQueue> queue_;
    State state_;
    // Rejections already reported in this run, per tool and reason.
    std::set<QString> reported_;
    std::mutex reportedLock_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
