#include "platform/keyboardlayout/linux/XkbKeyboardLayout.h"

#include <QtGlobal>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace zv {

namespace detail_XkbKeyboardLayout {

std::optional<QString> textOf(xkb_keymap* keymap, xkb_layout_index_t group, KeyCode code) {
    const auto xKeycode = xKeycodeForKeyCode(code);
    if (!xKeycode || !keymap)
        return std::nullopt;
    xkb_state* state = xkb_state_new(keymap);
    if (!state)
        return std::nullopt;
    // Nothing held, nothing latched: only the group is locked.
    xkb_state_update_mask(state, 0, 0, 0, 0, 0, group);
    char buffer[64] = {};
    const int size = xkb_state_key_get_utf8(state, *xKeycode, buffer, sizeof(buffer));
    xkb_state_unref(state);
    if (size <= 0 || size >= static_cast<int>(sizeof(buffer)))
        return std::nullopt;
    return QString::fromUtf8(buffer, size);
}

} // namespace detail_XkbKeyboardLayout

std::shared_ptr<KeyboardLayout> XkbKeyboardLayout::fromNames(const QString& layout, const QString& variant) {
    std::shared_ptr<XkbKeyboardLayout> result(new XkbKeyboardLayout);
    result->context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!result->context_)
        return nullptr;
    const QByteArray layoutName = layout.toUtf8();
    const QByteArray variantName = variant.toUtf8();
    const xkb_rule_names names{"evdev", "pc105", layoutName.constData(), variantName.constData(), ""};
    result->keymap_ = xkb_keymap_new_from_names(result->context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!result->keymap_)
        return nullptr;
    return result;
}

std::shared_ptr<KeyboardLayout> XkbKeyboardLayout::fromServer() {
    std::shared_ptr<XkbKeyboardLayout> result(new XkbKeyboardLayout);
    // Without a server (or without XKB on it) the layout answers nothing.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return result;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!connection)
        return result;
    if (xcb_connection_has_error(connection) ||
        !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                     nullptr)) {
        xcb_disconnect(connection);
        return result;
    }
    result->connection_ = connection;
    result->deviceId_ = xkb_x11_get_core_keyboard_device_id(connection);
    result->context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return result;
}

XkbKeyboardLayout::~XkbKeyboardLayout() {
    if (keymap_)
        xkb_keymap_unref(keymap_);
    if (context_)
        xkb_context_unref(context_);
    if (connection_)
        xcb_disconnect(static_cast<xcb_connection_t*>(connection_));
}

std::optional<QString> XkbKeyboardLayout::unmodifiedText(KeyCode code) const {
    if (keymap_)
        return detail_XkbKeyboardLayout::textOf(keymap_, 0, code);
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    if (!connection || !context_ || deviceId_ < 0)
        return std::nullopt;
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context_, connection, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return std::nullopt;
    xkb_layout_index_t group = 0;
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap, connection, deviceId_)) {
        group = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
    auto text = detail_XkbKeyboardLayout::textOf(keymap, group, code);
    xkb_keymap_unref(keymap);
    return text;
}

} // namespace zv
