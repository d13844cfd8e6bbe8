#include "platform/eventtap/linux/X11EventTap.h"

#include "foundation/EventLoopQueue.h"
#include "foundation/Scheduler.h"
#include "platform/events/KeyCodes.h"

#include <QFile>
#include <QLoggingCategory>
#include <QObject>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <vector>

namespace zv {

Q_LOGGING_CATEGORY(lcEventTap, "at.qelto.zelvan.zodi.EventTap")

namespace detail_X11EventTap {

double uptimeSeconds() {
    return std::chrono::duration<double>(Scheduler::current().uptime()).count();
}

// Grabs of keys another client holds fail with BadAccess; that must not end the process (Xlib's
// default handler exits). Errors of other displays go to the handler that was there before.
std::mutex gHandlerMutex;
std::set<Display*> gOurDisplays;
XErrorHandler gPreviousHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    {
        std::lock_guard lock(gHandlerMutex);
        if (!gOurDisplays.contains(display))
            return gPreviousHandler ? gPreviousHandler(display, error) : 0;
    }
    qCWarning(lcEventTap) << "X-Fehler im Tastatur-Tap, Code" << int(error->error_code) << "Anfrage"
                          << int(error->request_code);
    return 0;
}

void adoptDisplay(Display* display) {
    std::lock_guard lock(gHandlerMutex);
    if (gOurDisplays.empty()) {
        XErrorHandler previous = XSetErrorHandler(onXError);
        if (previous != onXError)
            gPreviousHandler = previous;
    }
    gOurDisplays.insert(display);
}

void releaseDisplay(Display* display) {
    std::lock_guard lock(gHandlerMutex);
    gOurDisplays.erase(display);
}

bool hasExtensions(Display* display, int* xiOpcode) {
    int event = 0, error = 0, opcode = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return false;
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) != Success)
        return false;
    int tMajor = 0, tMinor = 0;
    if (!XTestQueryExtension(display, &event, &error, &tMajor, &tMinor))
        return false;
    if (xiOpcode)
        *xiOpcode = opcode;
    return true;
}

// The side bit a modifier key sets besides its device-independent flag.
EventFlags deviceBit(KeyCode code) {
    switch (code) {
    case keys::Control:
        return 0x1;
    case keys::Shift:
        return 0x2;
    case keys::RightShift:
        return 0x4;
    case keys::Command:
        return 0x8;
    case keys::RightCommand:
        return 0x10;
    case keys::Option:
        return 0x20;
    case keys::RightOption:
        return 0x40;
    case keys::RightControl:
        return 0x2000;
    default:
        return 0;
    }
}

class Session final : public EventTapSession {
public:
    Session(Display* display, int xiOpcode, std::shared_ptr<X11InputCounters> counters,
            const std::shared_ptr<EventLoopQueue>& queue, EventTap::Callback callback)
        : display_(display), xiOpcode_(xiOpcode), counters_(std::move(counters)),
          callback_(std::move(callback)) {
        adoptDisplay(display_);
        root_ = DefaultRootWindow(display_);
        findSyntheticDevices();
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XIEventMask mask{XIAllDevices, int(sizeof(bits)), bits};
        XISelectEvents(display_, root_, &mask, 1);
        XFlush(display_);
        notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, queue->context());
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { drain(); });
    }

    ~Session() override {
        delete notifier_;
        for (int keycode : grabbed_)
            XUngrabKey(display_, keycode, AnyModifier, root_);
        XFlush(display_);
        releaseDisplay(display_);
        XCloseDisplay(display_);
    }

    bool isEnabled() const override { return enabled_.load(); }
    void setEnabled(bool enabled) override { enabled_ = enabled; }

    void setKeyGrabs(const std::vector<std::uint16_t>& keyCodes) override {
        keyGrabs_.clear();
        for (auto code : keyCodes)
            if (auto x = xKeycodeForKeyCode(code))
                keyGrabs_.insert(*x);
        regrab();
    }

    void setReturnGrab(bool grabbed) override {
        returnGrab_ = grabbed;
        regrab();
    }

    bool post(const TapEvent& event, bool) override {
        const auto keycode = xKeycodeForKeyCode(event.keyCode);
        if (!keycode || (event.type != TapEvent::Type::keyDown && event.type != TapEvent::Type::keyUp))
            return false;
        XTestFakeKeyEvent(display_, *keycode, event.type == TapEvent::Type::keyDown, CurrentTime);
        XFlush(display_);
        if (!inDrain_)
            drain();
        return true;
    }

