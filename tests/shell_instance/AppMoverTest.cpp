// Moving the installation folder into the Applications folder, in temporary folders.

#include "shell/AppMover.h"
#include "platform/installlocation/sim/SimInstallLocation.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zv::test {

namespace detail_AppMoverTest {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Fixture : ::testing::Test {
    QString root = makeTempDir(QStringLiteral("mover"));
    QString applications = root + QStringLiteral("/Applications");
    QString userApplications = root + QStringLiteral("/home/Applications");
    sim::SimInstallLocation location;
    AppMover mover{location, 812};
    std::optional<AppMover::Outcome> outcome;

    void SetUp() override {
        QDir().mkpath(applications);
        QDir().mkpath(userApplications);
        location.folders = {applications, userApplications};
    }
    // An installation folder with a program, a library folder and a relative link.
    QString makeBundle(const QString& path, const QByteArray& version = "v2") {
        write(path + QStringLiteral("/ZelvanVoice"), "program " + version);
        write(path + QStringLiteral("/lib/libzv.so"), "library " + version);
        EXPECT_EQ(
            ::symlink("lib/libzv.so", QFile::encodeName(path + QStringLiteral("/libzv.so")).constData()), 0);
        return path;
    }
    void run() {
        mover.moveIfNeeded([this](AppMover::Outcome o) {
            EXPECT_FALSE(outcome);
            outcome = o;
        });
    }
};

} // namespace detail_AppMoverTest

using AppMoverTest = detail_AppMoverTest::Fixture;
using detail_AppMoverTest::read;

TEST_F(AppMoverTest, DecidesWhetherABundleIsOutsideTheApplicationsFolders) {
    const QString installed = makeBundle(applications + QStringLiteral("/ZV"));
    const QString alias = root + QStringLiteral("/alias");
    ASSERT_EQ(::symlink(QFile::encodeName(installed).constData(), QFile::encodeName(alias).constData()), 0);
    struct Case {
        QString bundle;
        bool move;
    };
    const Case cases[] = {
        {installed, false},
        {alias, false}, // the installation itself under another name
        {applications + QStringLiteral("/Tools/ZV"), false},
        {userApplications + QStringLiteral("/ZV"), false},
        {root + QStringLiteral("/applications/ZV"), false}, // differs only in case
        {root + QStringLiteral("/Downloads/ZV"), true},
        {root + QStringLiteral("/ApplicationsOld/ZV"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mover.needsMove(c.bundle), c.move) << c.bundle.toStdString();

    location.folders.clear(); // a build without Applications folders never moves
    EXPECT_FALSE(mover.needsMove(root + QStringLiteral("/Downloads/ZV")));
}

TEST_F(AppMoverTest, QuitOrNoQuestionLeavesEverythingInPlace) {
    location.bundle = makeBundle(root + QStringLiteral("/Downloads/ZV"));
    location.answer = false;
    run();
    EXPECT_EQ(outcome, AppMover::Outcome::quit);
    outcome.reset();
    location.answer = std::nullopt;
    run();
    EXPECT_EQ(outcome, AppMover::Outcome::stay);
    EXPECT_EQ(location.questions.size(), 2);
    EXPECT_EQ(location.questions[0].moveButton, QStringLiteral("Verschieben & neu starten"));
    EXPECT_FALSE(QFileInfo::exists(applications + QStringLiteral("/ZV")));
    EXPECT_TRUE(location.relaunched.isEmpty());
}

TEST_F(AppMoverTest, MovesReplacesAndRelaunchesTheVerifiedCopy) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        outcome.reset();
        location.relaunched.clear();
        const QString destination = applications + QStringLiteral("/ZV");
        if (existing) {
            makeBundle(destination, "v1");
            // A temporary item an earlier attempt left behind.
            detail_AppMoverTest::write(applications + QStringLiteral("/.ZV.812.tmp/stale"), "x");
        }
        location.bundle = makeBundle(root + QStringLiteral("/Downloads/ZV"));
        run();
        EXPECT_EQ(outcome, AppMover::Outcome::relaunched);
        EXPECT_EQ(location.relaunched, QStringList{destination + QStringLiteral("/ZelvanVoice")});
        EXPECT_EQ(read(destination + QStringLiteral("/ZelvanVoice")), "program v2");
        EXPECT_EQ(read(destination + QStringLiteral("/libzv.so")), "library v2");
        EXPECT_EQ(QFile::symLinkTarget(destination + QStringLiteral("/libzv.so")),
                  destination + QStringLiteral("/lib/libzv.so"));
        EXPECT_FALSE(QFileInfo::exists(location.bundle)) << "the old copy is deleted";
        EXPECT_EQ(QDir(applications).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("ZV")});
        QDir(destination).removeRecursively();
    }
}

TEST_F(AppMoverTest, FailedCopyNeverRelaunchesAPartialOrOldCopy) {
    // A socket inside the bundle cannot be copied; the bundle lies in a short folder for its path.
    const QString bundle = makeShortSocketDir() + QStringLiteral("/ZV");
    makeBundle(bundle);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(bundle + QStringLiteral("/zz.sock"));
    std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    location.bundle = bundle;

    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        outcome.reset();
        const QString destination = applications + QStringLiteral("/ZV");
        if (existing)
            makeBundle(destination, "v1");
        run();
        EXPECT_EQ(outcome, AppMover::Outcome::stay);
        EXPECT_TRUE(location.relaunched.isEmpty());
        EXPECT_EQ(read(destination + QStringLiteral("/ZelvanVoice")),
                  existing ? QByteArray("program v1") : QByteArray());
        EXPECT_EQ(QDir(applications).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  existing ? QStringList{QStringLiteral("ZV")} : QStringList{});
        EXPECT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/ZelvanVoice")));
    }
    ::close(fd);
    EXPECT_TRUE(logs().contains(QStringLiteral("InstallLocation"), QStringLiteral("fehlgeschlagen")));
}

TEST_F(AppMoverTest, OnlyAMissingAttributeCountsAsQuarantineGone) {
    const QString bundle = makeBundle(root + QStringLiteral("/q"));
    const QByteArray file = QFile::encodeName(bundle + QStringLiteral("/ZelvanVoice"));
    ASSERT_EQ(::setxattr(file.constData(), AppMover::kQuarantineAttribute, "1", 1, 0), 0);
    EXPECT_EQ(AppMover::quarantineState(bundle + QStringLiteral("/ZelvanVoice")),
              AppMover::Quarantine::present);
    EXPECT_FALSE(AppMover::removeQuarantine(bundle));
    EXPECT_EQ(AppMover::quarantineState(bundle + QStringLiteral("/ZelvanVoice")), AppMover::Quarantine::gone);
    // A read that fails for another reason says nothing about the mark.
    EXPECT_EQ(AppMover::quarantineState(bundle + QStringLiteral("/missing")), AppMover::Quarantine::unknown);
}

TEST_F(AppMoverTest, OldCopyIsDeletedOnlyWhenItIsAnotherItem) {
    const QString installed = makeBundle(applications + QStringLiteral("/ZV"));
    const QString alias = root + QStringLiteral("/alias");
    ASSERT_EQ(::symlink(QFile::encodeName(installed).constData(), QFile::encodeName(alias).constData()), 0);
    const QString other = makeBundle(root + QStringLiteral("/Downloads/ZV"));
    EXPECT_EQ(AppMover::deletableOldCopy(other, installed), other);
    EXPECT_FALSE(AppMover::deletableOldCopy(alias, installed));
    EXPECT_FALSE(AppMover::deletableOldCopy(root + QStringLiteral("/gone"), installed));
}

} // namespace zv::test
