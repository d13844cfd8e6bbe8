#include "networking/KeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "platform/keychain/sim/SimKeychain.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_KeychainStoreTest {
const QString kService = QStringLiteral("at.qelto.zelvan.zodi");

// Reports every operation as unavailable, like a machine without a Secret Service.
struct NoSecureStore final : Keychain {
    std::expected<QByteArray, KeychainStatus> find(const QString&, const QString&) override {
        return std::unexpected(KeychainStatus::Unavailable);
    }
    KeychainStatus update(const QString&, const QString&, const QByteArray&) override {
        return KeychainStatus::Unavailable;
    }
    KeychainStatus add(const QString&, const QString&, const QByteArray&) override {
        return KeychainStatus::Unavailable;
    }
    KeychainStatus remove(const QString&, const QString&) override { return KeychainStatus::Unavailable; }
};
} // namespace detail_KeychainStoreTest

using detail_KeychainStoreTest::kService;

TEST(KeychainStoreTest, SaveUpdatesInPlaceOrAdds) {
    sim::SimKeychain keychain;
    KeychainStore store(keychain, QString()); // no bundle identifier: the fixed service name
    EXPECT_EQ(store.service(), kService);
    const KeychainStore::Credential first{QStringLiteral("t1"), 7};
    ASSERT_TRUE(store.save(KeychainStore::encodeCredential(first), KeychainStore::kCredentialAccount, true));
    EXPECT_EQ(store.loadCredential(), first);
    const KeychainStore::Credential second{QStringLiteral("t2"), 8};
    ASSERT_TRUE(store.save(KeychainStore::encodeCredential(second), KeychainStore::kCredentialAccount, true));
    EXPECT_EQ(store.loadCredential(), second);
    EXPECT_EQ(keychain.updates, 2);

    // Items under another service are not seen.
    KeychainStore other(keychain, QStringLiteral("other.service"));
    EXPECT_FALSE(other.loadCredential());
}

TEST(KeychainStoreTest, FailedUpdateReplacesOnlyWhenAsked) {
    sim::SimKeychain keychain;
    KeychainStore store(keychain, kService);
    ASSERT_TRUE(store.savePendingVerifier(QStringLiteral("v1")));
    store.save(KeychainStore::encodeCredential({QStringLiteral("t1"), 7}), KeychainStore::kCredentialAccount,
               true);
    keychain.failUpdates = KeychainStatus::Failure;
    EXPECT_TRUE(store.save(KeychainStore::encodeCredential({QStringLiteral("t2"), 7}),
                           KeychainStore::kCredentialAccount, true));
    EXPECT_EQ(store.loadCredential()->token, QStringLiteral("t2"));
    EXPECT_FALSE(store.savePendingVerifier(QStringLiteral("v2")));
    EXPECT_EQ(store.loadPendingVerifier(), QStringLiteral("v1"));
}

TEST(KeychainStoreTest, UnreadableItemsLoadAsAbsent) {
    sim::SimKeychain keychain;
    KeychainStore store(keychain, kService);
    for (const QByteArray& bytes :
         {QByteArray("not json"), QByteArray(R"({"token":"t"})"), QByteArray(R"({"token":"t","userID":"7"})"),
          QByteArray(R"({"token":"t","userID":7.5})")}) {
        keychain.put(kService, KeychainStore::kCredentialAccount, bytes);
        EXPECT_FALSE(store.loadCredential()) << bytes.constData();
    }
    keychain.put(kService, KeychainStore::kVerifierAccount, QByteArray("\xff\xfe", 2));
    EXPECT_FALSE(store.loadPendingVerifier());
    EXPECT_EQ(KeychainStore::encodeCredential({QStringLiteral("t"), 7}),
              QByteArray(R"({"token":"t","userID":7})"));
}

TEST(KeychainStoreTest, WithoutSecureStoreSecretsStayInMemory) {
    FallbackKeychain keychain(std::make_unique<detail_KeychainStoreTest::NoSecureStore>());
    EXPECT_FALSE(keychain.isMemoryOnly());
    KeychainStore store(keychain, kService);
    ASSERT_TRUE(store.savePendingVerifier(QStringLiteral("v")));
    EXPECT_TRUE(keychain.isMemoryOnly());
    EXPECT_EQ(store.loadPendingVerifier(), QStringLiteral("v"));
    store.remove(KeychainStore::kVerifierAccount);
    EXPECT_FALSE(store.loadPendingVerifier());
}

} // namespace zv
