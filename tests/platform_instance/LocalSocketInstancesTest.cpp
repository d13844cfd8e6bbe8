// The instance registry: only a private folder is used, and only a copy the kernel vouches for
// counts. (Copies finding each other are shown by the program's process tests.)

#include "platform/instance/linux/LocalSocketInstances.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv::test {

TEST(LocalSocketInstances, ReadsProgramAndStartOfAProcess) {
    bool replaced = true;
    EXPECT_EQ(LocalSocketInstances::programOf(::getpid(), &replaced),
              QCoreApplication::applicationFilePath());
    EXPECT_FALSE(replaced);
    const auto start = LocalSocketInstances::startTimeOf(::getpid());
    ASSERT_TRUE(start);
    EXPECT_GT(*start, 0u);

    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const auto childStart = LocalSocketInstances::startTimeOf(child.processId());
    ASSERT_TRUE(childStart);
    EXPECT_GE(*childStart, *start);
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_FALSE(LocalSocketInstances::startTimeOf(child.processId()));
    EXPECT_FALSE(LocalSocketInstances::programOf(child.processId()));
}

TEST(LocalSocketInstances, RegistersOnlyInAPrivateFolder) {
    const QString folder = makeShortSocketDir() + QStringLiteral("/reg");
    LocalSocketInstances instances(folder, QCoreApplication::applicationFilePath());
    ASSERT_TRUE(instances.listen());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/%1.sock").arg(::getpid())));
    instances.stopListening();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/%1.sock").arg(::getpid())));

    // A folder others may enter is not used at all.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_FALSE(instances.listen());
    EXPECT_TRUE(instances.others().empty());
}

TEST(LocalSocketInstances, CountsNoImpostorAndClearsWhatNobodyListensOn) {
    const QString folder = makeShortSocketDir() + QStringLiteral("/reg");
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // This process listens under another process's number: the kernel names the real listener.
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(folder + QStringLiteral("/1.sock")));
    // A socket file nobody listens on any more (its copy was killed).
    const QByteArray stalePath = QFile::encodeName(folder + QStringLiteral("/2.sock"));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, stalePath.constData(), std::size_t(stalePath.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    // Seen from a copy of another program, this process is no copy either.
    LocalSocketInstances other(folder, QStringLiteral("/usr/bin/another-program"));

    LocalSocketInstances instances(folder, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(instances.others().empty());
    EXPECT_TRUE(other.others().empty());
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(stalePath)));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/1.sock")));

    const InstancePeer fake{1, LocalSocketInstances::startTimeOf(1).value_or(1), false};
    EXPECT_FALSE(instances.requestQuit(fake));
    EXPECT_FALSE(instances.forceQuit(fake)) << "never a process that is not a verified copy";
}

} // namespace zv::test
