#pragma once
// ZVContentBlur: a blurred picture of another item, for content laid under a card (Qt Quick of
// this version has no blur that the software renderer draws). While `active`, it takes a picture
// of `source`, blurs it with a Gaussian of `radius` points (edges fading out, not clamped) and
// draws it in its own bounds; once the picture is there `covering` is true and the source can be
// hidden under it (a hidden item is still pictured). The picture is a still: a change of the
// source's size takes a new one, and so does `refresh()` for a change the owner knows of. While
// inactive it draws nothing and holds no picture.

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QtQml/qqmlregistration.h>

namespace zv {

// `image` blurred by a Gaussian of standard deviation `radius` pixels (three box passes), outside
// its edges transparent. Premultiplied ARGB in, premultiplied ARGB out.
QImage gaussianBlur(const QImage& image, double radius);

class ZVContentBlur : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool covering READ covering NOTIFY coveringChanged)

public:
    explicit ZVContentBlur(QQuickItem* parent = nullptr);

    QQuickItem* source() const { return source_; }
    void setSource(QQuickItem* source);
    double radius() const { return radius_; }
    void setRadius(double radius);
    bool active() const { return active_; }
    void setActive(bool active);
    bool covering() const { return covering_; }
    // The blurred picture drawn now (null while none).
    const QImage& picture() const { return picture_; }
    // The source changed: a new picture, while active (the one drawn stays until it is there).
    Q_INVOKABLE void refresh() { takePicture(); }

Q_SIGNALS:
    void sourceChanged();
    void radiusChanged();
    void activeChanged();
    void coveringChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void setCovering(bool covering);
    // A new picture of the source, while active; the one drawn stays until it is there.
    void takePicture();
    // Follows the source's size while the blur is active, the only time it pictures the source.
    void watchSourceSize();
    void pictureTaken();

    QPointer<QQuickItem> source_;
    double radius_ = 7;
    bool active_ = false;
    bool covering_ = false;
    QImage picture_;
    // The picture the node shows (its cache key; none while there is no node).
    qint64 shownPicture_ = 0;
    QSharedPointer<QQuickItemGrabResult> pending_;
    QMetaObject::Connection sizeWatch_[2];
};

} // namespace zv
