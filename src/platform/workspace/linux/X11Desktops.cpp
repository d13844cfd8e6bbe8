// Outside the unity build: the xcb headers stay out of other files.

#include "platform/workspace/linux/X11Desktops.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zv {

namespace detail_X11Desktops {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

// The first CARDINAL of a window's property; none when it is unset or the window is gone.
std::optional<uint32_t> cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    if (property == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<uint32_t> value;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

} // namespace detail_X11Desktops

struct X11Desktops::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t wmDesktop = XCB_ATOM_NONE;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;
};

X11Desktops::X11Desktops() : d(std::make_unique<Impl>()) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return;
    }
    d->connection = c;
    d->root = it.data->root;
    // Only atoms the window manager already uses: without them there are no desktops to be on.
    d->wmDesktop = detail_X11Desktops::atom(c, "_NET_WM_DESKTOP");
    d->currentDesktop = detail_X11Desktops::atom(c, "_NET_CURRENT_DESKTOP");
}

X11Desktops::~X11Desktops() {
    if (d->connection)
        xcb_disconnect(d->connection);
}

std::optional<bool> X11Desktops::isOnActiveDesktop(std::uint64_t window) {
    using namespace detail_X11Desktops;
    xcb_connection_t* c = d->connection;
    if (!c || xcb_connection_has_error(c) || window == 0)
        return std::nullopt;
    const auto id = xcb_window_t(window);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    if (!attributes)
        return std::nullopt;
    const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    const bool unmanaged = attributes->override_redirect;
    std::free(attributes);
    if (!viewable)
        return false;
    if (unmanaged)
        return true;
    const std::optional<uint32_t> current = cardinal(c, d->root, d->currentDesktop);
    const std::optional<uint32_t> own = cardinal(c, id, d->wmDesktop);
    if (!current || !own)
        return true; // mapped, and no desktops it could be on apart from this one
    return *own == 0xFFFFFFFFu || *own == *current;
}

} // namespace zv
