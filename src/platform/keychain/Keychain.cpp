#include "platform/keychain/Keychain.h"

#include "foundation/MainQueue.h"
#include "platform/keychain/qt/QtKeychainBackend.h"
#include "platform/keychain/sim/SimKeychain.h"

#include <QHash>

namespace zv {

namespace detail_Keychain {
QString itemKey(const QString& service, const QString& account) {
    return service + QChar(0) + account;
}

// Completions always run later on the main queue, never inside the call.
template <class R> void deliver(std::function<void(R)> done, R result) {
    MainQueue::instance().post([done = std::move(done), result = std::move(result)]() mutable {
        if (done)
            done(std::move(result));
    });
}

bool isUnavailable(const KeychainStatus& status) {
    return status == KeychainStatus::Unavailable;
}
bool isUnavailable(const KeychainData& data) {
    return !data && data.error() == KeychainStatus::Unavailable;
}
} // namespace detail_Keychain

KeychainData MemoryKeychain::findNow(const QString& service, const QString& account) {
    auto it = items_.constFind(detail_Keychain::itemKey(service, account));
    if (it == items_.constEnd())
        return std::unexpected(KeychainStatus::ItemNotFound);
    return it.value();
}

KeychainStatus MemoryKeychain::updateNow(const QString& service, const QString& account,
                                         const QByteArray& data) {
    auto it = items_.find(detail_Keychain::itemKey(service, account));
    if (it == items_.end())
        return KeychainStatus::ItemNotFound;
    it.value() = data;
    return KeychainStatus::Success;
}

KeychainStatus MemoryKeychain::addNow(const QString& service, const QString& account,
                                      const QByteArray& data) {
    const QString key = detail_Keychain::itemKey(service, account);
    if (items_.contains(key))
        return KeychainStatus::Failure; // duplicate item
    items_.insert(key, data);
    return KeychainStatus::Success;
}

KeychainStatus MemoryKeychain::removeNow(const QString& service, const QString& account) {
    return items_.remove(detail_Keychain::itemKey(service, account)) ? KeychainStatus::Success
                                                                     : KeychainStatus::ItemNotFound;
}

void MemoryKeychain::find(const QString& service, const QString& account, DataDone done) {
    detail_Keychain::deliver(std::move(done), findNow(service, account));
}
void MemoryKeychain::update(const QString& service, const QString& account, const QByteArray& data,
                            StatusDone done) {
    detail_Keychain::deliver(std::move(done), updateNow(service, account, data));
}
void MemoryKeychain::add(const QString& service, const QString& account, const QByteArray& data,
                         StatusDone done) {
    detail_Keychain::deliver(std::move(done), addNow(service, account, data));
}
void MemoryKeychain::remove(const QString& service, const QString& account, StatusDone done) {
    detail_Keychain::deliver(std::move(done), removeNow(service, account));
}

void UnavailableKeychain::find(const QString&, const QString&, DataDone done) {
    detail_Keychain::deliver(std::move(done), KeychainData(std::unexpected(KeychainStatus::Unavailable)));
}
void UnavailableKeychain::update(const QString&, const QString&, const QByteArray&, StatusDone done) {
    detail_Keychain::deliver(std::move(done), KeychainStatus::Unavailable);
}
void UnavailableKeychain::add(const QString&, const QString&, const QByteArray&, StatusDone done) {
    detail_Keychain::deliver(std::move(done), KeychainStatus::Unavailable);
}
void UnavailableKeychain::remove(const QString&, const QString&, StatusDone done) {
    detail_Keychain::deliver(std::move(done), KeychainStatus::Unavailable);
}

FallbackKeychain::FallbackKeychain(std::unique_ptr<Keychain> secure) {
    state_->owner = this;
    state_->secure = std::move(secure);
    if (state_->secure)
        connect(state_->secure.get(), &Keychain::waitsForUserChanged, this,
                [this](bool waits) { setWaitsForUser(waits); });
}

template <class R, class Op, class Done> void FallbackKeychain::route(Op op, Done done) {
    if (!state_->secure)
        return op(state_->memory, std::move(done));
    std::weak_ptr<State> weak = state_;
    // Keeps the secure store alive while its own completion runs, even when this call retires it.
    std::shared_ptr<Keychain> secure = state_->secure;
    op(*secure, [weak, op, done = std::move(done), secure](R result) mutable {
        auto state = weak.lock();
        if (!state)
            return;
        if (!detail_Keychain::isUnavailable(result))
            return done(std::move(result));
        if (state->secure == secure) {
            state->secure.reset();
            QObject::disconnect(secure.get(), &Keychain::waitsForUserChanged, state->owner, nullptr);
            Q_EMIT state->owner->memoryOnlyStarted();
        }
        op(state->memory, std::move(done));
    });
}

void FallbackKeychain::find(const QString& service, const QString& account, DataDone done) {
    route<KeychainData>(
        [service, account](Keychain& k, DataDone d) { k.find(service, account, std::move(d)); },
        std::move(done));
}
void FallbackKeychain::update(const QString& service, const QString& account, const QByteArray& data,
                              StatusDone done) {
    route<KeychainStatus>([service, account, data](
                              Keychain& k, StatusDone d) { k.update(service, account, data, std::move(d)); },
                          std::move(done));
}
void FallbackKeychain::add(const QString& service, const QString& account, const QByteArray& data,
                           StatusDone done) {
    route<KeychainStatus>(
        [service, account, data](Keychain& k, StatusDone d) { k.add(service, account, data, std::move(d)); },
        std::move(done));
}
void FallbackKeychain::remove(const QString& service, const QString& account, StatusDone done) {
    route<KeychainStatus>(
        [service, account](Keychain& k, StatusDone d) { k.remove(service, account, std::move(d)); },
        std::move(done));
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
