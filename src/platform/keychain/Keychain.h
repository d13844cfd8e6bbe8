#pragma once
// Generic-password items of the platform's secure credential store, identified by a service and an
// account name. The store may sit behind a daemon (the Secret Service on D-Bus), so every call
// returns at once and reports later: its completion runs on the main queue, exactly once, unless
// the keychain object is destroyed first. No data is ever logged.

#include "platform/PlatformChoice.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace zv {

enum class KeychainStatus {
    Success,
    ItemNotFound,
    Failure,     // the store refused or failed, or did not answer in time
    Unavailable, // no secure store on this machine
};

using KeychainData = std::expected<QByteArray, KeychainStatus>;

class Keychain : public QObject {
    Q_OBJECT
public:
    using DataDone = std::function<void(KeychainData)>;
    using StatusDone = std::function<void(KeychainStatus)>;

    virtual ~Keychain() = default;
    virtual void find(const QString& service, const QString& account, DataDone done) = 0;
    // Replaces the data of an existing item; ItemNotFound when there is none.
    virtual void update(const QString& service, const QString& account, const QByteArray& data,
                        StatusDone done) = 0;
    virtual void add(const QString& service, const QString& account, const QByteArray& data,
                     StatusDone done) = 0;
    virtual void remove(const QString& service, const QString& account, StatusDone done) = 0;

    // Expires with this object: a continuation that calls the keychain again checks it first.
    std::weak_ptr<const int> lifetime() const { return lifetime_; }

    // True while a call waits for the user to answer the store's own prompt (the desktop's dialog
    // that unlocks the keyring). waitsForUserChanged is emitted on the main queue at each change.
    bool waitsForUser() const { return waitsForUser_; }

Q_SIGNALS:
    void waitsForUserChanged(bool waits);

protected:
    void setWaitsForUser(bool waits) {
        if (waits == waitsForUser_)
            return;
        waitsForUser_ = waits;
        Q_EMIT waitsForUserChanged(waits);
    }

private:
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
    bool waitsForUser_ = false;
};

// Items kept in memory for the life of the process. Used where no secure store exists, so that
// a secret never lands in a plain file. Answers are computed at the call and delivered on the
// main queue like any other store's.
class MemoryKeychain : public Keychain {
public:
    void find(const QString& service, const QString& account, DataDone done) override;
    void update(const QString& service, const QString& account, const QByteArray& data,
                StatusDone done) override;
    void add(const QString& service, const QString& account, const QByteArray& data,
             StatusDone done) override;
    void remove(const QString& service, const QString& account, StatusDone done) override;

protected:
    virtual KeychainData findNow(const QString& service, const QString& account);
    virtual KeychainStatus updateNow(const QString& service, const QString& account, const QByteArray& data);
    virtual KeychainStatus addNow(const QString& service, const QString& account, const QByteArray& data);
    virtual KeychainStatus removeNow(const QString& service, const QString& account);

    QHash<QString, QByteArray> items_;
};

// No secure store on this machine: every call answers Unavailable.
class UnavailableKeychain final : public Keychain {
public:
    void find(const QString&, const QString&, DataDone done) override;
    void update(const QString&, const QString&, const QByteArray&, StatusDone done) override;
    void add(const QString&, const QString&, const QByteArray&, StatusDone done) override;
    void remove(const QString&, const QString&, StatusDone done) override;
};

// Uses the secure store while it is there and falls back to memory for the rest of the run once
// it reports that it is unavailable (the call that found out is repeated in memory).
class FallbackKeychain final : public Keychain {
    Q_OBJECT
public:
    explicit FallbackKeychain(std::unique_ptr<Keychain> secure);
    void find(const QString& service, const QString& account, DataDone done) override;
    void update(const QString& service, const QString& account, const QByteArray& data,
                StatusDone done) override;
    void add(const QString& service, const QString& account, const QByteArray& data,
             StatusDone done) override;
    void remove(const QString& service, const QString& account, StatusDone done) override;
    // True once secrets are kept only in memory (the user is told: they are gone after quitting).
    bool isMemoryOnly() const { return !state_->secure; }
    // The secure store in use (null once memory took over).
    const Keychain* secureStore() const { return state_->secure.get(); }

Q_SIGNALS:
    // Once, on the main queue, when secrets start being kept only in memory: at the call that
    // found the secure store unavailable, before that call's own answer.
    void memoryOnlyStarted();

private:
    struct State {
        // The keychain this state belongs to: it lives exactly as long as the state.
        FallbackKeychain* owner = nullptr;
        std::shared_ptr<Keychain> secure;
        MemoryKeychain memory;
    };
    // `op` makes the call on the keychain it is given, with the completion it is given.
    template <class R, class Op, class Done> void route(Op op, Done done);
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Real: the freedesktop Secret Service (memory only once it reports itself unavailable); Sim: the
// in-memory simulation; Unavailable: memory only from the first call.
std::unique_ptr<FallbackKeychain> makeKeychain(PlatformChoice choice);

} // namespace zv
