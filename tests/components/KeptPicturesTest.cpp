// Pictures that painted items keep and put back in place of painting: the very pixels painting
// gives, only over the pixels they were painted on, one picture for each state, and paintings
// that are turned or see-through painted as ever.

#include "ControlScene.h"
#include "components/HomeHeroItem.h"
#include "components/WindowPaintedItem.h"
#include "support/TestEnvironment.h"

#include <QFont>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>

namespace zv::test {

namespace detail_KeptPicturesTest {

// A painted item that draws what blends with the pixels below it (a translucent fill, antialiased
// text) in its colour, and counts its paintings. Its key is its colour, or none.
class Probe : public ZVWindowPaintedItem {
public:
    Probe(QQuickItem* parent, bool keyed, QRectF place) : ZVWindowPaintedItem(parent), keyed_(keyed) {
        setAntialiasing(true);
        setPosition(place.topLeft());
        setSize(place.size());
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }
    int paints() const { return paints_; }

    void paint(QPainter* painter) override {
        ++paints_;
        QColor fill = color_;
        fill.setAlpha(90);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(2, 2, width() - 4, height() - 4), 7, 7);
        painter->setPen(color_);
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(15);
        painter->setFont(font);
        painter->drawText(QPointF(8, 25), QStringLiteral("Wörter kehren wieder"));
    }
    QByteArray pictureKey() const override { return keyed_ ? PictureKey().add(color_).take() : QByteArray(); }

private:
    bool keyed_;
    QColor color_ = Qt::black;
    int paints_ = 0;
};

// The window drawn again with each painted item in it asked to draw: the window draws only what
// changed.
QImage everyItemRedrawn(QQuickWindow* window) {
    for (ZVWindowPaintedItem* item : window->findChildren<ZVWindowPaintedItem*>())
        item->update();
    return window->grabWindow();
}

// A window with a ground whose colour the test sets, and the probes on it.
struct ProbeScene {
    ControlScene scene;
    QQuickItem* ground = nullptr;

    explicit ProbeScene(const QString& body = {})
        : scene(controlScene(QStringLiteral("width: 320; height: 240"),
                             QStringLiteral("Rectangle { objectName: \"ground\"; anchors.fill: parent; "
                                            "color: \"white\" }\n") +
                                 body)) {
        if (scene.root)
            ground = scene.item("ground");
    }
    Probe* probe(bool keyed, QRectF place, QQuickItem* parent = nullptr) const {
        return new Probe(parent ? parent : scene.window->contentItem(), keyed, place);
    }
    // A frame in which every painted item paints (or is put back).
    QImage frame() const { return everyItemRedrawn(scene.window); }
};

// The pixels of `item` (and 2 around it) in `frame`.
QImage pixelsOf(const QImage& frame, const QQuickItem* item) {
    return frame.copy(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                          .toAlignedRect()
                          .adjusted(-2, -2, 2, 2));
}

qint64 reused() {
    return ZVWindowPaintedItem::keptPictures().reused;
}

} // namespace detail_KeptPicturesTest

using detail_KeptPicturesTest::everyItemRedrawn;
using detail_KeptPicturesTest::pixelsOf;
using detail_KeptPicturesTest::Probe;
using detail_KeptPicturesTest::ProbeScene;
using detail_KeptPicturesTest::reused;

// An item that names where it draws keeps only those pixels: a change of the backdrop beside them
// leaves its picture in use, one below them paints it anew, and either way it shows what painting
// it whole gives.
TEST(KeptPictures, AnItemThatNamesWhereItDrawsIsComparedThereOnly) {
    class LeftHalf : public Probe {
    public:
        using Probe::Probe;
        QList<QRectF> paintedParts() const override { return {QRectF(0, 0, width() / 2, height())}; }
        void paint(QPainter* painter) override {
            Probe::paint(painter);
            // Beyond its parts: clipped away, kept or not.
            painter->fillRect(QRectF(width() / 2, 0, width() / 2, height()), Qt::red);
        }
    };
    ProbeScene s(QStringLiteral("Rectangle { objectName: \"beside\"; x: 90; y: 10; width: 80; height: 40; "
                                "color: \"white\" }"));
    ASSERT_TRUE(s.scene.root);
    auto* probe = new LeftHalf(s.scene.window->contentItem(), true, QRectF(10, 10, 160, 40));
    ZVWindowPaintedItem::forgetKeptPictures();
    const QImage first = s.frame();
    EXPECT_EQ(first.pixelColor(150, 30), QColor(Qt::white)) << "nothing drawn beyond the parts";
    const qint64 before = reused();
    s.scene.item("beside")->setProperty("color", QColor(Qt::yellow));
    const QImage beside = s.frame();
    EXPECT_EQ(reused(), before + 1) << "a change beside the parts keeps the picture";
    EXPECT_EQ(pixelsOf(beside, probe).copy(0, 0, 80, 44), pixelsOf(first, probe).copy(0, 0, 80, 44));
    s.ground->setProperty("color", QColor(Qt::lightGray));
    const int paints = probe->paints();
    const QImage below = s.frame();
    EXPECT_EQ(probe->paints(), paints + 1) << "a change below them paints anew";
    ZVWindowPaintedItem::forgetKeptPictures();
    EXPECT_EQ(s.frame(), below);
}

