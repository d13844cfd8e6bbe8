// The server banner's notice: tone, text, link button and dismiss control.

#include "views/AnnouncementBannerModel.h"

#include <gtest/gtest.h>

namespace zv::test {

TEST(AnnouncementBanner, ToneDismissalAndLinkFollowTheBanner) {
    const QStringList domains{QStringLiteral("zelvan.example")};
    struct Case {
        const char* type;
        std::optional<bool> dismissible;
        std::optional<QString> link;
        std::optional<QString> label;
        bool warning;
        bool canDismiss;
        QString action; // empty: no button
    };
    const Case cases[] = {
        {"critical", true, {}, {}, true, false, {}},
        {"info",
         {},
         QStringLiteral("https://zelvan.example/neu"),
         QString(),
         false,
         true,
         QStringLiteral("Mehr erfahren")},
        {"promo", false, QStringLiteral("https://www.zelvan.example/x"), QStringLiteral("Ansehen"), false,
         false, QStringLiteral("Ansehen")},
        {"whatever", true, QStringLiteral("http://zelvan.example/x"), QStringLiteral("Los"), false, true, {}},
        {"info", {}, QStringLiteral("https://other.example/x"), {}, false, true, {}},
        {"info", {}, QStringLiteral("https://zelvan.example.evil.test/x"), {}, false, true, {}},
        {"info", {}, QStringLiteral("not a url"), {}, false, true, {}},
        {"info", {}, QString(), {}, false, true, {}},
    };
    for (const Case& c : cases) {
        AnnouncementBanner banner;
        banner.typeRaw = QString::fromLatin1(c.type);
        banner.title = QStringLiteral("Neu");
        banner.body = QStringLiteral("Jetzt **mit** Live");
        banner.dismissibleRaw = c.dismissible;
        banner.linkRaw = c.link;
        banner.linkLabel = c.label;
        const BannerNotice notice = bannerNotice(banner, banner.linkURL(domains));
        const std::string trace = std::string(c.type) + " " + c.link.value_or(QString()).toStdString();
        EXPECT_EQ(notice.warning, c.warning) << trace;
        EXPECT_EQ(notice.dismissible, c.canDismiss) << trace;
        EXPECT_EQ(notice.actionLabel.value_or(QString()), c.action) << trace;
        EXPECT_EQ(notice.link.has_value(), !c.action.isEmpty()) << trace;
        // The server's text is never read as markup.
        EXPECT_EQ(notice.markdown, QStringLiteral("**Neu** Jetzt \\*\\*mit\\*\\* Live")) << trace;
    }

    AnnouncementBanner titleOnly;
    titleOnly.title = QStringLiteral("Wartung");
    EXPECT_EQ(bannerNotice(titleOnly, std::nullopt).markdown, QStringLiteral("**Wartung**"));
}

} // namespace zv::test
