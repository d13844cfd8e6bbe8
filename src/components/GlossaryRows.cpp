#include "components/GlossaryRows.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace zv {

GlossaryRows::GlossaryRows(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
}

GlossaryRows::~GlossaryRows() {
    for (const QMetaObject::Connection& watch : watches_)
        disconnect(watch);
}

void GlossaryRows::setEntries(const QVariantList& entries) {
    if (entries_ == entries)
        return;
    entries_ = entries;
    // Rows keep their item and take the entry now at their index.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it.key() < entries_.size()) {
            it.value()->setProperty("modelData", entries_.at(it.key()));
            ++it;
        } else {
            it.value()->setVisible(false);
            spare_.push_back(it.value());
            it = shown_.erase(it);
        }
    }
    setImplicitHeight(double(entries_.size()) * rowHeight_);
    Q_EMIT entriesChanged();
    polish();
}

void GlossaryRows::setDelegate(QQmlComponent* delegate) {
    if (delegate_ == delegate)
        return;
    clearRows();
    delegate_ = delegate;
    Q_EMIT delegateChanged();
    polish();
}

void GlossaryRows::setRowHeight(double height) {
    if (rowHeight_ == height)
        return;
    rowHeight_ = height;
    for (auto it = shown_.cbegin(); it != shown_.cend(); ++it)
        place(it.value(), it.key());
    setImplicitHeight(double(entries_.size()) * rowHeight_);
    Q_EMIT rowHeightChanged();
    polish();
}

std::pair<int, int> GlossaryRows::rowRange(double top, double bottom, double rowHeight, int count) {
    if (count <= 0 || rowHeight <= 0 || bottom <= top)
        return {0, 0};
    const int first = std::clamp(int(std::floor(top / rowHeight)) - 1, 0, count);
    const int last = std::clamp(int(std::ceil(bottom / rowHeight)) + 1, 0, count);
    return {first, std::max(first, last)};
}

void GlossaryRows::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged || change == ItemSceneChange) {
        watchAncestors();
        polish();
    }
}

void GlossaryRows::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    polish();
}

// Follows the nearest scroll view above and every item between it and this one: a scroll, a
// resize or a block moving within its column changes which rows are visible.
void GlossaryRows::watchAncestors() {
    for (const QMetaObject::Connection& watch : watches_)
        disconnect(watch);
    watches_.clear();
    viewport_ = nullptr;
    const auto watch = [this](QQuickItem* item) {
        watches_.push_back(connect(item, &QQuickItem::xChanged, this, &QQuickItem::polish));
        watches_.push_back(connect(item, &QQuickItem::yChanged, this, &QQuickItem::polish));
        watches_.push_back(connect(item, &QQuickItem::widthChanged, this, &QQuickItem::polish));
        watches_.push_back(connect(item, &QQuickItem::heightChanged, this, &QQuickItem::polish));
    };
    for (QQuickItem* item = parentItem(); item; item = item->parentItem()) {
        watch(item);
        if (item->inherits("QQuickFlickable")) {
            viewport_ = item;
            break;
        }
    }
}

void GlossaryRows::clearRows() {
    for (QQuickItem* row : std::as_const(shown_))
        delete row;
    for (QQuickItem* row : spare_)
        delete row;
    const bool had = !shown_.isEmpty();
    shown_.clear();
    spare_.clear();
    if (had)
        Q_EMIT madeRowsChanged();
}

void GlossaryRows::place(QQuickItem* row, int index) {
    row->setY(double(index) * rowHeight_);
}

QQuickItem* GlossaryRows::makeRow(int index) {
    QQmlContext* context = delegate_->creationContext();
    if (!context)
        context = qmlContext(this);
    QObject* object = delegate_->createWithInitialProperties(
        QVariantMap{{QStringLiteral("modelData"), entries_.at(index)}}, context);
    auto* row = qobject_cast<QQuickItem*>(object);
    if (!row) {
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(row, QQmlEngine::CppOwnership);
    row->setParent(this);
    row->setParentItem(this);
    Q_EMIT rowMade(row);
    return row;
}

void GlossaryRows::updatePolish() {
    if (!delegate_ || !isComponentComplete())
        return;
    const int count = int(entries_.size());
    std::pair<int, int> range{0, count};
    if (viewport_) {
        const QRectF visible =
            mapRectFromItem(viewport_, QRectF(0, 0, viewport_->width(), viewport_->height()));
        range = rowRange(visible.top(), visible.bottom(), rowHeight_, count);
    }
    const int before = int(shown_.size());
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it.key() < range.first || it.key() >= range.second) {
            it.value()->setVisible(false);
            spare_.push_back(it.value());
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = range.first; index < range.second; ++index) {
        if (shown_.contains(index))
            continue;
        QQuickItem* row = nullptr;
        if (!spare_.empty()) {
            row = spare_.back();
            spare_.pop_back();
            row->setProperty("modelData", entries_.at(index));
            row->setVisible(true);
        } else {
            row = makeRow(index);
            if (!row)
                return;
        }
        place(row, index);
        shown_.insert(index, row);
    }
    if (int(shown_.size()) != before)
        Q_EMIT madeRowsChanged();
}

} // namespace zv
