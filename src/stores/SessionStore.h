#pragma once
// The single owner of the signed-in session: publishes it, keeps it across launches (credential
// in the keychain, profile and expiry in the defaults), runs the browser sign-in, applies the 401
// rule, signs out without waiting for the service, and ends every session through one clear that
// the other stores listen to. Main thread only.

#include "diagnostics/StoredSessionToken.h"
#include "foundation/ExternalOpener.h"
#include "models/Session.h"
#include "networking/KeychainStore.h"
#include "stores/AccountSession.h"
#include "stores/AuthEvents.h"
#include "stores/LocalDeletionMarker.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace zv {

class APIClient;
class UserDefaults;
struct AuthResponse;

class SessionStore : public QObject, public AccountSession, public StoredSessionToken {
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY sessionChanged)
    Q_PROPERTY(bool isRedeeming READ isRedeeming NOTIFY isRedeemingChanged)
    Q_PROPERTY(QString authError READ authErrorText NOTIFY authErrorChanged)
    // The credential store waits for the user to unlock it (the desktop's keyring dialog).
    Q_PROPERTY(bool waitsForKeychain READ waitsForKeychain NOTIFY waitsForKeychainChanged)
public:
    struct Dependencies {
        KeychainStore* keychain = nullptr;
        UserDefaults* defaults = nullptr;
        APIClient* client = nullptr;
        // The web site's base address ("https://host", no trailing slash).
        QString webBaseURL;
        // "/en/" or "/" for the language this run's interface speaks.
        QString webPathPrefix = QStringLiteral("/");
        // How the service names this device; the host name when absent.
        std::optional<QString> deviceLabel;
    };

    // `browser` opens the sign-in page and outlives the store.
    SessionStore(Dependencies deps, ExternalOpener& browser);
    ~SessionStore() override;

    // Reads the stored session (credential from the keychain, profile from the defaults) and
    // publishes it; a credential without its profile is removed. A launch signal of the account
    // deletion that came in meanwhile is weighed then. `done` runs afterwards, on the main queue.
    // Called once at start-up.
    void restore(std::function<void()> done = {});

    const std::optional<Session>& session() const { return session_; }
    bool isSignedIn() const { return session_.has_value(); }
    bool isRedeeming() const { return isRedeeming_; }
    QString authErrorText() const { return authError_.value_or(QString()); }
    // The credential store has started keeping secrets in memory only (at start or later, when a
    // write finds it unusable): logs the warning once.
    void credentialsWentMemoryOnly();
    bool waitsForKeychain() const { return waitsForKeychain_; }
    void setWaitsForKeychain(bool waits);

    int deletionRequestsInFlight = 0;
    const std::optional<qint64>& deletedAccountID() const { return deletedAccountID_; }
    const std::optional<AuthClearReason>& teardownReason() const { return teardownReason_; }

    // Stores the sign-in (credential first; nothing is published when the keychain refuses it)
    // and publishes it; `done` tells whether it was stored.
    void persistSession(const AuthResponse& reply, std::function<void(bool)> done = {});
    void updateProfile(const QString& email, const QString& displayName) override;
    void handleUnauthorized(const std::optional<QString>& token) override;
    void signOut();
    void clearSession(AuthClearReason reason);
    static bool sameSessionToken(const std::optional<Session>& a, const std::optional<Session>& b);

    void startBrowserLogin(bool registration);
    void redeemHandoff(const QString& code, const std::optional<QString>& state);
    // What the application does with a URL it was asked to open; false when it is no sign-in
    // callback. The login callback while signed out asks for the main window (mainWindowRequested).
    bool handleOpenURL(const QUrl& url);

    bool completeAccountDeletion(const AccountDeletionSignal::Value& signal,
                                 std::optional<qint64> userID) override;

    // The account store's view of this session.
    std::optional<Session> accountSession() const override { return session_; }
    int accountDeletionsInFlight() const override { return deletionRequestsInFlight; }
    void adjustAccountDeletionsInFlight(int delta) override { deletionRequestsInFlight += delta; }
    // The telemetry's view of this session.
    std::optional<QString> storedSessionToken() const override {
        return session_ ? std::optional(session_->token) : std::nullopt;
    }

    static inline const QString kProfileKey = QStringLiteral("session.profile");
    static inline const QString kExpiresAtKey = QStringLiteral("session.expiresAt");
    static inline const QString kPendingStateKey = QStringLiteral("auth.pendingState");

Q_SIGNALS:
    void sessionChanged();
    void isRedeemingChanged();
    void authErrorChanged();
    void waitsForKeychainChanged();
    // A sign-in callback wants the main window shown, where the user signs in.
    void mainWindowRequested();
    // After every change of the session: the profile id as decimal text, or nothing.
    void sessionUserPublished(const std::optional<QString>& userID);

private:
    void publish(std::optional<Session> session);
    void setAuthError(std::optional<QString> error);
    void setRedeeming(bool redeeming);
    std::optional<Session> storedSession(const std::optional<KeychainStore::Credential>& credential) const;
    void purgeOrphanedCredential(const std::optional<KeychainStore::Credential>& credential);
    void wipeStoredSession();
    bool completeDeletion(std::optional<qint64> userID, const std::optional<LocalDeletionMarker>& marker);

    Dependencies deps_;
    ExternalOpener& browser_;
    std::optional<Session> session_;
    bool isRedeeming_ = false;
    // The stored session is being read; a launch signal meanwhile waits for its end.
    bool restoring_ = false;
    bool launchWaitsForRestore_ = false;
    bool waitsForKeychain_ = false;
    std::optional<QString> authError_;
    std::optional<qint64> deletedAccountID_;
    std::optional<AuthClearReason> teardownReason_;
    bool memoryOnlyWarned_ = false;
};

} // namespace zv
