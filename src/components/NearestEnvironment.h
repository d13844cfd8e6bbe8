#pragma once
// The environment an item made in C++ can share instead of one of its own: the nearest one made
// so far on the item or on the items around it, up to a popup's or a window's top, and then the
// window's own; made on the item (with the chain above it) where there is none. A setting
// (`ZVEnv.requestedScheme: …`) makes its item's environment as the item is made, before anything
// inside it completes, so the items in between hold none of their own and would only repeat the
// values of the one found. For items that stay where they are made: one moved elsewhere keeps
// the environment it found.

class QQuickItem;

namespace zv {

class ZVEnv;

ZVEnv* nearestEnvironment(QQuickItem* item);

// Whether `item` is a popup's own item, the one its content lies in under the window's overlay.
bool isPopupItem(const QQuickItem* item);

} // namespace zv
