// The update controller and its user driver on a scripted update machinery, on virtual time.

#include "shell/UpdaterController.h"
#include "platform/updates/sim/SimSoftwareUpdater.h"
#include "support/TestEnvironment.h"
#include "support/UpdateGateFakes.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_UpdaterControllerTest {

using MC = UpdaterController::ManualCheck;
using MR = UpdaterController::AppMenuResult;

// Wall time of the test scheduler: 2026-01-01T00:00Z.
constexpr double kNow = 1767225600.0;

struct Fixture : ::testing::Test {
    sim::SimSoftwareUpdater machinery;
    SettableUpdateGates gates;
    UpdaterController updater{machinery, gates, UpdateConfig{}, 100};
    UpdaterUserDriver& driver = updater.driver();

    void start() {
        updater.start();
        ASSERT_TRUE(updater.hasUpdater());
    }
    // The machinery reports a downloaded update of `build`, ready to install.
    void ready(const QString& build, const QString& version = QStringLiteral("2.0")) {
        driver.showUpdateFound({version, build}, {UpdateStage::notDownloaded, false},
                               std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &machinery));
        machinery.answers.clear();
        driver.showDownloadInitiated();
        driver.showReadyToInstallAndRelaunch(
            std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &machinery));
    }
    static RequiredUpdatePolicy policy(qint64 minimum, double installAfter = kNow - 60) {
        return {QStringLiteral("p1"), minimum, installAfter, std::nullopt};
    }
    void passGate() {
        updater.beginLaunchGate();
        driver.showUpdateNotFound({}, [] {});
        ASSERT_TRUE(updater.launchGatePassed());
    }
};

} // namespace detail_UpdaterControllerTest

using UpdaterControllerTest = detail_UpdaterControllerTest::Fixture;
using detail_UpdaterControllerTest::kNow;
using detail_UpdaterControllerTest::MC;
using detail_UpdaterControllerTest::MR;

TEST(UpdaterUserDriver, ReadsBuildNumbers) {
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"142", 142},
        {"+7", 7},
        {"-3", -3},
        {"1.2", std::nullopt},
        {"142a", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(UpdaterUserDriver::parseBuild(QString::fromLatin1(text)), expected) << text;
}

TEST(UpdaterUserDriver, DownloadsEverythingFoundAndAsksOnlyWhenReady) {
    sim::SimSoftwareUpdater machinery;
    UpdaterUserDriver driver;
    QStringList events;
    QObject::connect(&driver, &UpdaterUserDriver::checkFoundUpdate, [&](std::optional<QString> v) {
        events << QStringLiteral("found ") + v.value_or(QString());
    });
    QObject::connect(&driver, &UpdaterUserDriver::readyToInstall, [&](std::optional<QString> v) {
        events << QStringLiteral("ready ") + v.value_or(QString());
    });
    QObject::connect(&driver, &UpdaterUserDriver::updaterError,
                     [&](const QString& m) { events << QStringLiteral("error ") + m; });
    QObject::connect(&driver, &UpdaterUserDriver::dismissed, [&] { events << QStringLiteral("dismiss"); });

    // A background find calls nothing and is answered install.
    driver.showUpdateFound({QStringLiteral("2.0"), QStringLiteral("200")},
                           {UpdateStage::notDownloaded, false},
                           std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &machinery));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(machinery.answers, QStringList{QStringLiteral("install")});
    EXPECT_EQ(driver.latestBuild, 200);

    // Already staged: reported as ready with the version just stored, not answered.
    driver.showUpdateFound({QStringLiteral("2.1"), QStringLiteral("201")}, {UpdateStage::installing, true},
                           std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &machinery));
    EXPECT_EQ(events, QStringList{QStringLiteral("ready 2.1")});
    EXPECT_EQ(machinery.answers.size(), 1);

    // An error: the error, then the acknowledgement, then the dismissal.
    driver.showDownloadInitiated();
    driver.showUpdaterError(QStringLiteral("kaputt"), [&] { events << QStringLiteral("ack"); });
    EXPECT_EQ(events, (QStringList{QStringLiteral("ready 2.1"), QStringLiteral("error kaputt"),
                                   QStringLiteral("ack"), QStringLiteral("dismiss")}));
    EXPECT_FALSE(driver.isDownloading);
    driver.dismissUpdateInstallation();
    EXPECT_FALSE(driver.latestBuild);
    EXPECT_EQ(driver.latestVersion, QStringLiteral("2.1"));
}

