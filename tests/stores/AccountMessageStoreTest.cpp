#include "stores/AccountMessageStore.h"

#include "foundation/UserDefaults.h"
#include "networking/AppCompatibilityGate.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/SessionStore.h"
#include "stores/StoreWiring.h"
#include "support/RecordingOpener.h"
#include "support/ServiceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {

namespace detail_AccountMessageStoreTest {

QJsonObject message(const QString& id, const QString& kind = QStringLiteral("announcement_preview")) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("content"), test::announcementCardJson(QStringLiteral("card"))}};
}
QByteArray messages(const QJsonArray& list, const QStringList& dismissed = {}) {
    return QJsonDocument(QJsonObject{{QStringLiteral("messages"), list},
                                     {QStringLiteral("dismissed_announcements"),
                                      QJsonArray::fromStringList(dismissed)}})
        .toJson(QJsonDocument::Compact);
}
const QString kA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString kB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("svc")};
    UserDefaults defaults{test::makeTempDir() + QStringLiteral("/d.plist")};
    test::RecordingOpener browser;
    std::unique_ptr<SessionStore> session;
    ClientAccountMessageRoutes messageRoutes{client};
    std::unique_ptr<AccountMessageStore> store;

    void SetUp() override {
        keychain.put(QStringLiteral("svc"), KeychainStore::kCredentialAccount,
                     KeychainStore::encodeCredential({QStringLiteral("tok"), 7}));
        defaults.set(
            SessionStore::kProfileKey,
            encodeUserProfile({7, 1, QStringLiteral("e"), QStringLiteral("n"), QStringLiteral("r")}));
        session = std::make_unique<SessionStore>(
            SessionStore::Dependencies{.keychain = &keys, .defaults = &defaults, .client = &client}, browser);
        session->restore();
        test::scheduler().settle();
        store = std::make_unique<AccountMessageStore>(defaults, messageRoutes);
        connectAccountMessages(*store, session.get(), nullptr);
        server.on("messages/acknowledge", test::HttpReply::json(200, R"({"success":true})"));
    }
    void refreshAndWait() {
        auto done = std::make_shared<bool>(false);
        store->refresh([done] { *done = true; });
        ASSERT_TRUE(test::scheduler().pumpUntil([done] { return *done; }));
    }
    // Until every request that reached the service has been answered and handled.
    void settleNetwork() {
        ASSERT_TRUE(test::scheduler().pumpUntil(
            [this] { return client.completedCalls() >= int(server.requests().size()); }));
        test::scheduler().settle();
    }
    QString pendingID() const { return store->pending() ? store->pending()->id : QString(); }
    QStringList routes() const {
        QStringList out;
        for (const auto& r : server.requests())
            out << QString::fromUtf8(r.route());
        return out;
    }
};

} // namespace detail_AccountMessageStoreTest

using AccountMessageStoreTest = detail_AccountMessageStoreTest::Fixture;
using detail_AccountMessageStoreTest::kA;
using detail_AccountMessageStoreTest::kB;
using detail_AccountMessageStoreTest::message;
using detail_AccountMessageStoreTest::messages;

TEST_F(AccountMessageStoreTest, PresentsAndAcknowledges) {
    server.on("messages", test::HttpReply::json(
                              200, messages({message(QStringLiteral("short")),
                                             message(kB, QStringLiteral("other")), message(kA), message(kB)},
                                            {QStringLiteral("c1")})));
    refreshAndWait();
    EXPECT_EQ(pendingID(), kA);
    EXPECT_TRUE(store->dismissedAnnouncements().contains(QStringLiteral("c1")));
    EXPECT_EQ(defaults.stringListValue(AccountMessageStore::dismissedAnnouncementsKey(7)),
              QStringList{QStringLiteral("c1")});

    store->acknowledgeCurrent(*AccountMessage::fromJson(message(kB))); // not the pending one
    EXPECT_EQ(pendingID(), kA);
    server.on("messages/acknowledge", test::HttpReply::json(503, ""));
    store->acknowledgeCurrent(*AccountMessage::fromJson(message(kA)));
    EXPECT_FALSE(store->pending());
    EXPECT_EQ(defaults.stringListValue(AccountMessageStore::pendingAcknowledgementsKey(7)), QStringList{kA});
    // The acknowledgement starts a refresh of its own; let it reach the service and end.
    test::scheduler().settle();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return routes().size() == 2; }));
    settleNetwork();
    EXPECT_EQ(routes(), (QStringList{QStringLiteral("messages"), QStringLiteral("messages/acknowledge")}));
    EXPECT_FALSE(store->pending()); // the failed acknowledgement stops the refresh

    // The next trigger sends it first; an id still pending is never presented again.
    server.on("messages/acknowledge", test::HttpReply::json(200, R"({"success":true})"));
    refreshAndWait();
    EXPECT_EQ(routes().mid(2),
              (QStringList{QStringLiteral("messages/acknowledge"), QStringLiteral("messages")}));
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[2].body).object()[QStringLiteral("id")], kA);
    EXPECT_FALSE(defaults.contains(AccountMessageStore::pendingAcknowledgementsKey(7)));
    EXPECT_EQ(pendingID(), kA); // the service still lists it and it is no longer pending locally
}

