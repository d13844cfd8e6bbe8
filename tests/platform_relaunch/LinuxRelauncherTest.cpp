#include "platform/relaunch/linux/LinuxRelauncher.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace zv {

class LinuxRelaunch : public ::testing::Test {
protected:
    QString dir = test::makeTempDir(QStringLiteral("relaunch"));

    // The id of a process that has already ended.
    qint64 endedPid() {
        QProcess process;
        process.start(QStringLiteral("/bin/true"), {});
        EXPECT_TRUE(test::scheduler().pumpUntil([&] { return process.state() == QProcess::NotRunning; }));
        return process.processId() > 0 ? process.processId() : 999999;
    }
    QString writeScript(const QString& name, const QString& marker) {
        const QString path = dir + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n: > \"$(dirname \"$0\")/" + marker.toUtf8() + "\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

TEST_F(LinuxRelaunch, StartsTheExecutableAgainOnceTheProcessIsGone) {
    // A hostile file name: it must reach the shell as an argument, never as script text.
    const QString executable =
        writeScript(QStringLiteral("app \"$(touch injected)\" `x`;.sh"), QStringLiteral("ran"));
    LinuxRelauncher relauncher(endedPid(), executable);
    EXPECT_EQ(relauncher.helperArguments().at(1), LinuxRelauncher::helperScript());
    EXPECT_EQ(relauncher.helperArguments().at(4), executable);
    ASSERT_TRUE(relauncher.startRelaunchHelper());
    EXPECT_TRUE(test::scheduler().pumpUntil([&] { return QFileInfo::exists(dir + QStringLiteral("/ran")); }));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/injected")));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/injected")));
}

TEST_F(LinuxRelaunch, ReportsFailureWithoutExecutableOrShell) {
    EXPECT_FALSE(LinuxRelauncher(1, dir + QStringLiteral("/missing")).startRelaunchHelper());
    const QString executable = writeScript(QStringLiteral("app.sh"), QStringLiteral("ran"));
    EXPECT_FALSE(LinuxRelauncher(1, executable, dir + QStringLiteral("/no-shell")).startRelaunchHelper());
}

} // namespace zv