private:
    void findSyntheticDevices() {
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
        for (int i = 0; i < count; ++i)
            if (QByteArray(devices[i].name).contains("XTEST"))
                synthetic_.insert(devices[i].deviceid);
        XIFreeDeviceInfo(devices);
    }

    void regrab() {
        std::set<int> wanted(keyGrabs_.begin(), keyGrabs_.end());
        if (returnGrab_)
            for (KeyCode code : {keys::Return, keys::KeypadEnter})
                if (auto x = xKeycodeForKeyCode(code))
                    wanted.insert(*x);
        for (int keycode : grabbed_)
            if (!wanted.contains(keycode))
                XUngrabKey(display_, keycode, AnyModifier, root_);
        for (int keycode : wanted)
            if (!grabbed_.contains(keycode))
                XGrabKey(display_, keycode, AnyModifier, root_, False, GrabModeAsync, GrabModeSync);
        grabbed_ = std::move(wanted);
        drain(); // replies may have brought events into Xlib's queue without waking the notifier
    }

    EventFlags flags() const {
        EventFlags f = 0;
        for (KeyCode code : modifiersDown_)
            f |= modifierFlagForKey(code) | deviceBit(code);
        return f;
    }

    // Our own copies and other clients' XTest events come from the XTest device. X cannot carry a
    // marker, so such events are labelled with the marker that could apply; the tap's owner
    // decides whether they are really ours.
    std::int64_t markerFor(KeyCode code, bool synthetic) const {
        if (!synthetic)
            return 0;
        return code == keys::Return || code == keys::KeypadEnter ? 0x5A454C564152 : 0x5A454C56414E;
    }

    TapVerdict deliver(TapEvent::Type type, KeyCode code, bool repeat, bool synthetic) {
        if (!enabled_)
            return TapVerdict::pass;
        TapEvent event;
        event.type = type;
        event.keyCode = code;
        event.flags = flags();
        event.autorepeat = repeat;
        event.sourceUserData = markerFor(code, synthetic);
        return callback_(event);
    }

    void drain() {
        if (inDrain_)
            return;
        inDrain_ = true;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == KeyPress || event.type == KeyRelease)
                onGrabbedKey(event.xkey);
            else if (event.xcookie.type == GenericEvent && event.xcookie.extension == xiOpcode_ &&
                     XGetEventData(display_, &event.xcookie)) {
                onRaw(event.xcookie.evtype, *static_cast<XIRawEvent*>(event.xcookie.data));
                XFreeEventData(display_, &event.xcookie);
            }
        }
        XFlush(display_);
        inDrain_ = false;
    }

    void onRaw(int type, const XIRawEvent& raw) {
        // Raw events arrive once per slave device and once more for the master: count the slaves.
        if (raw.deviceid != raw.sourceid)
            return;
        const bool synthetic = synthetic_.contains(raw.sourceid);
        if (type == XI_RawButtonPress || type == XI_RawButtonRelease) {
            onButton(raw.detail, type == XI_RawButtonPress);
            return;
        }
        const bool down = type == XI_RawKeyPress;
        const int keycode = raw.detail;
        if (down)
            counters_->counters[std::size_t(InputCounter::keyDown)]++;
        const auto code = keyCodeForXKeycode(std::uint8_t(keycode));
        if (!code)
            return;
        if (modifierFlagForKey(*code) != 0) {
            // A held modifier repeats on some keymaps (the Menu key): its flags change once.
            if (down && (raw.flags & XIKeyRepeat))
                return;
            if (down)
                modifiersDown_.insert(*code);
            else
                modifiersDown_.erase(*code);
            deliver(TapEvent::Type::flagsChanged, *code, false, synthetic);
            return;
        }
        if (grabbed_.contains(keycode)) {
            // The grab reports this key itself (right after); only a release of a key whose press
            // was replayed to the application comes this way alone.
            lastSynthetic_[keycode] = synthetic;
            if (down || swallowedDown_.contains(keycode))
                return;
        }
        const bool repeat = down && (raw.flags & XIKeyRepeat);
        deliver(down ? TapEvent::Type::keyDown : TapEvent::Type::keyUp, *code, repeat, synthetic);
    }

    void onButton(int button, bool down) {
        if (button >= 4 && button <= 7) {
            if (down) {
                counters_->counters[std::size_t(InputCounter::scrollWheel)]++;
                counters_->lastScrollUptime = uptimeSeconds();
            }
            return;
        }
        if (down) {
            const auto counter = button == 1   ? InputCounter::leftMouseDown
                                 : button == 3 ? InputCounter::rightMouseDown
                                               : InputCounter::otherMouseDown;
            counters_->counters[std::size_t(counter)]++;
            counters_->buttonsDown++;
        } else if (counters_->buttonsDown > 0) {
            counters_->buttonsDown--;
        }
    }

    void onGrabbedKey(const XKeyEvent& key) {
        const int keycode = int(key.keycode);
        const auto code = keyCodeForXKeycode(std::uint8_t(keycode));
        const bool synthetic = lastSynthetic_[keycode];
        if (code && modifierFlagForKey(*code) != 0 && grabbed_.contains(keycode)) {
            // A grabbed modifier (the Menu key playing Fn): its raw events report the flag
            // change; the key itself stays with us, as Fn never reaches an application.
            if (key.type == KeyPress) {
                swallowedDown_.insert(keycode);
                XAllowEvents(display_, AsyncKeyboard, key.time);
                XFlush(display_);
            } else {
                swallowedDown_.erase(keycode);
            }
            return;
        }
        if (key.type == KeyRelease) {
            if (swallowedDown_.erase(keycode) && code)
                deliver(TapEvent::Type::keyUp, *code, false, synthetic);
            return;
        }
        if (swallowedDown_.contains(keycode)) {
            // A repeat during our own grab: nobody else sees it anyway.
            if (code)
                deliver(TapEvent::Type::keyDown, *code, true, synthetic);
            return;
        }
        if (!grabbed_.contains(keycode)) {
            // Another key while we hold the keyboard; its raw event already told us about it.
            return;
        }
        const TapVerdict verdict =
            code ? deliver(TapEvent::Type::keyDown, *code, false, synthetic) : TapVerdict::pass;
        if (verdict == TapVerdict::swallow) {
            swallowedDown_.insert(keycode);
            XAllowEvents(display_, AsyncKeyboard, key.time);
        } else {
            XAllowEvents(display_, ReplayKeyboard, key.time);
        }
        XFlush(display_);
    }

    Display* display_;
    int xiOpcode_;
    Window root_ = 0;
    std::shared_ptr<X11InputCounters> counters_;
    EventTap::Callback callback_;
    QSocketNotifier* notifier_ = nullptr;
    std::atomic<bool> enabled_{false};
    std::set<int> synthetic_;
    std::set<int> keyGrabs_;
    bool returnGrab_ = false;
    std::set<int> grabbed_;
    std::set<int> swallowedDown_;
    std::array<bool, 256> lastSynthetic_{};
    std::set<KeyCode> modifiersDown_;
    bool inDrain_ = false;
};

} // namespace detail_X11EventTap

X11EventTap::X11EventTap() : counters_(std::make_shared<X11InputCounters>()) {}

bool X11EventTap::isTrusted() const {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool ok = detail_X11EventTap::hasExtensions(display, nullptr);
    XCloseDisplay(display);
    return ok;
}

std::unique_ptr<EventTapSession> X11EventTap::create(const std::shared_ptr<EventLoopQueue>& queue,
                                                     Callback callback) {
    if (!queue)
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int opcode = 0;
    if (!detail_X11EventTap::hasExtensions(display, &opcode)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<detail_X11EventTap::Session>(display, opcode, counters_, queue,
                                                         std::move(callback));
}

std::uint32_t X11EventTap::counter(InputCounter counter) const {
    return counters_->counters[std::size_t(counter)].load();
}

bool X11EventTap::anyMouseButtonDown() const {
    return counters_->buttonsDown.load() > 0;
}

double X11EventTap::secondsSinceLastScroll() const {
    return detail_X11EventTap::uptimeSeconds() - counters_->lastScrollUptime.load();
}

std::optional<QString> X11EventTap::processName(std::int32_t pid) const {
    if (pid <= 0)
        return std::nullopt;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace zv
