#pragma once
// Fetches the image of an announcement page in C++ (QML's own network access stays refused).
// The address and every redirect must pass the check (by default AnnouncementCard::httpsURL: https
// on one of the service's web hosts); a redirect that fails it ends the fetch as failed.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

// Where an announcement image may come from.
class ImageAddressCheck {
public:
    virtual ~ImageAddressCheck() = default;
    // The address of `text` when an image may be fetched from it, or nothing.
    virtual std::optional<QUrl> checked(const QString& text) const = 0;
};

// https on one of the service's web hosts (AnnouncementCard::httpsURL).
class ServiceImageHosts final : public ImageAddressCheck {
public:
    std::optional<QUrl> checked(const QString& text) const override;
};

class AnnouncementImageFetcher : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<QImage>)>;

    // Images from the service's web hosts.
    AnnouncementImageFetcher();
    // Images from where `check` allows; it outlives the fetcher.
    explicit AnnouncementImageFetcher(const ImageAddressCheck& check);
    ~AnnouncementImageFetcher() override;

    // The checked address of `text`, or nothing.
    std::optional<QUrl> checked(const QString& text) const;

    class Request {
    public:
        ~Request();
        void cancel();

    private:
        friend class AnnouncementImageFetcher;
        QPointer<QNetworkReply> reply_;
    };
    // Fetches `text` when it passes the check; `done` gets the image, or nothing on any failure
    // (refused address or redirect, network error, undecodable data). Dropping the request
    // cancels it and `done` is not called.
    std::unique_ptr<Request> fetch(const QString& text, Done done);

private:
    const ImageAddressCheck& check_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace zv
