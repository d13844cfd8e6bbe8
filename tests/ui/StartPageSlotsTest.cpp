// The start page's parts that it makes only once they are wanted: the server's banner above the
// hero, which comes and goes with the banner, and the empty history's text below the header.

#include "app/Application.h"
#include "app/QmlEngineSetup.h"
#include "foundation/UserDefaults.h"
#include "networking/AccountTypes.h"
#include "services/AnnouncementService.h"
#include "stores/SessionStore.h"
#include "views/RootViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_StartPageSlotsTest {

QQuickItem* findShown(QQuickItem* at, const QString& name) {
    if (at->objectName() == name && at->isVisible())
        return at;
    for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = findShown(child, name))
            return found;
    return nullptr;
}

} // namespace detail_StartPageSlotsTest

TEST(StartPageSlots, TheBannerStandsAboveTheHeroWhileItShowsAndTheEmptyHistoryBelowTheHeader) {
    using namespace detail_StartPageSlotsTest;
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    app.userDefaults().set(
        AnnouncementService::kCachedPayloadKey,
        QVariant(QByteArray(
            R"({"banners":[{"id":"b1","type":"promo","title":"Neu","body":"Jetzt mit Live."}]})")));
    app.announcements().start();
    scheduler().settle();
    ASSERT_TRUE(app.announcements().current());

    // Signed in, the window shows its pages.
    AuthResponse sample;
    sample.token = QStringLiteral("t");
    sample.user =
        UserProfile{1, 1, QStringLiteral("a@example.com"), QStringLiteral("A"), QStringLiteral("member")};
    app.session().persistSession(sample);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.session().isSignedIn(); }));
    RootViewModel::Inputs inputs;
    inputs.session = &app.session();
    inputs.defaults = &app.userDefaults();
    RootViewModel shown(std::move(inputs));
    ASSERT_EQ(shown.content(), RootViewModel::Main);
    QVariantMap properties = app.viewProperties(QStringLiteral("MainWindow.qml"));
    properties.insert(QStringLiteral("root"), QVariant::fromValue(static_cast<QObject*>(&shown)));
    QQmlComponent component(&app.qmlEngine(), viewUrl(QStringLiteral("MainWindow.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.createWithInitialProperties(properties));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    window->show();
    scheduler().settle();
    window->grabWindow();
    QQuickItem* page = findShown(window->contentItem(), QStringLiteral("page-start"));
    ASSERT_NE(page, nullptr);
    QQuickItem* hero = findShown(page, QStringLiteral("hero"));
    QQuickItem* banner = findShown(page, QStringLiteral("announcementBanner"));
    ASSERT_TRUE(hero && banner);
    // The banner with 24 points below it, then the hero; the page opens at the banner.
    const QPointF bannerTop = banner->mapToItem(page, QPointF(0, 0));
    EXPECT_EQ(bannerTop.y(), 36);
    EXPECT_GT(banner->height(), 24);
    EXPECT_DOUBLE_EQ(hero->mapToItem(page, QPointF(0, 0)).y(), bannerTop.y() + banner->height());

    // The empty history's text 20 below the privacy notice, and the list's content ends 8 below it.
    QQuickItem* empty = findShown(page, QStringLiteral("historyEmpty"));
    QQuickItem* privacy = findShown(page, QStringLiteral("privacyNotice"));
    QQuickItem* list = findShown(page, QStringLiteral("historyList"));
    ASSERT_TRUE(empty && privacy && list);
    auto* content = list->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    EXPECT_DOUBLE_EQ(empty->mapToItem(content, QPointF(0, 0)).y(),
                     privacy->mapToItem(content, QPointF(0, privacy->height())).y() + 20);
    EXPECT_DOUBLE_EQ(empty->mapToItem(content, QPointF(0, empty->height())).y() + 8,
                     list->property("originY").toDouble() + list->property("contentHeight").toDouble());
    EXPECT_EQ(empty->mapToItem(content, QPointF(0, 0)).x(), 12);

    // Dismissed, the banner goes and the hero takes its place at the top.
    app.announcements().dismiss(QStringLiteral("b1"));
    scheduler().settle();
    window->grabWindow();
    EXPECT_FALSE(app.announcements().current());
    EXPECT_EQ(findShown(page, QStringLiteral("announcementBanner")), nullptr);
    EXPECT_DOUBLE_EQ(hero->mapToItem(page, QPointF(0, 0)).y(), 36);
}

} // namespace zv::test
