#pragma once
// The freedesktop Secret Service (through QtKeychain) as the credential store. QtKeychain's
// plain-file fallback stays off: without a secure store the backend reports Unavailable. Each
// call runs as a QtKeychain job on the main thread; a job that has not finished after kTimeout
// is answered with Failure and its late result is dropped.

#include "base/Clock.h"
#include "platform/keychain/Keychain.h"

namespace zv {

class QtKeychainBackend final : public Keychain {
public:
    // D-Bus's own default reply time-out.
    static constexpr Duration kTimeout = std::chrono::seconds(25);

    void find(const QString& service, const QString& account, DataDone done) override;
    void update(const QString& service, const QString& account, const QByteArray& data,
                StatusDone done) override;
    void add(const QString& service, const QString& account, const QByteArray& data,
             StatusDone done) override;
    void remove(const QString& service, const QString& account, StatusDone done) override;
};

} // namespace zv
