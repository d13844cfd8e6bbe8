#include "components/WindowKeyTap.h"

#include "platform/events/KeyCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zv {

WindowKeyTap::WindowKeyTap() {
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

WindowKeyTap::~WindowKeyTap() {
    *alive_ = false;
    if (auto* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

// Removes its handler when dropped, while the tap lives.
class WindowKeyTap::Installed final : public KeyCaptureInstallation {
public:
    Installed(WindowKeyTap& tap, std::uint64_t id) : tap_(tap), alive_(tap.alive_), id_(id) {}
    ~Installed() override {
        if (alive_.expired())
            return;
        tap_.handlers_.remove_if([id = id_](const auto& entry) { return entry.first == id; });
    }

private:
    WindowKeyTap& tap_;
    std::weak_ptr<bool> alive_;
    std::uint64_t id_;
};

std::unique_ptr<KeyCaptureInstallation> WindowKeyTap::install(std::shared_ptr<KeyCaptureHandler> handler) {
    const std::uint64_t id = nextId_++;
    handlers_.emplace_front(id, std::move(handler));
    return std::make_unique<Installed>(*this, id);
}

std::uint64_t WindowKeyTap::modifierFlags() const {
    std::uint64_t flags = lockFlags_;
    for (KeyCode code : modifiersDown_)
        flags |= modifierFlagForKey(code) | modifierSideBit(code);
    return flags;
}

bool WindowKeyTap::deliver(const TapEvent& event) {
    // A handler may remove itself (or another) while handling: work on a copy.
    const auto handlers = handlers_;
    bool consumed = false;
    for (const auto& [id, handler] : handlers)
        consumed = handler->captureKey(event) || consumed;
    return consumed && event.type != TapEvent::Type::keyUp;
}

bool WindowKeyTap::handleKey(std::uint8_t xKeycode, bool down, bool autorepeat, unsigned xState) {
    const auto code = keyCodeForXKeycode(xKeycode);
    if (!code)
        return false;
    const EventFlags xFlags = eventFlagsFromXState(xState);
    lockFlags_ = xFlags & eventflags::CapsLock;
    // The X state names the modifiers held before this event. One let go while another window had
    // the keyboard sent us no release: it is no longer held, whatever we saw last. Fn (the Menu
    // key) has no X modifier and is kept as seen.
    constexpr EventFlags kXModifiers =
        eventflags::Shift | eventflags::Control | eventflags::Option | eventflags::Command;
    std::erase_if(modifiersDown_, [&](KeyCode held) {
        const EventFlags flag = modifierFlagForKey(held);
        return held != *code && (flag & kXModifiers) != 0 && (xFlags & flag) == 0;
    });
    TapEvent event;
    event.keyCode = *code;
    event.autorepeat = autorepeat;
    if (*code == keys::CapsLock) {
        // A lock, not a held key: its state comes with every event.
        event.type = TapEvent::Type::flagsChanged;
    } else if (modifierFlagForKey(*code) != 0) {
        // A held modifier repeats on some keymaps: its flags change once.
        if (down && modifiersDown_.contains(*code))
            return false;
        if (down)
            modifiersDown_.insert(*code);
        else
            modifiersDown_.erase(*code);
        event.type = TapEvent::Type::flagsChanged;
    } else {
        event.type = down ? TapEvent::Type::keyDown : TapEvent::Type::keyUp;
    }
    event.flags = modifierFlags();
    return deliver(event);
}

bool WindowKeyTap::eventFilter(QObject* watched, QEvent* event) {
    // Each event passes the filter once per receiver on its way up; the window sees it first.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        return handleKey(static_cast<std::uint8_t>(key->nativeScanCode()), event->type() == QEvent::KeyPress,
                         key->isAutoRepeat(), key->nativeModifiers());
    }
    case QEvent::MouseButtonPress:
        clicks_++;
        buttonsDown_++;
        break;
    case QEvent::MouseButtonRelease:
        if (buttonsDown_ > 0)
            buttonsDown_--;
        break;
    case QEvent::Wheel:
        scrolls_++;
        break;
    default:
        break;
    }
    return false;
}

} // namespace zv
