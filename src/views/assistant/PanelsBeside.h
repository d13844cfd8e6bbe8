#pragma once
// Panels that a floating panel's first placement steps aside for.

#include <QRectF>

#include <vector>

namespace zv {

class PanelsBeside {
public:
    virtual ~PanelsBeside() = default;
    // Their frames on screen (y-up points); none while they are hidden.
    virtual std::vector<QRectF> panelFrames() const = 0;
};

} // namespace zv
