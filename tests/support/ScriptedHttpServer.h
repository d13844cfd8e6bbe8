#pragma once
// A tiny loopback HTTP/1.1 server for client tests: records every request and answers from a
// script. A reply may be held back (never answered) to exercise client time-outs.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace zv::test {

struct HttpRequest {
    QByteArray method;
    QString path;
    QList<std::pair<QString, QString>> query; // decoded, in order
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QString queryValue(const QString& name) const;
    std::optional<QByteArray> header(QByteArrayView name) const; // case-insensitive
    QByteArray route() const;                                    // "r" or "r/action"
};

struct HttpReply {
    int status = 200;
    QByteArray body;
    bool hold = false; // never answer
    QByteArray contentType = "application/json";

    static HttpReply json(int status, const QByteArray& body) { return {status, body}; }
    static HttpReply held() { return {0, {}, true}; }
};

class ScriptedHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    ScriptedHttpServer();
    ~ScriptedHttpServer();

    // "http://127.0.0.1:<port>/api/v1/router.php"
    QString routerURL() const;
    QString baseURL() const; // "http://127.0.0.1:<port>"

    // Answers for one route ("usage", "auth/handoff", or a plain path such as "/announcements/x.json").
    void on(const QByteArray& route, Handler handler);
    void on(const QByteArray& route, HttpReply reply) {
        on(route, [reply](const HttpRequest&) { return reply; });
    }

    // Answers every request held so far with `reply`.
    void answerHeld(const HttpReply& reply);
    const QList<HttpRequest>& requests() const;
    int count(const QByteArray& route) const;
    // Pumps real I/O until `n` requests have arrived in total.
    bool waitForRequests(int n);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zv::test

#include "support/TestEnvironment.h"

namespace zv::test {

// Starts an asynchronous call that reports through a one-argument callback and pumps real I/O
// until it has reported: awaitCall<APIResult<X>>([&](auto done) { client.fetch(..., done); }).
template <class R, class Start> R awaitCall(Start start) {
    auto box = std::make_shared<std::optional<R>>();
    start([box](R value) { *box = std::move(value); });
    scheduler().pumpUntil([box] { return box->has_value(); });
    return box->value();
}

} // namespace zv::test
