#include "components/FillPicture.h"

#include "components/WindowPaintedItem.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace zv {

void paintOverFill(QPainter* painter, const QRectF& box, const QColor& fill, const QByteArray& key,
                   FillPicture& kept, const std::function<void(QPainter*)>& draw) {
    const QTransform device = painter->deviceTransform();
    QPaintDevice* target = painter->device();
    if (!target || target->devType() != QInternal::Image || device.type() > QTransform::TxScale ||
        device.m11() != device.m22() || device.m11() <= 0 || box.isEmpty()) {
        draw(painter);
        return;
    }
    const QPointF at = device.map(box.topLeft());
    const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
    const QPointF within = at - QPointF(pixel);
    const qreal scale = device.m11();
    const QImage::Format format = static_cast<QImage*>(target)->format();
    const QByteArray full = PictureKey()
                                .add(key)
                                .add(box.width())
                                .add(box.height())
                                .add(scale)
                                .add(within.x())
                                .add(within.y())
                                .add(int(format))
                                .add(int(painter->renderHints().toInt()))
                                .add(fill)
                                .take();
    const qreal own = target->devicePixelRatioF();
    if (kept.key != full || kept.image.isNull()) {
        QImage picture(int(std::ceil(box.width() * scale + within.x())),
                       int(std::ceil(box.height() * scale + within.y())), format);
        picture.fill(fill);
        QPainter drawing(&picture);
        drawing.setRenderHints(painter->renderHints());
        // From the painter's coordinates to the picture's pixels, as the window's painter maps
        // them to its own.
        drawing.setTransform(device * QTransform::fromTranslate(-pixel.x(), -pixel.y()));
        draw(&drawing);
        drawing.end();
        picture.setDevicePixelRatio(own);
        kept = {full, std::move(picture)};
    }
    painter->save();
    painter->resetTransform();
    painter->drawImage(QPointF(pixel) / own, kept.image);
    painter->restore();
}

} // namespace zv
