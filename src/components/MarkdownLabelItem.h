#pragma once
// ZVMarkdownLabel: a short inline-markdown text (strong, emphasis, code, links), wrapped at its
// width and drawn by the item itself, as a rich-text Text item of the same style would show the
// builders' markup (ZVLinkText, ZVStyledMarkdown) — but laid out once per width: a rich-text Text
// lays its document out once more for its natural width, and the texts that show in a window's
// first frame are worth the saving.
//
// The whole text is set in `textStyle`, each line `lineHeight` high (0: the font's own) and set at
// the bottom of its height, as a rich-text Text places it. Strong runs take `strongWeight`
// and `strongColor` where given; links take `linkWeight` and `linkColor` where given, and are
// underlined. A click on a link (press and release on the same link) goes to the one link
// handler: an in-app action reaches `action`, https and mailto links open outside, nothing else
// does anything. The pointing hand shows over links. Assistive technology reads the text as one
// static text, without its markup, and each link as a link of its own over its words, whose press
// action is a click on it. Without a width of its own it wraps only at line breaks and
// takes the widest line as its implicit width.

#include "components/ControlAccessibility.h"
#include "components/TextStyle.h"

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace zv {

class ZVEnv;

class ZVMarkdownLabel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY markdownChanged)
    Q_PROPERTY(zv::ZVTextStyle textStyle READ textStyle WRITE setTextStyle NOTIFY textStyleChanged)
    Q_PROPERTY(qreal lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)
    // The weight of the runs that are not strong; -1: the style's own.
    Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY styleChanged)
    // -1: strong runs keep the text's weight.
    Q_PROPERTY(int strongWeight READ strongWeight WRITE setStrongWeight NOTIFY styleChanged)
    // Transparent: the text's colour, or the palette colour `strongColorName` names in the label's
    // environment (it follows the light or dark scheme, as the text's own colour does).
    Q_PROPERTY(QColor strongColor READ strongColor WRITE setStrongColor NOTIFY styleChanged)
    Q_PROPERTY(QString strongColorName READ strongColorName WRITE setStrongColorName NOTIFY styleChanged)
    Q_PROPERTY(int linkWeight READ linkWeight WRITE setLinkWeight NOTIFY styleChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY styleChanged)
    // The text without its markup, as assistive technology reads it.
    Q_PROPERTY(QString plainText READ plainText NOTIFY markdownChanged)
    Q_PROPERTY(QString hoveredLink READ hoveredLink NOTIFY hoveredLinkChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY layoutChanged)

public:
    explicit ZVMarkdownLabel(QQuickItem* parent = nullptr);
    ~ZVMarkdownLabel() override;

    QString markdown() const { return markdown_; }
    void setMarkdown(const QString& markdown);
    ZVTextStyle textStyle() const { return style_; }
    void setTextStyle(const ZVTextStyle& style);
    qreal lineHeight() const { return lineHeight_; }
    void setLineHeight(qreal height);
    int weight() const { return weight_; }
    void setWeight(int weight);
    int strongWeight() const { return strongWeight_; }
    void setStrongWeight(int weight);
    QColor strongColor() const { return strongColor_; }
    void setStrongColor(const QColor& color);
    QString strongColorName() const { return strongColorName_; }
    void setStrongColorName(const QString& name);
    int linkWeight() const { return linkWeight_; }
    void setLinkWeight(int weight);
    QColor linkColor() const { return linkColor_; }
    void setLinkColor(const QColor& color);
    QString plainText() const { return plainText_; }
    QString hoveredLink() const { return hoveredLink_; }
    int lineCount() const { return lineCount_; }

    // The link under `position` (in the item), empty for none.
    QString linkAt(QPointF position) const;
    // What is drawn, for tests: each piece of a line in one format.
    struct Piece {
        QString text;
        QList<QGlyphRun> glyphs;
        QColor color;
        QRectF underline; // empty: none
        QString link;
        QRectF box; // the piece's glyphs' box, in the item
    };
    const std::vector<Piece>& pieces() const { return pieces_; }

    // Draws the pieces, the label's top left at `origin`.
    void paintPieces(QPainter* painter, QPointF origin) const;
    // Leaves the drawing to the item it is part of (before it completes): the label makes no
    // painting of its own, and its owner draws it with `paintAt` whenever its layout changes.
    void leavePaintingToOwner() { ownerPaints_ = true; }
    // Draws the label as its own painting would, its top left at `at` in the painter's
    // coordinates (which it leaves as they were).
    void paintAt(QPainter* painter, QPointF at) const;
    // What the pieces show: the key of the laid-out label they come from.
    const QString& piecesKey() const { return piecesKey_; }

Q_SIGNALS:
    void markdownChanged();
    void textStyleChanged();
    void lineHeightChanged();
    void styleChanged();
    void hoveredLinkChanged();
    void layoutChanged();
    // An in-app action link was clicked: its action name.
    void action(const QString& name);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private Q_SLOTS:
    void linkPressAction();

private:
    void relayout();
    // The links' own items for assistive technology, over their words, made once it is active.
    void placeLinkParts();
    void openLink(const QString& link);
    void placePainting();
    void setHoveredLink(const QString& link);

    QString markdown_;
    QString plainText_;
    ZVTextStyle style_ = ZVTextStyle::body();
    qreal lineHeight_ = 0;
    int weight_ = -1;
    int strongWeight_ = -1;
    QColor strongColor_ = Qt::transparent;
    QString strongColorName_;
    int linkWeight_ = -1;
    QColor linkColor_ = Qt::transparent;
    std::vector<Piece> pieces_;
    QString piecesKey_;
    bool hasLinks_ = false;
    int lineCount_ = 0;
    QString hoveredLink_;
    QString pressedLink_;
    QPointer<ZVEnv> env_;
    QQuickItem* painting_ = nullptr;
    bool ownerPaints_ = false;
    ControlAccessibility accessibility_;
    struct LinkPart {
        QString link;
        QString words;
        QQuickItem* item = nullptr;
        // The item's attached object, which asks for the press; made while assistive technology
        // is active.
        std::unique_ptr<ControlAccessibility> accessible;
    };
    std::vector<LinkPart> linkParts_;
    ControlAccessibility linkPartsWanted_;
};

} // namespace zv
