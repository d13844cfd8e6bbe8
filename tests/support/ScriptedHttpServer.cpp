#include "support/ScriptedHttpServer.h"

#include "support/TestEnvironment.h"

#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace zv::test {

struct ScriptedHttpServer::Impl {
    QTcpServer server;
    QMap<QByteArray, Handler> handlers;
    QList<HttpRequest> requests;
    QList<QPointer<QTcpSocket>> held;

    void onData(QTcpSocket* socket) {
        QByteArray buffer = socket->property("zvBuffer").toByteArray() + socket->readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                break;
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            HttpRequest request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            const QUrl url(QString::fromLatin1(first.value(1)));
            request.path = url.path();
            for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
                request.query.append({item.first, item.second});
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            if (buffer.size() < headEnd + 4 + length)
                break;
            request.body = buffer.mid(headEnd + 4, length);
            buffer.remove(0, headEnd + 4 + length);
            respond(socket, request);
        }
        socket->setProperty("zvBuffer", buffer);
    }

    void respond(QTcpSocket* socket, const HttpRequest& request) {
        requests.append(request);
        const QByteArray route = request.route();
        HttpReply reply{404, "{}"};
        if (auto it = handlers.find(route); it != handlers.end())
            reply = it.value()(request);
        else if (auto p = handlers.find(request.path.toUtf8()); p != handlers.end())
            reply = p.value()(request);
        if (reply.hold) {
            held.append(socket);
            return;
        }
        write(socket, reply);
    }

    static void write(QTcpSocket* socket, const HttpReply& reply) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        if (!reply.body.isEmpty())
            out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.body;
        socket->write(out);
        socket->disconnectFromHost();
    }
};

QString HttpRequest::queryValue(const QString& name) const {
    for (const auto& [k, v] : query)
        if (k == name)
            return v;
    return {};
}

std::optional<QByteArray> HttpRequest::header(QByteArrayView name) const {
    for (const auto& [k, v] : headers)
        if (QByteArrayView(k).compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return std::nullopt;
}

QByteArray HttpRequest::route() const {
    const QString r = queryValue(QStringLiteral("r"));
    const QString action = queryValue(QStringLiteral("action"));
    return (action.isEmpty() ? r : r + QLatin1Char('/') + action).toUtf8();
}

ScriptedHttpServer::ScriptedHttpServer() : d(std::make_unique<Impl>()) {
    d->server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&d->server, &QTcpServer::newConnection, &d->server, [this] {
        while (QTcpSocket* socket = d->server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { d->onData(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

ScriptedHttpServer::~ScriptedHttpServer() = default;

QString ScriptedHttpServer::baseURL() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(d->server.serverPort());
}
QString ScriptedHttpServer::routerURL() const {
    return baseURL() + QStringLiteral("/api/v1/router.php");
}

void ScriptedHttpServer::on(const QByteArray& route, Handler handler) {
    d->handlers.insert(route, std::move(handler));
}

void ScriptedHttpServer::answerHeld(const HttpReply& reply) {
    const auto sockets = std::exchange(d->held, {});
    for (const auto& socket : sockets)
        if (socket)
            Impl::write(socket, reply);
}

const QList<HttpRequest>& ScriptedHttpServer::requests() const {
    return d->requests;
}

int ScriptedHttpServer::count(const QByteArray& route) const {
    int n = 0;
    for (const auto& r : d->requests)
        if (r.route() == route || r.path.toUtf8() == route)
            ++n;
    return n;
}

bool ScriptedHttpServer::waitForRequests(int n) {
    return scheduler().pumpUntil([this, n] { return d->requests.size() >= n; });
}

} // namespace zv::test
