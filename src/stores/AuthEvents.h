#pragma once
// Why a session ended, and the two in-app broadcasts around sign-in and sign-out.

#include <QString>

#include <optional>

namespace zv {

enum class AuthClearReason { LoggedOut, SessionExpired, AccountDeleted };

inline QString toRaw(AuthClearReason reason) {
    switch (reason) {
    case AuthClearReason::LoggedOut:
        return QStringLiteral("loggedOut");
    case AuthClearReason::SessionExpired:
        return QStringLiteral("sessionExpired");
    case AuthClearReason::AccountDeleted:
        return QStringLiteral("accountDeleted");
    }
    return {};
}

// Posted after a sign-in has been stored and published; no user info.
inline const QString kAuthDidEstablish = QStringLiteral("at.qelto.zelvan.zodi.authDidEstablish");
// Posted after every clear, once the session is absent; user info "reason" = toRaw(reason).
inline const QString kAuthDidClear = QStringLiteral("at.qelto.zelvan.zodi.authDidClear");

} // namespace zv
