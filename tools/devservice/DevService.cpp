#include "devservice/DevService.h"
#include "devservice/DictionaryRoutes.h"
#include "devservice/RescueRoutes.h"
#include "devservice/SignInRoutes.h"
#include "devservice/TextModuleRoutes.h"

#include "devservice/UplinkDecoder.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace zv::dev {

namespace detail_DevService {

QString routerKey(const QString& resource, const QString& action) {
    return QStringLiteral("r=%1&action=%2").arg(resource, action);
}

struct StreamRule {
    enum class Trigger { Connect, NthMessage, TextContains };
    Trigger trigger;
    int n = 0;
    QString contains;
    StreamReply reply;
};

// Per HTTP connection: the head of a request whose body is still arriving, and whether an
// answer is outstanding (requests on a keep-alive connection are answered one after another).
struct HttpConnection {
    std::optional<RequestHead> head;
    bool busy = false;
};

} // namespace detail_DevService

struct DevService::State {
    mutable std::mutex mutex;
    // Key: routerKey() for router routes, the path for others.
    std::map<QString, std::deque<Response>> queued;
    std::map<QString, Response> defaults;
    std::map<QString, Handler> handlers;
    std::vector<RecordedRequest> requests;
    std::set<QString> released; // names of held answers that go out at once

    std::vector<detail_DevService::StreamRule> streamRules;
    std::deque<Response> streamRefusals;
    std::deque<std::chrono::milliseconds> streamDelays;
    std::vector<StreamConnection> streams;

    Response take(const QString& key, const RecordedRequest& request, Response fallback) {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            if (auto it = queued.find(key); it != queued.end() && !it->second.empty()) {
                Response r = std::move(it->second.front());
                it->second.pop_front();
                return r;
            }
            if (auto it = defaults.find(key); it != defaults.end())
                return it->second;
            if (auto it = handlers.find(key); it != handlers.end())
                handler = it->second;
        }
        // Outside the lock: a handler may keep state of its own.
        return handler ? handler(request) : fallback;
    }
};

// Everything that touches sockets; lives on the service thread. Its QObjects have no parent so
// that they can be moved to the thread and back.
class DevService::Server {
public:
    explicit Server(std::shared_ptr<State> state)
        : state_(std::move(state)),
          websockets_(QStringLiteral("zv-devservice"), QWebSocketServer::NonSecureMode) {
        QObject::connect(&tcp_, &QTcpServer::newConnection, &tcp_, [this] { acceptConnections(); });
        QObject::connect(&websockets_, &QWebSocketServer::newConnection, &websockets_,
                         [this] { acceptStreams(); });
    }

    QObject* context() { return &tcp_; }

    void moveToThread(QThread* thread) {
        tcp_.moveToThread(thread);
        websockets_.moveToThread(thread);
    }

    bool listen(quint16 port) { return tcp_.listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return tcp_.serverPort(); }

    // Runs on the service thread; afterwards the thread can end without leaving sockets behind.
    void shutdown(QThread* returnTo) {
        tcp_.close();
        for (auto& [socket, connection] : http_) {
            QObject::disconnect(socket, nullptr, &tcp_, nullptr);
            socket->abort();
            delete socket;
        }
        http_.clear();
        held_.clear();
        for (auto& [id, socket] : streams_) {
            QObject::disconnect(socket, nullptr, &websockets_, nullptr);
            socket->abort();
            delete socket;
        }
        streams_.clear();
        for (auto& [port, pending] : pendingStreams_)
            delete pending.socket.data();
        pendingStreams_.clear();
        websockets_.close();
        // Sockets already closed are waiting for deferred deletion on this thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        moveToThread(returnTo);
    }

    void release(const QString& name) {
        {
            std::lock_guard lock(state_->mutex);
            state_->released.insert(name);
        }
        auto held = held_.find(name);
        if (held == held_.end())
            return;
        const auto answers = std::move(held->second);
        held_.erase(held);
        for (const auto& answer : answers) {
            if (!answer.socket)
                continue;
            deliver(answer.socket, answer.response, answer.keepAlive);
            process(answer.socket);
        }
    }

    void sendToStream(int id, const WsMessage& message) {
        if (QWebSocket* socket = openStream(id))
            send(socket, message);
    }

