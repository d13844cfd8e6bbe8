#include "platform/keychain/Keychain.h"

#include "platform/keychain/qt/QtKeychainBackend.h"
#include "platform/keychain/sim/SimKeychain.h"

#include <QHash>

namespace zv {

namespace detail_Keychain {
QString itemKey(const QString& service, const QString& account) {
    return service + QChar(0) + account;
}
} // namespace detail_Keychain

std::expected<QByteArray, KeychainStatus> MemoryKeychain::find(const QString& service,
                                                               const QString& account) {
    auto it = items_.constFind(detail_Keychain::itemKey(service, account));
    if (it == items_.constEnd())
        return std::unexpected(KeychainStatus::ItemNotFound);
    return it.value();
}

KeychainStatus MemoryKeychain::update(const QString& service, const QString& account,
                                      const QByteArray& data) {
    auto it = items_.find(detail_Keychain::itemKey(service, account));
    if (it == items_.end())
        return KeychainStatus::ItemNotFound;
    it.value() = data;
    return KeychainStatus::Success;
}

KeychainStatus MemoryKeychain::add(const QString& service, const QString& account, const QByteArray& data) {
    const QString key = detail_Keychain::itemKey(service, account);
    if (items_.contains(key))
        return KeychainStatus::Failure; // duplicate item
    items_.insert(key, data);
    return KeychainStatus::Success;
}

KeychainStatus MemoryKeychain::remove(const QString& service, const QString& account) {
    return items_.remove(detail_Keychain::itemKey(service, account)) ? KeychainStatus::Success
                                                                     : KeychainStatus::ItemNotFound;
}

FallbackKeychain::FallbackKeychain(std::unique_ptr<Keychain> secure) : secure_(std::move(secure)) {}

template <class F> auto FallbackKeychain::route(F f) {
    if (secure_) {
        auto result = f(*secure_);
        bool unavailable;
        if constexpr (std::is_same_v<decltype(result), KeychainStatus>)
            unavailable = result == KeychainStatus::Unavailable;
        else
            unavailable = !result && result.error() == KeychainStatus::Unavailable;
        if (!unavailable)
            return result;
        secure_.reset();
    }
    return f(memory_);
}

std::expected<QByteArray, KeychainStatus> FallbackKeychain::find(const QString& service,
                                                                 const QString& account) {
    return route([&](Keychain& k) { return k.find(service, account); });
}
KeychainStatus FallbackKeychain::update(const QString& service, const QString& account,
                                        const QByteArray& data) {
    return route([&](Keychain& k) { return k.update(service, account, data); });
}
KeychainStatus FallbackKeychain::add(const QString& service, const QString& account, const QByteArray& data) {
    return route([&](Keychain& k) { return k.add(service, account, data); });
}
KeychainStatus FallbackKeychain::remove(const QString& service, const QString& account) {
    return route([&](Keychain& k) { return k.remove(service, account); });
}

std::unique_ptr<FallbackKeychain> makeKeychain(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<FallbackKeychain>(std::make_unique<sim::SimKeychain>());
    case PlatformChoice::Unavailable:
        return std::make_unique<FallbackKeychain>(std::make_unique<UnavailableKeychain>());
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<FallbackKeychain>(std::make_unique<QtKeychainBackend>());
}

} // namespace zv
