#include "components/NavListItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/NavRowItem.h"

#include <QVariantMap>

namespace zv {

ZVNavList::ZVNavList(QQuickItem* parent) : QQuickItem(parent) {}

ZVNavList::~ZVNavList() = default;

void ZVNavList::setRows(const QVariantList& rows) {
    if (rows_ == rows)
        return;
    rows_ = rows;
    if (isComponentComplete())
        makeRows();
    Q_EMIT rowsChanged();
}

void ZVNavList::setCurrent(const QString& current) {
    if (current_ == current)
        return;
    current_ = current;
    for (ZVNavRow* row : items_)
        row->setIsActive(row->destination() == current_);
    Q_EMIT currentChanged();
}

void ZVNavList::componentComplete() {
    QQuickItem::componentComplete();
    makeRows();
}

void ZVNavList::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        placeRows();
}

// The rows there are keep their place and take the entry now at it; rows beyond the entries go.
void ZVNavList::makeRows() {
    const auto count = std::size_t(rows_.size());
    while (items_.size() > count) {
        ZVNavRow* row = items_.back();
        items_.pop_back();
        // Gone at once from the list and from lookups by name; deleted once the event that
        // changed the entries (a click on the row, perhaps) has been handled.
        row->setParentItem(nullptr);
        row->setParent(nullptr);
        row->deleteLater();
    }
    ZVEnv* env = ZVEnv::of(this);
    for (std::size_t i = 0; i < count; ++i) {
        const QVariantMap entry = rows_.at(qsizetype(i)).toMap();
        const QString destination = entry.value(QStringLiteral("destination")).toString();
        const auto setUp = [&](ZVNavRow* row) {
            row->setObjectName(QStringLiteral("nav-") + destination);
            row->setDestination(destination);
            row->setIconName(entry.value(QStringLiteral("icon")).toString());
            row->setTitle(entry.value(QStringLiteral("title")).toString());
            row->setIsActive(destination == current_);
        };
        if (i < items_.size()) {
            setUp(items_[i]);
            continue;
        }
        auto* row = makeCompletedChild<ZVNavRow>(this, [&](ZVNavRow* made) {
            made->shareEnvironment(env);
            setUp(made);
        });
        connect(row, &ZVNavRow::clicked, this, [this, row] { Q_EMIT selected(row->destination()); });
        items_.push_back(row);
    }
    placeRows();
}

void ZVNavList::placeRows() {
    qreal y = 0;
    for (ZVNavRow* row : items_) {
        row->setY(y);
        row->setWidth(width());
        y += row->height() + kSpacing;
    }
    setImplicitHeight(items_.empty() ? 0 : y - kSpacing);
}

} // namespace zv
