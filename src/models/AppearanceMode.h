#pragma once
// The user's choice of appearance: follow the desktop, always light or always dark. Stored by
// its raw value under the user-defaults key "appearanceMode" (no prefix), default "system".

#include "models/RawValue.h"

#include <array>
#include <optional>

namespace zv {

enum class AppearanceMode { system, light, dark };

inline QString toRaw(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::system:
        return QStringLiteral("system");
    case AppearanceMode::light:
        return QStringLiteral("light");
    case AppearanceMode::dark:
        return QStringLiteral("dark");
    }
    return {};
}

template <> struct RawCases<AppearanceMode> {
    static constexpr std::array all{AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};
};

// A stored value as the windows read it: an exact raw value, anything else (or nothing) system.
inline AppearanceMode appearanceModeFromStored(const std::optional<QString>& stored) {
    if (!stored)
        return AppearanceMode::system;
    return fromRaw<AppearanceMode>(*stored).value_or(AppearanceMode::system);
}

} // namespace zv
