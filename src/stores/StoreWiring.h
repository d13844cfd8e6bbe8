#pragma once
// How stores meet peers they do not own. A store declares what it needs of a peer as hooks and
// entry points; these functions connect them for the real peers, once, at start-up. The
// application object calls them (and tests that put the same stores together).

#include "stores/AccountStore.h"

#include <memory>

namespace zv {

class AccountMessageStore;
class LoginItem;
class SessionStore;
class SettingsStore;
class SettingsTelemetry;

// The account messages follow the signed-in user and token, refresh when a usage answer arrives,
// and report a refused token to the session. Any peer may be missing. (New announcements reach
// them through AccountMessageStore::announcementsChanged.)
void connectAccountMessages(AccountMessageStore& messages, SessionStore* session, AccountStore* account);

// Settings telemetry reads the settings (and the login item) through snapshots of the store and
// is told about every change of the settings or of their stored defaults. Starts it. The returned
// object carries the connections and makes the snapshots: destroy it before the telemetry object
// (which it stops).
std::unique_ptr<QObject> connectSettingsTelemetry(SettingsTelemetry& telemetry, SettingsStore& settings,
                                                  const LoginItem& loginItem);

} // namespace zv
