#pragma once
// The development service on loopback for client tests: answers are scripted per route, every
// request is recorded, and real I/O is brought to rest by pumping.

#include "devservice/DevService.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <concepts>
#include <expected>
#include <memory>
#include <optional>
#include <utility>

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
    bool hold = false;                  // never answer
    std::chrono::milliseconds delay{0}; // answer after this much real time
    QString heldUntil;                  // answer once release(heldUntil) is called

    static HttpReply json(int status, const QByteArray& body) { return {status, body}; }
    static HttpReply held() { return {0, {}, true}; }
    static HttpReply delayed(int status, const QByteArray& body, std::chrono::milliseconds delay) {
        return {status, body, false, delay};
    }
    static HttpReply heldUntilReleased(int status, const QByteArray& body, const QString& name) {
        return {status, body, false, {}, name};
    }
};

// A copy of the recorded requests. Reading an element of a temporary list hands out a copy, so
// `const auto& r = server.requests().last();` cannot be left pointing into a list already gone;
// reading past the end fails the test instead of reading garbage.
class RequestList {
public:
    RequestList() = default;
    explicit RequestList(QList<HttpRequest> items) : items_(std::move(items)) {}

    qsizetype size() const { return items_.size(); }
    bool isEmpty() const { return items_.isEmpty(); }

    const HttpRequest& operator[](qsizetype i) const& { return at(i); }
    HttpRequest operator[](qsizetype i) && { return at(i); }
    const HttpRequest& last() const& { return at(items_.size() - 1); }
    HttpRequest last() && { return at(items_.size() - 1); }

    // Iterating a temporary is fine in a range-for, which keeps the list alive; holding its
    // iterators is not.
    QList<HttpRequest>::const_iterator begin() const& { return items_.begin(); }
    QList<HttpRequest>::const_iterator end() const& { return items_.end(); }
    void begin() && = delete;
    void end() && = delete;

private:
    const HttpRequest& at(qsizetype i) const;
    QList<HttpRequest> items_;
};

class ServiceFixture {
public:
    ServiceFixture();

    QString routerURL() const;
    QString baseURL() const; // "http://127.0.0.1:<port>"

    // The standing answer of a route ("usage", "auth/handoff") or of a path ("/announcements/x.json").
    void on(const QByteArray& route, const HttpReply& reply);
    // One answer for the next request of a router route, ahead of its standing answer.
    void queue(const QByteArray& route, const HttpReply& reply);

    // Sends the answers held under `name` (and answers at once such requests still to come).
    void release(const QString& name) { service_.release(name); }

    RequestList requests() const;
    // The latest request, a copy; an empty request (and a test failure) when none arrived.
    HttpRequest lastRequest() const { return requests().last(); }
    int count(const QByteArray& route) const;
    // Pumps real I/O until `n` requests have arrived in total.
    bool waitForRequests(int n);
    // Sends a request of its own and pumps until the service has answered it: what a client sent
    // before has arrived by then. The way to check that nothing was sent. Not among requests().
    bool roundTrip();

    dev::DevService& service() { return service_; }

private:
    dev::DevService service_;
};

// A small valid announcement card as the service sends it.
QJsonObject announcementCardJson(const QString& id);

// Starts an asynchronous call that reports through a one-argument callback and pumps real I/O
// until it has reported: awaitCall<APIResult<X>>([&](auto done) { client.fetch(..., done); }).
// A call that never reports fails the test and reads as an error (an empty value where the
// result type has no error case).
template <class R, class Start>
requires(std::constructible_from<R, std::unexpect_t> || std::default_initializable<R>) R
    awaitCall(Start start) {
    auto box = std::make_shared<std::optional<R>>();
    start([box](R value) { *box = std::move(value); });
    if (!scheduler().pumpUntil([box] { return box->has_value(); })) {
        ADD_FAILURE() << "the call did not report within the real-time limit";
        if constexpr (std::constructible_from<R, std::unexpect_t>)
            return R(std::unexpect);
        else
            return R{};
    }
    return std::move(**box);
}

} // namespace zv::test
