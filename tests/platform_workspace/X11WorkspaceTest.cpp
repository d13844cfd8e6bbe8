// The X11 workspace on the private desktop, with a real window of another process.

#include "platform/workspace/linux/X11Workspace.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace zv::paths {
extern const char* const fieldWindow;
} // namespace zv::paths

namespace zv {

using namespace std::chrono_literals;

// A program with a window is named with its window's class; when its process ends, the workspace
// announces that application's end once, and only that one, and no longer finds it running.
TEST(X11Workspace, AnApplicationThatEndsIsAnnounced) {
    ZV_REQUIRE_DESKTOP();
    X11Workspace workspace;
    std::vector<std::int64_t> ended;
    QObject::connect(&workspace, &Workspace::applicationTerminated,
                     [&](std::int64_t pid) { ended.push_back(pid); });

    QProcess other, window;
    for (QProcess* p : {&other, &window})
        p->start(QString::fromUtf8(paths::fieldWindow), {QStringLiteral("Ending window")});
    const auto shown = [&](const QProcess& p) {
        const auto apps = workspace.runningApplications();
        return std::any_of(apps.begin(), apps.end(), [&](const RunningApplication& a) {
            return a.pid == p.processId() && !a.windowClass.isEmpty();
        });
    };
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return shown(window) && shown(other); }, 20s))
        << "the windows did not come up";

    // The short answer names the window in front as the full one does (the window manager may
    // hand the front to the window mapped last a moment after it was asked for the first one).
    const std::int64_t first = window.processId(), second = other.processId();
    const auto app = workspace.runningApplication(first);
    ASSERT_TRUE(app);
    EXPECT_TRUE(test::scheduler().pumpUntil(
        [&] {
            const auto front = workspace.frontmostApplication();
            if (front && front->pid == first && workspace.frontmostPid() == first)
                return true;
            workspace.activate(*app);
            return false;
        },
        20s))
        << "the window in front is not the one asked for, or the two answers differ";
    EXPECT_TRUE(workspace.isRunning(first));

    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return !ended.empty(); }, 20s)) << "no end was announced";
    EXPECT_EQ(ended, std::vector<std::int64_t>{first});
    EXPECT_FALSE(workspace.isRunning(first));
    EXPECT_TRUE(workspace.isRunning(second));

    ::kill(pid_t(second), SIGKILL);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return ended.size() == 2; }, 20s));
    EXPECT_EQ(ended, (std::vector<std::int64_t>{first, second}));
    for (QProcess* p : {&other, &window})
        test::scheduler().pumpUntil([&] { return p->state() == QProcess::NotRunning; }, 10s);
}

} // namespace zv