// What an item hides with pixels of its own is no part of its backdrop: a change below there
// leaves its picture in use, a change below the rest (and below the edge it covers only in part)
// paints it anew, and either way it shows what painting it afresh gives.
TEST(KeptPictures, WhatAnItemHidesIsNoPartOfItsBackdrop) {
    class LeftCovered : public Probe {
    public:
        // Painted from its exact place: off whole pixels, the covered half's edges are covered in part.
        LeftCovered(QQuickItem* parent, QRectF place) : Probe(parent, true, place) {
            setWholePixelPlacement(false);
        }
        OpaqueCover opaqueCover() const override { return {{QRectF(0, 0, width() / 2, height())}, {}}; }
        void paint(QPainter* painter) override {
            painter->fillRect(QRectF(0, 0, width() / 2, height()), QColor(40, 60, 90));
            Probe::paint(painter);
        }
    };
    ProbeScene s(QStringLiteral("Rectangle { objectName: \"below\"; x: 20; y: 14; width: 60; height: 30; "
                                "color: \"white\" }\n"
                                "Rectangle { objectName: \"edge\"; x: 90; y: 14; width: 1; height: 30; "
                                "color: \"white\" }"));
    ASSERT_TRUE(s.scene.root);
    auto* probe = new LeftCovered(s.scene.window->contentItem(), QRectF(10.4, 10, 160, 40));
    ZVWindowPaintedItem::forgetKeptPictures();
    s.frame();
    qint64 before = reused();
    s.scene.item("below")->setProperty("color", QColor(Qt::yellow));
    const QImage hidden = s.frame();
    EXPECT_EQ(reused(), before + 1) << "a change below what it hides keeps the picture";
    ZVWindowPaintedItem::forgetKeptPictures();
    EXPECT_EQ(pixelsOf(s.frame(), probe), pixelsOf(hidden, probe));
    for (const char* name : {"edge", "ground"}) {
        const int paints = probe->paints();
        s.scene.item(name)->setProperty("color", QColor(Qt::lightGray));
        const QImage shown = s.frame();
        EXPECT_EQ(probe->paints(), paints + 1) << name << ": a change below the rest paints anew";
        ZVWindowPaintedItem::forgetKeptPictures();
        EXPECT_EQ(pixelsOf(s.frame(), probe), pixelsOf(shown, probe)) << name;
    }
}

