#include "components/ImageItems.h"

#include "components/AnnouncementCardModel.h"
#include "components/Env.h"
#include "components/NearestEnvironment.h"

#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QRegion>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSvgRenderer>
#include <QtMath>

#include <cmath>
#include <cstring>
#include <vector>

namespace zv {

ZVImage::ZVImage(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &ZVImage::changed, this, [this] { update(); });
}

void ZVImage::setImage(const QImage& image) {
    image_ = image;
    Q_EMIT changed();
}
void ZVImage::setAnnouncement(AnnouncementCardModel* announcement) {
    if (announcement_ == announcement)
        return;
    disconnect(announcementConnection_);
    announcement_ = announcement;
    auto follow = [this] { setImage(announcement_ ? announcement_->image() : QImage()); };
    if (announcement_)
        announcementConnection_ = connect(announcement_, &AnnouncementCardModel::imageChanged, this, follow);
    follow();
}

void ZVImage::setSource(const QString& source) {
    if (source_ == source)
        return;
    source_ = source;
    Q_EMIT changed();
}
void ZVImage::setRadius(qreal radius) {
    if (qFuzzyCompare(radius_, radius))
        return;
    radius_ = radius;
    Q_EMIT changed();
}
void ZVImage::setShade(const QColor& shade) {
    if (shade_ == shade)
        return;
    shade_ = shade;
    Q_EMIT changed();
}
void ZVImage::setHorizontalAlignment(int alignment) {
    if (alignment_ == alignment)
        return;
    alignment_ = alignment;
    Q_EMIT changed();
}

QRectF ZVImage::fillRect(const QSizeF& imageSize, const QRectF& bounds, int alignment) {
    if (imageSize.isEmpty())
        return bounds;
    const double scale = std::max(bounds.width() / imageSize.width(), bounds.height() / imageSize.height());
    const QSizeF size(imageSize.width() * scale, imageSize.height() * scale);
    double x = bounds.left() + (bounds.width() - size.width()) / 2;
    if (alignment & Qt::AlignRight)
        x = bounds.right() - size.width();
    const double y = bounds.top() + (bounds.height() - size.height()) / 2;
    return QRectF(QPointF(x, y), size);
}

namespace detail_ImageItems {

// The shade over the leading side of `bounds`, in the clip already set.
void paintShade(QPainter* painter, const QRectF& bounds, const QColor& shade) {
    if (shade.alpha() == 0)
        return;
    QLinearGradient gradient(bounds.topLeft(), bounds.topRight());
    QColor clear = shade;
    clear.setAlpha(0);
    gradient.setColorAt(0, shade);
    gradient.setColorAt(0.56, clear);
    painter->fillRect(bounds, gradient);
}

// Draws `source` (an SVG or a bitmap resource) filling `bounds`, clipped to its rounded corners,
// with the shade over it.
void paintArtwork(QPainter* painter, const QString& source, const QRectF& bounds, qreal radius, int alignment,
                  const QColor& shade) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius, radius);
    painter->setClipPath(clip);
    if (source.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(source);
        if (svg.isValid())
            svg.render(painter, ZVImage::fillRect(svg.viewBoxF().size(), bounds, alignment));
    } else if (const QImage artwork(source); !artwork.isNull()) {
        painter->drawImage(ZVImage::fillRect(artwork.size(), bounds, alignment), artwork);
    }
    paintShade(painter, bounds, shade);
}

struct ArtworkKey {
    QString source;
    QSize pixels;
    qreal radius = 0;
    int alignment = 0;
    QRgb shade = 0;
    bool operator==(const ArtworkKey&) const = default;
};

size_t qHash(const ArtworkKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.source, k.pixels.width(), k.pixels.height(), k.radius, k.alignment, k.shade);
}

// The finished picture, and where it covers what lies below it entirely.
struct Artwork {
    QImage image;
    ZVImage::Cover cover;
};

