// The real X11 tap on a private desktop: keys typed by another X client (through XTest) either reach
// a test window or are swallowed by the tap, and a held-back Return reaches the window afterwards.
// Beside it another client holds key combinations as a window manager does, and this process posts
// keys of its own.

#include "XInput.h"
#include "foundation/EventLoopQueue.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "paste/KeySynth.h"
#include "platform/events/KeyEvents.h"
#include "platform/eventtap/EventTap.h"
#include "platform/inputstate/linux/X11InputState.h"
#include "stores/SettingsKeys.h"
#include "support/DictationWindowProcess.h"
#include "support/HotkeyPeerFakes.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QProcess>
#include <QRasterWindow>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>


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
    // The main thread keeps serving its events meanwhile: windows of this process take the keys.
    ASSERT_TRUE(scheduler().pumpUntil([&] { return child.state() == QProcess::NotRunning; },
                                      std::chrono::seconds(60)));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

// The start of a script run by another X client: XTest at hand, the server's key repeat saved in
// `delay` and `interval` and set fast (20 ms delay, 10 ms interval).
constexpr const char* kFastRepeatPrologue = R"(
import ctypes, sys, time
x = ctypes.CDLL("libX11.so.6"); t = ctypes.CDLL("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XStringToKeysym.restype = ctypes.c_ulong
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XkbGetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                   ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
x.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
core = 0x100
delay, interval = ctypes.c_uint(), ctypes.c_uint()
x.XkbGetAutoRepeatRate(d, core, ctypes.byref(delay), ctypes.byref(interval))
x.XkbSetAutoRepeatRate(d, core, 20, 10)
)";

// Another X client holds one key down for the given time, with the server repeating it fast
// meanwhile (20 ms delay, 10 ms interval), then lets it go and puts the usual rate back.
void holdFromOtherClient(const QString& keysym, int milliseconds) {
    static const QByteArray script = QByteArray(kFastRepeatPrologue) + R"(
k = x.XKeysymToKeycode(d, x.XStringToKeysym(sys.argv[1].encode()))
t.XTestFakeKeyEvent(d, k, 1, 0); x.XSync(d, 0)
time.sleep(int(sys.argv[2]) / 1000.0)
t.XTestFakeKeyEvent(d, k, 0, 0)
x.XkbSetAutoRepeatRate(d, core, delay.value, interval.value)
x.XSync(d, 0)
)";
    QProcess child;
    child.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script),
                                                       keysym, QString::number(milliseconds)});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return child.state() == QProcess::NotRunning; },
                                      std::chrono::seconds(60)));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

// Another X client holding the Menu key (the default dictation key) with the server repeating it
// fast, that types keys on demand before it lets Menu go: as a user types, or a paste arrives, while
// the dictation key is down.
class MenuHolder {
public:
    MenuHolder() {
        static const QByteArray script = QByteArray(kFastRepeatPrologue) + R"(
menu = x.XKeysymToKeycode(d, x.XStringToKeysym(b"Menu"))
t.XTestFakeKeyEvent(d, menu, 1, 0); x.XSync(d, 0)
time.sleep(0.3)
for name in sys.stdin.readline().split():
    k = x.XKeysymToKeycode(d, x.XStringToKeysym(name.encode()))
    t.XTestFakeKeyEvent(d, k, 1, 0); t.XTestFakeKeyEvent(d, k, 0, 0); x.XSync(d, 0)
time.sleep(0.3)
t.XTestFakeKeyEvent(d, menu, 0, 0)
x.XkbSetAutoRepeatRate(d, core, delay.value, interval.value)
x.XSync(d, 0)
)";
        child_.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)});
    }
    ~MenuHolder() {
        if (child_.state() != QProcess::NotRunning) {
            child_.kill();
            child_.waitForFinished();
        }
    }
    // Types the keys (press and release each), then lets Menu go.
    void typeAndRelease(const QStringList& keysyms) {
        child_.write((keysyms.join(u' ') + u'\n').toUtf8());
        ASSERT_TRUE(scheduler().pumpUntil([&] { return child_.state() == QProcess::NotRunning; },
                                          std::chrono::seconds(60)));
        ASSERT_EQ(child_.exitCode(), 0) << child_.readAllStandardError().toStdString();
    }

private:
    QProcess child_;
};

