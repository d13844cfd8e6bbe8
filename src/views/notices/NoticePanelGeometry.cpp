#include "views/notices/NoticePanelGeometry.h"

namespace zv {

QPointF noticePanelOrigin(const QRectF& visible, const QSizeF& size, NotificationPosition position,
                          double bottomInset) {
    const double m = kNoticePanelMargin;
    if (position == NotificationPosition::bottomCenter)
        return {visible.left() + (visible.width() - size.width()) * 0.5, visible.top() + m + bottomInset};
    // QRectF's bottom() is the larger y: the top edge in these coordinates.
    return {visible.right() - size.width() - m, visible.bottom() - size.height() - m};
}

QRectF noticeFrontCardRect(const QRectF& panel, double cardHeight) {
    return {panel.right() - kNoticeCardWidth, panel.bottom() - cardHeight, kNoticeCardWidth, cardHeight};
}

} // namespace zv