    void closeStream(int id, const StreamClose& close) {
        if (QWebSocket* socket = openStream(id))
            closeSocket(id, socket, close);
    }

private:
    void acceptConnections() {
        while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
            http_[socket] = {};
            QObject::connect(socket, &QTcpSocket::readyRead, &tcp_, [this, socket] { process(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, &tcp_, [this, socket] {
                http_.erase(socket);
                socket->deleteLater();
            });
        }
    }

    // Reads as many complete requests as the socket holds. Bytes are only peeked until a whole
    // request is there, so that a WebSocket handshake can be handed on unread. The connection is
    // looked up afresh on every round: answering may close and forget it.
    void process(QTcpSocket* socket) {
        for (;;) {
            auto found = http_.find(socket);
            if (found == http_.end() || found->second.busy ||
                socket->state() != QAbstractSocket::ConnectedState)
                return;
            detail_DevService::HttpConnection& connection = found->second;
            if (!connection.head) {
                const QByteArray peeked = socket->peek(std::min(socket->bytesAvailable(), kMaxHeadBytes + 4));
                auto head = parseRequestHead(peeked);
                if (!head) {
                    switch (head.error()) {
                    case HeadError::Incomplete:
                        return;
                    case HeadError::Malformed:
                        return refuse(socket, 400);
                    case HeadError::TooLarge:
                        return refuse(socket, 413);
                    case HeadError::ChunkedBody:
                        return refuse(socket, 501);
                    }
                }
                if (head->upgradeToWebSocket && head->path == kStreamPath)
                    return handOverStream(socket, *head);
                connection.head = std::move(*head);
            }
            const qsizetype total = connection.head->headLength + connection.head->contentLength;
            if (socket->bytesAvailable() < total)
                return;
            const QByteArray raw = socket->read(total);
            RequestHead head = std::move(*connection.head);
            connection.head.reset();
            connection.busy = true;
            RecordedRequest request{head.method,
                                    head.path,
                                    head.query,
                                    head.headers,
                                    raw.sliced(head.headLength),
                                    std::chrono::steady_clock::now()};
            const Response response = responseFor(request);
            {
                std::lock_guard lock(state_->mutex);
                state_->requests.push_back(std::move(request));
            }
            answer(socket, response, head.keepAlive);
        }
    }

    Response responseFor(const RecordedRequest& request) const {
        if (request.path == kRouterPath) {
            const QString resource = request.resource();
            if (resource.isEmpty())
                return notFound();
            return state_->take(detail_DevService::routerKey(resource, request.action()), request,
                                Response{.body = R"({"success":true})"});
        }
        return state_->take(request.path, request, notFound());
    }

    static Response notFound() { return {.status = 404, .body = R"({"success":false,"error":"not_found"})"}; }

    void refuse(QTcpSocket* socket, int status) {
        http_[socket].busy = true;
        answer(socket, Response{.status = status}, false);
    }

    // Marks the connection busy until the answer is out; a delayed answer resumes reading
    // the requests that arrived meanwhile.
    void answer(QTcpSocket* socket, const Response& response, bool keepAlive) {
        http_[socket].busy = true;
        if (response.stall)
            return;
        if (!response.heldUntil.isEmpty()) {
            bool released = false;
            {
                std::lock_guard lock(state_->mutex);
                released = state_->released.contains(response.heldUntil);
            }
            if (!released) {
                held_[response.heldUntil].push_back({socket, response, keepAlive});
                return;
            }
        }
        if (response.delay.count() > 0) {
            QTimer::singleShot(response.delay, socket, [this, socket, response, keepAlive] {
                deliver(socket, response, keepAlive);
                process(socket);
            });
        } else {
            deliver(socket, response, keepAlive);
        }
    }

    void deliver(QTcpSocket* socket, const Response& response, bool keepAlive) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (response.closeWithoutAnswer)
            return socket->disconnectFromHost();
        if (!response.chunks.empty() || response.afterChunks != Response::AfterChunks::end)
            return deliverChunks(socket, response);
        socket->write(serializeResponse(response.status, response.headers, response.body, keepAlive));
        if (!keepAlive)
            return socket->disconnectFromHost();
        if (auto it = http_.find(socket); it != http_.end())
            it->second.busy = false;
    }

