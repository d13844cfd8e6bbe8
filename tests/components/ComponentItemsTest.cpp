// The shared controls as QML items: the environment handed down the tree, and the sizes the
// controls take.

#include "ControlScene.h"
#include "app/Application.h"
#include "components/AnnouncementCardModel.h"
#include "components/HomeHeroCard.h"
#include "components/ImageItems.h"
#include "components/KeycapRowItem.h"
#include "components/MainShortcutFieldModel.h"
#include "components/MaterialItem.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ComponentItemsTest {

// A window holding `body`, shown offscreen.
ControlScene scene(const QString& body, const QVariantMap& properties = {}) {
    return controlScene(QStringLiteral("width: 1200; height: 900"), body, properties, false);
}

} // namespace detail_ComponentItemsTest

TEST(ComponentItems, TheEnvironmentHoldsForTheSubtreeUntilAnInnerSetting) {
    auto s = detail_ComponentItemsTest::scene(QStringLiteral(R"(
    property alias popup: popupProbe
    ZVEnv.requestedScheme: ZVEnv.Dark
    Item {
        objectName: "outside"
    }
    Item {
        ZVEnv.surfaceTheme: ZVEnv.Neutral
        ZVEnv.glassLayer: ZVEnv.Floating
        Item {
            objectName: "neutral"
            Item {
                objectName: "innerWarm"
                ZVEnv.surfaceTheme: ZVEnv.Warm
                ZVEnv.requestedScheme: ZVEnv.Light
            }
        }
        AdaptivePopover {
            id: popupProbe
            presented: true
            Item { objectName: "inPopup" }
        }
    }
)"));
    ASSERT_TRUE(s.root);
    auto env = [&](const char* name) {
        return ZVEnv::of(s.root->findChild<QObject*>(QString::fromLatin1(name)));
    };
    EXPECT_EQ(env("outside")->surfaceTheme(), ZVEnv::Warm);
    EXPECT_EQ(env("outside")->glassLayer(), ZVEnv::Window);
    EXPECT_TRUE(env("outside")->dark());
    EXPECT_EQ(env("neutral")->surfaceTheme(), ZVEnv::Neutral);
    EXPECT_EQ(env("neutral")->glassLayer(), ZVEnv::Floating);
    EXPECT_EQ(env("innerWarm")->surfaceTheme(), ZVEnv::Warm);
    EXPECT_FALSE(env("innerWarm")->dark());
    EXPECT_EQ(env("innerWarm")->glassLayer(), ZVEnv::Floating);
    // A popup's content lies under the window's overlay but takes the popup's environment.
    EXPECT_EQ(env("inPopup")->surfaceTheme(), ZVEnv::Neutral);
    // A change near the root reaches the leaves at once.
    ZVEnv::of(s.root.get())->setRequestedScheme(ZVEnv::Light);
    EXPECT_FALSE(env("outside")->dark());
    EXPECT_EQ(env("outside")->palette(), ZVPalette::forScheme(ColorScheme::light));
}

// An environment follows its item into another subtree, hears of settings made later on an
// ancestor, and outlives the ancestor it took its values from.
TEST(ComponentItems, TheEnvironmentFollowsMovesLaterSettingsAndLostAncestors) {
    // The environment is a QML attached type: the components' module is loaded once, as the
    // application's engine loads it before any item asks for one.
    const auto s = detail_ComponentItemsTest::scene(QStringLiteral("Item {}"));
    ASSERT_TRUE(s.root);
    QQuickItem top, dark, light;
    ASSERT_TRUE(ZVEnv::of(&top));
    ZVEnv::of(&top)->setSurfaceTheme(ZVEnv::Neutral);
    dark.setParentItem(&top);
    light.setParentItem(&top);
    ZVEnv::of(&dark)->setRequestedScheme(ZVEnv::Dark);
    auto* middle = new QQuickItem(&dark);
    middle->setParentItem(&dark);
    QQuickItem leaf;
    leaf.setParentItem(middle);
    ZVEnv* env = ZVEnv::of(&leaf);
    int changes = 0;
    QObject::connect(env, &ZVEnv::changed, [&] { ++changes; });
    EXPECT_TRUE(env->dark());
    EXPECT_EQ(env->surfaceTheme(), ZVEnv::Neutral);

    // A setting made later on an ancestor that had no environment of its own yet.
    ZVEnv::of(middle)->setGlassLayer(ZVEnv::Floating);
    EXPECT_EQ(env->glassLayer(), ZVEnv::Floating);
    EXPECT_EQ(changes, 1);
    ZVEnv::of(middle)->setGlassLayer(ZVEnv::Floating);
    EXPECT_EQ(changes, 1) << "nothing differs, nothing is reported";

    middle->setParentItem(&light);
    EXPECT_FALSE(env->dark());
    EXPECT_EQ(changes, 2);
    ZVEnv::of(&top)->setSurfaceTheme(ZVEnv::Warm);
    EXPECT_EQ(env->surfaceTheme(), ZVEnv::Warm);
    EXPECT_EQ(changes, 3);

    delete middle; // the ancestor the leaf took its values from goes while the leaf is inside
    EXPECT_EQ(env->glassLayer(), ZVEnv::Window);
    EXPECT_EQ(env->surfaceTheme(), ZVEnv::Warm);
    leaf.setParentItem(&dark);
    EXPECT_TRUE(env->dark());
    ZVEnv::of(&dark)->setRequestedScheme(ZVEnv::Light);
    EXPECT_FALSE(env->dark());
}

// Painted items find their environment once they are complete, and it stays the one attached to
// them: looking it up again finds the same object, not a second one.
TEST(ComponentItems, PaintedItemsKeepTheEnvironmentAttachedToThem) {
    auto s = detail_ComponentItemsTest::scene(QStringLiteral(R"(
    Item {
        ZVEnv.requestedScheme: ZVEnv.Dark
        ZVEnv.surfaceTheme: ZVEnv.Neutral
        ZVMaterial { objectName: "material"; width: 40; height: 20; style: ZVMaterial.Keycap; radius: 6 }
        ZVWindowField { objectName: "field"; width: 40; height: 20 }
    }
)"));
    ASSERT_TRUE(s.root);
    for (const char* name : {"material", "field"}) {
        QQuickItem* item = s.item(name);
        ASSERT_TRUE(item) << name;
        ZVEnv* env = ZVEnv::of(item);
        EXPECT_TRUE(env->dark()) << name;
        EXPECT_EQ(item->findChildren<ZVEnv*>(Qt::FindDirectChildrenOnly), QList<ZVEnv*>{env}) << name;
    }
    auto* material = qobject_cast<ZVMaterial*>(s.item("material"));
    auto* field = qobject_cast<ZVWindowField*>(s.item("field"));
    ASSERT_TRUE(material && field);
    EXPECT_EQ(material->plan(), materialPlan(MaterialStyle::keycap, std::nullopt,
                                             {ZVEnv::Neutral, ZVEnv::Window, ColorScheme::dark, false}));
    EXPECT_TRUE(field->warmField()) << "the dark scheme shows the warm field";
}

// A shortcut's row lays its caps out as single compact caps take their sizes, 4 apart, on a
// warm and on a neutral surface.
// The hero card lays its content in its padding, on the shaded picture that fills it, and is as
// high as the content's bounding rectangle and the padding, at least 238, as the content moves
// and grows or shrinks.
TEST(ComponentItems, TheHeroCardHoldsItsContentInItsPaddingAndGrowsWithIt) {
    auto s = controlScene(QStringLiteral("width: 600; height: 500"), QStringLiteral(R"(
    ZVHomeHeroCard {
        objectName: "card"; width: 500
        Item { objectName: "top"; y: 10; width: 10; height: 100 }
        Item { objectName: "bottom"; y: 150; width: 10; height: 120 }
    }
)"));
    ASSERT_TRUE(s.root);
    auto* card = s.item<ZVHomeHeroCard>("card");
    QQuickItem* top = s.item("top");
    QQuickItem* bottom = s.item("bottom");
    ASSERT_TRUE(card && top && bottom);
    EXPECT_EQ(card->implicitHeight(), 260 + 22 + 24) << "from the top one's top to the bottom one's bottom";
    EXPECT_EQ(top->mapToItem(card, QPointF(0, 0)), QPointF(32, 32));
    EXPECT_EQ(card->contentItem()->width(), 500 - 32 - 28);
    EXPECT_EQ(card->contentItem()->height(), card->height() - 22 - 24);
    EXPECT_EQ(card->picture()->size(), card->size());
    EXPECT_EQ(card->picture()->radius(), 22);
    EXPECT_EQ(card->picture()->horizontalAlignment(), int(Qt::AlignRight));
    const QColor shade = card->picture()->shade();
    EXPECT_EQ(QColor(shade.red(), shade.green(), shade.blue()), QColor(14, 20, 40)) << "the navy";
    EXPECT_NEAR(shade.alphaF(), 0.22, 0.001);
    bottom->setHeight(20);
    EXPECT_EQ(card->implicitHeight(), 238) << "never lower";
    bottom->setY(300);
    EXPECT_EQ(card->implicitHeight(), 310 + 22 + 24);
    delete bottom;
    EXPECT_EQ(card->implicitHeight(), 238);
}

// A row given a shortcut field shows the field's shortcut and follows it as it changes; without a
// field it shows none.
TEST(ComponentItems, AShortcutRowFollowsTheFieldItShows) {
    auto s = detail_ComponentItemsTest::scene(
        QStringLiteral(R"(ZVShortcutKeys { objectName: "row"; placeholder: "Aufnehmen" })"));
    ASSERT_TRUE(s.root);
    auto* row = s.item<ZVKeycapRow>("row");
    ASSERT_TRUE(row);
    const auto texts = [row] {
        QStringList out;
        for (const ZVKeycapRow::Cap& cap : row->caps())
            out << cap.text;
        return out;
    };
    s.app->settings().setAssistantShortcut(DictationShortcut{49, 0, false, QStringLiteral("Space")});
    scheduler().settle();
    MainShortcutFieldModel* field = s.app->mainShortcutFields().assistant();
    row->setField(field);
    EXPECT_EQ(row->shortcut(), field->shortcutMap());
    const QStringList spaced = texts();
    EXPECT_NE(spaced, QStringList{QStringLiteral("Aufnehmen")});
    s.app->settings().setAssistantShortcut(DictationShortcut{std::nullopt, 0, false, QString()});
    scheduler().settle();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Aufnehmen")});
    s.app->settings().setAssistantShortcut(DictationShortcut{49, 0, false, QStringLiteral("Space")});
    scheduler().settle();
    EXPECT_EQ(texts(), spaced);
    row->setField(nullptr);
    EXPECT_TRUE(row->shortcut().isEmpty());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Aufnehmen")});
}

TEST(ComponentItems, AShortcutRowTakesTheSizesOfItsCaps) {
    auto s = detail_ComponentItemsTest::scene(QStringLiteral(R"(
    Column {
        ZVShortcutKeys { objectName: "warmRow"; shortcut: ({ keyCode: 49, modifiers: 0x80000, isFnKey: false, display: "⌥Space" }) }
        ZVKeycap { objectName: "warmOption"; text: "Alt" }
        ZVKeycap { objectName: "warmSpace"; kind: ZVKeyCaps.Space }
        ZVShortcutKeys { objectName: "none"; shortcut: ({ modifiers: 0, isFnKey: false, display: "" }) }
        Column {
            ZVEnv.surfaceTheme: ZVEnv.Neutral
            ZVShortcutKeys { objectName: "neutralRow"; shortcut: ({ keyCode: 40, modifiers: 0x100000, isFnKey: false, display: "⌘Kommando" }) }
            ZVKeycap { objectName: "neutralCommand"; text: "Super" }
            ZVKeycap { objectName: "neutralKey"; text: "Kommando" }
        }
        ZVShortcutKeys { objectName: "imageRow"; imageGround: true; shortcut: ({ keyCode: 49, modifiers: 0, isFnKey: false, display: "Space" }) }
        ZVKeycap { objectName: "imageSpace"; kind: ZVKeyCaps.Space; imageGround: true }
    }
)"));
    ASSERT_TRUE(s.root);
    struct Case {
        const char* row;
        std::vector<const char*> caps;
    };
    for (const Case& c :
         {Case{"warmRow", {"warmOption", "warmSpace"}}, Case{"neutralRow", {"neutralCommand", "neutralKey"}},
          Case{"imageRow", {"imageSpace"}}}) {
        double width = -4;
        for (const char* cap : c.caps)
            width += s.number(cap, "implicitWidth") + 4;
        EXPECT_NEAR(s.number(c.row, "implicitWidth"), width, 1e-6) << c.row;
        EXPECT_EQ(s.number(c.row, "implicitHeight"), 22) << c.row;
        EXPECT_EQ(s.number(c.row, "count"), double(c.caps.size())) << c.row;
    }
    EXPECT_GT(s.number("neutralKey", "implicitWidth"), 22) << "a long label widens its cap";
    EXPECT_EQ(s.number("none", "implicitWidth"), 0);
    EXPECT_EQ(s.number("none", "implicitHeight"), 0);
}

TEST(ComponentItems, SizesOfTheControls) {
    auto s = detail_ComponentItemsTest::scene(QStringLiteral(R"(
    Column {
        ZVButton { objectName: "prominent"; text: "OK"; variant: ZVButtonStyle.Prominent }
        ZVButton { objectName: "disabled"; text: "Aus"; enabled: false }
        ZVKeycap { objectName: "space"; kind: ZVKeyCaps.Space; compact: false; capHeight: 40 }
        ZVKeycap { objectName: "shift"; kind: ZVKeyCaps.Shift; compact: false; capHeight: 40 }
        ZVKeycap { objectName: "imageSpace"; kind: ZVKeyCaps.Space; imageGround: true }
        AnchorChip { objectName: "anchor"; label: "Ein sehr langer Feldname, der nicht in die Breite passt" }
        ZVCheckCircle { objectName: "check"; size: 16 }
        ZVSegmentedControl { objectName: "segments" }
        ZVGroupTitle { objectName: "group"; title: "Gruppe" }
        ZVLinkText {
            objectName: "link"
            width: 300
            markdown: "Aufnahmen werden dreißig Tage lang aufbewahrt und danach gelöscht. Mehr dazu in den [Einstellungen](zvaction://datenschutz) der App."
        }
        Item { width: 1200; height: 60; ZVNotice { objectName: "wideNotice"; text: "Hinweis" } }
        Item { width: 500; height: 60; ZVNotice { objectName: "narrowNotice"; text: "Hinweis" } }
        Item {
            width: 300; height: 200
            ZVNotice {
                objectName: "linkNotice"
                markdown: "Aufnahmen werden dreißig Tage lang aufbewahrt. Mehr dazu in den [Einstellungen](zvaction://datenschutz)."
            }
        }
        ZVSettingsRow { objectName: "row"; width: 600; title: "Töne"; ZVToggle {} }
        ZVInfoPopoverButton { objectName: "info" }
    }
)"));
    ASSERT_TRUE(s.root);
    EXPECT_NEAR(s.number("prominent", "implicitHeight"), 46, 1e-9);
    EXPECT_NEAR(s.number("prominent", "implicitWidth"), 95, 1e-9) << "a short label keeps the minimum";
    EXPECT_NEAR(s.number("disabled", "opacity"), 0.55, 1e-6);
    EXPECT_NEAR(s.number("space", "implicitWidth"), 100.8, 1e-9);
    EXPECT_NEAR(s.number("shift", "implicitWidth"), 67.2, 1e-9);
    EXPECT_GE(s.number("imageSpace", "implicitWidth"), 46);
    EXPECT_LE(s.number("anchor", "implicitWidth"), 150);
    EXPECT_NEAR(s.number("check", "checkSize"), 16 * 15.0 / 22, 1e-9);
    EXPECT_NEAR(s.number("check", "ringWidth"), 16 * 1.5 / 22, 1e-9);
    EXPECT_EQ(s.number("segments", "implicitWidth"), 6);
    EXPECT_EQ(s.number("segments", "implicitHeight"), 6);
    EXPECT_FALSE(s.root->findChild<QQuickItem*>(QStringLiteral("count"))->isVisible())
        << "no count, no number";
    // Three lines of body at 22 each.
    EXPECT_EQ(s.number("link", "implicitHeight"), 66);
    EXPECT_EQ(s.number("wideNotice", "width"), 840);
    EXPECT_EQ(s.number("narrowNotice", "width"), 500);
    // A link message wraps over several lines and the notice grows with it.
    EXPECT_GT(s.number("linkNotice", "implicitHeight"), s.number("narrowNotice", "implicitHeight") + 30);
    EXPECT_EQ(s.number("row", "implicitHeight"), 48);
}

TEST(ComponentItems, AnnouncementCardsTakeTheirSizes) {
    auto page = [](const QString& id, const QString& body) {
        AnnouncementCard::Page p;
        p.id = id;
        p.layout = QStringLiteral("notice");
        p.action = QStringLiteral("next");
        p.texts.insert(QStringLiteral("de"),
                       {QStringLiteral("Titel"), body, QStringLiteral("Weiter"), std::nullopt});
        p.texts.insert(QStringLiteral("en"),
                       {QStringLiteral("Title"), body, QStringLiteral("Next"), std::nullopt});
        return p;
    };
    auto card = [](std::vector<AnnouncementCard::Page> pages) {
        AnnouncementCard c;
        c.id = QStringLiteral("k");
        c.size = QStringLiteral("compact");
        c.navigation = QStringLiteral("horizontal");
        c.type = QStringLiteral("critical");
        c.audience = QStringLiteral("all");
        c.pages = std::move(pages);
        return c;
    };
    AnnouncementCardModel three(card({page(QStringLiteral("a"), QStringLiteral("kurz")),
                                      page(QStringLiteral("b"), QStringLiteral("kurz")),
                                      page(QStringLiteral("c"), QStringLiteral("kurz"))}),
                                false, nullptr);
    AnnouncementCardModel shortOne(card({page(QStringLiteral("a"), QStringLiteral("kurz"))}), false, nullptr);
    QString longBody;
    for (int i = 0; i < 60; ++i)
        longBody += QStringLiteral("Ein langer Satz über neue Funktionen. ");
    AnnouncementCardModel longOne(card({page(QStringLiteral("a"), longBody)}), false, nullptr);
    AnnouncementCardModel empty(card({}), false, nullptr);
    auto s = detail_ComponentItemsTest::scene(
        QStringLiteral(R"(
    required property AnnouncementCardModel three
    required property AnnouncementCardModel shortOne
    required property AnnouncementCardModel longOne
    required property AnnouncementCardModel empty
    Column {
        ZVAnnouncementCard { objectName: "three"; model: three }
        ZVAnnouncementCard { objectName: "shortOne"; model: shortOne }
        ZVAnnouncementCard { objectName: "longOne"; model: longOne }
        ZVAnnouncementCard { objectName: "empty"; model: empty }
    }
)"),
        {{QStringLiteral("three"), QVariant::fromValue(static_cast<QObject*>(&three))},
         {QStringLiteral("shortOne"), QVariant::fromValue(static_cast<QObject*>(&shortOne))},
         {QStringLiteral("longOne"), QVariant::fromValue(static_cast<QObject*>(&longOne))},
         {QStringLiteral("empty"), QVariant::fromValue(static_cast<QObject*>(&empty))}});
    ASSERT_TRUE(s.root);
    EXPECT_EQ(s.number("three", "implicitWidth"), 520);
    EXPECT_EQ(s.number("three", "implicitHeight"), 550);
    EXPECT_LT(s.number("shortOne", "implicitHeight"), 550);
    EXPECT_FALSE(s.item("shortOne")->property("scrollable").toBool());
    EXPECT_EQ(s.number("longOne", "implicitHeight"), 550);
    EXPECT_TRUE(s.item("longOne")->property("scrollable").toBool());
    // The critical notice header shows the warning icon; one dot per page.
    QQuickItem* threeCard = s.item("three");
    EXPECT_EQ(threeCard->findChild<QObject*>(QStringLiteral("noticeIcon"))->property("icon").toString(),
              QStringLiteral("zv-warn"));
    // Delegates hang in the item tree, not under their QObject parents.
    std::function<int(QQuickItem*, const QString&)> count = [&](QQuickItem* item, const QString& name) {
        int n = item->objectName() == name ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            n += count(child, name);
        return n;
    };
    EXPECT_GE(count(threeCard, QStringLiteral("pageDot2")), 1);
    EXPECT_EQ(count(threeCard, QStringLiteral("pageDot3")), 0);
    // Nothing to show: the shell and its close button only.
    EXPECT_TRUE(s.item("empty")->findChild<QQuickItem*>(QStringLiteral("announcementClose"))->isVisible());
    EXPECT_FALSE(s.item("empty")->property("shows").toBool());
}

} // namespace zv::test
