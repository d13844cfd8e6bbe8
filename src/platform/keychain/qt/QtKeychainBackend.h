#pragma once
// The freedesktop Secret Service (through QtKeychain) as the credential store. QtKeychain's
// plain-file fallback stays off: without a secure store the backend reports Unavailable.

#include "platform/keychain/Keychain.h"

namespace zv {

class QtKeychainBackend final : public Keychain {
public:
    std::expected<QByteArray, KeychainStatus> find(const QString& service, const QString& account) override;
    KeychainStatus update(const QString& service, const QString& account, const QByteArray& data) override;
    KeychainStatus add(const QString& service, const QString& account, const QByteArray& data) override;
    KeychainStatus remove(const QString& service, const QString& account) override;
};

} // namespace zv
