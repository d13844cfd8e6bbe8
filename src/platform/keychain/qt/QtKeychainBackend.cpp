#include "platform/keychain/qt/QtKeychainBackend.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <qt6keychain/keychain.h>

#include <memory>

namespace zv {

namespace detail_QtKeychainBackend {

KeychainStatus statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return KeychainStatus::Success;
    case QKeychain::EntryNotFound:
        return KeychainStatus::ItemNotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return KeychainStatus::Unavailable;
    default:
        return KeychainStatus::Failure;
    }
}

// Starts `job` (which deletes itself once finished). Exactly one of `finished` (with the job) and
// `timedOut` (no answer within the time-out) runs, on the main queue.
void run(QKeychain::Job* job, std::function<void(QKeychain::Job&)> finished, std::function<void()> timedOut) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    auto answered = std::make_shared<bool>(false);
    const Cancellable timer =
        Scheduler::current().after(MainQueue::instance(), QtKeychainBackend::kTimeout, [answered, timedOut] {
            if (*answered)
                return;
            *answered = true;
            timedOut();
        });
    QObject::connect(job, &QKeychain::Job::finished, job, [answered, timer, finished](QKeychain::Job* j) {
        timer.cancel();
        if (*answered)
            return;
        *answered = true;
        finished(*j);
    });
    job->start();
}

// Answers whether the Secret Service's default collection is missing or locked; false when the
// service cannot tell within the time-out.
void defaultCollectionUnusable(std::function<void(bool)> done) {
    const QString service = QStringLiteral("org.freedesktop.secrets");
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done](bool unusable) {
        if (*answered)
            return;
        *answered = true;
        done(unusable);
    };
    const Cancellable timer = Scheduler::current().after(MainQueue::instance(), QtKeychainBackend::kTimeout,
                                                         [answer] { answer(false); });
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage readAlias = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    auto* aliasWatch = new QDBusPendingCallWatcher(bus.asyncCall(readAlias));
    QObject::connect(
        aliasWatch, &QDBusPendingCallWatcher::finished, aliasWatch,
        [service, bus, timer, answer](QDBusPendingCallWatcher* w) mutable {
            w->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> alias = *w;
            if (alias.isError()) {
                timer.cancel();
                return answer(false);
            }
            const QString path = alias.value().path();
            if (path.isEmpty() || path == QLatin1String("/")) {
                timer.cancel();
                return answer(true);
            }
            QDBusMessage get = QDBusMessage::createMethodCall(
                service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
            get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
            auto* lockedWatch = new QDBusPendingCallWatcher(bus.asyncCall(get));
            QObject::connect(lockedWatch, &QDBusPendingCallWatcher::finished, lockedWatch,
                             [timer, answer](QDBusPendingCallWatcher* l) {
                                 l->deleteLater();
                                 timer.cancel();
                                 const QDBusPendingReply<QDBusVariant> locked = *l;
                                 answer(!locked.isError() && locked.value().variant().toBool());
                             });
        });
}

void write(const QString& service, const QString& account, const QByteArray& data,
           Keychain::StatusDone done) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setBinaryData(data);
    run(
        job,
        [done](QKeychain::Job& j) {
            const KeychainStatus status = statusOf(j.error());
            if (status != KeychainStatus::Failure)
                return done(status);
            defaultCollectionUnusable([done](bool unusable) {
                done(unusable ? KeychainStatus::Unavailable : KeychainStatus::Failure);
            });
        },
        [done] { done(KeychainStatus::Unavailable); });
}

} // namespace detail_QtKeychainBackend

void QtKeychainBackend::find(const QString& service, const QString& account, DataDone done) {
    using namespace detail_QtKeychainBackend;
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    run(
        job,
        [done](QKeychain::Job& j) {
            if (j.error() != QKeychain::NoError)
                return done(std::unexpected(statusOf(j.error())));
            done(static_cast<QKeychain::ReadPasswordJob&>(j).binaryData());
        },
        [done] { done(std::unexpected(KeychainStatus::Unavailable)); });
}

void QtKeychainBackend::update(const QString& service, const QString& account, const QByteArray& data,
                               StatusDone done) {
    // The Secret Service has no "replace only": look for the item first.
    find(service, account, [service, account, data, done](KeychainData existing) {
        if (!existing)
            return done(existing.error());
        detail_QtKeychainBackend::write(service, account, data, done);
    });
}

void QtKeychainBackend::add(const QString& service, const QString& account, const QByteArray& data,
                            StatusDone done) {
    detail_QtKeychainBackend::write(service, account, data, std::move(done));
}

void QtKeychainBackend::remove(const QString& service, const QString& account, StatusDone done) {
    using namespace detail_QtKeychainBackend;
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    run(
        job, [done](QKeychain::Job& j) { done(statusOf(j.error())); },
        [done] { done(KeychainStatus::Unavailable); });
}

} // namespace zv
