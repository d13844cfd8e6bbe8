#pragma once
// One request whose companion waits on its connection for the user: a question, a permission
// request, or a stop hook held for a spoken reply. The request keeps its deadline, on the
// continuous clock and never past its upper bound, and tells when it is reached; it tells when
// the companion hung up; it writes its final reply once, or closes without one, and then tells
// that it finished and ends itself. Made by the held requests, which decide how it ends. Main
// thread only.

#include "agent/AgentSocketServer.h"
#include "agent/wire/AgentReply.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// What last moved a waiting request's deadline from the one it came with: a pause that holds
// permission requests longer, or the end of that pause.
enum class AgentDeadlineChange { none, pauseBegan, pauseEnded };

// The time a waiting item has left, in whole seconds, and what last moved its deadline.
struct AgentTimeLeft {
    qint64 seconds = 0;
    AgentDeadlineChange change = AgentDeadlineChange::none;
    bool operator==(const AgentTimeLeft&) const = default;
};

class AgentHeldRequest : public QObject {
    Q_OBJECT

public:
    enum class Kind { question, permission, stop };

    // What the request is: its kind, the card made for it, the session it is filed under, the
    // sub-agent that asked a permission, and its arrival on the continuous clock (nanoseconds).
    struct Details {
        Kind kind = Kind::question;
        QString nonce;
        QUuid itemId;
        QString sessionId;
        std::optional<QString> agentId;
        quint64 eingang = 0;
    };

    // Waits until `deadline`, never past `obergrenze` (none: no bound).
    AgentHeldRequest(Details details, std::shared_ptr<AgentMcpVerbindung> verbindung, quint64 deadline,
                     std::optional<quint64> obergrenze, QObject* parent = nullptr);
    ~AgentHeldRequest() override;

    Kind kind() const { return details_.kind; }
    const QString& nonce() const { return details_.nonce; }
    const QUuid& itemId() const { return details_.itemId; }
    const QString& sessionId() const { return details_.sessionId; }
    const std::optional<QString>& agentId() const { return details_.agentId; }
    quint64 eingang() const { return details_.eingang; }
    quint64 deadline() const { return deadline_; }
    AgentDeadlineChange deadlineChange() const { return deadlineChange_; }
    // The latest deadline: a permission request's budget, a held stop's bound; none for questions.
    const std::optional<quint64>& obergrenze() const { return upperBound_; }
    bool isFinished() const { return finished_; }

    // Moves the deadline (never past the upper bound, which `raise` first moves later), for `why`.
    void setDeadline(quint64 deadline, AgentDeadlineChange why = AgentDeadlineChange::none);
    void raiseUpperBound(quint64 by);
    // An interim "held" reply: the companion waits `seconds` more.
    void halteHinweisSenden(int seconds);

    // The final reply, handed to the connection now; `written` hears whether it went out. A
    // connection whose server is gone is neither written nor closed (`written` hears false).
    void antworten(wire::AgentReply reply, std::function<void(bool)> written = {});
    // The same, on the socket before this returns, so a server stopped right after still delivers.
    void antwortenSofort(const wire::AgentReply& reply);
    // Closes the connection without a reply.
    void schliessen();

Q_SIGNALS:
    void deadlineReached();
    // The companion went away before the final reply.
    void hungUp();
    // The final reply was handed over or the connection closed; the request ends itself after.
    void finished();

private:
    void armTimer();
    void finish();

    Details details_;
    std::shared_ptr<AgentMcpVerbindung> verbindung_;
    quint64 deadline_;
    AgentDeadlineChange deadlineChange_ = AgentDeadlineChange::none;
    std::optional<quint64> upperBound_;
    Cancellable timer_;
    bool finished_ = false;
};

} // namespace zv
