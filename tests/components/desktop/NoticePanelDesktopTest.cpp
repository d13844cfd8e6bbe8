// The notice panel of the real application on the private desktop: it shows at the top right of
// the screen without taking the focus, and it is grabbed to PNG in light and dark.

#include "app/Application.h"
#include "controller/DictationPipeline.h"
#include "foundation/UserDefaults.h"
#include "notices/NotificationReporter.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/pasteboard/Pasteboard.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"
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

// The visible items of that name in the panel, in the order they are drawn.
std::vector<QQuickItem*> visibleItems(QQuickItem* in, const QString& name) {
    std::vector<QQuickItem*> all;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        if (!i->isVisible())
            return;
        if (i->objectName() == name)
            all.push_back(i);
        for (QQuickItem* c : i->childItems())
            walk(c);
    };
    walk(in);
    return all;
}

} // namespace detail_NoticePanelDesktopTest

TEST(NoticePanelDesktop, ShowsTopRightWithoutFocusAndGrabsLightAndDark) {
    using namespace detail_NoticePanelDesktopTest;
    ZV_REQUIRE_DESKTOP();
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    NotificationReporter& reporter = app.noticeReporter();
    // Launch ends with the dictation pipeline disabled (nobody is signed in), which empties the
    // notice list: the notices come after it.
    scheduler().advance(std::chrono::seconds(5));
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

// Clicks reach the panel on the desktop although it never becomes key: a row brings its notice to
// the front, a close button removes its notice, "+N weitere" opens the rest and one of them comes
// to the front. Each state is grabbed to PNG.
TEST(NoticePanelDesktop, RowsCloseButtonsAndTheOverflowMenuAnswerClicks) {
    using namespace detail_NoticePanelDesktopTest;
    ZV_REQUIRE_DESKTOP();
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    NotificationReporter& reporter = app.noticeReporter();
    // Launch ends with the dictation pipeline disabled (nobody is signed in), which empties the
    // notice list: the notices come after it.
    scheduler().advance(std::chrono::seconds(5));
    for (int i = 0; i < 5; ++i) {
        reporter.report(NotificationEvent::make(NotificationRootCause::dictionaryLearned,
                                                NotificationSeverity::info, NotificationLifecycle::terminal,
                                                NotificationUntilAction{}, ZVIcon::info,
                                                QStringLiteral("Hinweis %1").arg(i)));
        scheduler().advance(std::chrono::seconds(1));
    }
    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("notice-panels"));
    QDir().mkpath(dir);
    // The panel now on screen, laid out; it is built anew after every click that changes the list.
    auto shown = [&]() -> QQuickWindow* {
        QQuickWindow* window = nullptr;
        const bool ready = scheduler().pumpUntil([&] {
            window = app.noticePresenter().panel();
            if (!window || !window->isExposed())
                return false;
            const auto cards = visibleItems(window->contentItem(), QStringLiteral("noticeCard"));
            return !cards.empty() && cards[0]->height() > 0 && window->height() >= cards[0]->height();
        });
        return ready ? window : nullptr;
    };
    auto items = [&](const QString& name) { return visibleItems(shown()->contentItem(), name); };
    auto texts = [&](const QString& name) {
        QStringList out;
        for (QQuickItem* it : items(name))
            out << it->property("text").toString();
        return out;
    };
    auto cardTitle = [&] { return texts(QStringLiteral("noticeTitle")).value(0); };
    auto overflowLabel = [&] {
        const auto label = items(QStringLiteral("noticeOverflow"));
        auto* text = label.empty() ? nullptr : label[0]->property("contentItem").value<QQuickItem*>();
        return text ? text->property("text").toString() : QString();
    };
    auto click = [&](QQuickItem* item) {
        QQuickWindow* window = item->window();
        sendClick(window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
        scheduler().settle();
    };
    auto grab = [&](const char* name) {
        QQuickWindow* window = shown();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->grabWindow().save(QDir(dir).filePath(QLatin1String(name))));
    };

    // Five notices: the newest as the card, the next two as rows, two behind "+2 weitere".
    ASSERT_TRUE(shown());
    EXPECT_FALSE(shown()->isActive());
    EXPECT_EQ(cardTitle(), QStringLiteral("Hinweis 4"));
    EXPECT_EQ(items(QStringLiteral("noticeRow")).size(), 2u);
    EXPECT_EQ(overflowLabel(), QStringLiteral("+2 weitere"));
    grab("NoticeStack-five.png");

    // A click on the first row brings "Hinweis 3" to the front.
    click(items(QStringLiteral("noticeRowSelect")).at(0));
    EXPECT_EQ(cardTitle(), QStringLiteral("Hinweis 3"));
    EXPECT_FALSE(shown()->isActive());

    // The card's close button removes it: four are left, one behind "+1 weitere".
    click(items(QStringLiteral("noticeClose")).at(0));
    EXPECT_EQ(reporter.events().size(), 4u);
    EXPECT_EQ(cardTitle(), QStringLiteral("Hinweis 4"));
    EXPECT_EQ(overflowLabel(), QStringLiteral("+1 weitere"));

    // "+1 weitere" opens the list of the rest; choosing its notice brings it to the front.
    const int closedHeight = shown()->height();
    click(items(QStringLiteral("noticeOverflow")).at(0));
    const auto hidden = items(QStringLiteral("noticeOverflowItem"));
    ASSERT_EQ(hidden.size(), 1u);
    // The panel grows downwards around the list and keeps its place at the top right.
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shown()->height() > closedHeight; }));
    grab("NoticeStack-overflow-open.png");
    click(hidden[0]);
    EXPECT_EQ(cardTitle(), QStringLiteral("Hinweis 0"));

    // The close button of a row removes that row's notice only.
    const auto closes = items(QStringLiteral("noticeClose"));
    ASSERT_EQ(closes.size(), 3u);
    click(closes[1]);
    EXPECT_EQ(reporter.events().size(), 3u);
    EXPECT_EQ(cardTitle(), QStringLiteral("Hinweis 0"));
    EXPECT_TRUE(items(QStringLiteral("noticeOverflow")).empty());
    grab("NoticeStack-after-clicks.png");
    app.stop();
}

