#include "stores/SessionStore.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/ApiLog.h"
#include "networking/BrowserSignIn.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QSysInfo>

namespace zv {

namespace detail_SessionStore {
QString tr(const char* text) {
    return QCoreApplication::translate("SessionStore", text);
}

// The sign-in page goes only to https (plain http only to this machine, for development).
bool isSafeSignInPage(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    QHostAddress address;
    return url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("localhost") ||
            (address.setAddress(url.host()) && address.isLoopback()));
}
} // namespace detail_SessionStore

SessionStore::SessionStore(Dependencies deps, ExternalOpener& browser)
    : deps_(std::move(deps)), browser_(browser) {}

void SessionStore::restore(std::function<void()> done) {
    QPointer<SessionStore> self(this);
    restoring_ = true;
    deps_.keychain->loadCredential([self, done](std::optional<KeychainStore::Credential> credential) {
        if (self) {
            if (auto restored = self->storedSession(credential))
                self->publish(std::move(restored));
            else
                self->purgeOrphanedCredential(credential);
            self->restoring_ = false;
            // The launch's evidence counts against the session now known.
            if (std::exchange(self->launchWaitsForRestore_, false))
                self->completeAccountDeletion(AccountDeletionSignal::Launch{}, std::nullopt);
        }
        if (done)
            done();
    });
}

SessionStore::~SessionStore() = default;

void SessionStore::credentialsWentMemoryOnly() {
    if (memoryOnlyWarned_)
        return;
    memoryOnlyWarned_ = true;
    qCWarning(lcSession).noquote() << QStringLiteral(
        "Kein sicherer Schlüsselbund verfügbar – Anmeldedaten nur im Arbeitsspeicher.");
}

void SessionStore::setWaitsForKeychain(bool waits) {
    if (waits == waitsForKeychain_)
        return;
    waitsForKeychain_ = waits;
    Q_EMIT waitsForKeychainChanged();
}

std::optional<Session>
SessionStore::storedSession(const std::optional<KeychainStore::Credential>& credential) const {
    if (!credential)
        return std::nullopt;
    const auto bytes = deps_.defaults->dataValue(kProfileKey);
    if (!bytes)
        return std::nullopt;
    const auto profile = decodeUserProfile(*bytes);
    if (!profile || profile->id != credential->userID)
        return std::nullopt;
    return Session{credential->token, deps_.defaults->stringValue(kExpiresAtKey), *profile};
}

void SessionStore::purgeOrphanedCredential(const std::optional<KeychainStore::Credential>& credential) {
    if (!credential)
        return;
    if (const auto bytes = deps_.defaults->dataValue(kProfileKey)) {
        const auto profile = decodeUserProfile(*bytes);
        if (profile && profile->id == credential->userID)
            return;
    }
    deps_.keychain->remove(KeychainStore::kCredentialAccount);
    deps_.defaults->remove(kProfileKey);
    deps_.defaults->remove(kExpiresAtKey);
}

void SessionStore::publish(std::optional<Session> session) {
    session_ = std::move(session);
    Q_EMIT sessionUserPublished(session_ ? std::optional(QString::number(session_->profile.id))
                                         : std::nullopt);
    Q_EMIT sessionChanged();
}

void SessionStore::setAuthError(std::optional<QString> error) {
    if (authError_ == error)
        return;
    authError_ = std::move(error);
    Q_EMIT authErrorChanged();
}

void SessionStore::setRedeeming(bool redeeming) {
    if (isRedeeming_ == redeeming)
        return;
    isRedeeming_ = redeeming;
    Q_EMIT isRedeemingChanged();
}

void SessionStore::persistSession(const AuthResponse& reply, std::function<void(bool)> done) {
    const QByteArray credential = KeychainStore::encodeCredential({reply.token, reply.user.id});
    QPointer<SessionStore> self(this);
    deps_.keychain->save(
        credential, KeychainStore::kCredentialAccount, true, [self, reply, done](bool saved) {
            const bool stored = self && saved;
            if (self && !saved)
                qCWarning(lcSession).noquote() << QStringLiteral(
                    "Keychain-Write für die Lizenz-Credential fehlgeschlagen – Anmeldung nicht gesichert.");
            if (stored) {
                self->deps_.defaults->set(kProfileKey, encodeUserProfile(reply.user));
                if (reply.expiresAt)
                    self->deps_.defaults->setString(kExpiresAtKey, *reply.expiresAt);
                else
                    self->deps_.defaults->remove(kExpiresAtKey);
                self->publish(Session{reply.token, reply.expiresAt, reply.user});
                NotificationCenter::defaultCenter().post(kAuthDidEstablish);
            }
            if (done)
                done(stored);
        });
}

