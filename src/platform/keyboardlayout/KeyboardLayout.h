#pragma once
// The current keyboard layout: what each key types without modifiers.

#include "platform/PlatformChoice.h"
#include "platform/events/KeyCodes.h"

#include <QString>

#include <memory>
#include <optional>

namespace zv {

class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The text the key types in the current layout with no modifier held and no dead-key state;
    // none for keys that type nothing (modifiers, dead keys, keys the layout lacks) or when the
    // layout cannot be read.
    virtual std::optional<QString> unmodifiedText(KeyCode code) const = 0;
};

std::shared_ptr<KeyboardLayout> makeKeyboardLayout(PlatformChoice choice);

// The layout compiled from XKB rule names ("us", "de", with an optional variant), the way the
// X server would compile it; none when the names do not compile.
std::shared_ptr<KeyboardLayout> makeNamedKeyboardLayout(const QString& layout, const QString& variant = {});

} // namespace zv
