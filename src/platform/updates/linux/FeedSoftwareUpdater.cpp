#include "platform/updates/linux/FeedSoftwareUpdater.h"

#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

namespace zv {

namespace detail_FeedSoftwareUpdater {
QString tr(const char* text) {
    return QCoreApplication::translate("FeedSoftwareUpdater", text);
}
} // namespace detail_FeedSoftwareUpdater

FeedSoftwareUpdater::FeedSoftwareUpdater() : network_(std::make_unique<QNetworkAccessManager>()) {
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

FeedSoftwareUpdater::~FeedSoftwareUpdater() {
    timeout_.cancel();
    if (reply_) {
        QObject::disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
    }
}

std::expected<void, QString> FeedSoftwareUpdater::start(UpdateUserDriver& driver,
                                                        const UpdateConfig& config) {
    using detail_FeedSoftwareUpdater::tr;
    if (config.feed.isEmpty())
        return std::unexpected(
            QCoreApplication::translate("FeedSoftwareUpdater", "Kein Update-Feed konfiguriert."));
    if (!isPermittedUpdateURL(config.feed))
        return std::unexpected(QCoreApplication::translate(
            "FeedSoftwareUpdater", "Der Update-Feed muss über https erreichbar sein."));
    const auto key = decodeEd25519PublicKey(config.publicKey);
    if (!key)
        return std::unexpected(QCoreApplication::translate("FeedSoftwareUpdater",
                                                           "Kein gültiger Update-Schlüssel konfiguriert."));
    if (config.stagingFolder.isEmpty() || config.installationFolder.isEmpty() ||
        config.executableName.isEmpty())
        return std::unexpected(
            QCoreApplication::translate("FeedSoftwareUpdater", "Kein Installationsort für Updates bekannt."));
    driver_ = &driver;
    config_ = config;
    key_ = *key;
    // Checks run when the application asks for them; no system profile is ever sent.
    driver_->showUpdatePermissionRequest([](bool, bool) {});
    return {};
}

void FeedSoftwareUpdater::get(const QUrl& url, Duration timeout, qint64 maxBytes, Arrival arrived) {
    using detail_FeedSoftwareUpdater::tr;
    if (!isPermittedUpdateURL(url))
        return (this->*arrived)(std::unexpected(
            QCoreApplication::translate("FeedSoftwareUpdater", "Update-Adresse abgelehnt (nur https).")));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Qt's own limit is only a backstop behind the scheduler's.
    request.setTransferTimeout(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count() * 2));
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    QPointer<QNetworkReply> guard(reply);
    timeout_ = Scheduler::current().after(MainQueue::instance(), timeout, [guard] {
        if (guard)
            guard->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, maxBytes, arrived] {
        timeout_.cancel();
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect may not leave the permitted schemes either.
        if (reply->error() != QNetworkReply::NoError || status != 200 || !isPermittedUpdateURL(reply->url()))
            return (this->*arrived)(std::unexpected(
                reply->error() != QNetworkReply::NoError
                    ? reply->errorString()
                    : QCoreApplication::translate("FeedSoftwareUpdater", "Update-Server antwortete mit %1.")
                          .arg(status)));
        QByteArray body = reply->readAll();
        if (body.size() > maxBytes)
            return (this->*arrived)(
                std::unexpected(QCoreApplication::translate("FeedSoftwareUpdater", "Update zu groß.")));
        (this->*arrived)(std::move(body));
    });
}

void FeedSoftwareUpdater::checkForUpdates() {
    if (!driver_ || state_ != State::idle)
        return;
    state_ = State::checking;
    get(config_.feed, kFeedTimeout, kMaxFeedBytes, &FeedSoftwareUpdater::feedArrived);
}

void FeedSoftwareUpdater::feedArrived(std::expected<QByteArray, QString> body) {
    using detail_FeedSoftwareUpdater::tr;
    if (!body)
        return fail(body.error());
    const auto items = parseUpdateFeed(*body);
    if (!items)
        return fail(QCoreApplication::translate("FeedSoftwareUpdater", "Der Update-Feed ist unlesbar."));
    item_ = newestUpdate(*items, config_.currentBuild, skipped_);
    if (!item_) {
        state_ = State::idle;
        driver_->showUpdateNotFound(
            QCoreApplication::translate("FeedSoftwareUpdater", "Du verwendest die neueste Version."), [] {});
        return;
    }
    state_ = State::found;
    QPointer<FeedSoftwareUpdater> self(this);
    driver_->showUpdateFound(FoundUpdate{item_->displayVersion, QString::number(item_->build)},
                             FoundUpdateState{UpdateStage::notDownloaded, true}, [self](UpdateChoice choice) {
                                 if (!self || self->state_ != State::found)
                                     return;
                                 if (choice == UpdateChoice::install)
                                     return self->download();
                                 if (choice == UpdateChoice::skip)
                                     self->skipped_ = self->item_->build;
                                 self->dismiss();
                             });
}

void FeedSoftwareUpdater::download() {
    state_ = State::downloading;
    driver_->showDownloadInitiated();
    get(item_->url, kDownloadTimeout, std::min(item_->length, kMaxPayloadBytes),
        &FeedSoftwareUpdater::payloadArrived);
}

void FeedSoftwareUpdater::payloadArrived(std::expected<QByteArray, QString> body) {
    using detail_FeedSoftwareUpdater::tr;
    if (!body)
        return fail(body.error());
    // Nothing unsigned reaches the disk, let alone the installer.
    if (!verifyEd25519(key_, *body, item_->signature))
        return fail(
            QCoreApplication::translate("FeedSoftwareUpdater", "Die Signatur des Updates ist ungültig."));
    makePrivateDirectory(config_.stagingFolder);
    const QString path = config_.stagingFolder + QStringLiteral("/update-%1.tar.gz").arg(item_->build);
    if (auto written = writeFileAtomically(path, *body); !written)
        return fail(
            QCoreApplication::translate("FeedSoftwareUpdater", "Update konnte nicht gespeichert werden: %1")
                .arg(describe(written.error())));
    staged_ = path;
    state_ = State::ready;
    QPointer<FeedSoftwareUpdater> self(this);
    driver_->showReadyToInstallAndRelaunch([self](UpdateChoice choice) {
        if (self && self->state_ == State::ready)
            self->readyChoice(choice);
    });
}

void FeedSoftwareUpdater::readyChoice(UpdateChoice choice) {
    if (choice != UpdateChoice::install) {
        if (choice == UpdateChoice::skip)
            skipped_ = item_->build;
        QFile::remove(*staged_);
        staged_.reset();
        return dismiss();
    }
    state_ = State::installing;
    installAtQuit_ = true;
    QPointer<FeedSoftwareUpdater> self(this);
    auto retry = [self] {
        if (self && self->config_.termination)
            self->config_.termination->requestTermination();
    };
    if (!config_.termination || !config_.termination->requestTermination())
        driver_->showInstallingUpdate(false, retry);
}

void FeedSoftwareUpdater::fail(const QString& message) {
    state_ = State::idle;
    item_.reset();
    driver_->showUpdaterError(message, [] {});
}

void FeedSoftwareUpdater::dismiss() {
    state_ = State::idle;
    item_.reset();
    driver_->dismissUpdateInstallation();
}

const QString& FeedSoftwareUpdater::installerScript() {
    // $1 pid, $2 staged archive, $3 installation folder, $4 program name inside it.
    static const QString script =
        QStringLiteral(R"(while /bin/kill -0 "$1" 2>/dev/null; do /bin/sleep 0.1; done; )"
                       R"(new="$3.new-$1"; old="$3.old-$1"; /bin/rm -rf "$new"; )"
                       R"(/bin/mkdir -p "$new" && /bin/tar -xzf "$2" -C "$new" && [ -x "$new/$4" ] && )"
                       R"(/bin/mv "$3" "$old" && { /bin/mv "$new" "$3" || /bin/mv "$old" "$3"; }; )"
                       R"(/bin/rm -rf "$new" "$old" "$2"; exec "$3/$4")");
    return script;
}

QStringList FeedSoftwareUpdater::installerArguments(qint64 pid) const {
    return {QStringLiteral("-c"),  installerScript(),           QStringLiteral("install-update"),
            QString::number(pid),  staged_.value_or(QString()), config_.installationFolder,
            config_.executableName};
}

void FeedSoftwareUpdater::installIfStaged() {
    if (!installAtQuit_ || !staged_ || !QFile::exists(*staged_))
        return;
    installAtQuit_ = false;
    QProcess::startDetached(QStringLiteral("/bin/sh"),
                            installerArguments(QCoreApplication::applicationPid()));
}

} // namespace zv
