#include "bridge/BrowserPeerVerifier.h"
#include "bridge/BridgeBuildSettings.h"

#include "agent/wire/AgentSocket.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

using test::scheduler;

namespace detail_BrowserPeerVerifierTest {

QString handlerBinary() {
    return test::binaryDir() + QStringLiteral("/src/ZelvanVoiceSafari/ZelvanVoiceSafari");
}

// A runtime folder with the app-group container and a listening relay socket in it, as the
// Safari handler expects; the handler child connects to it.
struct RelayListener {
    QString runtime;
    int fd = -1;
    explicit RelayListener(uid_t owner = ::geteuid()) {
        runtime = test::makeShortSocketDir();
        const QString container =
            runtime + QLatin1Char('/') + QString::fromUtf8(bridgesettings::kAppGroupIdentifier);
        QDir().mkdir(container);
        ::chmod(QFile::encodeName(container).constData(), 0700);
        const QString path = container + QStringLiteral("/zodi.sock");
        const auto address = wire::agentSocketAddress(QFile::encodeName(path).toStdString());
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length);
        ::listen(fd, 8);
        if (owner != ::geteuid()) {
            ::chmod(QFile::encodeName(path).constData(), 0777);
            for (const QString& p : {runtime, container})
                ::chown(QFile::encodeName(p).constData(), owner, owner);
        }
    }
    ~RelayListener() { ::close(fd); }
    int accept() {
        int client = -1;
        scheduler().pumpUntil([&] {
            client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            return client >= 0;
        });
        return client;
    }
};

double uptimeSeconds() {
    QFile f(QStringLiteral("/proc/uptime"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : 0;
}

// Runs `program` under a shell (`shellProgram`) that stays its parent. The kernel keeps start times in
// clock ticks; the program is let go only once the shell's start lies in the past at that
// resolution, as a browser's does when it starts its host.
std::unique_ptr<QProcess> startUnderShell(const QString& program, const QString& runtime,
                                          const std::function<void()>& modifier = {},
                                          const QString& shellProgram = QStringLiteral("/bin/sh")) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    p->setProcessEnvironment(env);
    if (modifier)
        p->setChildProcessModifier(modifier);
    p->start(shellProgram,
             {QStringLiteral("-c"), QStringLiteral("read go; \"$0\" </dev/null; true"), program});
    if (!p->waitForStarted(5000))
        return p;
    const auto shell = BrowserPeerVerifier::processIdentity(pid_t(p->processId()));
    const double started = shell ? double(shell->startSeconds) + shell->startMicroseconds / 1e6 : 0;
    scheduler().pumpUntil([started] { return uptimeSeconds() > started + 0.03; });
    p->write("go\n");
    return p;
}

} // namespace detail_BrowserPeerVerifierTest

using detail_BrowserPeerVerifierTest::handlerBinary;
using detail_BrowserPeerVerifierTest::RelayListener;
using detail_BrowserPeerVerifierTest::startUnderShell;

