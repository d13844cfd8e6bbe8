#include "rescue/RouterPost.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/ReplyTimeouts.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace zv {

namespace detail_RouterPost {

struct Transfer {
    QPointer<QNetworkReply> reply;
    bool timedOut = false;
    bool cancelled = false;
    bool ended = false;
    std::function<void(RouterPostResult)> done;

    void finish(RouterPostResult result) {
        if (ended)
            return;
        ended = true;
        auto callback = std::move(done);
        MainQueue::instance().post([callback, result = std::move(result)] { callback(result); });
    }
    void abort(bool byTimeout) {
        if (ended)
            return;
        timedOut = timedOut || byTimeout;
        cancelled = cancelled || !byTimeout;
        if (reply)
            reply->abort(); // its finished handler reports
    }
};

} // namespace detail_RouterPost

bool isAllowedTokenTransport(const QUrl& url) {
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

RouterPostHandle postToRouter(QNetworkAccessManager& network, const RouterPost& post,
                              std::function<void(RouterPostResult)> done) {
    using detail_RouterPost::Transfer;
    auto transfer = std::make_shared<Transfer>();
    transfer->done = std::move(done);

    QUrl url(post.routerURL, QUrl::StrictMode);
    if (!isAllowedTokenTransport(url)) {
        transfer->finish(std::unexpected(
            RouterPostError{RouterPostError::Kind::Unsendable, QStringLiteral("URL nicht zulässig")}));
        return {};
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("r"), post.resource);
    query.addQueryItem(QStringLiteral("action"), post.action);
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer " + post.token.toUtf8());
    request.setRawHeader("X-App-Version", AppCompatibilityGate::currentAppVersion().toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    setBackstopTimeout(request, post.idleTimeout);

    const double sentAt = toSeconds(Scheduler::current().clock().uptime());
    QNetworkReply* reply = network.post(request, post.body);
    transfer->reply = reply;
    limitReply(reply, {.total = post.totalTimeout, .idle = post.idleTimeout},
               [weak = std::weak_ptr<Transfer>(transfer)] {
                   if (auto t = weak.lock())
                       t->abort(true);
               });
    const QString resource = post.resource;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, transfer, resource, sentAt] {
        reply->deleteLater();
        if (transfer->cancelled && !transfer->timedOut)
            return transfer->finish(std::unexpected(RouterPostError{RouterPostError::Kind::Cancelled, {}}));
        if (transferFailed(*reply) || transfer->timedOut) {
            const QString why =
                transfer->timedOut ? QStringLiteral("Zeitüberschreitung") : reply->errorString();
            return transfer->finish(std::unexpected(RouterPostError{RouterPostError::Kind::Transport, why}));
        }
        RouterAnswer answer{answeredStatus(*reply), reply->readAll()};
        if (AppCompatibilityGate* gate = AppCompatibilityGate::shared())
            gate->observe(resource, answer.status, answer.body, sentAt);
        transfer->finish(std::move(answer));
    });
    return RouterPostHandle(transfer);
}

void RouterPostHandle::cancel() const {
    if (auto t = transfer_.lock())
        t->abort(false);
}

} // namespace zv
