#include "stores/SessionStore.h"

#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/BrowserSignIn.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "support/RecordingOpener.h"
#include "support/ServiceFixture.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace zv {

namespace detail_SessionStoreTest {

const QString kService = QStringLiteral("at.qelto.zelvan.zodi");
const QString kCode = QStringLiteral("0123456789abcdef0123456789abcdef");
const QByteArray kHandoffReply =
    R"({"token":"tok-1","expires_at":"2020-01-01T00:00:00Z","user":{"id":7,"organisation_id":3,"email":"a@b.c","display_name":"Ada","role":"member"}})";

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, kService};
    QString defaultsPath = test::makeTempDir() + QStringLiteral("/defaults.plist");
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(defaultsPath);
    test::RecordingOpener browser;
    QList<QUrl>& opened = browser.opened;
    bool& openSucceeds = browser.succeeds;
    QStringList notifications;
    std::vector<NotificationCenter::Token> tokens;
    std::optional<QString> telemetryUser;

    void SetUp() override {
        for (const QString& name : {kAuthDidClear, kAuthDidEstablish})
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this, name](const QVariantMap& info) {
                    notifications << name.section(QLatin1Char('.'), -1) + QLatin1Char(':') +
                                         info.value(QStringLiteral("reason")).toString();
                }));
    }
    void TearDown() override {
        for (auto t : tokens)
            NotificationCenter::defaultCenter().removeObserver(t);
    }

    QString webBase = QStringLiteral("https://web.example");

    std::unique_ptr<SessionStore> makeStore() {
        SessionStore::Dependencies deps;
        deps.keychain = &keys;
        deps.defaults = defaults.get();
        deps.client = &client;
        deps.webBaseURL = webBase;
        deps.deviceLabel = QStringLiteral("Testrechner");
        auto store = std::make_unique<SessionStore>(deps, browser);
        QObject::connect(store.get(), &SessionStore::sessionUserPublished,
                         [this](const std::optional<QString>& id) { telemetryUser = id; });
        store->restore();
        test::scheduler().settle();
        return store;
    }
    std::optional<KeychainStore::Credential> storedCredential() {
        return test::awaitCall<std::optional<KeychainStore::Credential>>(
            [&](auto done) { keys.loadCredential(done); });
    }
    std::optional<QString> storedVerifier() {
        return test::awaitCall<std::optional<QString>>([&](auto done) { keys.loadPendingVerifier(done); });
    }

    void signIn(SessionStore& store, const QByteArray& reply = kHandoffReply) {
        server.on("auth/handoff", test::HttpReply::json(200, reply));
        store.startBrowserLogin(false);
        test::scheduler().settle();
        const QString state = QUrlQuery(opened.last()).queryItemValue(QStringLiteral("state"));
        store.redeemHandoff(kCode, state);
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !store.isRedeeming(); }));
    }
};

} // namespace detail_SessionStoreTest

using SessionStoreTest = detail_SessionStoreTest::Fixture;
using detail_SessionStoreTest::kCode;
using detail_SessionStoreTest::kHandoffReply;
using detail_SessionStoreTest::kService;

