#include "components/MaterialItem.h"

#include <QCache>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <type_traits>

namespace zv {

namespace detail_MaterialItem {

// Finished surfaces by everything that decides their pixels: the plan, the shape, the target's
// size and transform and the render hints. Rows, chips and key caps repeat the same few
// surfaces, and antialiased shadow outlines are far too costly to rasterize for each of them.
// Painted items may paint on several render threads.
struct SurfaceCache {
    QMutex mutex;
    QCache<QByteArray, QImage> images{32 * 1024}; // cost: KiB
};

SurfaceCache& surfaceCache() {
    static SurfaceCache cache;
    return cache;
}

// The key's bytes: each value as it lies in memory, which is all a key within one process needs
// (a stream that orders bytes portably costs more than the rendering it saves on small surfaces).
class KeyBytes {
public:
    explicit KeyBytes(QByteArray& key) : key_(key) { key_.reserve(256); }
    template <class T> KeyBytes& operator<<(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        key_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    KeyBytes& operator<<(const QColor& color) { return *this << quint64(color.rgba64()); }
    KeyBytes& operator<<(const QPointF& p) { return *this << p.x() << p.y(); }
    KeyBytes& operator<<(const QRectF& r) { return *this << r.x() << r.y() << r.width() << r.height(); }
    KeyBytes& operator<<(const QSize& s) { return *this << s.width() << s.height(); }
    KeyBytes& operator<<(const QTransform& t) {
        return *this << t.m11() << t.m12() << t.m13() << t.m21() << t.m22() << t.m23() << t.m31() << t.m32()
                     << t.m33();
    }

private:
    QByteArray& key_;
};

QByteArray surfaceKey(const QTransform& t, QPainter::RenderHints hints, QImage::Format format,
                      const QSize& pixels, const QRectF& shape, qreal radius, const MaterialPlan& plan) {
    QByteArray key;
    KeyBytes out(key);
    out << int(format) << pixels << t << shape << radius << int(hints);
    for (const MaterialLayer& l : plan.layers) {
        out << int(l.kind) << l.width << l.inset << l.color << l.start << l.end << l.blur << l.backdrop;
        for (const GradientStop& s : l.stops)
            out << s.position << s.color;
        out << quint8(0xff);
    }
    out << quint8(0xfe);
    for (const ShadowLayer& s : plan.shadows)
        out << s.color << s.radius << s.offset;
    return key;
}

} // namespace detail_MaterialItem

QImage materialSurface(const MaterialPlan& plan, const QSizeF& size, qreal radius, qreal devicePixelRatio) {
    using namespace detail_MaterialItem;
    const qreal margin = shadowExtent(plan.shadows);
    const QRectF shape(QPointF(margin, margin), size);
    const QSize pixels((size.width() + 2 * margin) * devicePixelRatio + 0.999,
                       (size.height() + 2 * margin) * devicePixelRatio + 0.999);
    // Marked apart from whole-item surfaces, which start at the item's origin.
    const QByteArray key =
        "surface:" + surfaceKey(QTransform::fromScale(devicePixelRatio, devicePixelRatio),
                                QPainter::Antialiasing, QImage::Format_ARGB32_Premultiplied, pixels, shape,
                                radius, plan);
    SurfaceCache& cache = surfaceCache();
    {
        QMutexLocker lock(&cache.mutex);
        if (const QImage* cached = cache.images.object(key))
            return *cached;
    }
    QImage surface(pixels, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(devicePixelRatio, devicePixelRatio);
    paintMaterial(p, shape, radius, plan);
    p.end();
    surface.setDevicePixelRatio(devicePixelRatio);
    QMutexLocker lock(&cache.mutex);
    cache.images.insert(key, new QImage(surface), std::max<qsizetype>(1, surface.sizeInBytes() / 1024));
    return surface;
}

ZVMaterial::ZVMaterial(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    connect(this, &ZVMaterial::changed, this, &ZVMaterial::refresh);
}

void ZVMaterial::componentComplete() {
    QQuickItem::componentComplete();
    if (!env_)
        env_ = ZVEnv::of(this);
    connect(env_, &ZVEnv::changed, this, &ZVMaterial::refresh);
    refresh();
}

void ZVMaterial::setKind(Kind kind) {
    if (kind_ != kind) {
        kind_ = kind;
        Q_EMIT changed();
    }
}
void ZVMaterial::setStyle(Style style) {
    if (style_ != style) {
        style_ = style;
        Q_EMIT changed();
    }
}
void ZVMaterial::setShadow(ShadowPreset shadow) {
    if (shadow_ != shadow) {
        shadow_ = shadow;
        Q_EMIT changed();
    }
}
void ZVMaterial::setRadius(qreal radius) {
    if (!qFuzzyCompare(radius_, radius)) {
        radius_ = radius;
        Q_EMIT changed();
    }
}
void ZVMaterial::setCapsule(bool capsule) {
    if (capsule_ != capsule) {
        capsule_ = capsule;
        Q_EMIT changed();
    }
}
void ZVMaterial::setFormsWindow(bool forms) {
    if (formsWindow_ != forms) {
        formsWindow_ = forms;
        Q_EMIT formsWindowChanged();
        if (window())
            window()->update();
    }
}
void ZVMaterial::setEmphasized(bool emphasized) {
    if (emphasized_ != emphasized) {
        emphasized_ = emphasized;
        Q_EMIT changed();
    }
}

MaterialPlan ZVMaterial::plan() const {
    const ColorScheme scheme = env_ ? env_->scheme() : ColorScheme::light;
    switch (kind_) {
    case HoverPlate:
        return hoverPlatePlan(emphasized_, scheme);
    case Document:
        return documentSurfacePlan(env_ ? env_->surfaceTheme() : ZVEnv::Warm, scheme);
    case Material:
        break;
    }
    MaterialContext context = materialContext(env_);
    context.scheme = scheme;
    std::optional<Shadow> override;
    if (shadow_ != DefaultShadow)
        override = Shadow(int(shadow_));
    return materialPlan(MaterialStyle(int(style_)), override, context);
}

QRectF ZVMaterial::shapeRect() const {
    return QRectF(0, 0, width(), height()).adjusted(margin_, margin_, -margin_, -margin_);
}

qreal ZVMaterial::shapeRadius() const {
    const QRectF r = shapeRect();
    return capsule_ ? std::min(r.width(), r.height()) / 2 : radius_;
}

bool ZVMaterial::contains(const QPointF& point) const {
    QPainterPath path;
    path.addRoundedRect(shapeRect(), shapeRadius(), shapeRadius());
    return path.contains(point);
}

void ZVMaterial::refresh() {
    const qreal margin = shadowExtent(plan().shadows);
    if (!qFuzzyCompare(margin + 1, margin_ + 1)) {
        margin_ = margin;
        Q_EMIT marginChanged();
    }
    update();
}

void ZVMaterial::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void ZVMaterial::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange ||
        (change == ItemVisibleHasChanged && value.boolValue))
        update();
}

QSGNode* ZVMaterial::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    if (!isVisible())
        return old;
    auto* node = static_cast<QSGImageNode*>(old);
    const QRectF shape = shapeRect();
    QQuickWindow* shownIn = window();
    if (!shownIn || shape.width() <= 0 || shape.height() <= 0) {
        delete node;
        shownSurface_ = 0;
        painted_.reset();
        return nullptr;
    }
    const qreal dpr = shownIn->effectiveDevicePixelRatio();
    Painted now{plan(), shape.size(), shapeRadius(), dpr};
    if (node && painted_ == now)
        return node;
    const QImage surface = materialSurface(now.plan, now.size, now.radius, dpr);
    painted_ = std::move(now);
    if (!node) {
        node = shownIn->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        shownSurface_ = 0;
    }
    if (surface.cacheKey() != shownSurface_) {
        node->setTexture(shownIn->createTextureFromImage(surface));
        shownSurface_ = surface.cacheKey();
    }
    // Pixel for pixel: the surface is the item's size rounded up to whole device pixels.
    node->setRect(QRectF(0, 0, surface.width() / dpr, surface.height() / dpr));
    node->setSourceRect(QRectF(0, 0, surface.width(), surface.height()));
    return node;
}

} // namespace zv
