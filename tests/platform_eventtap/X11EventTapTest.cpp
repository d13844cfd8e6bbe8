// The real X11 tap on a private desktop: keys typed by another X client (through XTest) either reach
// a test window or are swallowed by the tap, and a held-back Return reaches the window afterwards.

#include "foundation/EventLoopQueue.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "platform/eventtap/EventTap.h"
#include "stores/SettingsKeys.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QProcess>
#include <QRasterWindow>

#include <atomic>
#include <chrono>

namespace zv::test {

namespace detail_X11EventTapTest {

class KeyWindow final : public QRasterWindow {
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// Another X client types the named keys (press and release each) through XTest.
void typeFromOtherClient(const QStringList& keysyms) {
    static const char* script = R"(
import ctypes, sys
x = ctypes.CDLL("libX11.so.6"); t = ctypes.CDLL("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XStringToKeysym.restype = ctypes.c_ulong
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
for name in sys.argv[1:]:
    k = x.XKeysymToKeycode(d, x.XStringToKeysym(name.encode()))
    t.XTestFakeKeyEvent(d, k, 1, 0); t.XTestFakeKeyEvent(d, k, 0, 0)
x.XSync(d, 0)
)";
    QProcess child;
    child.start(QStringLiteral("python3"),
                QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + keysyms);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

} // namespace detail_X11EventTapTest

TEST(X11EventTap, ShortcutKeysAreSwallowedOtherKeysPassAndHeldReturnArrivesLater) {
    ZV_REQUIRE_DESKTOP();
    using detail_X11EventTapTest::typeFromOtherClient;
    detail_X11EventTapTest::KeyWindow window;
    window.resize(200, 100);
    window.show();
    // The window manager may still be starting: ask again until the window has the focus.
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        if (window.isExposed() && !window.isActive())
            window.requestActivate();
        return window.isActive();
    }));

    auto tap = makeEventTap(PlatformChoice::Real);
    ASSERT_TRUE(tap->isTrusted());
    std::atomic<bool> live{false};
    std::atomic<int> userKeys{0};
    GlobalHotkeyMonitor::Config config;
    config.tap = tap;
    config.telemetry = [](const TelemetryEvent&) {};
    config.sinks.tapState = [&](bool active) { live = active; };
    config.sinks.userKeyDown = [&] { ++userKeys; };
    auto monitor = GlobalHotkeyMonitor::create(config);
    QStringList calls;
    monitor->onPress = [&](std::int64_t token) { calls << QStringLiteral("press %1").arg(token); };
    monitor->setShortcuts(DictationShortcut{std::uint16_t(96), 0, false, QStringLiteral("F5")}, std::nullopt,
                          TriggerMode::toggle);
    ASSERT_TRUE(monitor->install());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return live.load(); }));

    typeFromOtherClient({QStringLiteral("F5"), QStringLiteral("a")});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window.keys.contains(Qt::Key_A) && !calls.isEmpty(); }));
    EXPECT_FALSE(window.keys.contains(Qt::Key_F5));
    EXPECT_EQ(calls, QStringList{QStringLiteral("press 1")});
    EXPECT_GE(userKeys.load(), 1) << "another client's key is the user's input";

    // Return during the hold waits until the text is delivered.
    monitor->noteFrontApplication(1);
    monitor->beginReturnHold(1, 1, std::chrono::duration<double>(scheduler().uptime()).count() + 10);
    std::atomic<bool> holding{false};
    monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun&) { holding = true; });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return holding.load(); }));
    typeFromOtherClient({QStringLiteral("Return"), QStringLiteral("b")});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window.keys.contains(Qt::Key_B); }));
    EXPECT_FALSE(window.keys.contains(Qt::Key_Return));
    monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun& run) {
        monitor->endReturnHold(run, 1, QStringLiteral("delivered"), true);
    });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window.keys.contains(Qt::Key_Return); }));
    EXPECT_EQ(window.keys.indexOf(Qt::Key_Return), window.keys.indexOf(Qt::Key_B) + 1);

    monitor->uninstall();
    scheduler().settle();
}

TEST(X11EventTap, DefaultFnShortcutIsTheMenuKey) {
    ZV_REQUIRE_DESKTOP();
    auto tap = makeEventTap(PlatformChoice::Real);
    ASSERT_TRUE(tap->isTrusted());
    std::atomic<bool> live{false};
    GlobalHotkeyMonitor::Config config;
    config.tap = tap;
    config.telemetry = [](const TelemetryEvent&) {};
    config.sinks.tapState = [&](bool active) { live = active; };
    auto monitor = GlobalHotkeyMonitor::create(config);
    QStringList calls;
    monitor->onPress = [&](std::int64_t token) { calls << QStringLiteral("press %1").arg(token); };
    monitor->onRelease = [&] { calls << QStringLiteral("release"); };
    monitor->setShortcuts(SettingsDefault::primaryShortcut(), std::nullopt, TriggerMode::hold);
    ASSERT_TRUE(monitor->install());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return live.load(); }));
    detail_X11EventTapTest::typeFromOtherClient({QStringLiteral("Menu")});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("press 1"), QStringLiteral("release")}));
    monitor->uninstall();
    scheduler().settle();
}

} // namespace zv::test
