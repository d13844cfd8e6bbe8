#include "views/onboarding/OnboardingColumns.h"

#include <QMetaProperty>

#include <cmath>

namespace zv {

OnboardingColumns::~OnboardingColumns() {
    for (QQuickItem* child : childItems())
        disconnect(child, nullptr, this, nullptr);
}

OnboardingColumns::OnboardingColumns(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
}

void OnboardingColumns::setCentered(bool on) {
    if (shape_.centered == on)
        return;
    shape_.centered = on;
    Q_EMIT layoutChanged();
    polish();
}

void OnboardingColumns::setLeadingFraction(double f) {
    if (shape_.leadingFraction == f)
        return;
    shape_.leadingFraction = f;
    Q_EMIT layoutChanged();
    polish();
}

void OnboardingColumns::setGap(double g) {
    if (shape_.gap == g)
        return;
    shape_.gap = g;
    Q_EMIT layoutChanged();
    polish();
}

void OnboardingColumns::setAlignsPracticeToHeadline(bool on) {
    if (shape_.alignsPracticeToHeadline == on)
        return;
    shape_.alignsPracticeToHeadline = on;
    Q_EMIT layoutChanged();
    polish();
}

double OnboardingColumns::headlineGuideOf(const QQuickItem* item) {
    if (!item)
        return 0;
    bool ok = false;
    const double v = item->property("headlineGuide").toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

void OnboardingColumns::relayout() {
    polish();
}

void OnboardingColumns::watch(QQuickItem* child) {
    connect(child, &QQuickItem::implicitHeightChanged, this, &OnboardingColumns::relayout);
    connect(child, &QQuickItem::implicitWidthChanged, this, &OnboardingColumns::relayout);
    connect(child, &QQuickItem::visibleChanged, this, &OnboardingColumns::relayout);
    const int index = child->metaObject()->indexOfProperty("headlineGuide");
    if (index >= 0) {
        const QMetaProperty p = child->metaObject()->property(index);
        if (p.hasNotifySignal())
            connect(child, p.notifySignal(), this,
                    metaObject()->method(metaObject()->indexOfSlot("relayout()")));
    }
}

void OnboardingColumns::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemChildAddedChange && data.item) {
        watch(data.item);
        polish();
    } else if (change == ItemChildRemovedChange && data.item) {
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void OnboardingColumns::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void OnboardingColumns::updatePolish() {
    std::vector<QQuickItem*> items;
    for (QQuickItem* child : childItems())
        if (child->isVisible())
            items.push_back(child);
    // An item's height at a width is its implicit height once it has that width.
    struct ItemHeight final : OnboardingChildHeight {
        QQuickItem* item = nullptr;
        double at(double width) const override {
            item->setWidth(width);
            return item->implicitHeight();
        }
    };
    std::vector<ItemHeight> heights(items.size());
    std::vector<OnboardingColumnChild> children;
    children.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        heights[i].item = items[i];
        children.push_back({items[i]->implicitWidth(), &heights[i]});
    }
    const double headline = items.empty() ? 0 : headlineGuideOf(items.front());
    const double guide = shape_.alignsPracticeToHeadline ? headline : 0;
    if (headlineGuide_ != guide) {
        headlineGuide_ = guide;
        Q_EMIT headlineGuideChanged();
    }
    const OnboardingColumnsSize ideal = onboardingColumnsSize(std::nullopt, children, shape_, headline);
    setImplicitWidth(ideal.width);
    const OnboardingColumnsSize sized = onboardingColumnsSize(width(), children, shape_, headline);
    setImplicitHeight(sized.height);
    const auto placed = onboardingColumnsPlacement(width(), height(), children, shape_, headline);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->setPosition(QPointF(placed[i].x, placed[i].y));
        items[i]->setSize(QSizeF(placed[i].width, placed[i].height));
    }
}

} // namespace zv
