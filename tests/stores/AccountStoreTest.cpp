#include "stores/AccountStore.h"

#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/SessionStore.h"
#include "stores/StoreWiring.h"
#include "support/RecordingOpener.h"
#include "support/ServiceFixture.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_AccountStoreTest {

const QByteArray kUsage = R"({"email":"neu@b.c","display_name":"Neu","uplink_codec":"opus","plan":"x"})";

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("svc")};
    UserDefaults defaults{test::makeTempDir() + QStringLiteral("/d.plist")};
    test::RecordingOpener browser;
    std::unique_ptr<SessionStore> session;
    std::unique_ptr<AccountStore> account;
    QList<std::pair<double, bool>> ended;

    void SetUp() override {
        seedSession(QStringLiteral("tok-1"));
        session = std::make_unique<SessionStore>(
            SessionStore::Dependencies{.keychain = &keys, .defaults = &defaults, .client = &client}, browser);
        session->restore();
        test::scheduler().settle();
        account = std::make_unique<AccountStore>(client, defaults);
        QObject::connect(account.get(), &AccountStore::usageRefreshEnded, [this](double start, bool ok) {
            ended.append({start, ok});
        });
        server.on("auth/logout", test::HttpReply::json(200, R"({"success":true})"));
    }
    void seedSession(const QString& token) {
        keychain.put(QStringLiteral("svc"), KeychainStore::kCredentialAccount,
                     KeychainStore::encodeCredential({token, 7}));
        defaults.set(
            SessionStore::kProfileKey,
            encodeUserProfile({7, 1, QStringLiteral("a@b.c"), QStringLiteral("Ada"), QStringLiteral("m")}));
    }
    void signInAgain(const QString& token) {
        session->persistSession(
            {token,
             std::nullopt,
             {7, 1, QStringLiteral("a@b.c"), QStringLiteral("Ada"), QStringLiteral("m")}});
        test::scheduler().settle();
    }
    void attachAndSettle() {
        account->attach(*session);
        test::scheduler().settle();
        ASSERT_TRUE(test::scheduler().pumpUntil([this] { return !account->isLoadingUsage(); }));
    }
    bool refreshAndWait() {
        auto done = std::make_shared<bool>(false);
        account->refreshUsage([done] { *done = true; });
        return test::scheduler().pumpUntil([done] { return *done; });
    }
};

} // namespace detail_AccountStoreTest

using AccountStoreTest = detail_AccountStoreTest::Fixture;
using detail_AccountStoreTest::kUsage;

TEST_F(AccountStoreTest, RefreshesAreSharedAndUpdateTheProfile) {
    server.on("usage", test::HttpReply::heldUntilReleased(200, kUsage, QStringLiteral("usage")));
    account->attach(*session);
    test::scheduler().settle();
    int done = 0;
    for (int i = 0; i < 3; ++i)
        account->refreshUsage([&] { ++done; });
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(account->isLoadingUsage());
    EXPECT_TRUE(account->usageRequestStartedAt());
    server.release(QStringLiteral("usage"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return done == 3; }));
    EXPECT_EQ(server.count("usage"), 1);
    EXPECT_EQ(server.lastRequest().header("Authorization"), QByteArray("Bearer tok-1"));
    ASSERT_TRUE(account->usage());
    EXPECT_TRUE(account->usesOpusUplink());
    EXPECT_FALSE(account->isLoadingUsage());
    EXPECT_FALSE(account->usageRequestStartedAt());
    EXPECT_EQ(session->session()->profile.displayName, QStringLiteral("Neu"));
    EXPECT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended[0].second);
}

TEST_F(AccountStoreTest, UplinkCodecAndErrors) {
    struct Row {
        QByteArray body;
        int status;
        bool opus;
        std::optional<QString> error;
    };
    const Row rows[] = {
        {R"({"email":"e","display_name":"d","uplink_codec":"OPUS"})", 200, false, {}},
        {R"({"email":"e","display_name":"d"})", 200, false, {}},
        {kUsage, 200, true, {}},
        {R"({"email":"e"})", 200, true, QStringLiteral("Die Server-Antwort war fehlerhaft.")},
        {"", 502, true, QStringLiteral("Der Server hat unerwartet geantwortet.")},
    };
    attachAndSettle();
    for (const Row& row : rows) {
        server.on("usage", test::HttpReply::json(row.status, row.body));
        ASSERT_TRUE(refreshAndWait());
        EXPECT_EQ(account->usesOpusUplink(), row.opus); // a failed refresh keeps the last usage
        EXPECT_EQ(account->usageErrorText(), row.error.value_or(QString()));
    }
    EXPECT_TRUE(test::logs().contains(QStringLiteral("API"), QStringLiteral("Decoding usage:")));
}

