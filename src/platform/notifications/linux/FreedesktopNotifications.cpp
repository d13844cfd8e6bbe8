#include "platform/notifications/linux/FreedesktopNotifications.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <chrono>
#include <memory>

namespace zv {

namespace detail_FreedesktopNotifications {

constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
// Every bus call is bounded; Qt's own time-out is a backstop twice as long.
constexpr Duration kCallTimeout = std::chrono::seconds(5);
constexpr int kQtTimeoutMs = 10000;

// Runs `reply` once with the call's answer, or with an invalid message after the time-out.
void callBounded(const QDBusConnection& bus, const QDBusMessage& message, QObject* context,
                 std::function<void(const QDBusMessage&)> reply) {
    auto once = std::make_shared<std::function<void(const QDBusMessage&)>>(std::move(reply));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kQtTimeoutMs), context);
    const Cancellable timeout = Scheduler::current().after(
        MainQueue::instance(), kCallTimeout, [once, w = QPointer<QDBusPendingCallWatcher>(watcher)] {
            if (auto fn = std::exchange(*once, nullptr))
                fn(QDBusMessage());
            if (w)
                w->deleteLater();
        });
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [once, timeout](QDBusPendingCallWatcher* w) {
                         timeout.cancel();
                         const QDBusMessage answer = w->reply();
                         w->deleteLater();
                         if (auto fn = std::exchange(*once, nullptr))
                             fn(answer);
                     });
}

} // namespace detail_FreedesktopNotifications

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus) : bus_(std::move(bus)) {
    using namespace detail_FreedesktopNotifications;
    if (!bus_.isConnected())
        return;
    // Subscribed by the service's name: the bus and Qt deliver only what its owner sends.
    bus_.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                 QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    bus_.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                 QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

FreedesktopNotifications::~FreedesktopNotifications() = default;

QString FreedesktopNotifications::bodyText(const NotificationRequest& request) {
    QStringList lines;
    if (!request.subtitle.isEmpty())
        lines << request.subtitle.toHtmlEscaped();
    if (!request.body.isEmpty())
        lines << request.body.toHtmlEscaped();
    return lines.join(QLatin1Char('\n'));
}

void FreedesktopNotifications::hasOwner(GrantDone done) {
    using namespace detail_FreedesktopNotifications;
    if (!bus_.isConnected()) {
        MainQueue::instance().async([done = std::move(done)] { done(false); });
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    m << QString::fromLatin1(kService);
    callBounded(bus_, m, this, [done = std::move(done)](const QDBusMessage& answer) {
        const bool owned = answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty() &&
                           answer.arguments().first().toBool();
        done(owned);
    });
}

void FreedesktopNotifications::authorizationStatus(StatusDone done) {
    hasOwner([done = std::move(done)](bool owned) {
        done(owned ? NotificationAuthorization::authorized : NotificationAuthorization::denied);
    });
}

void FreedesktopNotifications::requestAuthorization(GrantDone done) {
    hasOwner([done = std::move(done)](bool owned) {
        if (done)
            done(owned);
    });
}

void FreedesktopNotifications::add(const NotificationRequest& request, AddDone done) {
    using namespace detail_FreedesktopNotifications;
    auto finish = [done = std::move(done)](bool ok) {
        if (done)
            done(ok);
    };
    if (!bus_.isConnected()) {
        MainQueue::instance().async([finish] { finish(false); });
        return;
    }
    // Kept off the screen: the server is not asked, and the request counts as added.
    if (!presents(request)) {
        MainQueue::instance().async([finish] { finish(true); });
        return;
    }
    const QString identifier = request.identifier;
    // A repeated identifier replaces the earlier notification, as the identifier is ours.
    uint replaces = 0;
    if (auto it = posted_.find(identifier); it != posted_.end())
        replaces = it->serverID;
    QVariantMap hints;
    if (!request.category.isEmpty())
        hints.insert(QStringLiteral("x-zelvan-category"), request.category);
    if (!request.sound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    QDBusMessage m =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    m << QStringLiteral("ZelvanVoice") << replaces << QString() << request.title << bodyText(request)
      << QStringList{QStringLiteral("default"), tr("Öffnen")} << hints << int(-1);
    const quint64 post = ++nextPost_;
    pending_.insert(identifier, post);
    cancelled_.remove(identifier);
    callBounded(bus_, m, this,
                [self = QPointer<FreedesktopNotifications>(this), identifier, post,
                 userInfo = request.userInfo, finish](const QDBusMessage& answer) {
                    if (!self)
                        return finish(false);
                    const bool current = self->pending_.value(identifier) == post;
                    if (current)
                        self->pending_.remove(identifier);
                    const bool ok = answer.type() == QDBusMessage::ReplyMessage &&
                                    !answer.arguments().isEmpty() && answer.arguments().first().toUInt() != 0;
                    if (!ok)
                        return finish(false);
                    const uint serverID = answer.arguments().first().toUInt();
                    if (current && self->cancelled_.take(identifier)) {
                        self->close(serverID);
                        return finish(true);
                    }
                    self->posted_.insert(identifier, Posted{serverID, answer.service(), userInfo});
                    finish(true);
                });
}

void FreedesktopNotifications::close(uint serverID) {
    using namespace detail_FreedesktopNotifications;
    QDBusMessage m =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("CloseNotification"));
    m << serverID;
    bus_.call(m, QDBus::NoBlock);
}

void FreedesktopNotifications::removePending(const QStringList& identifiers) {
    for (const QString& id : identifiers)
        if (pending_.contains(id))
            cancelled_.insert(id, true);
}

void FreedesktopNotifications::removeDelivered(const QStringList& identifiers) {
    for (const QString& id : identifiers) {
        auto it = posted_.find(id);
        if (it == posted_.end())
            continue;
        close(it->serverID);
        posted_.erase(it);
    }
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString&) {
    const QString sender = calledFromDBus() ? message().service() : QString();
    for (auto it = posted_.cbegin(); it != posted_.cend(); ++it) {
        if (it->serverID != id)
            continue;
        if (it->sender.isEmpty() || it->sender != sender)
            return;
        const QString identifier = it.key();
        const QVariantMap userInfo = it->userInfo;
        Q_EMIT clicked(identifier, userInfo);
        return;
    }
}

void FreedesktopNotifications::onClosed(uint id, uint) {
    const QString sender = calledFromDBus() ? message().service() : QString();
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (it->serverID == id && it->sender == sender) {
            posted_.erase(it);
            return;
        }
    }
}

} // namespace zv
