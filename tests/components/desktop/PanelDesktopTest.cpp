// Floating panels, the floating tooltip and the hover cursor on a real X11 desktop (Xvfb and a
// window manager): the pointer is moved on the X server, panels are shown beside the gallery.

#include "app/Application.h"
#include "assistant/AnswerModel.h"
#include "assistant/AnswerPresenter.h"
#include "assistant/AssistantSessionController.h"
#include "components/FloatingTooltip.h"
#include "components/HoverCursor.h"
#include "components/SchwebePanel.h"
#include "controller/DictationPipeline.h"
#include "devservice/DictationRoutes.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "session/DictationSession.h"
#include "support/ControllerState.h"
#include "support/ManualScheduler.h"
#include "support/SignedInApp.h"
#include "support/TestEnvironment.h"
#include "views/assistant/AnswerPanelWindow.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "XInput.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_PanelDesktopTest {

class Panels : public ::testing::Test {
protected:
    void SetUp() override {
        ZV_REQUIRE_DESKTOP();
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
        ASSERT_TRUE(app->showComponentGallery(false));
        gallery = app->componentGallery();
        gallery->setPosition(0, 0);
        ASSERT_TRUE(scheduler().pumpUntil([&] { return gallery->isExposed(); }));
        gallery->requestActivate();
        ASSERT_TRUE(scheduler().pumpUntil([&] { return gallery->isActive(); }));
    }
    void TearDown() override {
        panelObject.reset();
        if (app)
            app->stop();
    }

    SchwebePanel* makePanel(const QString& body) {
        QQmlComponent component(&app->qmlEngine());
        component.setData(
            QStringLiteral("import QtQuick\nimport ZelvanVoice.Components\nSchwebePanel {\n%1\n}\n")
                .arg(body)
                .toUtf8(),
            QUrl(QStringLiteral("qrc:/test/Panel.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        panelObject.reset(component.create());
        return qobject_cast<SchwebePanel*>(panelObject.get());
    }
    static QPoint centreOf(QQuickItem* it) {
        return it->mapToGlobal(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    }
    bool until(const std::function<bool()>& condition) { return scheduler().pumpUntil(condition); }

    std::unique_ptr<Application> app;
    QQuickWindow* gallery = nullptr;
    std::unique_ptr<QObject> panelObject;
};

// The atoms of a window's _NET_WM_STATE, by name.
QStringList netWmState(QWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const auto intern = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    };
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, xcb_window_t(window->winId()), intern("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
        nullptr);
    QStringList names;
    if (!reply)
        return names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        free(name);
    }
    free(reply);
    return names;
}

// The window's _NET_WM_DESKTOP (0xFFFFFFFF: every desktop); 0 when unset.
uint32_t netWmDesktop(QWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return 0;
    const char* name = "_NET_WM_DESKTOP";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    if (!atom)
        return 0;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    free(atom);
    uint32_t desktop = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        desktop = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    free(reply);
    return desktop;
}

// The screen's pixels in `rect` (root window coordinates), as the X server shows them.
QImage screenPixels(const QRect& rect) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        nullptr);
    QImage image;
    if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) == rect.width() * rect.height() * 4)
        image = QImage(xcb_get_image_data(reply), rect.width(), rect.height(), QImage::Format_RGB32).copy();
    free(reply);
    return image;
}

// Paints the desktop's background (the root window) in `rgb`.
void paintDesktop(uint32_t rgb) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXEL, &rgb);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_flush(c);
}

} // namespace detail_PanelDesktopTest

using detail_PanelDesktopTest::Panels;