    // A streamed answer always closes its connection.
    void deliverChunks(QTcpSocket* socket, const Response& response) {
        // A cut answer promises more body than it sends (a length no reader can mistake for done);
        // the others use chunked transfer coding.
        const bool cut = response.afterChunks == Response::AfterChunks::cut;
        qsizetype total = 0;
        for (const QByteArray& chunk : response.chunks)
            total += chunk.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " \r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        head += cut ? "Content-Length: " + QByteArray::number(total + 100000) + "\r\n"
                    : QByteArray("Transfer-Encoding: chunked\r\n");
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        socket->flush();
        for (const QByteArray& chunk : response.chunks) {
            if (chunk.isEmpty())
                continue;
            socket->write(cut ? chunk : QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
            socket->flush();
        }
        switch (response.afterChunks) {
        case Response::AfterChunks::end:
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
            break;
        case Response::AfterChunks::cut:
            // Queued: the connection's bookkeeping runs on its disconnection, not inside this answer.
            QMetaObject::invokeMethod(
                socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
            break;
        case Response::AfterChunks::silence:
            break;
        }
    }

    // --- WebSocket ---

    void handOverStream(QTcpSocket* socket, const RequestHead& head) {
        int id = 0;
        std::optional<Response> refusal;
        {
            std::lock_guard lock(state_->mutex);
            id = int(state_->streams.size());
            state_->streams.push_back({head.path, head.query, head.headers});
            if (!state_->streamRefusals.empty()) {
                refusal = std::move(state_->streamRefusals.front());
                state_->streamRefusals.pop_front();
            }
        }
        if (refusal) {
            socket->read(head.headLength);
            return answer(socket, *refusal, false);
        }
        std::chrono::milliseconds delay{0};
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->streamDelays.empty()) {
                delay = state_->streamDelays.front();
                state_->streamDelays.pop_front();
            }
        }
        QObject::disconnect(socket, nullptr, &tcp_, nullptr);
        http_.erase(socket);
        pendingStreams_[socket->peerPort()] = {id, socket};
        // The WebSocket takes the socket over; it must not die with the listening server.
        socket->setParent(nullptr);
        if (delay.count() == 0)
            return websockets_.handleConnection(socket);
        QTimer::singleShot(delay, &websockets_, [this, socket = QPointer<QTcpSocket>(socket)] {
            if (socket)
                websockets_.handleConnection(socket);
        });
    }

    void acceptStreams() {
        while (QWebSocket* socket = websockets_.nextPendingConnection()) {
            auto pending = pendingStreams_.find(socket->peerPort());
            if (pending == pendingStreams_.end()) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            const int id = pending->second.id;
            pendingStreams_.erase(pending);
            streams_[id] = socket;
            {
                std::lock_guard lock(state_->mutex);
                state_->streams[std::size_t(id)].accepted = true;
                state_->streams[std::size_t(id)].open = true;
            }
            QObject::connect(socket, &QWebSocket::textMessageReceived, &websockets_,
                             [this, id](const QString& text) { received(id, WsMessage::text(text)); });
            QObject::connect(socket, &QWebSocket::binaryMessageReceived, &websockets_,
                             [this, id](const QByteArray& data) { received(id, WsMessage::bytes(data)); });
            QObject::connect(socket, &QWebSocket::disconnected, &websockets_, [this, id, socket] {
                {
                    std::lock_guard lock(state_->mutex);
                    StreamConnection& record = state_->streams[std::size_t(id)];
                    record.open = false;
                    if (!record.closedByService)
                        record.closedByClient = StreamClose{int(socket->closeCode()), socket->closeReason()};
                }
                streams_.erase(id);
                socket->deleteLater();
            });
            runRules(id, [](const detail_DevService::StreamRule& rule) {
                return rule.trigger == detail_DevService::StreamRule::Trigger::Connect;
            });
        }
    }

    void received(int id, const WsMessage& message) {
        int count = 0;
        {
            std::lock_guard lock(state_->mutex);
            StreamConnection& stream = state_->streams[std::size_t(id)];
            stream.received.push_back(message);
            count = int(stream.received.size());
            check(id, stream, message);
        }
        const QString text = message.binary ? QString() : message.toText();
        runRules(id, [&](const detail_DevService::StreamRule& rule) {
            using Trigger = detail_DevService::StreamRule::Trigger;
            return (rule.trigger == Trigger::NthMessage && rule.n == count) ||
                   (rule.trigger == Trigger::TextContains && !message.binary && text.contains(rule.contains));
        });
    }