bool opaqueRow(const QImage& image, int y, int from, int to) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = from; x < to; ++x)
        if (qAlpha(line[x]) != 255)
            return false;
    return true;
}

} // namespace detail_ImageItems

// The band of rows without a see-through pixel, the longest there is, and the bands above and
// below it, each cut into the columns without one in all of its rows and the rest at either side.
ZVImage::Cover ZVImage::coverOf(const QImage& image) {
    using detail_ImageItems::opaqueRow;
    Cover artwork;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        artwork.blended.push_back(image.rect());
        return artwork;
    }
    const int w = image.width(), h = image.height();
    int top = 0, bottom = 0; // the longest run of opaque rows, [top, bottom)
    for (int y = 0, runStart = 0; y <= h; ++y) {
        if (y < h && opaqueRow(image, y, 0, w))
            continue;
        if (y - runStart > bottom - top) {
            top = runStart;
            bottom = y;
        }
        runStart = y + 1;
    }
    if (bottom <= top) {
        artwork.blended.push_back(image.rect());
        return artwork;
    }
    artwork.opaque.push_back(QRect(0, top, w, bottom - top));
    const auto band = [&](int from, int to) {
        if (to <= from)
            return;
        // The columns without a see-through pixel in any of the band's rows, [left, right).
        std::vector<bool> opaqueColumn(size_t(w), true);
        for (int y = from; y < to; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qAlpha(line[x]) != 255)
                    opaqueColumn[size_t(x)] = false;
        }
        int left = 0, right = 0;
        for (int x = 0, runStart = 0; x <= w; ++x) {
            if (x < w && opaqueColumn[size_t(x)])
                continue;
            if (x - runStart > right - left) {
                left = runStart;
                right = x;
            }
            runStart = x + 1;
        }
        if (right <= left) {
            artwork.blended.push_back(QRect(0, from, w, to - from));
            return;
        }
        artwork.opaque.push_back(QRect(left, from, right - left, to - from));
        if (left > 0)
            artwork.blended.push_back(QRect(0, from, left, to - from));
        if (right < w)
            artwork.blended.push_back(QRect(right, from, w - right, to - from));
    };
    band(0, top);
    band(bottom, h);
    return artwork;
}

namespace detail_ImageItems {

// Artwork drawn once per source, size and shape: every new window with the same picture takes
// the finished pixels instead of parsing and rasterising the SVG again. Small and bounded
// (cleared when full); items paint on their render threads.
struct ArtworkCache {
    QMutex mutex;
    QHash<ArtworkKey, Artwork> images;
};

Artwork artworkImage(const QString& source, const QSizeF& size, qreal dpr, qreal radius, int alignment,
                     const QColor& shade) {
    const QSize pixels = (size * dpr).toSize();
    if (pixels.isEmpty())
        return {};
    static ArtworkCache cache;
    const ArtworkKey key{source, pixels, radius, alignment, shade.rgba()};
    {
        QMutexLocker lock(&cache.mutex);
        if (auto it = cache.images.constFind(key); it != cache.images.constEnd())
            return *it;
    }
    Artwork artwork;
    artwork.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    artwork.image.setDevicePixelRatio(dpr);
    artwork.image.fill(Qt::transparent);
    {
        QPainter p(&artwork.image);
        paintArtwork(&p, source, QRectF(QPointF(0, 0), size), radius, alignment, shade);
    }
    artwork.cover = ZVImage::coverOf(artwork.image);
    QMutexLocker lock(&cache.mutex);
    if (cache.images.size() >= 16)
        cache.images.clear();
    cache.images.insert(key, artwork);
    return artwork;
}

// Copies the `parts` of `picture` that hide what lies below them straight into the window's image
// the painter draws into, where the painter lays the picture over it pixel for pixel: there the
// pixels it would blend are the picture's own. Only where the clip lets the painter draw. False
// (nothing copied) where the painter draws otherwise.
bool copyOpaque(QPainter* painter, const QImage& picture, const QList<QRect>& parts) {
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image || painter->opacity() < 1 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        picture.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    auto* target = static_cast<QImage*>(device);
    if (target->format() != QImage::Format_ARGB32_Premultiplied && target->format() != QImage::Format_RGB32)
        return false;
    const QTransform placed = painter->deviceTransform();
    if (placed.type() > QTransform::TxTranslate || placed.dx() != std::floor(placed.dx()) ||
        placed.dy() != std::floor(placed.dy()))
        return false;
    const QPoint offset(int(placed.dx()), int(placed.dy()));
    QRegion allowed(target->rect());
    if (painter->hasClipping())
        allowed &= placed.map(painter->clipRegion());
    for (const QRect& part : parts) {
        for (const QRect& run : allowed.intersected(part.translated(offset))) {
            const qsizetype bytes = qsizetype(run.width()) * 4;
            for (int y = run.top(); y <= run.bottom(); ++y)
                std::memcpy(const_cast<uchar*>(target->constScanLine(y)) + run.left() * 4,
                            picture.constScanLine(y - offset.y()) + (run.left() - offset.x()) * 4,
                            size_t(bytes));
        }
    }
    return true;
}

} // namespace detail_ImageItems

