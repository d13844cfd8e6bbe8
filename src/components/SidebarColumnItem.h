#pragma once
// ZVSidebarColumn: a sidebar's column as one item — its fill in `zvSidebarColumn`, the wordmark
// 16 points in and 62 points down (the product's symbol, 24 points square, and 8 points after it
// the product's name, `text`, in the heading style, centred on the symbol, both in the primary
// text colour) and, on the item's last half point beyond the fill, the separator over the pages'
// field beside the column, as tall as the column, in `zvInkWash` at 11 % opacity: a column
// 232 points wide is an item 232.5 points wide. The software renderer blends a translucent line
// row by row, in pieces handed to other threads, but fills an opaque one at once: there, while
// the column shows at full opacity, the line is the very colour that blend gives over the pages'
// neutral field. Assistive technology reads the wordmark as the name, through an item of its
// own ("sidebarWordmark") made once assistive technology is active. Every main window starts
// with its sidebar: a rectangle, a line and a row of a symbol and a label of their own cost
// several times what drawing them together costs.

#include "components/ControlAccessibility.h"
#include "components/TextLine.h"
#include "components/WindowPaintedItem.h"

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;

// The base named in full: the QML type registry reads the name as written.
class ZVSidebarColumn : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    static constexpr QPointF kWordmarkAt{16, 62};
    static constexpr qreal kSymbol = 24;
    static constexpr qreal kSpacing = 8;
    static constexpr qreal kEdgeWidth = 0.5;
    static constexpr double kEdgeAlpha = 0.11;

    explicit ZVSidebarColumn(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    // Where the wordmark stands, in the column's coordinates: as wide as its symbol, the space
    // and the name take.
    QRectF wordmarkBox() const;
    // The colour the edge is drawn in now (for the window's renderer and the column's opacity).
    QColor edgeColor() const;

    // Painted afresh in every frame, not put back from a kept picture: the column's fill is
    // cheap to paint, and the pixels a kept picture is put back over are compared first.
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void layOut();
    // Takes the colours of the environment's scheme.
    void restyle();
    // Draws the symbol and the name with the symbol's top left corner at `at`.
    void drawWordmark(QPainter* painter, QPointF at) const;
    // The item assistive technology reads the wordmark from, once it is active.
    void placeWordmarkPart();

    QString text_;
    TextLine line_;
    QFont lineFont_; // the font the name is laid out in
    QPointer<ZVEnv> env_;
    bool dark_ = false;
    QColor wash_;       // the edge, translucent
    QColor washedOver_; // the same over the pages' neutral field, opaque
    QQuickItem* wordmarkPart_ = nullptr;
    ControlAccessibility wordmarkWanted_;
    ControlAccessibility wordmarkAccessibility_;
};

} // namespace zv
