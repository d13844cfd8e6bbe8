// The update machinery against the development service over real HTTP: only a signed, newer build
// from a permitted address is staged; the installer swaps the installation folder after the
// process ended.

#include "platform/updates/linux/FeedSoftwareUpdater.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace zv::test {

namespace detail_FeedSoftwareUpdaterTest {

// A fresh Ed25519 key pair; signs with the private half.
struct Signer {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    ~Signer() { EVP_PKEY_free(key); }
    QByteArray publicKey() const {
        unsigned char raw[32];
        std::size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(key, raw, &size);
        return QByteArray(reinterpret_cast<const char*>(raw), qsizetype(size));
    }
    QByteArray sign(const QByteArray& data) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        unsigned char signature[64];
        std::size_t size = sizeof signature;
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char*>(data.constData()),
                       std::size_t(data.size()));
        EVP_MD_CTX_free(context);
        return QByteArray(reinterpret_cast<const char*>(signature), qsizetype(size));
    }
};

// Records what the machinery told the user and answers every question with install.
struct Driver : UpdateUserDriver {
    QStringList events;
    void showUpdatePermissionRequest(std::function<void(bool, bool)>) override {}
    void showUpdateFound(const FoundUpdate& item, const FoundUpdateState&,
                         std::function<void(UpdateChoice)> reply) override {
        events << QStringLiteral("found ") + item.version;
        reply(UpdateChoice::install);
    }
    void showUpdateNotFound(const QString&, std::function<void()> ack) override {
        events << QStringLiteral("not found");
        ack();
    }
    void showUpdaterError(const QString& message, std::function<void()> ack) override {
        events << QStringLiteral("error ") + message;
        ack();
    }
    void showDownloadInitiated() override { events << QStringLiteral("download"); }
    void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)>) override {
        events << QStringLiteral("ready");
    }
    void showInstallingUpdate(bool, std::function<void()>) override {
        events << QStringLiteral("installing");
    }
    void showUpdateInstalledAndRelaunched(bool, std::function<void()> ack) override { ack(); }
    void dismissUpdateInstallation() override { events << QStringLiteral("dismiss"); }
};

const QByteArray kPayload = QByteArray("a packed build\n").repeated(100);

struct Fixture : ::testing::Test {
    ServiceFixture server;
    Signer signer;
    Driver driver;
    FeedSoftwareUpdater updater;
    UpdateConfig config;

    void SetUp() override {
        config.feed = QUrl(server.baseURL() + QStringLiteral("/feed.json"));
        config.publicKey = QString::fromLatin1(signer.publicKey().toBase64());
        config.currentBuild = 100;
        config.installationFolder = makeTempDir(QStringLiteral("install"));
        config.executableName = QStringLiteral("ZelvanVoice");
        config.stagingFolder = makeTempDir(QStringLiteral("staging"));
        server.on("/payload.tar.gz", HttpReply::json(200, kPayload));
    }
    QJsonObject item(qint64 build, const QByteArray& signature, const QString& url = {}) const {
        return QJsonObject{{QStringLiteral("build"), build},
                           {QStringLiteral("version"), QStringLiteral("1.%1").arg(build)},
                           {QStringLiteral("url"),
                            url.isEmpty() ? server.baseURL() + QStringLiteral("/payload.tar.gz") : url},
                           {QStringLiteral("length"), kPayload.size()},
                           {QStringLiteral("ed25519"), QString::fromLatin1(signature.toBase64())}};
    }
    void serveFeed(const QJsonArray& items) {
        server.on(
            "/feed.json",
            HttpReply::json(200, QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson()));
    }
    // Runs one check until the machinery is idle or waits for the quit.
    void check() {
        ASSERT_TRUE(updater.start(driver, config));
        updater.checkForUpdates();
        ASSERT_TRUE(scheduler().pumpUntil([&] {
            return !driver.events.isEmpty() &&
                   (driver.events.last() == QStringLiteral("ready") || !updater.sessionInProgress());
        }));
    }
    int stagedFiles() const { return int(QDir(config.stagingFolder).entryList(QDir::Files).size()); }
};

} // namespace detail_FeedSoftwareUpdaterTest

using FeedSoftwareUpdaterTest = detail_FeedSoftwareUpdaterTest::Fixture;
using detail_FeedSoftwareUpdaterTest::kPayload;
using detail_FeedSoftwareUpdaterTest::Signer;

