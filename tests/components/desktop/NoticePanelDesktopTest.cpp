// The notice panel of the real application on the private desktop: it shows at the top right of
// the screen without taking the focus, and it is grabbed to PNG in light and dark.

#include "app/Application.h"
#include "foundation/UserDefaults.h"
#include "notices/NotificationReporter.h"
#include "support/TestEnvironment.h"
#include "views/notices/NotificationManagerPresenter.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_NoticePanelDesktopTest {

NotificationEvent sample(int i) {
    NotificationEvent e = NotificationEvent::make(
        NotificationRootCause::dictionaryLearned,
        i == 4 ? NotificationSeverity::warning : NotificationSeverity::info, NotificationLifecycle::terminal,
        NotificationAutoDismiss{10}, ZVIcon::info,
        i == 4 ? QStringLiteral("Nicht eingefügt") : QStringLiteral("Hinweis %1").arg(i));
    if (i == 4) {
        e.payload =
            NotificationBodyText{QStringLiteral("Der Text wartet: <b>kein Markup</b> & nichts Verstecktes.")};
        e.detail = QStringLiteral("Das Feld hat den Text nicht angenommen.");
    }
    return e;
}

} // namespace detail_NoticePanelDesktopTest

TEST(NoticePanelDesktop, ShowsTopRightWithoutFocusAndGrabsLightAndDark) {
    using namespace detail_NoticePanelDesktopTest;
    ZV_REQUIRE_DESKTOP();
    Application app(Application::Options{ServiceConfig{}, [](const char*) { return PlatformChoice::Sim; }});
    NotificationReporter& reporter = app.noticeReporter();
    std::vector<NotificationEvent> events;
    for (int i = 0; i < 5; ++i) {
        NotificationEvent e = sample(i);
        if (i == 4)
            e.actions = {
                NotificationAction::make(NotificationAction::Kind::insert, NotificationAction::Style::primary,
                                         QStringLiteral("Einfügen"),
                                         [](std::function<void(bool)> done) { done(false); }),
                NotificationAction::make(NotificationAction::Kind::copy, NotificationAction::Style::secondary,
                                         QStringLiteral("Kopieren"),
                                         [](std::function<void(bool)> done) { done(false); })};
        reporter.report(e);
        events.push_back(e);
        scheduler().advance(std::chrono::milliseconds(100));
    }
    QQuickWindow* panel = app.noticePresenter().panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return panel->isExposed(); }));
    EXPECT_FALSE(panel->isActive());
    // Top right of the screen, 24 points from the edges of its available area.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel->x() + panel->width(), available.right() + 1 - 24);
    EXPECT_EQ(panel->y(), available.top() + 24);

    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("notice-panels"));
    QDir().mkpath(dir);
    for (const char* mode : {"light", "dark"}) {
        app.userDefaults().setString(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        scheduler().settle();
        // The panel follows the appearance when it is built anew, at the next change of the list.
        reporter.select(events[4].id);
        QQuickWindow* shown = app.noticePresenter().panel();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(scheduler().pumpUntil([&] { return shown->isExposed(); }));
        const QImage image = shown->grabWindow();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(
            image.save(QDir(dir).filePath(QStringLiteral("NoticeStack-%1.png").arg(QLatin1String(mode)))));
    }

    app.stop();
}

} // namespace zv::test
