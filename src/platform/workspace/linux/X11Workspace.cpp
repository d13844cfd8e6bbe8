#include "platform/workspace/linux/X11Workspace.h"
#include "platform/events/linux/X11Connection.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <map>
#include <optional>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <map>
#include <sys/syscall.h>
#include <unistd.h>

namespace zv::detail_X11Workspace {

// Reads a window property of 32-bit items (Xlib hands them back as longs).
inline std::vector<unsigned long> cardinals(Display* dpy, Window w, Atom property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (X11Connection::lost(dpy))
        return out;
    if (XGetWindowProperty(dpy, w, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (format == 32)
            out.assign(reinterpret_cast<unsigned long*>(data),
                       reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
    }
    return out;
}

inline QString utf8Property(Display* dpy, Window w, Atom property, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString out;
    if (X11Connection::lost(dpy))
        return out;
    if (XGetWindowProperty(dpy, w, property, 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (format == 8)
            out = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(count));
        XFree(data);
    }
    return out;
}

inline QString windowClass(Display* dpy, Window w) {
    XClassHint hint{};
    if (X11Connection::lost(dpy) || !XGetClassHint(dpy, w, &hint))
        return {};
    QString out = hint.res_class ? QString::fromLocal8Bit(hint.res_class) : QString();
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return out;
}

// A descriptor that becomes readable once the process has ended; -1 where the kernel has none.
inline int processEndDescriptor(std::int64_t pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    (void)pid;
    return -1;
#endif
}

// The processes with windows are watched; one that closed its windows stays watched until it
// ends, up to this many at once.
constexpr std::size_t kMaxWatchedProcesses = 256;

} // namespace zv::detail_X11Workspace

namespace zv {

struct X11Workspace::ProcessWatch {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    ~ProcessWatch() {
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
    }
};

struct X11Workspace::Impl {
    std::mutex mutex; // guards `display` (Xlib connections are not shared between threads here)
    Display* display = nullptr;
    Display* events = nullptr; // main thread only: root property changes
    std::unique_ptr<QSocketNotifier> notifier;
    Atom active = None, clientList = None, wmPid = None, wmName = None, utf8 = None;
    Atom currentDesktop = None; // on the `events` connection
    Window lastActive = 0;
    // The window each program had in front last: activating the program brings that one back,
    // as the user left it, not whichever of its windows was mapped first.
    std::map<std::int64_t, Window> lastActiveByPid;

    std::optional<std::int64_t> pidOfLocked(Window w) {
        auto v = detail_X11Workspace::cardinals(display, w, wmPid, XA_CARDINAL);
        if (v.empty())
            return std::nullopt;
        return std::int64_t(v[0]);
    }
    Window activeLocked() {
        auto v = detail_X11Workspace::cardinals(display, DefaultRootWindow(display), active, XA_WINDOW);
        return v.empty() ? 0 : Window(v[0]);
    }
    // The active window and its process, kept as that process's last active window; nothing
    // when the server is gone or the window names no process.
    std::optional<std::pair<Window, std::int64_t>> frontLocked() {
        if (X11Connection::lost(display))
            return std::nullopt;
        const Window w = activeLocked();
        if (w == 0)
            return std::nullopt;
        const std::optional<std::int64_t> pid = pidOfLocked(w);
        if (!pid)
            return std::nullopt;
        lastActiveByPid[*pid] = w;
        return std::pair{w, *pid};
    }
    std::vector<Window> clientsLocked() {
        auto v = detail_X11Workspace::cardinals(display, DefaultRootWindow(display), clientList, XA_WINDOW);
        return std::vector<Window>(v.begin(), v.end());
    }
    // The class of the first client window of the process.
    QString classOfLocked(std::int64_t pid) {
        for (Window w : clientsLocked())
            if (pidOfLocked(w) == pid)
                return detail_X11Workspace::windowClass(display, w);
        return {};
    }
};

X11Workspace::X11Workspace() : X11Workspace(QDBusConnection::systemBus()) {}

X11Workspace::X11Workspace(QDBusConnection system) : d(std::make_unique<Impl>()) {
    d->display = X11Connection::open();
    if (d->display) {
        d->active = XInternAtom(d->display, "_NET_ACTIVE_WINDOW", False);
        d->clientList = XInternAtom(d->display, "_NET_CLIENT_LIST", False);
        d->wmPid = XInternAtom(d->display, "_NET_WM_PID", False);
        d->wmName = XInternAtom(d->display, "_NET_WM_NAME", False);
        d->utf8 = XInternAtom(d->display, "UTF8_STRING", False);
    }
    d->events = X11Connection::open();
    if (d->events) {
        d->currentDesktop = XInternAtom(d->events, "_NET_CURRENT_DESKTOP", False);
        XSelectInput(d->events, DefaultRootWindow(d->events), PropertyChangeMask);
        XFlush(d->events);
        d->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(d->events), QSocketNotifier::Read);
        connect(d->notifier.get(), &QSocketNotifier::activated, this, &X11Workspace::onXEvents);
    }
    watchProcesses();
    if (system.isConnected()) {
        system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                       this, SLOT(onPrepareForSleep(bool)));
        followSession(system);
    }
    QDBusConnection session = QDBusConnection::sessionBus();
    if (session.isConnected()) {
        // Only the screen saver that owns its name speaks for the screen: the bus delivers the
        // signal from that name's owner alone, never from any other program on the bus.
        session.connect(QStringLiteral("org.freedesktop.ScreenSaver"),
                        QStringLiteral("/org/freedesktop/ScreenSaver"),
                        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                        SLOT(onScreenSaverActive(bool)));
        session.connect(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                        QStringLiteral("org.freedesktop.DBus.Properties"),
                        QStringLiteral("PropertiesChanged"), this,
                        SLOT(onAccessibilityStatus(QString, QVariantMap, QStringList)));
    }
}

void X11Workspace::followSession(QDBusConnection system) {
    using namespace std::chrono_literals;
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
    m << QStringLiteral("auto");
    // Bounded by the scheduler; Qt's own time-out is a backstop twice as long.
    auto* watcher = new QDBusPendingCallWatcher(system.asyncCall(m, 10000), this);
    const Cancellable timeout = Scheduler::current().after(MainQueue::instance(), 5s,
                                                           [w = QPointer<QDBusPendingCallWatcher>(watcher)] {
                                                               if (w)
                                                                   w->deleteLater();
                                                           });
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, system, timeout](QDBusPendingCallWatcher* w) {
                timeout.cancel();
                w->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (reply.isError())
                    return;
                const QString session = reply.value().path();
                QDBusConnection bus = system;
                bus.connect(QStringLiteral("org.freedesktop.login1"), session,
                            QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"), this,
                            SLOT(onSessionLock()));
                bus.connect(QStringLiteral("org.freedesktop.login1"), session,
                            QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Unlock"), this,
                            SLOT(onSessionUnlock()));
                bus.connect(QStringLiteral("org.freedesktop.login1"), session,
                            QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("PropertiesChanged"), this,
                            SLOT(onSessionProperties(QString, QVariantMap, QStringList)));
            });
}

