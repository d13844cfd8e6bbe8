#pragma once

#include "platform/keyboardlayout/KeyboardLayout.h"

#include <memory>

namespace zv::sim {

// A fixed layout, US by default; a test switches it with `use` (any XKB layout name).
class SimKeyboardLayout final : public KeyboardLayout {
public:
    SimKeyboardLayout() { use(QStringLiteral("us")); }
    void use(const QString& layout, const QString& variant = {}) {
        layout_ = makeNamedKeyboardLayout(layout, variant);
    }
    std::optional<QString> unmodifiedText(KeyCode code) const override {
        return layout_ ? layout_->unmodifiedText(code) : std::nullopt;
    }

private:
    std::shared_ptr<KeyboardLayout> layout_;
};

} // namespace zv::sim
