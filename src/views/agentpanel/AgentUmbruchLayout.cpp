#include "views/agentpanel/AgentUmbruchLayout.h"

#include "components/FlowLayout.h"

#include <algorithm>
#include <cmath>

namespace zv {

QSizeF agentWrapSize(const std::vector<QSizeF>& antworten, std::optional<double> breite, double abstand) {
    const std::vector<FlowRow> rows = flowRows(antworten, breite.value_or(kFlowUnbounded), abstand, abstand);
    if (rows.empty())
        return {breite.value_or(0), 0};
    double widest = 0;
    for (const FlowRow& row : rows)
        widest = std::max(widest, row.width);
    return {breite.value_or(widest), rows.back().y + rows.back().height};
}

std::vector<QPointF> agentWrapPlacement(const std::vector<QSizeF>& antworten, const QRectF& bounds,
                                        double abstand) {
    std::vector<QPointF> corners(antworten.size());
    for (const FlowRow& row : flowRows(antworten, bounds.width(), abstand, abstand))
        for (const FlowItem& item : row.items)
            corners[size_t(item.index)] = {bounds.x() + item.x, bounds.y() + row.y};
    return corners;
}

AgentUmbruchLayout::AgentUmbruchLayout(QQuickItem* parent) : QQuickItem(parent) {}

void AgentUmbruchLayout::setAbstand(double abstand) {
    if (abstand_ == abstand)
        return;
    abstand_ = abstand;
    Q_EMIT abstandChanged();
    polish();
}

void AgentUmbruchLayout::laterRelayout() {
    // A child's height follows the width the layout gives it: that is no reason to lay out again.
    if (!imLayout_)
        polish();
}

void AgentUmbruchLayout::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange && data.item) {
        QQuickItem* kind = data.item;
        connect(kind, &QQuickItem::implicitWidthChanged, this, &AgentUmbruchLayout::laterRelayout);
        connect(kind, &QQuickItem::implicitHeightChanged, this, &AgentUmbruchLayout::laterRelayout);
        connect(kind, &QQuickItem::visibleChanged, this, &AgentUmbruchLayout::laterRelayout);
        polish();
    } else if (change == ItemChildRemovedChange && data.item) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void AgentUmbruchLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

QSizeF AgentUmbruchLayout::antwort(QQuickItem* kind, double breite) {
    const double w = std::isfinite(breite) ? std::min(kind->implicitWidth(), breite) : kind->implicitWidth();
    kind->setWidth(w);
    return {w, kind->implicitHeight()};
}

void AgentUmbruchLayout::updatePolish() {
    imLayout_ = true;
    std::vector<QQuickItem*> kinder;
    // A repeater making the children stands among them without being one.
    for (QQuickItem* kind : childItems())
        if (kind->isVisible() && !kind->inherits("QQuickRepeater"))
            kinder.push_back(kind);
    // With its width left open the layout is one row of the children's ideal widths.
    std::vector<QSizeF> ideal;
    for (QQuickItem* kind : kinder)
        ideal.emplace_back(kind->implicitWidth(), kind->implicitHeight());
    setImplicitWidth(agentWrapSize(ideal, std::nullopt, abstand_).width());
    const std::optional<double> breite = widthValid() ? std::optional(width()) : std::nullopt;
    std::vector<QSizeF> antworten;
    for (QQuickItem* kind : kinder)
        antworten.push_back(antwort(kind, breite.value_or(kFlowUnbounded)));
    setImplicitHeight(agentWrapSize(antworten, breite, abstand_).height());
    const std::vector<QPointF> corners =
        agentWrapPlacement(antworten, QRectF(0, 0, breite.value_or(kFlowUnbounded), 0), abstand_);
    for (size_t i = 0; i < kinder.size(); ++i) {
        kinder[i]->setPosition(corners[i]);
        kinder[i]->setSize(antworten[i]);
    }
    imLayout_ = false;
}

} // namespace zv
