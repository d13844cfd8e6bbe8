// The X server goes away under the program's own connections to it: the key tap, the input state,
// the key events and the workspace. Once a connection is lost, none of them calls Xlib on it again.
//
// Every Xlib call on a connection takes the connection's lock first (Xlib is thread-safe from its
// first call on), through a function pointer the connection carries: the connections opened here
// count through that pointer. The program opens every connection with XOpenDisplay, which this
// test program provides and hands on to Xlib's own.

#include "foundation/EventLoopQueue.h"
#include "platform/events/linux/X11Connection.h"
#include "platform/events/linux/X11KeyEvents.h"
#include "platform/eventtap/linux/X11EventTap.h"
#include "platform/inputstate/linux/X11InputState.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "support/KeySink.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace zv::test::detail_X11ConnectionLossTest {

// The calls made on each connection opened while counting.
struct Counts {
    std::mutex mutex;
    std::map<Display*, std::uint64_t> calls;
    void (*xlibLock)(Display*) = nullptr;
};
std::atomic<Counts*> gCounts{nullptr};

void countingLock(Display* display) {
    Counts* counts = gCounts.load();
    {
        std::lock_guard lock(counts->mutex);
        ++counts->calls[display];
    }
    counts->xlibLock(display);
}

} // namespace zv::test::detail_X11ConnectionLossTest

extern "C" Display* XOpenDisplay(const char* name) {
    using namespace zv::test::detail_X11ConnectionLossTest;
    using Open = Display* (*)(const char*);
    static const auto xlibOpen = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "XOpenDisplay"));
    Display* display = xlibOpen(name);
    Counts* counts = gCounts.load();
    if (display && counts && display->lock_fns) {
        std::lock_guard lock(counts->mutex);
        counts->xlibLock = display->lock_fns->lock_display;
        display->lock_fns->lock_display = countingLock;
        counts->calls[display] = 0;
    }
    return display;
}

namespace zv::test {

namespace detail_X11ConnectionLossTest {

// A server of the test's own, which it can take away.
class Server {
public:
    Server() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return;
        process_.start(program,
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("640x480x24")});
        QByteArray out;
        scheduler().pumpUntil([&] {
            out += process_.readAllStandardOutput();
            return out.contains('\n') || process_.state() == QProcess::NotRunning;
        });
        if (out.contains('\n'))
            display_ = ':' + out.trimmed();
    }
    ~Server() { goAway(); }
    const QByteArray& display() const { return display_; }
    void goAway() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
    QByteArray display_;
};

class TapSink final : public EventTapSink {
public:
    TapVerdict tapEvent(const TapEvent&) override { return TapVerdict::pass; }
};

// The program's connections, each used as the program uses it.
struct Connections {
    std::shared_ptr<X11KeyEvents> keyEvents = X11KeyEvents::open();
    KeySink keySink{[](const RawKeyEvent&) {}};
    std::unique_ptr<KeyMonitor> monitor = keyEvents->addGlobalMonitor(keySink);
    std::unique_ptr<KeyEventSource> source = keyEvents->makeSource(kOwnEventMarker);
    X11InputState inputState{nullptr};
    X11Workspace workspace{QDBusConnection(QStringLiteral("none"))};
    X11EventTap tap;
    std::shared_ptr<EventLoopQueue> tapQueue =
        EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.test.tap"));
    std::unique_ptr<EventTapSession> session = tap.create(tapQueue, std::make_shared<TapSink>());

    bool open() const { return keyEvents->isConnected() && monitor && source && session; }
    void use() {
        const std::vector<RawKeyEvent> tab{{.code = keys::Tab, .down = true},
                                           {.code = keys::Tab, .down = false}};
        source->post(tab);
        inputState.keyDownCount();
        inputState.modifierFlags();
        workspace.frontmostApplication();
        workspace.runningApplications();
        session->setEnabled(true);
        session->setKeyGrabs({KeyGrab{.keyCode = keys::F5}});
        // The connections' sockets are watched by the event loop.
        scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    }
};

std::map<Display*, std::uint64_t> countsNow(Counts& counts) {
    std::lock_guard lock(counts.mutex);
    return counts.calls;
}

// Runs in a process of its own (a lost server is lost for the whole process): 0 when no Xlib call
// touched a connection after all were lost, else what went wrong first.
int runUnderALostServer() {
    Server server;
    if (server.display().isEmpty())
        return 2;
    qputenv("DISPLAY", server.display());
    Counts counts;
    gCounts = &counts;

    auto connections = std::make_unique<Connections>();
    if (!connections->open())
        return 3;
    connections->use();
    std::map<Display*, std::uint64_t> before = countsNow(counts);
    // Two connections each for the key events, the input state and the workspace, one for the tap.
    if (before.size() != 7 ||
        std::any_of(before.begin(), before.end(), [](const auto& c) { return c.second == 0; })) {
        std::fprintf(stderr, "%zu connections counted, not every one used\n", before.size());
        return 4;
    }

    server.goAway();
    if (!scheduler().pumpUntil([&] {
            return std::all_of(before.begin(), before.end(),
                               [](const auto& c) { return X11Connection::lost(c.first); });
        }))
        return 5;
    before = countsNow(counts);
    connections->use();
    connections.reset();
    const std::map<Display*, std::uint64_t> after = countsNow(counts);
    int touched = 0;
    for (const auto& [display, calls] : before)
        if (after.at(display) != calls) {
            std::fprintf(stderr, "%llu Xlib calls on a lost connection\n",
                         static_cast<unsigned long long>(after.at(display) - calls));
            ++touched;
        }
    return touched == 0 ? 0 : 10 + touched;
}

} // namespace detail_X11ConnectionLossTest

TEST(X11ConnectionLoss, NoConnectionOfOursCallsXlibOnceTheServerIsGone) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        if (qgetenv("CI") == "true")
            FAIL() << "no Xvfb although CI=true";
        GTEST_SKIP() << "needs Xvfb";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(detail_X11ConnectionLossTest::runUnderALostServer()), ::testing::ExitedWithCode(0),
                "");
}

} // namespace zv::test
