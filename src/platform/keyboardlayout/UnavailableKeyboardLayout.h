#pragma once

#include "platform/keyboardlayout/KeyboardLayout.h"

namespace zv {

// No layout to read: no key types anything.
class UnavailableKeyboardLayout final : public KeyboardLayout {
public:
    std::optional<QString> unmodifiedText(KeyCode) const override { return std::nullopt; }
};

} // namespace zv
