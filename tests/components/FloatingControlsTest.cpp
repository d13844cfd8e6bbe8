// The floating panel base, the floating tooltip, the hover cursor and the window drag area as QML
// items in offscreen windows, on virtual time; the pointer's screen position is given by the test.

#include "ControlScene.h"
#include "app/Application.h"
#include "components/FloatingTooltip.h"
#include "components/HoverCursor.h"
#include "components/SchwebePanel.h"
#include "components/WindowDragArea.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_FloatingControlsTest {

using std::chrono::milliseconds;

// The pointer where a test puts it.
class FollowedPointer final : public PointerPosition {
public:
    explicit FollowedPointer(const QPoint& at) : at_(at) {}
    QPoint now() const override { return at_; }

private:
    const QPoint& at_;
};

class FloatingControls : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    }
    void TearDown() override {
        HoverCursorState::setPointerSource(nullptr);
        root.reset();
        app->stop();
    }

    // A window holding `body`, shown and active.
    QQuickWindow* scene(const QString& body) {
        auto* window = showControlWindow(app->qmlEngine(), root,
                                         QStringLiteral("x: 100; y: 80; width: 600; height: 400"), body);
        if (!window)
            return nullptr;
        window->requestActivate();
        scheduler().settle();
        QCoreApplication::processEvents();
        return window;
    }
    template <class T = QQuickItem> T* item(const char* name) const {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
    static QPoint centreOf(QQuickItem* it) {
        return it->mapToGlobal(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    }
    static void press(QWindow* window, QPointF local, QEvent::Type type = QEvent::MouseButtonPress) {
        const QPointF global = window->mapToGlobal(local);
        QMouseEvent event(type, local, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }

    std::unique_ptr<Application> app;
    std::unique_ptr<QObject> root;
};

} // namespace detail_FloatingControlsTest

using detail_FloatingControlsTest::FloatingControls;
using std::chrono::milliseconds;

TEST_F(FloatingControls, APanelFloatsWithoutFocusUntilAFieldIsPressed) {
    QQuickWindow* window = scene(QStringLiteral(R"(
    property SchwebePanel panel: SchwebePanel {
        width: 300; height: 120
        TextInput { objectName: "field"; width: 200; height: 30 }
        Rectangle { objectName: "plain"; y: 60; width: 200; height: 40 }
    }
    property SchwebePanel neverKeyPanel: SchwebePanel { neverKey: true; width: 100; height: 40
        TextInput { width: 100; height: 40 }
    })"));
    ASSERT_TRUE(window);
    auto* panel = qobject_cast<SchwebePanel*>(root->property("panel").value<QObject*>());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->flags() & SchwebePanel::kFlags, SchwebePanel::kFlags);
    panel->show();
    scheduler().settle();

    // A press elsewhere keeps the panel out of the focus; one on its field lets it take it.
    press(panel, QPointF(20, 80));
    EXPECT_FALSE(panel->acceptsFocus());
    EXPECT_TRUE(panel->flags() & Qt::WindowDoesNotAcceptFocus);
    press(panel, QPointF(20, 10));
    EXPECT_TRUE(panel->acceptsFocus());
    EXPECT_FALSE(panel->flags() & Qt::WindowDoesNotAcceptFocus);
    // Until it is hidden.
    panel->hide();
    EXPECT_FALSE(panel->acceptsFocus());
    EXPECT_TRUE(panel->flags() & Qt::WindowDoesNotAcceptFocus);

    // A never-key panel is not managed at all and stays out of the focus.
    auto* neverKey = qobject_cast<SchwebePanel*>(root->property("neverKeyPanel").value<QObject*>());
    ASSERT_TRUE(neverKey);
    EXPECT_TRUE(neverKey->flags() & Qt::BypassWindowManagerHint);
    neverKey->show();
    press(neverKey, QPointF(10, 10));
    EXPECT_FALSE(neverKey->acceptsFocus());
    EXPECT_TRUE(neverKey->flags() & Qt::WindowDoesNotAcceptFocus);
}

// What lies over a field decides as the press's delivery does: a drawn border lets the press
// through to the field, a mouse area over it takes the press itself.
TEST_F(FloatingControls, APressThroughADrawnCoverStillFocusesTheFieldBelow) {
    QQuickWindow* window = scene(QStringLiteral(R"(
    property SchwebePanel panel: SchwebePanel {
        width: 300; height: 120
        TextEdit { width: 200; height: 40; text: "Antwort" }
        Rectangle { width: 200; height: 40; color: "transparent"; border.width: 1; opacity: 0 }
        TextInput { y: 60; width: 200; height: 40 }
        MouseArea { y: 60; width: 200; height: 40 }
    })"));
    ASSERT_TRUE(window);
    auto* panel = qobject_cast<SchwebePanel*>(root->property("panel").value<QObject*>());
    ASSERT_TRUE(panel);
    panel->show();
    scheduler().settle();

    press(panel, QPointF(20, 80));
    EXPECT_FALSE(panel->acceptsFocus());
    press(panel, QPointF(20, 20));
    EXPECT_TRUE(panel->acceptsFocus());
    EXPECT_FALSE(panel->flags() & Qt::WindowDoesNotAcceptFocus);
}

// A text over the field (a text area's placeholder, a label laid over it) takes a press only on a
// link, as a text does: elsewhere the press reaches the field, and the panel takes the focus.
TEST_F(FloatingControls, APressOnATextOverAFieldFocusesTheField) {
    QQuickWindow* window = scene(QStringLiteral(R"(
    property SchwebePanel panel: SchwebePanel {
        width: 300; height: 120
        TextEdit { width: 200; height: 40
            Text { anchors.fill: parent; text: "Antwort eingeben" }
        }
        TextInput { y: 60; width: 200; height: 40 }
        Text { y: 60; width: 200; height: 40; textFormat: Text.StyledText
            text: "<a href=\"https://zelvan.test\">Hilfe zur Antwort</a>" }
    })"));
    ASSERT_TRUE(window);
    auto* panel = qobject_cast<SchwebePanel*>(root->property("panel").value<QObject*>());
    ASSERT_TRUE(panel);
    panel->show();
    scheduler().settle();

    // On the link, the text takes the press itself.
    press(panel, QPointF(10, 70));
    EXPECT_FALSE(panel->acceptsFocus());
    press(panel, QPointF(20, 20));
    EXPECT_TRUE(panel->acceptsFocus());
    EXPECT_FALSE(panel->flags() & Qt::WindowDoesNotAcceptFocus);
}

TEST_F(FloatingControls, TheTooltipShowsAfterTheRestAboveItsViewAndOnlyItsOwnerHidesIt) {
    QQuickWindow* window = scene(QStringLiteral(R"(
    Rectangle { x: 100; y: 200; width: 80; height: 30
        ZVFloatingTooltip { objectName: "tipA"; text: "Kopieren" } }
    Rectangle { x: 300; y: 200; width: 80; height: 30
        ZVFloatingTooltip { objectName: "tipB"; text: "Einfügen" } })"));
    ASSERT_TRUE(window);
    FloatingTooltipWindow* shared = app->floatingTooltip();
    ASSERT_TRUE(shared);
    auto* a = item("tipA")->findChild<FloatingTooltipAnchor*>();
    auto* b = item("tipB")->findChild<FloatingTooltipAnchor*>();
    ASSERT_TRUE(a && b);
    QPoint pointer = centreOf(a);
    const detail_FloatingControlsTest::FollowedPointer followed(pointer);
    shared->setPointerSource(followed);

    // Leaving before 1.2 s shows nothing.
    a->setPointerInside(true);
    scheduler().advance(milliseconds(1000));
    a->setPointerInside(false);
    scheduler().advance(milliseconds(1000));
    EXPECT_FALSE(shared->isShown());

    a->setPointerInside(true);
    scheduler().advance(milliseconds(1199));
    EXPECT_FALSE(shared->isShown());
    scheduler().advance(milliseconds(1));
    ASSERT_TRUE(shared->isShown());
    EXPECT_EQ(shared->owner(), a);
    EXPECT_TRUE(item("tipA")->property("showing").toBool());
    EXPECT_EQ(shared->text(), QStringLiteral("Kopieren"));
    const QRect tip = shared->panel()->geometry();
    const QRectF view = a->globalRect();
    EXPECT_EQ(tip.y() + tip.height(), qRound(view.y()) - 6) << "6 above the view";
    EXPECT_NEAR(tip.x() + tip.width() / 2.0, view.center().x(), 1.0) << "centred on it";
    EXPECT_TRUE(shared->panel()->flags() & Qt::WindowTransparentForInput);
    scheduler().advance(milliseconds(600));
    EXPECT_TRUE(shared->isShown()) << "the pointer rests on the view";

    // B comes up while A still owns the panel (its exit was missed): B takes it over without a
    // hide, and A's later hide request is ignored.
    pointer = centreOf(b);
    b->setPointerInside(true);
    scheduler().advance(FloatingTooltipAnchor::kDelay);
    EXPECT_EQ(shared->owner(), b);
    EXPECT_EQ(shared->text(), QStringLiteral("Einfügen"));
    a->setPointerInside(false);
    EXPECT_TRUE(shared->isShown());
    EXPECT_EQ(shared->owner(), b);

    // A pause hides it at once; hovering shows nothing until the pointer comes in anew.
    b->setPaused(true);
    EXPECT_FALSE(shared->isShown());
    b->setPaused(false);
    scheduler().advance(milliseconds(2000));
    EXPECT_FALSE(shared->isShown());
    b->setPointerInside(false);
    b->setPointerInside(true);
    scheduler().advance(FloatingTooltipAnchor::kDelay);
    EXPECT_TRUE(shared->isShown());

    // A pointer 2 outside the view without an exit: hidden at the next tick.
    pointer = QPoint(qRound(b->globalRect().right()) + 3, centreOf(b).y());
    scheduler().advance(FloatingTooltipWindow::kWatchInterval);
    EXPECT_FALSE(shared->isShown());
    EXPECT_EQ(shared->owner(), nullptr);
}

// A click on the view puts its tooltip away, and the press reaches the view beneath; the tooltip
// comes back only once the pointer has left the view and rests on it anew.
TEST_F(FloatingControls, APressOnTheViewPutsItsTooltipAwayUntilThePointerComesBack) {
    QQuickWindow* window = scene(QStringLiteral(R"(
    property int clicks: 0
    MouseArea { x: 100; y: 200; width: 80; height: 30; onClicked: clicks++
        ZVFloatingTooltip { objectName: "tip"; text: "Kopieren" } })"));
    ASSERT_TRUE(window);
    FloatingTooltipWindow* shared = app->floatingTooltip();
    ASSERT_TRUE(shared);
    auto* anchor = item("tip")->findChild<FloatingTooltipAnchor*>();
    ASSERT_TRUE(anchor);
    const QPoint pointer = centreOf(anchor);
    const detail_FloatingControlsTest::FollowedPointer followed(pointer);
    shared->setPointerSource(followed);
    const QPointF local = window->mapFromGlobal(QPointF(pointer));

    anchor->setPointerInside(true);
    scheduler().advance(FloatingTooltipAnchor::kDelay);
    ASSERT_TRUE(shared->isShown());
    press(window, local);
    press(window, local, QEvent::MouseButtonRelease);
    scheduler().settle();
    EXPECT_FALSE(shared->isShown());
    EXPECT_EQ(root->property("clicks").toInt(), 1) << "the click went to the view";
    scheduler().advance(milliseconds(3000));
    EXPECT_FALSE(shared->isShown()) << "not again while the pointer stays";
    anchor->setPointerInside(false);
    anchor->setPointerInside(true);
    scheduler().advance(FloatingTooltipAnchor::kDelay);
    EXPECT_TRUE(shared->isShown());
}

// A view whose tooltip text is empty (a control that has nothing to say in its present state)
// shows no bubble at all, neither the one drawn in the window nor the floating one.
TEST_F(FloatingControls, ATooltipWithoutTextShowsNothing) {
    QQuickWindow* window = scene(QStringLiteral(R"(
    Rectangle { x: 100; y: 200; width: 80; height: 30
        ZVIconHoverTooltip { objectName: "inWindow"; external: true; text: "" } }
    Rectangle { x: 300; y: 200; width: 80; height: 30
        ZVFloatingTooltip { objectName: "floating"; text: "" } })"));
    ASSERT_TRUE(window);
    FloatingTooltipWindow* shared = app->floatingTooltip();
    ASSERT_TRUE(shared);
    QQuickItem* inWindow = item("inWindow");
    auto* floating = item("floating")->findChild<FloatingTooltipAnchor*>();
    ASSERT_TRUE(inWindow && floating);
    const QPoint pointer = centreOf(floating);
    const detail_FloatingControlsTest::FollowedPointer followed(pointer);
    shared->setPointerSource(followed);

    const auto hoverBoth = [&](bool on) {
        inWindow->setProperty("hoveredBy", on);
        floating->setPointerInside(on);
        scheduler().advance(FloatingTooltipAnchor::kDelay);
    };
    hoverBoth(true);
    EXPECT_FALSE(inWindow->property("showing").toBool());
    EXPECT_FALSE(shared->isShown());

    // With a text, the same hover shows both.
    hoverBoth(false);
    inWindow->setProperty("text", QStringLiteral("Entfernen"));
    item("floating")->setProperty("text", QStringLiteral("Kopieren"));
    hoverBoth(true);
    EXPECT_TRUE(inWindow->property("showing").toBool());
    EXPECT_TRUE(shared->isShown());
}

TEST_F(FloatingControls, TheTooltipFollowsItsWindowAndAnOutsideHover) {
    QQuickWindow* window = scene(QStringLiteral(R"(
    Rectangle { x: 100; y: 200; width: 80; height: 30
        ZVFloatingTooltip { objectName: "tip"; text: "Kopieren" } })"));
    ASSERT_TRUE(window);
    FloatingTooltipWindow* shared = app->floatingTooltip();
    auto* anchor = item("tip")->findChild<FloatingTooltipAnchor*>();
    QPoint pointer = centreOf(anchor);
    const detail_FloatingControlsTest::FollowedPointer followed(pointer);
    shared->setPointerSource(followed);

    // The window is hidden while the tooltip shows: gone within one tick.
    anchor->setPointerInside(true);
    scheduler().advance(FloatingTooltipAnchor::kDelay);
    ASSERT_TRUE(shared->isShown());
    window->hide();
    scheduler().advance(FloatingTooltipWindow::kWatchInterval);
    EXPECT_FALSE(shared->isShown());
    // A view in a window that is not visible never shows one.
    anchor->setPointerInside(false);
    anchor->setPointerInside(true);
    scheduler().advance(FloatingTooltipAnchor::kDelay);
    EXPECT_FALSE(shared->isShown());

    // A hover given by the view triggers it even with the pointer elsewhere; the next tick sees
    // the pointer outside and hides it.
    window->show();
    scheduler().settle();
    anchor->setPointerInside(false);
    pointer = QPoint(5, 5);
    item("tip")->setProperty("aussenHover", true);
    scheduler().advance(FloatingTooltipAnchor::kDelay);
    EXPECT_TRUE(shared->isShown());
    scheduler().advance(FloatingTooltipWindow::kWatchInterval);
    EXPECT_FALSE(shared->isShown());
}

TEST_F(FloatingControls, TheHoverCursorHoldsTheHandOnlyOverTheVisibleControl) {
    QQuickWindow* window = scene(QStringLiteral(R"(
    Rectangle { objectName: "button"; x: 40; y: 40; width: 120; height: 40
        ZVHoverCursor { objectName: "cursor" } }
    Item { x: 300; y: 40; width: 100; height: 100; clip: true
        Rectangle { objectName: "hidden"; y: 150; width: 100; height: 40
            ZVHoverCursor { objectName: "hiddenCursor" } } })"));
    ASSERT_TRUE(window);
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QQuickItem* button = item("button");
    auto* state = item<QObject>("cursor")->property("cursorState").value<HoverCursorState*>();
    ASSERT_TRUE(state);
    QPoint pointer = centreOf(button);
    const detail_FloatingControlsTest::FollowedPointer followed(pointer);
    HoverCursorState::setPointerSource(&followed);

    state->setHovered(true);
    state->setPosition(QPointF(60, 20));
    EXPECT_TRUE(state->inside());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    // Another cursor set meanwhile is overridden within 16 ms.
    window->setCursor(Qt::IBeamCursor);
    scheduler().advance(HoverCursorState::kReassert);
    EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);

    // Disabling restores the arrow at once and stops the re-assertion.
    state->setEnabled(false);
    EXPECT_FALSE(state->inside());
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
    window->setCursor(Qt::IBeamCursor);
    scheduler().advance(milliseconds(100));
    EXPECT_EQ(window->cursor().shape(), Qt::IBeamCursor);
    state->setEnabled(true);
    state->setPosition(QPointF(61, 20));
    EXPECT_TRUE(state->inside());
    // So does the hover pause; on leaving, a cursor someone else set stays.
    state->setPaused(true);
    EXPECT_FALSE(state->inside());
    state->setPaused(false);
    state->setPosition(QPointF(62, 20));
    ASSERT_TRUE(state->inside());
    // The pointer leaves the control while hover events still come: the next pass lets go.
    pointer = QPoint(5, 5) + window->position();
    scheduler().advance(HoverCursorState::kReassert);
    EXPECT_FALSE(state->inside());

    // A control scrolled out of its clipping view never shows the hand.
    auto* hidden = item<QObject>("hiddenCursor")->property("cursorState").value<HoverCursorState*>();
    pointer = centreOf(item("hidden"));
    hidden->setHovered(true);
    hidden->setPosition(QPointF(50, 20));
    EXPECT_FALSE(hidden->inside());
}

TEST_F(FloatingControls, TheDragAreaMovesItsWindowButLeavesControlsTheirClicks) {
    QQuickWindow* window = scene(QStringLiteral(R"(
    ZVFensterZiehFlaeche { objectName: "drag"; anchors.fill: parent }
    MouseArea { objectName: "button"; x: 300; y: 200; width: 80; height: 30
        property int clicks: 0
        onClicked: clicks++ })"));
    ASSERT_TRUE(window);
    const QPoint start = window->position();
    press(window, QPointF(20, 20));
    EXPECT_TRUE(item<ZVFensterZiehFlaeche>("drag")->dragging());
    // The event's screen position moves by (50, 40); the window follows.
    const QPointF local(20, 20);
    const QPointF global = QPointF(start) + local + QPointF(50, 40);
    QMouseEvent move(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    EXPECT_EQ(window->position(), start + QPoint(50, 40));
    EXPECT_FALSE(item<ZVFensterZiehFlaeche>("drag")->dragging());

    const QPoint moved = window->position();
    press(window, QPointF(320, 210));
    press(window, QPointF(320, 210), QEvent::MouseButtonRelease);
    EXPECT_EQ(item("button")->property("clicks").toInt(), 1);
    EXPECT_EQ(window->position(), moved);
    EXPECT_FALSE(item<ZVFensterZiehFlaeche>("drag")->dragging());
}

} // namespace zv::test
