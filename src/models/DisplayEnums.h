#pragma once
// Appearance settings of the floating panels, stored by their raw texts.

#include "models/RawValue.h"

#include <QObject>

#include <array>

namespace zv {

// The enumerations views show: known to the meta-object system (an inline namespace keeps
// them, and lookup of their functions, in zv).
inline namespace displayEnums {
Q_NAMESPACE
enum class NotificationPosition { topRight, bottomCenter };
enum class RecorderStyle { notch, mini };
enum class StatusLabelMode { instant, delayed, hidden };
Q_ENUM_NS(NotificationPosition)
Q_ENUM_NS(RecorderStyle)
Q_ENUM_NS(StatusLabelMode)
} // namespace displayEnums

inline QString toRaw(NotificationPosition v) {
    return v == NotificationPosition::topRight ? QStringLiteral("topRight") : QStringLiteral("bottomCenter");
}
inline QString toRaw(RecorderStyle v) {
    return v == RecorderStyle::notch ? QStringLiteral("notch") : QStringLiteral("mini");
}
inline QString toRaw(StatusLabelMode v) {
    switch (v) {
    case StatusLabelMode::instant:
        return QStringLiteral("instant");
    case StatusLabelMode::delayed:
        return QStringLiteral("delayed");
    case StatusLabelMode::hidden:
        return QStringLiteral("hidden");
    }
    return {};
}

template <> struct RawCases<NotificationPosition> {
    static constexpr std::array all{NotificationPosition::topRight, NotificationPosition::bottomCenter};
};
template <> struct RawCases<RecorderStyle> {
    static constexpr std::array all{RecorderStyle::notch, RecorderStyle::mini};
};
template <> struct RawCases<StatusLabelMode> {
    static constexpr std::array all{StatusLabelMode::instant, StatusLabelMode::delayed,
                                    StatusLabelMode::hidden};
};

} // namespace zv
