#include "components/FloatingTooltip.h"

#include "components/SchwebePanel.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>

#include <algorithm>

namespace zv {

namespace detail_FloatingTooltip {

FloatingTooltipWindow* sharedWindow = nullptr;

// Qt's global coordinates (y down) and the screen's own (y up from the bottom of `screen`).
QRectF flipped(const QRectF& rect, const QRect& screen) {
    const double bottom = screen.y() + screen.height();
    return {rect.x(), bottom - rect.y() - rect.height(), rect.width(), rect.height()};
}

} // namespace detail_FloatingTooltip

QPointF floatingTooltipOrigin(const QRectF& anchor, const QSizeF& size, const QRectF& visible) {
    constexpr double gap = FloatingTooltipWindow::kGap;
    constexpr double margin = FloatingTooltipWindow::kScreenMargin;
    // Above the view; below it when the top of the visible area is in the way.
    double y = anchor.y() + anchor.height() + gap;
    if (y + size.height() > visible.y() + visible.height())
        y = anchor.y() - gap - size.height();
    // Centred on the view, kept inside the visible area; the right edge wins when it is too wide.
    const double centred = anchor.x() + anchor.width() / 2 - size.width() / 2;
    const double x = std::min(visible.x() + visible.width() - size.width() - margin,
                              std::max(centred, visible.x() + margin));
    return {x, y};
}

FloatingTooltipWindow::FloatingTooltipWindow(QQmlEngine& engine)
    : panel_(std::make_unique<SchwebePanel>()), engine_(&engine) {
    panel_->setObjectName(QStringLiteral("FloatingTooltip"));
    panel_->setFlags(SchwebePanel::kFlags | Qt::ToolTip | Qt::WindowTransparentForInput);
    panel_->setAllDesktops(true);
    panel_->setNeverKey(true);
}

QQuickItem* FloatingTooltipWindow::bubble() {
    if (bubble_ || !engine_)
        return bubble_;
    // Made with the first tooltip: a document read at start would wait for the engine's loader
    // while it still loads the main window.
    QQmlComponent component(engine_);
    component.setData("import ZelvanVoice.Components\nZVTooltipBubble { ground: ZVTooltipBubble.Dunkel }\n",
                      QUrl(QStringLiteral("qrc:/zv/FloatingTooltipBubble.qml")));
    bubble_ = qobject_cast<QQuickItem*>(component.create());
    if (bubble_) {
        QQmlEngine::setObjectOwnership(bubble_, QQmlEngine::CppOwnership);
        bubble_->setParent(panel_->contentItem());
        bubble_->setParentItem(panel_->contentItem());
    }
    return bubble_;
}

FloatingTooltipWindow::~FloatingTooltipWindow() {
    watch_.cancel();
    if (detail_FloatingTooltip::sharedWindow == this)
        detail_FloatingTooltip::sharedWindow = nullptr;
    delete bubble_;
}

FloatingTooltipWindow* FloatingTooltipWindow::shared() {
    return detail_FloatingTooltip::sharedWindow;
}

void FloatingTooltipWindow::setShared(FloatingTooltipWindow* window) {
    detail_FloatingTooltip::sharedWindow = window;
}

bool FloatingTooltipWindow::isShown() const {
    return owner_ && panel_->isVisible();
}

QString FloatingTooltipWindow::text() const {
    return bubble_ ? bubble_->property("text").toString() : QString();
}

void FloatingTooltipWindow::show(const QString& text, FloatingTooltipAnchor* anchor) {
    if (!anchor || !bubble())
        return;
    QQuickWindow* window = anchor->window();
    if (!window || !window->isVisible() || window->visibility() == QWindow::Minimized)
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QPointer<FloatingTooltipAnchor> previous = owner_;
    owner_ = anchor;

    bubble_->setProperty("text", text);
    const QSizeF size(std::ceil(bubble_->implicitWidth()), std::ceil(bubble_->implicitHeight()));
    bubble_->setSize(size);

    using detail_FloatingTooltip::flipped;
    const QRect screenRect = screen->geometry();
    const QPointF origin = floatingTooltipOrigin(flipped(anchor->globalRect(), screenRect), size,
                                                 flipped(QRectF(screen->availableGeometry()), screenRect));
    const QRectF placed = flipped(QRectF(origin, size), screenRect);
    panel_->setScreen(screen);
    panel_->setGeometry(placed.toAlignedRect());
    panel_->show();
    panel_->raise();
    if (previous && previous != anchor)
        Q_EMIT previous->showingChanged();
    Q_EMIT anchor->showingChanged();
    startWatch();
}

void FloatingTooltipWindow::hide() {
    QPointer<FloatingTooltipAnchor> previous = owner_;
    owner_ = nullptr;
    watch_.cancel();
    watch_ = {};
    panel_->hide();
    if (previous)
        Q_EMIT previous->showingChanged();
}

void FloatingTooltipWindow::startWatch() {
    watch_.cancel();
    watch_ = Scheduler::current().every(MainQueue::instance(), kWatchInterval, std::chrono::milliseconds(20),
                                        [self = QPointer(this)] {
                                            if (self)
                                                self->tick();
                                        });
}

void FloatingTooltipWindow::tick() {
    FloatingTooltipAnchor* anchor = owner_;
    QQuickWindow* window = anchor ? anchor->window() : nullptr;
    if (!window || !window->isVisible() || window->visibility() == QWindow::Minimized ||
        !anchor->isVisible()) {
        hide();
        return;
    }
    const QRectF area = anchor->globalRect().adjusted(-kWatchSlack, -kWatchSlack, kWatchSlack, kWatchSlack);
    if (!area.contains(QPointF(pointer_->now())))
        hide();
}

FloatingTooltipAnchor::FloatingTooltipAnchor(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

FloatingTooltipAnchor::~FloatingTooltipAnchor() {
    pending_.cancel();
    // No signal from an anchor on its way out.
    blockSignals(true);
    hideIfOwner();
}

void FloatingTooltipAnchor::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    Q_EMIT textChanged();
}

void FloatingTooltipAnchor::setExternalHover(const QVariant& hover) {
    if (externalHover_ == hover)
        return;
    externalHover_ = hover;
    Q_EMIT externalHoverChanged();
    restart();
}

void FloatingTooltipAnchor::setPointerInside(bool inside) {
    if (pointerInside_ == inside)
        return;
    pointerInside_ = inside;
    Q_EMIT pointerInsideChanged();
    const bool hovered = inside && !paused_;
    if (hovered_ != hovered) {
        hovered_ = hovered;
        Q_EMIT hoveredChanged();
    }
    restart();
}

void FloatingTooltipAnchor::setPaused(bool paused) {
    if (paused_ == paused)
        return;
    paused_ = paused;
    Q_EMIT pausedChanged();
    // A pause ends the hover; after it the pointer has to come in anew.
    if (paused && hovered_) {
        hovered_ = false;
        Q_EMIT hoveredChanged();
    }
    restart();
}

bool FloatingTooltipAnchor::showing() const {
    const FloatingTooltipWindow* shared = FloatingTooltipWindow::shared();
    return shared && shared->owner() == this && shared->isShown();
}

QRectF FloatingTooltipAnchor::globalRect() const {
    const QPointF topLeft = mapToGlobal(QPointF(0, 0));
    return {topLeft, QSizeF(width(), height())};
}

bool FloatingTooltipAnchor::wantsShow() const {
    const bool hover =
        externalHover_.isValid() && !externalHover_.isNull() ? externalHover_.toBool() : hovered_;
    return hover && !paused_ && !dismissed_;
}

void FloatingTooltipAnchor::dismiss() {
    dismissed_ = true;
    restart();
}

void FloatingTooltipAnchor::restart() {
    // A dismissal lasts while the hover that it ended lasts.
    if (dismissed_ &&
        !(externalHover_.isValid() && !externalHover_.isNull() ? externalHover_.toBool() : hovered_))
        dismissed_ = false;
    const bool want = wantsShow();
    if (want == lastWant_)
        return;
    lastWant_ = want;
    pending_.cancel();
    if (!want) {
        hideIfOwner();
        return;
    }
    pending_ = Scheduler::current().after(MainQueue::instance(), kDelay, [self = QPointer(this)] {
        if (!self || !self->wantsShow() || self->text_.isEmpty())
            return;
        if (FloatingTooltipWindow* shared = FloatingTooltipWindow::shared())
            shared->show(self->text_, self);
    });
}

void FloatingTooltipAnchor::hideIfOwner() {
    FloatingTooltipWindow* shared = FloatingTooltipWindow::shared();
    if (shared && shared->owner() == this)
        shared->hide();
}

void FloatingTooltipAnchor::itemChange(ItemChange change, const ItemChangeData& data) {
    if ((change == ItemVisibleHasChanged && !data.boolValue) || (change == ItemSceneChange && !data.window))
        hideIfOwner();
    QQuickItem::itemChange(change, data);
}

} // namespace zv
