#include "platform/pasteboard/linux/X11ClipboardOwner.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace zv {

namespace detail_X11ClipboardOwner {

xcb_atom_t clipboardAtom(xcb_connection_t* connection) {
    static constexpr char kName[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(kName), kName), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace detail_X11ClipboardOwner

std::optional<bool> x11OwnsClipboard() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return std::nullopt;
    // The connection lives as long as the application; its atoms do too.
    static const xcb_atom_t clipboard = detail_X11ClipboardOwner::clipboardAtom(connection);
    if (clipboard == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    if (!reply)
        return std::nullopt;
    const xcb_window_t owner = reply->owner;
    std::free(reply);
    // Every window the application creates (Qt's selection window among them) carries an id from
    // its connection's range: the range's base with bits only inside the mask.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    return owner != XCB_NONE && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

} // namespace zv