// An item that names the picture it first lays where it hides what lies below keeps only what it
// paints over that picture there: far fewer bytes than its twin that names none, and put back it
// shows the same pixels as painting afresh, over a changed backdrop below what it hides too.
TEST(KeptPictures, WhatAnItemHidesWithAPictureOfItsOwnIsKeptAsTheChangesOverIt) {
    class Covered : public Probe {
    public:
        Covered(QQuickItem* parent, QRectF place, bool named) : Probe(parent, true, place), named_(named) {
            picture_ = QImage(place.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            picture_.fill(Qt::transparent);
            QPainter(&picture_).fillRect(QRect(0, 0, picture_.width() / 2, picture_.height()), QColor(40, 60, 90));
        }
        OpaqueCover opaqueCover() const override {
            return {{QRectF(0, 0, width() / 2, height())}, named_ ? picture_ : QImage()};
        }
        // The picture, and a line of text over both halves.
        void paint(QPainter* painter) override {
            painter->drawImage(QPointF(0, 0), picture_);
            QFont font(QStringLiteral("Inter"));
            font.setPixelSize(15);
            painter->setFont(font);
            painter->setPen(QColor(200, 120, 20));
            painter->drawText(QPointF(8, 25), QStringLiteral("Wörter kehren wieder"));
        }

    private:
        bool named_;
        QImage picture_;
    };
    ProbeScene s(QStringLiteral("Rectangle { objectName: \"below\"; x: 20; y: 14; width: 60; height: 30; "
                                "color: \"white\" }"));
    ASSERT_TRUE(s.scene.root);
    qsizetype kept[2] = {};
    for (const bool named : {false, true}) {
        auto* probe = new Covered(s.scene.window->contentItem(), QRectF(10, 10, 160, 40), named);
        s.scene.item("below")->setProperty("color", QColor(Qt::white));
        ZVWindowPaintedItem::forgetKeptPictures();
        const QImage painted = s.frame();
        kept[named] = ZVWindowPaintedItem::keptPictures().bytes;
        const qint64 before = reused();
        EXPECT_EQ(pixelsOf(s.frame(), probe), pixelsOf(painted, probe)) << named;
        s.scene.item("below")->setProperty("color", QColor(Qt::yellow));
        EXPECT_EQ(pixelsOf(s.frame(), probe), pixelsOf(painted, probe)) << named;
        EXPECT_EQ(reused(), before + 2) << named;
        delete probe;
    }
    // The hidden half is 80 × 40 pixels of 4 bytes; over its picture only the text's are kept.
    EXPECT_LT(kept[true], kept[false] - 80 * 40 * 4 / 2);
}

// A kept picture is what painting gives (a twin that keeps none shows the same pixels), is put
// back over the very backdrop it was painted on, and painted anew over any other.
TEST(KeptPictures, APictureIsPutBackOnlyOverTheBackdropItWasPaintedOn) {
    ZVWindowPaintedItem::forgetKeptPictures();
    ProbeScene s;
    ASSERT_TRUE(s.ground);
    Probe* kept = s.probe(true, QRectF(20, 20, 220, 40));
    Probe* twin = s.probe(false, QRectF(20, 120, 220, 40));

    const QImage first = s.frame();
    EXPECT_EQ(kept->paints(), 1);
    EXPECT_EQ(pixelsOf(first, kept), pixelsOf(first, twin));

    const qint64 before = reused();
    const QImage again = s.frame();
    EXPECT_EQ(kept->paints(), 1) << "the same item over the same pixels is put back";
    EXPECT_EQ(reused(), before + 1);
    EXPECT_EQ(twin->paints(), 2);
    EXPECT_EQ(pixelsOf(again, kept), pixelsOf(first, kept));

    for (const char* ground : {"#2a5d8f", "#fefefe", "white"}) {
        s.ground->setProperty("color", QColor(QString::fromLatin1(ground)));
        const QImage over = s.frame();
        EXPECT_EQ(pixelsOf(over, kept), pixelsOf(over, twin)) << ground;
    }
    EXPECT_EQ(kept->paints(), 3) << "painted anew over each other ground, put back over white";
}

// A backdrop of one colour is the very backdrop only where not one pixel of it differs: one pixel
// changed, under what the painting covers or where it leaves the backdrop as it was, paints anew.
TEST(KeptPictures, OnePixelChangedInABackdropOfOneColourPaintsAnew) {
    struct Case {
        const char* where;
        QPoint at; // in the item
    };
    for (const Case& c :
         {Case{"under the fill", QPoint(30, 12)}, Case{"in a corner it leaves bare", QPoint(0, 0)},
          Case{"near the end of a row", QPoint(200, 25)}, Case{"in the last pixel", QPoint(220, 39)}}) {
        ZVWindowPaintedItem::forgetKeptPictures();
        ProbeScene s(
            QStringLiteral("Rectangle { objectName: \"dot\"; width: 1; height: 1; color: \"white\" }\n"
                           "Rectangle { objectName: \"twinDot\"; width: 1; height: 1; color: \"white\" }\n"));
        ASSERT_TRUE(s.ground);
        QQuickItem* dot = s.scene.item("dot");
        QQuickItem* twinDot = s.scene.item("twinDot");
        ASSERT_TRUE(dot && twinDot);
        Probe* kept = s.probe(true, QRectF(20, 20, 221, 40));
        Probe* twin = s.probe(false, QRectF(20, 120, 221, 40));
        dot->setPosition(QPointF(20 + c.at.x(), 20 + c.at.y()));
        twinDot->setPosition(QPointF(20 + c.at.x(), 120 + c.at.y()));
        s.frame();
        s.frame();
        ASSERT_EQ(kept->paints(), 1) << c.where << ": put back over the plain ground";

        for (QQuickItem* d : {dot, twinDot})
            d->setProperty("color", QColor(QStringLiteral("#fffffe")));
        const QImage changed = s.frame();
        EXPECT_EQ(kept->paints(), 2) << c.where;
        EXPECT_EQ(pixelsOf(changed, kept), pixelsOf(changed, twin)) << c.where;

        for (QQuickItem* d : {dot, twinDot})
            d->setProperty("color", QColor(Qt::white));
        const QImage back = s.frame();
        EXPECT_EQ(kept->paints(), 2) << c.where << ": the plain ground's picture is put back";
        EXPECT_EQ(pixelsOf(back, kept), pixelsOf(back, twin)) << c.where;
    }
}

// Each state of an item has a picture of its own: a state never shows another's, and one seen
// before is put back.
TEST(KeptPictures, AnotherStateIsPaintedAnewAndASeenOneIsPutBack) {
    ZVWindowPaintedItem::forgetKeptPictures();
    ProbeScene s;
    ASSERT_TRUE(s.ground);
    Probe* kept = s.probe(true, QRectF(20, 20, 220, 40));
    Probe* twin = s.probe(false, QRectF(20, 120, 220, 40));
    s.frame();
    for (const QColor& color : {QColor(Qt::red), QColor(Qt::black), QColor(Qt::red)}) {
        kept->setColor(color);
        twin->setColor(color);
        const QImage frame = s.frame();
        EXPECT_EQ(pixelsOf(frame, kept), pixelsOf(frame, twin)) << color.name().toStdString();
    }
    EXPECT_EQ(kept->paints(), 2) << "black and red painted once each";
}

// The pictures of every window share a bound: past it the least recently used go first, and one
// that went is painted anew.
TEST(KeptPictures, PicturesPastTheBoundGoTheLeastRecentlyUsedFirst) {
    ZVWindowPaintedItem::forgetKeptPictures();
    ProbeScene s;
    ASSERT_TRUE(s.ground);
    Probe* kept = s.probe(true, QRectF(0, 0, 320, 240));
    const auto colour = [](int i) { return QColor::fromRgb(QRgb(0xff000000u | unsigned(i * 2654435761u))); };
    const auto show = [&](int i) {
        kept->setColor(colour(i));
        s.frame();
    };
    show(0);
    for (int i = 1; i < 120; ++i) {
        show(i);
        show(0); // the first is used again and again
        EXPECT_LE(ZVWindowPaintedItem::keptPictures().bytes, 16 << 20) << i;
    }
    const int painted = kept->paints();
    show(0);
    show(119);
    EXPECT_EQ(kept->paints(), painted) << "the recently used are put back";
    show(1);
    EXPECT_EQ(kept->paints(), painted + 1) << "the least recently used went";
}

// Only a painting moved on the window is kept: a turned one, and one shown see-through, paint
// every time. One cut by a clip is kept for that cut: cut otherwise, it is painted anew.
TEST(KeptPictures, TurnedOrSeeThroughItemsPaintAndClippedOnesKeepTheirCut) {
    ZVWindowPaintedItem::forgetKeptPictures();
    ProbeScene s(QStringLiteral("Item { objectName: \"cut\"; x: 20; y: 160; width: 150; height: 30; "
                                "clip: true }\n"));
    ASSERT_TRUE(s.ground);
    Probe* turned = s.probe(true, QRectF(20, 20, 200, 40));
    turned->setRotation(8);
    Probe* faint = s.probe(true, QRectF(20, 90, 200, 40));
    faint->setOpacity(0.5);
    auto* cut = s.scene.item("cut");
    ASSERT_TRUE(cut);
    Probe* clipped = s.probe(true, QRectF(0, 0, 200, 40), cut);
    Probe* twin = s.probe(false, QRectF(0, 0, 200, 40), cut);
    twin->setVisible(false);

    s.frame();
    const QImage second = s.frame();
    EXPECT_EQ(turned->paints(), 2);
    EXPECT_EQ(faint->paints(), 2);
    EXPECT_EQ(clipped->paints(), 1) << "the same cut over the same pixels";

    cut->setWidth(120);
    const QImage narrower = s.frame();
    EXPECT_EQ(clipped->paints(), 2) << "another cut is painted anew";
    clipped->setVisible(false);
    twin->setVisible(true);
    const QImage painted = s.frame();
    EXPECT_EQ(pixelsOf(narrower, cut), pixelsOf(painted, cut));
}

// Items moved out of the view that clips them, as a page scrolls them away, paint nothing outside
// it, kept pictures or not, and paint again once they are moved back into it.
TEST(KeptPictures, ItemsOutsideTheirClipPaintNothingUntilTheyAreBackInIt) {
    ZVWindowPaintedItem::forgetKeptPictures();
    ProbeScene s(QStringLiteral("Item { objectName: \"view\"; x: 20; y: 100; width: 250; height: 50; "
                                "clip: true }\n"));
    ASSERT_TRUE(s.ground);
    auto* view = s.scene.item("view");
    ASSERT_TRUE(view);
    const QRect inView = view->mapRectToScene(QRectF(0, 0, view->width(), view->height())).toAlignedRect();
    Probe* kept = s.probe(true, QRectF(0, 5, 200, 40), view);
    Probe* plain = s.probe(false, QRectF(0, 5, 200, 40), view);
    plain->setColor(Qt::darkRed);
    const QImage shown = s.frame();
    for (const qreal y : {-90.0, 60.0}) {
        SCOPED_TRACE(y);
        kept->setY(y);
        plain->setY(y);
        const QImage frame = s.frame();
        int outside = 0;
        for (int row = 0; row < frame.height(); ++row)
            for (int x = 0; x < frame.width(); ++x)
                outside += !inView.contains(x, row) && frame.pixel(x, row) != qRgb(255, 255, 255);
        EXPECT_EQ(outside, 0);
    }
    kept->setY(5);
    plain->setY(5);
    EXPECT_EQ(pixelsOf(s.frame(), view), pixelsOf(shown, view));
}

// The drawn controls name every state they show in their keys: after each change, what the window
// shows with the pictures kept so far is what painting it all afresh shows.
TEST(KeptPictures, TheDrawnControlsShowEachStateAsPaintingItAfreshWould) {
    auto s = controlScene(QStringLiteral("width: 720; height: 420; property bool dark: false; "
                                         "ZVEnv.requestedScheme: dark ? ZVEnv.Dark : ZVEnv.Light"),
                          QStringLiteral(R"qml(
    Rectangle { anchors.fill: parent; color: dark ? "#1e1e1e" : "#f4f1ec" }
    ZVNavRow { objectName: "row"; x: 10; y: 10; width: 212; iconName: "zv-mic"; title: "Start" }
    Rectangle {
        x: 240; y: 4; width: 470; height: 48; color: "#5a6f86"
        ZVGlassPill { objectName: "pill"; x: 6.4; y: 7; iconName: "zv-mic"; caption: "Mikrofon" }
    }
    ZVMarkdownLabel { objectName: "label"; x: 10.3; y: 60; width: 300; markdown: "Ein **kurzer** Text mit [Link](https://example.org)" }
    ZVHomeHero { objectName: "hero"; x: 250.4; y: 60; width: 460; readinessText: "Bereit"; ready: true
                 microphoneCaption: "Mikrofon"; languageCaption: "Deutsch"; leading: "Halte"; trailing: "und sprich."
                 note: "Du diktierst in jedes Textfeld."; keysPlaceholder: "Aufnehmen"; assistantCaption: "Assistent" }
    ZVSidebarColumn { objectName: "column"; x: 10; y: 300; width: 180; height: 100; text: "ZelvanVoice" }
    ZVPlainLabel { objectName: "plain"; x: 200; y: 300.5; text: "Verlauf" }
    ZVShortcutKeys { objectName: "keys"; x: 400; y: 300; placeholder: "Aufnehmen" }
)qml"));
    ASSERT_TRUE(s.root);
    QQuickItem* row = s.item("row");
    QQuickItem* pill = s.item("pill");
    ASSERT_TRUE(row && pill && s.item("label") && s.item("hero") && s.item("keys"));
    const auto set = [&](const char* name, const char* property, const QVariant& value) {
        return [&s, name, property, value] { s.item(name)->setProperty(property, value); };
    };
    // The row's selected surface at a point of its fade.
    const auto fadedTo = [row](int ms) {
        return [row, ms] {
            auto* fade = row->findChild<QVariantAnimation*>();
            ASSERT_TRUE(fade);
            fade->pause();
            fade->setCurrentTime(ms);
        };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"row active, fading in",
         [&] {
             set("row", "isActive", true)();
             fadedTo(60)();
         }},
        {"row faded in", fadedTo(120)},
        {"row inactive, fading out",
         [&] {
             set("row", "isActive", false)();
             fadedTo(30)();
         }},
        {"row faded out", fadedTo(120)},
        {"row external", set("row", "isExternal", true)},
        {"row titled anew", set("row", "title", QStringLiteral("Konto"))},
        {"row with another icon", set("row", "iconName", QStringLiteral("zv-translate"))},
        {"row narrower", set("row", "width", 180)},
        {"pill open", set("pill", "open", true)},
        {"pill closed", set("pill", "open", false)},
        {"pill captioned anew", set("pill", "caption", QStringLiteral("Mikrofon des Headsets"))},
        {"pill caption cut", set("pill", "captionCap", 60)},
        {"pill without chevron", set("pill", "chevron", false)},

        {"label texted anew", set("label", "markdown", QStringLiteral("Ein *anderer* Text"))},
        {"label narrower", set("label", "width", 90)},
        {"label with a link colour", set("label", "linkColor", QColor(Qt::red))},
        {"hero not ready", set("hero", "ready", false)},
        {"hero's readiness texted anew", set("hero", "readinessText", QStringLiteral("Kein Mikrofon"))},
        {"hero's microphone open", set("hero", "microphoneOpen", true)},
        {"hero's microphone captioned anew", set("hero", "microphoneCaption", QStringLiteral("Headset"))},
        {"hero with a device", set("hero", "deviceCaption", QStringLiteral("Diktiergerät"))},
        {"hero's keys lit",
         [&] {
             s.item("hero")->findChild<ZVHomeHeroPart*>(QStringLiteral("heroHeadlineKeys"))->setEditing(true);
         }},
        {"hero's assistant editing",
         [&] {
             s.item("hero")
                 ->findChild<ZVHomeHeroPart*>(QStringLiteral("heroShortcut-assistant"))
                 ->setEditing(true);
         }},
        {"hero led anew", set("hero", "leading", QStringLiteral("Drücke"))},
        {"hero noted anew", set("hero", "note", QStringLiteral("Eine andere Zeile darunter."))},
        {"hero narrower", set("hero", "width", 300)},
        {"column's wordmark texted anew", set("column", "text", QStringLiteral("Zelvan"))},
        {"column narrower", set("column", "width", 150)},
        {"column fading", set("column", "opacity", 0.5)},
        {"column shown in full", set("column", "opacity", 1.0)},
        {"plain texted anew", set("plain", "text", QStringLiteral("Wörterbuch"))},
        {"keys with a shortcut",
         set("keys", "shortcut",
             QVariantMap{{QStringLiteral("keyCode"), 49}, {QStringLiteral("modifiers"), 0}})},
        {"keys lit", set("keys", "lit", true)},
        {"dark", [&] { s.root->setProperty("dark", true); }},
        {"light", [&] { s.root->setProperty("dark", false); }},
        {"dark again", [&] { s.root->setProperty("dark", true); }},
    };
    ZVWindowPaintedItem::forgetKeptPictures();
    everyItemRedrawn(s.window);
    for (const auto& [what, change] : steps) {
        change();
        scheduler().settle();
        // The pictures of the state before are kept: a key that missed the change shows them.
        const QImage shown = everyItemRedrawn(s.window);
        ZVWindowPaintedItem::forgetKeptPictures();
        const QImage painted = everyItemRedrawn(s.window);
        EXPECT_TRUE(shown == painted) << what;
    }
    const qint64 before = reused();
    everyItemRedrawn(s.window);
    // The sidebar's column paints afresh: its fill is cheaper to paint than to compare.
    EXPECT_GE(reused() - before, 6) << "every control's picture is put back when nothing changed";
}

} // namespace zv::test
