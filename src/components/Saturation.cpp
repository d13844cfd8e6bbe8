#include "components/Saturation.h"

#include <algorithm>

namespace zv {

QColor saturated(const QColor& color, double saturation) {
    // Rec. 709 luma, as colour-saturation filters compute it.
    const double r = color.redF();
    const double g = color.greenF();
    const double b = color.blueF();
    const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    auto mix = [&](double c) { return std::clamp(luma + (c - luma) * saturation, 0.0, 1.0); };
    return QColor::fromRgbF(float(mix(r)), float(mix(g)), float(mix(b)), color.alphaF());
}

} // namespace zv
