#include "platform/keychain/qt/QtKeychainBackend.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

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

// QtKeychain jobs are asynchronous; callers expect an answer, so each job runs to its end here.
void runJob(QKeychain::Job& job) {
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

std::expected<QByteArray, KeychainStatus> read(const QString& service, const QString& account) {
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    runJob(job);
    if (job.error() != QKeychain::NoError)
        return std::unexpected(statusOf(job.error()));
    return job.binaryData();
}

KeychainStatus write(const QString& service, const QString& account, const QByteArray& data) {
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    runJob(job);
    return statusOf(job.error());
}

} // namespace detail_QtKeychainBackend

std::expected<QByteArray, KeychainStatus> QtKeychainBackend::find(const QString& service,
                                                                  const QString& account) {
    return detail_QtKeychainBackend::read(service, account);
}

KeychainStatus QtKeychainBackend::update(const QString& service, const QString& account,
                                         const QByteArray& data) {
    auto existing = detail_QtKeychainBackend::read(service, account);
    if (!existing)
        return existing.error();
    return detail_QtKeychainBackend::write(service, account, data);
}

KeychainStatus QtKeychainBackend::add(const QString& service, const QString& account,
                                      const QByteArray& data) {
    return detail_QtKeychainBackend::write(service, account, data);
}

KeychainStatus QtKeychainBackend::remove(const QString& service, const QString& account) {
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    detail_QtKeychainBackend::runJob(job);
    return detail_QtKeychainBackend::statusOf(job.error());
}

} // namespace zv
