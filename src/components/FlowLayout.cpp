#include "components/FlowLayout.h"

#include <algorithm>
#include <cmath>

namespace zv {

std::vector<FlowRow> flowRows(const std::vector<QSizeF>& sizes, double maxWidth, double spacing,
                              double lineSpacing) {
    std::vector<FlowRow> rows;
    FlowRow current;
    double x = 0;
    const auto close = [&] {
        current.width = x - spacing;
        const double next = current.y + current.height + lineSpacing;
        rows.push_back(std::move(current));
        current = FlowRow{};
        current.y = next;
        x = 0;
    };
    for (int index = 0; index < int(sizes.size()); ++index) {
        const QSizeF size = sizes[size_t(index)];
        // A child that does not fit an empty row stays there and overhangs.
        if (x + size.width() > maxWidth && !current.items.empty())
            close();
        current.items.push_back({index, x, size});
        if (size.height() >= current.height)
            current.height = size.height();
        x += size.width() + spacing;
    }
    if (!current.items.empty())
        close();
    return rows;
}

QSizeF flowSize(const std::vector<QSizeF>& sizes, double proposedWidth, double spacing, double lineSpacing) {
    const std::vector<FlowRow> rows = flowRows(sizes, proposedWidth, spacing, lineSpacing);
    if (rows.empty())
        return {0, 0};
    double widest = 0;
    for (const FlowRow& row : rows)
        widest = std::max(widest, row.width);
    const double height = rows.back().y + rows.back().height;
    return {std::isfinite(proposedWidth) ? std::min(proposedWidth, widest) : widest, height};
}

std::vector<QPointF> flowPlacement(const std::vector<QSizeF>& sizes, const QRectF& bounds, double spacing,
                                   double lineSpacing, Qt::Alignment alignment, Qt::Alignment rowAlignment) {
    std::vector<QPointF> origins(sizes.size());
    for (const FlowRow& row : flowRows(sizes, bounds.width(), spacing, lineSpacing)) {
        const double free = std::max(0.0, bounds.width() - row.width);
        const double offset = alignment & Qt::AlignRight ? free : alignment & Qt::AlignHCenter ? free / 2 : 0;
        for (const FlowItem& item : row.items) {
            const double slack = row.height - item.size.height();
            const double down = rowAlignment & Qt::AlignBottom    ? slack
                                : rowAlignment & Qt::AlignVCenter ? slack / 2
                                                                  : 0;
            origins[size_t(item.index)] = {bounds.x() + offset + item.x, bounds.y() + row.y + down};
        }
    }
    return origins;
}

ZVFlowLayout::ZVFlowLayout(QQuickItem* parent) : QQuickItem(parent) {}

void ZVFlowLayout::setSpacing(double spacing) {
    if (spacing_ == spacing)
        return;
    spacing_ = spacing;
    Q_EMIT layoutChanged();
    polish();
}

void ZVFlowLayout::setLineSpacing(double lineSpacing) {
    if (lineSpacing_ == lineSpacing)
        return;
    lineSpacing_ = lineSpacing;
    Q_EMIT layoutChanged();
    polish();
}

void ZVFlowLayout::setAlignment(Qt::Alignment alignment) {
    if (alignment_ == alignment)
        return;
    alignment_ = alignment;
    Q_EMIT layoutChanged();
    polish();
}

void ZVFlowLayout::setRowAlignment(Qt::Alignment alignment) {
    if (rowAlignment_ == alignment)
        return;
    rowAlignment_ = alignment;
    Q_EMIT layoutChanged();
    polish();
}

std::vector<QQuickItem*> ZVFlowLayout::laidOut() const {
    std::vector<QQuickItem*> items;
    for (QQuickItem* child : childItems())
        if (child->isVisible())
            items.push_back(child);
    return items;
}

void ZVFlowLayout::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange && data.item) {
        QQuickItem* child = data.item;
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange && data.item) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void ZVFlowLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        polish();
}

void ZVFlowLayout::updatePolish() {
    relayout();
}

void ZVFlowLayout::relayout() {
    if (inLayout_)
        return;
    inLayout_ = true;
    const std::vector<QQuickItem*> items = laidOut();
    std::vector<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QQuickItem* item : items)
        sizes.emplace_back(item->implicitWidth(), item->implicitHeight());
    // Without a width of its own the layout is one row; with one it wraps to it.
    setImplicitWidth(flowSize(sizes, kFlowUnbounded, spacing_, lineSpacing_).width());
    const double bound = widthValid() ? width() : kFlowUnbounded;
    const QSizeF size = flowSize(sizes, bound, spacing_, lineSpacing_);
    setImplicitHeight(size.height());
    if (contentWidth_ != size.width()) {
        contentWidth_ = size.width();
        Q_EMIT contentSizeChanged();
    }
    const std::vector<QPointF> origins =
        flowPlacement(sizes, QRectF(0, 0, std::isfinite(bound) ? bound : size.width(), size.height()),
                      spacing_, lineSpacing_, alignment_, rowAlignment_);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i]->setPosition(origins[i]);
        items[i]->setSize(sizes[i]);
    }
    inLayout_ = false;
}

} // namespace zv
