#include "agent/AgentSocketServer.h"

#include <QMetaMethod>

#include "agent/AgentLog.h"
#include "agent/wire/AgentSocket.h"
#include "agent/wire/AgentSupportFiles.h"
#include "agent/wire/AgentWireFrame.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace detail_AgentSocketServer {

constexpr auto kPlainIdle = std::chrono::seconds(2);
constexpr double kHeldIdleSeconds = 660;
constexpr double kInterimExtraSeconds = 60;
constexpr auto kWriteDeadline = std::chrono::seconds(2);
constexpr quint64 kRateWindowNs = 1000000000ull;

// True when a listener accepts connections at the address right now. A full backlog still
// means someone is listening; only a refusal marks a socket file nobody serves any more.
bool listenerAnswers(const wire::AgentSocketAddress& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length);
    const bool live = r == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return live;
}

const char kUnsafePathLog[] =
    "Agent-Socket nicht gestartet: Support-Pfad besteht die Eigentümer-/Typprüfung nicht.";

} // namespace detail_AgentSocketServer

// A reply not yet fully written.
struct AgentSocketServer::Outgoing {
    std::string bytes;
    std::size_t sent = 0;
    bool closeAfter = false;
    // Hears whether all of it went out before the deadline.
    std::function<void(bool)> done;
    Cancellable deadline;
    quint64 sequence = 0;
};

struct AgentSocketServer::Connection {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> source;
    wire::AgentFrameReader reader;
    std::optional<Cancellable> timeout;
    std::shared_ptr<AgentMcpVerbindung> mcpGriff;
    std::optional<double> ruheFenster;
    // Replies not yet fully written, oldest first; written as the socket takes them.
    std::deque<Outgoing> outbox;
    std::unique_ptr<QSocketNotifier> writeSource;
};

// ---- AgentMcpVerbindung ----

void AgentMcpVerbindung::antworten(wire::AgentReply reply, std::function<void(bool)> completion) {
    QPointer<AgentSocketServer> server = server_;
    if (!server) {
        if (completion)
            completion(false);
        return;
    }
    auto self = shared_from_this();
    MainQueue::instance().async([server, self, reply = std::move(reply),
                                 completion = std::move(completion)]() mutable {
        if (!server) {
            if (completion)
                completion(false);
            return;
        }
        server->finalReply(self, reply,
                           AgentSocketServer::Outgoing{.closeAfter = true, .done = std::move(completion)});
    });
}

void AgentMcpVerbindung::antwortenSofort(const wire::AgentReply& reply) {
    if (QPointer<AgentSocketServer> server = server_)
        server->finalReply(shared_from_this(), reply, AgentSocketServer::Outgoing{.closeAfter = true});
}

void AgentMcpVerbindung::schliessen() {
    QPointer<AgentSocketServer> server = server_;
    if (!server)
        return;
    auto self = shared_from_this();
    MainQueue::instance().async([server, self] {
        if (server)
            server->closeHandle(self);
    });
}

void AgentMcpVerbindung::beiAbriss(std::shared_ptr<AgentAbrissHoerer> hoerer) {
    std::unique_lock guard(lock_);
    if (abgerissen_ && !abgeschlossen_) {
        abgeschlossen_ = true;
        guard.unlock();
        if (hoerer)
            hoerer->abgerissen();
        return;
    }
    abrissHoerer_ = std::move(hoerer);
}

// ---- AgentSocketServer ----

AgentSocketServer::AgentSocketServer(std::optional<QString> directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory)) {}

AgentSocketServer::~AgentSocketServer() {
    for (auto& [fd, connection] : state_.connections) {
        if (connection->timeout)
            connection->timeout->cancel();
        for (auto& out : connection->outbox)
            out.deadline.cancel();
        connection->source.reset();
        connection->writeSource.reset();
        ::close(fd);
    }
    state_.connections.clear();
    delete acceptSource_;
    if (listenerFd_ >= 0)
        ::close(listenerFd_);
}

QString AgentSocketServer::socketPath() const {
    return directory_ ? *directory_ + QLatin1Char('/') + QLatin1String(wire::kAgentSocketFileName)
                      : QString();
}