// Another client holding key combinations, as a window manager holds its bindings.
class KeyHolder {
public:
    KeyHolder() : display_(XOpenDisplay(nullptr)) {}
    ~KeyHolder() {
        if (display_)
            XCloseDisplay(display_);
    }
    bool connected() const { return display_ != nullptr; }
    void hold(KeySym keysym, unsigned modifiers) {
        XGrabKey(display_, XKeysymToKeycode(display_, keysym), modifiers, DefaultRootWindow(display_), False,
                 GrabModeAsync, GrabModeAsync);
        XSync(display_, False);
    }

private:
    Display* display_;
};

// Shows the window and waits until it has the focus. The window manager may still be starting:
// ask again until it does. On a busy machine (many private desktops starting at once) that can take
// well over the usual bound, as the child processes of the tests may.
bool showActive(KeyWindow& window) {
    window.resize(200, 100);
    window.show();
    return scheduler().pumpUntil(
        [&] {
            if (window.isExposed() && !window.isActive())
                window.requestActivate();
            return window.isActive();
        },
        std::chrono::seconds(60));
}

// A hotkey monitor's configuration on `tap`.
GlobalHotkeyMonitor::Config realTapConfig(const std::shared_ptr<EventTap>& tap) {
    GlobalHotkeyMonitor::Config config;
    config.tap = tap;
    return config;
}

// A peer that keeps the telemetry to itself; with `systemAnswer`, our own posted keys are known as ours.
test::FakeHotkeyPeer& quietPeer(bool systemAnswer = false) {
    static test::FakeHotkeyPeer plain;
    static test::FakeHotkeyPeer ownKeys(true);
    return systemAnswer ? ownKeys : plain;
}

// The monitor made of `config`: `live` follows whether its tap runs.
std::shared_ptr<GlobalHotkeyMonitor> realTapMonitor(GlobalHotkeyMonitor::Config config,
                                                    std::atomic<bool>& live,
                                                    HotkeyMonitorPeer& peer = quietPeer()) {
    auto monitor = GlobalHotkeyMonitor::create(std::move(config), peer);
    QObject::connect(
        monitor.get(), &GlobalHotkeyMonitor::tapStateChanged, monitor.get(),
        [&live](bool active) { live = active; }, Qt::DirectConnection);
    return monitor;
}

// Counts the user's own key presses the monitor saw in `keys`.
void countUserKeys(GlobalHotkeyMonitor& monitor, std::atomic<int>& keys) {
    QObject::connect(
        &monitor, &GlobalHotkeyMonitor::userKeyDown, &monitor, [&keys] { ++keys; }, Qt::DirectConnection);
}

// The real tap, with a moment of the test's own between a session's first grabs and its switching
// on: a key the user presses then finds its grab made and the tap not yet listening.
class TapWithAMomentBeforeItListens final : public EventTap {
public:
    explicit TapWithAMomentBeforeItListens(std::shared_ptr<EventTap> inner) : inner_(std::move(inner)) {}
    // Runs once, on the tap thread, after the first grabs of a key.
    std::function<void()> moment;

    bool isTrusted() const override { return inner_->isTrusted(); }
    std::unique_ptr<EventTapSession> create(const std::shared_ptr<EventLoopQueue>& queue,
                                            std::shared_ptr<EventTapSink> sink) override {
        auto session = inner_->create(queue, std::move(sink));
        return session ? std::make_unique<Session>(std::move(session), *this) : nullptr;
    }
    std::uint32_t counter(InputCounter c) const override { return inner_->counter(c); }
    bool anyMouseButtonDown() const override { return inner_->anyMouseButtonDown(); }
    double secondsSinceLastScroll() const override { return inner_->secondsSinceLastScroll(); }
    bool secureInputEnabled() const override { return inner_->secureInputEnabled(); }
    std::optional<QString> processName(std::int32_t pid) const override { return inner_->processName(pid); }

private:
    struct Session final : EventTapSession {
        Session(std::unique_ptr<EventTapSession> s, TapWithAMomentBeforeItListens& t)
            : inner(std::move(s)), tap(t) {}
        bool isEnabled() const override { return inner->isEnabled(); }
        void setEnabled(bool enabled) override { inner->setEnabled(enabled); }
        void setKeyGrabs(const std::vector<KeyGrab>& grabs) override {
            inner->setKeyGrabs(grabs);
            if (grabs.empty() || !tap.moment)
                return;
            std::exchange(tap.moment, {})();
            // A change of the grabs reads what the server sent meanwhile, as the first grabs did.
            inner->setReturnGrab(false);
        }
        void setReturnGrab(bool grabbed) override { inner->setReturnGrab(grabbed); }
        bool post(const TapEvent& event, bool fromCallback) override {
            return inner->post(event, fromCallback);
        }
        std::unique_ptr<EventTapSession> inner;
        TapWithAMomentBeforeItListens& tap;
    };
    std::shared_ptr<EventTap> inner_;
};

