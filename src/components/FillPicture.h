#pragma once
// What an item draws over an opaque fill of its own that is the same in every window (the
// sidebar's wordmark, the menu bar's titles): drawn once into a picture of the window's pixels —
// in their format, from the same place in a pixel, over the same fill — and from then on put in
// place whole, which costs a fraction of drawing glyphs. The pixels are those drawing it straight
// onto the fill gives. Main thread only, as painting into the window is.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>

#include <functional>

class QPainter;

namespace zv {

// The picture one item kind keeps, with the key it was drawn for.
struct FillPicture {
    QByteArray key;
    QImage image;
};

// Paints what `draw` draws (in the painter's coordinates, inside `box`) over `fill`, which the
// item has painted below it already, from `kept` while `key` (everything `draw` reads) and the
// painter's place, scale and hints are those it was drawn for, else drawing it into `kept` first.
// Where the painter does not draw into an image, moved and scaled only, `draw` draws straight.
void paintOverFill(QPainter* painter, const QRectF& box, const QColor& fill, const QByteArray& key,
                   FillPicture& kept, const std::function<void(QPainter*)>& draw);

} // namespace zv
