#include "platform/keychain/qt/QtKeychainBackend.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

TEST(QtKeychainBackendTest, StoresReplacesAndDeletesInTheSecretService) {
    if (qgetenv("ZV_SECRET_SERVICE") != "1") {
        if (qgetenv("CI") == "true")
            FAIL() << "no private Secret Service (dbus-run-session, gnome-keyring-daemon)";
        GTEST_SKIP() << "no private Secret Service (dbus-run-session, gnome-keyring-daemon)";
    }
    using Credential = std::optional<KeychainStore::Credential>;
    QtKeychainBackend backend;
    const QString service = QStringLiteral("at.qelto.zelvan.zodi.test");
    test::awaitCall<KeychainStatus>(
        [&](auto done) { backend.remove(service, KeychainStore::kCredentialAccount, done); });
    EXPECT_EQ(test::awaitCall<KeychainStatus>(
                  [&](auto done) { backend.update(service, KeychainStore::kCredentialAccount, "x", done); }),
              KeychainStatus::ItemNotFound);

    KeychainStore store(backend, service);
    auto save = [&](const KeychainStore::Credential& c) {
        return test::awaitCall<bool>([&](auto done) {
            store.save(KeychainStore::encodeCredential(c), KeychainStore::kCredentialAccount, true, done);
        });
    };
    auto load = [](const KeychainStore& s) {
        return test::awaitCall<Credential>([&](auto done) { s.loadCredential(done); });
    };
    const KeychainStore::Credential credential{QStringLiteral("tok"), 7};
    ASSERT_TRUE(save(credential));
    EXPECT_EQ(load(store), credential);
    ASSERT_TRUE(save({QStringLiteral("t2"), 7}));
    EXPECT_EQ(load(store)->token, QStringLiteral("t2"));
    EXPECT_FALSE(load(KeychainStore(backend, QStringLiteral("other.service"))));
    test::awaitCall<bool>(
        [&](auto done) { store.remove(KeychainStore::kCredentialAccount, [done] { done(true); }); });
    EXPECT_FALSE(load(store));
}

} // namespace zv
