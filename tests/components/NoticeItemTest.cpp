// The notice's card, tone icon and link message, painted together: they show the pixels of a
// control surface item, an icon item and a label in their places, on whole and on half pixels, in
// either scheme.

#include "components/NoticeItem.h"
#include "ControlScene.h"
#include "components/ComposedItem.h"
#include "components/MarkdownLabelItem.h"
#include "components/Materials.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zv::test {

// Both tests draw a notice in each appearance, at a whole and at a half pixel, on one ground.
QString noticeGround() {
    return QStringLiteral("width: 600; height: 420; color: \"#f4f1ec\"; "
                          "id: scene; ZVEnv.requestedScheme: scene.dark ? ZVEnv.Dark : ZVEnv.Light");
}

QString noticeCase(bool dark, qreal top) {
    return QStringLiteral("%1, at %2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(top);
}

TEST(NoticeItem, ItsCardAndIconDrawAsASurfaceItemAndAnIconItem) {
    for (const bool dark : {false, true}) {
        for (const qreal top : {20.0, 20.5}) {
            const QString what = noticeCase(dark, top);
            auto s = controlScene(noticeGround(), QStringLiteral(R"(
    property bool dark
    property real top
    property real margin
    property real iconY
    ZVNotice { id: notice; objectName: "notice"; x: 20; y: scene.top; width: 500; tone: ZVNotice.Warning }
    Item {
        objectName: "reference"; x: 20; y: 200 + scene.top; width: 500; height: notice.height
        ZVMaterial { objectName: "surface"; style: ZVMaterial.Control; radius: 12; x: -scene.margin; y: -scene.margin
                     width: parent.width + 2 * scene.margin; height: parent.height + 2 * scene.margin }
        ZVIconView { x: 14; y: scene.iconY; width: 16; height: 16; size: 16; icon: "zv-warn"
                     color: ZVEnv.palette.zvTextSecondary }
    }
)"),
                                  {{QStringLiteral("dark"), dark}, {QStringLiteral("top"), top}});
            ASSERT_TRUE(s.root) << what.toStdString();
            auto* notice = s.item<ZVNotice>("notice");
            auto* surface = s.item("surface");
            ASSERT_TRUE(notice && surface && notice->messageItem());
            s.root->setProperty("margin", surface->property("margin"));
            // The icon's frame is the message's first line, at its top.
            s.root->setProperty("iconY", notice->messageItem()->y() + anchoredCentre(14 * 1.193, 16));
            EXPECT_EQ(notice->surfacePlan(),
                      materialPlan(MaterialStyle::control, std::nullopt,
                                   {ZVEnv::Warm, ZVEnv::Window, dark ? ColorScheme::dark : ColorScheme::light,
                                    false}));
            scheduler().settle();
            const QImage image = s.window->grabWindow();
            const QRect box = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()))
                                  .adjusted(-6, -6, 6, 6)
                                  .toAlignedRect();
            EXPECT_EQ(image.copy(box), image.copy(box.translated(0, 200))) << what.toStdString();
        }
    }
}

// A link message is drawn with the card: the notice shows the pixels of a surface item, an icon
// item and a label in their places, and shows them anew when its text changes.
TEST(NoticeItem, ItsLinkMessageDrawsAsALabelOverTheCard) {
    for (const bool dark : {false, true}) {
        for (const qreal top : {20.0, 20.5}) {
            const QString what = noticeCase(dark, top);
            auto s = controlScene(noticeGround(), QStringLiteral(R"(
    property bool dark
    property real top
    property real margin
    property real messageX
    property real messageY
    property real iconY
    property real messageWidth
    property string markdown: "Die Dauer legst du in den [Einstellungen](zvaction://datenschutz) fest."
    ZVNotice { id: notice; objectName: "notice"; x: 20; y: scene.top; width: 500; tone: ZVNotice.Info
               markdown: scene.markdown }
    Item {
        objectName: "reference"; x: 20; y: 200 + scene.top; width: 500; height: notice.height
        ZVMaterial { objectName: "surface"; style: ZVMaterial.Control; radius: 12; x: -scene.margin; y: -scene.margin
                     width: parent.width + 2 * scene.margin; height: parent.height + 2 * scene.margin }
        ZVIconView { x: 14; y: scene.iconY; width: 16; height: 16; size: 16; icon: "zv-info"
                     color: ZVEnv.palette.zvTextSecondary }
        ZVMarkdownLabel { id: label; x: scene.messageX; y: scene.messageY; width: scene.messageWidth
                          textStyle: ZVTextStyles.body.withSize(14); lineHeight: label.textStyle.fixedLineHeight
                          linkWeight: ZVTextStyles.Medium; markdown: scene.markdown }
    }
)"),
                                  {{QStringLiteral("dark"), dark}, {QStringLiteral("top"), top}});
            ASSERT_TRUE(s.root) << what.toStdString();
            auto* notice = s.item<ZVNotice>("notice");
            auto* surface = s.item("surface");
            ASSERT_TRUE(notice && surface);
            auto* message = notice->findChild<ZVMarkdownLabel*>();
            ASSERT_NE(message, nullptr);
            s.root->setProperty("margin", surface->property("margin"));
            const auto expectSame = [&](const char* step) {
                s.root->setProperty("messageX", message->x());
                s.root->setProperty("messageY", message->y());
                s.root->setProperty("messageWidth", message->width());
                // The icon's frame is the message's first line, at its top.
                s.root->setProperty("iconY", message->y() + anchoredCentre(21, 16));
                scheduler().settle();
                const QImage image = s.window->grabWindow();
                const QRect box = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()))
                                      .adjusted(-6, -6, 6, 6)
                                      .toAlignedRect();
                EXPECT_EQ(image.copy(box), image.copy(box.translated(0, 200)))
                    << what.toStdString() << ", " << step;
            };
            expectSame("first");
            s.root->setProperty("markdown", QStringLiteral("Kurz: [Einstellungen](zvaction://datenschutz)."));
            expectSame("with another text");
        }
    }
}

} // namespace zv::test