int logLinesWith(const QString& fragment) {
    int n = 0;
    for (const LogLine& line : LogCapture::instance().lines())
        n += line.message.contains(fragment);
    return n;
}

} // namespace detail_X11EventTapTest

// The window manager holds Alt with F5 and with F6: the plain F5 shortcut is still grabbed, while
// Option-F6 cannot be, which is said once however often the grabs are made again.
TEST(X11EventTap, ShortcutKeysAreSwallowedOtherKeysPassAndHeldReturnArrivesLater) {
    ZV_REQUIRE_DESKTOP();
    using detail_X11EventTapTest::typeFromOtherClient;
    detail_X11EventTapTest::KeyHolder windowManager;
    ASSERT_TRUE(windowManager.connected());
    windowManager.hold(XK_F5, Mod1Mask);
    windowManager.hold(XK_F6, Mod1Mask);
    LogCapture::instance().clear();
    detail_X11EventTapTest::KeyWindow window;
    ASSERT_TRUE(detail_X11EventTapTest::showActive(window));

    auto tap = makeEventTap(PlatformChoice::Real);
    ASSERT_TRUE(tap->isTrusted());
    std::atomic<bool> live{false};
    std::atomic<int> userKeys{0};
    GlobalHotkeyMonitor::Config config = detail_X11EventTapTest::realTapConfig(tap);
    auto monitor = detail_X11EventTapTest::realTapMonitor(config, live);
    detail_X11EventTapTest::countUserKeys(*monitor, userKeys);
    QStringList calls;
    QObject::connect(monitor.get(), &GlobalHotkeyMonitor::pressed,
                     [&](std::int64_t token) { calls << QStringLiteral("press %1").arg(token); });
    const DictationShortcut f5{keys::F5, 0, false, QStringLiteral("F5")};
    const DictationShortcut optionF6{keys::F6, eventflags::Option, false, QStringLiteral("⌥F6")};
    monitor->setShortcuts(f5, optionF6, TriggerMode::toggle);
    ASSERT_TRUE(monitor->install());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return live.load(); }));

    typeFromOtherClient({QStringLiteral("F5"), QStringLiteral("a")});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window.keys.contains(Qt::Key_A) && !calls.isEmpty(); }));
    EXPECT_FALSE(window.keys.contains(Qt::Key_F5));
    EXPECT_EQ(calls, QStringList{QStringLiteral("press 1")});
    EXPECT_GE(userKeys.load(), 1) << "another client's key is the user's input";

    const QString taken = QStringLiteral("Die Taste F6 (Modifikatoren 0x8) hat ein anderes Programm belegt");
    monitor->setShortcuts(f5, optionF6, TriggerMode::hold);
    monitor->setShortcuts(f5, optionF6, TriggerMode::toggle);
    std::atomic<bool> regrabbed{false};
    monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun&) { regrabbed = true; });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return regrabbed.load(); }));
    EXPECT_EQ(detail_X11EventTapTest::logLinesWith(taken), 1);
    EXPECT_EQ(detail_X11EventTapTest::logLinesWith(QStringLiteral("X-Fehler")), 0);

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