AgentSocketServer::SocketFile AgentSocketServer::examineSocketFile(const wire::AgentSocketAddress& address) {
    struct stat st {};
    if (::lstat(address.address.sun_path, &st) != 0)
        return SocketFile::absent;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
        return SocketFile::unsafe;
    if (detail_AgentSocketServer::listenerAnswers(address))
        return SocketFile::served;
    if (::unlink(address.address.sun_path) == 0)
        ++state_.counters.staleSocketRemoved;
    return SocketFile::absent;
}

void AgentSocketServer::removeOwnSocket() {
    if (!ownSocket_)
        return;
    const auto [device, inode] = *ownSocket_;
    ownSocket_.reset();
    const QByteArray path = QFile::encodeName(socketPath());
    struct stat st {};
    // Another server may have bound the name since (after this one stopped listening): its file
    // stays.
    if (::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == device &&
        st.st_ino == inode)
        ::unlink(path.constData());
}

std::expected<void, AgentSocketStartError> AgentSocketServer::start() {
    using Case = AgentSocketStartError::Case;
    auto result = startListening();
    if (!result &&
        (result.error().kind == Case::unsafeDirectory || result.error().kind == Case::unsafeSocketPath)) {
        ++state_.counters.startRefusedUnsafePath;
        qCWarning(lcAgentSocket) << detail_AgentSocketServer::kUnsafePathLog;
    }
    return result;
}

std::expected<void, AgentSocketStartError> AgentSocketServer::startListening() {
    using Case = AgentSocketStartError::Case;
    const auto fail = [](Case kind, int error = 0) {
        return std::unexpected(AgentSocketStartError{kind, error});
    };
    if (listenerFd_ >= 0)
        return fail(Case::alreadyRunning);
    if (!directory_)
        return fail(Case::supportDirectoryUnavailable);
    const QByteArray path = QFile::encodeName(socketPath());
    if (path.size() >= 104)
        return fail(Case::socketPathTooLong);
    const std::string directory = QFile::encodeName(*directory_).toStdString();
    if (!wire::agentVerzeichnisHaerten(directory))
        return fail(Case::unsafeDirectory);
    const auto address = wire::agentSocketAddress(path.toStdString());
    if (!address)
        return fail(Case::socketPathTooLong);
    switch (examineSocketFile(*address)) {
    case SocketFile::unsafe:
        return fail(Case::unsafeSocketPath);
    case SocketFile::served:
        // Another instance serves this folder: taking the name over would cut it off. Its token
        // is left alone too.
        qCWarning(lcAgentSocket) << "Agent-Socket nicht gestartet: ein anderer Prozess bedient ihn bereits.";
        return fail(Case::bindFailed, EADDRINUSE);
    case SocketFile::absent:
        break;
    }
    auto token = wire::agentTokenSichern(wire::agentPfad(directory, wire::kAgentTokenFileName));
    if (!token || token->size() != wire::kAgentTokenSize)
        return fail(Case::tokenUnavailable);
    token_ = std::move(*token);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        const int error = errno;
        token_.clear();
        return fail(Case::socketCreationFailed, error);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0) {
        const int error = errno;
        ::close(fd);
        token_.clear();
        return fail(Case::bindFailed, error);
    }
    // The file this bind created, so that stopping removes this one only.
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0)
        ownSocket_ = std::pair(st.st_dev, st.st_ino);
    if (::chmod(path.constData(), 0600) != 0) {
        const int error = errno;
        ::close(fd);
        removeOwnSocket();
        token_.clear();
        return fail(Case::socketPermissionsFailed, error);
    }
    if (::listen(fd, 16) != 0) {
        const int error = errno;
        ::close(fd);
        removeOwnSocket();
        token_.clear();
        return fail(Case::listenFailed, error);
    }
    listenerFd_ = fd;
    auto* notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    QPointer<AgentSocketServer> self(this);
    connect(notifier, &QSocketNotifier::activated, this, [self] {
        if (self)
            self->acceptPending();
    });
    acceptSource_ = notifier;
    qCInfo(lcAgentSocket) << "Agent-Socket bereit.";
    return {};
}

