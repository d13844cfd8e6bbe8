#pragma once
// The in-memory credential store for tests, with scripted failures and a keyring that waits for
// its unlock.

#include "platform/keychain/Keychain.h"

#include <optional>
#include <utility>
#include <vector>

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

    // While set, reads wait, as a locked keyring waits for the user to unlock it; releaseReads()
    // answers them, with what the store holds by then.
    bool holdReads = false;
    void releaseReads() {
        holdReads = false;
        auto held = std::exchange(heldReads_, {});
        for (auto& [service, account, done] : held)
            MemoryKeychain::find(service, account, std::move(done));
    }
    void find(const QString& service, const QString& account, DataDone done) override {
        if (holdReads)
            return heldReads_.push_back({service, account, std::move(done)});
        MemoryKeychain::find(service, account, std::move(done));
    }

private:
    struct HeldRead {
        QString service;
        QString account;
        DataDone done;
    };
    std::vector<HeldRead> heldReads_;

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
