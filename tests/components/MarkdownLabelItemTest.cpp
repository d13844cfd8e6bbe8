// The markdown label, which lays out and draws inline markdown itself: it wraps, sizes and draws as
// the rich-text Text items it stands in for (link text, strong text), hands a clicked link to the
// link handler, and reads as one static text without its markup.

#include "components/MarkdownLabelItem.h"
#include "ControlScene.h"
#include "components/Links.h"

#include "support/AssistiveTechnology.h"
#include "support/LinkFakes.h"

#include <QAccessible>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_MarkdownLabelItemTest {

const QString kPrivacy =
    QStringLiteral("Dein Diktat-Verlauf wird nur lokal auf diesem Gerät gespeichert.\nDie "
                   "Aufbewahrungsdauer legst du in den [Einstellungen](zvaction://datenschutz) fest.");

// A label at the top of a white window set as `label`, and 200 points below it the Text item it
// stands in for, `reference` (a type and its settings), at the same width.
ControlScene labelScene(const QString& label, const QString& reference, const QString& markdown,
                        qreal width) {
    return controlScene(QStringLiteral("width: 720; height: 420; color: \"white\""),
                        QStringLiteral(R"(
    property string source
    property real labelWidth
    ZVMarkdownLabel { objectName: "label"; x: 10; y: 10; width: labelWidth; markdown: source; %1 }
    %2; objectName: "reference"; x: 10; y: 210; width: labelWidth; markdown: source }
)")
                            .arg(label, reference),
                        {{QStringLiteral("source"), markdown}, {QStringLiteral("labelWidth"), width}});
}

// The notice's message and the empty history's text, as the label and as their Text items.
const QString kLinkLabel = QStringLiteral("textStyle: ZVTextStyles.body.withSize(14); lineHeight: "
                                          "textStyle.fixedLineHeight; linkWeight: ZVTextStyles.Medium");
const QString kLinkText =
    QStringLiteral("ZVLinkText { textStyle: ZVTextStyles.body.withSize(14); linkWeight: ZVTextStyles.Medium");
const QString kStrongLabel = QStringLiteral(
    "textStyle: ZVTextStyles.body.withColor(\"zvTextSecondary\"); lineHeight: textStyle.fixedLineHeight; "
    "weight: ZVTextStyles.Light; strongWeight: ZVTextStyles.Semibold; strongColor: "
    "ZVEnv.palette.zvTextPrimary");
const QString kStrongText =
    QStringLiteral("ZVStyledMarkdown { textStyle: ZVTextStyles.body.withColor(\"zvTextSecondary\"); "
                   "lineHeight: textStyle.fixedLineHeight; strongWeight: ZVTextStyles.Semibold; "
                   "strongColor: ZVEnv.palette.zvTextPrimary");

QImage region(const QImage& image, const QQuickItem* item, qreal dy = 0) {
    const QRectF box =
        item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-2, -2, 2, 2);
    return image.copy(box.translated(0, dy).toAlignedRect());
}

} // namespace detail_MarkdownLabelItemTest

using namespace detail_MarkdownLabelItemTest;

