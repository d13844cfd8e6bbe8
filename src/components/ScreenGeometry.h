#pragma once
// Which display a floating panel goes on, and the camera housing ("notch") the recorder grows out
// of. The rules are pure functions over a snapshot of the displays in global points with y growing
// upwards from the bottom edge of the primary display; a ScreenSource takes the snapshot (the real
// one from Qt's screens and the pointer), and the conversion to a window's top-left position
// happens once, in toWindowTopLeft.

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QScreen;

namespace zv {

// One display. `safeAreaTop` is the height of a camera housing (0 without one); the two auxiliary
// areas are the usable parts of the top edge left and right of it, when the display reports them.
struct ScreenInfo {
    QString name;
    QRectF frame;
    QRectF visibleFrame;
    double safeAreaTop = 0;
    std::optional<QRectF> auxiliaryTopLeft;
    std::optional<QRectF> auxiliaryTopRight;
    bool operator==(const ScreenInfo&) const = default;
};

// The displays in their order, the main one (an index into `screens`) and the pointer.
struct ScreenLayout {
    std::vector<ScreenInfo> screens;
    std::optional<std::size_t> mainIndex;
    QPointF mouse;
};

struct NotchGeometry {
    double width = 180;
    double height = 24;
    bool hasNotch = false;
    bool operator==(const NotchGeometry&) const = default;
    // Before any display was measured, and without a display.
    static constexpr NotchGeometry fallback() { return {}; }
};

// The display under the pointer; else the main one; else the first; else none.
std::optional<ScreenInfo> screenUnderMouse(const ScreenLayout& layout);
// The recorder's display: the first one with a camera housing, else the main one (may be none).
std::optional<ScreenInfo> targetScreen(const ScreenLayout& layout);
// The housing of a display, or the menu bar's height on one without a housing.
NotchGeometry notchGeometry(const std::optional<ScreenInfo>& screen);

// A window whose bottom-left corner is `origin` (y up) and whose size is `size`: its top-left
// corner in Qt's global coordinates (y down), for a primary display whose top edge in Qt's
// coordinates is `primaryTop` and whose height is `primaryHeight`.
QPointF toWindowTopLeft(QPointF origin, QSizeF size, double primaryTop, double primaryHeight);

// The snapshot of the displays. `changed` says the arrangement or a display's size changed.
class ScreenSource : public QObject {
    Q_OBJECT
public:
    virtual ScreenLayout layout() const = 0;
    // Qt's y-down top edge and height of the primary display, for toWindowTopLeft.
    virtual double primaryTop() const = 0;
    virtual double primaryHeight() const = 0;

    QPointF windowTopLeft(QPointF origin, QSizeF size) const {
        return toWindowTopLeft(origin, size, primaryTop(), primaryHeight());
    }

Q_SIGNALS:
    void changed();
};

// Qt's screens: the primary one is the main display; a housing is never reported (safe-area top
// 0), so the recorder sits on the primary display under its top panel.
class QtScreenSource final : public ScreenSource {
    Q_OBJECT
public:
    QtScreenSource();
    ScreenLayout layout() const override;
    double primaryTop() const override;
    double primaryHeight() const override;

private:
    void watch(QScreen* screen);
};

} // namespace zv
