#include "components/NavListItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/NavRowItem.h"
#include "components/NearestEnvironment.h"

#include <QPainter>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantMap>

namespace zv {

ZVNavList::ZVNavList(QQuickItem* parent) : ZVWindowPaintedItem(parent) {
    // As each row would draw itself.
    setAntialiasing(true);
}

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

void ZVNavList::setActionName(const QString& name) {
    if (actionName_ == name)
        return;
    actionName_ = name;
    if (isComponentComplete())
        makeAction();
    Q_EMIT actionChanged();
}

void ZVNavList::setActionIcon(const QString& icon) {
    if (actionIcon_ == icon)
        return;
    actionIcon_ = icon;
    if (isComponentComplete())
        makeAction();
    Q_EMIT actionChanged();
}

void ZVNavList::setActionTitle(const QString& title) {
    if (actionTitle_ == title)
        return;
    actionTitle_ = title;
    if (isComponentComplete())
        makeAction();
    Q_EMIT actionChanged();
}

void ZVNavList::setLead(QQmlComponent* lead) {
    if (lead_ == lead)
        return;
    lead_ = lead;
    Q_EMIT leadChanged();
    if (isComponentComplete())
        showLead();
}

void ZVNavList::setLeadShown(bool shown) {
    if (leadShown_ == shown)
        return;
    leadShown_ = shown;
    Q_EMIT leadShownChanged();
    if (isComponentComplete())
        showLead();
}

// Made in the context the component was declared in, a child of the list before it completes
// (it looks its environment up then), first among the list's children.
void ZVNavList::showLead() {
    if (!leadItem_ && leadShown_ && lead_) {
        QQmlContext* context = lead_->creationContext();
        if (!context)
            context = qmlContext(this);
        QObject* made = lead_->beginCreate(context);
        auto* item = qobject_cast<QQuickItem*>(made);
        if (made && !item) {
            lead_->completeCreate();
            delete made;
        }
        if (item) {
            item->setParent(this);
            item->setParentItem(this);
            if (QQuickItem* first = childItems().value(0); first && first != item)
                item->stackBefore(first);
            lead_->completeCreate();
            leadItem_ = item;
            connect(item, &QQuickItem::heightChanged, this, &ZVNavList::placeRows);
            connect(item, &QQuickItem::visibleChanged, this, &ZVNavList::placeRows);
        }
    }
    if (leadItem_)
        leadItem_->setVisible(leadShown_);
    placeRows();
}

template <class Each> void ZVNavList::forEachRow(Each each) const {
    for (ZVNavRow* row : items_)
        each(row);
    if (action_)
        each(action_);
}

void ZVNavList::componentComplete() {
    ZVWindowPaintedItem::componentComplete();
    // The rows are placed once, when both kinds are made.
    holdPlacing_ = true;
    makeRows();
    makeAction();
    showLead();
    holdPlacing_ = false;
    placeRows();
}

void ZVNavList::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    ZVWindowPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width() && isComponentComplete())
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
        row->reportClicksTo(nullptr);
        row->setParentItem(nullptr);
        row->setParent(nullptr);
        row->deleteLater();
        update();
    }
    ZVEnv* env = rowEnvironment();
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
            made->shareRelayedEnvironment(env);
            made->setPaintedBy(this);
            made->reportClicksTo(this);
            setUp(made);
        });
        // Before the action row, for assistive technology too.
        if (action_)
            row->stackBefore(action_);
        items_.push_back(row);
    }
    placeRows();
}

// The action row is there while it has a title or an icon.
void ZVNavList::makeAction() {
    if (actionTitle_.isEmpty() && actionIcon_.isEmpty()) {
        if (!action_)
            return;
        action_->reportClicksTo(nullptr);
        action_->setParentItem(nullptr);
        action_->setParent(nullptr);
        action_->deleteLater();
        action_ = nullptr;
        placeRows();
        return;
    }
    const auto setUp = [this](ZVNavRow* row) {
        row->setObjectName(QStringLiteral("nav-") + actionName_);
        row->setIconName(actionIcon_);
        row->setTitle(actionTitle_);
    };
    if (action_) {
        setUp(action_);
        return;
    }
    ZVEnv* env = rowEnvironment();
    action_ = makeCompletedChild<ZVNavRow>(this, [&](ZVNavRow* made) {
        made->shareRelayedEnvironment(env);
        made->setPaintedBy(this);
        made->reportClicksTo(this);
        setUp(made);
    });
    placeRows();
}

// A row's click, after the row reported it: the action row's is the action's, an entry's selects
// its destination.
void ZVNavList::rowClicked(ZVNavRow* row) {
    if (row == action_)
        Q_EMIT actionClicked();
    else
        Q_EMIT selected(row->destination());
}

ZVEnv* ZVNavList::rowEnvironment() {
    if (!rowEnv_) {
        rowEnv_ = nearestEnvironment(this);
        if (rowEnv_)
            connect(rowEnv_, &ZVEnv::changed, this,
                    [this] { forEachRow([](ZVNavRow* row) { row->relayEnvironmentChange(); }); });
    }
    return rowEnv_;
}

void ZVNavList::placeRows() {
    if (holdPlacing_)
        return;
    qreal y = 0;
    bool any = false;
    if (leadItem_ && leadItem_->isVisible()) {
        leadItem_->setPosition(QPointF(0, 0));
        leadItem_->setWidth(width());
        y = leadItem_->height() + kSpacing;
        any = true;
    }
    forEachRow([&](ZVNavRow* row) {
        row->setY(y);
        row->setWidth(width());
        y += row->height() + kSpacing;
        any = true;
    });
    setImplicitHeight(any ? y - kSpacing : 0);
    update();
}

// Everything `paint` below reads: each row's place and what the row's own painting reads.
QByteArray ZVNavList::pictureKey() const {
    ZVNavRow::KeyWords key;
    forEachRow([&](const ZVNavRow* row) {
        const qreal place[] = {row->x(), row->y(), row->width(), row->height(), row->opacity()};
        key.append(reinterpret_cast<const char*>(place), qsizetype(sizeof place));
        key.append(row->isVisible() ? '1' : '0');
        row->addToKey(key);
    });
    return QByteArray(key.constData(), key.size());
}

// Each row where it stands, clipped to it, as it draws itself.
void ZVNavList::paint(QPainter* painter) {
    forEachRow([&](ZVNavRow* row) {
        if (!row->isVisible() || row->opacity() <= 0 || row->width() <= 0 || row->height() <= 0)
            return;
        painter->save();
        painter->translate(row->x(), row->y());
        painter->setClipRect(QRectF(0, 0, row->width(), row->height()), Qt::IntersectClip);
        painter->setOpacity(painter->opacity() * row->opacity());
        row->paint(painter);
        painter->restore();
    });
}

} // namespace zv
