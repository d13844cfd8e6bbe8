// The X11 side of the floating panels: on every desktop or on the one the user sees, through the
// window manager's conventions (EWMH). Outside the unity build: the xcb headers stay out of other files.

#include "components/SchwebePanel.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zv {

namespace detail_X11PanelWindow {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

void sendToRoot(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type, uint32_t a, uint32_t b) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    message.data.data32[0] = a;
    message.data.data32[1] = b;
    message.data.data32[3] = 1; // from an application
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace detail_X11PanelWindow

void setWindowOnEveryDesktop(QWindow* window, bool every, bool beforeMapping) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection) || !window->handle())
        return;
    using detail_X11PanelWindow::atom;
    static const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
    static const xcb_atom_t current = atom(connection, "_NET_CURRENT_DESKTOP");
    static const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    static const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
    if (desktop == XCB_ATOM_NONE || state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    constexpr uint32_t allDesktops = 0xFFFFFFFF;
    if (beforeMapping) {
        // Read by the window manager when it maps the window; without it the window manager
        // puts the window on the desktop the user sees.
        if (every) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                                &allDesktops);
            xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &sticky);
        } else {
            xcb_delete_property(connection, id, desktop);
        }
    } else if (every) {
        // A mapped window asks the window manager.
        detail_X11PanelWindow::sendToRoot(connection, id, desktop, allDesktops, 0);
        detail_X11PanelWindow::sendToRoot(connection, id, state, 1 /* add */, sticky);
    } else {
        // Off every desktop but the one the user sees now.
        detail_X11PanelWindow::sendToRoot(connection, id, state, 0 /* remove */, sticky);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, current, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        if (reply && xcb_get_property_value_length(reply) == 4)
            detail_X11PanelWindow::sendToRoot(
                connection, id, desktop, *static_cast<const uint32_t*>(xcb_get_property_value(reply)), 0);
        std::free(reply);
    }
    xcb_flush(connection);
}

bool windowSystemComposites() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || xcb_connection_has_error(connection))
        return true;
    const xcb_atom_t selection = detail_X11PanelWindow::atom(connection, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!reply)
        return false;
    const bool owned = reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

} // namespace zv
