// The browser sign-in across real processes: the desktop starts a second copy of the program with
// the sign-in page's callback URL; that copy hands the URL to the running one and ends, and the
// running one redeems the code with the service and keeps the session in the user's keyring.

#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "stores/SessionStore.h"
#include "support/ChildProcess.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_SignInProcessTest {

constexpr auto kLimit = std::chrono::seconds(60);
const QByteArray kHandoffReply =
    R"({"token":"tok-proc","user":{"id":41,"organisation_id":3,"email":"a@b.c","display_name":"Ada","role":"member"}})";

QString registryFolder() {
    const ApplicationPaths paths(AppInfo::current().bundleIdentifier);
    return paths.runtimeDirectory() + QLatin1Char('/') + paths.folderName() + QStringLiteral("-instances");
}

// One run of the built program: simulated desktop, real instance registry and real keyring.
struct App {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    App(const QStringList& arguments, const QString& serviceURL) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_PLATFORM"), QStringLiteral("sim"));
        env.insert(QStringLiteral("ZV_PLATFORM_INSTANCES"), QStringLiteral("real"));
        env.insert(QStringLiteral("ZV_PLATFORM_KEYCHAIN"), QStringLiteral("real"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZV_SERVICE_URL"), serviceURL);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        endWithTest(*process);
        process->start(binaryDir() + QStringLiteral("/src/app/ZelvanVoice"), arguments);
    }
    ~App() {
        if (process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(20000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    bool waitRegistered() const {
        auto registered = [this] {
            return QFileInfo::exists(registryFolder() + QStringLiteral("/%1.sock").arg(process->processId()));
        };
        return scheduler().pumpUntil([&] { return registered() || process->state() == QProcess::NotRunning; },
                                     kLimit) &&
               registered();
    }
    bool waitFinished() { return process->waitForFinished(int(std::chrono::milliseconds(kLimit).count())); }
};

// Reads the keyring again and again (one read at a time) until it holds a credential.
std::optional<KeychainStore::Credential> awaitCredential(const KeychainStore& store) {
    auto found = std::make_shared<std::optional<KeychainStore::Credential>>();
    auto reading = std::make_shared<bool>(false);
    scheduler().pumpUntil(
        [&] {
            if (!*reading && !found->has_value()) {
                *reading = true;
                store.loadCredential([found, reading](std::optional<KeychainStore::Credential> c) {
                    *found = std::move(c);
                    *reading = false;
                });
            }
            return found->has_value();
        },
        kLimit);
    scheduler().pumpUntil([&] { return !*reading; });
    return *found;
}

} // namespace detail_SignInProcessTest

TEST(SignInProcess, CallbackOfASecondStartIsRedeemedByTheRunningCopy) {
    if (qgetenv("ZV_SECRET_SERVICE") != "1") {
        if (qgetenv("CI") == "true")
            FAIL() << "no private Secret Service (dbus-daemon, gnome-keyring-daemon)";
        GTEST_SKIP() << "no private Secret Service (dbus-daemon, gnome-keyring-daemon)";
    }
    using namespace detail_SignInProcessTest;
    const QString verifier = QStringLiteral("verifier-0123456789-abcdefghijklmnopqrstuvwxyz-ABCDEFGH");
    const QString state = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    const QString code = QStringLiteral("fedcba9876543210fedcba9876543210");

    // A browser sign-in was started in this session: its verifier is in the keyring and its state
    // in the defaults, as the sign-in start leaves them.
    std::unique_ptr<FallbackKeychain> keychain = makeKeychain(PlatformChoice::Real);
    KeychainStore keys(*keychain, AppInfo::current().bundleIdentifier);
    ASSERT_TRUE(awaitCall<bool>([&](auto done) { keys.savePendingVerifier(verifier, done); }));
    ASSERT_FALSE(keychain->isMemoryOnly());
    {
        UserDefaults defaults(ApplicationPaths(AppInfo::current().bundleIdentifier).defaultsFile());
        defaults.setString(SessionStore::kPendingStateKey, state);
        defaults.flush();
    }

    ServiceFixture server;
    server.on("auth/handoff", HttpReply::json(200, kHandoffReply));
    App running({}, server.baseURL());
    ASSERT_TRUE(running.waitRegistered());

    {
        App callback({QStringLiteral("zelvantone://auth?code=%1&state=%2").arg(code, state)},
                     server.baseURL());
        ASSERT_TRUE(callback.waitFinished());
        EXPECT_EQ(callback.process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(callback.process->exitCode(), 0);
    }
    ASSERT_TRUE(scheduler().pumpUntil([&] { return server.count("auth/handoff") == 1; }, kLimit));
    const HttpRequest handoff = [&] {
        for (const HttpRequest& request : server.requests())
            if (request.route() == "auth/handoff")
                return request;
        return HttpRequest{};
    }();
    const QJsonObject body = QJsonDocument::fromJson(handoff.body).object();
    EXPECT_EQ(body.value(QLatin1String("code")).toString(), code);
    EXPECT_EQ(body.value(QLatin1String("code_verifier")).toString(), verifier);

    // The running copy keeps the session and drops the verifier.
    const std::optional<KeychainStore::Credential> stored = awaitCredential(keys);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->token, QStringLiteral("tok-proc"));
    EXPECT_EQ(stored->userID, 41);
    EXPECT_EQ(running.process->state(), QProcess::Running);
}

} // namespace zv::test