TEST_F(Panels, APanelShowsWithoutTakingTheFocusOnEveryDesktopAndMovesByItsBackground) {
    SchwebePanel* panel = makePanel(QStringLiteral(R"(
        x: 900; y: 500; width: 240; height: 120; color: "#404040"; allDesktops: true
        ZVFensterZiehFlaeche { anchors.fill: parent })"));
    ASSERT_TRUE(panel);
    panel->show();
    ASSERT_TRUE(until([&] { return panel->isExposed(); }));
    // On every desktop: the window manager keeps it there (sticky).
    ASSERT_TRUE(until([&] {
        return detail_PanelDesktopTest::netWmDesktop(panel) == 0xFFFFFFFFu ||
               detail_PanelDesktopTest::netWmState(panel).contains(QStringLiteral("_NET_WM_STATE_STICKY"));
    })) << detail_PanelDesktopTest::netWmDesktop(panel);
    EXPECT_TRUE(gallery->isActive()) << "the gallery keeps the focus";
    EXPECT_FALSE(panel->isActive());

    // The first press on the panel, which is not active, already drags it.
    const QPoint start = panel->position();
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseMove(panel, QPoint(80, 60));
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
    ASSERT_TRUE(until([&] { return panel->position() != start; }));
    // Right and down, as the pointer went (the exact offset is checked offscreen: synthetic events
    // here are replayed against the moved window).
    EXPECT_GT(panel->position().x(), start.x());
    EXPECT_GT(panel->position().y(), start.y());
    EXPECT_TRUE(gallery->isActive());
}

// A panel its creator keeps off every desktop stays on the one it was shown on; the workspace
// tells whether the user sees it, and the panel joins every desktop once it is asked to.
TEST_F(Panels, APanelOnOneDesktopStaysThereAndTheWorkspaceSaysWhetherItIsSeen) {
    XInput input;
    ASSERT_TRUE(input.isOpen());
    X11Workspace workspace;
    SchwebePanel* panel =
        makePanel(QStringLiteral(R"(x: 900; y: 500; width: 240; height: 120; color: "#404040")"));
    ASSERT_TRUE(panel);
    panel->show();
    ASSERT_TRUE(until([&] { return panel->isExposed(); }));
    const auto seen = [&] { return workspace.isOnActiveDesktop(panel->winId()); };
    ASSERT_TRUE(until([&] { return seen() == true; }));
    EXPECT_FALSE(detail_PanelDesktopTest::netWmState(panel).contains(QStringLiteral("_NET_WM_STATE_STICKY")));
    EXPECT_EQ(detail_PanelDesktopTest::netWmDesktop(panel), 0u);

    input.switchDesktop(1);
    EXPECT_TRUE(until([&] { return seen() == false; })) << "left behind on the first desktop";
    panel->setAllDesktops(true);
    EXPECT_TRUE(until([&] { return seen() == true; })) << "now on every desktop";

    // Taken off every desktop again while the second one shows: it stays there.
    panel->setAllDesktops(false);
    ASSERT_TRUE(until([&] {
        return !detail_PanelDesktopTest::netWmState(panel).contains(QStringLiteral("_NET_WM_STATE_STICKY"));
    }));
    EXPECT_TRUE(until([&] { return detail_PanelDesktopTest::netWmDesktop(panel) == 1u; }));
    EXPECT_EQ(seen(), true);
    input.switchDesktop(0);
    EXPECT_TRUE(until([&] { return seen() == false; }));
    EXPECT_FALSE(workspace.isOnActiveDesktop(0).has_value()) << "no such window";
}

TEST_F(Panels, TheHoverCursorAndTheFloatingTooltipFollowTheRealPointer) {
    QQmlComponent component(&app->qmlEngine());
    component.setData(R"(import QtQuick
import ZelvanVoice.Components
Window {
    x: 200; y: 200; width: 400; height: 300; color: "white"
    Rectangle { objectName: "button"; x: 100; y: 120; width: 120; height: 40; color: "#cccccc"
        ZVHoverCursor { objectName: "cursor" }
        ZVFloatingTooltip { text: "Kopieren" } }
})",
                      QUrl(QStringLiteral("qrc:/test/Hover.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> windowObject(component.create());
    auto* window = qobject_cast<QQuickWindow*>(windowObject.get());
    window->show();
    window->requestActivate();
    ASSERT_TRUE(until([&] { return window->isExposed() && window->isActive(); }));
    auto* button = windowObject->findChild<QQuickItem*>(QStringLiteral("button"));
    auto* state = windowObject->findChild<QObject*>(QStringLiteral("cursor"))
                      ->property("cursorState")
                      .value<HoverCursorState*>();
    ASSERT_TRUE(button && state);

    QCursor::setPos(centreOf(button));
    ASSERT_TRUE(until([&] { return state->inside(); }));
    EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);

    // The tooltip comes up 1.2 s later above the button, in a panel of its own that takes no focus.
    FloatingTooltipWindow* tooltip = app->floatingTooltip();
    scheduler().advance(FloatingTooltipAnchor::kDelay);
    ASSERT_TRUE(tooltip->isShown());
    ASSERT_TRUE(until([&] { return tooltip->panel()->isExposed(); }));
    EXPECT_LT(tooltip->panel()->geometry().bottom(), button->mapToGlobal(QPointF()).y());
    EXPECT_TRUE(window->isActive());

    // A panel over the button takes the hand away although the button lies below the pointer.
    SchwebePanel* cover = makePanel(QStringLiteral("width: 200; height: 100; color: \"#202020\""));
    cover->setPosition(centreOf(button) - QPoint(100, 50));
    cover->show();
    ASSERT_TRUE(until([&] { return cover->isExposed(); }));
    QCursor::setPos(centreOf(button) + QPoint(1, 0));
    ASSERT_TRUE(until([&] { return !state->inside(); }));
    cover->hide();

    // Away from the button: the tooltip goes at the next check.
    QCursor::setPos(window->position() + QPoint(5, 5));
    ASSERT_TRUE(until([&] { return !state->inside(); }));
    scheduler().advance(FloatingTooltipWindow::kWatchInterval);
    EXPECT_FALSE(tooltip->isShown());
}

// Where no compositing manager draws translucent windows (the private desktop has none), a panel
// with rounded corners shows its surface up to its edge and the desktop around it: no pixel of its
// corners shows the black of a clear window, blended or not.
TEST_F(Panels, RoundedPanelsShowNoDarkFringeWithoutACompositingManager) {
    using namespace detail_PanelDesktopTest;
    ASSERT_FALSE(windowSystemComposites());
    // The desktop in one colour, nothing else on it.
    gallery->hide();
    paintDesktop(0x5080c0);
    SchwebePanel* panel = makePanel(QStringLiteral(R"(
        x: 700; y: 420; width: 240; height: 140
        ZVMaterial { anchors.fill: parent; anchors.margins: 20; style: ZVMaterial.Pane; radius: 16; formsWindow: true }
    )"));
    ASSERT_TRUE(panel);
    panel->show();
    ASSERT_TRUE(until([&] { return panel->isExposed(); }));
    // Until the window has been drawn and cut to its surface: its corner shows the desktop.
    QImage shown;
    ASSERT_TRUE(until([&] {
        panel->requestUpdate();
        shown = screenPixels(panel->geometry());
        return !panel->mask().isEmpty() && !shown.isNull() && (shown.pixel(2, 2) & 0xffffff) == 0x5080c0u &&
               (shown.pixel(shown.width() / 2, shown.height() / 2) & 0xffffff) != 0x5080c0u;
    }));
    const QRgb desktop = shown.pixel(2, 2);
    EXPECT_EQ(desktop & 0xffffff, 0x5080c0u) << "the shadow's margin shows the desktop";
    const QRgb surface = shown.pixel(shown.width() / 2, shown.height() / 2);
    const auto luma = [](QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); };
    const double darkest = std::min(luma(desktop), luma(surface)) - 25;
    QStringList dark;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (luma(shown.pixel(x, y)) < darkest)
                dark << QStringLiteral("%1,%2").arg(x).arg(y);
    shown.save(QDir(binaryDir()).filePath(QStringLiteral("rounded-panel-on-the-desktop.png")));
    EXPECT_TRUE(dark.isEmpty()) << dark.size()
                                << " dark pixels: " << dark.mid(0, 12).join(u' ').toStdString();
}

// Without a compositing manager no pixel of a panel shows before it is drawn: shown, the window
// shows nothing until its first frame is on screen (the window manager's frame or the server's
// background would show a blank block meanwhile), and a surface that grows takes in its new
// pixels only once the frame that draws them is on screen.
TEST_F(Panels, APanelShowsNoPixelBeforeItIsDrawn) {
    ASSERT_FALSE(windowSystemComposites());
    gallery->hide();
    SchwebePanel* panel = makePanel(QStringLiteral(R"(
        x: 700; y: 420; width: 420; height: 300
        ZVMaterial { objectName: "surface"; width: 420; height: 128; style: ZVMaterial.Pane; radius: 16; formsWindow: true }
    )"));
    ASSERT_TRUE(panel);
    auto* surface = panel->findChild<QQuickItem*>(QStringLiteral("surface"));
    ASSERT_TRUE(surface);
    int frames = 0;
    QObject::connect(panel, &QQuickWindow::frameSwapped, panel, [&] { ++frames; });
    panel->show();
    EXPECT_FALSE(panel->mask().intersects(QRect(QPoint(), panel->size()))) << "shown before it is drawn";
    ASSERT_TRUE(until([&] { return frames > 0 && panel->mask().contains(QPoint(210, 64)); }));
    EXPECT_FALSE(panel->mask().contains(QPoint(210, 200)));

    // It grows: the frame that draws the new part is drawn under the old shape.
    const QPoint grown(210, 200);
    bool shownWhileDrawn = false;
    bool drawnOnce = false;
    QObject::connect(panel, &QQuickWindow::afterAnimating, panel, [&] {
        if (!drawnOnce && surface->height() > 128) {
            drawnOnce = true;
            shownWhileDrawn = panel->mask().contains(grown);
        }
    });
    surface->setHeight(260);
    ASSERT_TRUE(until([&] { return panel->mask().contains(grown); }));
    EXPECT_TRUE(drawnOnce);
    EXPECT_FALSE(shownWhileDrawn) << "the new part showed before it was drawn";

    // Hidden and shown again: nothing of its old picture shows before the new one is drawn.
    panel->hide();
    panel->show();
    EXPECT_FALSE(panel->mask().intersects(QRect(QPoint(), panel->size())));
    ASSERT_TRUE(until([&] { return panel->mask().contains(grown); }));
}

// The answer panel's question field takes the keyboard: the dictation counts the panel as one of
// the program's own, and a return hold open at that moment drops what it held back.
TEST(AnswerPanelDesktop, TheAnswerPanelWithTheKeyboardIsOneOfTheProgramsOwnPanels) {
    ZV_REQUIRE_DESKTOP();
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    scheduler().settle();
    DictationPipeline& c = app.dictationPipeline();
    auto* desktop = dynamic_cast<sim::SimDesktop*>(app.platform().workspace.get());
    ASSERT_NE(desktop, nullptr);
    desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    desktop->addWindow(100);
    desktop->setFrontmost(100);
    c.seams().assistant.presentDictatedAnswer(QStringLiteral("Eine Antwort."));
    ASSERT_NE(app.answerPanel(), nullptr);
    auto* panel = qobject_cast<SchwebePanel*>(app.answerPanel()->window());
    ASSERT_TRUE(panel && scheduler().pumpUntil([&] { return panel->isExposed(); }));
    EXPECT_FALSE(anyOwnPanelIsKey(c.seams())) << "shown, the panel leaves the keyboard where it was";

    test::returnHold(c).open();
    ASSERT_TRUE(test::returnHold(c).isOpen());
    panel->takeFocus();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return panel->isActive(); }));
    EXPECT_TRUE(anyOwnPanelIsKey(c.seams()));
    EXPECT_FALSE(test::returnHold(c).isOpen()) << "the held presses were not meant for the target";
    app.stop();
}

// A dictation into the answer panel's input shows the dictation's level bars in the panel on a
// real desktop; the panel is grabbed to PNG while they move.
TEST(AnswerPanelDesktop, ADictationIntoTheQuestionFieldShowsItsLevelBars) {
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    dev::installDictationRoutes(server.service());
    Application app(signedInOptions(server, PlatformResolver::all(PlatformChoice::Sim)));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    auto* capture = dynamic_cast<sim::SimAudioCapture*>(app.platform().audioCapture.get());
    ASSERT_TRUE(capture);
    const sim::SimInputDevice microphone{
        .id = 11, .uid = QStringLiteral("mic"), .name = QStringLiteral("Mikrofon"), .isBuiltIn = true};
    capture->addDevice(microphone);
    capture->setDefaultInput(microphone.id);
    scheduler().settle();
    AssistantSeam& seam = app.dictationPipeline().seams().assistant;
    seam.presentDictatedAnswer(QStringLiteral("Ein Satz als Antwort."));
    ASSERT_NE(app.answerPanel(), nullptr);
    QQuickWindow* panel = app.answerPanel()->window();
    ASSERT_TRUE(panel && scheduler().pumpUntil([&] { return panel->isExposed(); }));
    AnswerPresenter& presenter = app.assistant().presenter();
    presenter.setInputFocused(true);
    seam.setAnswerLiveDictation(AnswerLiveDictation::idle);

    const auto session = app.dictationSession();
    test::admission(app.dictationPipeline())
        .startDictation(false, false, std::nullopt, false, {}, false, false);
    ASSERT_EQ(presenter.model().liveDictation(), AnswerModel::LiveDictationState::connecting);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().advance(std::chrono::milliseconds(20));
        return presenter.model().liveDictation() == AnswerModel::LiveDictationState::recording;
    })) << int(session->phase())
        << " " << int(presenter.model().liveDictation());
    // Delegates are not QObject children of the window: the visual tree is searched.
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == QLatin1String("AnswerLevelBars"))
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* found = find(child))
                return found;
        return nullptr;
    };
    QQuickItem* bars = find(panel->contentItem());
    ASSERT_NE(bars, nullptr);
    session->levelMeter().set(0.8f);
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_TRUE(bars->isVisible());
    EXPECT_GT(bars->opacity(), 0.5);
    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("answer-panel"));
    QDir().mkpath(dir);
    EXPECT_TRUE(panel->grabWindow().save(QDir(dir).filePath(QStringLiteral("live-level.png"))));

    session->cancel(TelemetryEvent::AbortSource::quit, false);
    for (int i = 0; i < 100 && session->phase() != DictationSession::Phase::idle; ++i)
        scheduler().advance(std::chrono::milliseconds(10));
    app.stop();
}

} // namespace zv::test
