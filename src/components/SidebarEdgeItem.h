#pragma once
// ZVSidebarEdge: the separator on the trailing edge of a sidebar column (its parent item), 0.5
// points wide and as tall as the column, in `zvInkWash` at 11 % opacity; it takes no clicks. The
// software renderer blends a translucent line row by row, in pieces handed to other threads, but
// fills an opaque one at once: there, while the column shows at full opacity, the line is the very
// colour that blend gives over the pages' neutral field beside the column. It places and colours
// its rectangle itself: a rectangle that follows its column and picks its colour through
// bindings costs several times more to make, in every window.

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;

class ZVSidebarEdge : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr qreal kWidth = 0.5;
    static constexpr double kAlpha = 0.11;

    explicit ZVSidebarEdge(QQuickItem* parent = nullptr);

    // The colour it is drawn in now (for the window's renderer and the column's opacity).
    QColor color() const;

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void followColumn();
    void place();
    // Takes the colours of the environment's scheme (on the main thread: the blend is worked
    // out there).
    void restyle();
    // Gives the line the colour for the window's renderer and the column's opacity now.
    void recolor();

    QPointer<QQuickItem> column_;
    QList<QMetaObject::Connection> columnConnections_;
    QPointer<ZVEnv> env_;
    QQuickItem* line_ = nullptr; // a Rectangle filling the item
    QColor wash_;                // the line, translucent
    QColor washedOver_;          // the same over the pages' neutral field, opaque
};

} // namespace zv
