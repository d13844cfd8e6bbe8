#pragma once

#include "platform/keyboardlayout/KeyboardLayout.h"

struct xkb_context;
struct xkb_keymap;

namespace zv {

// A layout read with xkbcommon: either compiled once from rule names, or, for the X server's
// keyboard, read anew at every question (the user may switch layouts at any time), in the group
// that is active at that moment.
class XkbKeyboardLayout final : public KeyboardLayout {
public:
    static std::shared_ptr<KeyboardLayout> fromNames(const QString& layout, const QString& variant);
    // The core keyboard of the X server on $DISPLAY; without a server it answers nothing.
    static std::shared_ptr<KeyboardLayout> fromServer();
    ~XkbKeyboardLayout() override;

    std::optional<QString> unmodifiedText(KeyCode code) const override;

private:
    XkbKeyboardLayout() = default;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr; // fixed keymap (from names); null for the server's keyboard
    void* connection_ = nullptr;   // xcb_connection_t* of the server's keyboard
    int deviceId_ = -1;
};

} // namespace zv
