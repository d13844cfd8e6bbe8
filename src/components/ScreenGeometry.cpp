#include "components/ScreenGeometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace zv {

namespace detail_ScreenGeometry {

// The pointer's test of the displays (y up): the pointer stands for the pixel below its point, so
// the left and top edges belong to a display, the right and bottom edges to its neighbour. The
// topmost pixel row of a display (y = its top edge) is on it.
bool contains(const QRectF& r, QPointF p) {
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() > r.top() &&
           p.y() <= r.top() + r.height();
}

// y-up coordinates of a y-down rectangle or point, for a primary display ending at `flip`.
QRectF flipped(const QRectF& r, double flip) {
    return QRectF(r.x(), flip - (r.y() + r.height()), r.width(), r.height());
}

} // namespace detail_ScreenGeometry

std::optional<ScreenInfo> screenUnderMouse(const ScreenLayout& layout) {
    for (const ScreenInfo& screen : layout.screens)
        if (detail_ScreenGeometry::contains(screen.frame, layout.mouse))
            return screen;
    if (layout.mainIndex && *layout.mainIndex < layout.screens.size())
        return layout.screens[*layout.mainIndex];
    if (!layout.screens.empty())
        return layout.screens.front();
    return std::nullopt;
}

std::optional<ScreenInfo> targetScreen(const ScreenLayout& layout) {
    for (const ScreenInfo& screen : layout.screens)
        if (screen.safeAreaTop > 0)
            return screen;
    if (layout.mainIndex && *layout.mainIndex < layout.screens.size())
        return layout.screens[*layout.mainIndex];
    return std::nullopt;
}

NotchGeometry notchGeometry(const std::optional<ScreenInfo>& screen) {
    if (!screen)
        return NotchGeometry::fallback();
    if (screen->safeAreaTop > 0) {
        double width = 180;
        if (screen->auxiliaryTopLeft && screen->auxiliaryTopRight) {
            const double gap = screen->auxiliaryTopRight->left() -
                               (screen->auxiliaryTopLeft->left() + screen->auxiliaryTopLeft->width());
            if (gap > 0)
                width = gap;
        }
        return {width, screen->safeAreaTop, true};
    }
    // maxY of the frame less maxY of the visible frame (y up): the bar along the top edge.
    const double bar = (screen->frame.top() + screen->frame.height()) -
                       (screen->visibleFrame.top() + screen->visibleFrame.height());
    return {180, bar > 0 ? bar : 24, false};
}

QPointF toWindowTopLeft(QPointF origin, QSizeF size, double primaryTop, double primaryHeight) {
    return QPointF(origin.x(), primaryTop + primaryHeight - (origin.y() + size.height()));
}

QtScreenSource::QtScreenSource() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        Q_EMIT changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &ScreenSource::changed);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenSource::changed);
}

void QtScreenSource::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &ScreenSource::changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenSource::changed);
}

double QtScreenSource::primaryTop() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().y() : 0;
}

double QtScreenSource::primaryHeight() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

ScreenLayout QtScreenSource::layout() const {
    ScreenLayout layout;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return layout;
    const double flip = primaryTop() + primaryHeight();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QScreen* screen = screens[i];
        if (screen == primary)
            layout.mainIndex = std::size_t(i);
        layout.screens.push_back({screen->name(), detail_ScreenGeometry::flipped(screen->geometry(), flip),
                                  detail_ScreenGeometry::flipped(screen->availableGeometry(), flip), 0,
                                  std::nullopt, std::nullopt});
    }
    const QPointF mouse = QCursor::pos();
    layout.mouse = QPointF(mouse.x(), flip - mouse.y());
    return layout;
}

} // namespace zv
