#include "hotkeys/LocalKeyHoldMonitor.h"

namespace zv {

namespace detail_LocalKeyHoldMonitor {
constexpr std::uint64_t kFn = 0x800000;
constexpr std::uint64_t kCompared = 0x9E0000; // Shift, Control, Option, Command, Fn

// The device-side bit of a right-hand modifier used alone, or 0.
std::uint64_t soloDeviceBit(std::uint16_t keyCode) {
    switch (keyCode) {
    case 62:
        return 0x2000;
    case 60:
        return 0x4;
    case 54:
        return 0x10;
    default:
        return 0;
    }
}
} // namespace detail_LocalKeyHoldMonitor

void LocalKeyHoldMonitor::start(KeyCaptureSource& keys) {
    if (installation_)
        return;
    // The keys reach the monitor while it lives.
    class Handler final : public KeyCaptureHandler {
    public:
        explicit Handler(std::weak_ptr<LocalKeyHoldMonitor> monitor) : monitor_(std::move(monitor)) {}
        bool captureKey(const TapEvent& event) override {
            auto self = monitor_.lock();
            return self && self->handle(event);
        }

    private:
        std::weak_ptr<LocalKeyHoldMonitor> monitor_;
    };
    installation_ = keys.install(std::make_shared<Handler>(weak_from_this()));
}

void LocalKeyHoldMonitor::stop() {
    if (installation_) {
        auto installation = std::move(installation_);
        installation_ = nullptr;
        installation.reset();
    }
    if (fnHeld_ || keyHeld_) {
        fnHeld_ = false;
        keyHeld_ = false;
        Q_EMIT released();
    }
}

void LocalKeyHoldMonitor::setShortcut(std::optional<DictationShortcut> shortcut) {
    if (shortcut == shortcut_)
        return;
    shortcut_ = std::move(shortcut);
    fnHeld_ = false;
    keyHeld_ = false;
}

void LocalKeyHoldMonitor::press(bool& held) {
    if (held)
        return;
    held = true;
    Q_EMIT pressed();
}

void LocalKeyHoldMonitor::release(bool& held) {
    if (!held)
        return;
    held = false;
    Q_EMIT released();
}

bool LocalKeyHoldMonitor::handle(const TapEvent& event) {
    using namespace detail_LocalKeyHoldMonitor;
    if (!shortcut_)
        return false;
    const DictationShortcut& s = *shortcut_;
    const bool flagsChanged = event.type == TapEvent::Type::flagsChanged;
    if (!s.keyCode) {
        if (!s.isFnKey || (s.modifiers & ~kFn) != 0 || !flagsChanged)
            return false;
        (event.flags & kFn) ? press(fnHeld_) : release(fnHeld_);
        return false;
    }
    const std::uint16_t key = *s.keyCode;
    if (!s.isFnKey && s.modifiers == 0 && soloDeviceBit(key) != 0) {
        if (flagsChanged)
            (event.flags & soloDeviceBit(key)) ? press(keyHeld_) : release(keyHeld_);
        return false;
    }
    if (event.keyCode != key)
        return false;
    if (event.type == TapEvent::Type::keyUp) {
        if (!keyHeld_)
            return false;
        release(keyHeld_);
        return true;
    }
    if (event.type != TapEvent::Type::keyDown || ((event.flags ^ s.modifiers) & kCompared) != 0)
        return false;
    if (!event.autorepeat)
        press(keyHeld_);
    return true;
}

} // namespace zv
