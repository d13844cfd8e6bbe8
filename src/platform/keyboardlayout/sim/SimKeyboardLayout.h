#pragma once

#include "platform/keyboardlayout/KeyboardLayout.h"

#include <memory>
#include <mutex>

namespace zv::sim {

// A fixed layout, US by default; a test switches it with `use` (any XKB layout name). The layout
// is compiled when it is first read: compiling reads the XKB rule files, which a start that never
// asks for a key's text need not wait for.
class SimKeyboardLayout final : public KeyboardLayout {
public:
    SimKeyboardLayout() { use(QStringLiteral("us")); }
    void use(const QString& layout, const QString& variant = {}) {
        std::lock_guard lock(mutex_);
        name_ = layout;
        variant_ = variant;
        layout_.reset();
        compiled_ = false;
    }
    std::optional<QString> unmodifiedText(KeyCode code) const override {
        std::shared_ptr<KeyboardLayout> layout;
        {
            std::lock_guard lock(mutex_);
            if (!compiled_) {
                layout_ = makeNamedKeyboardLayout(name_, variant_);
                compiled_ = true;
            }
            layout = layout_;
        }
        return layout ? layout->unmodifiedText(code) : std::nullopt;
    }

private:
    mutable std::mutex mutex_;
    QString name_;
    QString variant_;
    mutable std::shared_ptr<KeyboardLayout> layout_;
    mutable bool compiled_ = false;
};

} // namespace zv::sim