TEST_F(AccountStoreTest, UnauthorizedGoesToTheSessionStore) {
    server.on("usage", test::HttpReply::json(401, R"({"success":false,"error":"x"})"));
    attachAndSettle();
    EXPECT_FALSE(session->session());
    EXPECT_EQ(account->usageErrorText(), QString());
}

TEST_F(AccountStoreTest, NothingWithoutSession) {
    session->clearSession(AuthClearReason::LoggedOut);
    attachAndSettle();
    EXPECT_TRUE(refreshAndWait());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(account->isLoadingUsage());
    EXPECT_TRUE(ended.isEmpty());
}

TEST_F(AccountStoreTest, AnswersOfAnEarlierSignInPublishNothing) {
    // The old sign-in's answer is a 426 so that its arrival shows on the gate; it must neither
    // report an error nor end the newer request.
    server.queue("usage",
                 test::HttpReply::heldUntilReleased(426, R"({"min_version":"9.0"})", QStringLiteral("old")));
    server.queue("usage", test::HttpReply::heldUntilReleased(200, kUsage, QStringLiteral("new")));
    account->attach(*session);
    test::scheduler().settle();
    ASSERT_TRUE(server.waitForRequests(1));
    session->signOut();
    EXPECT_FALSE(account->isLoadingUsage());

    // A new sign-in starts its own request; the old one must not touch it.
    test::scheduler().advance(std::chrono::seconds(5));
    signInAgain(QStringLiteral("tok-2"));
    test::scheduler().settle();
    ASSERT_TRUE(test::scheduler().pumpUntil([this] { return server.count("usage") == 2; }));
    ASSERT_EQ(server.count("usage"), 2);
    const auto newerStart = account->usageRequestStartedAt();
    ASSERT_TRUE(newerStart);

    // Other calls (the sign-out's logout) may still complete around now, so wait for the old
    // answer's own trace: the gate it blocks.
    server.release(QStringLiteral("old"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return gate.isBlocked(); }));
    test::scheduler().settle();
    EXPECT_EQ(account->usageRequestStartedAt(), newerStart);
    EXPECT_TRUE(account->isLoadingUsage());
    EXPECT_EQ(account->usageErrorText(), QString());
    EXPECT_TRUE(ended.isEmpty());

    server.release(QStringLiteral("new"));
    ASSERT_TRUE(
        test::scheduler().pumpUntil([this] { return ended.size() == 1 && !account->isLoadingUsage(); }));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0].first, *newerStart);
    EXPECT_TRUE(ended[0].second);
    EXPECT_TRUE(account->usage());
}

TEST_F(AccountStoreTest, SignOutDuringRefreshDropsTheAnswer) {
    server.on("usage", test::HttpReply::heldUntilReleased(200, kUsage, QStringLiteral("usage")));
    account->attach(*session);
    test::scheduler().settle();
    ASSERT_TRUE(server.waitForRequests(1));
    session->signOut();
    server.release(QStringLiteral("usage"));
    ASSERT_TRUE(test::scheduler().pumpUntil([this] { return !ended.isEmpty(); }));
    EXPECT_FALSE(account->usage());
    EXPECT_FALSE(account->isLoadingUsage());
    ASSERT_EQ(ended.size(), 1);
    EXPECT_FALSE(ended[0].second);
}

