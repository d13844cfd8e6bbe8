#pragma once
// The freedesktop Secret Service (through QtKeychain) as the credential store. QtKeychain's
// plain-file fallback stays off: without a secure store the backend reports Unavailable. Each
// call runs as a QtKeychain job on the main thread.
//
// A Secret Service whose default collection is locked or missing cannot take a write without
// the user: with a prompter on the desktop the write waits for an unlock or a new keyring's
// password, without one it fails at once. Either way the store counts as unavailable for the
// run: a failed write is answered Unavailable when the default collection turns out missing or
// locked, and any call still unanswered after kTimeout is answered Unavailable (its late result
// is dropped), so the caller goes on with its secrets in memory.

#include "base/Clock.h"
#include "platform/keychain/Keychain.h"

namespace zv {

class QtKeychainBackend final : public Keychain {
public:
    // D-Bus's own default reply time-out; long enough to type a password into an unlock prompt.
    static constexpr Duration kTimeout = std::chrono::seconds(25);

    void find(const QString& service, const QString& account, DataDone done) override;
    void update(const QString& service, const QString& account, const QByteArray& data,
                StatusDone done) override;
    void add(const QString& service, const QString& account, const QByteArray& data,
             StatusDone done) override;
    void remove(const QString& service, const QString& account, StatusDone done) override;
};

} // namespace zv
