#pragma once
// ZVWindowPaintedItem: a painted item that, under the software scene graph (offscreen, and where
// there is no GPU), paints straight into the window as the window is drawn, and only where it
// shows, instead of into a picture of its own on every change: pages hold many small painted
// controls, most of them scrolled out of sight. Other scene graphs, and a render thread of its own,
// take Qt's picture per item. What it paints is the same either way: `paint` draws in the item's
// coordinates, clipped to the item, from its position on whole pixels, with the painted item's
// render hints and the item's opacity. Text drawn straight into the window is blended there as a
// Text item's is, not as on a picture of its own: an item that draws text stays a plain
// QQuickPaintedItem where its looks must not change.

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVWindowPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ZVWindowPaintedItem(QQuickItem* parent = nullptr);
    ~ZVWindowPaintedItem() override;

    // Whether the direct painting starts on whole pixels (the default, as Qt's picture is placed).
    // An item that draws text in place of Text items paints from its exact place, as they do.
    bool wholePixelPlacement() const { return wholePixels_; }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void setWholePixelPlacement(bool on) { wholePixels_ = on; }

private:
    bool direct_ = false; // whether the node is the direct painting's
    bool wholePixels_ = true;
};

} // namespace zv
