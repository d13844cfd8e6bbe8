#pragma once
// The desktop around the application: which application is in front, which run, bringing one to
// the front, and the moments when the user's session stops being in front of them (sleep, a
// locked screen, another user, lost accessibility).

#include "platform/PlatformChoice.h"
#include "platform/workspace/BrowserTable.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

struct RunningApplication {
    std::int64_t pid = -1;
    QString bundleId;            // a stable name of the program (on Linux its executable's name)
    QString name;                // what the user sees
    QString bundlePath;          // where the program lives (on Linux its executable's folder)
    QString windowClass;         // the class of its windows, where the desktop names one (X11)
    std::uint64_t startTime = 0; // tells a process from a later one with the same pid
    bool electron = false;       // an Electron program, whose interface is exposed on request
    bool operator==(const RunningApplication&) const = default;
};

class Workspace : public QObject {
    Q_OBJECT
public:
    // Callable from any thread.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    virtual std::optional<RunningApplication> runningApplication(std::int64_t pid) = 0;
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // True once that process (the same start, not a later one with its pid) has ended.
    virtual bool isTerminated(const RunningApplication& app) = 0;
    // The pid of frontmostApplication(), and whether runningApplication(pid) finds a process that
    // has not ended, without the rest of what they tell (which may take the window system longer).
    virtual std::optional<std::int64_t> frontmostPid();
    virtual bool isRunning(std::int64_t pid);
    // Asks for the application's window to come to the front; true when the request was made.
    virtual bool activate(const RunningApplication& app) = 0;
    virtual std::int64_t ownPid() const = 0;
    // Whether this program's window (its window-system id) is shown on the virtual desktop the
    // user sees: mapped there, or on every desktop. None when the window system does not say
    // (no such window, no window manager that keeps desktops). Main thread.
    virtual std::optional<bool> isOnActiveDesktop(std::uint64_t window) = 0;
    // The browsers this desktop knows.
    virtual const BrowserTable& browsers() const = 0;

Q_SIGNALS:
    void willSleep();
    // The computer is awake again after a sleep that willSleep announced.
    void didWake();
    void screensDidSleep();
    // The displays are on again after screensDidSleep.
    void screensDidWake();
    // The user switched to another virtual desktop.
    void activeSpaceDidChange();
    void sessionDidResignActive();
    void screenLocked();
    // The screen is unlocked after screenLocked.
    void screenUnlocked();
    // The accessibility permission may have changed; callers test it again.
    void accessibilityApiChanged();
    void applicationActivated(std::int64_t pid);
    void applicationTerminated(std::int64_t pid);
};

// Real: EWMH on X11 for the front window, logind and the screen saver over D-Bus.
std::shared_ptr<Workspace> makeWorkspace(PlatformChoice choice);

} // namespace zv
