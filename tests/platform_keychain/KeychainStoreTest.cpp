#include "networking/KeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_KeychainStoreTest {
const QString kService = QStringLiteral("at.qelto.zelvan.zodi");

std::optional<KeychainStore::Credential> credential(const KeychainStore& store) {
    return test::awaitCall<std::optional<KeychainStore::Credential>>(
        [&](auto done) { store.loadCredential(done); });
}
std::optional<QString> verifier(const KeychainStore& store) {
    return test::awaitCall<std::optional<QString>>([&](auto done) { store.loadPendingVerifier(done); });
}
bool save(KeychainStore& store, const KeychainStore::Credential& c) {
    return test::awaitCall<bool>([&](auto done) {
        store.save(KeychainStore::encodeCredential(c), KeychainStore::kCredentialAccount, true, done);
    });
}
bool saveVerifier(KeychainStore& store, const QString& v) {
    return test::awaitCall<bool>([&](auto done) { store.savePendingVerifier(v, done); });
}
} // namespace detail_KeychainStoreTest

using namespace detail_KeychainStoreTest;

TEST(KeychainStoreTest, SaveUpdatesInPlaceOrAdds) {
    sim::SimKeychain keychain;
    KeychainStore store(keychain, QString()); // no bundle identifier: the fixed service name
    EXPECT_EQ(store.service(), kService);
    const KeychainStore::Credential first{QStringLiteral("t1"), 7};
    ASSERT_TRUE(save(store, first));
    EXPECT_EQ(credential(store), first);
    const KeychainStore::Credential second{QStringLiteral("t2"), 8};
    ASSERT_TRUE(save(store, second));
    EXPECT_EQ(credential(store), second);
    EXPECT_EQ(keychain.updates, 2);

    // Items under another service are not seen.
    KeychainStore other(keychain, QStringLiteral("other.service"));
    EXPECT_FALSE(credential(other));
}

TEST(KeychainStoreTest, FailedUpdateReplacesOnlyWhenAsked) {
    sim::SimKeychain keychain;
    KeychainStore store(keychain, kService);
    ASSERT_TRUE(saveVerifier(store, QStringLiteral("v1")));
    save(store, {QStringLiteral("t1"), 7});
    keychain.failUpdates = KeychainStatus::Failure;
    EXPECT_TRUE(save(store, {QStringLiteral("t2"), 7}));
    EXPECT_EQ(credential(store)->token, QStringLiteral("t2"));
    EXPECT_FALSE(saveVerifier(store, QStringLiteral("v2")));
    EXPECT_EQ(verifier(store), QStringLiteral("v1"));
}

TEST(KeychainStoreTest, UnreadableItemsLoadAsAbsent) {
    sim::SimKeychain keychain;
    KeychainStore store(keychain, kService);
    for (const QByteArray& bytes :
         {QByteArray("not json"), QByteArray(R"({"token":"t"})"), QByteArray(R"({"token":"t","userID":"7"})"),
          QByteArray(R"({"token":"t","userID":7.5})")}) {
        keychain.put(kService, KeychainStore::kCredentialAccount, bytes);
        EXPECT_FALSE(credential(store)) << bytes.constData();
    }
    keychain.put(kService, KeychainStore::kVerifierAccount, QByteArray("\xff\xfe", 2));
    EXPECT_FALSE(verifier(store));
    EXPECT_EQ(KeychainStore::encodeCredential({QStringLiteral("t"), 7}),
              QByteArray(R"({"token":"t","userID":7})"));
}

TEST(KeychainStoreTest, WithoutSecureStoreSecretsStayInMemory) {
    FallbackKeychain keychain(std::make_unique<UnavailableKeychain>());
    EXPECT_FALSE(keychain.isMemoryOnly());
    KeychainStore store(keychain, kService);
    ASSERT_TRUE(saveVerifier(store, QStringLiteral("v")));
    EXPECT_TRUE(keychain.isMemoryOnly());
    EXPECT_EQ(verifier(store), QStringLiteral("v"));
    store.remove(KeychainStore::kVerifierAccount);
    EXPECT_FALSE(verifier(store));
}

TEST(KeychainStoreTest, AnswersArriveOnTheMainQueueNeverInsideTheCall) {
    sim::SimKeychain keychain;
    KeychainStore store(keychain, kService);
    std::optional<bool> saved;
    store.savePendingVerifier(QStringLiteral("v"), [&](bool ok) { saved = ok; });
    EXPECT_FALSE(saved);
    test::scheduler().settle();
    EXPECT_EQ(saved, true);

    // A keychain destroyed with answers still queued: nothing runs against it afterwards.
    std::optional<bool> late;
    {
        sim::SimKeychain gone;
        gone.failUpdates = KeychainStatus::Failure;
        KeychainStore doomed(gone, kService);
        doomed.save("x", KeychainStore::kCredentialAccount, true, [&](bool ok) { late = ok; });
    }
    test::scheduler().settle();
    EXPECT_EQ(late, false);
}

} // namespace zv
