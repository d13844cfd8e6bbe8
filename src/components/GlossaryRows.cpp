#include "components/GlossaryRows.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_GlossaryRows {

// The rows that scrolled out, of every group made from one delegate: a group that scrolls in
// takes them over instead of making rows of its own. Lives with the delegate; a row in it still
// belongs to the group that made or last showed it, and leaves the pool when that group goes.
// Groups are polished in no particular order, so a group that finds the pool empty first asks
// the others to give up the rows that have left their view.
class SparePool : public QObject {
public:
    using QObject::QObject;
    std::vector<QPointer<QQuickItem>> rows;
    std::vector<QPointer<GlossaryRows>> groups;

    static SparePool* of(QQmlComponent* delegate, bool make = true) {
        if (!delegate)
            return nullptr;
        auto* pool = delegate->findChild<SparePool*>(QString(), Qt::FindDirectChildrenOnly);
        return pool || !make ? pool : new SparePool(delegate);
    }
    void join(GlossaryRows* group) {
        std::erase_if(groups, [](const QPointer<GlossaryRows>& g) { return g.isNull(); });
        groups.emplace_back(group);
    }
    void leave(GlossaryRows* group) {
        std::erase_if(groups, [group](const QPointer<GlossaryRows>& g) { return g.isNull() || g == group; });
    }
    QQuickItem* take(GlossaryRows* asking) {
        if (QQuickItem* row = takeSpare())
            return row;
        const std::vector<QPointer<GlossaryRows>> others = groups;
        for (const QPointer<GlossaryRows>& group : others) {
            if (group && group != asking)
                group->releaseRowsOutOfView();
        }
        return takeSpare();
    }

private:
    QQuickItem* takeSpare() {
        while (!rows.empty()) {
            QPointer<QQuickItem> row = rows.back();
            rows.pop_back();
            if (row)
                return row;
        }
        return nullptr;
    }
};

} // namespace detail_GlossaryRows

using detail_GlossaryRows::SparePool;

GlossaryRows::GlossaryRows(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
}

GlossaryRows::~GlossaryRows() {
    for (const QMetaObject::Connection& watch : watches_)
        disconnect(watch);
    if (SparePool* pool = SparePool::of(delegate_, false))
        pool->leave(this);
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
            putAway(it.value());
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
    if (SparePool* pool = SparePool::of(delegate_, false))
        pool->leave(this);
    delegate_ = delegate;
    if (SparePool* pool = SparePool::of(delegate_))
        pool->join(this);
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

void GlossaryRows::putAway(QQuickItem* row) {
    row->setVisible(false);
    if (SparePool* pool = SparePool::of(delegate_))
        pool->rows.emplace_back(row);
}

void GlossaryRows::clearRows() {
    for (QQuickItem* row : std::as_const(shown_))
        delete row;
    // The rows this group put away (the pool drops them as they go).
    for (QQuickItem* row : findChildren<QQuickItem*>(QString(), Qt::FindDirectChildrenOnly))
        delete row;
    const bool had = !shown_.isEmpty();
    shown_.clear();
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

std::pair<int, int> GlossaryRows::rangeInView() const {
    const int count = int(entries_.size());
    if (!viewport_)
        return {0, count};
    const QRectF visible = mapRectFromItem(viewport_, QRectF(0, 0, viewport_->width(), viewport_->height()));
    return rowRange(visible.top(), visible.bottom(), rowHeight_, count);
}

void GlossaryRows::releaseRowsOutOfView() {
    if (!delegate_ || !isComponentComplete())
        return;
    const std::pair<int, int> range = rangeInView();
    const int before = int(shown_.size());
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it.key() < range.first || it.key() >= range.second) {
            putAway(it.value());
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    if (int(shown_.size()) != before)
        Q_EMIT madeRowsChanged();
}

void GlossaryRows::updatePolish() {
    if (!delegate_ || !isComponentComplete())
        return;
    const std::pair<int, int> range = rangeInView();
    const int before = int(shown_.size());
    // The rows that left the view move on to the entries that came in, staying shown; only those
    // left over are put away for the other groups.
    std::vector<QQuickItem*> leaving;
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it.key() < range.first || it.key() >= range.second) {
            leaving.push_back(it.value());
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    const auto putLeftoversAway = qScopeGuard([&] {
        for (QQuickItem* row : leaving)
            putAway(row);
        if (int(shown_.size()) != before)
            Q_EMIT madeRowsChanged();
    });
    SparePool* pool = SparePool::of(delegate_);
    for (int index = range.first; index < range.second; ++index) {
        if (shown_.contains(index))
            continue;
        if (!leaving.empty()) {
            QQuickItem* row = leaving.back();
            leaving.pop_back();
            row->setProperty("modelData", entries_.at(index));
            place(row, index);
            shown_.insert(index, row);
            continue;
        }
        QQuickItem* row = pool ? pool->take(this) : nullptr;
        if (row) {
            if (row->parentItem() != this) {
                row->setParent(this);
                row->setParentItem(this);
            }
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
}

} // namespace zv
