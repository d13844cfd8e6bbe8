#include "platform/keychain/qt/QtKeychainBackend.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

#include <qt6keychain/keychain.h>

#include <memory>
#include <optional>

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

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

// Calls the Secret Service; `answered` runs with the reply (an error reply included) on the main
// queue.
void callSecrets(const QString& path, const QString& interface, const QString& method,
                 const QVariantList& arguments, std::function<void(const QDBusMessage&)> answered) {
    QDBusMessage call = QDBusMessage::createMethodCall(kSecrets, path, interface, method);
    call.setArguments(arguments);
    auto* watch = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watch, &QDBusPendingCallWatcher::finished, watch,
                     [answered](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         answered(w->reply());
                     });
}

// A prompt the service returned: none when it is "/" (nothing to ask).
std::optional<QString> promptOf(const QDBusMessage& reply, int index) {
    const QString path = reply.arguments().value(index).value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    return path;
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

SecretServicePrompt::SecretServicePrompt(QString path) : path_(std::move(path)) {}

SecretServicePrompt::~SecretServicePrompt() {
    if (listening_)
        QDBusConnection::sessionBus().disconnect(
            detail_QtKeychainBackend::kSecrets, path_, detail_QtKeychainBackend::kPromptInterface,
            QStringLiteral("Completed"), this, SLOT(completed(bool, QDBusVariant)));
}

bool SecretServicePrompt::start() {
    using namespace detail_QtKeychainBackend;
    listening_ =
        QDBusConnection::sessionBus().connect(kSecrets, path_, kPromptInterface, QStringLiteral("Completed"),
                                              this, SLOT(completed(bool, QDBusVariant)));
    if (!listening_)
        return false;
    // No window of ours to place the prompt over: the desktop places it.
    QPointer<SecretServicePrompt> self(this);
    callSecrets(path_, kPromptInterface, QStringLiteral("Prompt"), {QString()},
                [self](const QDBusMessage& reply) {
                    if (self && reply.type() == QDBusMessage::ErrorMessage)
                        self->finish(false);
                });
    return true;
}

void SecretServicePrompt::abandon() {
    finish(false);
}

void SecretServicePrompt::completed(bool dismissed, const QDBusVariant&) {
    finish(!dismissed);
}

void SecretServicePrompt::finish(bool answered) {
    if (finished_)
        return;
    finished_ = true;
    Q_EMIT finished(answered);
}

struct QtKeychainBackend::Gate {
    QPointer<SecretServicePrompt> prompt;
    Cancellable timer;
    bool opening = false;
};

QtKeychainBackend::QtKeychainBackend() : gate_(std::make_shared<Gate>()) {}

QtKeychainBackend::~QtKeychainBackend() {
    // The waiting calls are not answered: the prompt goes, nothing else happens.
    gate_->opening = false;
    gate_->timer.cancel();
    if (gate_->prompt)
        gate_->prompt->deleteLater();
}

void QtKeychainBackend::openDefaultCollection() {
    using namespace detail_QtKeychainBackend;
    if (gate_->opening)
        return;
    gate_->opening = true;
    const std::weak_ptr<Gate> weak = gate_;
    const std::weak_ptr<const int> alive = lifetime();
    // The waiting calls go on once the user stops being asked.
    auto finish = [weak, alive, this](bool open) {
        const auto gate = weak.lock();
        if (!gate || !gate->opening)
            return;
        gate->opening = false;
        gate->timer.cancel();
        if (gate->prompt)
            gate->prompt->deleteLater();
        gate->prompt = nullptr;
        if (alive.lock())
            setWaitsForUser(false);
        Q_EMIT defaultCollectionOpened(open);
    };
    auto ask = [weak, alive, this, finish](const QString& path) {
        const auto gate = weak.lock();
        if (!gate || !gate->opening)
            return;
        gate->prompt = new SecretServicePrompt(path);
        QObject::connect(gate->prompt, &SecretServicePrompt::finished, gate->prompt, finish);
        if (!gate->prompt->start())
            return finish(false);
        if (alive.lock())
            setWaitsForUser(true);
    };
    // Nobody answered, or nobody answered the prompt, within the time-out. The prompt is left to
    // the desktop: an unlock there later does no harm.
    gate_->timer = Scheduler::current().after(MainQueue::instance(), kTimeout, [weak, finish] {
        const auto gate = weak.lock();
        if (gate && gate->prompt)
            gate->prompt->abandon();
        finish(false);
    });

    const QString servicePath = QStringLiteral("/org/freedesktop/secrets");
    const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
    callSecrets(
        servicePath, serviceInterface, QStringLiteral("ReadAlias"), {QStringLiteral("default")},
        [=](const QDBusMessage& alias) {
            // A service that cannot tell leaves the answer to the call itself.
            if (alias.type() == QDBusMessage::ErrorMessage)
                return finish(true);
            const std::optional<QString> collection = promptOf(alias, 0);
            if (!collection) {
                // No default keyring yet: the service asks the user for a new one's password.
                const QVariantMap properties{
                    {QStringLiteral("org.freedesktop.Secret.Collection.Label"), QStringLiteral("Login")}};
                return callSecrets(servicePath, serviceInterface, QStringLiteral("CreateCollection"),
                                   {properties, QStringLiteral("default")}, [=](const QDBusMessage& created) {
                                       if (created.type() == QDBusMessage::ErrorMessage)
                                           return finish(false);
                                       if (const auto prompt = promptOf(created, 1))
                                           return ask(*prompt);
                                       finish(promptOf(created, 0).has_value());
                                   });
            }
            callSecrets(*collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                        {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")},
                        [=](const QDBusMessage& locked) {
                            if (locked.type() == QDBusMessage::ErrorMessage ||
                                !locked.arguments().value(0).value<QDBusVariant>().variant().toBool())
                                return finish(true);
                            callSecrets(
                                servicePath, serviceInterface, QStringLiteral("Unlock"),
                                {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(*collection)})},
                                [=](const QDBusMessage& unlocked) {
                                    if (unlocked.type() == QDBusMessage::ErrorMessage)
                                        return finish(false);
                                    if (const auto prompt = promptOf(unlocked, 1))
                                        return ask(*prompt);
                                    finish(true);
                                });
                        });
        });
}

