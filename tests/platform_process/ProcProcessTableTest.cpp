#include "platform/process/linux/ProcProcessTable.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace zv::test {

TEST(ProcProcessTable, KnowsRunningAndEndedProcesses) {
    ProcProcessTable table;
    const auto own = table.ownPid();
    EXPECT_TRUE(table.isRunning(own));
    EXPECT_EQ(table.executablePath(own), QCoreApplication::applicationFilePath());
    const auto start = table.startTime(own);
    ASSERT_TRUE(start);
    EXPECT_EQ(table.startTime(own), start);

    // A child that runs until its input closes.
    QProcess child;
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("read line")});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return child.state() == QProcess::Running; }));
    const std::int64_t pid = child.processId();
    EXPECT_TRUE(table.isRunning(pid));
    EXPECT_EQ(table.executablePath(pid), QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath());
    child.closeWriteChannel();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return child.state() == QProcess::NotRunning; }));
    EXPECT_FALSE(table.isRunning(pid));
    EXPECT_FALSE(table.isRunning(-1));
    EXPECT_FALSE(table.executablePath(0));
}

} // namespace zv::test
