#include "rescue/RouterPost.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "networking/AppCompatibilityGate.h"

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
    Cancellable idle;
    Cancellable total;
    Duration idleTimeout{};
    bool timedOut = false;
    bool cancelled = false;
    bool ended = false;
    std::function<void(RouterPostResult)> done;

    void finish(RouterPostResult result) {
        if (ended)
            return;
        ended = true;
        idle.cancel();
        total.cancel();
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
    void armIdle(const std::shared_ptr<Transfer>& self) {
        idle.cancel();
        std::weak_ptr<Transfer> weak = self;
        idle = Scheduler::current().after(MainQueue::instance(), idleTimeout, [weak] {
            if (auto t = weak.lock())
                t->abort(true);
        });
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
    transfer->idleTimeout = post.idleTimeout;

    QUrl url(post.routerURL, QUrl::StrictMode);
    if (!isAllowedTokenTransport(url)) {
        transfer->finish(std::unexpected(
            RouterPostError{RouterPostError::Kind::Unsendable, QStringLiteral("URL nicht zulässig")}));
        return [] {};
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
    // Qt's own limit is only a backstop; the scheduler timers are the real time-outs.
    request.setTransferTimeout(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(post.idleTimeout * 2).count()));

    const double sentAt = toSeconds(Scheduler::current().clock().uptime());
    QNetworkReply* reply = network.post(request, post.body);
    transfer->reply = reply;
    transfer->armIdle(transfer);
    if (post.totalTimeout) {
        std::weak_ptr<Transfer> weak = transfer;
        transfer->total = Scheduler::current().after(MainQueue::instance(), *post.totalTimeout, [weak] {
            if (auto t = weak.lock())
                t->abort(true);
        });
    }
    auto progress = [weak = std::weak_ptr<Transfer>(transfer)](qint64, qint64) {
        if (auto t = weak.lock(); t && !t->ended)
            t->armIdle(t);
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progress);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    const QString resource = post.resource;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, transfer, resource, sentAt] {
        reply->deleteLater();
        const auto error = reply->error();
        if (transfer->cancelled && !transfer->timedOut)
            return transfer->finish(std::unexpected(RouterPostError{RouterPostError::Kind::Cancelled, {}}));
        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An aborted or broken transfer is no answer, even when its head had already arrived.
        const bool transferFailed =
            error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
        if (transferFailed || transfer->timedOut) {
            const QString why =
                transfer->timedOut ? QStringLiteral("Zeitüberschreitung") : reply->errorString();
            return transfer->finish(std::unexpected(RouterPostError{RouterPostError::Kind::Transport, why}));
        }
        RouterAnswer answer{statusAttr.isValid() ? statusAttr.toInt() : 0, reply->readAll()};
        if (AppCompatibilityGate* gate = AppCompatibilityGate::shared())
            gate->observe(resource, answer.status, answer.body, sentAt);
        transfer->finish(std::move(answer));
    });
    return [weak = std::weak_ptr<Transfer>(transfer)] {
        if (auto t = weak.lock())
            t->abort(false);
    };
}

} // namespace zv
