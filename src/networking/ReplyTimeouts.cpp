#include "networking/ReplyTimeouts.h"

#include "foundation/Cancellable.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace zv {

namespace detail_ReplyTimeouts {

// Lives as long as the reply's connections hold it; the timers reach it weakly.
struct Limits {
    QPointer<QNetworkReply> reply;
    std::function<void()> expired;
    Cancellable total;
    Cancellable idle;
    Duration idleTimeout{};
    bool finished = false;

    static void expire(const std::weak_ptr<Limits>& weak) {
        if (auto limits = weak.lock(); limits && limits->reply && !limits->finished)
            limits->expired();
    }
    void armIdle(const std::shared_ptr<Limits>& self) {
        idle.cancel();
        idle = Scheduler::current().after(MainQueue::instance(), idleTimeout,
                                          [weak = std::weak_ptr<Limits>(self)] { expire(weak); });
    }
};

} // namespace detail_ReplyTimeouts

void setBackstopTimeout(QNetworkRequest& request, Duration timeout) {
    request.setTransferTimeout(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(timeout * 2).count()));
}

void limitReply(QNetworkReply* reply, const ReplyTimeouts& timeouts, std::function<void()> expired) {
    using detail_ReplyTimeouts::Limits;
    auto limits = std::make_shared<Limits>();
    limits->reply = reply;
    limits->expired = expired ? std::move(expired) : [guard = QPointer<QNetworkReply>(reply)] {
        if (guard)
            guard->abort();
    };
    if (timeouts.total)
        limits->total =
            Scheduler::current().after(MainQueue::instance(), *timeouts.total,
                                       [weak = std::weak_ptr<Limits>(limits)] { Limits::expire(weak); });
    if (timeouts.idle) {
        limits->idleTimeout = *timeouts.idle;
        limits->armIdle(limits);
        const auto progressed = [limits](qint64, qint64) {
            if (!limits->finished)
                limits->armIdle(limits);
        };
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progressed);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progressed);
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [limits] {
        limits->finished = true;
        limits->total.cancel();
        limits->idle.cancel();
    });
}

bool transferFailed(const QNetworkReply& reply) {
    const auto error = reply.error();
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

int answeredStatus(const QNetworkReply& reply) {
    return transferFailed(reply) ? 0 : reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace zv