void SessionStore::updateProfile(const QString& email, const QString& displayName) {
    if (!session_)
        return;
    if (session_->profile.email == email && session_->profile.displayName == displayName)
        return;
    Session next = *session_;
    next.profile.email = email;
    next.profile.displayName = displayName;
    deps_.defaults->set(kProfileKey, encodeUserProfile(next.profile));
    publish(std::move(next));
}

void SessionStore::handleUnauthorized(const std::optional<QString>& token) {
    if (!session_)
        return;
    if (token && *token != session_->token) {
        qCInfo(lcSession).noquote() << QStringLiteral(
            "401 eines veralteten Tokens ignoriert – Sitzung bleibt.");
        return;
    }
    qCInfo(lcSession).noquote() << QStringLiteral("401 – Sitzung verworfen.");
    if (!completeAccountDeletion(AccountDeletionSignal::Unauthorized{deletionRequestsInFlight > 0},
                                 session_->profile.id))
        clearSession(AuthClearReason::SessionExpired);
}

void SessionStore::signOut() {
    if (!session_)
        return;
    const QString token = session_->token;
    const qint64 userID = session_->profile.id;
    if (!completeAccountDeletion(AccountDeletionSignal::Unauthorized{deletionRequestsInFlight > 0}, userID))
        clearSession(AuthClearReason::LoggedOut);
    // Only after the local sign-out, so it never waits for the service.
    deps_.client->logout(token, [](std::expected<void, APIError>) {});
}

void SessionStore::wipeStoredSession() {
    deps_.keychain->remove(KeychainStore::kCredentialAccount);
    deps_.defaults->remove(kProfileKey);
    deps_.defaults->remove(kExpiresAtKey);
    publish(std::nullopt);
}

void SessionStore::clearSession(AuthClearReason reason) {
    teardownReason_ = reason;
    wipeStoredSession();
    NotificationCenter::defaultCenter().post(kAuthDidClear, {{QStringLiteral("reason"), toRaw(reason)}});
    teardownReason_.reset();
}

bool SessionStore::sameSessionToken(const std::optional<Session>& a, const std::optional<Session>& b) {
    if (!a || !b)
        return !a && !b;
    return a->token == b->token;
}

void SessionStore::startBrowserLogin(bool registration) {
    using detail_SessionStore::tr;
    if (isRedeeming_)
        return;
    setAuthError(std::nullopt);
    const QString notPrepared = QCoreApplication::translate(
        "SessionStore", "Anmeldung konnte nicht vorbereitet werden. Bitte erneut versuchen.");
    const auto verifier = makeCodeVerifier();
    const auto state = makeAuthState();
    if (!verifier || !state) {
        // Without a secure random source there is no safe attempt to start.
        qCWarning(lcSession).noquote()
            << QStringLiteral("Sicherer Zufall nicht verfügbar – Browser-Anmeldung nicht gestartet.");
        return setAuthError(notPrepared);
    }
    QPointer<SessionStore> self(this);
    deps_.keychain->savePendingVerifier(*verifier, [self, verifier = *verifier, state = *state, registration,
                                                    notPrepared](bool saved) {
        if (!self)
            return;
        if (!saved) {
            qCWarning(lcSession).noquote() << QStringLiteral(
                "Keychain-Write für den PKCE-Verifier fehlgeschlagen – Browser-Anmeldung nicht gestartet.");
            return self->setAuthError(notPrepared);
        }
        const Dependencies& deps = self->deps_;
        deps.defaults->setString(kPendingStateKey, state);
        const QUrl url(signInPageAddress(deps.webBaseURL, deps.webPathPrefix, registration, state,
                                         codeChallenge(verifier)),
                       QUrl::StrictMode);
        if (!detail_SessionStore::isSafeSignInPage(url) || !self->browser_.openExternal(url)) {
            qCWarning(lcSession).noquote() << QStringLiteral("Anmeldeseite konnte nicht geöffnet werden.");
            self->setAuthError(notPrepared);
        }
    });
}

