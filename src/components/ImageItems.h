#pragma once
// Painted pictures: ZVImage draws an image (a fetched QImage or an artwork resource) scaled to
// fill its bounds, aligned, clipped to a rounded rectangle, optionally shaded towards its leading
// side, straight into the window where it can (see ZVWindowPaintedItem); ZVWindowField draws the warm field
// of soft coloured light behind a window's pages (or its plain colour).

#include "components/Palette.h"
#include "components/WindowPaintedItem.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRect>
#include <QtQml/qqmlregistration.h>

namespace zv {

class ZVEnv;
class AnnouncementCardModel;

// The base named in full: the QML type registry reads the name as written.
class ZVImage : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The fetched picture of an announcement's page, when set.
    Q_PROPERTY(zv::AnnouncementCardModel* announcement READ announcement WRITE setAnnouncement NOTIFY changed)
    // An artwork resource (":/zv/artwork/…"), used when `image` is null.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    // Where the overflow is cut: Qt.AlignRight keeps the trailing side, else the centre.
    Q_PROPERTY(int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY changed)
    // A shade over the leading side: this colour at the leading edge, clear from 56 % of the width
    // on (transparent: none).
    Q_PROPERTY(QColor shade READ shade WRITE setShade NOTIFY changed)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)

public:
    explicit ZVImage(QQuickItem* parent = nullptr);
    QImage image() const { return image_; }
    void setImage(const QImage& image);
    AnnouncementCardModel* announcement() const { return announcement_; }
    void setAnnouncement(AnnouncementCardModel* announcement);
    QString source() const { return source_; }
    void setSource(const QString& source);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    int horizontalAlignment() const { return alignment_; }
    void setHorizontalAlignment(int alignment);
    QColor shade() const { return shade_; }
    void setShade(const QColor& shade);
    bool hasImage() const { return !image_.isNull() || !source_.isEmpty(); }

    // Where a premultiplied picture covers what lies below it: laid over anything, its pixels
    // there are its own (`opaque`, the window's pixels copied from it), and the rest, which
    // blends (`blended`). Together they are the picture's rectangle, each pixel in one part.
    struct Cover {
        QList<QRect> opaque;
        QList<QRect> blended;
    };
    static Cover coverOf(const QImage& image);

    // The rectangle an image of `imageSize` fills `bounds` with (scaled to fill, aspect kept).
    static QRectF fillRect(const QSizeF& imageSize, const QRectF& bounds, int alignment);
    // Paints the artwork resource `source` as an item of `size` showing it paints it, from the
    // painter's origin: for an item that draws the artwork among parts of its own.
    static void drawArtwork(QPainter* painter, const QString& source, const QSizeF& size, qreal radius,
                            int alignment, const QColor& shade);
    // Where drawArtwork() lays pixels without see-through ones, in the painted size's
    // coordinates, and the finished picture it lays, in pixels of `dpr` (none for an empty size).
    static OpaqueCover artworkCover(const QString& source, const QSizeF& size, qreal dpr, qreal radius,
                                    int alignment, const QColor& shade);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QImage image_;
    QPointer<AnnouncementCardModel> announcement_;
    QMetaObject::Connection announcementConnection_;
    QString source_;
    qreal radius_ = 0;
    int alignment_ = Qt::AlignHCenter;
    QColor shade_ = Qt::transparent;
};

// The plain colour is a rectangle of the scene graph, as cheap as any Rectangle; only the warm
// field is a picture, painted once for each size and scheme it shows at.
class ZVWindowField : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool usesWarmLight READ usesWarmLight WRITE setUsesWarmLight NOTIFY changed)
    // Whether the warm field shows (else the plain window colour).
    Q_PROPERTY(bool warmField READ warmField NOTIFY changed)

public:
    explicit ZVWindowField(QQuickItem* parent = nullptr);
    bool usesWarmLight() const { return usesWarmLight_; }
    void setUsesWarmLight(bool on);
    bool warmField() const;

    // The warm field of `scheme` over `size` points, at `dpr` device pixels per point.
    static QImage warmFieldPicture(const QSizeF& size, qreal dpr, ColorScheme scheme);

Q_SIGNALS:
    void changed();

protected:
    // The environment is looked up once the item is complete (see ZVEnv::of).
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    bool usesWarmLight_ = false;
    ZVEnv* env_ = nullptr;
    // Whether the node is the warm field's picture (else the plain colour's rectangle).
    bool showsPicture_ = false;
};

} // namespace zv