TEST(BrowserPeerVerifier, RealChildrenAreRecognisedByTheFileTheyRun) {
    ASSERT_TRUE(QFileInfo(handlerBinary()).isExecutable());
    BrowserPeerVerifier::Config config;
    config.companionPath = handlerBinary(); // the program that connects stands in for the companion
    config.safariHandlerPath = handlerBinary();
    config.browserImages = {QStringLiteral("/bin/sh")};
    const BrowserPeerVerifier verifier(config);

    // The right program, started by a trusted browser image.
    {
        RelayListener listener;
        auto child = startUnderShell(handlerBinary(), listener.runtime);
        const int fd = listener.accept();
        ASSERT_GE(fd, 0);
        const auto pids = verifier.verifyChromePeer(fd);
        ASSERT_TRUE(pids);
        EXPECT_EQ(pids->second, std::int32_t(child->processId()));
        EXPECT_EQ(BrowserPeerVerifier::processIdentity(pids->first)->parent, pids->second);
        EXPECT_TRUE(verifier.verifySafariRelay(fd, QStringLiteral("at.qelto.zelvan.zodi.safari")));
        EXPECT_TRUE(verifier.verifySafariRelay(fd, QStringLiteral("at.qelto.zelvan.zodi.dev.safari")));
        EXPECT_FALSE(verifier.verifySafariRelay(fd, QStringLiteral("org.other.safari")));
        // Without a trusted browser image nobody may start the companion.
        BrowserPeerVerifier::Config none = config;
        none.browserImages.clear();
        EXPECT_FALSE(BrowserPeerVerifier(none).verifyChromePeer(fd));
        // A browser image that is not root-owned or is writable by others is not trusted either.
        const QString fake = test::makeShortSocketDir() + QStringLiteral("/sh");
        QFile::copy(QStringLiteral("/bin/sh"), fake);
        BrowserPeerVerifier::Config copied = config;
        copied.browserImages = {fake};
        EXPECT_FALSE(BrowserPeerVerifier(copied).verifyChromePeer(fd));
        ::close(fd);
        child->waitForFinished(5000);
    }

    // A copy of the right program elsewhere.
    {
        RelayListener listener;
        const QString copy = listener.runtime + QStringLiteral("/ZelvanVoiceSafari");
        ASSERT_TRUE(QFile::copy(handlerBinary(), copy));
        QFile::setPermissions(copy, QFile::permissions(handlerBinary()));
        auto child = startUnderShell(copy, listener.runtime);
        const int fd = listener.accept();
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(verifier.verifyChromePeer(fd));
        EXPECT_FALSE(verifier.verifySafariRelay(fd, QStringLiteral("at.qelto.zelvan.zodi.safari")));
        ::close(fd);
        child->waitForFinished(5000);
    }
}

// A browser updated in place while it runs keeps running the file it started from, which is no
// longer at its path: it may still start the companion while that file is root-owned and writable
// by nobody else.
TEST(BrowserPeerVerifier, ABrowserUpdatedWhileItRunsStillStartsTheCompanion) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to own a browser's file";
    const QString folder = test::makeShortSocketDir();
    const QString browser = folder + QStringLiteral("/browser");
    BrowserPeerVerifier::Config config;
    config.companionPath = handlerBinary();
    config.browserImages = {browser};
    const BrowserPeerVerifier verifier(config);
    const auto install = [&](QFile::Permissions permissions) {
        const QString fresh = browser + QStringLiteral(".new");
        QFile::remove(fresh);
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), fresh));
        ASSERT_TRUE(QFile::setPermissions(fresh, permissions));
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(browser).constData()), 0);
    };
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther;
    for (const bool writableByOthers : {false, true}) {
        SCOPED_TRACE(writableByOthers ? "writable by its group" : "root's own");
        install(writableByOthers ? executable | QFile::WriteGroup : executable);
        RelayListener listener;
        auto child = startUnderShell(handlerBinary(), listener.runtime, {}, browser);
        // The update puts a new file at the browser's path while the old one runs.
        install(executable);
        const int fd = listener.accept();
        ASSERT_GE(fd, 0);
        EXPECT_EQ(verifier.verifyChromePeer(fd).has_value(), !writableByOthers);
        ::close(fd);
        child->waitForFinished(5000);
    }
}

// The app trusts the handler file beside its own program, as forInstalledApp names it; the built
// handler must be there, or every relay the browser starts is turned away.
TEST(BrowserPeerVerifier, TheHandlerBesideTheAppIsAdmitted) {
    const QString beside = test::binaryDir() + QStringLiteral("/src/app/ZelvanVoiceSafari");
    ASSERT_TRUE(QFileInfo(beside).isExecutable()) << beside.toStdString();
    BrowserPeerVerifier::Config config;
    config.safariHandlerPath = beside;
    const BrowserPeerVerifier verifier(config);
    RelayListener listener;
    auto child = startUnderShell(beside, listener.runtime);
    const int fd = listener.accept();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(verifier.verifySafariRelay(fd, QStringLiteral("at.qelto.zelvan.zodi.safari")));
    ::close(fd);
    child->waitForFinished(5000);
}