    template <typename Matches> void runRules(int id, Matches matches) {
        std::vector<StreamReply> replies;
        {
            std::lock_guard lock(state_->mutex);
            for (const auto& rule : state_->streamRules)
                if (matches(rule))
                    replies.push_back(rule.reply);
        }
        for (const StreamReply& reply : replies) {
            QWebSocket* socket = openStream(id);
            if (!socket)
                return;
            for (const WsMessage& message : reply.messages)
                send(socket, message);
            if (reply.close)
                closeSocket(id, socket, *reply.close);
        }
    }

    // The service's reading of one message: configuration first, then audio, finalize last.
    void check(int id, StreamConnection& stream, const WsMessage& message) {
        if (stream.received.size() == 1) {
            const QJsonDocument document = QJsonDocument::fromJson(message.data);
            if (message.binary || !document.isObject())
                stream.faults.append(QStringLiteral("the first message is not the configuration"));
            else
                stream.configuration = message.data;
            return;
        }
        if (!message.binary) {
            const QJsonObject control = QJsonDocument::fromJson(message.data).object();
            if (control.value(u"type").toString() == u"finalize") {
                if (stream.finalized)
                    stream.faults.append(QStringLiteral("a second finalize"));
                stream.finalized = true;
                stream.finalizedAt = std::chrono::steady_clock::now();
            }
            return;
        }
        if (stream.finalized)
            stream.faults.append(QStringLiteral("audio after finalize"));
        ++stream.audioMessages;
        const bool opus =
            QJsonDocument::fromJson(stream.configuration).object().value(u"audioCodec").toString() == u"opus";
        if (!opus) {
            stream.audio.append(message.data);
            return;
        }
        auto& decoder = decoders_[id];
        if (!decoder)
            decoder = std::make_unique<UplinkDecoder>();
        const UplinkDecoder::Bundle bundle = decoder->decode(message.data);
        if (!bundle.fault.isEmpty())
            stream.faults.append(QStringLiteral("bundle %1: %2").arg(stream.audioMessages).arg(bundle.fault));
        stream.packetSamples.insert(stream.packetSamples.end(), bundle.packetSamples.begin(),
                                    bundle.packetSamples.end());
        stream.audio.append(bundle.pcm);
    }

    // The socket of connection `id` while it can still send: not yet closed by either side.
    QWebSocket* openStream(int id) const {
        auto it = streams_.find(id);
        return it != streams_.end() && it->second->state() == QAbstractSocket::ConnectedState ? it->second
                                                                                              : nullptr;
    }

    static void send(QWebSocket* socket, const WsMessage& message) {
        if (message.binary)
            socket->sendBinaryMessage(message.data);
        else
            socket->sendTextMessage(message.toText());
    }

    void closeSocket(int id, QWebSocket* socket, const StreamClose& close) {
        {
            std::lock_guard lock(state_->mutex);
            state_->streams[std::size_t(id)].closedByService = close;
        }
        socket->close(QWebSocketProtocol::CloseCode(close.code), close.reason);
        if (close.cut) {
            socket->flush();
            socket->abort();
        }
    }

    std::shared_ptr<State> state_;
    QTcpServer tcp_;
    QWebSocketServer websockets_;
    std::map<QTcpSocket*, detail_DevService::HttpConnection> http_;
    struct PendingStream {
        int id;
        QPointer<QTcpSocket> socket; // owned by the WebSocket server while it reads the handshake
    };
    std::map<quint16, PendingStream> pendingStreams_;        // by client port, until the handshake completes
    std::map<int, QWebSocket*> streams_;                     // until disconnected
    std::map<int, std::unique_ptr<UplinkDecoder>> decoders_; // per connection, on first audio
    struct HeldAnswer {
        QPointer<QTcpSocket> socket;
        Response response;
        bool keepAlive = false;
    };
    std::map<QString, std::vector<HeldAnswer>> held_; // by release name
};

DevService::DevService() : state_(std::make_shared<State>()) {
    state_->defaults[kEditOverridesPath] = Response{.body = R"({"overrides":[]})"};
    installRescueRoutes(*this);
    installSignInRoutes(*this);
    dictionaries_ = installDictionaryRoutes(*this);
    textModules_ = installTextModuleRoutes(*this);
}

DevService::~DevService() {
    stop();
}

bool DevService::start(quint16 port) {
    if (thread_)
        return true;
    auto server = std::make_unique<Server>(state_);
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("zv-devservice"));
    server->moveToThread(thread.get());
    thread->start();
    bool listening = false;
    quint16 bound = 0;
    QMetaObject::invokeMethod(
        server->context(),
        [&] {
            listening = server->listen(port);
            bound = server->port();
        },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        QThread* self = QThread::currentThread();
        QMetaObject::invokeMethod(
            server->context(), [&] { server->shutdown(self); }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        return false;
    }
    port_ = bound;
    server_ = server.release();
    thread_ = std::move(thread);
    return true;
}

