#include "components/SidebarEdgeItem.h"

#include "components/ComposedItem.h"
#include "components/Env.h"
#include "components/NearestEnvironment.h"
#include "components/Palette.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

namespace zv {

ZVSidebarEdge::ZVSidebarEdge(QQuickItem* parent) : QQuickItem(parent) {}

void ZVSidebarEdge::componentComplete() {
    QQuickItem::componentComplete();
    line_ = makeQmlChild(this, QStringLiteral("QtQuick"), QStringLiteral("Rectangle"));
    env_ = nearestEnvironment(this);
    if (env_)
        connect(env_, &ZVEnv::changed, this, &ZVSidebarEdge::restyle);
    followColumn();
    restyle();
}

void ZVSidebarEdge::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged && isComponentComplete())
        followColumn();
    else if (change == ItemSceneChange)
        recolor();
}

void ZVSidebarEdge::followColumn() {
    for (const QMetaObject::Connection& connection : std::as_const(columnConnections_))
        disconnect(connection);
    columnConnections_.clear();
    column_ = parentItem();
    if (column_) {
        columnConnections_ = {connect(column_, &QQuickItem::widthChanged, this, &ZVSidebarEdge::place),
                              connect(column_, &QQuickItem::heightChanged, this, &ZVSidebarEdge::place),
                              connect(column_, &QQuickItem::opacityChanged, this, &ZVSidebarEdge::recolor)};
    }
    place();
}

void ZVSidebarEdge::place() {
    const qreal columnWidth = column_ ? column_->width() : 0;
    const qreal columnHeight = column_ ? column_->height() : 0;
    setPosition(QPointF(columnWidth - kWidth, 0));
    setSize(QSizeF(kWidth, columnHeight));
    if (line_)
        line_->setSize(size());
}

void ZVSidebarEdge::restyle() {
    const ZVPalette* palette = ZVPalette::forScheme(env_ ? env_->scheme() : ColorScheme::light);
    wash_ = palette->withAlpha(QStringLiteral("zvInkWash"), kAlpha);
    washedOver_ = palette->over(wash_, palette->zvNeutralBackground());
    recolor();
}

QColor ZVSidebarEdge::color() const {
    const QQuickWindow* shownIn = window();
    const bool software =
        shownIn && shownIn->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    const bool opaque = !column_ || column_->opacity() >= 1;
    return software && opaque && washedOver_.isValid() ? washedOver_ : wash_;
}

void ZVSidebarEdge::recolor() {
    if (line_)
        line_->setProperty("color", color());
}

} // namespace zv
