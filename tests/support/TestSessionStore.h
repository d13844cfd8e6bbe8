#pragma once
// The session store as the tests of other stores need it: built over the test's keychain,
// defaults and client, restored from them, and signed in the way the service answers a sign-in.

#include <QString>

#include <memory>

namespace zv {
class APIClient;
class KeychainStore;
class SessionStore;
class UserDefaults;
} // namespace zv

namespace zv::test {

// No browser is opened, the device label is fixed and no telemetry user is set.
std::unique_ptr<SessionStore> makeTestSessionStore(KeychainStore& keys, UserDefaults& defaults,
                                                   APIClient& client);

// Stores a session for `user` with `token` and waits until it is kept.
void signInTestUser(SessionStore& store, const QString& token = QStringLiteral("tok-1"), qint64 user = 7);

} // namespace zv::test
