#pragma once
// The server's banner on the start page: one notice whose tone, text, link button and dismiss
// control follow the banner published by the announcement service.

#include "services/AnnouncementService.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace zv {

class ExternalOpener;

struct BannerNotice {
    bool warning = false;
    // The title in medium weight, then the body; every run escaped.
    QString markdown;
    // Present only with a safe link.
    std::optional<QString> actionLabel;
    std::optional<QUrl> link;
    bool dismissible = true;
    bool operator==(const BannerNotice&) const = default;
};

// `link`: the banner's link when it is https on one of the service's own domains.
BannerNotice bannerNotice(const AnnouncementBanner& banner, const std::optional<QUrl>& link);

class AnnouncementBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the banner's model")
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    Q_PROPERTY(bool warning READ warning NOTIFY changed FINAL)
    Q_PROPERTY(QString markdown READ markdown NOTIFY changed FINAL)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY changed FINAL)
    Q_PROPERTY(bool dismissible READ dismissible NOTIFY changed FINAL)

public:
    AnnouncementBannerModel(AnnouncementService& service, ExternalOpener& opener);

    bool shown() const { return notice_.has_value(); }
    bool warning() const { return notice_ && notice_->warning; }
    QString markdown() const { return notice_ ? notice_->markdown : QString(); }
    QString actionLabel() const { return notice_ ? notice_->actionLabel.value_or(QString()) : QString(); }
    bool hasAction() const { return notice_ && notice_->link.has_value(); }
    bool dismissible() const { return notice_ && notice_->dismissible; }

    // The link button: opens the link; the banner stays.
    Q_INVOKABLE void openLink();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QPointer<AnnouncementService> service_;
    ExternalOpener& opener_;
    std::optional<BannerNotice> notice_;
};

} // namespace zv
