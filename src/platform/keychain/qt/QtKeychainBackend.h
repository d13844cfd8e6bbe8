#pragma once
// The freedesktop Secret Service (through QtKeychain) as the credential store. QtKeychain's
// plain-file fallback stays off: without a secure store the backend reports Unavailable. Each
// call runs as a QtKeychain job on the main thread.
//
// A Secret Service whose default collection is locked or missing cannot take a call without the
// user. Before each call the backend opens it through the service's own prompt (an unlock, or a
// new keyring's password): while that prompt waits for the user, `waitsForUser` is true; a prompt
// that is dismissed, or that the service cannot show (no prompter on the desktop), answers the
// call Unavailable at once, and so does one still unanswered after kTimeout. The caller then goes
// on with its secrets in memory. A write that fails all the same is answered
// Unavailable when the default collection turns out missing or locked.

#include "base/Clock.h"
#include "platform/keychain/Keychain.h"

#include <QDBusVariant>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace zv {

// Waits for the Completed signal of one prompt of the Secret Service.
class SecretServicePrompt final : public QObject {
    Q_OBJECT
public:
    explicit SecretServicePrompt(QString path);
    ~SecretServicePrompt() override;
    // Listens for the answer and shows the prompt; false (and nothing finished) when the service
    // cannot be asked.
    bool start();
    // Stops waiting for the answer: finished(false).
    void abandon();

Q_SIGNALS:
    // Once: true when the prompt was answered (not dismissed).
    void finished(bool answered);

private Q_SLOTS:
    void completed(bool dismissed, const QDBusVariant& result);

private:
    void finish(bool answered);
    QString path_;
    bool finished_ = false;
    bool listening_ = false;
};

class QtKeychainBackend final : public Keychain {
    Q_OBJECT
public:
    // D-Bus's own default reply time-out; long enough to type a password into an unlock prompt.
    static constexpr Duration kTimeout = std::chrono::seconds(25);

    QtKeychainBackend();
    ~QtKeychainBackend() override;

    void find(const QString& service, const QString& account, DataDone done) override;
    void update(const QString& service, const QString& account, const QByteArray& data,
                StatusDone done) override;
    void add(const QString& service, const QString& account, const QByteArray& data,
             StatusDone done) override;
    void remove(const QString& service, const QString& account, StatusDone done) override;

private:
    struct Gate;
    // Opens the default collection unless that is under way; defaultCollectionOpened tells how it
    // went. A call waiting for it connects to that signal once.
    void openDefaultCollection();
    std::shared_ptr<Gate> gate_;

Q_SIGNALS:
    // True once the default collection is open (or the service cannot tell), false when the user
    // did not open it.
    void defaultCollectionOpened(bool open);
};

} // namespace zv
