// The shared popover: the side it opens on, from the arrow edge it is given or from the room
// the window leaves around the item it points at, and its shown flag following open and close,
// also when an owner binds it to a flag of its own.

#include "app/Application.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AdaptivePopoverTest {

// A window 400 × 300 with one item near its top, one in its middle and one that the test moves
// to its bottom right corner (as a layout places an item after it was made), each with a
// popover of 80 × 140 px; `edge` is the arrow edge given to all (0: none).
QByteArray scene(int edge) {
    return QStringLiteral(R"(
import QtQuick
import ZelvanVoice.Components
Window {
    width: 400; height: 300
    property alias high: highPopover
    property alias mid: midPopover
    property alias low: lowPopover
    Rectangle {
        x: 150; y: 20; width: 100; height: 30
        AdaptivePopover { id: highPopover; arrowEdge: %1; Item { implicitWidth: 120; implicitHeight: 60 } }
    }
    Rectangle {
        x: 150; y: 135; width: 100; height: 30
        AdaptivePopover { id: midPopover; arrowEdge: %1; Item { implicitWidth: 120; implicitHeight: 60 } }
    }
    Rectangle {
        objectName: "lowItem"
        width: 100; height: 30
        AdaptivePopover { id: lowPopover; arrowEdge: %1; Item { implicitWidth: 120; implicitHeight: 60 } }
    }
}
)")
        .arg(edge)
        .toUtf8();
}

struct Placement {
    int edge;
    double x;
    double y;
};

Placement placed(QObject* popover) {
    return {popover->property("effectiveEdge").toInt(), popover->property("x").toDouble(),
            popover->property("y").toDouble()};
}

} // namespace detail_AdaptivePopoverTest

TEST(AdaptivePopover, OpensOnTheGivenSideOrWhereThereIsRoom) {
    using detail_AdaptivePopoverTest::placed;
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    struct Case {
        int edge;
        int highEdge;
        int midEdge;
        int lowEdge;
    };
    // The middle item has room on every side, so it shows the given edge; the others open on the
    // opposite side where the window would cut the popover off on the given one.
    for (const Case& c : {Case{0, Qt::TopEdge, Qt::TopEdge, Qt::BottomEdge},
                          Case{Qt::TopEdge, Qt::TopEdge, Qt::TopEdge, Qt::BottomEdge},
                          Case{Qt::BottomEdge, Qt::TopEdge, Qt::BottomEdge, Qt::BottomEdge},
                          Case{Qt::LeftEdge, Qt::LeftEdge, Qt::LeftEdge, Qt::RightEdge},
                          Case{Qt::RightEdge, Qt::RightEdge, Qt::RightEdge, Qt::RightEdge}}) {
        SCOPED_TRACE(c.edge);
        QQmlComponent component(&app.qmlEngine());
        component.setData(detail_AdaptivePopoverTest::scene(c.edge), QUrl());
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->show();
        QObject* high = root->property("high").value<QObject*>();
        QObject* mid = root->property("mid").value<QObject*>();
        QObject* low = root->property("low").value<QObject*>();
        QObject* lowItem = root->findChild<QObject*>(QStringLiteral("lowItem"));
        lowItem->setProperty("x", 280);
        lowItem->setProperty("y", 250);
        for (QObject* popover : {high, mid, low})
            popover->setProperty("presented", true);
        scheduler().settle();

        const auto h = placed(high);
        const auto m = placed(mid);
        const auto l = placed(low);
        EXPECT_EQ(h.edge, c.highEdge);
        EXPECT_EQ(m.edge, c.midEdge);
        EXPECT_EQ(l.edge, c.lowEdge);
        for (const auto& p : {h, m, l}) {
            switch (p.edge) {
            case Qt::TopEdge:
                EXPECT_GT(p.y, 30) << "below the item";
                break;
            case Qt::BottomEdge:
                EXPECT_LT(p.y, 0) << "above the item";
                break;
            case Qt::LeftEdge:
                EXPECT_GT(p.x, 100) << "right of the item";
                break;
            case Qt::RightEdge:
                EXPECT_LT(p.x, 0) << "left of the item";
                break;
            }
        }
        EXPECT_TRUE(high->property("opened").toBool());
        QMetaObject::invokeMethod(high, "close");
        scheduler().settle();
        EXPECT_FALSE(high->property("presented").toBool()) << "closing clears the shown flag";
    }
}

