#include "components/WindowPaintedItem.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QThread>

#include <cmath>

namespace zv {

namespace detail_WindowPaintedItem {

// Paints its item with the software renderer's painter when the renderer draws the node.
class DirectNode : public QSGRenderNode {
public:
    explicit DirectNode(ZVWindowPaintedItem* item) : item_(item) {}

    void render(const RenderState* state) override {
        QQuickWindow* window = item_->window();
        if (!window)
            return;
        auto* painter = static_cast<QPainter*>(
            window->rendererInterface()->getResource(window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // The clip first: it is in the window's coordinates.
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::IntersectClip);
        // Where the item's picture would be drawn: moved to whole pixels unless the item says.
        QTransform transform = matrix()->toTransform();
        if (item_->wholePixelPlacement() && transform.type() <= QTransform::TxTranslate)
            transform = QTransform::fromTranslate(std::round(transform.dx()), std::round(transform.dy()));
        painter->setTransform(transform);
        // As QQuickPaintedItem paints into its picture: clipped to the item, with its hints.
        painter->setClipRect(rect(), Qt::IntersectClip);
        const auto hints =
            QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
        const bool smooth = item_->antialiasing();
        const qreal opacity = inheritedOpacity();
        if (opacity >= 1) {
            painter->setRenderHints(hints, smooth);
            item_->paint(painter);
            return;
        }
        // A translucent item is painted whole and shown at its opacity, as its picture would be.
        const qreal dpr = window->effectiveDevicePixelRatio();
        QImage layer(QSize(int(std::ceil(rect().width() * dpr)), int(std::ceil(rect().height() * dpr))),
                     QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(hints, smooth);
        item_->paint(&layerPainter);
        layerPainter.end();
        painter->setOpacity(opacity);
        painter->drawImage(QPointF(0, 0), layer);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(0, 0, item_->width(), item_->height()); }

private:
    ZVWindowPaintedItem* item_;
};

} // namespace detail_WindowPaintedItem

ZVWindowPaintedItem::ZVWindowPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

ZVWindowPaintedItem::~ZVWindowPaintedItem() = default;

QSGNode* ZVWindowPaintedItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) {
    // A node of Qt's picture stays that.
    if (old && !direct_)
        return QQuickPaintedItem::updatePaintNode(old, data);
    QQuickWindow* shownIn = window();
    // Painting as the window is drawn reads the item then: only where that happens on the item's
    // own thread, and only the software renderer hands out its painter.
    direct_ = shownIn && QThread::currentThread() == thread() &&
              shownIn->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (!direct_) {
        delete old;
        return QQuickPaintedItem::updatePaintNode(nullptr, data);
    }
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto* node = old ? static_cast<detail_WindowPaintedItem::DirectNode*>(old)
                     : new detail_WindowPaintedItem::DirectNode(this);
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

} // namespace zv
