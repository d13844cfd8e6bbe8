#include "components/IconView.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSvgRenderer>

#include <cmath>

namespace zv {

namespace detail_IconView {

struct Key {
    QString resource;
    int pixels;
    QRgb rgba;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0) {
    return ::qHash(k.resource, seed) ^ (k.pixels * 31u) ^ k.rgba;
}

// Rendered pictures by resource, size and colour; small and bounded (cleared when full). Items
// take them on their render threads, and a program may have several.
struct Cache {
    QMutex mutex;
    QHash<Key, QImage> images;
};

Cache& cache() {
    static Cache shared;
    return shared;
}

QImage render(const QString& resource, int pixels, const QColor& color) {
    if (pixels <= 0 || resource.isEmpty())
        return {};
    const Key key{resource, pixels, color.rgba()};
    Cache& shared = cache();
    {
        QMutexLocker lock(&shared.mutex);
        if (auto it = shared.images.constFind(key); it != shared.images.constEnd())
            return *it;
    }
    QSvgRenderer svg(resource);
    if (!svg.isValid())
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Fit the artwork into the square keeping its aspect ratio, centred.
        const QSizeF art = svg.viewBoxF().isEmpty() ? QSizeF(svg.defaultSize()) : svg.viewBoxF().size();
        const double scale = std::min(pixels / art.width(), pixels / art.height());
        const QSizeF fitted(art.width() * scale, art.height() * scale);
        svg.render(&p,
                   QRectF(QPointF((pixels - fitted.width()) / 2, (pixels - fitted.height()) / 2), fitted));
        // Template: keep the shape, take the colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QMutexLocker lock(&shared.mutex);
    if (shared.images.size() > 512)
        shared.images.clear();
    shared.images.insert(key, image);
    return image;
}

} // namespace detail_IconView

QImage renderIcon(ZVIcon icon, int pixelSize, const QColor& color) {
    return detail_IconView::render(QStringLiteral(":/zv/icons/%1.svg").arg(toRaw(icon)), pixelSize, color);
}

QImage renderTemplate(const QString& resource, int pixelSize, const QColor& color) {
    return detail_IconView::render(resource, pixelSize, color);
}

ZVIconView::ZVIconView(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    setImplicitSize(size_, size_);
}

void ZVIconView::setIcon(const QString& icon) {
    if (icon_ == icon)
        return;
    icon_ = icon;
    parsed_ = fromRaw<ZVIcon>(icon);
    Q_EMIT iconChanged();
    update();
}

void ZVIconView::setSource(const QString& source) {
    if (source_ == source)
        return;
    source_ = source;
    Q_EMIT sourceChanged();
    update();
}

void ZVIconView::setSize(qreal size) {
    if (qFuzzyCompare(size_, size))
        return;
    size_ = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
    update();
}

void ZVIconView::setColor(const QColor& color) {
    if (color_ == color)
        return;
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

void ZVIconView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void ZVIconView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        update();
}

// The shared picture as it is, centred: icons repeat in every row and notice.
QSGNode* ZVIconView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    QQuickWindow* shownIn = window();
    const qreal dpr = shownIn ? shownIn->effectiveDevicePixelRatio() : 1.0;
    const qreal side = std::min({size_, width(), height()});
    const int pixels = int(std::lround(side * dpr));
    QImage image;
    if (!source_.isEmpty())
        image = renderTemplate(source_, pixels, color_);
    else if (parsed_)
        image = renderIcon(*parsed_, pixels, color_);
    if (!shownIn || image.isNull()) {
        delete node;
        shownImage_ = 0;
        return nullptr;
    }
    if (!node) {
        node = shownIn->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        shownImage_ = 0;
    }
    if (image.cacheKey() != shownImage_) {
        node->setTexture(shownIn->createTextureFromImage(image));
        shownImage_ = image.cacheKey();
    }
    node->setRect(QRectF((width() - side) / 2, (height() - side) / 2, pixels / dpr, pixels / dpr));
    node->setSourceRect(QRectF(0, 0, image.width(), image.height()));
    return node;
}

} // namespace zv
