#include "views/assistant/AnswerPanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace zv {

std::optional<AnswerPanelFrame> answerPanelFrame(const AnswerPanelPlacement& in) {
    using P = AnswerPanelPlacement;
    std::optional<QRectF> savedScreen;
    if (in.savedTopLeft) {
        for (const QRectF& screen : in.screens) {
            const QRectF grown = screen.adjusted(-1, -1, 1, 1);
            const QPointF p = *in.savedTopLeft;
            if (p.x() >= grown.left() && p.x() <= grown.right() && p.y() >= grown.top() &&
                p.y() <= grown.bottom()) {
                savedScreen = screen;
                break;
            }
        }
    }
    const std::optional<QRectF> screen = savedScreen ? savedScreen : in.currentScreen;
    if (!screen)
        return std::nullopt;
    // y-up: top() is the minimum y, bottom() the maximum.
    const QRectF& v = *screen;
    const double h = std::min(v.height() * 0.7, std::max(P::kMinHeight, in.contentHeight));
    double x = 0;
    double top = 0;
    if (savedScreen) {
        x = std::min(v.right() - P::kWidth, std::max(in.savedTopLeft->x(), v.left()));
        top = std::min(v.bottom(), std::max(in.savedTopLeft->y(), v.top() + h));
    } else if (in.didInitialLayout) {
        x = std::min(v.right() - P::kWidth - P::kMargin, std::max(in.panelMinX, v.left()));
        top = v.bottom() - P::kMargin;
    } else {
        x = v.right() - P::kWidth - P::kMargin;
        for (const QRectF& other : in.otherPanels) {
            if (std::abs(other.right() - (v.right() - P::kMargin)) <= 2 &&
                std::abs(other.bottom() - (v.bottom() - P::kMargin)) <= 2) {
                x = std::max(v.left() + P::kMargin, other.left() - P::kSideBySideGap - P::kWidth);
                break;
            }
        }
        top = v.bottom() - P::kMargin;
    }
    return AnswerPanelFrame{QRectF(x, top - h, P::kWidth, h), QPointF(x, top)};
}

bool answerPanelMoveIsSaved(QPointF topLeft, const std::optional<QPointF>& last) {
    using P = AnswerPanelPlacement;
    return !last || std::abs(topLeft.x() - last->x()) >= P::kSaveDistance ||
           std::abs(topLeft.y() - last->y()) >= P::kSaveDistance;
}

QRectF flippedRect(const QRectF& rect, double primaryHeight) {
    return QRectF(rect.x(), primaryHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

} // namespace zv