TEST_F(SessionStoreTest, BrowserSignInRedeemsAndPersists) {
    auto store = makeStore();
    server.on("auth/handoff", test::HttpReply::json(200, kHandoffReply));
    store->startBrowserLogin(true);
    test::scheduler().settle();
    ASSERT_EQ(opened.size(), 1);
    const QUrl page = opened.last();
    EXPECT_EQ(page.toString(QUrl::RemoveQuery), QStringLiteral("https://web.example/register.php"));
    const QUrlQuery query(page);
    const QString state = query.queryItemValue(QStringLiteral("state"));
    const auto verifier = storedVerifier();
    ASSERT_TRUE(verifier);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("code_challenge")), codeChallenge(*verifier));
    EXPECT_EQ(defaults->stringValue(SessionStore::kPendingStateKey), state);

    const QUrl callback(QStringLiteral("zelvantone://auth?code=%1&state=%2").arg(kCode, state));
    ASSERT_TRUE(store->handleOpenURL(callback));
    EXPECT_TRUE(store->isRedeeming());
    store->startBrowserLogin(false); // ignored while redeeming
    test::scheduler().settle();
    EXPECT_EQ(opened.size(), 1);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !store->isRedeeming(); }));

    const test::HttpRequest request = server.lastRequest();
    EXPECT_FALSE(request.header("Authorization"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body[QStringLiteral("code")], kCode);
    EXPECT_EQ(body[QStringLiteral("code_verifier")], *verifier);
    EXPECT_EQ(body[QStringLiteral("device_label")], QStringLiteral("Testrechner"));

    ASSERT_TRUE(store->session());
    EXPECT_EQ(store->session()->token, QStringLiteral("tok-1"));
    EXPECT_EQ(storedCredential(), (KeychainStore::Credential{QStringLiteral("tok-1"), 7}));
    EXPECT_FALSE(storedVerifier());
    EXPECT_FALSE(defaults->contains(SessionStore::kPendingStateKey));
    EXPECT_EQ(telemetryUser, QStringLiteral("7"));
    EXPECT_EQ(notifications, QStringList{QStringLiteral("authDidEstablish:")});

    store->handleOpenURL(callback);
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Session"),
                                      QStringLiteral("Handoff ignoriert – bereits angemeldet.")));
    bool shown = false;
    QObject::connect(store.get(), &SessionStore::mainWindowRequested, [&] { shown = true; });
    store->handleOpenURL(QUrl(QStringLiteral("zelvantone://login")));
    EXPECT_FALSE(shown);

    // A restart restores the session, even with an expiry in the past.
    auto restarted = makeStore();
    ASSERT_TRUE(restarted->session());
    EXPECT_EQ(restarted->session()->expiresAt, QStringLiteral("2020-01-01T00:00:00Z"));
    EXPECT_EQ(restarted->session()->profile.displayName, QStringLiteral("Ada"));
}

TEST_F(SessionStoreTest, RedeemFailuresKeepTheAttempt) {
    auto store = makeStore();
    store->startBrowserLogin(false);
    test::scheduler().settle();
    const QString state = QUrlQuery(opened.last()).queryItemValue(QStringLiteral("state"));
    const QString notTaken =
        QStringLiteral("Anmeldung konnte nicht übernommen werden. Bitte erneut versuchen.");

    store->redeemHandoff(kCode, state.toUpper());
    EXPECT_EQ(store->authErrorText(), notTaken);
    store->redeemHandoff(kCode, std::nullopt);
    EXPECT_TRUE(
        test::logs().contains(QStringLiteral("Session"), QStringLiteral("state stimmt nicht überein")));

    server.on("auth/handoff", test::HttpReply::json(401, R"({"success":false,"error":"invalid_code"})"));
    store->redeemHandoff(kCode, state);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !store->isRedeeming(); }));
    EXPECT_EQ(store->authErrorText(), QStringLiteral("Der Anmelde-Link ist ungültig."));
    EXPECT_TRUE(storedVerifier());

    keychain.failUpdates = KeychainStatus::Failure;
    keychain.failAdds = KeychainStatus::Failure;
    server.on("auth/handoff", test::HttpReply::json(200, kHandoffReply));
    store->redeemHandoff(kCode, state);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !store->isRedeeming(); }));
    EXPECT_EQ(store->authErrorText(),
              QStringLiteral("Anmeldung konnte nicht gesichert werden. Bitte erneut versuchen."));
    EXPECT_FALSE(store->session());
    EXPECT_TRUE(
        test::logs().contains(QStringLiteral("Session"), QStringLiteral("Lizenz-Credential fehlgeschlagen")));

    keychain.failUpdates.reset();
    keychain.failAdds.reset();
    store->redeemHandoff(kCode, state); // the same callback works once the store can be written
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !store->isRedeeming(); }));
    EXPECT_TRUE(store->session());
    EXPECT_EQ(store->authErrorText(), QString());

    defaults->setString(SessionStore::kPendingStateKey, state);
    store->clearSession(AuthClearReason::LoggedOut);
    store->redeemHandoff(kCode, state);
    test::scheduler().settle();
    EXPECT_FALSE(store->isRedeeming());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Session"),
                                      QStringLiteral("kein PKCE-Verifier im Schlüsselbund")));
}