TEST_F(AccountMessageStoreTest, DismissedCardsAndPerUserKeys) {
    EXPECT_EQ(AccountMessageStore::pendingAcknowledgementsKey(-3),
              QStringLiteral("accountMessages.pendingAcknowledgements.-3"));
    server.on("messages", test::HttpReply::json(200, messages({}, {QStringLiteral("server-card")})));
    store->dismissAnnouncement(QStringLiteral("local-card"));
    EXPECT_EQ(defaults.stringListValue(AccountMessageStore::dismissedAnnouncementsKey(7)),
              QStringList{QStringLiteral("local-card")});
    EXPECT_EQ(defaults.stringListValue(AccountMessageStore::pendingAcknowledgementsKey(7)),
              QStringList{QStringLiteral("announcement:local-card")});
    test::scheduler().settle();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return routes().size() == 2; }));
    settleNetwork();
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[0].body).object()[QStringLiteral("announcement_id")],
              QStringLiteral("local-card"));
    EXPECT_EQ(defaults.stringListValue(AccountMessageStore::dismissedAnnouncementsKey(7)),
              (QStringList{QStringLiteral("local-card"), QStringLiteral("server-card")}));
}

TEST_F(AccountMessageStoreTest, KeysAddedDuringARefreshGetASecondPass) {
    server.queue("messages", test::HttpReply::heldUntilReleased(200, messages({}), QStringLiteral("first")));
    server.on("messages", test::HttpReply::json(200, messages({})));
    auto done = std::make_shared<bool>(false);
    store->refresh([done] { *done = true; });
    ASSERT_TRUE(server.waitForRequests(1));
    store->dismissAnnouncement(QStringLiteral("card")); // its own refresh joins the running one
    test::scheduler().settle();
    server.release(QStringLiteral("first"));
    ASSERT_TRUE(test::scheduler().pumpUntil([done] { return *done; }));
    settleNetwork();
    EXPECT_EQ(routes(), (QStringList{QStringLiteral("messages"), QStringLiteral("messages/acknowledge"),
                                     QStringLiteral("messages")}));
    EXPECT_EQ(QJsonDocument::fromJson(server.requests()[1].body).object()[QStringLiteral("announcement_id")],
              QStringLiteral("card"));
    EXPECT_FALSE(defaults.contains(AccountMessageStore::pendingAcknowledgementsKey(7)));
}

TEST_F(AccountMessageStoreTest, SessionChangesAndUnauthorized) {
    server.on("messages", test::HttpReply::json(200, messages({message(kA)})));
    refreshAndWait();
    ASSERT_EQ(pendingID(), kA);
    session->updateProfile(QStringLiteral("x"), QStringLiteral("y")); // same token: nothing changes
    EXPECT_EQ(pendingID(), kA);

    // Sign-out while a fetch runs: its answer is dropped.
    server.on("messages",
              test::HttpReply::heldUntilReleased(200, messages({message(kA)}), QStringLiteral("messages")));
    store->refresh();
    ASSERT_TRUE(server.waitForRequests(2));
    session->clearSession(AuthClearReason::LoggedOut);
    EXPECT_FALSE(store->pending());
    server.release(QStringLiteral("messages"));
    settleNetwork();
    EXPECT_FALSE(store->pending());
    store->dismissAnnouncement(QStringLiteral("c")); // signed out: ignored
    EXPECT_TRUE(store->dismissedAnnouncements().isEmpty());

    session->persistSession({QStringLiteral("tok-2"),
                             std::nullopt,
                             {7, 1, QStringLiteral("e"), QStringLiteral("n"), QStringLiteral("r")}});
    test::scheduler().settle();
    server.on("messages", test::HttpReply::json(401, ""));
    refreshAndWait();
    EXPECT_FALSE(session->session()); // the 401 for the current token ended the session
}

} // namespace zv
