#pragma once
// The key events of our own windows as key-tap records: each QKeyEvent becomes a TapEvent by its X
// keycode (Super is Command, Alt is Option, the Menu key is Fn), with the modifier flags and
// left/right bits of the keys held after it (a modifier the event's X state no longer names counts
// as let go). A modifier key becomes flagsChanged. Handlers answer
// whether they consume an event; a consumed key-down or modifier change reaches no window, a
// key-up always goes on. Mouse presses and wheel turns in our windows are counted, so a handler
// can tell whether the pointer was used between two key events.

#include "hotkeys/KeyCaptureSource.h"
#include "platform/eventtap/EventTap.h"

#include <QObject>

#include <cstdint>
#include <list>
#include <memory>
#include <set>

namespace zv {

class WindowKeyTap : public QObject, public KeyCaptureSource {
    Q_OBJECT
public:
    WindowKeyTap();
    ~WindowKeyTap() override;

    std::unique_ptr<KeyCaptureInstallation> install(std::shared_ptr<KeyCaptureHandler> handler) override;
    std::uint64_t modifierFlags() const override;
    std::uint32_t clickCount() const override { return clicks_; }
    std::uint32_t scrollCount() const override { return scrolls_; }
    bool anyMouseButtonDown() const override { return buttonsDown_ > 0; }

    // One key event by its X keycode and X core state; true when a handler consumed it.
    bool handleKey(std::uint8_t xKeycode, bool down, bool autorepeat, unsigned xState);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Installed;
    bool deliver(const TapEvent& event);

    std::list<std::pair<std::uint64_t, std::shared_ptr<KeyCaptureHandler>>> handlers_;
    std::uint64_t nextId_ = 0;
    std::set<std::uint16_t> modifiersDown_;
    std::uint64_t lockFlags_ = 0;
    std::uint32_t clicks_ = 0;
    std::uint32_t scrolls_ = 0;
    int buttonsDown_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zv