// Closed from within, a popover bound to its owner's flag lowers that flag and opens again the
// next time the flag is raised (the binding survives the close).
TEST(AdaptivePopover, ABoundFlagOpensItAgainAfterItClosedItself) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    QQmlComponent component(&app.qmlEngine());
    component.setData(R"(
import QtQuick
import ZelvanVoice.Components
Window {
    width: 400; height: 300
    property bool showing: false
    property alias popover: popover
    Rectangle {
        x: 150; y: 20; width: 100; height: 30
        AdaptivePopover {
            id: popover
            presented: showing
            onDismissed: showing = false
            Item { implicitWidth: 120; implicitHeight: 60 }
        }
    }
}
)",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    qobject_cast<QQuickWindow*>(root.get())->show();
    QObject* popover = root->property("popover").value<QObject*>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        root->setProperty("showing", true);
        scheduler().settle();
        EXPECT_TRUE(popover->property("opened").toBool());
        QMetaObject::invokeMethod(popover, "close");
        scheduler().settle();
        EXPECT_FALSE(root->property("showing").toBool());
        EXPECT_FALSE(popover->property("presented").toBool());
    }
}

// A popover in a slot is made only when its flag is first raised, opens as it is made, and
// stays made: closed from within it lowers the flag and opens again, the same popover.
TEST(AdaptivePopover, ASlotMakesItsPopoverWhenFirstAskedAndKeepsIt) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    QQmlComponent component(&app.qmlEngine());
    component.setData(R"(
import QtQuick
import ZelvanVoice.Components
Window {
    width: 400; height: 300
    property bool showing: false
    property alias slot: slot
    Rectangle {
        id: anchor
        x: 150; y: 20; width: 100; height: 30
        ZVPopoverSlot {
            id: slot
            presented: showing
            popover: AdaptivePopover {
                anchorItem: anchor
                presented: showing
                onDismissed: showing = false
                Item { implicitWidth: 120; implicitHeight: 60 }
            }
        }
    }
}
)",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    qobject_cast<QQuickWindow*>(root.get())->show();
    QObject* slot = root->property("slot").value<QObject*>();
    scheduler().settle();
    EXPECT_EQ(slot->property("item").value<QObject*>(), nullptr) << "nothing made before it is asked for";

    QObject* first = nullptr;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        root->setProperty("showing", true);
        scheduler().settle();
        QObject* popover = slot->property("item").value<QObject*>();
        ASSERT_NE(popover, nullptr);
        if (!first)
            first = popover;
        EXPECT_EQ(popover, first) << "the same popover each time";
        EXPECT_TRUE(popover->property("opened").toBool());
        QMetaObject::invokeMethod(popover, "close");
        scheduler().settle();
        EXPECT_FALSE(root->property("showing").toBool());
        EXPECT_FALSE(popover->property("presented").toBool());
    }
}

// A slot whose flag is already raised as it is made has its popover at once, and keeps it once
// the flag goes down: the slot does not drop what it has made.
TEST(AdaptivePopover, ASlotAskedFromTheStartKeepsItsPopover) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    QQmlComponent component(&app.qmlEngine());
    component.setData(R"(
import QtQuick
import ZelvanVoice.Components
Window {
    width: 400; height: 300
    property bool showing: true
    property alias slot: slot
    Item {
        ZVPopoverSlot {
            id: slot
            presented: showing
            popover: Item { objectName: "made" }
        }
    }
}
)",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QObject* slot = root->property("slot").value<QObject*>();
    QObject* made = slot->property("item").value<QObject*>();
    ASSERT_NE(made, nullptr) << "made as the slot is";
    root->setProperty("showing", false);
    scheduler().settle();
    EXPECT_EQ(slot->property("item").value<QObject*>(), made);
    root->setProperty("showing", true);
    scheduler().settle();
    EXPECT_EQ(slot->property("item").value<QObject*>(), made);
}