void SessionStore::redeemHandoff(const QString& code, const std::optional<QString>& state) {
    using detail_SessionStore::tr;
    if (isRedeeming_)
        return;
    if (session_) {
        qCInfo(lcSession).noquote() << QStringLiteral("Handoff ignoriert – bereits angemeldet.");
        return;
    }
    const QString notTaken = QCoreApplication::translate(
        "SessionStore", "Anmeldung konnte nicht übernommen werden. Bitte erneut versuchen.");
    const auto stored = deps_.defaults->stringValue(kPendingStateKey);
    if (!stored || !state || *stored != *state) {
        qCInfo(lcSession).noquote() << QStringLiteral("Handoff ignoriert – state stimmt nicht überein.");
        return setAuthError(notTaken);
    }
    // Redeeming from here on: a second callback while the verifier is read is ignored.
    setRedeeming(true);
    QPointer<SessionStore> self(this);
    deps_.keychain->loadPendingVerifier([self, code, notTaken](std::optional<QString> verifier) {
        if (!self)
            return;
        if (!verifier) {
            qCInfo(lcSession).noquote()
                << QStringLiteral("Handoff ignoriert – kein PKCE-Verifier im Schlüsselbund.");
            self->setAuthError(notTaken);
            return self->setRedeeming(false);
        }
        const std::optional<QString> label = self->deps_.deviceLabel.value_or(QSysInfo::machineHostName());
        self->deps_.client->handoff(code, *verifier, label, [self](APIResult<AuthResponse> reply) {
            if (!self)
                return;
            if (!reply) {
                self->setAuthError(reply.error().errorDescription());
                return self->setRedeeming(false);
            }
            self->persistSession(*reply, [self](bool stored) {
                if (!self)
                    return;
                if (stored) {
                    self->deps_.defaults->remove(kPendingStateKey);
                    self->deps_.keychain->remove(KeychainStore::kVerifierAccount);
                    self->setAuthError(std::nullopt);
                } else {
                    self->setAuthError(QCoreApplication::translate(
                        "SessionStore", "Anmeldung konnte nicht gesichert werden. Bitte erneut versuchen."));
                }
                self->setRedeeming(false);
            });
        });
    });
}

bool SessionStore::handleOpenURL(const QUrl& url) {
    const auto callback = AuthCallback::parse(url);
    if (!callback)
        return false;
    if (std::holds_alternative<AuthCallback::Login>(*callback)) {
        if (!session_)
            Q_EMIT mainWindowRequested();
        return true;
    }
    const auto& handoff = std::get<AuthCallback::Handoff>(*callback);
    redeemHandoff(handoff.code, handoff.state);
    return true;
}

bool SessionStore::completeDeletion(std::optional<qint64> userID,
                                    const std::optional<LocalDeletionMarker>& marker) {
    qCInfo(lcSession).noquote() << QStringLiteral(
        "Bestätigte Konto-Löschung – lokale Daten werden bereinigt.");
    deletedAccountID_ = userID ? userID : (marker ? std::optional(marker->account) : std::nullopt);
    clearSession(AuthClearReason::AccountDeleted);
    deletedAccountID_.reset();
    return true;
}

bool SessionStore::completeAccountDeletion(const AccountDeletionSignal::Value& signal,
                                           std::optional<qint64> userID) {
    namespace S = AccountDeletionSignal;
    UserDefaults& defaults = *deps_.defaults;
    const auto marker = readLocalDeletionMarker(defaults);
    // Filled in two steps: GCC 12 cannot see through the conditional form and warns that the
    // value may be read uninitialised.
    std::optional<qint64> sessionUser;
    if (session_)
        sessionUser = session_->profile.id;
    const bool matches = marker && userID && marker->account == *userID;

    if (std::holds_alternative<S::Launch>(signal)) {
        // Until the keychain has answered (it may wait for the user to unlock it), nobody knows
        // whether a session of the marked account comes back: the launch is weighed then.
        if (restoring_) {
            launchWaitsForRestore_ = true;
            return false;
        }
        if (!marker)
            return false;
        if (sessionUser) {
            if (*sessionUser != marker->account)
                removeLocalDeletionMarker(defaults);
            return false;
        }
        completeDeletion(userID, marker);
        removeLocalDeletionMarker(defaults);
        return true;
    }
    if (!userID)
        return false;
    if (const auto* u = std::get_if<S::Unauthorized>(&signal)) {
        if (matches && !u->deletionInFlight && (!sessionUser || *sessionUser == *userID)) {
            completeDeletion(userID, marker);
            removeLocalDeletionMarker(defaults);
            return true;
        }
        return false;
    }
    if (const auto* r = std::get_if<S::AccountReachable>(&signal)) {
        if (matches && !r->inconclusive && sessionUser == userID) {
            const double now =
                std::chrono::duration<double>(Scheduler::current().wallNow().time_since_epoch()).count();
            const bool stale = !marker->at || (now - *marker->at) >= 180 || (now - *marker->at) < 0;
            if (stale)
                removeLocalDeletionMarker(defaults);
        }
        return false;
    }
    if (const auto* d = std::get_if<S::DeletionResponse>(&signal)) {
        if (!d->failed && ((sessionUser && *sessionUser == *userID) || (!sessionUser && matches))) {
            completeDeletion(userID, marker);
            if (matches)
                removeLocalDeletionMarker(defaults);
            return true;
        }
        if (matches)
            removeLocalDeletionMarker(defaults);
        return false;
    }
    if (const auto* c = std::get_if<S::SessionChanged>(&signal)) {
        if (c->signedIn && marker && marker->account != *userID)
            removeLocalDeletionMarker(defaults);
    }
    return false;
}

} // namespace zv