void ZVImage::drawArtwork(QPainter* painter, const QString& source, const QSizeF& size, qreal radius,
                          int alignment, const QColor& shade) {
    const QRectF bounds(QPointF(0, 0), size);
    if (bounds.isEmpty() || source.isEmpty())
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const detail_ImageItems::Artwork artwork =
        detail_ImageItems::artworkImage(source, bounds.size(), dpr, radius, alignment, shade);
    if (artwork.image.isNull())
        return;
    // Placed pixel for pixel, the finished picture is only laid over what is there: without
    // the smooth-scaling hint the raster engine blends it row by row at once, where it would
    // otherwise sample every pixel in its general path, for the very same pixels. Where it
    // has no see-through pixel, laying it over leaves its own pixels, so those are copied.
    const QTransform placed = painter->deviceTransform();
    if (placed.type() <= QTransform::TxTranslate && placed.dx() == std::floor(placed.dx()) &&
        placed.dy() == std::floor(placed.dy()) && QSizeF(artwork.image.size()) == bounds.size()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (detail_ImageItems::copyOpaque(painter, artwork.image, artwork.cover.opaque)) {
            for (const QRect& part : artwork.cover.blended)
                painter->drawImage(QRectF(part), artwork.image, QRectF(part));
            return;
        }
    }
    painter->drawImage(bounds, artwork.image);
}

ZVWindowPaintedItem::OpaqueCover ZVImage::artworkCover(const QString& source, const QSizeF& size, qreal dpr,
                                                       qreal radius, int alignment, const QColor& shade) {
    const detail_ImageItems::Artwork artwork =
        detail_ImageItems::artworkImage(source, size, dpr, radius, alignment, shade);
    OpaqueCover cover;
    cover.parts.reserve(artwork.cover.opaque.size());
    for (const QRect& part : artwork.cover.opaque)
        cover.parts.push_back(QRectF(QPointF(part.topLeft()) / dpr, QSizeF(part.size()) / dpr));
    cover.picture = artwork.image;
    return cover;
}

void ZVImage::paint(QPainter* painter) {
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty())
        return;
    if (image_.isNull()) {
        drawArtwork(painter, source_, bounds.size(), radius_, alignment_, shade_);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(bounds, radius_, radius_);
    painter->setClipPath(clip);
    painter->drawImage(fillRect(image_.size(), bounds, alignment_), image_);
    detail_ImageItems::paintShade(painter, bounds, shade_);
}

ZVWindowField::ZVWindowField(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    connect(this, &ZVWindowField::changed, this, [this] { update(); });
}

