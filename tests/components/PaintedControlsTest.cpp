// The switch and the icon button, which draw and handle themselves: clicks and keys, what they
// report, what assistive technology reads of them, how they look in each scheme and when disabled. Surfaces
// and icons, which show shared pictures.

#include "ControlScene.h"
#include "app/Application.h"
#include "components/AnnouncementCardModel.h"
#include "components/ControlAccessibility.h"
#include "components/Env.h"
#include "components/GlassPillItem.h"
#include "components/HomeHeroItem.h"
#include "components/IconButtonItem.h"
#include "components/ImageItems.h"
#include "components/MaterialItem.h"
#include "components/Palette.h"
#include "components/SidebarColumnItem.h"
#include "components/TextLine.h"
#include "components/ToggleItem.h"
#include "support/AssistiveTechnology.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"

#include <QAccessible>
#include <QCursor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

namespace zv::test {

namespace detail_PaintedControlsTest {

ControlScene scene(const QString& body) {
    return controlScene(QStringLiteral("width: 300; height: 200"), body);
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

// An icon button's tooltip shows once the pointer rests on it, and a press puts it away: it does not
// stay over what the click opened, nor come back while the pointer stays, only once it has left
// and come back.
TEST(PaintedControls, AnIconButtonsTooltipGoesWithAPressUntilThePointerComesBack) {
    auto s = scene(QStringLiteral(R"(
    ZVIconButton { objectName: "more"; x: 40; y: 80; iconName: "zv-x"; tooltip: "Mehr Optionen" }
)"));
    ASSERT_TRUE(s.root);
    QQuickItem* more = s.item("more");
    ASSERT_NE(more, nullptr);
    const QPointF on = more->mapToScene(QPointF(15, 15));
    const auto showing = [&] {
        for (QQuickItem* child : more->childItems())
            if (child->property("showing").isValid())
                return child->property("showing").toBool();
        return false;
    };
    const auto rest = [&] {
        scheduler().advance(std::chrono::milliseconds(175));
        scheduler().settle();
    };
    sendMove(s.window, on);
    rest();
    ASSERT_TRUE(showing());
    sendClick(s.window, on);
    scheduler().settle();
    EXPECT_FALSE(showing()) << "the press puts the tooltip away";
    sendMove(s.window, on + QPointF(2, 1));
    rest();
    EXPECT_FALSE(showing()) << "and it stays away while the pointer rests on";
    sendMove(s.window, QPointF(250, 180));
    sendMove(s.window, on);
    rest();
    EXPECT_TRUE(showing()) << "the pointer back on the button shows it again";
}

// What assistive technology reads of the controls drawn by one item each, and its actions. Made
// while none is active, they wait for it with what they would show it.
TEST(PaintedControls, AssistiveTechnologyReadsTheirRolesNamesAndStates) {
    auto s = scene(QStringLiteral(R"(
    property int clicks: 0
    ZVToggle { objectName: "toggle"; checked: false }
    ZVToggle { objectName: "named"; y: 30; Accessible.name: "Töne abspielen" }
    ZVIconButton { objectName: "copy"; y: 60; iconName: "zv-copy"; tooltip: "Kopie"; onActivated: clicks++ }
    ZVShortcutKeys { objectName: "keys"; y: 100; shortcut: ({ keyCode: 40, modifiers: 0x100000, isFnKey: false, display: "⌘K" }) }
)"));
    ASSERT_TRUE(s.root);
    const auto a11y = [&](const char* name) { return QAccessible::queryAccessibleInterface(s.item(name)); };
    EXPECT_TRUE(a11y("named")) << "a control its user gave an accessible name is listed at once";
    EXPECT_FALSE(a11y("toggle") || a11y("copy") || a11y("keys"))
        << "no accessibility object while no assistive technology is active";
    // Changes while waiting reach assistive technology when it comes.
    s.item("toggle")->setProperty("checked", true);
    s.item("copy")->setProperty("tooltip", QStringLiteral("Kopieren"));
    AssistiveTechnologyOn screenReader;
    ASSERT_TRUE(a11y("toggle") && a11y("named") && a11y("copy") && a11y("keys"));

    EXPECT_EQ(a11y("toggle")->role(), QAccessible::CheckBox);
    EXPECT_TRUE(a11y("toggle")->state().checkable);
    EXPECT_TRUE(a11y("toggle")->state().checked);
    auto* toggle = qobject_cast<ZVSwitch*>(s.item("toggle"));
    a11y("toggle")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(toggle->checked()) << "the toggle action clicks it";
    EXPECT_FALSE(a11y("toggle")->state().checked);
    EXPECT_EQ(a11y("named")->text(QAccessible::Name), QStringLiteral("Töne abspielen"))
        << "a name its user gave it stays";

    EXPECT_EQ(a11y("copy")->role(), QAccessible::Button);
    EXPECT_EQ(a11y("copy")->text(QAccessible::Name), QStringLiteral("Kopieren"));
    s.item("copy")->setProperty("tooltip", QStringLiteral("Kopiert"));
    EXPECT_EQ(a11y("copy")->text(QAccessible::Name), QStringLiteral("Kopiert"));
    a11y("copy")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(s.root->property("clicks").toInt(), 1);

    EXPECT_EQ(a11y("keys")->role(), QAccessible::StaticText);
    EXPECT_EQ(a11y("keys")->text(QAccessible::Name), s.item("keys")->property("accessibleLabel").toString());
    EXPECT_FALSE(a11y("keys")->text(QAccessible::Name).isEmpty());
}

TEST(PaintedControls, SurfacesAndIconsShowTheSharedPicturesWhereTheyStand) {
    auto s = scene(QStringLiteral(R"(
    color: "white"
    Item { x: 10; y: 10; width: 80; height: 30
        ZVMaterial { objectName: "first"; anchors.fill: parent; anchors.margins: -margin; style: ZVMaterial.Control
                     radius: 8 } }
    Item { x: 110; y: 10; width: 80; height: 30
        ZVMaterial { anchors.fill: parent; anchors.margins: -margin; style: ZVMaterial.Control; radius: 8 } }
    ZVMaterial { objectName: "none"; x: 10; y: 60; width: 0; height: 0 }
    ZVIconView { x: 10; y: 80; size: 16; icon: "zv-x"; color: "black" }
    ZVIconView { x: 40; y: 80; size: 16; icon: "zv-unknown"; color: "black" }
)"));
    ASSERT_TRUE(s.root);
    auto* first = qobject_cast<ZVMaterial*>(s.item("first"));
    ASSERT_TRUE(first);
    const QImage frame = s.window->grabWindow().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(frame.isNull());
    const qreal margin = first->margin();
    const QImage surface =
        materialSurface(first->plan(), QSizeF(80, 30), 8, 1.0).convertToFormat(QImage::Format_ARGB32);
    // Both surfaces, pixel for pixel over the white window: inside, on the rim and in the shadow.
    for (const QPoint at : {QPoint(40, 15), QPoint(1, 15), QPoint(40, 0), QPoint(40, 31)}) {
        const QColor shown = surface.pixelColor(at + QPoint(int(margin), int(margin)));
        const auto overWhite = [&](float c) {
            return int(std::lround((c * shown.alphaF() + 1 - shown.alphaF()) * 255));
        };
        for (const int left : {10, 110}) {
            const QColor pixel = frame.pixelColor(QPoint(left, 10) + at);
            EXPECT_NEAR(pixel.red(), overWhite(shown.redF()), 1) << at.x() << "," << at.y() << " at " << left;
            EXPECT_NEAR(pixel.green(), overWhite(shown.greenF()), 1)
                << at.x() << "," << at.y() << " at " << left;
            EXPECT_NEAR(pixel.blue(), overWhite(shown.blueF()), 1)
                << at.x() << "," << at.y() << " at " << left;
        }
    }
    EXPECT_EQ(frame.pixelColor(10, 60), QColor(Qt::white)) << "an empty surface shows nothing";
    // The cross is drawn through the middle of its square; an unknown icon leaves its square blank.
    EXPECT_LT(frame.pixelColor(10 + 8, 80 + 8).lightness(), 128);
    for (int x = 40; x < 56; ++x)
        for (int y = 80; y < 96; ++y)
            ASSERT_EQ(frame.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

// A picture with a shade: darker at its leading edge, as it is from 56 % of its width on; the
// same picture without one stays as it is (each is drawn and kept for its own shade).
TEST(PaintedControls, APictureIsShadedTowardsItsLeadingSideOnly) {
    auto s = scene(QStringLiteral(R"(
    ZVImage { objectName: "plain"; width: 200; height: 40; source: ":/zv/artwork/HomeHeroBanner.svg" }
    ZVImage { objectName: "shaded"; y: 60; width: 200; height: 40; source: ":/zv/artwork/HomeHeroBanner.svg"
              shade: Qt.rgba(0, 0, 0, 0.5) }
)"));
    ASSERT_TRUE(s.root);
    const QImage frame = s.window->grabWindow().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(frame.isNull());
    const QColor plainEdge = frame.pixelColor(1, 20);
    const QColor shadedEdge = frame.pixelColor(1, 60 + 20);
    EXPECT_LT(shadedEdge.lightness(), plainEdge.lightness() - 30);
    for (const int x : {120, 199})
        EXPECT_EQ(frame.pixelColor(x, 60 + 20), frame.pixelColor(x, 20)) << x;
}

// A picture is copied into the window where it covers what lies below it and blended elsewhere:
// its parts split it, the copied ones without a see-through pixel, and over a backdrop of many
// colours it shows exactly as laying the whole picture over it does.
TEST(PaintedControls, APictureIsCopiedOnlyWhereItHidesWhatLiesBelow) {
    QImage rounded(40, 20, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    {
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 60, 90));
        p.drawRoundedRect(QRectF(0, 0, 40, 20), 6, 6);
    }
    QImage holed = rounded;
    holed.setPixelColor(20, 10, QColor(0, 0, 0, 100));
    QImage clear(8, 8, QImage::Format_ARGB32_Premultiplied);
    clear.fill(QColor(0, 0, 0, 128));
    for (const QImage& image : {rounded, holed, clear}) {
        const ZVImage::Cover cover = ZVImage::coverOf(image);
        QRegion all;
        qsizetype pixels = 0;
        for (const QList<QRect>& parts : {cover.opaque, cover.blended})
            for (const QRect& part : parts) {
                all += part;
                pixels += qsizetype(part.width()) * part.height();
            }
        EXPECT_EQ(all, QRegion(image.rect()));
        EXPECT_EQ(pixels, qsizetype(image.width()) * image.height()) << "no pixel in two parts";
        for (const QRect& part : cover.opaque)
            for (int y = part.top(); y <= part.bottom(); ++y)
                for (int x = part.left(); x <= part.right(); ++x)
                    ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
    }
    const ZVImage::Cover roundedCover = ZVImage::coverOf(rounded);
    ASSERT_FALSE(roundedCover.opaque.isEmpty());
    EXPECT_EQ(roundedCover.opaque.front(), QRect(0, 6, 40, 8)) << "the rows between the corners";
    EXPECT_TRUE(ZVImage::coverOf(clear).opaque.isEmpty());

    auto s = scene(QStringLiteral(R"(
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#d02040" }
            GradientStop { position: 1; color: "#2040d0" }
        }
    }
    ZVImage { objectName: "art"; x: 20; y: 30; width: 200; height: 100; radius: 22
              source: ":/zv/artwork/HomeHeroBanner.svg"; horizontalAlignment: Qt.AlignRight
              shade: Qt.rgba(0, 0, 0.3, 0.22) }
)"));
    ASSERT_TRUE(s.root);
    auto* art = s.item<ZVImage>("art");
    ASSERT_TRUE(art);
    const QImage frame = s.window->grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    art->setVisible(false);
    QImage expected = s.window->grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_NE(frame, expected);
    // The whole picture, recorded as it paints where it cannot copy, laid over the backdrop.
    QPicture whole;
    {
        QPainter p(&whole);
        art->paint(&p);
    }
    {
        QPainter p(&expected);
        p.translate(20, 30);
        whole.play(&p);
    }
    EXPECT_EQ(frame, expected);
}

// A bare button, a glass pill and a row of keys named in their own properties are read as
// those say, whether assistive technology was active as they were made or became active later;
// keys that a button reads for are passed by, others read as their label.
TEST(PaintedControls, ControlsAreReadByTheNamesAndDescriptionsTheirPropertiesGive) {
    for (const bool activeFirst : {true, false}) {
        std::optional<AssistiveTechnologyOn> screenReader;
        if (activeFirst)
            screenReader.emplace();
        auto s = scene(QStringLiteral(R"(
    ZVBareButton { objectName: "button"; width: 60; height: 30
                   accessibleName: keys.accessibleLabel; accessibleDescription: "Kürzel ändern"
        ZVShortcutKeys { id: keys; objectName: "keys"; placeholder: "Aufnehmen"; accessibleIgnored: true } }
    ZVGlassPill { objectName: "pill"; y: 40; caption: "Assistent"; accessibleDescription: "Kürzel ändern" }
    ZVShortcutKeys { objectName: "row"; y: 90; placeholder: "Aufnehmen" }
)"));
        ASSERT_TRUE(s.root);
        if (!activeFirst)
            screenReader.emplace();
        QQuickItem* button = s.item("button");
        QQuickItem* pill = s.item("pill");
        QQuickItem* keys = s.item("keys");
        ASSERT_TRUE(button && pill && keys);
        for (const auto& [item, name] :
             {std::pair{button, QStringLiteral("Aufnehmen")}, std::pair{pill, QStringLiteral("Assistent")}}) {
            QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(item);
            ASSERT_TRUE(a11y) << activeFirst;
            EXPECT_EQ(a11y->role(), QAccessible::Button) << activeFirst;
            EXPECT_EQ(a11y->text(QAccessible::Name), name) << activeFirst;
            EXPECT_EQ(a11y->text(QAccessible::Description), QStringLiteral("Kürzel ändern")) << activeFirst;
        }
        QObject* keysAttached = attachedAccessible(keys);
        ASSERT_TRUE(keysAttached);
        EXPECT_TRUE(keysAttached->property("ignored").toBool()) << activeFirst;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->childCount(), 0) << activeFirst;
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(s.item("row"));
        ASSERT_TRUE(row) << activeFirst;
        EXPECT_EQ(row->role(), QAccessible::StaticText) << activeFirst;
        EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Aufnehmen")) << activeFirst;
    }
}

// A glass pill is as wide as its parts: a part without width takes no room and no spacing, a
// long caption is cut at its cap. Open, it is lit; a click or the press action reports a click.
TEST(PaintedControls, AGlassPillIsAsWideAsItsPartsAndLitWhileOpen) {
    AssistiveTechnologyOn screenReader;
    auto s = scene(QStringLiteral(R"(
    property int clicks: 0
    ZVGlassPill { objectName: "bare"; x: 100; y: 120; iconName: "zv-mic" }
    ZVGlassPill { objectName: "captioned"; x: 100; y: 40; iconName: "zv-mic"; caption: "Mikrofon"; chevron: false }
    ZVGlassPill { objectName: "long"; x: 100; y: 80; caption: "Ein sehr langer Gerätename, der nicht passt"; captionCap: 60
                  onClicked: clicks++ }
)"));
    ASSERT_TRUE(s.root);
    auto* bare = s.item<ZVGlassPill>("bare");
    auto* captioned = s.item<ZVGlassPill>("captioned");
    auto* cut = s.item<ZVGlassPill>("long");
    ASSERT_TRUE(bare && captioned && cut);
    EXPECT_EQ(bare->implicitHeight(), 34);
    EXPECT_EQ(bare->implicitWidth(), 10 + 15 + 8 + 11 + 11) << "icon and chevron, no caption";
    const qreal captionWidth = captioned->captionWidth();
    EXPECT_GT(captionWidth, 0);
    EXPECT_EQ(captioned->implicitWidth(), 10 + 15 + 8 + captionWidth + 11);
    EXPECT_FALSE(captioned->captionElided());
    EXPECT_EQ(cut->captionWidth(), 60);
    EXPECT_TRUE(cut->captionElided());
    EXPECT_EQ(cut->implicitWidth(), 10 + 60 + 8 + 11 + 11);

    EXPECT_FALSE(bare->lit());
    bare->setOpen(true);
    EXPECT_TRUE(bare->lit());

    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(cut);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->role(), QAccessible::Button);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Ein sehr langer Gerätename, der nicht passt"));
    s.click(cut);
    a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(s.root->property("clicks").toInt(), 2);
}

// The hero has assistive technology read its readiness line and its headline's three texts as
// static texts over their words, whether it was active as the hero was made or became active
// later; until then the hero makes nothing for them.
TEST(PaintedControls, TheHerosTextsAreReadOnceAssistiveTechnologyListens) {
    for (const bool activeFirst : {true, false}) {
        std::optional<AssistiveTechnologyOn> screenReader;
        if (activeFirst)
            screenReader.emplace();
        auto s = scene(QStringLiteral(R"(
    ZVHomeHero { objectName: "hero"; width: 460; readinessText: "Bereit"; leading: "Halte"; trailing: "und sprich."
                 note: "Du diktierst in jedes Textfeld." }
)"));
        ASSERT_TRUE(s.root);
        QQuickItem* hero = s.item("hero");
        ASSERT_TRUE(hero);
        const auto part = [hero](const char* name) {
            return hero->findChild<QQuickItem*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
        };
        if (!activeFirst) {
            EXPECT_FALSE(part("heroHeadline")) << "nothing made while none listens";
            EXPECT_FALSE(part("heroReadiness"));
            screenReader.emplace();
        }
        QQuickItem* headline = part("heroHeadline");
        QQuickItem* readiness = part("heroReadiness");
        ASSERT_TRUE(headline && readiness) << activeFirst;
        QAccessibleInterface* line = QAccessible::queryAccessibleInterface(readiness);
        ASSERT_TRUE(line) << activeFirst;
        EXPECT_EQ(line->role(), QAccessible::StaticText) << activeFirst;
        EXPECT_EQ(line->text(QAccessible::Name), QStringLiteral("Bereit")) << activeFirst;
        QStringList texts;
        for (QQuickItem* text : headline->childItems()) {
            QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(text);
            ASSERT_TRUE(a11y) << activeFirst;
            EXPECT_EQ(a11y->role(), QAccessible::StaticText) << activeFirst;
            EXPECT_GT(text->width(), 0) << activeFirst;
            texts << a11y->text(QAccessible::Name);
        }
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Halte"), QStringLiteral("und sprich."),
                                      QStringLiteral("Du diktierst in jedes Textfeld.")}))
            << activeFirst;
    }
}

// An item put in a pill lies 10 in from its leading end, centred as a centre anchor centres it,
// and the pill makes room for it as it grows.
TEST(PaintedControls, AGlassPillPlacesTheItemPutInItAndMakesRoomForIt) {
    auto s = scene(QStringLiteral(R"(
    ZVGlassPill { objectName: "pill"; caption: "Assistent"; chevron: false; leadingItem: keys
        Item { id: keys; objectName: "keys"; implicitWidth: 30; implicitHeight: 20 } }
)"));
    ASSERT_TRUE(s.root);
    auto* pill = s.item<ZVGlassPill>("pill");
    QQuickItem* keys = s.item("keys");
    ASSERT_TRUE(pill && keys);
    EXPECT_EQ(pill->leadingWidth(), 30);
    EXPECT_EQ(keys->position(), QPointF(10, 7));
    const qreal narrow = pill->implicitWidth();
    keys->setImplicitWidth(50);
    EXPECT_EQ(pill->leadingWidth(), 50);
    EXPECT_EQ(pill->implicitWidth(), narrow + 20);
    keys->setImplicitHeight(21);
    EXPECT_EQ(keys->y(), 6) << "an odd height counts half a point more";
}

// A shortcut's pill in the hero draws its keys itself: the same pixels, room and reading as a glass
// pill with the row of caps put in it, on the same picture at the same place.
TEST(PaintedControls, TheHerosShortcutPillDrawsItsKeysAsAPillWithTheRowOfCapsPutInIt) {
    AssistiveTechnologyOn screenReader;
    auto s = controlScene(QStringLiteral("width: 500; height: 620; color: \"#335577\""), QStringLiteral(R"(
    ZVHomeHero { id: hero; objectName: "hero"; x: 10.4; y: 5; width: 480; keysPlaceholder: "Aufnehmen"
                 assistantCaption: "Assistent"; translationCaption: "Live-Übersetzung" }
    ZVHomeHeroCard { x: 10.4; y: 305; width: 480; height: hero.height }
    ZVGlassPill { objectName: "put"; x: 300; y: 580; caption: "Assistent"; chevron: false; leadingItem: keys
        ZVShortcutKeys { id: keys; placeholder: "Aufnehmen"; imageGround: true } }
)"));
    ASSERT_TRUE(s.root);
    QQuickItem* hero = s.item("hero");
    auto* put = s.item<ZVGlassPill>("put");
    ASSERT_TRUE(hero && put);
    auto* drawn = hero->findChild<ZVHomeHeroPart*>(QStringLiteral("heroShortcut-assistant"));
    ASSERT_TRUE(drawn);
    // Below the same pill, on the same picture; made away from the pointer, it is not lit.
    ASSERT_FALSE(put->lit());
    put->setPosition(put->parentItem()->mapFromScene(drawn->mapToScene(QPointF(0, 300))));
    EXPECT_GT(drawn->face().leadingWidth, 0);
    EXPECT_EQ(drawn->face().leadingWidth, put->leadingWidth());
    EXPECT_EQ(drawn->width(), put->implicitWidth());
    const QImage frame = s.window->grabWindow();
    ASSERT_FALSE(frame.isNull());
    const QRect pill = QRectF(drawn->mapToScene(QPointF(0, 0)), drawn->size()).toAlignedRect();
    EXPECT_EQ(frame.copy(pill), frame.copy(pill.translated(0, 300)));
    QStringList read;
    for (QQuickItem* part : drawn->childItems())
        if (QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(part);
            a11y && a11y->role() == QAccessible::StaticText)
            read << a11y->text(QAccessible::Name);
    EXPECT_EQ(read, QStringList{QStringLiteral("Aufnehmen")});
}

// A painted label takes the place of a one-line text item: it has to look and measure exactly the
// same, on whole and on fractional positions, in styles with and without a fixed line height.
TEST(PaintedControls, APlainLabelDrawsAndMeasuresAsTheTextItemItReplaces) {
    AssistiveTechnologyOn screenReader;
    for (const QString& style : {QStringLiteral("heading"), QStringLiteral("body"), QStringLiteral("label"),
                                 QStringLiteral("caption.withSize(14)")}) {
        for (const QString& y : {QStringLiteral("10"), QStringLiteral("10.4"), QStringLiteral("10.5")}) {
            auto s = scene(QStringLiteral(R"(
    color: "white"
    ZVText { objectName: "text"; x: 10; y: %2; textStyle: ZVTextStyles.%1; text: "Verlauf gäbe Wörter" }
    ZVPlainLabel { objectName: "label"; x: 10; y: 100 + %2; textStyle: ZVTextStyles.%1; text: "Verlauf gäbe Wörter" }
)")
                               .arg(style, y));
            ASSERT_TRUE(s.root) << style.toStdString();
            QQuickItem* text = s.item("text");
            QQuickItem* label = s.item("label");
            ASSERT_TRUE(text && label);
            EXPECT_DOUBLE_EQ(label->implicitWidth(), text->implicitWidth()) << style.toStdString();
            EXPECT_DOUBLE_EQ(label->implicitHeight(), text->implicitHeight()) << style.toStdString();
            const QImage frame = s.window->grabWindow();
            ASSERT_FALSE(frame.isNull());
            EXPECT_EQ(frame.copy(0, 0, 300, 100), frame.copy(0, 100, 300, 100))
                << style.toStdString() << " at " << y.toStdString();
            QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(label);
            ASSERT_NE(a11y, nullptr);
            EXPECT_EQ(a11y->role(), QAccessible::StaticText);
            EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Verlauf gäbe Wörter"));
        }
    }
}

} // namespace zv::test

namespace zv::test {

// A sidebar list makes a row for each entry, named after its destination, and keeps the rows it
// has when the entries change; the current destination's row is active; a click reports the
// row's destination.
TEST(PaintedControls, ANavListShowsARowPerEntryAndReportsTheOneClicked) {
    auto s = detail_PaintedControlsTest::scene(QStringLiteral(R"(
    property var entries: [{ "destination": "start", "icon": "zv-house", "title": "Home" },
                           { "destination": "konto", "icon": "zv-person", "title": "Konto" }]
    property string chosen
    ZVNavList { objectName: "list"; width: 200; rows: entries; current: "konto"; onSelected: d => chosen = d }
)"));
    ASSERT_TRUE(s.root);
    QQuickItem* list = s.item("list");
    auto* start = s.item("nav-start");
    auto* konto = s.item("nav-konto");
    ASSERT_TRUE(list && start && konto);
    EXPECT_EQ(start->y(), 0);
    EXPECT_EQ(konto->y(), 38) << "36-point rows, 2 points apart";
    EXPECT_EQ(list->height(), 74);
    EXPECT_EQ(konto->width(), 200);
    EXPECT_EQ(konto->property("title").toString(), QStringLiteral("Konto"));
    EXPECT_FALSE(start->property("isActive").toBool());
    EXPECT_TRUE(konto->property("isActive").toBool());

    s.click(start);
    EXPECT_EQ(s.root->property("chosen").toString(), QStringLiteral("start"));
    list->setProperty("current", QStringLiteral("start"));
    EXPECT_TRUE(start->property("isActive").toBool());
    EXPECT_FALSE(konto->property("isActive").toBool());

    // One entry left: the first row takes it, the second goes.
    s.root->setProperty("entries",
                        QVariantList{QVariantMap{{QStringLiteral("destination"), QStringLiteral("konto")},
                                                 {QStringLiteral("icon"), QStringLiteral("zv-person")},
                                                 {QStringLiteral("title"), QStringLiteral("Konto")}}});
    EXPECT_EQ(start->objectName(), QStringLiteral("nav-konto"));
    EXPECT_FALSE(start->property("isActive").toBool());
    EXPECT_EQ(list->property("count").toInt(), 1);
    EXPECT_EQ(list->height(), 36);
    EXPECT_EQ(konto->parentItem(), nullptr);
    EXPECT_EQ(s.root->findChildren<QQuickItem*>(QStringLiteral("nav-konto")), QList<QQuickItem*>{start})
        << "the row that went is no longer found by its name";
}

// A window that comes up under a pointer at rest shows no row as hovered until the pointer moves:
// only the active row is framed. Once the pointer has moved, a row shows as hovered as it enters.
TEST(PaintedControls, ANavRowUnderAPointerAtRestShowsHoveredOnceThePointerMoves) {
    // The pointer rests where the second row comes up.
    const QPointF onWords(100, 38 + 18);
    const QPoint windowAt(40, 40);
    const QPoint cursorBefore = QCursor::pos();
    QCursor::setPos(windowAt + onWords.toPoint());
    const auto restore = qScopeGuard([&] { QCursor::setPos(cursorBefore); });
    auto s = controlScene(QStringLiteral("x: 40; y: 40; width: 300; height: 200"), QStringLiteral(R"(
    ZVNavRow { objectName: "home"; width: 212; iconName: "zv-house"; title: "Home"; isActive: true }
    ZVNavRow { objectName: "words"; y: 38; width: 212; iconName: "zv-person"; title: "Wörterbuch" }
)"));
    ASSERT_TRUE(s.root);
    QQuickItem* words = s.item("words");
    ASSERT_TRUE(words);
    ASSERT_EQ(s.window->mapToGlobal(onWords.toPoint()), windowAt + onWords.toPoint());
    sendMove(s.window, onWords);
    EXPECT_FALSE(words->property("isHovering").toBool()) << "the window came up under the pointer";
    sendMove(s.window, onWords + QPointF(1, 0));
    EXPECT_TRUE(words->property("isHovering").toBool());
    sendMove(s.window, QPointF(260, 180));
    EXPECT_FALSE(words->property("isHovering").toBool());
    sendMove(s.window, onWords);
    EXPECT_TRUE(words->property("isHovering").toBool()) << "entered by a pointer that moves";
    // The pointer goes back where it was, for the windows of later tests.
    sendMove(s.window, s.window->mapFromGlobal(QPointF(cursorBefore)));
}

// A list draws its rows as each row draws itself, again once a row changes; its action row
// follows the entries, 2 points on, is never active and reports its own click.
TEST(PaintedControls, ANavListDrawsItsRowsAsTheyDrawThemselvesWithItsActionRowLast) {
    auto s = detail_PaintedControlsTest::scene(QStringLiteral(R"(
    color: "white"
    property var entries: [{ "destination": "start", "icon": "zv-house", "title": "Home" }]
    property string chosen
    property int actions: 0
    ZVNavList { objectName: "list"; width: 212; rows: entries; current: "start"; actionName: "settings"
                actionIcon: "zv-gear"; actionTitle: "Einstellungen"; onSelected: d => chosen = d
                onActionClicked: actions++ }
    ZVNavRow { objectName: "alone"; y: 100; width: 212; iconName: "zv-house"; title: "Home"; isActive: true }
    ZVNavRow { y: 138; width: 212; iconName: "zv-gear"; title: "Einstellungen" }
)"));
    ASSERT_TRUE(s.root);
    QQuickItem* list = s.item("list");
    QQuickItem* settings = s.item("nav-settings");
    QQuickItem* alone = s.item("alone");
    ASSERT_TRUE(list && settings && alone);
    EXPECT_EQ(settings->y(), 38);
    EXPECT_EQ(list->height(), 74);
    EXPECT_EQ(list->property("count").toInt(), 1);
    EXPECT_FALSE(settings->property("isActive").toBool());
    EXPECT_EQ(s.root->findChildren<QQuickItem*>(QStringLiteral("nav-start")).size(), 1);

    QImage frame = s.window->grabWindow();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.copy(0, 0, 212, 74), frame.copy(0, 100, 212, 74));
    // A changed title shows in the list's next frame, as in the row's own.
    s.root->setProperty("entries",
                        QVariantList{QVariantMap{{QStringLiteral("destination"), QStringLiteral("start")},
                                                 {QStringLiteral("icon"), QStringLiteral("zv-house")},
                                                 {QStringLiteral("title"), QStringLiteral("Übersicht")}}});
    alone->setProperty("title", QStringLiteral("Übersicht"));
    const QImage changed = s.window->grabWindow();
    EXPECT_NE(changed.copy(0, 0, 212, 36), frame.copy(0, 0, 212, 36));
    EXPECT_EQ(changed.copy(0, 0, 212, 74), changed.copy(0, 100, 212, 74));
    // So does a change of the environment, which the list hears for its rows.
    ZVEnv::of(s.window)->setRequestedScheme(ZVEnv::Dark);
    const QImage dark = s.window->grabWindow();
    EXPECT_NE(dark.copy(0, 0, 212, 74), changed.copy(0, 0, 212, 74));
    EXPECT_EQ(dark.copy(0, 0, 212, 74), dark.copy(0, 100, 212, 74));

    // Each row drawn by the list still reads as a button of its own.
    {
        AssistiveTechnologyOn screenReader;
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(settings);
        ASSERT_NE(a11y, nullptr);
        EXPECT_EQ(a11y->role(), QAccessible::Button);
        EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Einstellungen"));
        EXPECT_FALSE(a11y->state().selected);
        QAccessibleInterface* start = QAccessible::queryAccessibleInterface(s.item("nav-start"));
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(start->state().selected);
    }

    s.click(settings);
    EXPECT_EQ(s.root->property("actions").toInt(), 1);
    EXPECT_EQ(s.root->property("chosen").toString(), QString());
    list->setProperty("current", QString());
    EXPECT_FALSE(settings->property("isActive").toBool());
    s.click(s.item("nav-start"));
    EXPECT_EQ(s.root->property("chosen").toString(), QStringLiteral("start"));
    EXPECT_EQ(s.root->property("actions").toInt(), 1);

    // Without a title or an icon there is no action row.
    list->setProperty("actionTitle", QString());
    list->setProperty("actionIcon", QString());
    EXPECT_EQ(list->height(), 36);
    EXPECT_EQ(s.item("nav-settings"), nullptr);
}

// A list's lead is made the first time it is shown and kept: above the rows while shown, as wide
// as the list, the rows 2 points below it; hidden, the rows close up.
TEST(PaintedControls, ANavListMakesItsLeadWhenFirstShownAndKeepsIt) {
    auto s = detail_PaintedControlsTest::scene(QStringLiteral(R"(
    property bool shown: false
    property int made: 0
    ZVNavList { objectName: "list"; width: 200; leadShown: shown
                rows: [{ "destination": "konto", "icon": "zv-person", "title": "Konto" }]
                lead: Rectangle { objectName: "lead"; height: 50; Component.onCompleted: made++ } }
)"));
    ASSERT_TRUE(s.root);
    QQuickItem* list = s.item("list");
    QQuickItem* konto = s.item("nav-konto");
    ASSERT_TRUE(list && konto);
    EXPECT_EQ(s.item("lead"), nullptr) << "not made before it is first shown";
    EXPECT_EQ(list->height(), 36);

    s.root->setProperty("shown", true);
    QQuickItem* lead = s.item("lead");
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(s.root->property("made").toInt(), 1);
    EXPECT_TRUE(lead->isVisible());
    EXPECT_EQ(lead->position(), QPointF(0, 0));
    EXPECT_EQ(lead->width(), 200);
    EXPECT_EQ(konto->y(), 52);
    EXPECT_EQ(list->height(), 88);
    EXPECT_EQ(list->childItems().value(0), lead) << "first for assistive technology too";
    lead->setHeight(60);
    EXPECT_EQ(konto->y(), 62);

    s.root->setProperty("shown", false);
    EXPECT_FALSE(lead->isVisible());
    EXPECT_EQ(konto->y(), 0);
    EXPECT_EQ(list->height(), 36);
    s.root->setProperty("shown", true);
    EXPECT_EQ(s.item("lead"), lead);
    EXPECT_EQ(s.root->property("made").toInt(), 1);
    EXPECT_EQ(konto->y(), 62);
}

// A sidebar's column draws its fill with the edge on its last half point beyond it, as tall as
// the column and following it; under the software renderer the edge is the opaque colour its wash
// gives over the pages' field while the column shows in full, the wash itself while the column
// fades; each scheme its own.
TEST(PaintedControls, ASidebarColumnDrawsItsEdgeInTheColourTheRendererFillsAtOnce) {
    auto s = detail_PaintedControlsTest::scene(QStringLiteral(R"(
    ZVSidebarColumn { objectName: "light"; width: 232.5; height: 150 }
    ZVSidebarColumn { objectName: "dark"; x: 250; width: 40.5; height: 50; ZVEnv.requestedScheme: ZVEnv.Dark }
)"));
    ASSERT_TRUE(s.root);
    auto* light = s.item<ZVSidebarColumn>("light");
    auto* dark = s.item<ZVSidebarColumn>("dark");
    ASSERT_TRUE(light && dark);
    const auto pixel = [&](QPoint at) { return s.window->grabWindow().pixelColor(at); };
    const QColor fill = paletteColors(ColorScheme::light).zvSidebarColumn;
    EXPECT_EQ(pixel({232, 140}), light->edgeColor());
    EXPECT_EQ(pixel({231, 140}), fill);
    light->setWidth(200.5);
    light->setHeight(100);
    EXPECT_EQ(pixel({200, 90}), light->edgeColor());
    EXPECT_EQ(pixel({199, 90}), fill);
    EXPECT_EQ(pixel({232, 90}), pixel({232, 120})) << "nothing is left where the column was";
    // Fading, it shows what lies below it.
    light->setOpacity(0.5);
    EXPECT_NE(pixel({100, 50}), fill);
    light->setOpacity(1);
    EXPECT_EQ(pixel({100, 50}), fill);

    for (const auto& [item, scheme] :
         {std::pair{light, ColorScheme::light}, std::pair{dark, ColorScheme::dark}}) {
        const ZVPalette* palette = ZVPalette::forScheme(scheme);
        const QColor wash = palette->withAlpha(QStringLiteral("zvInkWash"), 0.11);
        EXPECT_EQ(item->edgeColor(), palette->over(wash, palette->zvNeutralBackground()));
        EXPECT_EQ(item->edgeColor().alpha(), 255);
        item->setOpacity(0.5);
        EXPECT_EQ(item->edgeColor(), wash);
        item->setOpacity(1);
    }
    EXPECT_NE(light->edgeColor(), dark->edgeColor());
    EXPECT_EQ(pixel({260, 20}), paletteColors(ColorScheme::dark).zvSidebarColumn);
}

// The labels that one item lays out take the width of their text and read as their text: a menu bar
// title with its padding, at least 40 points square; a sidebar's wordmark with its 24-point
// symbol and the 8 points after it, read through its part.
TEST(PaintedControls, DrawnLabelsTakeTheirTextsWidthAndName) {
    AssistiveTechnologyOn screenReader;
    auto s = detail_PaintedControlsTest::scene(QStringLiteral(R"(
    ZVMenuBarTitle { objectName: "short"; text: "A" }
    ZVMenuBarTitle { objectName: "long"; y: 50; text: "Bearbeiten und mehr" }
    ZVSidebarColumn { objectName: "column"; y: 100; width: 232; height: 200; text: "ZelvanVoice" }
)"));
    ASSERT_TRUE(s.root);
    QQuickItem* shortTitle = s.item("short");
    ASSERT_TRUE(shortTitle);
    EXPECT_EQ(shortTitle->implicitWidth(), 40);
    EXPECT_EQ(shortTitle->implicitHeight(), 40);
    const struct {
        const char* name;
        QString text;
        QFont font;
        qreal around;
    } labels[] = {
        {"long", QStringLiteral("Bearbeiten und mehr"), s.item("long")->property("font").value<QFont>(),
         12 + 16},
        {"wordmark", QStringLiteral("ZelvanVoice"), textItemFont(ZVTextStyle::heading()), 24 + 8},
    };
    for (const auto& label : labels) {
        QQuickItem* item = s.item(label.name);
        if (QLatin1String(label.name) == QLatin1String("wordmark"))
            item = s.item("sidebarWordmark");
        ASSERT_TRUE(item) << label.name;
        EXPECT_NEAR(item->implicitWidth(),
                    label.around + QFontMetricsF(label.font).horizontalAdvance(label.text), 1)
            << label.name;
        QObject* accessible = attachedAccessible(item);
        ASSERT_TRUE(accessible) << label.name;
        EXPECT_EQ(accessible->property("role").toInt(), int(QAccessible::StaticText)) << label.name;
        EXPECT_EQ(accessible->property("name").toString(), label.text) << label.name;
    }
}

} // namespace zv::test
