// The main window of the real application on the private desktop, against the development
// service: without a session it shows the sign-in; a click on "Im Browser anmelden" opens the
// service's sign-in page, whose link back to the app signs in, and the main window follows. A
// required update then covers everything with a card that takes every click. Sign-in and card are
// grabbed to PNG.

#include "app/Application.h"
#include "networking/AppCompatibilityGate.h"
#include "shell/UpdaterController.h"
#include "stores/AppRouter.h"
#include "stores/SessionStore.h"
#include "support/BrowserStandIn.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_RootWindowDesktopTest {

QQuickItem* item(QQuickWindow* window, const QString& name) {
    std::function<QQuickItem*(QQuickItem*)> search = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == name)
            return at;
        for (QQuickItem* child : at->childItems()) {
            if (QQuickItem* found = search(child))
                return found;
        }
        return nullptr;
    };
    return search(window->contentItem());
}

bool shows(QQuickWindow* window, const QString& name) {
    QQuickItem* found = item(window, name);
    return found && found->isVisible();
}

QPoint centreOf(QQuickItem* it) {
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

void grab(QQuickWindow* window, const QString& name) {
    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("root-window"));
    QDir().mkpath(dir);
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

} // namespace detail_RootWindowDesktopTest

TEST(RootWindowDesktop, SignsInThroughTheServicePageAndTheUpdateCardTakesEveryClick) {
    using namespace detail_RootWindowDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    BrowserStandIn browser;
    Application::Options options;
    options.service = ServiceConfig::fromSetting(server.baseURL());
    options.platform = [](const char*) { return PlatformChoice::Sim; };
    Application app(std::move(options));
    scheduler().settle();
    scheduler().advance(UpdaterController::kLaunchGateWait);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));

    ASSERT_TRUE(shows(window, QStringLiteral("activationView")));
    EXPECT_FALSE(shows(window, QStringLiteral("sidebar")));
    EXPECT_FALSE(shows(window, QStringLiteral("signInWaiting")));
    EXPECT_FALSE(shows(window, QStringLiteral("signInError")));
    grab(window, QStringLiteral("RootWindow-signin"));

    QQuickItem* button = item(window, QStringLiteral("signInButton"));
    ASSERT_TRUE(button);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(button));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !browser.opened.isEmpty(); }));
    const QUrl page = browser.opened.first();
    EXPECT_EQ(page.path(), QStringLiteral("/login.php"));

    // The browser's part: the service's page links back to the app.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(page)));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return reply->isFinished(); }));
    const QRegularExpressionMatch href =
        QRegularExpression(QStringLiteral("id=\"continue\" href=\"([^\"]+)\""))
            .match(QString::fromUtf8(reply->readAll()));
    ASSERT_TRUE(href.hasMatch());
    const QUrl link(href.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
    ASSERT_EQ(link.scheme(), QStringLiteral("zelvantone"));

    // The desktop hands the link to the running app.
    app.openURL(link);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.session().isSignedIn(); }));
    scheduler().settle();
    EXPECT_FALSE(shows(window, QStringLiteral("activationView")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shows(window, QStringLiteral("onboardingSlot")); }))
        << "signed in, not yet onboarded: the first run";
    EXPECT_FALSE(shows(window, QStringLiteral("sidebar")));
    grab(window, QStringLiteral("RootWindow-onboarding"));
    app.settings().completeOnboarding();
    scheduler().settle();
    EXPECT_TRUE(shows(window, QStringLiteral("sidebar"))) << "onboarded: the main window";
    EXPECT_FALSE(shows(window, QStringLiteral("onboardingSlot")));

    // A required update: the card covers the window; clicks beside it reach nothing below.
    AppCompatibilityGate::shared()->observe(QStringLiteral("account"), 426,
                                            R"({"success":false,"min_version":"3.0.1"})", 0);
    scheduler().settle();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shows(window, QStringLiteral("blockedOverlay")); }));
    const MainDestination before = app.router().selectedTab();
    QQuickItem* row = item(window, QStringLiteral("nav-konto"));
    ASSERT_TRUE(row);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
    QTest::keyClick(window, Qt::Key_Escape);
    scheduler().settle();
    EXPECT_EQ(app.router().selectedTab(), before);
    EXPECT_TRUE(shows(window, QStringLiteral("blockedOverlay")));
    grab(window, QStringLiteral("RootWindow-update-overlay"));
    app.stop();
}

} // namespace zv::test