void AgentSocketServer::stoppen() {
    if (acceptSource_) {
        static_cast<QSocketNotifier*>(acceptSource_)->setEnabled(false);
        acceptSource_->deleteLater();
        acceptSource_ = nullptr;
    }
    if (listenerFd_ >= 0)
        ::close(listenerFd_);
    listenerFd_ = -1;
    std::vector<int> fds;
    for (const auto& entry : state_.connections)
        fds.push_back(entry.first);
    for (int fd : fds)
        closeConnection(fd);
    token_.clear();
    removeOwnSocket();
}

void AgentSocketServer::acceptPending() {
    while (listenerFd_ >= 0) {
        const int fd = ::accept4(listenerFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (int(state_.connections.size()) >= kMaxConnections) {
            ++state_.counters.connectionsRejectedLimit;
            ::close(fd);
            continue;
        }
        if (!wire::agentPeerIstGleicherNutzer(fd)) {
            ++state_.counters.connectionsRejectedPeer;
            ::close(fd);
            continue;
        }
        ++state_.counters.connectionsAccepted;
        registerConnection(fd);
    }
}

void AgentSocketServer::registerConnection(int fd) {
    // Writes use MSG_NOSIGNAL, so a peer that hung up cannot raise SIGPIPE.
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->source = std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Read);
    QPointer<AgentSocketServer> self(this);
    QObject::connect(connection->source.get(), &QSocketNotifier::activated, this, [self, fd] {
        if (self)
            self->readFrom(fd);
    });
    Connection& ref = *connection;
    state_.connections[fd] = std::move(connection);
    armTimeout(ref);
}

void AgentSocketServer::armTimeout(Connection& connection) {
    using namespace detail_AgentSocketServer;
    if (connection.timeout)
        connection.timeout->cancel();
    Duration delay = kPlainIdle;
    if (connection.mcpGriff)
        delay = fromSeconds(std::max(connection.ruheFenster.value_or(0.0), kHeldIdleSeconds));
    QPointer<AgentSocketServer> self(this);
    const int fd = connection.fd;
    connection.timeout = Scheduler::current().after(MainQueue::instance(), delay, [self, fd] {
        if (!self || !self->state_.connections.contains(fd))
            return;
        ++self->state_.counters.connectionsTimedOut;
        self->closeConnection(fd);
    });
}

bool AgentSocketServer::passesRateLimit() {
    const quint64 now = quint64(Scheduler::current().clock().uptime().count());
    if (rateWindowStart_ != 0 && now - rateWindowStart_ < detail_AgentSocketServer::kRateWindowNs) {
        if (rateWindowCount_ >= kHookRateLimit) {
            ++state_.counters.framesDroppedByRate;
            return false;
        }
    } else {
        rateWindowStart_ = now;
        rateWindowCount_ = 0;
    }
    ++rateWindowCount_;
    return true;
}