TEST(BrowserPeerVerifier, AProcessOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a child as another user";
    constexpr uid_t kNobody = 65534;
    BrowserPeerVerifier::Config config;
    config.companionPath = handlerBinary();
    config.safariHandlerPath = handlerBinary();
    config.browserImages = {QStringLiteral("/bin/sh")};
    const BrowserPeerVerifier verifier(config);
    RelayListener listener(kNobody);
    auto child = startUnderShell(handlerBinary(), listener.runtime, [] {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
    });
    const int fd = listener.accept();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(wire::agentPeerCredentials(fd)->uid, kNobody);
    EXPECT_FALSE(verifier.verifyChromePeer(fd));
    EXPECT_FALSE(verifier.verifySafariRelay(fd, QStringLiteral("at.qelto.zelvan.zodi.safari")));
    ::close(fd);
    child->waitForFinished(5000);
}

TEST(BrowserPeerVerifier, ProcessIdentity) {
    EXPECT_FALSE(BrowserPeerVerifier::processIdentity(0));
    EXPECT_FALSE(BrowserPeerVerifier::processIdentity(1));
    const auto self = BrowserPeerVerifier::processIdentity(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->parent, ::getppid());
    EXPECT_GT(self->startSeconds, 0);
    EXPECT_EQ(BrowserPeerVerifier::processIdentity(::getpid()), self);
    const auto parent = BrowserPeerVerifier::processIdentity(::getppid());
    ASSERT_TRUE(parent);
    EXPECT_TRUE(
        parent->startSeconds < self->startSeconds ||
        (parent->startSeconds == self->startSeconds && parent->startMicroseconds <= self->startMicroseconds));
}

TEST(ChromeHostManifest, BytesOriginsAndRewrites) {
    EXPECT_TRUE(allowedOrigins(QString()).isEmpty());
    EXPECT_EQ(allowedOrigins(QStringLiteral("abc")), QStringList{QStringLiteral("chrome-extension://abc/")});
    // An admitted extension comes beside the build's own (whose id is empty here).
    EXPECT_TRUE(extensionOrigins(std::nullopt).isEmpty());
    EXPECT_EQ(extensionOrigins(QStringLiteral("abc")),
              QStringList{QStringLiteral("chrome-extension://abc/")});

    // The folder is made when missing; without origins nothing is written.
    const QString dir = test::makeTempDir() + QStringLiteral("/hosts");
    const QString path = dir + QStringLiteral("/at.qelto.zelvanvoice.json");
    EXPECT_EQ(installChromeHostManifest(QStringLiteral("/opt/zv"), dir, {}), false);
    EXPECT_FALSE(QFile::exists(path));

    const QStringList origins = allowedOrigins(QStringLiteral("abc"));
    const QByteArray expected = "{\n"
                                "    \"allowed_origins\": [\n"
                                "        \"chrome-extension://abc/\"\n"
                                "    ],\n"
                                "    \"description\": \"ZelvanVoice\",\n"
                                "    \"name\": \"at.qelto.zelvanvoice\",\n"
                                "    \"path\": \"/opt/zv/zelvan-agent\",\n"
                                "    \"type\": \"stdio\"\n"
                                "}\n";
    EXPECT_EQ(chromeHostManifest(QStringLiteral("/opt/zv/"), origins), expected);
    EXPECT_EQ(installChromeHostManifest(QStringLiteral("/opt/zv"), dir, origins), true);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    f.close();

    // The same bytes are left alone; a file that differs only in its last line feed is replaced.
    struct stat before {};
    ::stat(QFile::encodeName(path).constData(), &before);
    EXPECT_EQ(installChromeHostManifest(QStringLiteral("/opt/zv"), dir, origins), false);
    struct stat same {};
    ::stat(QFile::encodeName(path).constData(), &same);
    EXPECT_EQ(before.st_ino, same.st_ino);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(expected.chopped(1));
    f.close();
    EXPECT_EQ(installChromeHostManifest(QStringLiteral("/opt/zv"), dir, origins), true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), expected);
    f.close();
    // A moved app rewrites it.
    EXPECT_EQ(installChromeHostManifest(QStringLiteral("/srv/zv"), dir, origins), true);
}

