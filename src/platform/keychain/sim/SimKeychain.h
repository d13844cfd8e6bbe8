#pragma once
// The in-memory credential store for tests, with scripted failures.

#include "platform/keychain/Keychain.h"

#include <optional>

namespace zv::sim {

class SimKeychain final : public MemoryKeychain {
public:
    void put(const QString& service, const QString& account, const QByteArray& data) {
        MemoryKeychain::removeNow(service, account);
        MemoryKeychain::addNow(service, account, data);
    }
    bool has(const QString& service, const QString& account) { return findNow(service, account).has_value(); }

    std::optional<KeychainStatus> failUpdates;
    std::optional<KeychainStatus> failAdds;
    int updates = 0;

protected:
    KeychainStatus updateNow(const QString& service, const QString& account,
                             const QByteArray& data) override {
        ++updates;
        if (failUpdates)
            return *failUpdates;
        return MemoryKeychain::updateNow(service, account, data);
    }
    KeychainStatus addNow(const QString& service, const QString& account, const QByteArray& data) override {
        if (failAdds)
            return *failAdds;
        return MemoryKeychain::addNow(service, account, data);
    }
};

} // namespace zv::sim