// A text whose program quit meanwhile: "Einfügen" on the real panel finds nowhere to put it, and
// the same notice says so and what to do, keeping its text and "Kopieren"; grabbed to PNG.
TEST(NoticePanelDesktop, AnInsertWithNowhereToGoExplainsItselfOnTheNotice) {
    using namespace detail_NoticePanelDesktopTest;
    ZV_REQUIRE_DESKTOP();
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    scheduler().advance(std::chrono::seconds(5));
    auto* desktop = dynamic_cast<sim::SimDesktop*>(app.platform().workspace.get());
    ASSERT_TRUE(desktop);
    desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    desktop->focus(desktop->addTextField(desktop->addWindow(100, QStringLiteral("Inbox")), {},
                                         QStringLiteral("AXSecureTextField")));
    app.dictationPipeline().insertText(QStringLiteral("Bis morgen um neun"), false);
    scheduler().settle();
    desktop->terminate(100);
    scheduler().advance(std::chrono::seconds(1));

    auto shown = [&]() -> QQuickWindow* {
        QQuickWindow* window = nullptr;
        const bool ready = scheduler().pumpUntil([&] {
            window = app.noticePresenter().panel();
            if (!window || !window->isExposed())
                return false;
            const auto cards = visibleItems(window->contentItem(), QStringLiteral("noticeCard"));
            return !cards.empty() && cards[0]->height() > 0 && window->height() + 1 > cards[0]->height();
        });
        return ready ? window : nullptr;
    };
    auto actions = [&] { return visibleItems(shown()->contentItem(), QStringLiteral("noticeAction")); };
    auto shows = [&](const QString& text) {
        std::function<bool(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (i->isVisible() && i->property("text").toString() == text)
                return true;
            for (QQuickItem* c : i->childItems())
                if (walk(c))
                    return true;
            return false;
        };
        return walk(shown()->contentItem());
    };
    ASSERT_TRUE(shown());
    ASSERT_EQ(actions().size(), 2u);
    EXPECT_EQ(actions()[0]->property("text").toString(), QStringLiteral("Einfügen"));
    QQuickItem* insert = actions()[0];
    sendClick(insert->window(), insert->mapToScene(QPointF(insert->width() / 2, insert->height() / 2)));
    const QString why =
        QStringLiteral("Kein Ziel für den Text gefunden. Klicke in ein Textfeld und wähle dann "
                       "noch einmal „Einfügen“ – oder „Kopieren“.");
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().advance(std::chrono::milliseconds(100));
        return shown() && shows(why);
    }));
    EXPECT_TRUE(shows(QStringLiteral("Nicht eingefügt")));
    EXPECT_TRUE(shows(QStringLiteral("Bis morgen um neun")));
    EXPECT_EQ(app.noticeReporter().events().size(), 1u) << "the same notice, told why";
    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("notice-panels"));
    QDir().mkpath(dir);
    EXPECT_TRUE(
        shown()->grabWindow().save(QDir(dir).filePath(QStringLiteral("NoticeStack-insert-refused.png"))));

    // "Kopieren" still takes the text along.
    QQuickItem* copy = actions().at(1);
    sendClick(copy->window(), copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2)));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return app.platform().pasteboard->string() == QStringLiteral("Bis morgen um neun");
    }));
    app.stop();
}

} // namespace zv::test