void AgentSocketServer::readFrom(int fd) {
    auto it = state_.connections.find(fd);
    if (it == state_.connections.end())
        return;
    Connection& connection = *it->second;
    char buffer[kReadChunk];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        closeConnection(fd);
        return;
    }
    armTimeout(connection);
    // The reader bounds what stays pending after decoding to one incomplete frame, so a largest
    // valid frame that arrives together with the start of the next is not refused.
    auto frames = connection.reader.append(std::string_view(buffer, std::size_t(n)));
    if (!frames) {
        if (frames.error().kind == wire::AgentWireError::Case::oversizedPayload) {
            ++state_.counters.framesRejectedOversized;
            qCWarning(lcAgentSocket) << "Agent-Socket: Frame über der Größengrenze abgewiesen.";
        } else {
            ++state_.counters.framesRejectedMalformed;
            qCWarning(lcAgentSocket) << "Agent-Socket: ungültiger Rahmen abgewiesen.";
        }
        Q_EMIT frameRejected(AgentFrameRejection::malformed, std::nullopt);
        closeConnection(fd);
        return;
    }
    for (auto& frame : *frames) {
        // A callback may have closed this connection (a reply or close from within it).
        auto current = state_.connections.find(fd);
        if (current == state_.connections.end() || current->second.get() != &connection)
            return;
        if (!wire::agentTokensGleich(frame.token, token_)) {
            ++state_.counters.framesRejectedToken;
            std::optional<QString> adapter;
            if (auto name = wire::AgentWireFrame::hookAdapter(frame.type))
                adapter = QString::fromLatin1(name->data(), qsizetype(name->size()));
            Q_EMIT frameRejected(AgentFrameRejection::token, adapter);
            qCWarning(lcAgentSocket) << "Agent-Socket: Frame ohne gültiges Token abgewiesen.";
            closeConnection(fd);
            return;
        }
        const auto unexpected = [&] {
            ++state_.counters.framesRejectedUnexpectedType;
            closeConnection(fd);
        };
        if (connection.mcpGriff && frame.type != wire::toRaw(wire::AgentFrameType::cancel)) {
            unexpected();
            return;
        }
        switch (frame.type) {
        case wire::toRaw(wire::AgentFrameType::claudeHook):
        case wire::toRaw(wire::AgentFrameType::codexHook):
        case wire::toRaw(wire::AgentFrameType::grokHook): {
            if (!passesRateLimit())
                break;
            ++state_.counters.framesAccepted;
            const auto name = *wire::AgentWireFrame::hookAdapter(frame.type);
            Q_EMIT hookPayload(wire::AgentHookEvent::lesen(frame.payload),
                               QString::fromLatin1(name.data(), qsizetype(name.size())));
            break;
        }
        case wire::toRaw(wire::AgentFrameType::request): {
            if (!isSignalConnected(QMetaMethod::fromSignal(&AgentSocketServer::mcpRequest))) {
                unexpected();
                return;
            }
            auto handle = std::shared_ptr<AgentMcpVerbindung>(new AgentMcpVerbindung(fd, QPointer(this)));
            connection.mcpGriff = handle;
            armTimeout(connection);
            ++state_.counters.framesAccepted;
            Q_EMIT mcpRequest(wire::AgentRequest::read(frame.payload), handle);
            break;
        }
        case wire::toRaw(wire::AgentFrameType::cancel):
            if (!isSignalConnected(QMetaMethod::fromSignal(&AgentSocketServer::mcpCancel))) {
                unexpected();
                return;
            }
            ++state_.counters.framesAccepted;
            Q_EMIT mcpCancel(wire::AgentCancel::read(frame.payload));
            break;
        default:
            unexpected();
            return;
        }
    }
}

void AgentSocketServer::closeConnection(int fd) {
    auto it = state_.connections.find(fd);
    if (it == state_.connections.end())
        return;
    std::unique_ptr<Connection> connection = std::move(it->second);
    state_.connections.erase(it);
    if (connection->timeout)
        connection->timeout->cancel();
    connection->reader.clear();
    std::vector<std::function<void(bool)>> unwritten;
    for (auto& out : connection->outbox) {
        out.deadline.cancel();
        if (out.done)
            unwritten.push_back(std::move(out.done));
    }
    connection->outbox.clear();
    if (auto handle = connection->mcpGriff) {
        std::unique_lock guard(handle->lock_);
        handle->abgerissen_ = true;
        if (!handle->abgeschlossen_ && handle->abrissHoerer_) {
            handle->abgeschlossen_ = true;
            auto hoerer = std::move(handle->abrissHoerer_);
            guard.unlock();
            hoerer->abgerissen();
        }
    }
    // The notifier may be the one whose signal is running right now: disable it and let the
    // event loop delete it.
    connection->source->setEnabled(false);
    connection->source.release()->deleteLater();
    if (connection->writeSource) {
        connection->writeSource->setEnabled(false);
        connection->writeSource.release()->deleteLater();
    }
    ::close(fd);
    for (auto& done : unwritten)
        done(false);
}

void AgentSocketServer::queueWrite(Connection& connection, Outgoing reply) {
    const int fd = connection.fd;
    const quint64 sequence = ++writeSequence_;
    QPointer<AgentSocketServer> self(this);
    // Each reply must be out within the deadline of its own; a peer that does not read loses
    // the connection, and the main thread never waits for it.
    Cancellable deadline = Scheduler::current().after(
        MainQueue::instance(), detail_AgentSocketServer::kWriteDeadline, [self, fd, sequence] {
            if (!self)
                return;
            auto it = self->state_.connections.find(fd);
            if (it == self->state_.connections.end())
                return;
            for (const auto& out : it->second->outbox)
                if (out.sequence == sequence) {
                    self->closeConnection(fd);
                    return;
                }
        });
    reply.sent = 0;
    reply.deadline = std::move(deadline);
    reply.sequence = sequence;
    connection.outbox.push_back(std::move(reply));
    flushWrites(fd);
}

