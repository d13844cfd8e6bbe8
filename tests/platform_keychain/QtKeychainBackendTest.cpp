#include "platform/keychain/qt/QtKeychainBackend.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

namespace zv {

namespace detail_QtKeychainBackendTest {

#define ZV_REQUIRE_SECRET_SERVICE()                                                                          \
    do {                                                                                                     \
        if (qgetenv("ZV_SECRET_SERVICE") != "1") {                                                           \
            if (qgetenv("CI") == "true")                                                                     \
                FAIL() << "no private Secret Service (dbus-run-session, gnome-keyring-daemon)";              \
            GTEST_SKIP() << "no private Secret Service (dbus-run-session, gnome-keyring-daemon)";            \
        }                                                                                                    \
    } while (false)

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

QDBusMessage callSecrets(const QString& path, const QString& interface, const QString& method,
                         const QVariantList& arguments = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(kSecrets, path, interface, method);
    m.setArguments(arguments);
    return QDBusConnection::sessionBus().call(m);
}

QString defaultCollection() {
    const QDBusMessage reply = callSecrets(QStringLiteral("/org/freedesktop/secrets"),
                                           QStringLiteral("org.freedesktop.Secret.Service"),
                                           QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

// A desktop's unlock prompter that takes the keyring's request and never answers it, as a dialog
// nobody attends to.
class SilentPrompter final : public QDBusVirtualObject {
public:
    static constexpr const char* kName = "org.gnome.keyring.SystemPrompter";
    bool start() {
        auto bus = QDBusConnection::sessionBus();
        return bus.registerVirtualObject(QStringLiteral("/org/gnome/keyring/Prompter"), this,
                                         QDBusConnection::SubPath) &&
               bus.registerService(QString::fromLatin1(kName));
    }
    // Answers what it holds with an error and leaves the bus.
    void stop() {
        auto bus = QDBusConnection::sessionBus();
        for (const QDBusMessage& m : held)
            bus.send(m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                        QStringLiteral("gone")));
        held.clear();
        bus.unregisterService(QString::fromLatin1(kName));
        bus.unregisterObject(QStringLiteral("/org/gnome/keyring/Prompter"), QDBusConnection::UnregisterTree);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        message.setDelayedReply(true);
        held.push_back(message);
        return true;
    }
    std::vector<QDBusMessage> held;
};

} // namespace detail_QtKeychainBackendTest

TEST(QtKeychainBackendTest, StoresReplacesAndDeletesInTheSecretService) {
    ZV_REQUIRE_SECRET_SERVICE();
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

// A default collection that is locked (with a prompter nobody answers, and without any) or gone:
// the write is answered within the time-out and the sign-in is kept in memory, with one warning.
TEST(QtKeychainBackendTest, ALockedOrMissingDefaultCollectionKeepsTheSignInInMemory) {
    ZV_REQUIRE_SECRET_SERVICE();
    using namespace detail_QtKeychainBackendTest;
    const KeychainStore::Credential credential{QStringLiteral("tok"), 7};
    const QString login = defaultCollection();
    ASSERT_FALSE(login.isEmpty());
    ASSERT_NE(login, QStringLiteral("/"));
    callSecrets(QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                QStringLiteral("Lock"),
                {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(login)})});

    struct Run {
        FallbackKeychain keychain{std::make_unique<QtKeychainBackend>()};
        KeychainStore store{keychain, QStringLiteral("at.qelto.zelvan.zodi.test")};
        int warnings = 0;
        std::optional<bool> saved;
        std::vector<bool> waits; // each change of "waits for the user"
        Run() {
            QObject::connect(&keychain, &FallbackKeychain::memoryOnlyStarted, [this] { ++warnings; });
            QObject::connect(&keychain, &Keychain::waitsForUserChanged,
                             [this](bool w) { waits.push_back(w); });
            store.save(KeychainStore::encodeCredential({QStringLiteral("tok"), 7}),
                       KeychainStore::kCredentialAccount, true, [this](bool ok) { saved = ok; });
        }
    };
    auto expectInMemory = [&](Run& run, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(run.saved, true);
        EXPECT_TRUE(run.keychain.isMemoryOnly());
        EXPECT_EQ(run.warnings, 1);
        EXPECT_EQ(test::awaitCall<std::optional<KeychainStore::Credential>>(
                      [&](auto done) { run.store.loadCredential(done); }),
                  credential);
    };

    {
        // Locked, and the desktop's prompter never answers: the app says that it waits for the
        // keyring until the time-out ends the wait.
        SilentPrompter prompter;
        ASSERT_TRUE(prompter.start());
        Run run;
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !prompter.held.empty() || run.saved; }));
        EXPECT_FALSE(run.saved) << "answered before the prompt";
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return run.keychain.waitsForUser(); }));
        test::scheduler().advance(QtKeychainBackend::kTimeout - std::chrono::milliseconds(1));
        test::scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(200));
        EXPECT_FALSE(run.saved) << "answered before the time-out";
        EXPECT_TRUE(run.keychain.waitsForUser());
        test::scheduler().advance(std::chrono::milliseconds(1));
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return run.saved.has_value(); }));
        expectInMemory(run, "locked, prompt unanswered");
        EXPECT_EQ(run.waits, (std::vector<bool>{true, false}));
        prompter.stop();
    }
    {
        // Locked, and the prompt goes away unanswered (dismissed): the wait ends at once, without
        // any time passing.
        SilentPrompter prompter;
        ASSERT_TRUE(prompter.start());
        Run run;
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !prompter.held.empty() || run.saved; }))
            << run.waits.size();
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return run.keychain.waitsForUser() || run.saved; }));
        EXPECT_FALSE(run.saved) << "answered before the prompt";
        prompter.stop();
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return run.saved.has_value(); }));
        expectInMemory(run, "locked, prompt dismissed");
        EXPECT_FALSE(run.keychain.waitsForUser());
    }
    {
        // Locked, and no prompter: the write fails at once.
        Run run;
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return run.saved.has_value(); }));
        expectInMemory(run, "locked, no prompter");
        EXPECT_FALSE(run.keychain.waitsForUser());
    }
    callSecrets(login, QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Delete"));
    ASSERT_EQ(defaultCollection(), QStringLiteral("/"));
    {
        Run run;
        ASSERT_TRUE(test::scheduler().pumpUntil([&] { return run.saved.has_value(); }));
        expectInMemory(run, "no default collection");
    }
}

} // namespace zv