TEST_F(SessionStoreTest, StartFailsVisiblyWhenNothingCanBeOpened) {
    const QString notPrepared =
        QStringLiteral("Anmeldung konnte nicht vorbereitet werden. Bitte erneut versuchen.");
    auto store = makeStore();
    keychain.failAdds = KeychainStatus::Failure;
    store->startBrowserLogin(false);
    test::scheduler().settle();
    EXPECT_EQ(store->authErrorText(), notPrepared);
    EXPECT_TRUE(opened.isEmpty());
    keychain.failAdds.reset();

    openSucceeds = false;
    store->startBrowserLogin(false);
    test::scheduler().settle();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(store->authErrorText(), notPrepared);

    // The page is never opened over plain http to another machine.
    openSucceeds = true;
    webBase = QStringLiteral("http://web.example");
    auto insecure = makeStore();
    insecure->startBrowserLogin(false);
    test::scheduler().settle();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(insecure->authErrorText(), notPrepared);
}

TEST_F(SessionStoreTest, RestoreAndOrphanRules) {
    // A credential whose user differs from the stored profile is removed at start.
    keychain.put(kService, KeychainStore::kCredentialAccount,
                 KeychainStore::encodeCredential({QStringLiteral("old"), 99}));
    defaults->set(
        SessionStore::kProfileKey,
        encodeUserProfile({7, 3, QStringLiteral("a@b.c"), QStringLiteral("Ada"), QStringLiteral("member")}));
    defaults->setString(SessionStore::kExpiresAtKey, QStringLiteral("x"));
    auto store = makeStore();
    EXPECT_FALSE(store->session());
    EXPECT_FALSE(storedCredential());
    EXPECT_FALSE(defaults->contains(SessionStore::kProfileKey));
    EXPECT_FALSE(defaults->contains(SessionStore::kExpiresAtKey));

    // A reply without expiry removes an older one.
    defaults->setString(SessionStore::kExpiresAtKey, QStringLiteral("old"));
    signIn(*store,
           R"({"token":"t2","user":{"id":7,"organisation_id":3,"email":"a","display_name":"b","role":"c"}})");
    ASSERT_TRUE(store->session());
    EXPECT_EQ(store->session()->expiresAt, std::nullopt);
    EXPECT_FALSE(defaults->contains(SessionStore::kExpiresAtKey));

    int changes = 0;
    QObject::connect(store.get(), &SessionStore::sessionChanged, [&] { ++changes; });
    const auto before = store->session();
    store->updateProfile(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(changes, 0);
    store->updateProfile(QStringLiteral("a"), QStringLiteral("Neu"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(SessionStore::sameSessionToken(before, store->session()));
    EXPECT_EQ(makeStore()->session()->profile.displayName, QStringLiteral("Neu"));
}

TEST_F(SessionStoreTest, UnauthorizedRuleAndClearProtocol) {
    auto store = makeStore();
    signIn(*store);
    notifications.clear();
    store->handleUnauthorized(QStringLiteral("older-token"));
    EXPECT_TRUE(store->session());
    EXPECT_TRUE(test::logs().contains(QStringLiteral("Session"),
                                      QStringLiteral("401 eines veralteten Tokens ignoriert")));

    std::optional<AuthClearReason> seenDuringClear;
    QObject::connect(store.get(), &SessionStore::sessionChanged,
                     [&] { seenDuringClear = store->teardownReason(); });
    store->handleUnauthorized(std::nullopt);
    EXPECT_FALSE(store->session());
    EXPECT_EQ(seenDuringClear, AuthClearReason::SessionExpired);
    EXPECT_EQ(store->teardownReason(), std::nullopt);
    EXPECT_EQ(notifications, QStringList{QStringLiteral("authDidClear:sessionExpired")});
    EXPECT_FALSE(storedCredential());
    EXPECT_EQ(telemetryUser, std::nullopt);
}

TEST_F(SessionStoreTest, SignOutWorksOffline) {
    auto store = makeStore();
    signIn(*store);
    notifications.clear();
    server.on("auth/logout", test::HttpReply::held());
    const int before = int(server.requests().size());
    store->signOut();
    EXPECT_FALSE(store->session());
    EXPECT_EQ(notifications, QStringList{QStringLiteral("authDidClear:loggedOut")});
    ASSERT_TRUE(server.waitForRequests(before + 1));
    EXPECT_EQ(server.lastRequest().route(), "auth/logout");
    EXPECT_EQ(server.lastRequest().header("Authorization"), QByteArray("Bearer tok-1"));
    const int answered = client.completedCalls();
    test::scheduler().advance(std::chrono::seconds(61)); // the logout times out; nothing visible happens
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return client.completedCalls() > answered; }));
    test::scheduler().settle();
    EXPECT_FALSE(store->session());
    EXPECT_EQ(notifications.size(), 1);
}

