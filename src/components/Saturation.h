#pragma once
// A colour's saturation scaled as a colour-saturation filter scales it (Rec. 709 luma kept):
// applied to every colour a picture is drawn with, it gives the picture the filter would give.

#include <QColor>

namespace zv {

// `color` with its saturation scaled by `saturation` (1 = unchanged, 0 = grey of equal luma).
QColor saturated(const QColor& color, double saturation);

} // namespace zv