// A press the server began a grab for, read only after that grab was given up (the Return hold ends
// just as the user presses Return): the server froze the keyboard for it, and it must go on to the
// focused window, with every key after it, instead of holding back the desktop's keyboard.
TEST(X11EventTap, APressWhoseGrabWentBeforeItWasReadDoesNotFreezeTheKeyboard) {
    ZV_REQUIRE_DESKTOP();
    detail_X11EventTapTest::KeyWindow window;
    ASSERT_TRUE(detail_X11EventTapTest::showActive(window));
    auto tap = makeEventTap(PlatformChoice::Real);
    ASSERT_TRUE(tap->isTrusted());
    std::atomic<bool> live{false};
    GlobalHotkeyMonitor::Config config = detail_X11EventTapTest::realTapConfig(tap);
    auto monitor = detail_X11EventTapTest::realTapMonitor(config, live);
    monitor->setShortcuts(DictationShortcut{keys::F5, 0, false, QStringLiteral("F5")}, std::nullopt,
                          TriggerMode::toggle);
    ASSERT_TRUE(monitor->install());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return live.load(); }));
    monitor->noteFrontApplication(1);
    monitor->beginReturnHold(1, 1, std::chrono::duration<double>(scheduler().uptime()).count() + 10);

    // The tap thread is kept busy while another client types Return and "b": the server begins the
    // Return grab and sends us the press; then the hold ends, before the press is read.
    std::atomic<bool> busy{false};
    std::mutex mutex;
    std::condition_variable typedSignal;
    bool typed = false;
    monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun& run) {
        busy = true;
        {
            std::unique_lock lock(mutex);
            typedSignal.wait_for(lock, std::chrono::seconds(60), [&] { return typed; });
        }
        monitor->endReturnHold(run, 1, QStringLiteral("delivered"), true);
    });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return busy.load(); }));
    detail_X11EventTapTest::typeFromOtherClient({QStringLiteral("Return"), QStringLiteral("b")});
    {
        std::lock_guard lock(mutex);
        typed = true;
    }
    typedSignal.notify_all();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window.keys.contains(Qt::Key_B); }))
        << "the keyboard stayed frozen";
    EXPECT_EQ(window.keys, (QList<int>{Qt::Key_Return, Qt::Key_B}));

    monitor->uninstall();
    scheduler().settle();
}

