// The switch and the icon button, which draw and handle themselves: clicks and keys, what they
// report, how they look in each scheme and when disabled.

#include "app/Application.h"
#include "components/IconButtonItem.h"
#include "components/Palette.h"
#include "components/ToggleItem.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_PaintedControlsTest {

struct Scene {
    std::unique_ptr<Application> app;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;

    QQuickItem* item(const char* name) const {
        return root->findChild<QQuickItem*>(QString::fromLatin1(name));
    }
    void click(QQuickItem* it) const {
        sendClick(window, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)));
        scheduler().settle();
    }
};

Scene scene(const QString& body) {
    Scene s;
    s.app = std::make_unique<Application>(
        Application::Options{ServiceConfig{}, [](const char*) { return PlatformChoice::Sim; }});
    QQmlComponent component(&s.app->qmlEngine());
    component.setData(QStringLiteral("import QtQuick\nimport ZelvanVoice.Components\n"
                                     "Window { width: 300; height: 200\n%1\n}\n")
                          .arg(body)
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/test/PaintedControls.qml")));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    if (!component.isReady())
        return s;
    s.root.reset(component.create());
    s.window = qobject_cast<QQuickWindow*>(s.root.get());
    s.window->show();
    s.window->requestActivate();
    scheduler().settle();
    QCoreApplication::processEvents();
    return s;
}

QColor withAlpha(QColor c, float alpha) {
    c.setAlphaF(alpha);
    return c;
}

} // namespace detail_PaintedControlsTest

using detail_PaintedControlsTest::scene;

TEST(PaintedControls, TheSwitchFlipsOnAClickOrSpaceAndReportsOnlyWhatTheUserDid) {
    auto s = scene(QStringLiteral(R"(
    property bool value: false
    property int reports: 0
    ZVToggle { objectName: "toggle"; checked: value; onToggled: { reports++; value = checked } }
    ZVToggle { objectName: "disabled"; y: 40; enabled: false; checked: true }
)"));
    ASSERT_TRUE(s.root);
    QQuickItem* toggle = s.item("toggle");
    QQuickItem* disabled = s.item("disabled");
    ASSERT_TRUE(toggle && disabled);
    EXPECT_EQ(toggle->implicitWidth(), 38);
    EXPECT_EQ(toggle->implicitHeight(), 22);

    s.click(toggle);
    EXPECT_TRUE(toggle->property("checked").toBool());
    EXPECT_TRUE(s.root->property("value").toBool());
    EXPECT_EQ(s.root->property("reports").toInt(), 1);

    // A change of the bound value moves the switch without a report.
    s.root->setProperty("value", false);
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_EQ(s.root->property("reports").toInt(), 1);

    // Space on the focused switch is a click too.
    sendKey(s.window, Qt::Key_Space);
    EXPECT_TRUE(toggle->property("checked").toBool());
    EXPECT_EQ(s.root->property("reports").toInt(), 2);

    // Disabled it shows at half opacity and takes no click.
    EXPECT_DOUBLE_EQ(disabled->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(toggle->opacity(), 1.0);
    s.click(disabled);
    EXPECT_TRUE(disabled->property("checked").toBool());
}

TEST(PaintedControls, TheSwitchPaintsItsTrackAndKnobInTheSchemesColours) {
    using detail_PaintedControlsTest::withAlpha;
    for (const bool dark : {false, true}) {
        const PaletteColors& colors = paletteColors(dark ? ColorScheme::dark : ColorScheme::light);
        EXPECT_EQ(ZVSwitch::trackColor(dark, 0).rgba(), withAlpha(colors.zvInkWash, 0.16f).rgba()) << dark;
        EXPECT_EQ(ZVSwitch::trackColor(dark, 1).rgba(), colors.zvControlAccent.rgba()) << dark;
    }
    auto s = scene(QStringLiteral(R"(
    color: "white"
    ZVToggle { objectName: "on"; x: 10; y: 10; checked: true }
    ZVToggle { objectName: "off"; x: 10; y: 50 }
)"));
    ASSERT_TRUE(s.root);
    const QImage frame = s.window->grabWindow();
    ASSERT_FALSE(frame.isNull());
    const QColor accent = paletteColors(ColorScheme::light).zvControlAccent;
    // On: accent track at the left end, the knob at the right.
    const QColor onTrack = frame.pixelColor(10 + 6, 10 + 11);
    EXPECT_NEAR(onTrack.red(), accent.red(), 2);
    EXPECT_NEAR(onTrack.green(), accent.green(), 2);
    EXPECT_NEAR(onTrack.blue(), accent.blue(), 2);
    EXPECT_EQ(frame.pixelColor(10 + 27, 10 + 11), QColor(Qt::white));
    // Off: the knob at the left, a faint wash at the right.
    EXPECT_EQ(frame.pixelColor(10 + 11, 50 + 11), QColor(Qt::white));
    const QColor offTrack = frame.pixelColor(10 + 32, 50 + 11);
    EXPECT_LT(offTrack.lightness(), 255);
    EXPECT_GT(offTrack.lightness(), 200);
}

TEST(PaintedControls, AnIconButtonReportsItsClickAndConfirmsUntilTheFlashEnds) {
    auto s = scene(QStringLiteral(R"(
    property int clicks: 0
    ZVIconButton { objectName: "copy"; iconName: "zv-copy"; confirmIcon: "zv-check"; tooltip: "Kopieren"
                   onActivated: clicks++ }
    ZVIconButton { objectName: "plain"; x: 40; size: 26; iconName: "zv-x" }
    ZVIconButton { objectName: "off"; x: 80; iconName: "zv-x"; enabled: false; onActivated: clicks++ }
)"));
    ASSERT_TRUE(s.root);
    auto* copy = qobject_cast<ZVGlyphButton*>(s.item("copy"));
    auto* plain = qobject_cast<ZVGlyphButton*>(s.item("plain"));
    auto* off = qobject_cast<ZVGlyphButton*>(s.item("off"));
    ASSERT_TRUE(copy && plain && off);
    EXPECT_EQ(copy->implicitWidth(), 30);
    EXPECT_EQ(copy->glyphSize(), 17);
    EXPECT_EQ(plain->implicitWidth(), 26);
    EXPECT_EQ(plain->glyphSize(), 15);
    EXPECT_EQ(copy->shownColor(), paletteColors(ColorScheme::light).zvTextSecondary);

    s.click(copy);
    EXPECT_EQ(s.root->property("clicks").toInt(), 1);
    EXPECT_TRUE(copy->confirmed());
    EXPECT_EQ(copy->shownIcon(), QStringLiteral("zv-check"));
    EXPECT_EQ(copy->shownColor(), paletteColors(ColorScheme::light).zvAccent);
    scheduler().advance(std::chrono::milliseconds(1399));
    EXPECT_TRUE(copy->confirmed());
    scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(copy->confirmed());
    EXPECT_EQ(copy->shownIcon(), QStringLiteral("zv-copy"));

    // Without a confirmation icon a click confirms nothing.
    s.click(plain);
    EXPECT_FALSE(plain->confirmed());

    EXPECT_DOUBLE_EQ(off->opacity(), 0.55);
    s.click(off);
    EXPECT_EQ(s.root->property("clicks").toInt(), 1);
}

} // namespace zv::test
