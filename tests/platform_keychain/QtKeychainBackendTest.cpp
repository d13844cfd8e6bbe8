#include "platform/keychain/qt/QtKeychainBackend.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/Keychain.h"

#include <gtest/gtest.h>

namespace zv {

TEST(QtKeychainBackendTest, StoresReplacesAndDeletesInTheSecretService) {
    if (qgetenv("ZV_SECRET_SERVICE") != "1") {
        if (qgetenv("CI") == "true")
            FAIL() << "no private Secret Service (dbus-run-session, gnome-keyring-daemon)";
        GTEST_SKIP() << "no private Secret Service (dbus-run-session, gnome-keyring-daemon)";
    }
    QtKeychainBackend backend;
    const QString service = QStringLiteral("at.qelto.zelvan.zodi.test");
    backend.remove(service, KeychainStore::kCredentialAccount);
    EXPECT_EQ(backend.update(service, KeychainStore::kCredentialAccount, "x"), KeychainStatus::ItemNotFound);

    KeychainStore store(backend, service);
    const KeychainStore::Credential credential{QStringLiteral("tok"), 7};
    ASSERT_TRUE(
        store.save(KeychainStore::encodeCredential(credential), KeychainStore::kCredentialAccount, true));
    EXPECT_EQ(store.loadCredential(), credential);
    ASSERT_TRUE(store.save(KeychainStore::encodeCredential({QStringLiteral("t2"), 7}),
                           KeychainStore::kCredentialAccount, true));
    EXPECT_EQ(store.loadCredential()->token, QStringLiteral("t2"));
    EXPECT_FALSE(KeychainStore(backend, QStringLiteral("other.service")).loadCredential());
    store.remove(KeychainStore::kCredentialAccount);
    EXPECT_FALSE(store.loadCredential());
}

} // namespace zv
