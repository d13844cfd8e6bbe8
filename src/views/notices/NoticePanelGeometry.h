#pragma once
// Where the notice panel stands on a display: 24 points from the edges of its visible area, at the
// top right, or centred at the bottom above what the bottom edge keeps free. In points, y up.

#include "models/DisplayEnums.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace zv {

inline constexpr double kNoticePanelMargin = 24;
inline constexpr double kNoticeCardWidth = 356;

// The bottom-left corner of a panel of `size` on a display whose visible frame is `visible`.
QPointF noticePanelOrigin(const QRectF& visible, const QSizeF& size, NotificationPosition position,
                          double bottomInset);

// The front card's rectangle (y up) in a panel whose frame is `panel`: its top right, 356 wide.
QRectF noticeFrontCardRect(const QRectF& panel, double cardHeight);

} // namespace zv
