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
//
// A window that shows again what an earlier window or frame drew need not draw it again: an item
// that names what its painting shows (`pictureKey`) has the pixels it changed kept, together with
// the pixels it was painted over, and where it is drawn again by that key over the very same
// pixels, the kept ones are put back in place of painting. Only paintings into the window's image
// at full opacity, moved (and scaled by whole pixels per point) but not turned, are kept; a clip
// that cuts one is part of its picture. Everything else paints as before. The pixels are the same
// either way: text blends with what lies below, so a picture is only ever put back over what it
// was painted on. The pictures of every window share 16 MB, the least recently used going first.
// An item that paints every pixel of itself opaque says so (`opaquePainting`): while it shows in
// full, the window draws nothing below it, as below an opaque rectangle.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVarLengthArray>
#include <QtQml/qqmlregistration.h>

class QColor;
class QFont;

namespace zv {

// The words of a picture key: each value is written with its size or in a fixed width, so two
// keys are equal only where every value is.
class PictureKey {
public:
    PictureKey& add(bool value);
    PictureKey& add(int value);
    PictureKey& add(qint64 value);
    PictureKey& add(qreal value);
    PictureKey& add(QStringView text);
    PictureKey& add(const QString& text) { return add(QStringView(text)); }
    PictureKey& add(const QByteArray& bytes);
    PictureKey& add(const QColor& color);
    PictureKey& add(const QFont& font);
    QByteArray take() const { return QByteArray(bytes_.constData(), bytes_.size()); }

private:
    // Gathered where the key is made (most keys are short), then taken at once.
    QVarLengthArray<char, 256> bytes_;
};

class ZVWindowPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ZVWindowPaintedItem(QQuickItem* parent = nullptr);
    ~ZVWindowPaintedItem() override;

    // Whether the direct painting starts on whole pixels (the default, as Qt's picture is placed).
    // An item that draws text in place of Text items paints from its exact place, as they do.
    bool wholePixelPlacement() const { return wholePixels_; }

    // What `paint` shows, in full: every value it reads (texts and their fonts, colours, sizes,
    // states, the scheme). Two paintings with the same key must be the same painting. Empty (the
    // default): the item's pictures are never kept. The item's class, size and antialiasing are
    // added to it.
    virtual QByteArray pictureKey() const { return {}; }

    // Where `paint` draws, in the item's coordinates, for an item that draws on few of its
    // pixels (lines of text on a picture): its painting is clipped to these, and its kept picture
    // covers no more, so only the pixels below them are compared when it is put back. Empty (the
    // default): all of the item.
    virtual QList<QRectF> paintedParts() const { return {}; }

    // Where `paint` first lays pixels of its own that hide what lies below them (a picture
    // without see-through pixels there), in the item's coordinates: what lies below there is no
    // part of its painting, so a kept picture is put back there over anything, and only the
    // pixels below the rest are compared. With the picture it lays there, its first pixel on the
    // item's top-left pixel, a kept picture holds only what the painting changed over it; without
    // one, every pixel of those parts.
    struct OpaqueCover {
        QList<QRectF> parts;
        QImage picture;
    };
    // None (the default).
    virtual OpaqueCover opaqueCover() const { return {}; }

    // The kept pictures (of every window): how many were put back and how many painted to be kept.
    struct KeptPictures {
        qint64 reused = 0;
        qint64 kept = 0;
        qsizetype bytes = 0;
    };
    static KeptPictures keptPictures();
    // Forgets every kept picture (the application's fonts changed, say).
    static void forgetKeptPictures();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void setWholePixelPlacement(bool on) { wholePixels_ = on; }

private:
    bool direct_ = false; // whether the node is the direct painting's
    bool wholePixels_ = true;
};

} // namespace zv