// Every Linux browser that was started once (its own folder exists) gets the manifest in its
// NativeMessagingHosts; one never started gets no folder made for it.
TEST(ChromeHostManifest, EveryExistingBrowserFolderGetsOne) {
    const QString config = test::makeTempDir();
    const auto manifest = [&](const char* folder) {
        return config + QLatin1Char('/') + QLatin1String(folder) +
               QStringLiteral("/NativeMessagingHosts/at.qelto.zelvanvoice.json");
    };
    const QStringList origins = allowedOrigins(QStringLiteral("abc"));
    const BrowserTable& table = BrowserTable::linuxDesktop();
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/chromium")));
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/BraveSoftware/Brave-Browser")));

    EXPECT_EQ(installChromeHostManifests(QStringLiteral("/opt/zv"), {}, config, table), 0);
    EXPECT_FALSE(QFile::exists(manifest("chromium")));
    EXPECT_EQ(installChromeHostManifests(QStringLiteral("/opt/zv"), origins, config, table), 2);
    EXPECT_TRUE(QFile::exists(manifest("chromium")));
    EXPECT_TRUE(QFile::exists(manifest("BraveSoftware/Brave-Browser")));
    EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral("/google-chrome")));
    EXPECT_FALSE(QFileInfo::exists(config + QStringLiteral("/microsoft-edge")));
    EXPECT_EQ(installChromeHostManifests(QStringLiteral("/opt/zv"), origins, config, table), 0);

    // A folder that takes no manifest is reported; the others are written all the same.
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/google-chrome")));
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/microsoft-edge")));
    QFile block(config + QStringLiteral("/microsoft-edge/NativeMessagingHosts"));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    EXPECT_FALSE(installChromeHostManifests(QStringLiteral("/opt/zv"), origins, config, table));
    EXPECT_TRUE(QFile::exists(manifest("google-chrome")));

    // A browser folder replaced by a plain file takes no manifest, and the log says so.
    ASSERT_TRUE(QDir(config + QStringLiteral("/chromium")).removeRecursively());
    QFile plain(config + QStringLiteral("/chromium"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    test::logs().clear();
    EXPECT_FALSE(installChromeHostManifests(QStringLiteral("/opt/zv"), origins, config, table));
    EXPECT_TRUE(test::logs().containsAnywhere(config + QStringLiteral("/chromium ist kein Ordner")));
}

// What stands under the manifest's name in the browser's folder is the user's: a pipe, a link to a
// device or another install's manifest. Each is replaced at once by ours; a pipe or device costs
// a log line, a foreign manifest is named with the program it named.
TEST(ChromeHostManifest, WhateverStandsInItsPlaceIsReplacedAndTold) {
    const QString dir = test::makeTempDir() + QStringLiteral("/hosts");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/at.qelto.zelvanvoice.json");
    const QStringList origins = allowedOrigins(QStringLiteral("abc"));
    const struct {
        const char* what;
        std::function<void()> place;
        const char* told;
    } cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "keine lesbare Datei"},
        {"link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         "keine lesbare Datei"},
        {"another install's manifest",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(chromeHostManifest(QStringLiteral("/home/u/Other Copy"), origins));
         },
         "Fremdes Host-Manifest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        c.place();
        test::logs().clear();
        EXPECT_EQ(installChromeHostManifest(QStringLiteral("/opt/zv"), dir, origins), true);
        EXPECT_TRUE(test::logs().containsAnywhere(QString::fromUtf8(c.told)));
        const QFileInfo info(path);
        EXPECT_TRUE(info.isFile() && !info.isSymLink());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), chromeHostManifest(QStringLiteral("/opt/zv"), origins));
    }
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("/home/u/Other Copy/zelvan-agent")));
    // Ours, only with other origins: an update of our own, told nothing.
    test::logs().clear();
    EXPECT_EQ(
        installChromeHostManifest(QStringLiteral("/opt/zv"), dir, allowedOrigins(QStringLiteral("def"))),
        true);
    EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("Host-Manifest")));
}

} // namespace zv
