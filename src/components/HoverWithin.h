#pragma once

// An item that accepts hover events loses them to a child that accepts them too (a button on a
// row), and is sent a hover leave then, though the pointer is still within its bounds. Items that
// show something "while the pointer is over them" decide on leaves by where the pointer is: their
// own leave and those of such children (watched through an event filter).

#include <QHoverEvent>
#include <QQuickItem>

namespace zv {

// Whether `event`, a hover leave sent to `item` or to one of its children, leaves the pointer
// outside `item`.
inline bool pointerLeftItem(const QQuickItem& item, const QHoverEvent& event) {
    return !item.contains(item.mapFromScene(event.scenePosition()));
}

} // namespace zv
