#include "platform/keyboardlayout/KeyboardLayout.h"

#include "platform/keyboardlayout/UnavailableKeyboardLayout.h"
#include "platform/keyboardlayout/linux/XkbKeyboardLayout.h"
#include "platform/keyboardlayout/sim/SimKeyboardLayout.h"

namespace zv {

std::shared_ptr<KeyboardLayout> makeKeyboardLayout(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimKeyboardLayout>();
    case PlatformChoice::Unavailable:
        return std::make_shared<UnavailableKeyboardLayout>();
    case PlatformChoice::Real:
        break;
    }
    return XkbKeyboardLayout::fromServer();
}

std::shared_ptr<KeyboardLayout> makeNamedKeyboardLayout(const QString& layout, const QString& variant) {
    return XkbKeyboardLayout::fromNames(layout, variant);
}

} // namespace zv
