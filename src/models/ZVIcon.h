#pragma once
// The closed set of interface icons. Each case names its single-colour image, "zv-" followed by
// the icon; models store a case and the views draw its image.

#include "models/RawValue.h"

#include <array>

namespace zv {

enum class ZVIcon {
    voice,
    lines,
    book,
    swap,
    translate,
    user,
    gear,
    search,
    copy,
    trash,
    more,
    x,
    globe,
    learn,
    faders,
    window,
    mic,
    shield,
    lock,
    chats,
    help,
    chevronLeft,
    chevronRight,
    chevronDown,
    arrowUpRight,
    arrowRight,
    arrowUp,
    info,
    check,
    logout,
    login,
    plus,
    warn,
    undo,
    refresh,
    document,
    scale,
    briefcase,
    code,
    cursorText,
    mail,
    export_, // "export" is a C++ keyword
    flask,
    bolt,
    pencil,
    play,
    pause,
    stop,
    grid,
    stethoscope,
    textAa,
    bellOff,
    calendar,
    clock,
    returnKey,
    creditCard,
    history,
    volume,
    volumeOff,
    wifiOff,
    rectangleDashed,
    xSquare,
    menuKey,
};

// The image name: "zv-" and the case, a hyphen at each inner capital ("zv-return" for returnKey).
inline QString toRaw(ZVIcon icon) {
    switch (icon) {
    case ZVIcon::voice:
        return QStringLiteral("zv-voice");
    case ZVIcon::lines:
        return QStringLiteral("zv-lines");
    case ZVIcon::book:
        return QStringLiteral("zv-book");
    case ZVIcon::swap:
        return QStringLiteral("zv-swap");
    case ZVIcon::translate:
        return QStringLiteral("zv-translate");
    case ZVIcon::user:
        return QStringLiteral("zv-user");
    case ZVIcon::gear:
        return QStringLiteral("zv-gear");
    case ZVIcon::search:
        return QStringLiteral("zv-search");
    case ZVIcon::copy:
        return QStringLiteral("zv-copy");
    case ZVIcon::trash:
        return QStringLiteral("zv-trash");
    case ZVIcon::more:
        return QStringLiteral("zv-more");
    case ZVIcon::x:
        return QStringLiteral("zv-x");
    case ZVIcon::globe:
        return QStringLiteral("zv-globe");
    case ZVIcon::learn:
        return QStringLiteral("zv-learn");
    case ZVIcon::faders:
        return QStringLiteral("zv-faders");
    case ZVIcon::window:
        return QStringLiteral("zv-window");
    case ZVIcon::mic:
        return QStringLiteral("zv-mic");
    case ZVIcon::shield:
        return QStringLiteral("zv-shield");
    case ZVIcon::lock:
        return QStringLiteral("zv-lock");
    case ZVIcon::chats:
        return QStringLiteral("zv-chats");
    case ZVIcon::help:
        return QStringLiteral("zv-help");
    case ZVIcon::chevronLeft:
        return QStringLiteral("zv-chevron-left");
    case ZVIcon::chevronRight:
        return QStringLiteral("zv-chevron-right");
    case ZVIcon::chevronDown:
        return QStringLiteral("zv-chevron-down");
    case ZVIcon::arrowUpRight:
        return QStringLiteral("zv-arrow-up-right");
    case ZVIcon::arrowRight:
        return QStringLiteral("zv-arrow-right");
    case ZVIcon::arrowUp:
        return QStringLiteral("zv-arrow-up");
    case ZVIcon::info:
        return QStringLiteral("zv-info");
    case ZVIcon::check:
        return QStringLiteral("zv-check");
    case ZVIcon::logout:
        return QStringLiteral("zv-logout");
    case ZVIcon::login:
        return QStringLiteral("zv-login");
    case ZVIcon::plus:
        return QStringLiteral("zv-plus");
    case ZVIcon::warn:
        return QStringLiteral("zv-warn");
    case ZVIcon::undo:
        return QStringLiteral("zv-undo");
    case ZVIcon::refresh:
        return QStringLiteral("zv-refresh");
    case ZVIcon::document:
        return QStringLiteral("zv-document");
    case ZVIcon::scale:
        return QStringLiteral("zv-scale");
    case ZVIcon::briefcase:
        return QStringLiteral("zv-briefcase");
    case ZVIcon::code:
        return QStringLiteral("zv-code");
    case ZVIcon::cursorText:
        return QStringLiteral("zv-cursor-text");
    case ZVIcon::mail:
        return QStringLiteral("zv-mail");
    case ZVIcon::export_:
        return QStringLiteral("zv-export");
    case ZVIcon::flask:
        return QStringLiteral("zv-flask");
    case ZVIcon::bolt:
        return QStringLiteral("zv-bolt");
    case ZVIcon::pencil:
        return QStringLiteral("zv-pencil");
    case ZVIcon::play:
        return QStringLiteral("zv-play");
    case ZVIcon::pause:
        return QStringLiteral("zv-pause");
    case ZVIcon::stop:
        return QStringLiteral("zv-stop");
    case ZVIcon::grid:
        return QStringLiteral("zv-grid");
    case ZVIcon::stethoscope:
        return QStringLiteral("zv-stethoscope");
    case ZVIcon::textAa:
        return QStringLiteral("zv-text-aa");
    case ZVIcon::bellOff:
        return QStringLiteral("zv-bell-off");
    case ZVIcon::calendar:
        return QStringLiteral("zv-calendar");
    case ZVIcon::clock:
        return QStringLiteral("zv-clock");
    case ZVIcon::returnKey:
        return QStringLiteral("zv-return");
    case ZVIcon::creditCard:
        return QStringLiteral("zv-credit-card");
    case ZVIcon::history:
        return QStringLiteral("zv-history");
    case ZVIcon::volume:
        return QStringLiteral("zv-volume");
    case ZVIcon::volumeOff:
        return QStringLiteral("zv-volume-off");
    case ZVIcon::wifiOff:
        return QStringLiteral("zv-wifi-off");
    case ZVIcon::rectangleDashed:
        return QStringLiteral("zv-rectangle-dashed");
    case ZVIcon::xSquare:
        return QStringLiteral("zv-x-square");
    case ZVIcon::menuKey:
        return QStringLiteral("zv-menu-key");
    }
    return {};
}

template <> struct RawCases<ZVIcon> {
    static constexpr std::array all{
        ZVIcon::voice,
        ZVIcon::lines,
        ZVIcon::book,
        ZVIcon::swap,
        ZVIcon::translate,
        ZVIcon::user,
        ZVIcon::gear,
        ZVIcon::search,
        ZVIcon::copy,
        ZVIcon::trash,
        ZVIcon::more,
        ZVIcon::x,
        ZVIcon::globe,
        ZVIcon::learn,
        ZVIcon::faders,
        ZVIcon::window,
        ZVIcon::mic,
        ZVIcon::shield,
        ZVIcon::lock,
        ZVIcon::chats,
        ZVIcon::help,
        ZVIcon::chevronLeft,
        ZVIcon::chevronRight,
        ZVIcon::chevronDown,
        ZVIcon::arrowUpRight,
        ZVIcon::arrowRight,
        ZVIcon::arrowUp,
        ZVIcon::info,
        ZVIcon::check,
        ZVIcon::logout,
        ZVIcon::login,
        ZVIcon::plus,
        ZVIcon::warn,
        ZVIcon::undo,
        ZVIcon::refresh,
        ZVIcon::document,
        ZVIcon::scale,
        ZVIcon::briefcase,
        ZVIcon::code,
        ZVIcon::cursorText,
        ZVIcon::mail,
        ZVIcon::export_,
        ZVIcon::flask,
        ZVIcon::bolt,
        ZVIcon::pencil,
        ZVIcon::play,
        ZVIcon::pause,
        ZVIcon::stop,
        ZVIcon::grid,
        ZVIcon::stethoscope,
        ZVIcon::textAa,
        ZVIcon::bellOff,
        ZVIcon::calendar,
        ZVIcon::clock,
        ZVIcon::returnKey,
        ZVIcon::creditCard,
        ZVIcon::history,
        ZVIcon::volume,
        ZVIcon::volumeOff,
        ZVIcon::wifiOff,
        ZVIcon::rectangleDashed,
        ZVIcon::xSquare,
        ZVIcon::menuKey,
    };
};

} // namespace zv
