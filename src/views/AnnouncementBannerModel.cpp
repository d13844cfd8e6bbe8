#include "views/AnnouncementBannerModel.h"

#include "components/Links.h"

#include "components/InlineMarkdown.h"

#include <QCoreApplication>

namespace zv {

BannerNotice bannerNotice(const AnnouncementBanner& banner, const std::optional<QUrl>& link) {
    BannerNotice notice;
    notice.warning = banner.typeRaw == QLatin1String("critical");
    notice.markdown = QStringLiteral("**") + markdownEscaped(banner.title) + QStringLiteral("**");
    if (!banner.body.isEmpty())
        notice.markdown += QLatin1Char(' ') + markdownEscaped(banner.body);
    if (link) {
        notice.link = link;
        notice.actionLabel = banner.linkLabel && !banner.linkLabel->isEmpty()
                                 ? *banner.linkLabel
                                 : QCoreApplication::translate("AnnouncementBannerView", "Mehr erfahren");
    }
    notice.dismissible = banner.isDismissible();
    return notice;
}

AnnouncementBannerModel::AnnouncementBannerModel(AnnouncementService& service, ExternalOpener& opener)
    : service_(&service), opener_(opener) {
    connect(&service, &AnnouncementService::currentChanged, this, &AnnouncementBannerModel::refresh);
    refresh();
}

void AnnouncementBannerModel::refresh() {
    std::optional<BannerNotice> notice;
    if (service_ && service_->current())
        notice = bannerNotice(*service_->current(), service_->linkURL(*service_->current()));
    if (notice == notice_)
        return;
    notice_ = std::move(notice);
    Q_EMIT changed();
}

void AnnouncementBannerModel::openLink() {
    if (notice_ && notice_->link)
        opener_.openExternal(*notice_->link);
}

void AnnouncementBannerModel::dismiss() {
    if (!service_ || !service_->current() || !notice_ || !notice_->dismissible)
        return;
    service_->dismiss(service_->current()->id);
}

} // namespace zv