TEST_F(SessionStoreTest, DeletionMarkerRules) {
    namespace S = AccountDeletionSignal;
    const double now = std::chrono::duration<double>(test::scheduler().wallNow().time_since_epoch()).count();
    auto marker = [&](std::optional<double> age, qint64 account = 7) {
        if (age)
            defaults->set(kLocalDeletionMarkerKey, QVariantMap{{QStringLiteral("account"), QVariant(account)},
                                                               {QStringLiteral("at"), QVariant(now - *age)}});
        else
            defaults->set(kLocalDeletionMarkerKey, QVariant(account));
    };
    auto store = makeStore();

    // Launch without a session: the clear runs with the marker's account.
    marker(10);
    std::optional<qint64> deletedDuringClear;
    QObject::connect(store.get(), &SessionStore::sessionChanged,
                     [&] { deletedDuringClear = store->deletedAccountID(); });
    EXPECT_TRUE(store->completeAccountDeletion(S::Launch{}, std::nullopt));
    EXPECT_EQ(deletedDuringClear, 7);
    EXPECT_EQ(notifications.last(), QStringLiteral("authDidClear:accountDeleted"));
    EXPECT_FALSE(readLocalDeletionMarker(*defaults));
    EXPECT_EQ(store->deletedAccountID(), std::nullopt);

    signIn(*store);
    marker(10);
    EXPECT_FALSE(store->completeAccountDeletion(S::Launch{}, std::nullopt)); // same account: stays
    EXPECT_TRUE(readLocalDeletionMarker(*defaults));
    EXPECT_FALSE(store->completeAccountDeletion(S::AccountReachable{false}, 7)); // 10 s old: stays
    EXPECT_TRUE(readLocalDeletionMarker(*defaults));
    marker(-10); // written in the future
    store->completeAccountDeletion(S::AccountReachable{false}, 7);
    EXPECT_FALSE(readLocalDeletionMarker(*defaults));
    marker(std::nullopt); // bare integer: no time, so a conclusive refresh removes it
    EXPECT_EQ(readLocalDeletionMarker(*defaults), (LocalDeletionMarker{7, std::nullopt}));
    store->completeAccountDeletion(S::AccountReachable{true}, 7);
    EXPECT_TRUE(readLocalDeletionMarker(*defaults));
    store->completeAccountDeletion(S::AccountReachable{false}, 7);
    EXPECT_FALSE(readLocalDeletionMarker(*defaults));

    marker(200, 8);
    store->completeAccountDeletion(S::SessionChanged{true}, 7);
    EXPECT_FALSE(readLocalDeletionMarker(*defaults));
    marker(5);
    store->completeAccountDeletion(S::SessionChanged{true}, 7);
    EXPECT_TRUE(readLocalDeletionMarker(*defaults));
    EXPECT_FALSE(store->completeAccountDeletion(S::DeletionResponse{true}, 7));
    EXPECT_FALSE(readLocalDeletionMarker(*defaults));
    EXPECT_TRUE(store->session());

    // A 401 while a deletion is still under way is an ordinary expiry and keeps the marker.
    marker(5);
    store->deletionRequestsInFlight = 1;
    store->handleUnauthorized(QStringLiteral("tok-1"));
    EXPECT_EQ(notifications.last(), QStringLiteral("authDidClear:sessionExpired"));
    EXPECT_TRUE(readLocalDeletionMarker(*defaults));
    store->deletionRequestsInFlight = 0;

    // A later 401 for a session of that account completes the deletion.
    signIn(*store);
    store->handleUnauthorized(std::nullopt);
    EXPECT_EQ(notifications.last(), QStringLiteral("authDidClear:accountDeleted"));
    EXPECT_FALSE(readLocalDeletionMarker(*defaults));

    defaults->set(kLocalDeletionMarkerKey, QVariantMap{{QStringLiteral("account"), QStringLiteral("7")}});
    EXPECT_FALSE(readLocalDeletionMarker(*defaults));
    EXPECT_FALSE(store->completeAccountDeletion(S::Launch{}, std::nullopt));
}