TEST_F(AccountStoreTest, DeletionOutcomes) {
    struct Row {
        const char* name;
        int status;
        QByteArray body;
        bool earlierMarker;
        bool signedIn;
        bool markerAfter;
        std::optional<QString> actionError;
        QString cleared;
    };
    const QString unexpected = QStringLiteral("Der Server hat unerwartet geantwortet.");
    const Row rows[] = {
        {"confirmed", 200, R"({"success":true})", false, false, false, {}, QStringLiteral("accountDeleted")},
        {"empty 200", 200, "", false, true, true, QStringLiteral("Die Server-Antwort war fehlerhaft."), {}},
        {"503", 503, "", false, true, true, unexpected, {}},
        {"404", 404, "", false, true, false, unexpected, {}},
        {"refused by envelope",
         200,
         R"({"success":false,"error":"ai_blocked"})",
         false,
         true,
         false,
         APIError::messageForServerCode(QStringLiteral("ai_blocked")),
         {}},
        {"401 without earlier marker", 401, "", false, false, false, {}, QStringLiteral("sessionExpired")},
        {"401 after earlier deletion", 401, "", true, false, false, {}, QStringLiteral("accountDeleted")},
    };
    attachAndSettle();
    QString lastReason;
    auto token =
        NotificationCenter::defaultCenter().addObserver(kAuthDidClear, nullptr, [&](const QVariantMap& info) {
            lastReason = info.value(QStringLiteral("reason")).toString();
        });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lastReason.clear();
        if (!session->session())
            signInAgain(QStringLiteral("tok-1"));
        test::scheduler().settle();
        removeLocalDeletionMarker(defaults);
        if (row.earlierMarker)
            writeLocalDeletionMarker(defaults, 7);
        server.on("account", test::HttpReply::json(row.status, row.body));
        const int before = server.count("account");
        auto done = std::make_shared<bool>(false);
        account->deleteAccount([done] { *done = true; });
        account->deleteAccount(); // a second request while one runs does nothing
        EXPECT_EQ(readLocalDeletionMarker(defaults)->account, 7); // written before the request is sent
        EXPECT_TRUE(account->isDeleting());
        ASSERT_TRUE(test::scheduler().pumpUntil([done] { return *done; }));
        EXPECT_EQ(server.count("account"), before + 1);
        EXPECT_EQ(server.lastRequest().method, "DELETE");
        EXPECT_FALSE(account->isDeleting());
        EXPECT_EQ(session->session().has_value(), row.signedIn);
        EXPECT_EQ(readLocalDeletionMarker(defaults).has_value(), row.markerAfter);
        EXPECT_EQ(account->actionErrorText(), row.actionError.value_or(QString()));
        EXPECT_EQ(lastReason, row.cleared);
        EXPECT_EQ(session->deletionRequestsInFlight, 0);
    }
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(AccountStoreTest, SignOutDuringDeletionPublishesNothing) {
    server.on("account", test::HttpReply::heldUntilReleased(503, "", QStringLiteral("account")));
    attachAndSettle();
    account->deleteAccount();
    ASSERT_TRUE(server.waitForRequests(2));
    session->signOut();
    EXPECT_FALSE(account->isDeleting());
    server.release(QStringLiteral("account"));
    ASSERT_TRUE(test::scheduler().pumpUntil([this] { return session->deletionRequestsInFlight == 0; }));
    EXPECT_FALSE(account->isDeleting());
    EXPECT_EQ(account->actionErrorText(), QString());
}

TEST_F(AccountStoreTest, CompatibilityRecheckRefreshesOrProbes) {
    server.on("usage", test::HttpReply::json(200, R"({"success":true,"email":"e","display_name":"d"})"));
    attachAndSettle();
    installCompatibilityRecheck(gate, *session, *account, client);
    gate.observe(QStringLiteral("usage"), 426, {}, 0);
    test::scheduler().settle();
    const int before = server.count("usage");
    test::scheduler().advance(AppCompatibilityGate::kRecheckInterval);
    ASSERT_TRUE(test::scheduler().pumpUntil(
        [&] { return server.count("usage") == before + 1 && !gate.isBlocked(); }));
    EXPECT_EQ(server.lastRequest().header("Authorization"), QByteArray("Bearer tok-1"));
    EXPECT_FALSE(gate.isBlocked()); // a later own-API answer lifted the block

    session->clearSession(AuthClearReason::LoggedOut);
    gate.observe(QStringLiteral("usage"), 426, {}, 0);
    test::scheduler().settle();
    test::scheduler().advance(AppCompatibilityGate::kRecheckInterval);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return server.count("usage") == before + 2; }));
    EXPECT_FALSE(server.lastRequest().header("Authorization"));
}

} // namespace zv