TEST(MarkdownLabelItem, WrapsSizesAndDrawsAsTheRichTextItStandsInFor) {
    struct Case {
        const char* name;
        QString label, reference, markdown;
        qreal width;
        int lines;
    };
    const Case cases[] = {
        {"link text", kLinkLabel, kLinkText, kPrivacy, 640, 2},
        {"link text, narrow", kLinkLabel, kLinkText, kPrivacy, 260, 4},
        {"strong text", kStrongLabel, kStrongText,
         QStringLiteral("Dein erstes Diktat erscheint hier. Halte **fn** gedrückt und sprich."), 520, 1},
        {"strong text, wrapped, emphasis and a double space", kStrongLabel, kStrongText,
         QStringLiteral("Dein erstes Diktat erscheint hier. Halte **Strg + Umschalt** gedrückt, sprich  und "
                        "lass los: *so* einfach."),
         300, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = labelScene(c.label, c.reference, c.markdown, c.width);
        ASSERT_TRUE(s.root);
        auto* label = s.item<ZVMarkdownLabel>("label");
        QQuickItem* reference = s.item("reference");
        ASSERT_TRUE(label && reference);
        // A rich-text Text counts no lines: their number shows in its height.
        EXPECT_EQ(label->lineCount(), c.lines);
        EXPECT_DOUBLE_EQ(label->height(), reference->height());
        const QImage image = s.window->grabWindow();
        EXPECT_EQ(region(image, label), region(image, label, 200));
    }
}

// Only a press and release on the same link clicks it: an in-app action reaches `action`, an
// https link goes to the opener, a link the handler does not know does nothing, and a press
// beside the links goes to what lies below.
TEST(MarkdownLabelItem, HandsAClickedLinkToTheLinkHandlerAndReadsAsOneStaticText) {
    AssistiveTechnologyOn screenReader;
    auto s = controlScene(QStringLiteral("width: 720; height: 200"), QStringLiteral(R"(
    MouseArea { objectName: "below"; property int clicks: 0; anchors.fill: parent; onClicked: clicks += 1 }
    ZVMarkdownLabel {
        objectName: "label"
        x: 10; y: 10; width: 600
        markdown: "Mehr in den [Einstellungen](zvaction://datenschutz), [online](https://example.com/a) oder [hier](file:///etc/passwd)."
    }
)"));
    ASSERT_TRUE(s.root);
    auto* label = s.item<ZVMarkdownLabel>("label");
    ASSERT_TRUE(label);
    QSignalSpy actions(label, &ZVMarkdownLabel::action);
    RecordingOpener opener;
    QList<QUrl>& opened = opener.opened;
    ZVLinks::setOpener(&opener);
    auto centreOf = [&](const QString& link) {
        for (const ZVMarkdownLabel::Piece& piece : label->pieces())
            if (piece.link == link)
                return label->mapToScene(piece.box.center());
        ADD_FAILURE() << "no piece for " << link.toStdString();
        return QPointF();
    };
    const QPointF settings = centreOf(QStringLiteral("zvaction://datenschutz"));
    const QPointF online = centreOf(QStringLiteral("https://example.com/a"));
    const QPointF file = centreOf(QStringLiteral("file:///etc/passwd"));

    sendClick(s.window, settings);
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.at(0).at(0).toString(), QStringLiteral("datenschutz"));
    sendClick(s.window, online);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
    sendClick(s.window, file);
    EXPECT_EQ(actions.size(), 1);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(s.number("below", "clicks"), 0);

    // Pressed on one link, released on another: nothing.
    for (const auto& [type, at] :
         {std::pair{QEvent::MouseButtonPress, settings}, std::pair{QEvent::MouseButtonRelease, online}}) {
        QMouseEvent event(type, at, at, s.window->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(s.window, &event);
    }
    EXPECT_EQ(actions.size(), 1);
    EXPECT_EQ(opened.size(), 1);
    // Beside the links (and below the text): the area below takes the click.
    sendClick(s.window, label->mapToScene(QPointF(2, label->height() / 2)));
    sendClick(s.window, QPointF(300, 150));
    EXPECT_EQ(s.number("below", "clicks"), 2);
    ZVLinks::setOpener(nullptr);

    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(label);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->role(), QAccessible::StaticText);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Mehr in den Einstellungen, online oder hier."));
    label->setMarkdown(QStringLiteral("**Neu**: _anders_"));
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Neu: anders"));
}

// Labels of one text share its layout: a label in another look, at another width or in the dark
// appearance is laid out for its own, and one that comes back to a look it had draws as a label
// made in that look.
TEST(MarkdownLabelItem, ALayoutKeptForItsTextServesOnlyTheSameLookAndWidth) {
    auto s = controlScene(QStringLiteral("width: 720; height: 300; color: \"white\""), QStringLiteral(R"(
    property string source: "Halte **Strg** gedrückt und sprich."
    ZVMarkdownLabel { objectName: "changing"; x: 10; y: 10; width: 520; markdown: source; strongWeight: ZVTextStyles.Semibold }
    ZVMarkdownLabel { objectName: "fixed"; x: 10; y: 110; width: 520; markdown: source; strongWeight: ZVTextStyles.Semibold }
    ZVMarkdownLabel { objectName: "dark"; x: 10; y: 210; width: 520; markdown: source; strongWeight: ZVTextStyles.Semibold; ZVEnv.requestedScheme: ZVEnv.Dark }
)"));
    ASSERT_TRUE(s.root);
    auto* changing = s.item<ZVMarkdownLabel>("changing");
    auto* fixed = s.item<ZVMarkdownLabel>("fixed");
    auto* dark = s.item<ZVMarkdownLabel>("dark");
    ASSERT_TRUE(changing && fixed && dark);
    auto strong = [](const ZVMarkdownLabel* label) {
        for (const ZVMarkdownLabel::Piece& piece : label->pieces())
            if (piece.text == QStringLiteral("Strg"))
                return piece;
        return ZVMarkdownLabel::Piece{};
    };
    EXPECT_NE(strong(dark).color, strong(fixed).color);
    EXPECT_EQ(strong(changing).color, strong(fixed).color);

    changing->setStrongColor(Qt::red);
    EXPECT_EQ(strong(changing).color, QColor(Qt::red));
    EXPECT_NE(strong(fixed).color, QColor(Qt::red));
    changing->setWidth(120);
    EXPECT_GT(changing->lineCount(), 1);
    EXPECT_EQ(fixed->lineCount(), 1);

    changing->setStrongColor(Qt::transparent);
    changing->setWidth(520);
    EXPECT_EQ(changing->lineCount(), 1);
    EXPECT_EQ(strong(changing).color, strong(fixed).color);
    EXPECT_EQ(strong(changing).box, strong(fixed).box);
    const QImage image = s.window->grabWindow();
    EXPECT_EQ(region(image, changing), region(image, changing, 100));
}

} // namespace zv::test
