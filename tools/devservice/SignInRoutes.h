#pragma once
// The standing browser sign-in of the development service, so that a run against it can sign a
// user in: the sign-in page (login.php and register.php, also under /en/) takes the app's state
// and code challenge, makes a fresh one-time code and sends the browser on to
// zelvantone://auth?code=…&state=…; auth/handoff redeems that code once, with the verifier whose
// challenge the page was given, for a development session. Tests script their own answers ahead.

namespace zv::dev {

class DevService;

inline constexpr const char kDevSessionToken[] = "dev-session-token";
inline constexpr const char kDevUserEmail[] = "dev@localhost";

void installSignInRoutes(DevService& service);

} // namespace zv::dev
