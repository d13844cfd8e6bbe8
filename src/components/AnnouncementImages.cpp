#include "components/AnnouncementImages.h"

#include "models/Announcement.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zv {

std::optional<QUrl> ServiceImageHosts::checked(const QString& text) const {
    return AnnouncementCard::httpsURL(text);
}

namespace detail_AnnouncementImages {
const ImageAddressCheck& serviceHosts() {
    static const ServiceImageHosts hosts;
    return hosts;
}
} // namespace detail_AnnouncementImages

AnnouncementImageFetcher::AnnouncementImageFetcher()
    : AnnouncementImageFetcher(detail_AnnouncementImages::serviceHosts()) {}

AnnouncementImageFetcher::AnnouncementImageFetcher(const ImageAddressCheck& check)
    : check_(check), network_(std::make_unique<QNetworkAccessManager>()) {}

AnnouncementImageFetcher::~AnnouncementImageFetcher() = default;

std::optional<QUrl> AnnouncementImageFetcher::checked(const QString& text) const {
    return check_.checked(text);
}

AnnouncementImageFetcher::Request::~Request() {
    cancel();
}

void AnnouncementImageFetcher::Request::cancel() {
    if (QNetworkReply* reply = reply_.data()) {
        reply_.clear();
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
}

std::unique_ptr<AnnouncementImageFetcher::Request> AnnouncementImageFetcher::fetch(const QString& text,
                                                                                   Done done) {
    auto request = std::make_unique<Request>();
    const std::optional<QUrl> url = check_.checked(text);
    if (!url) {
        done(std::nullopt);
        return request;
    }
    QNetworkRequest networkRequest(*url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = network_->get(networkRequest);
    request->reply_ = reply;
    auto finished = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::redirected, reply, [this, reply, finished, done](const QUrl& target) {
        // Every hop must pass the same check as the address itself.
        if (check_.checked(target.toString(QUrl::FullyEncoded))) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        *finished = true;
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
        done(std::nullopt);
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, finished, done] {
        reply->deleteLater();
        if (*finished)
            return;
        *finished = true;
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt);
            return;
        }
        QImage image = QImage::fromData(reply->readAll());
        if (image.isNull())
            done(std::nullopt);
        else
            done(image);
    });
    return request;
}

} // namespace zv
