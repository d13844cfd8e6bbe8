#include "components/SchwebePanel.h"

#include "components/MaterialItem.h"

#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QQuickItem>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zv {

namespace detail_SchwebePanel {

// Whether a text item keeps a press at `local`: only on a link, as its own press handling does; a
// text area's placeholder or a label laid over a field passes every other press on.
bool textKeepsPress(QQuickItem* item, QPointF local) {
    if (!item->inherits("QQuickText"))
        return true;
    QString link;
    QMetaObject::invokeMethod(item, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, local.x()),
                              Q_ARG(qreal, local.y()));
    return !link.isEmpty();
}

// The item a press at `scenePoint` goes to: the deepest visible one under it, topmost first, that
// takes the left button. Items that take no button (a border drawn over a field, a label) let the
// press through to what lies below them, as the scene's own delivery does.
QQuickItem* pressTarget(QQuickItem* item, QPointF scenePoint) {
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    const QList<QQuickItem*> children = item->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (QQuickItem* found = pressTarget(*it, scenePoint))
            return found;
    const QPointF local = item->mapFromScene(scenePoint);
    if (!item->contains(local))
        return nullptr;
    const bool takesPress =
        isTextEntry(item) || ((item->acceptedMouseButtons() & Qt::LeftButton) && textKeepsPress(item, local));
    return takesPress ? item : nullptr;
}

std::optional<bool>& compositingOverride() {
    static std::optional<bool> value;
    return value;
}

// The pixels a rounded rectangle covers whole. Where no compositing manager blends the window, a
// pixel the shape covers only in part (its antialiased edge) shows the black of its clear rest: the
// window shows none of those.
QRegion wholePixelsOf(const QRectF& shape, qreal radius) {
    const qreal r = std::clamp<qreal>(radius, 0, std::min(shape.width(), shape.height()) / 2);
    const qreal upper = shape.top() + r;    // where the top corners' curve ends
    const qreal lower = shape.bottom() - r; // where the bottom corners' curve begins
    std::vector<QRect> rows;
    for (int y = int(std::ceil(shape.top())); y + 1 <= shape.bottom(); ++y) {
        // Within a corner, the row's edge farther from the corner's centre decides.
        const qreal dy = y < upper ? upper - y : y + 1 > lower ? y + 1 - lower : 0;
        const qreal inset = dy > 0 ? r - std::sqrt(std::max<qreal>(0, r * r - dy * dy)) : 0;
        const int left = int(std::ceil(shape.left() + inset));
        const int right = int(std::floor(shape.right() - inset));
        if (right <= left)
            continue;
        // Rows of the same extent make one rectangle.
        if (!rows.empty() && rows.back().left() == left && rows.back().right() == right - 1 &&
            rows.back().bottom() == y - 1)
            rows.back().setBottom(y);
        else
            rows.emplace_back(left, y, right - left, 1);
    }
    QRegion region;
    for (const QRect& row : rows)
        region += row;
    return region;
}

void collectShapes(QQuickItem* item, QRegion& region) {
    // A subtree faded out entirely draws nothing.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (auto* surface = qobject_cast<ZVMaterial*>(item); surface && surface->formsWindow())
        region += wholePixelsOf(surface->mapRectToScene(surface->shapeRect()), surface->shapeRadius());
    else if (auto* shape = qobject_cast<ZVWindowShape*>(item))
        region += wholePixelsOf(shape->mapRectToScene(QRectF(0, 0, shape->width(), shape->height())),
                                shape->radius());
    for (QQuickItem* child : item->childItems())
        collectShapes(child, region);
}

// Whether `item` or anything below it marks the window's shape, shown or not.
bool hasShapeItems(const QQuickItem* item) {
    if (auto* surface = qobject_cast<const ZVMaterial*>(item); surface && surface->formsWindow())
        return true;
    if (qobject_cast<const ZVWindowShape*>(item))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [](const QQuickItem* child) { return hasShapeItems(child); });
}

// A shape of no pixel of the window (an empty region would lift the mask instead).
QRegion nothingShown() {
    return QRegion(-1, -1, 1, 1);
}

} // namespace detail_SchwebePanel

void ZVWindowShape::setRadius(qreal radius) {
    if (qFuzzyCompare(radius_, radius))
        return;
    radius_ = radius;
    Q_EMIT radiusChanged();
}