// The launch's evidence waits for the keychain, which may wait for the user to unlock it: a
// session of the marked account that comes back keeps the marker, and only a launch that finds no
// session wipes.
TEST_F(SessionStoreTest, TheLaunchIsWeighedOnceTheKeychainHasAnswered) {
    namespace S = AccountDeletionSignal;
    writeLocalDeletionMarker(*defaults, 7);
    keychain.put(kService, KeychainStore::kCredentialAccount,
                 KeychainStore::encodeCredential({QStringLiteral("tok-7"), 7}));
    defaults->set(
        SessionStore::kProfileKey,
        encodeUserProfile({7, 3, QStringLiteral("a@b.c"), QStringLiteral("Ada"), QStringLiteral("member")}));
    keychain.holdReads = true;
    auto store = makeStore();
    EXPECT_FALSE(store->completeAccountDeletion(S::Launch{}, std::nullopt));
    test::scheduler().settle();
    EXPECT_TRUE(notifications.isEmpty()) << "nothing is wiped while the keychain waits";
    EXPECT_TRUE(readLocalDeletionMarker(*defaults));

    keychain.releaseReads();
    test::scheduler().settle();
    ASSERT_TRUE(store->session());
    EXPECT_EQ(store->session()->profile.id, 7);
    EXPECT_TRUE(readLocalDeletionMarker(*defaults)) << "a later 401 or refresh decides";
    EXPECT_FALSE(notifications.contains(QStringLiteral("authDidClear:accountDeleted")));

    // No session comes back: the deletion completes once the keychain has answered.
    store.reset();
    keys.remove(KeychainStore::kCredentialAccount);
    test::scheduler().settle();
    keychain.holdReads = true;
    store = makeStore();
    store->completeAccountDeletion(S::Launch{}, std::nullopt);
    test::scheduler().settle();
    EXPECT_TRUE(readLocalDeletionMarker(*defaults));
    keychain.releaseReads();
    test::scheduler().settle();
    EXPECT_EQ(notifications.last(), QStringLiteral("authDidClear:accountDeleted"));
    EXPECT_FALSE(readLocalDeletionMarker(*defaults));
}

} // namespace zv