TEST_F(UpdaterControllerTest, MachineryThatCannotStartFailsEveryRequestAtOnce) {
    // A build without a feed says so once, as information; with a feed, the start failed.
    for (const bool withFeed : {false, true}) {
        SCOPED_TRACE(withFeed ? "with a feed" : "without a feed");
        logs().clear();
        UpdateConfig config;
        if (withFeed)
            config.feed = QUrl(QStringLiteral("https://updates.example/feed.xml"));
        sim::SimSoftwareUpdater broken;
        broken.startError = QStringLiteral("Kein gültiger Update-Schlüssel konfiguriert.");
        UpdaterController other{broken, gates, config, 100};
        other.start();
        other.start();
        EXPECT_FALSE(other.hasUpdater());
        int failures = 0, told = 0;
        for (const test::LogLine& line : logs().lines()) {
            failures += line.message.contains(QStringLiteral("Updater-Start fehlgeschlagen")) &&
                        line.type == QtWarningMsg;
            told += line.message.contains(QStringLiteral("aktualisiert sich nicht selbst")) &&
                    line.type == QtInfoMsg;
        }
        EXPECT_EQ(failures, withFeed ? 2 : 0);
        EXPECT_EQ(told, withFeed ? 0 : 1);
        // What the user reads of it: that the updater did not start, or that this build does not
        // update itself.
        const QString reason = withFeed ? QStringLiteral("Updater nicht konfiguriert")
                                        : QStringLiteral("Dieser Build aktualisiert sich nicht selbst.");
        EXPECT_EQ(other.manualCheck(), UpdaterController::ManualCheckState(MC::Failed{reason}));
        std::optional<UpdaterController::AppMenuCheckResult> menu;
        other.checkFromAppMenu([&](auto r) { menu = r; });
        EXPECT_EQ(menu, UpdaterController::AppMenuCheckResult(MR::Failed{reason}));
    }

    machinery.startError = QStringLiteral("Kein Update-Feed konfiguriert.");
    updater.start();
    EXPECT_FALSE(updater.hasUpdater());
    const QString noFeed = QStringLiteral("Dieser Build aktualisiert sich nicht selbst.");
    EXPECT_EQ(updater.manualCheck(), UpdaterController::ManualCheckState(MC::Failed{noFeed}));

    std::optional<UpdaterController::AppMenuCheckResult> menu;
    updater.checkFromAppMenu([&](auto r) { menu = r; });
    EXPECT_EQ(menu, UpdaterController::AppMenuCheckResult(MR::Failed{noFeed}));
    updater.beginLaunchGate();
    EXPECT_TRUE(updater.launchGatePassed());
    bool fellBack = false;
    QObject::connect(&updater, &UpdaterController::requiredInstallFellBack, [&] { fellBack = true; });
    updater.installRequiredUpdateNow();
    EXPECT_TRUE(fellBack);
    EXPECT_EQ(machinery.checks, 0);
}

TEST_F(UpdaterControllerTest, ManualResultShowsFiveSecondsAndANewerStateIsNotReset) {
    start();
    updater.checkForUpdates();
    EXPECT_EQ(updater.manualCheck(), UpdaterController::ManualCheckState(MC::Checking{}));
    driver.showUpdateNotFound({}, [] {});
    EXPECT_EQ(updater.manualCheck(), UpdaterController::ManualCheckState(MC::UpToDate{}));
    scheduler().advance(std::chrono::seconds(3));
    updater.checkForUpdates();
    driver.showUpdaterError(QStringLiteral("Netz weg"), [] {});
    scheduler().advance(std::chrono::seconds(3)); // the first reset is due now, but stale
    EXPECT_EQ(updater.manualCheck(),
              UpdaterController::ManualCheckState(MC::Failed{QStringLiteral("Netz weg")}));
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(updater.manualCheck(), UpdaterController::ManualCheckState(MC::Idle{}));

    // An error while nothing is shown changes nothing.
    driver.showUpdaterError(QStringLiteral("still"), [] {});
    EXPECT_EQ(updater.manualCheck(), UpdaterController::ManualCheckState(MC::Idle{}));
}

