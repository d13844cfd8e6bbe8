#pragma once
// One POST to the service router for the rescue clients: the common headers and the bearer
// token, an idle and an optional total time-out as scheduler timers that abort the transfer,
// cancellation by the returned handle, and every answer shown to the compatibility gate before
// anyone reads it.

#include "base/Clock.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zv {

struct RouterPost {
    QString routerURL; // https, or http to this machine only
    QString resource;  // query item "r"
    QString action;    // query item "action"
    QByteArray body;   // JSON
    QString token;     // bearer token
    Duration idleTimeout{std::chrono::seconds(10)};
    std::optional<Duration> totalTimeout;
};

struct RouterAnswer {
    int status = 0; // 0 when the answer was not HTTP
    QByteArray body;
};

struct RouterPostError {
    enum class Kind { Unsendable, Transport, Cancelled };
    Kind kind = Kind::Transport;
    QString description; // for logs; never carries the token
};

using RouterPostResult = std::expected<RouterAnswer, RouterPostError>;
namespace detail_RouterPost {
struct Transfer;
}

// Cancels a post in flight (it reports Cancelled); safe after its end. Dropping it cancels nothing.
class RouterPostHandle {
public:
    RouterPostHandle() = default;
    explicit RouterPostHandle(std::weak_ptr<detail_RouterPost::Transfer> transfer)
        : transfer_(std::move(transfer)) {}
    void cancel() const;

private:
    std::weak_ptr<detail_RouterPost::Transfer> transfer_;
};

// Reports on the main queue exactly once, never inside this call. Main thread only.
RouterPostHandle postToRouter(QNetworkAccessManager& network, const RouterPost& post,
                              std::function<void(RouterPostResult)> done);

// Plain http only to a loopback host: a token never travels unencrypted.
bool isAllowedTokenTransport(const QUrl& url);

} // namespace zv
