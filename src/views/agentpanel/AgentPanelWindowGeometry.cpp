#include "views/agentpanel/AgentPanelWindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace zv {

std::optional<QRectF> agentScreenHolding(const std::vector<QRectF>& screens, QPointF point) {
    for (const QRectF& screen : screens) {
        const QRectF grown = screen.adjusted(-1, -1, 1, 1);
        if (point.x() >= grown.left() && point.x() <= grown.right() && point.y() >= grown.top() &&
            point.y() <= grown.bottom())
            return screen;
    }
    return std::nullopt;
}

double agentPanelListenHoehe(const std::optional<QRectF>& screenUnderMouse) {
    const double candidate = screenUnderMouse ? 0.7 * screenUnderMouse->height() - 120 : 510;
    return std::max(candidate, 220.0);
}

std::optional<AgentPanelRahmen> agentPanelRahmen(const AgentPanelLage& in) {
    using L = AgentPanelLage;
    std::optional<QRectF> saved;
    if (in.savedTopLeft)
        saved = agentScreenHolding(in.screens, *in.savedTopLeft);
    const std::optional<QRectF> screen = saved ? saved : in.currentScreen;
    if (!screen)
        return std::nullopt;
    const QRectF v = *screen; // y up: top() is minY, bottom() is maxY
    const double minY = v.top();
    const double maxY = v.bottom();
    const double h = std::min(0.7 * v.height(), std::max(in.contentHeight, L::kMinHeight));
    double x = 0;
    double top = 0;
    if (saved) {
        x = std::min(v.right() - L::kWidth, std::max(in.savedTopLeft->x(), v.left()));
        top = std::min(maxY, std::max(in.savedTopLeft->y(), minY + h));
    } else {
        x = v.right() - L::kWidth - L::kMargin;
        top = maxY - L::kMargin;
        if (in.ersteLage) {
            for (const QRectF& other : in.otherPanels) {
                if (std::abs(other.right() - (v.right() - L::kMargin)) <= 2 &&
                    std::abs(other.bottom() - (maxY - L::kMargin)) <= 2) {
                    x = std::max(v.left() + L::kMargin, other.left() - L::kGap - L::kWidth);
                    break;
                }
            }
        } else {
            const double rightmost = v.right() - L::kWidth - L::kMargin;
            x = std::min(rightmost,
                         std::max(v.left(), in.letzteEigeneEcke ? in.letzteEigeneEcke->x() : rightmost));
        }
    }
    AgentPanelRahmen out;
    out.frame = QRectF(x, top - h, L::kWidth, h);
    out.topLeft = QPointF(x, top);
    return out;
}

bool agentPanelBewegungMerken(QPointF corner, const std::optional<QPointF>& letzteEigeneEcke) {
    if (!letzteEigeneEcke)
        return true;
    return std::abs(corner.x() - letzteEigeneEcke->x()) >= AgentPanelLage::kSaveDistance ||
           std::abs(corner.y() - letzteEigeneEcke->y()) >= AgentPanelLage::kSaveDistance;
}

std::optional<AgentGreiferLage> agentGreiferLage(const std::optional<QPointF>& savedTopLeft,
                                                 const std::vector<QRectF>& screens,
                                                 const std::optional<QRectF>& screenUnderMouse) {
    if (savedTopLeft) {
        if (const std::optional<QRectF> frame = agentScreenHolding(screens, *savedTopLeft)) {
            const bool links = frame->center().x() > savedTopLeft->x() + AgentPanelLage::kWidth / 2;
            return AgentGreiferLage{links ? AgentGreiferSeite::links : AgentGreiferSeite::rechts, *frame};
        }
    }
    if (screenUnderMouse)
        return AgentGreiferLage{AgentGreiferSeite::rechts, *screenUnderMouse};
    return std::nullopt;
}

QRectF agentGreiferRahmen(const AgentGreiferLage& lage, double anteil) {
    using M = AgentGreiferMasse;
    const QRectF& f = lage.frame;
    double y = f.top() + f.height() * anteil - M::kHalf;
    y = std::max(y, f.top());
    y = std::min(y, f.bottom() - M::kHeight);
    const double x = lage.seite == AgentGreiferSeite::links ? f.left() : f.right() - M::kWidth;
    return QRectF(x, y, M::kWidth, M::kHeight);
}

std::optional<double> agentGreiferZugAnteil(const QRectF& visibleFrame, double dy, double startAnteil) {
    using M = AgentGreiferMasse;
    if (visibleFrame.height() <= M::kHeight)
        return std::nullopt;
    const double g = M::kHalf / visibleFrame.height();
    return std::min(1 - g, std::max(g, dy / visibleFrame.height() + startAnteil));
}

bool agentGreiferInZone(double vonOben, double x) {
    using M = AgentGreiferMasse;
    return x >= 0 && x <= M::kWidth && vonOben >= M::kZoneTop && vonOben <= M::kZoneBottom;
}

QRectF agentMenueRahmen(QPointF pointer, const std::optional<QRectF>& workingArea, double height) {
    using M = AgentMenueMasse;
    const QRectF area = workingArea ? *workingArea : QRectF(0, 0, 1440, 900);
    double x = pointer.x() - M::kPointerX;
    x = std::max(x, area.left() + M::kEdge);
    x = std::min(area.right() - M::kWidth - M::kEdge, x);
    double y = pointer.y() - M::kEdge - height;
    if (area.top() + M::kEdge > y)
        y = std::min(area.bottom() - height - M::kEdge, pointer.y() + M::kEdge);
    return QRectF(x, y, M::kWidth, height);
}

} // namespace zv
