#pragma once
// Icons of the design system that models refer to by name; the views draw them.
// Only the cases the models name are listed here; the icon set itself lives with the components.

#include "models/RawValue.h"

#include <array>

namespace zv {

enum class ZVIcon { stethoscope, scale, mail, wifiOff, warn, mic, info, check, cursorText, book };

inline QString toRaw(ZVIcon icon) {
    switch (icon) {
    case ZVIcon::stethoscope:
        return QStringLiteral("stethoscope");
    case ZVIcon::scale:
        return QStringLiteral("scale");
    case ZVIcon::mail:
        return QStringLiteral("mail");
    case ZVIcon::wifiOff:
        return QStringLiteral("wifiOff");
    case ZVIcon::warn:
        return QStringLiteral("warn");
    case ZVIcon::mic:
        return QStringLiteral("mic");
    case ZVIcon::info:
        return QStringLiteral("info");
    case ZVIcon::check:
        return QStringLiteral("check");
    case ZVIcon::cursorText:
        return QStringLiteral("cursorText");
    case ZVIcon::book:
        return QStringLiteral("book");
    }
    return {};
}

template <> struct RawCases<ZVIcon> {
    static constexpr std::array all{ZVIcon::stethoscope, ZVIcon::scale, ZVIcon::mail, ZVIcon::wifiOff,
                                    ZVIcon::warn,        ZVIcon::mic,   ZVIcon::info, ZVIcon::check,
                                    ZVIcon::cursorText,  ZVIcon::book};
};

} // namespace zv