void DevService::stop() {
    if (!thread_)
        return;
    QThread* self = QThread::currentThread();
    QMetaObject::invokeMethod(
        server_->context(), [this, self] { server_->shutdown(self); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    thread_.reset();
    delete server_;
    server_ = nullptr;
}

quint16 DevService::port() const {
    return port_;
}

QUrl DevService::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
}

QUrl DevService::routerUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(kRouterPath));
}

QUrl DevService::streamUrl() const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port_).arg(kStreamPath));
}

void DevService::script(const QString& resource, const QString& action, Response response) {
    std::lock_guard lock(state_->mutex);
    state_->queued[detail_DevService::routerKey(resource, action)].push_back(std::move(response));
}

void DevService::setDefault(const QString& resource, const QString& action, Response response) {
    std::lock_guard lock(state_->mutex);
    state_->defaults[detail_DevService::routerKey(resource, action)] = std::move(response);
}

void DevService::scriptPath(const QString& path, Response response) {
    std::lock_guard lock(state_->mutex);
    state_->queued[path].push_back(std::move(response));
}

void DevService::setPathDefault(const QString& path, Response response) {
    std::lock_guard lock(state_->mutex);
    state_->defaults[path] = std::move(response);
}

void DevService::setDefaultHandler(const QString& resource, const QString& action, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->handlers[detail_DevService::routerKey(resource, action)] = std::move(handler);
}

void DevService::setPathHandler(const QString& path, Handler handler) {
    std::lock_guard lock(state_->mutex);
    state_->handlers[path] = std::move(handler);
}

std::vector<RecordedRequest> DevService::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<RecordedRequest> DevService::requestsFor(const QString& resource, const QString& action) const {
    std::lock_guard lock(state_->mutex);
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : state_->requests)
        if (request.path == kRouterPath && request.resource() == resource && request.action() == action)
            found.push_back(request);
    return found;
}

void DevService::clearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->requests.clear();
}

void DevService::onStreamConnect(StreamReply reply) {
    std::lock_guard lock(state_->mutex);
    state_->streamRules.push_back({detail_DevService::StreamRule::Trigger::Connect, 0, {}, std::move(reply)});
}

void DevService::onStreamMessage(int n, StreamReply reply) {
    std::lock_guard lock(state_->mutex);
    state_->streamRules.push_back(
        {detail_DevService::StreamRule::Trigger::NthMessage, n, {}, std::move(reply)});
}

void DevService::onStreamText(const QString& contains, StreamReply reply) {
    std::lock_guard lock(state_->mutex);
    state_->streamRules.push_back(
        {detail_DevService::StreamRule::Trigger::TextContains, 0, contains, std::move(reply)});
}

void DevService::refuseStream(Response response) {
    std::lock_guard lock(state_->mutex);
    state_->streamRefusals.push_back(std::move(response));
}

void DevService::delayStream(std::chrono::milliseconds delay) {
    std::lock_guard lock(state_->mutex);
    state_->streamDelays.push_back(delay);
}

void DevService::clearStreamScript() {
    std::lock_guard lock(state_->mutex);
    state_->streamRules.clear();
    state_->streamRefusals.clear();
    state_->streamDelays.clear();
}

void DevService::release(const QString& name) {
    if (!server_)
        return;
    Server* server = server_;
    QMetaObject::invokeMethod(
        server->context(), [server, name] { server->release(name); }, Qt::BlockingQueuedConnection);
}

void DevService::sendToStream(int connection, WsMessage message) {
    if (!server_)
        return;
    Server* server = server_;
    QMetaObject::invokeMethod(
        server->context(), [server, connection, message] { server->sendToStream(connection, message); },
        Qt::QueuedConnection);
}

void DevService::closeStream(int connection, StreamClose close) {
    if (!server_)
        return;
    Server* server = server_;
    QMetaObject::invokeMethod(
        server->context(), [server, connection, close] { server->closeStream(connection, close); },
        Qt::QueuedConnection);
}

std::vector<StreamConnection> DevService::streamConnections() const {
    std::lock_guard lock(state_->mutex);
    return state_->streams;
}

} // namespace zv::dev
