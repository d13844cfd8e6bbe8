#include "components/ButtonStyle.h"

namespace zv {

ZVButtonLook buttonLook(ButtonVariant variant, ButtonSize size, ZVEnv::SurfaceTheme theme, bool fullWidth,
                        bool flushLeading, bool hovered, bool enabled) {
    const bool warm = theme == ZVEnv::Warm;
    const bool small = size == ButtonSize::xs || size == ButtonSize::sm;
    ZVButtonLook look;
    if (warm) {
        look.height = size == ButtonSize::xs ? 32 : size == ButtonSize::sm ? 39 : 46;
        look.radius = size == ButtonSize::xs ? 10 : 11;
    } else {
        look.height = 39;
        look.radius = 14;
    }
    look.padding = small ? 14 : 16;
    look.minWidth = size == ButtonSize::xs ? 64 : size == ButtonSize::sm ? 72 : 96;
    const bool warmProminent = warm && variant == ButtonVariant::prominent;
    if (warmProminent && size != ButtonSize::xs) {
        look.padding *= 1.3; // 18.2 (sm) or 20.8
        look.minWidth = 95;  // kept even at full width
    } else if (fullWidth) {
        look.minWidth = 0;
    }
    if (flushLeading)
        look.padding = 0;

    switch (variant) {
    case ButtonVariant::neutral:
    case ButtonVariant::quiet:
        look.foreground = QStringLiteral("zvTextPrimary");
        break;
    case ButtonVariant::prominent:
        look.foreground = warm ? QStringLiteral("white") : QStringLiteral("zvTextPrimary");
        break;
    case ButtonVariant::text:
        look.foreground = hovered ? QStringLiteral("zvTextPrimary") : QStringLiteral("zvTextSecondary");
        break;
    case ButtonVariant::dangerText:
        look.foreground = QStringLiteral("zvDanger");
        break;
    case ButtonVariant::dangerFilled:
        look.foreground = QStringLiteral("white");
        break;
    }

    switch (variant) {
    case ButtonVariant::neutral:
        look.surface = ZVButtonLook::ControlSurface;
        look.hoverInterior = hovered && enabled ? 1 : 0;
        break;
    case ButtonVariant::prominent:
        if (warm) {
            look.surface = ZVButtonLook::ProminentSurface;
            look.whiteOverlay = hovered ? 0.12 : 0;
        } else {
            look.surface = ZVButtonLook::ControlSurface;
            look.hoverInterior = hovered && enabled ? 1 : 0;
        }
        break;
    case ButtonVariant::quiet:
        look.quietPlate = hovered && enabled;
        break;
    case ButtonVariant::text:
    case ButtonVariant::dangerText:
        if (!flushLeading)
            look.outerInset = small ? -8 : -10;
        break;
    case ButtonVariant::dangerFilled:
        look.dangerFill = true;
        look.halo = true;
        look.whiteOverlay = hovered ? 0.12 : 0;
        break;
    }
    look.opacity = enabled ? 1.0 : 0.55;
    return look;
}

} // namespace zv
