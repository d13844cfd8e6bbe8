#pragma once
// A monitor on a scripted keyboard in virtual time; every callback lands in `calls` as a short text.

#include "hotkeys/GlobalHotkeyMonitor.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "support/HotkeyPeerFakes.h"
#include "support/LogCapture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>

// Readable failures: the lists of callbacks as text.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace zv::test {

namespace key {
inline constexpr std::uint16_t a = 0, c = 8, d = 2, space = 49, returnKey = 36, enter = 76, rightArrow = 124,
                               rightShift = 60, leftShift = 56, rightCommand = 54, rightControl = 62, f5 = 96;
inline constexpr std::uint64_t shift = 0x20000, control = 0x40000, option = 0x80000, command = 0x100000,
                               fn = 0x800000, capsLock = 0x10000;
} // namespace key

inline QStringList S(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

inline DictationShortcut keyShortcut(std::uint16_t code, std::uint64_t modifiers = 0) {
    return DictationShortcut{code, modifiers, false, QStringLiteral("k")};
}
inline DictationShortcut fnChord(std::uint64_t modifiers = 0) {
    return DictationShortcut{std::nullopt, modifiers | key::fn, true, QStringLiteral("fn")};
}

class HotkeyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GlobalHotkeyMonitor::Config config;
        config.tap = tap;
        monitor = GlobalHotkeyMonitor::create(config, peer);
        GlobalHotkeyMonitor* m = monitor.get();
        QObject::connect(
            m, &GlobalHotkeyMonitor::userKeyDown, m, [this] { ++userKeys; }, Qt::DirectConnection);
        QObject::connect(
            m, &GlobalHotkeyMonitor::physicalFlagsChanged, m, [this](quint64 f) { physicalFlags = f; },
            Qt::DirectConnection);
        QObject::connect(
            m, &GlobalHotkeyMonitor::physicalFlagsReset, m, [this] { ++physicalResets; },
            Qt::DirectConnection);
        QObject::connect(
            m, &GlobalHotkeyMonitor::tapStateChanged, m, [this](bool active) { tapActive = active; },
            Qt::DirectConnection);
        auto note = [this](QString text) { calls << text; };
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::pressed,
                         [note](std::int64_t t) { note(QStringLiteral("press %1").arg(t)); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::released,
                         [note] { note(QStringLiteral("release")); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::discarded,
                         [note](std::int64_t t) { note(QStringLiteral("discard %1").arg(t)); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::quickTriggered,
                         [note] { note(QStringLiteral("quick")); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::assistantTriggered,
                         [note] { note(QStringLiteral("assistant")); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::translationTriggered,
                         [note] { note(QStringLiteral("translation")); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::translationChordBroken,
                         [note] { note(QStringLiteral("broken")); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::agentTriggered,
                         [note] { note(QStringLiteral("agent")); });
        QObject::connect(
            monitor.get(), &GlobalHotkeyMonitor::fieldKeyPressed,
            [note](GlobalHotkeyMonitor::FieldKey k) { note(QStringLiteral("field %1").arg(int(k))); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::tapDisabled,
                         [note] { note(QStringLiteral("tapDisabled")); });
        QObject::connect(
            monitor.get(), &GlobalHotkeyMonitor::chordHeldReleased,
            [note](const ChordHoldRelease::Release& r) {
                note(QStringLiteral("chord %1 %2").arg(*r.griff).arg(r.releasedAt - r.pressedAt, 0, 'f', 2));
            });
    }
    void TearDown() override {
        monitor->uninstall();
        scheduler().settle();
    }

    void install(TriggerMode mode = TriggerMode::hold,
                 std::optional<DictationShortcut> primary = keyShortcut(key::d, key::command)) {
        monitor->setShortcuts(primary, std::nullopt, mode);
        ASSERT_TRUE(monitor->install());
        scheduler().settle();
    }
    void send(TapEvent e) {
        tap->inject(e);
        scheduler().settle();
    }
    void down(std::uint16_t code, std::uint64_t flags = 0, bool repeat = false) {
        TapEvent e;
        e.type = TapEvent::Type::keyDown;
        e.keyCode = code;
        e.flags = flags;
        e.autorepeat = repeat;
        send(e);
    }
    void up(std::uint16_t code, std::uint64_t flags = 0) {
        TapEvent e;
        e.type = TapEvent::Type::keyUp;
        e.keyCode = code;
        e.flags = flags;
        send(e);
    }
    void flags(std::uint16_t code, std::uint64_t value) {
        TapEvent e;
        e.type = TapEvent::Type::flagsChanged;
        e.keyCode = code;
        e.flags = value;
        send(e);
    }
    void fnDown() { flags(63, key::fn); }
    void fnUp() { flags(63, 0); }
    void wait(double seconds) {
        scheduler().advance(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
    }
    QStringList take() {
        scheduler().settle();
        QStringList out = calls;
        calls.clear();
        return out;
    }
    std::vector<TapEvent> delivered() {
        auto d = tap->delivered();
        tap->clearDelivered();
        return d;
    }
    double now() const { return std::chrono::duration<double>(scheduler().uptime()).count(); }
    template <class P> int telemetryCount() const {
        int n = 0;
        for (const auto& e : telemetry)
            n += std::holds_alternative<P>(e.payload);
        return n;
    }

    test::FakeHotkeyPeer peer;
    std::shared_ptr<sim::SimEventTap> tap = std::make_shared<sim::SimEventTap>();
    std::shared_ptr<GlobalHotkeyMonitor> monitor;
    QStringList calls;
    std::vector<TelemetryEvent>& telemetry = peer.sent;
    std::atomic<bool>& ownInjection = peer.ownInjection;
    std::atomic<int> userKeys{0};
    std::atomic<std::uint64_t> physicalFlags{0};
    std::atomic<int> physicalResets{0};
    std::atomic<bool> tapActive{false};
};

} // namespace zv::test