TEST_F(UpdaterControllerTest, MenuChecks) {
    start();
    std::vector<UpdaterController::AppMenuCheckResult> first;
    std::vector<UpdaterController::AppMenuCheckResult> second;
    updater.checkFromAppMenu([&](auto r) { first.push_back(r); });
    updater.checkFromAppMenu([&](auto r) { second.push_back(r); });
    driver.showUpdateFound({QStringLiteral("2.0"), QStringLiteral("200")}, {UpdateStage::notDownloaded, true},
                           std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &machinery));
    EXPECT_TRUE(first.empty()) << "replaced completions are never called";
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], UpdaterController::AppMenuCheckResult(MR::FoundDownloading{QStringLiteral("2.0")}));
    EXPECT_EQ(machinery.checks, 2);

    machinery.inProgress = true;
    std::optional<UpdaterController::AppMenuCheckResult> busy;
    updater.checkFromAppMenu([&](auto r) { busy = r; });
    EXPECT_EQ(busy, UpdaterController::AppMenuCheckResult(MR::AlreadyInProgress{}));

    driver.showReadyToInstallAndRelaunch(std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &machinery));
    EXPECT_TRUE(updater.updateReady());
    EXPECT_EQ(updater.readyVersion(), QStringLiteral("2.0"));
    std::optional<UpdaterController::AppMenuCheckResult> readyResult;
    updater.checkFromAppMenu([&](auto r) { readyResult = r; });
    EXPECT_EQ(readyResult, UpdaterController::AppMenuCheckResult(MR::UpdateReady{}));
    EXPECT_EQ(machinery.checks, 2);
}

TEST_F(UpdaterControllerTest, LaunchGate) {
    start();
    // Nothing found within 3 s: the window appears.
    updater.beginLaunchGate();
    EXPECT_EQ(machinery.checks, 1);
    scheduler().advance(std::chrono::milliseconds(2999));
    EXPECT_FALSE(updater.launchGatePassed());
    scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(updater.launchGatePassed());
}

TEST_F(UpdaterControllerTest, LaunchGateInstallsAnUpdateOnlyWhenAutomaticInstallIsSafe) {
    for (const bool safe : {true, false}) {
        SCOPED_TRACE(safe);
        sim::SimSoftwareUpdater m;
        SettableUpdateGates uGates;
        uGates.automatic = safe;
        UpdaterController u(m, uGates, UpdateConfig{}, 100);
        u.start();
        u.beginLaunchGate();
        u.driver().showUpdateFound({QStringLiteral("2.0"), QStringLiteral("200")},
                                   {UpdateStage::notDownloaded, false},
                                   std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &m));
        u.driver().showDownloadInitiated();
        scheduler().advance(std::chrono::seconds(80)); // the gate waits 90 s after a download started
        EXPECT_FALSE(u.launchGatePassed());
        m.answers.clear();
        u.driver().showReadyToInstallAndRelaunch(std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &m));
        if (safe) {
            EXPECT_EQ(m.answers, QStringList{QStringLiteral("install")});
            EXPECT_EQ(u.installHandover(), UpdateHandover::automatic);
            EXPECT_FALSE(u.launchGatePassed());
            scheduler().advance(std::chrono::seconds(60));
            EXPECT_TRUE(u.launchGatePassed()) << "shown if the application has not quit by then";
        } else {
            EXPECT_TRUE(m.answers.isEmpty());
            EXPECT_TRUE(u.updateReady());
            EXPECT_TRUE(u.launchGatePassed());
        }
    }
}

TEST_F(UpdaterControllerTest, RequiredPolicy) {
    start();
    passGate();
    gates.automatic = true;

    // A policy for newer builds starts a check at once, and no second one within 300 s.
    updater.setRequiredPolicy(policy(150));
    EXPECT_EQ(machinery.checks, 2);
    scheduler().advance(std::chrono::seconds(10));
    EXPECT_EQ(machinery.checks, 2);

    // The update it finds is too old: skipped.
    ready(QStringLiteral("120"));
    EXPECT_EQ(machinery.answers, QStringList{QStringLiteral("skip")});
    EXPECT_FALSE(updater.updateReady());

    // Handed again unchanged: no early check; after 300 s the loop checks again.
    updater.setRequiredPolicy(policy(150));
    EXPECT_EQ(machinery.checks, 2);
    scheduler().advance(std::chrono::seconds(295));
    EXPECT_EQ(machinery.checks, 3);

    // A sufficient update is installed only while automatic installs are safe.
    machinery.answers.clear();
    gates.automatic = false;
    ready(QStringLiteral("160"));
    EXPECT_TRUE(machinery.answers.isEmpty());
    EXPECT_TRUE(updater.updateReady());
    updater.setRequiredPolicy(policy(150)); // refreshed by the service
    gates.automatic = true;
    scheduler().advance(std::chrono::seconds(5));
    EXPECT_EQ(machinery.answers, QStringList{QStringLiteral("install")});
    EXPECT_EQ(updater.installHandover(), UpdateHandover::automatic);

    // The install is dismissed: the next policy check waits 300 s.
    driver.dismissUpdateInstallation();
    EXPECT_EQ(updater.installHandover(), UpdateHandover::none);
    EXPECT_EQ(updater.nextRequiredCheck(), scheduler().clock().continuous() + std::chrono::seconds(300));
}