// A held shortcut is one press and one release: the default Fn shortcut is the Menu key, and a
// held key's repeats on X are no releases, so a held dictation lasts as long as the key is down.
TEST(X11EventTap, AHeldShortcutIsOnePressAndOneRelease) {
    ZV_REQUIRE_DESKTOP();
    struct Case {
        const char* name;
        DictationShortcut shortcut;
        std::function<void()> user;
    };
    const std::vector<Case> cases{
        {"the default shortcut, typed", SettingsDefault::primaryShortcut(),
         [] { detail_X11EventTapTest::typeFromOtherClient({QStringLiteral("Menu")}); }},
        {"a key held while it repeats", DictationShortcut{keys::F7, 0, false, QStringLiteral("F7")},
         [] { detail_X11EventTapTest::holdFromOtherClient(QStringLiteral("F7"), 400); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tap = makeEventTap(PlatformChoice::Real);
        ASSERT_TRUE(tap->isTrusted());
        std::atomic<bool> live{false};
        GlobalHotkeyMonitor::Config config = detail_X11EventTapTest::realTapConfig(tap);
        auto monitor = detail_X11EventTapTest::realTapMonitor(config, live);
        QStringList calls;
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::pressed,
                         [&](std::int64_t token) { calls << QStringLiteral("press %1").arg(token); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::released,
                         [&] { calls << QStringLiteral("release"); });
        monitor->setShortcuts(c.shortcut, std::nullopt, TriggerMode::hold);
        ASSERT_TRUE(monitor->install());
        ASSERT_TRUE(scheduler().pumpUntil([&] { return live.load(); }));
        c.user();
        ASSERT_TRUE(scheduler().pumpUntil([&] { return calls.contains(QStringLiteral("release")); }));
        scheduler().settle();
        EXPECT_EQ(calls.join(QStringLiteral(", ")).toStdString(), "press 1, release");
        monitor->uninstall();
        scheduler().settle();
    }
}

// The Menu key (the default dictation key) pressed in a line field of another program as the tap
// starts: the press either starts a dictation and never reaches the line, whose text then takes
// what is typed next, or it reaches the line, whose context menu opens and takes the next key, and
// starts nothing. A key held down before its grab is made has reached the line; a press that comes
// while the tap thread is still busy before the grab of a shortcut set just now reaches it too.
TEST(X11EventTap, TheDictationKeyEitherStartsADictationOrReachesTheFocusedLine) {
    ZV_REQUIRE_DESKTOP();
    using Monitor = std::shared_ptr<GlobalHotkeyMonitor>;
    XInput hands;
    ASSERT_TRUE(hands.isOpen());
    // Without the server's key repeat a held key is one press: a repeat before the grab would open
    // the line's context menu again.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XAutoRepeatOff(display);
    XSync(display, False);
    auto tap = std::make_shared<detail_X11EventTapTest::TapWithAMomentBeforeItListens>(
        makeEventTap(PlatformChoice::Real));
    ASSERT_TRUE(tap->isTrusted());
    struct Case {
        const char* name;
        // Starts the tap and presses the Menu key; the key is up when it returns.
        std::function<void(const Monitor&, XInput&, std::atomic<bool>& live)> press;
        std::optional<bool> starts; // whether it starts a dictation, where that is certain
    };
    const DictationShortcut menu = SettingsDefault::primaryShortcut();
    std::atomic<bool> busy{false}; // the tap thread, kept busy
    std::atomic<bool> goOn{false};
    const auto start = [](const Monitor& monitor, std::atomic<bool>& live) {
        ASSERT_TRUE(monitor->install());
        ASSERT_TRUE(scheduler().pumpUntil([&] { return live.load(); }));
    };
    const std::vector<Case> cases{
        {"once the tap is up",
         [&](const Monitor& monitor, XInput& hands, std::atomic<bool>& live) {
             monitor->setShortcuts(menu, std::nullopt, TriggerMode::hold);
             start(monitor, live);
             hands.tap("Menu");
         },
         true},
        {"at once after the shortcut is set on a running tap, as the program starts",
         [&](const Monitor& monitor, XInput& hands, std::atomic<bool>& live) {
             start(monitor, live);
             monitor->setShortcuts(menu, std::nullopt, TriggerMode::hold);
             hands.tap("Menu");
         },
         std::nullopt},
        {"while the tap thread is busy before the grab of the shortcut just set",
         [&](const Monitor& monitor, XInput& hands, std::atomic<bool>& live) {
             start(monitor, live);
             monitor->performOnTapThread([&](GlobalHotkeyMonitor::TapRun&) {
                 busy = true;
                 busy.notify_one();
                 goOn.wait(false);
             });
             busy.wait(false);
             monitor->setShortcuts(menu, std::nullopt, TriggerMode::hold);
             hands.tap("Menu"); // the server has the press and the release when it returns
             goOn = true;
             goOn.notify_one();
         },
         false},
        {"pressed once its grab is made, before the tap is switched on",
         [&](const Monitor& monitor, XInput& hands, std::atomic<bool>& live) {
             tap->moment = [display] {
                 XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Menu), True, CurrentTime);
                 XSync(display, False);
             };
             monitor->setShortcuts(menu, std::nullopt, TriggerMode::hold);
             start(monitor, live);
             hands.key("Menu", false);
         },
         true},
        {"held down before the tap starts",
         [&](const Monitor& monitor, XInput& hands, std::atomic<bool>& live) {
             hands.key("Menu", true);
             monitor->setShortcuts(menu, std::nullopt, TriggerMode::hold);
             start(monitor, live);
             hands.key("Menu", false);
         },
         false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window of its own for each: a program's second context menu opened on a held key can
        // keep the keys after an Escape.
        DictationWindowProcess line;
        ASSERT_TRUE(line.waitReady(std::chrono::seconds(60)));
        ASSERT_TRUE(scheduler().pumpUntil([&] { return hands.hasFocus("Diktierfenster"); },
                                          std::chrono::seconds(60)));
        std::atomic<bool> live{false};
        std::atomic<int> userKeys{0};
        auto monitor =
            detail_X11EventTapTest::realTapMonitor(detail_X11EventTapTest::realTapConfig(tap), live);
        detail_X11EventTapTest::countUserKeys(*monitor, userKeys);
        int presses = 0;
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::pressed, [&](std::int64_t) { ++presses; });
        c.press(monitor, hands, live);

        // An open context menu takes the "a" and goes with the Escape; the "b" reaches the line.
        ASSERT_TRUE(hands.type("a"));
        ASSERT_TRUE(hands.tap("Escape"));
        ASSERT_TRUE(hands.type("b"));
        ASSERT_TRUE(scheduler().pumpUntil([&] { return line.value("line").endsWith(u'b'); }))
            << "the line holds \"" << line.value("line").toStdString() << '"';
        // The tap has decided the Menu key once it has seen the keys after it.
        ASSERT_TRUE(scheduler().pumpUntil([&] { return userKeys.load() >= 3; }));
        scheduler().settle();
        const bool started = presses > 0;
        const bool reachedTheLine = line.value("line") == QStringLiteral("b");
        EXPECT_NE(started, reachedTheLine)
            << "started: " << started << ", the line holds \"" << line.value("line").toStdString() << '"';
        if (c.starts) {
            EXPECT_EQ(started, *c.starts);
        }
        if (started) {
            EXPECT_EQ(line.value("line"), QStringLiteral("ab"));
        }
        monitor->uninstall();
        scheduler().settle();
    }
    XAutoRepeatOn(display);
    XCloseDisplay(display);
}

