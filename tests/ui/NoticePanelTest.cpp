// The notice panel: where it stands, what its model makes of a stack, and the panel itself
// offscreen, clicked with QTest.

#include "app/Application.h"
#include "components/ButtonStyle.h"
#include "notices/NativeNotificationEscalator.h"
#include "notices/NotificationReporter.h"
#include "support/TestEnvironment.h"
#include "views/livepill/LivePillPresenter.h"
#include "views/notices/NoticePanelGeometry.h"
#include "views/notices/NoticeReport.h"
#include "views/notices/NoticeStackModel.h"
#include "views/notices/NotificationManagerPresenter.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <limits>

namespace zv::test {

TEST(NoticePanelGeometry, TopRightAndBottomCentreOfTheVisibleFrame) {
    const QRectF visible(0, 25, 1440, 875);
    const QSizeF panel(356, 120);
    struct Case {
        NotificationPosition position;
        double inset;
        QPointF origin;
    };
    for (const Case c : {Case{NotificationPosition::topRight, 122, {1060, 756}},
                         Case{NotificationPosition::bottomCenter, 122, {542, 171}},
                         Case{NotificationPosition::bottomCenter, 0, {542, 49}}})
        EXPECT_EQ(noticePanelOrigin(visible, panel, c.position, c.inset), c.origin) << c.inset;
    // The front card: the top 356 points of the panel's right edge.
    EXPECT_EQ(noticeFrontCardRect(QRectF(1060, 756, 356, 120), 80), QRectF(1060, 796, 356, 80));
}

TEST(NoticeStackModel, ActionsRingAndOverflowAsTheCardShowsThem) {
    NotificationStackView view;
    view.expanded = NotificationEvent::make(NotificationRootCause::insertUnconfirmed,
                                            NotificationSeverity::info, NotificationLifecycle::actionRequired,
                                            NotificationAutoDismiss{8}, ZVIcon::info, QStringLiteral("t"));
    using A = NotificationAction;
    view.expanded.actions = {A::make(A::Kind::copy, A::Style::secondary, QStringLiteral("eins"), {}),
                             A::make(A::Kind::insert, A::Style::primary, QStringLiteral("zwei"), {}),
                             A::make(A::Kind::notNow, A::Style::secondary, QStringLiteral("drei"), {})};
    view.autoDismissRemaining = 20;
    view.overflow.resize(2);
    NoticeStackModel model(view);
    QStringList labels;
    for (const QVariant& a : model.actions())
        labels << a.toMap().value(QStringLiteral("label")).toString();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("zwei"), QStringLiteral("eins"), QStringLiteral("drei")}));
    // An info notice's primary action is neutral, a raised one's prominent.
    EXPECT_EQ(model.actions()[0].toMap().value(QStringLiteral("variant")).toInt(),
              int(ZVButtonStyle::Neutral));
    EXPECT_FALSE(model.titleOnly());
    EXPECT_EQ(model.overflowLabel(), QStringLiteral("+2 weitere"));
    // A remaining time above the duration starts full; a negative or odd one empty.
    EXPECT_DOUBLE_EQ(model.ringRemaining(), 8);
    EXPECT_DOUBLE_EQ(NoticeStackModel::ringStart(-3, 8), 0);
    EXPECT_DOUBLE_EQ(NoticeStackModel::ringStart(std::numeric_limits<double>::quiet_NaN(), 8), 0);
    EXPECT_DOUBLE_EQ(NoticeStackModel::ringFraction(2, 0), 0);
    EXPECT_DOUBLE_EQ(NoticeStackModel::ringFraction(2, 8), 0.25);

    // The ring runs down every 0.05 s and stops while hovered.
    scheduler().advance(std::chrono::seconds(1));
    EXPECT_NEAR(model.ringSecondsNow(), 7, 1e-9);
    model.setHovered(true);
    scheduler().advance(std::chrono::seconds(1));
    EXPECT_NEAR(model.ringSecondsNow(), 7, 1e-9);

    view.autoDismissRemaining.reset();
    EXPECT_FALSE(NoticeStackModel(view).ringVisible());
    view.expanded.actions.clear();
    EXPECT_TRUE(NoticeStackModel(view).titleOnly());
}

TEST(NoticeReport, PostsASixSecondTerminalNoticeAndRefusesUnknownValues) {
    NoticeReport report;
    report.report(QStringLiteral("ohne Empfänger"), {}, QStringLiteral("updateCheck"), 0,
                  QStringLiteral("zv-info"));
    std::vector<NotificationEvent> posted;
    QObject::connect(&report, &NoticeReport::posted,
                     [&](const NotificationEvent& e) { posted.push_back(e); });
    report.report(QStringLiteral("Titel"), QString(), QStringLiteral("updateCheck"), 1,
                  QStringLiteral("zv-info"));
    report.report(QStringLiteral("x"), QString(), QStringLiteral("keineUrsache"), 1,
                  QStringLiteral("zv-info"));
    report.report(QStringLiteral("x"), QString(), QStringLiteral("updateCheck"), 9,
                  QStringLiteral("zv-info"));
    ASSERT_EQ(posted.size(), 1u);
    const NotificationEvent& e = posted[0];
    EXPECT_EQ(e.title, QStringLiteral("Titel"));
    EXPECT_FALSE(e.detail);
    EXPECT_FALSE(e.dictationID);
    EXPECT_EQ(e.severity, NotificationSeverity::warning);
    EXPECT_EQ(e.lifecycle, NotificationLifecycle::terminal);
    EXPECT_EQ(e.persistence, NotificationPersistence(NotificationAutoDismiss{6.0}));
    EXPECT_TRUE(e.actions.empty());
}

