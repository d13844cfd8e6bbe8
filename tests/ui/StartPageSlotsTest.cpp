// The start page's parts that it makes only once they are wanted: the server's banner above the
// hero and the storage warning above the privacy notice, which come and go with what they say,
// and the empty history's text below the header.

#include "app/Application.h"
#include "app/QmlEngineSetup.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"
#include "networking/AccountTypes.h"
#include "services/AnnouncementService.h"
#include "stores/SessionStore.h"
#include "support/TestEnvironment.h"
#include "views/RootViewModel.h"
#include "views/start/StartPageModel.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>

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

// The main window of a signed-in user, shown at the start page, and that page.
struct StartWindow {
    explicit StartWindow(Application& app) {
        AuthResponse sample;
        sample.token = QStringLiteral("t");
        sample.user =
            UserProfile{1, 1, QStringLiteral("a@example.com"), QStringLiteral("A"), QStringLiteral("member")};
        app.session().persistSession(sample);
        if (!scheduler().pumpUntil([&] { return app.session().isSignedIn(); }))
            return;
        RootViewModel::Inputs inputs;
        inputs.session = &app.session();
        inputs.defaults = &app.userDefaults();
        shown = std::make_unique<RootViewModel>(std::move(inputs));
        QVariantMap properties = app.viewProperties(QStringLiteral("MainWindow.qml"));
        properties.insert(QStringLiteral("root"), QVariant::fromValue(static_cast<QObject*>(shown.get())));
        QQmlComponent component(&app.qmlEngine(), viewUrl(QStringLiteral("MainWindow.qml")));
        root.reset(component.createWithInitialProperties(properties));
        window = qobject_cast<QQuickWindow*>(root.get());
        if (!window)
            return;
        window->show();
        scheduler().settle();
        window->grabWindow();
        page = findShown(window->contentItem(), QStringLiteral("page-start"));
    }
    QQuickItem* item(const QString& name) const { return page ? findShown(page, name) : nullptr; }
    // The top of `name` in the page, or in the list's content.
    double top(const QString& name) const { return item(name)->mapToItem(page, QPointF(0, 0)).y(); }

    std::unique_ptr<RootViewModel> shown;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;
    QQuickItem* page = nullptr;
};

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

    StartWindow w(app);
    ASSERT_NE(w.page, nullptr);
    QQuickItem* banner = w.item(QStringLiteral("announcementBanner"));
    ASSERT_TRUE(banner && w.item(QStringLiteral("hero")));
    // The banner with 24 points below it, then the hero; the page opens at the banner.
    EXPECT_EQ(w.top(QStringLiteral("announcementBanner")), 36);
    EXPECT_GT(banner->height(), 24);
    EXPECT_DOUBLE_EQ(w.top(QStringLiteral("hero")), 36 + banner->height());

    // The empty history's text 20 below the privacy notice, and the list's content ends 8 below it.
    QQuickItem* empty = w.item(QStringLiteral("historyEmpty"));
    QQuickItem* privacy = w.item(QStringLiteral("privacyNotice"));
    QQuickItem* list = w.item(QStringLiteral("historyList"));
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
    w.window->grabWindow();
    EXPECT_FALSE(app.announcements().current());
    EXPECT_EQ(w.item(QStringLiteral("announcementBanner")), nullptr);
    EXPECT_DOUBLE_EQ(w.top(QStringLiteral("hero")), 36);
}

// A history that could not be read was reset: the warning stands 20 above the privacy notice
// until it is dismissed, and the privacy notice then takes its place.
TEST(StartPageSlots, TheStorageWarningStandsAboveThePrivacyNoticeUntilDismissed) {
    using namespace detail_StartPageSlotsTest;
    // An application of its own, with a history file that is no database.
    const QByteArray home = qgetenv("ZV_HOME");
    const auto restore = qScopeGuard([&] { qputenv("ZV_HOME", home); });
    qputenv("ZV_HOME", makeTempDir().toUtf8());
    {
        QFile junk(QDir(ApplicationPaths().applicationSupport()).filePath(QStringLiteral("history.sqlite")));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
    }
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    StartWindow w(app);
    ASSERT_NE(w.page, nullptr);
    QQuickItem* storage = w.item(QStringLiteral("storageNotice"));
    ASSERT_TRUE(storage && w.item(QStringLiteral("privacyNotice")));
    EXPECT_EQ(storage->property("text").toString(), app.startPageModel().storageNotice());
    const double storageTop = w.top(QStringLiteral("storageNotice"));
    EXPECT_DOUBLE_EQ(w.top(QStringLiteral("privacyNotice")), storageTop + storage->height() + 20);

    QQuickItem* dismiss = storage->findChild<QQuickItem*>(QStringLiteral("noticeDismiss"));
    ASSERT_NE(dismiss, nullptr);
    QMetaObject::invokeMethod(dismiss, "click");
    scheduler().settle();
    w.window->grabWindow();
    EXPECT_EQ(app.startPageModel().storageNotice(), QString());
    EXPECT_EQ(w.item(QStringLiteral("storageNotice")), nullptr);
    EXPECT_DOUBLE_EQ(w.top(QStringLiteral("privacyNotice")), storageTop);
}

} // namespace zv::test