// Holding the Fn key (the Menu key) takes the keyboard from nobody: keys typed or pasted while it is
// down reach the focused window, the window never sees Fn go down or repeat, and the hold is one
// press and one release.
TEST(X11EventTap, KeysTypedWhileFnIsHeldReachTheFocusedWindow) {
    ZV_REQUIRE_DESKTOP();
    detail_X11EventTapTest::KeyWindow window;
    ASSERT_TRUE(detail_X11EventTapTest::showActive(window));
    auto tap = makeEventTap(PlatformChoice::Real);
    ASSERT_TRUE(tap->isTrusted());
    std::atomic<bool> live{false};
    GlobalHotkeyMonitor::Config config = detail_X11EventTapTest::realTapConfig(tap);
    auto monitor = detail_X11EventTapTest::realTapMonitor(config, live);
    QStringList calls;
    QObject::connect(monitor.get(), &GlobalHotkeyMonitor::pressed,
                     [&](std::int64_t token) { calls << QStringLiteral("press %1").arg(token); });
    QObject::connect(monitor.get(), &GlobalHotkeyMonitor::released,
                     [&] { calls << QStringLiteral("release"); });
    monitor->setShortcuts(SettingsDefault::primaryShortcut(), std::nullopt, TriggerMode::hold);
    ASSERT_TRUE(monitor->install());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return live.load(); }));

    detail_X11EventTapTest::MenuHolder user;
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !calls.isEmpty(); }));
    // Held well past a tap: the keys typed now make no Fn combination.
    scheduler().advance(std::chrono::seconds(1));
    user.typeAndRelease({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return calls.contains(QStringLiteral("release")); }));
    EXPECT_TRUE(scheduler().pumpUntil([&] { return window.keys.contains(Qt::Key_B); }));
    scheduler().settle();
    EXPECT_EQ(window.keys, (QList<int>{Qt::Key_A, Qt::Key_B}));
    EXPECT_EQ(calls.join(QStringLiteral(", ")).toStdString(), "press 1, release");

    monitor->uninstall();
    scheduler().settle();
}

// The keys this process posts come back from the XTEST device like any other client's; neither the
// tap nor the input state counts them as the user's typing, while another client's keys count.
TEST(X11EventTap, OwnPostedKeysAreNotTheUsersInput) {
    ZV_REQUIRE_DESKTOP();
    auto tap = makeEventTap(PlatformChoice::Real);
    ASSERT_TRUE(tap->isTrusted());
    std::atomic<bool> live{false};
    std::atomic<int> userKeys{0};
    GlobalHotkeyMonitor::Config config = detail_X11EventTapTest::realTapConfig(tap);
    auto monitor =
        detail_X11EventTapTest::realTapMonitor(config, live, detail_X11EventTapTest::quietPeer(true));
    detail_X11EventTapTest::countUserKeys(*monitor, userKeys);
    monitor->setShortcuts(DictationShortcut{keys::F5, 0, false, QStringLiteral("F5")}, std::nullopt,
                          TriggerMode::toggle);
    ASSERT_TRUE(monitor->install());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return live.load(); }));
    X11InputState input(nullptr);
    const std::uint64_t counted = input.keyDownCount();

    // Our Shift-Tab and paste, then one key of another client: only that one is typing.
    const KeySynth synth(makeKeyEvents(PlatformChoice::Real), nullptr);
    ASSERT_TRUE(synth.postKeyChord(keys::Tab, ChordModifier::Shift, 1));
    ASSERT_TRUE(synth.postKeyChord(keys::V, ChordModifier::Command, 1));
    detail_X11EventTapTest::typeFromOtherClient({QStringLiteral("b")});
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return userKeys.load() >= 1 && input.keyDownCount() > counted; }));
    // Everything posted before the other client's key has been seen by now.
    EXPECT_EQ(userKeys.load(), 1);
    EXPECT_EQ(input.keyDownCount(), counted + 1);

    monitor->uninstall();
    scheduler().settle();
}

} // namespace zv::test