void AgentSocketServer::flushWrites(int fd) {
    for (;;) {
        auto it = state_.connections.find(fd);
        if (it == state_.connections.end())
            return;
        Connection& connection = *it->second;
        if (connection.outbox.empty()) {
            if (connection.writeSource)
                connection.writeSource->setEnabled(false);
            return;
        }
        auto& out = connection.outbox.front();
        while (out.sent < out.bytes.size()) {
            // MSG_NOSIGNAL: a peer that hung up cannot raise SIGPIPE.
            const ssize_t n = ::send(fd, out.bytes.data() + out.sent, out.bytes.size() - out.sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                out.sent += std::size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!connection.writeSource) {
                    connection.writeSource =
                        std::make_unique<QSocketNotifier>(qintptr(fd), QSocketNotifier::Write);
                    QPointer<AgentSocketServer> self(this);
                    QObject::connect(connection.writeSource.get(), &QSocketNotifier::activated, this,
                                     [self, fd] {
                                         if (self)
                                             self->flushWrites(fd);
                                     });
                }
                connection.writeSource->setEnabled(true);
                return;
            }
            closeConnection(fd);
            return;
        }
        out.deadline.cancel();
        const bool closeAfter = out.closeAfter;
        auto done = std::move(out.done);
        connection.outbox.pop_front();
        if (closeAfter)
            closeConnection(fd);
        if (done)
            done(true);
        if (closeAfter)
            return;
    }
}

AgentSocketServer::Connection* AgentSocketServer::connectionHolding(const AgentMcpVerbindung* handle) {
    auto it = state_.connections.find(handle->fd_);
    if (it == state_.connections.end() || it->second->mcpGriff.get() != handle)
        return nullptr;
    return it->second.get();
}

void AgentSocketServer::finalReply(const std::shared_ptr<AgentMcpVerbindung>& handle,
                                   const wire::AgentReply& body, Outgoing reply) {
    const auto done = [&reply](bool ok) {
        if (reply.done)
            reply.done(ok);
    };
    Connection* connection = connectionHolding(handle.get());
    if (!connection)
        return done(false);
    {
        std::lock_guard guard(handle->lock_);
        if (handle->abgeschlossen_)
            return done(false);
        handle->abgeschlossen_ = true;
    }
    const int fd = connection->fd;
    // A reply that cannot be written as JSON, or is too large for a frame, is never sent.
    std::optional<std::string> frame;
    if (const std::optional<std::string> payload = body.write())
        if (auto framed =
                wire::AgentWireFrame::kodieren(wire::toRaw(wire::AgentFrameType::reply), token_, *payload))
            frame = std::move(*framed);
    if (!frame) {
        closeConnection(fd);
        return done(false);
    }
    reply.bytes = std::move(*frame);
    queueWrite(*connection, std::move(reply));
}

void AgentSocketServer::zwischenantwort(const std::shared_ptr<AgentMcpVerbindung>& handle,
                                        const wire::AgentReply& reply, int seconds) {
    if (!handle)
        return;
    const std::optional<std::string> payload = reply.write();
    if (!payload)
        return;
    QPointer<AgentSocketServer> self(this);
    MainQueue::instance().async([self, handle, payload = *payload, seconds] {
        if (!self)
            return;
        Connection* connection = self->connectionHolding(handle.get());
        if (!connection)
            return;
        {
            std::lock_guard guard(handle->lock_);
            if (handle->abgeschlossen_)
                return;
        }
        auto frame =
            wire::AgentWireFrame::kodieren(wire::toRaw(wire::AgentFrameType::reply), self->token_, payload);
        if (!frame)
            return;
        connection->ruheFenster = double(seconds) + detail_AgentSocketServer::kInterimExtraSeconds;
        self->armTimeout(*connection);
        self->queueWrite(*connection, Outgoing{.bytes = std::move(*frame)});
    });
}

void AgentSocketServer::closeHandle(const std::shared_ptr<AgentMcpVerbindung>& handle) {
    if (Connection* connection = connectionHolding(handle.get()))
        closeConnection(connection->fd);
}

} // namespace zv
