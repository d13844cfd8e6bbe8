#pragma once
// Fetches the image of an announcement page in C++ (QML's own network access stays refused).
// The address and every redirect must pass the check (AnnouncementCard::httpsURL: https on one of
// the service's web hosts); a redirect that fails it ends the fetch as failed.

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

class AnnouncementImageFetcher : public QObject {
    Q_OBJECT
public:
    using Check = std::function<std::optional<QUrl>(const QString&)>;
    using Done = std::function<void(std::optional<QImage>)>;

    // `check` defaults to AnnouncementCard::httpsURL.
    explicit AnnouncementImageFetcher(Check check = {});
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
    Check check_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace zv
