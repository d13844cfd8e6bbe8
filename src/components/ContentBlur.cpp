#include "components/ContentBlur.h"

#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zv {

namespace detail_ContentBlur {

// The widths of three box filters whose sequence approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma) {
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m =
        std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4.0 * lower - 4));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i)
        widths[size_t(i)] = i < m ? lower : upper;
    return widths;
}

// One box pass of half-width `r` along a line of `count` pixels `step` apart, the four channels
// of each pixel kept as 32-bit words; what lies beyond the line counts as transparent.
void boxLine(const quint32* in, quint32* out, int count, int step, int r) {
    const int width = 2 * r + 1;
    std::array<quint32, 4> sum{};
    const auto add = [&](quint32 pixel, int sign) {
        for (int c = 0; c < 4; ++c)
            sum[size_t(c)] += quint32(sign) * ((pixel >> (8 * c)) & 0xFF);
    };
    for (int i = 0; i <= r && i < count; ++i)
        add(in[i * step], 1);
    for (int i = 0; i < count; ++i) {
        quint32 pixel = 0;
        for (int c = 0; c < 4; ++c)
            pixel |= std::min<quint32>(255, (sum[size_t(c)] + quint32(width) / 2) / quint32(width))
                     << (8 * c);
        out[i * step] = pixel;
        if (const int enter = i + r + 1; enter < count)
            add(in[enter * step], 1);
        if (const int leave = i - r; leave >= 0)
            add(in[leave * step], -1);
    }
}

} // namespace detail_ContentBlur

QImage gaussianBlur(const QImage& image, double radius) {
    using namespace detail_ContentBlur;
    QImage work = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius <= 0 || work.isNull())
        return work;
    const std::array<int, 3> boxes = boxWidths(radius);
    // The picture in a transparent margin as wide as the three boxes reach: what spreads past its
    // edges on one pass comes back on the next, as under one Gaussian.
    int margin = 0;
    for (const int box : boxes)
        margin += (box - 1) / 2;
    const int w = work.width() + 2 * margin;
    const int h = work.height() + 2 * margin;
    std::vector<quint32> a(size_t(w) * size_t(h), 0);
    std::vector<quint32> b(a.size(), 0);
    for (int y = 0; y < work.height(); ++y)
        std::copy_n(reinterpret_cast<const quint32*>(work.constScanLine(y)), work.width(),
                    a.data() + size_t(y + margin) * size_t(w) + size_t(margin));
    for (const int box : boxes) {
        const int r = (box - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxLine(a.data() + size_t(y) * size_t(w), b.data() + size_t(y) * size_t(w), w, 1, r);
        for (int x = 0; x < w; ++x)
            boxLine(b.data() + x, a.data() + x, h, w, r);
    }
    for (int y = 0; y < work.height(); ++y)
        std::copy_n(a.data() + size_t(y + margin) * size_t(w) + size_t(margin), work.width(),
                    reinterpret_cast<quint32*>(work.scanLine(y)));
    return work;
}

ZVContentBlur::ZVContentBlur(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

void ZVContentBlur::setSource(QQuickItem* source) {
    if (source_ == source)
        return;
    for (auto& c : sizeWatch_)
        disconnect(c);
    source_ = source;
    watchSourceSize();
    Q_EMIT sourceChanged();
    takePicture();
}

void ZVContentBlur::setRadius(double radius) {
    if (radius_ == radius)
        return;
    radius_ = radius;
    Q_EMIT radiusChanged();
    takePicture();
}

void ZVContentBlur::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    watchSourceSize();
    Q_EMIT activeChanged();
    if (active_) {
        takePicture();
        return;
    }
    pending_.reset();
    picture_ = QImage();
    setCovering(false);
    update();
}

void ZVContentBlur::watchSourceSize() {
    const bool watching = bool(sizeWatch_[0]);
    if (watching == (active_ && source_))
        return;
    if (watching) {
        for (auto& c : sizeWatch_)
            disconnect(c);
        return;
    }
    sizeWatch_[0] = connect(source_, &QQuickItem::widthChanged, this, &ZVContentBlur::takePicture);
    sizeWatch_[1] = connect(source_, &QQuickItem::heightChanged, this, &ZVContentBlur::takePicture);
}

void ZVContentBlur::setCovering(bool covering) {
    if (covering_ == covering)
        return;
    covering_ = covering;
    Q_EMIT coveringChanged();
}

void ZVContentBlur::takePicture() {
    if (!active_ || !source_ || !source_->window() || source_->width() <= 0 || source_->height() <= 0)
        return;
    const qreal ratio = source_->window()->effectiveDevicePixelRatio();
    pending_ =
        source_->grabToImage(QSize(qRound(source_->width() * ratio), qRound(source_->height() * ratio)));
    if (!pending_)
        return;
    connect(pending_.data(), &QQuickItemGrabResult::ready, this, &ZVContentBlur::pictureTaken);
}

void ZVContentBlur::pictureTaken() {
    auto* result = qobject_cast<QQuickItemGrabResult*>(sender());
    if (!result || !pending_ || result != pending_.data() || !active_)
        return;
    const QImage taken = result->image();
    pending_.reset();
    if (taken.isNull())
        return;
    const qreal ratio = source_ && source_->width() > 0 ? taken.width() / source_->width() : 1;
    picture_ = gaussianBlur(taken, radius_ * ratio);
    picture_.setDevicePixelRatio(ratio);
    update();
    setCovering(true);
}

void ZVContentBlur::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

// The picture as an image of the scene graph, drawn over the item's bounds: no node at all while
// there is none.
QSGNode* ZVContentBlur::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    QQuickWindow* shownIn = window();
    if (!shownIn || picture_.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        shownPicture_ = 0;
        return nullptr;
    }
    if (!node) {
        node = shownIn->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        shownPicture_ = 0;
    }
    if (picture_.cacheKey() != shownPicture_) {
        node->setTexture(shownIn->createTextureFromImage(picture_));
        shownPicture_ = picture_.cacheKey();
    }
    node->setRect(boundingRect());
    node->setSourceRect(QRectF(0, 0, picture_.width(), picture_.height()));
    return node;
}

} // namespace zv