X11Workspace::~X11Workspace() {
    watched_.clear();
    d->notifier.reset();
    X11Connection::close(d->events);
    X11Connection::close(d->display);
}

std::optional<RunningApplication> X11Workspace::runningApplication(std::int64_t pid) {
    auto start = processes_.startTime(pid);
    auto exe = processes_.executablePath(pid);
    if (!start || !exe)
        return std::nullopt;
    RunningApplication app;
    app.pid = pid;
    const QFileInfo info(*exe);
    app.bundleId = info.fileName();
    app.name = app.bundleId;
    app.bundlePath = info.absolutePath();
    app.startTime = *start;
    {
        std::lock_guard lock(d->mutex);
        if (!X11Connection::lost(d->display))
            app.windowClass = d->classOfLocked(pid);
    }
    const QDir folder(app.bundlePath);
    app.electron = folder.exists(QStringLiteral("resources/app.asar")) ||
                   folder.exists(QStringLiteral("resources/electron.asar"));
    return app;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
    std::int64_t pid = 0;
    QString title;
    {
        std::lock_guard lock(d->mutex);
        const auto front = d->frontLocked();
        if (!front)
            return std::nullopt;
        pid = front->second;
        title = detail_X11Workspace::utf8Property(d->display, front->first, d->wmName, d->utf8);
    }
    auto app = runningApplication(pid);
    if (app && !title.isEmpty())
        app->name = title;
    return app;
}

// The front window's process as frontmostApplication() finds it, without its title and the
// class of its windows (a walk through every client window).
std::optional<std::int64_t> X11Workspace::frontmostPid() {
    std::int64_t pid = 0;
    {
        std::lock_guard lock(d->mutex);
        const auto front = d->frontLocked();
        if (!front)
            return std::nullopt;
        pid = front->second;
    }
    if (!processes_.startTime(pid) || !processes_.executablePath(pid))
        return std::nullopt;
    return pid;
}

bool X11Workspace::isRunning(std::int64_t pid) {
    const auto start = processes_.startTime(pid);
    if (!start || !processes_.executablePath(pid))
        return false;
    return processes_.startTime(pid) == start;
}

std::vector<RunningApplication> X11Workspace::runningApplications() {
    std::vector<std::int64_t> pids;
    {
        std::lock_guard lock(d->mutex);
        if (X11Connection::lost(d->display))
            return {};
        for (Window w : d->clientsLocked())
            if (auto pid = d->pidOfLocked(w); pid && std::find(pids.begin(), pids.end(), *pid) == pids.end())
                pids.push_back(*pid);
    }
    std::vector<RunningApplication> out;
    for (auto pid : pids)
        if (auto app = runningApplication(pid))
            out.push_back(*app);
    return out;
}