void ZVWindowField::componentComplete() {
    QQuickItem::componentComplete();
    // A field stays where it is declared, under the window or layer whose ground it is: it takes
    // the environment found nearest, with no settings of its own.
    env_ = nearestEnvironment(this);
    connect(env_, &ZVEnv::colorSchemeChanged, this, &ZVWindowField::changed);
    if (env_->dark())
        Q_EMIT changed();
}

void ZVWindowField::setUsesWarmLight(bool on) {
    if (usesWarmLight_ == on)
        return;
    usesWarmLight_ = on;
    Q_EMIT changed();
}

bool ZVWindowField::warmField() const {
    return usesWarmLight_ || (env_ && env_->dark());
}

void ZVWindowField::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void ZVWindowField::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        update();
}

QImage ZVWindowField::warmFieldPicture(const QSizeF& size, qreal dpr, ColorScheme scheme) {
    const QSize pixels(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
    if (pixels.isEmpty())
        return {};
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const PaletteColors& p = paletteColors(scheme);
    const QRectF bounds(QPointF(0, 0), size);
    painter.fillRect(bounds, p.zvAppBackground);
    // Elliptical glows: a radial gradient in a unit circle, stretched over the bounds.
    auto glow = [&](QPointF centre, double endFraction, std::initializer_list<GradientStop> stops) {
        QRadialGradient g(QPointF(centre.x(), centre.y()), endFraction);
        for (const GradientStop& s : stops)
            g.setColorAt(s.position, s.color);
        painter.save();
        painter.scale(bounds.width(), bounds.height());
        painter.fillRect(QRectF(0, 0, 1, 1), g);
        painter.restore();
    };
    auto faded = [](QColor c, double a) {
        c.setAlphaF(float(a));
        return c;
    };
    // Radius fractions in unit terms: 0.5 reaches the ellipse inscribed in the bounds.
    glow({0.08, 0}, 0.4, {{0, p.zvFieldPeach}, {1, faded(p.zvFieldPeach, 0)}});
    glow({0.94, 0.02}, 0.68,
         {{0, faded(p.zvFieldApricot, 0.49)},
          {0.325, faded(p.zvFieldApricot, 0.29)},
          {0.625, faded(p.zvFieldApricot, 0.12)},
          {1, faded(p.zvFieldApricot, 0)}});
    glow({0.55, 1.04}, 0.3, {{0, faded(p.zvFieldFoot, 0.7)}, {1, faded(p.zvFieldFoot, 0)}});
    return picture;
}

// The plain colour as a rectangle; the warm field as its picture, painted again on each change
// of what it shows (its size, pixel ratio or scheme).
QSGNode* ZVWindowField::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QQuickWindow* shownIn = window();
    const QRectF bounds = boundingRect();
    if (!shownIn || bounds.isEmpty()) {
        delete old;
        showsPicture_ = false;
        return nullptr;
    }
    const ColorScheme scheme = env_ ? env_->scheme() : ColorScheme::light;
    if (!warmField()) {
        auto* node = !showsPicture_ ? static_cast<QSGRectangleNode*>(old) : nullptr;
        if (!node) {
            delete old;
            showsPicture_ = false;
            node = shownIn->createRectangleNode();
        }
        node->setRect(bounds);
        node->setColor(paletteColors(scheme).zvWindowBackground);
        return node;
    }
    auto* node = showsPicture_ ? static_cast<QSGImageNode*>(old) : nullptr;
    const qreal dpr = shownIn->effectiveDevicePixelRatio();
    const QImage picture = warmFieldPicture(bounds.size(), dpr, scheme);
    if (!node) {
        delete old;
        node = shownIn->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setTexture(shownIn->createTextureFromImage(picture));
    showsPicture_ = true;
    node->setRect(bounds);
    node->setSourceRect(QRectF(0, 0, picture.width(), picture.height()));
    return node;
}

} // namespace zv