void QtKeychainBackend::find(const QString& service, const QString& account, DataDone done) {
    using namespace detail_QtKeychainBackend;
    connect(
        this, &QtKeychainBackend::defaultCollectionOpened, this,
        [service, account, done](bool open) {
            if (!open)
                return done(std::unexpected(KeychainStatus::Unavailable));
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
        },
        Qt::SingleShotConnection);
    openDefaultCollection();
}

void QtKeychainBackend::update(const QString& service, const QString& account, const QByteArray& data,
                               StatusDone done) {
    // The Secret Service has no "replace only": look for the item first.
    const std::weak_ptr<const int> alive = lifetime();
    find(service, account, [this, alive, service, account, data, done](KeychainData existing) {
        if (!existing)
            return done(existing.error());
        if (!alive.lock())
            return;
        add(service, account, data, done);
    });
}

void QtKeychainBackend::add(const QString& service, const QString& account, const QByteArray& data,
                            StatusDone done) {
    connect(
        this, &QtKeychainBackend::defaultCollectionOpened, this,
        [service, account, data, done](bool open) {
            if (!open)
                return done(KeychainStatus::Unavailable);
            detail_QtKeychainBackend::write(service, account, data, done);
        },
        Qt::SingleShotConnection);
    openDefaultCollection();
}

void QtKeychainBackend::remove(const QString& service, const QString& account, StatusDone done) {
    using namespace detail_QtKeychainBackend;
    connect(
        this, &QtKeychainBackend::defaultCollectionOpened, this,
        [service, account, done](bool open) {
            if (!open)
                return done(KeychainStatus::Unavailable);
            auto* job = new QKeychain::DeletePasswordJob(service);
            job->setKey(account);
            run(
                job, [done](QKeychain::Job& j) { done(statusOf(j.error())); },
                [done] { done(KeychainStatus::Unavailable); });
        },
        Qt::SingleShotConnection);
    openDefaultCollection();
}

} // namespace zv