namespace detail_NoticePanelTest {

QQuickItem* find(QQuickItem* in, const QString& name, int skip = 0) {
    std::vector<QQuickItem*> all;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        if (i->objectName() == name && i->isVisible())
            all.push_back(i);
        for (QQuickItem* c : i->childItems())
            walk(c);
    };
    walk(in);
    return int(all.size()) > skip ? all[std::size_t(skip)] : nullptr;
}

} // namespace detail_NoticePanelTest

// The application's panel: a report shows it, and its clicks reach the reporter.
TEST(NoticePanel, ShowsTheStackAndItsActionReachesTheReporter) {
    using detail_NoticePanelTest::find;
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    NotificationReporter& reporter = app.noticeReporter();
    bool inserted = false;
    std::vector<NotificationEvent> events;
    for (int i = 0; i < 5; ++i) {
        NotificationEvent e =
            NotificationEvent::make(NotificationRootCause::dictionaryLearned, NotificationSeverity::info,
                                    NotificationLifecycle::terminal, NotificationUntilAction{}, ZVIcon::info,
                                    QStringLiteral("Hinweis %1").arg(i));
        if (i == 4)
            e.actions = {
                NotificationAction::make(NotificationAction::Kind::insert, NotificationAction::Style::primary,
                                         QStringLiteral("Einfügen"), [&](std::function<void(bool)> done) {
                                             inserted = true;
                                             done(true);
                                         })};
        reporter.report(e);
        events.push_back(e);
        scheduler().advance(std::chrono::seconds(1));
    }
    // The panel on screen once laid out: its card has its height.
    auto laidOut = [&] {
        return scheduler().pumpUntil([&] {
            QQuickWindow* w = app.noticePresenter().panel();
            QQuickItem* card = w ? find(w->contentItem(), QStringLiteral("noticeCard")) : nullptr;
            return w && w->isExposed() && card && card->height() > 0 && w->height() > card->height();
        });
    };
    ASSERT_TRUE(laidOut());
    QQuickWindow* panel = app.noticePresenter().panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->width(), 356);
    auto centre = [](QQuickItem* it) {
        return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    };
    auto click = [&](const QString& name, int skip = 0) {
        ASSERT_TRUE(laidOut());
        QQuickWindow* window = app.noticePresenter().panel();
        QQuickItem* it = find(window->contentItem(), name, skip);
        ASSERT_TRUE(it) << name.toStdString();
        // Press and release sent to the window: the app under test is a QGuiApplication.
        const QPointF local = centre(it);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, local, local, window->mapToGlobal(local), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        }
        scheduler().settle();
    };
    ASSERT_TRUE(find(panel->contentItem(), QStringLiteral("noticeRow"), 1));
    EXPECT_FALSE(find(panel->contentItem(), QStringLiteral("noticeRow"), 2));

    // The card shows the newest notice with its action; "+2 weitere" holds the rest.
    QQuickItem* title = find(panel->contentItem(), QStringLiteral("noticeTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Hinweis 4"));
    EXPECT_TRUE(find(panel->contentItem(), QStringLiteral("noticeAction")));
    EXPECT_TRUE(find(panel->contentItem(), QStringLiteral("noticeOverflow")));
    // Its model hands clicks to the reporter: the action runs and closes its notice.
    click(QStringLiteral("noticeAction"));
    EXPECT_TRUE(inserted);
    EXPECT_FALSE(reporter.contains(events[4].id, NotificationRootCause::dictionaryLearned));
    app.stop();
}

// A notice at the bottom centre makes room for the live pill as the pill comes and goes, also
// when it was on screen before the pill: a dictation's pill would otherwise cover its card.
TEST(NoticePanel, BottomCentreStackMovesAboveTheLivePillAndBackDown) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    ASSERT_TRUE(app.livePillPresenter());
    app.settings().setNotificationPosition(NotificationPosition::bottomCenter);
    app.noticeReporter().report(NotificationEvent::make(
        NotificationRootCause::dictionaryLearned, NotificationSeverity::info, NotificationLifecycle::terminal,
        NotificationUntilAction{}, ZVIcon::info, QStringLiteral("Nicht eingefügt")));
    ASSERT_TRUE(app.noticePresenter().panel() && app.noticePresenter().panelFrame());
    const double resting = app.noticePresenter().panelFrame()->y();

    LivePillVisibility& pill = app.livePillPresenter()->visibility();
    pill.setVisible(true);
    ASSERT_TRUE(app.noticePresenter().panelFrame());
    EXPECT_DOUBLE_EQ(app.noticePresenter().panelFrame()->y(), resting + 122);
    pill.setVisible(false);
    EXPECT_DOUBLE_EQ(app.noticePresenter().panelFrame()->y(), resting);
    app.stop();
}

} // namespace zv::test