bool X11Workspace::isTerminated(const RunningApplication& app) {
    auto start = processes_.startTime(app.pid);
    return !start || *start != app.startTime;
}

bool X11Workspace::activate(const RunningApplication& app) {
    std::lock_guard lock(d->mutex);
    if (X11Connection::lost(d->display))
        return false;
    // The program's window it had in front last, while it still has it; else its first one.
    std::optional<Window> target;
    const auto last = d->lastActiveByPid.find(app.pid);
    for (Window w : d->clientsLocked()) {
        if (d->pidOfLocked(w) != app.pid)
            continue;
        if (!target || (last != d->lastActiveByPid.end() && w == last->second))
            target = w;
    }
    if (!target || X11Connection::lost(d->display))
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = *target;
    e.xclient.message_type = d->active;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // a pager's request: window managers honour it
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d->display, DefaultRootWindow(d->display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    if (X11Connection::lost(d->display))
        return false;
    XFlush(d->display);
    return true;
}

std::int64_t X11Workspace::ownPid() const {
    return ::getpid();
}

std::optional<bool> X11Workspace::isOnActiveDesktop(std::uint64_t window) {
    return desktops_.isOnActiveDesktop(window);
}

void X11Workspace::onPrepareForSleep(bool start) {
    // logind sends the same signal before the sleep (true) and after the wake (false).
    if (start)
        Q_EMIT willSleep();
    else
        Q_EMIT didWake();
}
void X11Workspace::onSessionLock() {
    Q_EMIT screenLocked();
}
void X11Workspace::onSessionUnlock() {
    Q_EMIT screenUnlocked();
}
void X11Workspace::onSessionProperties(const QString&, const QVariantMap& changed, const QStringList&) {
    auto it = changed.find(QStringLiteral("Active"));
    if (it != changed.end() && !it->toBool())
        Q_EMIT sessionDidResignActive();
}
void X11Workspace::onScreenSaverActive(bool active) {
    if (active) {
        Q_EMIT screensDidSleep();
        Q_EMIT screenLocked();
    } else {
        Q_EMIT screensDidWake();
        Q_EMIT screenUnlocked();
    }
}
void X11Workspace::onAccessibilityStatus(const QString&, const QVariantMap&, const QStringList&) {
    Q_EMIT accessibilityApiChanged();
}

void X11Workspace::watchProcesses() {
    using namespace detail_X11Workspace;
    std::vector<std::int64_t> pids;
    {
        std::lock_guard lock(d->mutex);
        if (X11Connection::lost(d->display))
            return;
        for (Window w : d->clientsLocked())
            if (auto pid = d->pidOfLocked(w))
                pids.push_back(*pid);
        if (const Window w = d->activeLocked())
            if (auto pid = d->pidOfLocked(w))
                pids.push_back(*pid);
    }
    for (const std::int64_t pid : pids) {
        if (pid <= 1 || pid == ownPid() || watched_.count(pid) || watched_.size() >= kMaxWatchedProcesses)
            continue;
        const int fd = processEndDescriptor(pid);
        if (fd < 0)
            continue;
        auto& watch = watched_[pid];
        watch = std::make_unique<ProcessWatch>();
        watch->fd = fd;
        watch->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(watch->notifier.get(), &QSocketNotifier::activated, this, [this, pid] { processEnded(pid); });
    }
}

void X11Workspace::processEnded(std::int64_t pid) {
    auto it = watched_.find(pid);
    if (it == watched_.end())
        return;
    // The notifier is the sender: it goes once this delivery is over.
    QSocketNotifier* notifier = it->second->notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    watched_.erase(it);
    Q_EMIT applicationTerminated(pid);
}

void X11Workspace::onXEvents() {
    bool activeChanged = false;
    bool desktopChanged = false;
    bool clientsChanged = false;
    while (!X11Connection::lost(d->events) && XPending(d->events) > 0) {
        XEvent e;
        XNextEvent(d->events, &e);
        if (X11Connection::lost(d->events) || e.type != PropertyNotify)
            continue;
        if (e.xproperty.atom == d->active)
            activeChanged = true;
        else if (e.xproperty.atom == d->currentDesktop)
            desktopChanged = true;
        else if (e.xproperty.atom == d->clientList)
            clientsChanged = true;
    }
    if (clientsChanged || activeChanged)
        watchProcesses();
    // A lost connection's socket stays readable for good: nothing more comes from it.
    if (X11Connection::lost(d->events))
        d->notifier->setEnabled(false);
    if (desktopChanged)
        Q_EMIT activeSpaceDidChange();
    if (!activeChanged)
        return;
    auto app = frontmostApplication();
    if (app)
        Q_EMIT applicationActivated(app->pid);
}

} // namespace zv