TEST_F(UpdaterControllerTest, PolicyLosesItsEffectWhenNotConfirmedForTenMinutes) {
    start();
    passGate();
    gates.automatic = true;
    updater.setRequiredPolicy(policy(150, kNow + 3600)); // due only in an hour
    EXPECT_EQ(machinery.checks, 2);
    ready(QStringLiteral("160"));
    EXPECT_TRUE(machinery.answers.isEmpty());
    // An hour later it is due, but the service has not confirmed it since: nothing happens. The
    // computer slept most of that hour, which the policy's age counts too.
    scheduler().sleepSystem(std::chrono::minutes(55));
    scheduler().advance(std::chrono::minutes(6));
    EXPECT_TRUE(machinery.answers.isEmpty());
    EXPECT_TRUE(updater.updateReady());
}

TEST_F(UpdaterControllerTest, PoliciesThatDoNotApplyCountAsNone) {
    for (qint64 build : {qint64(0), qint64(100)}) {
        sim::SimSoftwareUpdater m;
        UpdaterController u(m, gates, UpdateConfig{}, build);
        u.start();
        u.beginLaunchGate();
        u.driver().showUpdateNotFound({}, [] {});
        u.setRequiredPolicy(policy(build == 0 ? 150 : 90)); // build 0 or already new enough
        EXPECT_FALSE(u.requiredPolicy());
        EXPECT_EQ(m.checks, 1);
    }
}

TEST_F(UpdaterControllerTest, QuitDuringAUserRequestedInstallWaitsForTheDelivery) {
    start();
    passGate();
    gates.deliveryComplete = false;
    ready(QStringLiteral("200"));
    updater.installReadyUpdate();
    EXPECT_EQ(machinery.answers, QStringList{QStringLiteral("install")});
    EXPECT_EQ(updater.installHandover(), UpdateHandover::userRequested);

    int retries = 0;
    EXPECT_FALSE(updater.allowsTermination());
    driver.showInstallingUpdate(false, [&] { ++retries; });
    scheduler().advance(std::chrono::seconds(3));
    EXPECT_EQ(retries, 0);
    gates.deliveryComplete = true;
    scheduler().advance(std::chrono::seconds(1));
    EXPECT_EQ(retries, 1);
    EXPECT_TRUE(updater.allowsTermination());
    scheduler().advance(std::chrono::seconds(5));
    EXPECT_EQ(retries, 1);
}

TEST_F(UpdaterControllerTest, RequiredInstallNow) {
    start();
    passGate();
    // Nothing waiting: a check, and the fallback after 12 s when nothing turns up.
    int fallbacks = 0;
    int blocked = 0;
    QObject::connect(&updater, &UpdaterController::requiredInstallFellBack, [&] { ++fallbacks; });
    QObject::connect(&updater, &UpdaterController::requiredInstallBlocked, [&] { ++blocked; });
    updater.installRequiredUpdateNow();
    EXPECT_EQ(machinery.checks, 2);
    scheduler().advance(std::chrono::seconds(12));
    EXPECT_EQ(fallbacks, 1);

    // A download that turns up pushes the deadline to 90 s; the update is then installed.
    updater.installRequiredUpdateNow();
    driver.showUpdateFound({QStringLiteral("2.0"), QStringLiteral("200")}, {UpdateStage::notDownloaded, true},
                           std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &machinery));
    driver.showDownloadInitiated();
    scheduler().advance(std::chrono::seconds(60));
    EXPECT_EQ(fallbacks, 1);
    machinery.answers.clear();
    driver.showReadyToInstallAndRelaunch(std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &machinery));
    EXPECT_EQ(machinery.answers, QStringList{QStringLiteral("install")});
    EXPECT_EQ(updater.installHandover(), UpdateHandover::userRequested);
    // The install is dismissed without the application quitting: the caller's fallback, once.
    driver.dismissUpdateInstallation();
    EXPECT_EQ(fallbacks, 2);
    scheduler().advance(std::chrono::seconds(100));
    EXPECT_EQ(fallbacks, 2);

    // Not safe now: parked, and the caller hears why.
    EXPECT_EQ(blocked, 0);
    gates.safe = false;
    updater.installRequiredUpdateNow();
    machinery.answers.clear();
    driver.showReadyToInstallAndRelaunch(std::bind_front(&sim::SimSoftwareUpdater::recordAnswer, &machinery));
    EXPECT_TRUE(machinery.answers.isEmpty());
    EXPECT_TRUE(updater.updateReady());
    EXPECT_EQ(blocked, 1);
    EXPECT_EQ(fallbacks, 2);
}

} // namespace zv::test