TEST_F(FeedSoftwareUpdaterTest, StartsOnlyWithAPermittedFeedAndAKey) {
    struct Case {
        const char* name;
        QString feed;
        QString key;
        bool starts;
    };
    const QString key = config.publicKey;
    const Case cases[] = {
        {"loopback http", config.feed.toString(), key, true},
        {"https", QStringLiteral("https://updates.example.com/feed.json"), key, true},
        {"no feed", QString(), key, false},
        {"plain http elsewhere", QStringLiteral("http://updates.example.com/feed.json"), key, false},
        {"no key", config.feed.toString(), QString(), false},
        {"short key", config.feed.toString(), QStringLiteral("AAAA"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedSoftwareUpdater fresh;
        UpdateConfig cfg = config;
        cfg.feed = QUrl(c.feed);
        cfg.publicKey = c.key;
        EXPECT_EQ(fresh.start(driver, cfg).has_value(), c.starts);
    }
}

TEST_F(FeedSoftwareUpdaterTest, StagesASignedNewerBuild) {
    serveFeed({item(90, signer.sign(kPayload)), item(120, signer.sign(kPayload))});
    check();
    EXPECT_EQ(driver.events, (QStringList{QStringLiteral("found 120"), QStringLiteral("download"),
                                          QStringLiteral("ready")}));
    ASSERT_TRUE(updater.stagedArchive());
    QFile staged(*updater.stagedArchive());
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(staged.readAll(), kPayload);
}

TEST_F(FeedSoftwareUpdaterTest, RefusesWhatItCannotTrust) {
    Signer stranger;
    QByteArray tampered = signer.sign(kPayload);
    tampered[5] = char(tampered[5] ^ 1);
    struct Case {
        const char* name;
        QJsonArray items;
        QString outcome;
    };
    const Case cases[] = {
        {"signed by another key", {item(120, stranger.sign(kPayload))}, QStringLiteral("error")},
        {"tampered signature", {item(120, tampered)}, QStringLiteral("error")},
        {"older and same build",
         {item(99, signer.sign(kPayload)), item(100, signer.sign(kPayload))},
         QStringLiteral("not found")},
        {"plain http elsewhere",
         {item(120, signer.sign(kPayload), QStringLiteral("http://updates.example.com/p.tgz"))},
         QStringLiteral("not found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.events.clear();
        serveFeed(c.items);
        check();
        ASSERT_FALSE(driver.events.isEmpty());
        EXPECT_TRUE(driver.events.last().startsWith(c.outcome))
            << driver.events.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(updater.stagedArchive());
        EXPECT_EQ(stagedFiles(), 0);
    }
}

TEST_F(FeedSoftwareUpdaterTest, InstallerSwapsTheFolderAfterTheProcessEnded) {
    // The installed program and the update are small shell scripts: the new one leaves a mark.
    const QString folder = config.installationFolder;
    const QString mark = makeTempDir(QStringLiteral("mark")) + QStringLiteral("/started");
    QFile old(folder + QStringLiteral("/ZelvanVoice"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("#!/bin/sh\nexit 3\n");
    old.close();
    old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString build = makeTempDir(QStringLiteral("build"));
    QFile fresh(build + QStringLiteral("/ZelvanVoice"));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.write(QByteArray("#!/bin/sh\necho new > '") + QFile::encodeName(mark) + "'\n");
    fresh.close();
    fresh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString archive = makeTempDir(QStringLiteral("packed")) + QStringLiteral("/u.tar.gz");
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("/bin/tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"),
                                                       build, QStringLiteral(".")}),
        0);
    QFile packed(archive);
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    const QByteArray bytes = packed.readAll();
    server.on("/payload.tar.gz", HttpReply::json(200, bytes));
    QJsonObject signedItem = item(120, signer.sign(bytes));
    signedItem[QStringLiteral("length")] = bytes.size();
    serveFeed({signedItem});
    check();
    ASSERT_TRUE(updater.stagedArchive());

    // The helper waits for the process it was given (here a short-lived child) to end first.
    QProcess running;
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.3")});
    ASSERT_TRUE(running.waitForStarted());
    QProcess helper;
    helper.start(QStringLiteral("/bin/sh"), updater.installerArguments(running.processId()));
    // Reaped here once it ends, so that it does not linger as a zombie the helper keeps seeing.
    ASSERT_TRUE(running.waitForFinished(20000));
    ASSERT_TRUE(helper.waitForFinished(20000));
    EXPECT_EQ(helper.exitCode(), 0);
    QFile started(mark);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), "new\n");
    EXPECT_FALSE(QFile::exists(*updater.stagedArchive()));
    EXPECT_EQ(
        QDir(QFileInfo(folder).absolutePath())
            .entryList({QFileInfo(folder).fileName() + QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden)
            .size(),
        0);
}

} // namespace zv::test
