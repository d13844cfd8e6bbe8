#pragma once
// The app's end of the private agent socket "agent.sock": accepts connections of the same user
// only, reads frames, checks every token in constant time and hands hook events (rate-limited),
// held requests and cancellations to its signals, each read once from its payload into its typed
// value. Replies to held requests go back on their connection, written from their typed value.
// Every resource is bounded and every time-out is a scheduler timer.
//
// Runs on the main thread: readiness comes from socket notifiers, and the callbacks run there too.
// Replies are written as the peer takes them, never waiting on the main thread; one still not
// out 2 s after it was given ends its connection.
//
// The socket file is bound only when no listener answers there (a second instance leaves a live
// one alone), and stopping removes it only while it is still the file this server bound.
#include "agent/AgentSocketStartError.h"
#include "agent/wire/AgentHookEvent.h"
#include "agent/wire/AgentReply.h"
#include "agent/wire/AgentRequest.h"
#include "agent/wire/AgentSocket.h"
#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "foundation/StateOf.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace zv {

class AgentSocketServer;

enum class AgentFrameRejection { token, malformed };

struct AgentSocketCounters {
    qint64 startRefusedUnsafePath = 0;
    qint64 staleSocketRemoved = 0;
    qint64 connectionsAccepted = 0;
    qint64 connectionsRejectedPeer = 0;
    qint64 connectionsRejectedLimit = 0;
    qint64 connectionsTimedOut = 0;
    qint64 framesAccepted = 0;
    qint64 framesRejectedToken = 0;
    qint64 framesRejectedUnexpectedType = 0;
    qint64 framesRejectedMalformed = 0;
    qint64 framesRejectedOversized = 0;
    qint64 framesDroppedByRate = 0;
    bool operator==(const AgentSocketCounters&) const = default;
};

// Hears once, on any thread, that the peer of a held request went away before its final reply.
class AgentAbrissHoerer {
public:
    virtual ~AgentAbrissHoerer() = default;
    virtual void abgerissen() = 0;
};

// The handle on a held request's connection.
class AgentMcpVerbindung : public std::enable_shared_from_this<AgentMcpVerbindung> {
public:
    const QUuid& id() const { return id_; }
    // The final reply: written within the deadline, then the connection is closed. `completion`
    // tells whether it was written; false for a second reply, after the peer hung up, or when the
    // reply cannot be written as JSON (the connection then closes without one).
    void antworten(wire::AgentReply reply, std::function<void(bool)> completion = {});
    // The same, handed to the socket before this returns (main thread only), so a server stopped
    // right after still delivers what the peer's socket took.
    void antwortenSofort(const wire::AgentReply& reply);
    // Closes the connection without a reply (runs the hang-up handler unless a reply was sent).
    void schliessen();
    // `hoerer` hears once when the peer goes away before a final reply — at once when it already
    // has. Any thread.
    void beiAbriss(std::shared_ptr<AgentAbrissHoerer> hoerer);
    QPointer<AgentSocketServer> server() const { return server_; }

private:
    friend class AgentSocketServer;
    AgentMcpVerbindung(int fd, QPointer<AgentSocketServer> server)
        : id_(QUuid::createUuid()), fd_(fd), server_(std::move(server)) {}

    QUuid id_;
    int fd_;
    QPointer<AgentSocketServer> server_;
    std::mutex lock_;
    std::shared_ptr<AgentAbrissHoerer> abrissHoerer_;
    bool abgerissen_ = false;
    bool abgeschlossen_ = false;
};

class AgentSocketServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 64;
    static constexpr int kReadChunk = 65536;
    static constexpr int kHookRateLimit = 20;

    // `directory`: the agent support folder (nothing when it could not be determined). Opens nothing.
    explicit AgentSocketServer(std::optional<QString> directory, QObject* parent = nullptr);
    ~AgentSocketServer() override;

    std::expected<void, AgentSocketStartError> start();
    void stoppen();
    QString socketPath() const;

    // An interim reply: keeps the connection open and stretches its quiet window to seconds + 60.
    void zwischenantwort(const std::shared_ptr<AgentMcpVerbindung>& handle, const wire::AgentReply& reply,
                         int seconds);

Q_SIGNALS:
    // Each on the main thread, within the read of the frame, with the payload as it was read:
    // none when it is no such message (a hook payload that is not a JSON object, a malformed
    // request). A request or a cancellation no one listens for is an unexpected frame and closes
    // its connection.
    void hookPayload(const std::optional<wire::AgentHookEvent>& event, const QString& adapter);
    void mcpRequest(const std::optional<wire::AgentRequest>& request,
                    std::shared_ptr<AgentMcpVerbindung> verbindung);
    void mcpCancel(const std::optional<wire::AgentCancel>& cancel);
    void frameRejected(AgentFrameRejection rejection, const std::optional<QString>& adapter);

private:
    friend class AgentMcpVerbindung;
    struct Outgoing;
    struct Connection;

    enum class SocketFile { absent, unsafe, served };

    std::expected<void, AgentSocketStartError> startListening();
    // Looks at what stands at the socket path: a stale socket of ours is removed (absent), a live
    // one is left to its server (served).
    SocketFile examineSocketFile(const wire::AgentSocketAddress& address);
    // Removes the socket file only while it is still the one this server bound.
    void removeOwnSocket();
    void acceptPending();
    void registerConnection(int fd);
    void readFrom(int fd);
    void armTimeout(Connection& connection);
    void closeConnection(int fd);
    bool passesRateLimit();
    // Queues a reply and writes what the socket takes now; the rest follows on writability.
    void queueWrite(Connection& connection, Outgoing reply);
    void flushWrites(int fd);
    // Writes `body` into `reply` as the connection's final reply; `reply.done` hears false when
    // it cannot go out.
    void finalReply(const std::shared_ptr<AgentMcpVerbindung>& handle, const wire::AgentReply& body,
                    Outgoing reply);
    void closeHandle(const std::shared_ptr<AgentMcpVerbindung>& handle);
    Connection* connectionHolding(const AgentMcpVerbindung* handle);

    std::optional<QString> directory_;
    int listenerFd_ = -1;
    QObject* acceptSource_ = nullptr;
    std::string token_;
    std::optional<std::pair<dev_t, ino_t>> ownSocket_;
    quint64 writeSequence_ = 0;
    quint64 rateWindowStart_ = 0;
    int rateWindowCount_ = 0;
    struct State {
        std::map<int, std::unique_ptr<Connection>> connections;
        AgentSocketCounters counters;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