// A popover stays within its window and within the visible frame of the screen: an item at the
// window's right edge, and one in a window that reaches past the screen's right edge, get their
// popover slid back inside (4 from the edge), its arrow still over the item's centre.
TEST(AdaptivePopover, StaysWithinTheWindowAndTheScreensVisibleFrame) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect visible = screen->availableGeometry();
    struct Case {
        const char* name;
        QPoint windowAt;
        int itemX;
    } cases[] = {
        {"item at the window's right edge", visible.topLeft() + QPoint(10, 10), 330},
        {"window past the screen's right edge", QPoint(visible.right() - 250, visible.top() + 10), 190}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQmlComponent component(&app.qmlEngine());
        component.setData(QStringLiteral(R"(
import QtQuick
import ZelvanVoice.Components
Window {
    width: 400; height: 300
    property alias popover: popover
    property alias item: anchor
    Rectangle {
        id: anchor
        x: %1; y: 20; width: 60; height: 30
        AdaptivePopover { id: popover; arrowEdge: Qt.TopEdge; Item { implicitWidth: 200; implicitHeight: 60 } }
    }
}
)")
                              .arg(c.itemX)
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->setPosition(c.windowAt);
        window->show();
        auto* popover = root->property("popover").value<QObject*>();
        auto* anchor = root->property("item").value<QQuickItem*>();
        popover->setProperty("presented", true);
        scheduler().settle();
        auto* popup = popover->property("background").value<QQuickItem*>();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popover->property("effectiveEdge").toInt(), int(Qt::TopEdge));
        const QRectF inWindow = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()));
        const QRectF global = inWindow.translated(window->position());
        EXPECT_LE(inWindow.right(), window->width() - 4 + 0.5);
        EXPECT_GE(inWindow.left(), 4 - 0.5);
        EXPECT_LE(global.right(), visible.x() + visible.width() - 4 + 0.5);
        // The arrow over the item's centre.
        const double centre = anchor->mapToScene(QPointF(anchor->width() / 2, 0)).x();
        EXPECT_NEAR(inWindow.left() + popover->property("arrowAt").toDouble(), centre, 0.5);
    }
}

// A hover bubble over a view at the window's right edge is slid back inside, 4 from the edge.
TEST(AdaptivePopover, AHoverBubbleAtTheEdgeStaysInTheWindow) {
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    QQmlComponent component(&app.qmlEngine());
    component.setData(R"(
import QtQuick
import ZelvanVoice.Components
Window {
    width: 400; height: 300
    property alias tip: tip
    Rectangle {
        x: 376; y: 120; width: 20; height: 20
        ZVIconHoverTooltip { id: tip; text: "Ein längerer Hinweis am Rand"; external: true }
    }
}
)",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    window->setPosition(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(10, 10));
    window->show();
    auto* tip = root->property("tip").value<QQuickItem*>();
    tip->setProperty("hoveredBy", true);
    scheduler().advance(std::chrono::milliseconds(300));
    scheduler().settle();
    QQuickItem* bubble = nullptr;
    for (QQuickItem* child : tip->childItems())
        if (child->objectName() == QLatin1String("tooltipBubble"))
            bubble = child;
    ASSERT_TRUE(bubble);
    ASSERT_GT(bubble->width(), 40);
    const QRectF placed = bubble->mapRectToScene(QRectF(0, 0, bubble->width(), bubble->height()));
    EXPECT_LE(placed.right(), window->width() - 4 + 0.5);
    EXPECT_GE(placed.left(), 4 - 0.5);
}

} // namespace zv::test
