#pragma once
// The in-memory credential store for tests, with scripted failures.

#include "platform/keychain/Keychain.h"

#include <optional>

namespace zv::sim {

class SimKeychain final : public MemoryKeychain {
public:
    KeychainStatus update(const QString& service, const QString& account, const QByteArray& data) override {
        ++updates;
        if (failUpdates)
            return *failUpdates;
        return MemoryKeychain::update(service, account, data);
    }
    KeychainStatus add(const QString& service, const QString& account, const QByteArray& data) override {
        if (failAdds)
            return *failAdds;
        return MemoryKeychain::add(service, account, data);
    }
    void put(const QString& service, const QString& account, const QByteArray& data) {
        MemoryKeychain::remove(service, account);
        MemoryKeychain::add(service, account, data);
    }
    bool has(const QString& service, const QString& account) { return find(service, account).has_value(); }

    std::optional<KeychainStatus> failUpdates;
    std::optional<KeychainStatus> failAdds;
    int updates = 0;
};

} // namespace zv::sim