bool isTextEntry(const QQuickItem* item) {
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

SchwebePanel::SchwebePanel(QWindow* parent) : QQuickWindow(parent) {
    setFlags(kFlags);
    // Shown without taking the focus from the application in front (X11: user time 0).
    setProperty("_q_showWithoutActivating", true);
    setColor(Qt::transparent);
}

void SchwebePanel::setNeverKey(bool neverKey) {
    if (neverKey_ == neverKey)
        return;
    neverKey_ = neverKey;
    setFlag(Qt::BypassWindowManagerHint, neverKey);
    if (neverKey)
        setAcceptsFocus(false);
    Q_EMIT neverKeyChanged();
}

void SchwebePanel::setAllDesktops(bool every) {
    if (allDesktops_ == every)
        return;
    allDesktops_ = every;
    setWindowOnEveryDesktop(this, every, !isVisible());
    Q_EMIT allDesktopsChanged();
}

void SchwebePanel::setAcceptsFocus(bool accepts) {
    if (acceptsFocus_ == accepts)
        return;
    acceptsFocus_ = accepts;
    setFlag(Qt::WindowDoesNotAcceptFocus, !accepts);
    Q_EMIT acceptsFocusChanged();
}

void SchwebePanel::takeFocus() {
    if (neverKey_)
        return;
    setAcceptsFocus(true);
    requestActivate();
}

void SchwebePanel::setCompositingOverride(std::optional<bool> composited) {
    detail_SchwebePanel::compositingOverride() = composited;
}

QRegion SchwebePanel::surfaceShape() const {
    QRegion region;
    detail_SchwebePanel::collectShapes(contentItem(), region);
    return region;
}

void SchwebePanel::followCompositing() {
    const std::optional<bool> forced = detail_SchwebePanel::compositingOverride();
    const bool composited = forced ? *forced : windowSystemComposites();
    const bool changed = composited != composited_;
    composited_ = composited;
    for (QMetaObject::Connection& watch : shapeWatch_)
        disconnect(watch);
    if (composited_) {
        // A mask of the panel's own (its input area) stays; a shape cut for the window system
        // without compositing goes.
        if (changed)
            setMask(QRegion());
    } else {
        // Shown, the window shows nothing until its first frame is on screen: the window
        // manager's frame or the server's background would show meanwhile. Each frame: a panel
        // that grows, or a card that comes or goes, changes the shape.
        applyMask(detail_SchwebePanel::nothingShown());
        shapeWatch_[0] = connect(this, &QQuickWindow::afterAnimating, this, &SchwebePanel::narrowShapeMask);
        shapeWatch_[1] = connect(this, &QQuickWindow::frameSwapped, this, &SchwebePanel::revealShapeMask);
    }
    if (changed)
        Q_EMIT compositedChanged();
}

QRegion SchwebePanel::shapeToShow() const {
    const QRegion shape = surfaceShape();
    if (!shape.isEmpty())
        return shape;
    return detail_SchwebePanel::hasShapeItems(contentItem()) ? detail_SchwebePanel::nothingShown()
                                                             : QRegion();
}

void SchwebePanel::narrowShapeMask() {
    const QRect whole(0, 0, width(), height());
    const QRegion shown = mask().isEmpty() ? QRegion(whole) : mask();
    const QRegion wanted = shapeToShow();
    const QRegion kept = shown & (wanted.isEmpty() ? QRegion(whole) : wanted);
    applyMask(kept.isEmpty() ? detail_SchwebePanel::nothingShown() : kept);
}

void SchwebePanel::revealShapeMask() {
    applyMask(shapeToShow());
}

void SchwebePanel::applyMask(const QRegion& region) {
    if (region != mask())
        setMask(region);
}

bool SchwebePanel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::PlatformSurface:
        if (allDesktops_ && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                                QPlatformSurfaceEvent::SurfaceCreated)
            setWindowOnEveryDesktop(this, true, true);
        break;
    case QEvent::Show:
        // The window manager forgets a window's desktop when it is hidden.
        if (allDesktops_)
            setWindowOnEveryDesktop(this, true, false);
        followCompositing();
        break;
    case QEvent::Hide:
        setAcceptsFocus(false);
        break;
    default:
        break;
    }
    return QQuickWindow::event(event);
}

void SchwebePanel::mousePressEvent(QMouseEvent* event) {
    if (!neverKey_ && !acceptsFocus_ &&
        isTextEntry(detail_SchwebePanel::pressTarget(contentItem(), event->scenePosition()))) {
        setAcceptsFocus(true);
        requestActivate();
    }
    QQuickWindow::mousePressEvent(event);
}

} // namespace zv
