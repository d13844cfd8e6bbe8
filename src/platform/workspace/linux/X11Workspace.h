#pragma once
// The workspace on an X11 desktop: the front window from EWMH (_NET_ACTIVE_WINDOW, _NET_WM_PID),
// activation through the window manager, programs from /proc, and the session's moments from
// D-Bus (logind's sleep and session signals, the screen saver, the accessibility status). Every
// process that shows a window (or is in front) is watched through a process descriptor: its end
// is announced as applicationTerminated, also when it closed its last window a while before.

#include "platform/process/linux/ProcProcessTable.h"
#include "platform/workspace/Workspace.h"
#include "platform/workspace/linux/X11Desktops.h"

#include <QDBusConnection>

#include <map>
#include <memory>
#include <mutex>

namespace zv {

class X11Workspace final : public Workspace {
    Q_OBJECT
public:
    X11Workspace();
    // `system` is where logind answers (the system bus, or a test's own).
    explicit X11Workspace(QDBusConnection system);
    ~X11Workspace() override;

    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> runningApplication(std::int64_t pid) override;
    std::vector<RunningApplication> runningApplications() override;
    bool isTerminated(const RunningApplication& app) override;
    std::optional<std::int64_t> frontmostPid() override;
    bool isRunning(std::int64_t pid) override;
    bool activate(const RunningApplication& app) override;
    std::int64_t ownPid() const override;
    std::optional<bool> isOnActiveDesktop(std::uint64_t window) override;
    const BrowserTable& browsers() const override { return BrowserTable::linuxDesktop(); }

private Q_SLOTS:
    void onPrepareForSleep(bool start);
    void onSessionLock();
    void onSessionUnlock();
    void onSessionProperties(const QString& iface, const QVariantMap& changed,
                             const QStringList& invalidated);
    void onScreenSaverActive(bool active);
    void onAccessibilityStatus(const QString& iface, const QVariantMap& changed,
                               const QStringList& invalidated);
    void onXEvents();

private:
    // Follows the lock, unlock and activity of the session this program runs in, once logind has
    // named that session's object (its signals come from there, never from an alias).
    void followSession(QDBusConnection system);
    // Watches every process with a client window or the front window that is not watched yet.
    void watchProcesses();
    void processEnded(std::int64_t pid);

    struct ProcessWatch;
    std::map<std::int64_t, std::unique_ptr<ProcessWatch>> watched_;

    struct Impl;
    std::unique_ptr<Impl> d;
    ProcProcessTable processes_;
    X11Desktops desktops_;
};

} // namespace zv
