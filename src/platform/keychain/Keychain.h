#pragma once
// Generic-password items of the platform's secure credential store, identified by a service and an
// account name. Operations are synchronous and report a status; no data is ever logged.

#include "platform/PlatformChoice.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <expected>
#include <memory>

namespace zv {

enum class KeychainStatus {
    Success,
    ItemNotFound,
    Failure,     // the store refused or failed
    Unavailable, // no secure store on this machine
};

class Keychain {
public:
    virtual ~Keychain() = default;
    virtual std::expected<QByteArray, KeychainStatus> find(const QString& service,
                                                           const QString& account) = 0;
    // Replaces the data of an existing item; ItemNotFound when there is none.
    virtual KeychainStatus update(const QString& service, const QString& account, const QByteArray& data) = 0;
    virtual KeychainStatus add(const QString& service, const QString& account, const QByteArray& data) = 0;
    virtual KeychainStatus remove(const QString& service, const QString& account) = 0;
};

// Items kept in memory for the life of the process. Used where no secure store exists, so that
// a secret never lands in a plain file.
class MemoryKeychain : public Keychain {
public:
    std::expected<QByteArray, KeychainStatus> find(const QString& service, const QString& account) override;
    KeychainStatus update(const QString& service, const QString& account, const QByteArray& data) override;
    KeychainStatus add(const QString& service, const QString& account, const QByteArray& data) override;
    KeychainStatus remove(const QString& service, const QString& account) override;

protected:
    QHash<QString, QByteArray> items_;
};

// Uses the secure store while it is there and falls back to memory for the rest of the run once
// it reports that it is unavailable.
class FallbackKeychain final : public Keychain {
public:
    explicit FallbackKeychain(std::unique_ptr<Keychain> secure);
    std::expected<QByteArray, KeychainStatus> find(const QString& service, const QString& account) override;
    KeychainStatus update(const QString& service, const QString& account, const QByteArray& data) override;
    KeychainStatus add(const QString& service, const QString& account, const QByteArray& data) override;
    KeychainStatus remove(const QString& service, const QString& account) override;
    // True once secrets are kept only in memory (the user is told: they are gone after quitting).
    bool isMemoryOnly() const { return !secure_; }
    // The secure store in use (null once memory took over).
    const Keychain* secureStore() const { return secure_.get(); }

private:
    template <class F> auto route(F f);
    std::unique_ptr<Keychain> secure_;
    MemoryKeychain memory_;
};

// No secure store on this machine: every call answers Unavailable.
class UnavailableKeychain final : public Keychain {
public:
    std::expected<QByteArray, KeychainStatus> find(const QString&, const QString&) override {
        return std::unexpected(KeychainStatus::Unavailable);
    }
    KeychainStatus update(const QString&, const QString&, const QByteArray&) override {
        return KeychainStatus::Unavailable;
    }
    KeychainStatus add(const QString&, const QString&, const QByteArray&) override {
        return KeychainStatus::Unavailable;
    }
    KeychainStatus remove(const QString&, const QString&) override { return KeychainStatus::Unavailable; }
};

// Real: the freedesktop Secret Service (memory only once it reports itself unavailable); Sim: the
// in-memory simulation; Unavailable: memory only from the first call.
std::unique_ptr<FallbackKeychain> makeKeychain(PlatformChoice choice);

} // namespace zv
