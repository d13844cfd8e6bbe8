#include "platform/eventtap/linux/X11EventTap.h"
#include "platform/events/linux/X11Connection.h"

#include "foundation/EventLoopQueue.h"
#include "foundation/Scheduler.h"
#include "platform/events/KeyCodes.h"
#include "platform/events/linux/X11OwnKeys.h"

#include <QFile>
#include <QLoggingCategory>
#include <QObject>
#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace zv {

Q_LOGGING_CATEGORY(lcEventTap, "at.qelto.zelvan.zodi.EventTap")

namespace detail_X11EventTap {

double uptimeSeconds() {
    return std::chrono::duration<double>(Scheduler::current().uptime()).count();
}

// When an event of the server's time `time` happened, in continuous seconds; 0 when that cannot be
// told. The server counts milliseconds of the monotonic clock (wrapping at 32 bits), as uptime
// does: the difference is the event's age. An age beyond a few seconds means another clock.
double happenedAt(Time time) {
    const Clock& clock = Scheduler::current().clock();
    const auto now =
        std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(clock.uptime()).count());
    const auto age = std::int32_t(now - std::uint32_t(time));
    if (time == CurrentTime || age < -50 || age > 10000)
        return 0;
    return std::chrono::duration<double>(clock.continuous()).count() - std::max(age, 0) / 1000.0;
}

// Grabs of keys another client holds fail with BadAccess; that must not end the process (Xlib's
// default handler exits). Errors of other displays go to the handler that was there before.
// A refused grab is noted for the display that asked; its session reports the key once.
std::mutex gHandlerMutex;
std::set<Display*> gOurDisplays;
std::set<Display*> gRefusedGrabs;
XErrorHandler gPreviousHandler = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    {
        std::lock_guard lock(gHandlerMutex);
        if (!gOurDisplays.contains(display))
            return gPreviousHandler ? gPreviousHandler(display, error) : 0;
        if (error->request_code == X_GrabKey && error->error_code == BadAccess) {
            gRefusedGrabs.insert(display);
            return 0;
        }
    }
    qCWarning(lcEventTap) << "X-Fehler im Tastatur-Tap, Code" << int(error->error_code) << "Anfrage"
                          << int(error->request_code);
    return 0;
}

// Whether a grab of `display` was refused since the last call.
bool takeRefusedGrab(Display* display) {
    std::lock_guard lock(gHandlerMutex);
    return gRefusedGrabs.erase(display) > 0;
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
    gRefusedGrabs.erase(display);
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

// A grab of a key: its X keycode and the X modifier state it is held with (AnyModifier: any).
using XGrab = std::pair<int, unsigned>;

class Session final : public EventTapSession {
public:
    Session(Display* display, int xiOpcode, std::shared_ptr<X11InputCounters> counters,
            const std::shared_ptr<EventLoopQueue>& queue, std::shared_ptr<EventTapSink> sink)
        : display_(display), xiOpcode_(xiOpcode), counters_(std::move(counters)), sink_(std::move(sink)) {
        adoptDisplay(display_);
        root_ = DefaultRootWindow(display_);
        // Without this the server sends a held key's repeats to our grabs as a release and a new
        // press each: a held shortcut would end and start again at the keyboard's repeat rate.
        Bool detectable = False;
        XkbSetDetectableAutoRepeat(display_, True, &detectable);
        if (!detectable)
            qCWarning(lcEventTap) << "Der X-Server meldet Tastenwiederholungen nicht erkennbar: gehaltene "
                                     "Tastenkürzel können zu früh enden.";
        findSyntheticDevices();
        readModifierMap();
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
        XIEventMask mask{XIAllDevices, int(sizeof(bits)), bits};
        XISelectEvents(display_, root_, &mask, 1);
        XSync(display_, False);
        ownKeys_ = std::make_unique<X11OwnKeys::Reader>();
        notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, queue->context());
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { drain(); });
    }

    ~Session() override {
        delete notifier_;
        for (const XGrab& grab : grabbed_)
            ungrab(grab);
        flush();
        releaseDisplay(display_);
        X11Connection::close(display_);
    }

    bool isEnabled() const override { return enabled_.load(); }
    void setEnabled(bool enabled) override {
        if (!enabled_.exchange(enabled) && enabled)
            reportHeldModifiers();
    }

    void setKeyGrabs(const std::vector<KeyGrab>& grabs) override {
        keyGrabs_.clear();
        for (const KeyGrab& grab : grabs)
            if (auto x = xKeycodeForKeyCode(grab.keyCode))
                keyGrabs_.insert(
                    {*x, grab.anyModifiers ? unsigned(AnyModifier) : xModifiers(grab.modifiers)});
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
        const bool down = event.type == TapEvent::Type::keyDown;
        if (gone())
            return false;
        X11OwnKeys::posted(*keycode, down, std::uint64_t(event.sourceUserData));
        XTestFakeKeyEvent(display_, *keycode, down, CurrentTime);
        flush();
        if (!inDrain_)
            drain();
        return true;
    }

private:
    // Once the server was found gone, no Xlib call touches the connection again.
    bool gone() const { return X11Connection::lost(display_); }
    void flush() {
        if (!gone())
            XFlush(display_);
    }
    void allow(int mode, Time time) {
        if (!gone())
            XAllowEvents(display_, mode, time);
    }

    void findSyntheticDevices() {
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
        for (int i = 0; i < count; ++i)
            if (QByteArray(devices[i].name).contains("XTEST"))
                synthetic_.insert(devices[i].deviceid);
        XIFreeDeviceInfo(devices);
    }

    // Which X modifier bit each key sets, and which bit NumLock is on.
    void readModifierMap() {
        modifierBits_.fill(0);
        numLockBit_ = 0;
        XModifierKeymap* map = gone() ? nullptr : XGetModifierMapping(display_);
        if (!map)
            return;
        const KeyCode numLock = gone() ? 0 : XKeysymToKeycode(display_, XK_Num_Lock);
        for (int bit = 0; bit < 8; ++bit)
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode keycode = map->modifiermap[bit * map->max_keypermod + i];
                if (keycode == 0)
                    continue;
                modifierBits_[keycode] |= 1u << bit;
                if (keycode == numLock && bit != 1) // Lock is CapsLock's own bit
                    numLockBit_ = 1u << bit;
            }
        XFreeModifiermap(map);
    }

    // The X modifier state of the flags Shift, Control, Option and Command: the bits their left
    // keys set on this server. Fn is a key of its own here and sets none.
    unsigned xModifiers(std::uint64_t flags) const {
        unsigned state = 0;
        const std::pair<std::uint64_t, std::pair<KeyCode, unsigned>> table[] = {
            {eventflags::Shift, {keys::Shift, ShiftMask}},
            {eventflags::Control, {keys::Control, ControlMask}},
            {eventflags::Option, {keys::Option, Mod1Mask}},
            {eventflags::Command, {keys::Command, Mod4Mask}}};
        for (const auto& [flag, key] : table) {
            if (!(flags & flag))
                continue;
            const auto keycode = xKeycodeForKeyCode(key.first);
            const unsigned bits = keycode ? modifierBits_[*keycode] : 0;
            state |= bits ? bits : key.second;
        }
        return state & ~lockBits();
    }

    unsigned lockBits() const { return LockMask | numLockBit_; }

    // The modifier state of the keys held now, without the locks.
    unsigned heldModifiers() const {
        unsigned state = 0;
        for (int keycode : xModifiersDown_)
            state |= modifierBits_[std::size_t(keycode)];
        return state & ~lockBits();
    }

    bool hasGrab(int keycode) const {
        const auto it = grabbed_.lower_bound({keycode, 0});
        return it != grabbed_.end() && it->first == keycode;
    }

    // Whether a press of the key now starts one of our grabs.
    bool grabsPress(int keycode) const {
        return grabbed_.contains({keycode, unsigned(AnyModifier)}) ||
               grabbed_.contains({keycode, heldModifiers()});
    }

    // A grab is made for each state of the locks, so CapsLock and NumLock do not undo it.
    std::vector<unsigned> variants(unsigned modifiers) const {
        if (modifiers == unsigned(AnyModifier))
            return {modifiers};
        std::vector<unsigned> states{modifiers, modifiers | LockMask};
        if (numLockBit_)
            states.insert(states.end(), {modifiers | numLockBit_, modifiers | LockMask | numLockBit_});
        return states;
    }

    void ungrab(const XGrab& grab) {
        for (unsigned state : variants(grab.second))
            if (!gone())
                XUngrabKey(display_, grab.first, state, root_);
    }

    // True when the server gave us the grab; a refused one is reported once per key and state.
    bool grab(const XGrab& wanted) {
        takeRefusedGrab(display_);
        bool granted = true;
        for (unsigned state : variants(wanted.second)) {
            if (gone())
                return false;
            XGrabKey(display_, wanted.first, state, root_, False, GrabModeAsync, GrabModeSync);
            XSync(display_, False);
            if (takeRefusedGrab(display_) && state == wanted.second)
                granted = false;
        }
        if (!granted) {
            ungrab(wanted);
            if (!gone() && refusedReported_.insert(wanted).second) {
                const KeySym keysym = XkbKeycodeToKeysym(display_, ::KeyCode(wanted.first), 0, 0);
                const char* name = keysym != NoSymbol ? XKeysymToString(keysym) : nullptr;
                qCWarning(lcEventTap).noquote()
                    << QStringLiteral(
                           "Die Taste %1 (Modifikatoren 0x%2) hat ein anderes Programm belegt: das "
                           "Tastenkürzel kann sie nicht abfangen.")
                           .arg(name ? QString::fromLatin1(name) : QString::number(wanted.first))
                           .arg(wanted.second, 0, 16);
            }
        }
        return granted;
    }

    void regrab() {
        std::set<XGrab> wanted = keyGrabs_;
        if (returnGrab_)
            for (KeyCode code : {keys::Return, keys::KeypadEnter})
                if (auto x = xKeycodeForKeyCode(code))
                    wanted.insert({*x, unsigned(AnyModifier)});
        for (const XGrab& grab : grabbed_)
            if (!wanted.contains(grab))
                ungrab(grab);
        std::set<XGrab> granted;
        for (const XGrab& grab : wanted)
            if (grabbed_.contains(grab) || this->grab(grab))
                granted.insert(grab);
        grabbed_ = std::move(granted);
        drain(); // replies may have brought events into Xlib's queue without waking the notifier
    }

    // A grabbed modifier (the Menu key playing Fn) whose press our grab took before the session was
    // switched on is held all the same: it reached nobody else, and the user who holds it when the
    // tap starts holds a dictation from now; its release, which does reach us, ends it. A key that
    // went down before its grab was made reached the focused window, and stays unpressed for us.
    void reportHeldModifiers() {
        const std::set<int> taken = std::exchange(takenUnreported_, {});
        for (int keycode : taken)
            if (const auto code = keyCodeForXKeycode(std::uint8_t(keycode)))
                deliver(TapEvent::Type::flagsChanged, *code, false, std::nullopt, CurrentTime);
    }

    EventFlags flags() const {
        EventFlags f = 0;
        for (KeyCode code : modifiersDown_)
            f |= modifierFlagForKey(code) | modifierSideBit(code);
        return f;
    }

    TapVerdict deliver(TapEvent::Type type, KeyCode code, bool repeat, std::optional<std::uint64_t> own,
                       Time time) {
        if (!enabled_)
            return TapVerdict::pass;
        TapEvent event;
        event.type = type;
        event.keyCode = code;
        event.flags = flags();
        event.autorepeat = repeat;
        event.happenedAt = happenedAt(time);
        // X carries no marker: a key this process posted gets back the marker it was posted with.
        if (own) {
            event.sourceUserData = std::int64_t(*own);
            event.sourcePid = std::int32_t(::getpid());
            event.sourceStateId = -1;
        }
        return sink_->tapEvent(event);
    }

    void drain() {
        if (inDrain_)
            return;
        inDrain_ = true;
        // A flush reads what the server sent meanwhile into Xlib's queue, and then the socket has
        // nothing left to wake the notifier with: those events would wait for the next one to
        // arrive. A tapped key's grabbed press and its release waited so for a minute, with the
        // keyboard frozen by that grab. The queue is left empty.
        do {
            while (!gone() && XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (gone())
                    break;
                if (event.type == KeyPress || event.type == KeyRelease)
                    onGrabbedKey(event.xkey);
                else if (event.type == MappingNotify && event.xmapping.request == MappingModifier)
                    readModifierMap();
                else if (event.xcookie.type == GenericEvent && event.xcookie.extension == xiOpcode_ &&
                         XGetEventData(display_, &event.xcookie)) {
                    onRaw(event.xcookie.evtype, *static_cast<XIRawEvent*>(event.xcookie.data));
                    XFreeEventData(display_, &event.xcookie);
                }
            }
            flush();
        } while (!gone() && XQLength(display_) > 0);
        inDrain_ = false;
        // A lost connection's socket stays readable for good: nothing more comes from it.
        if (gone() && notifier_)
            notifier_->setEnabled(false);
    }

    void onRaw(int type, const XIRawEvent& raw) {
        // Raw events arrive once per slave device and once more for the master: count the slaves.
        if (raw.deviceid != raw.sourceid)
            return;
        if (type == XI_RawButtonPress || type == XI_RawButtonRelease) {
            onButton(raw.detail, type == XI_RawButtonPress);
            return;
        }
        const bool down = type == XI_RawKeyPress;
        const int keycode = raw.detail;
        const std::optional<std::uint64_t> own =
            synthetic_.contains(raw.sourceid) ? ownKeys_->take(unsigned(keycode), down) : std::nullopt;
        if (down && !own)
            counters_->counters[std::size_t(InputCounter::keyDown)]++;
        if (keycode >= 0 && keycode < 256 && modifierBits_[std::size_t(keycode)]) {
            if (down)
                xModifiersDown_.insert(keycode);
            else
                xModifiersDown_.erase(keycode);
        }
        const auto code = keyCodeForXKeycode(std::uint8_t(keycode));
        if (!code)
            return;
        if (modifierFlagForKey(*code) != 0) {
            // A held modifier repeats on some keymaps (the Menu key): its flags change once. A
            // press the session was not switched on for was not taken by our grab if a repeat
            // comes before the grab's own event.
            if (down && (raw.flags & XIKeyRepeat)) {
                unreported_.erase(keycode);
                return;
            }
            if (down)
                modifiersDown_.insert(*code);
            else
                modifiersDown_.erase(*code);
            if (down && !enabled_)
                unreported_.insert(keycode);
            if (!down) {
                unreported_.erase(keycode);
                takenUnreported_.erase(keycode);
            }
            deliver(TapEvent::Type::flagsChanged, *code, false, own, raw.time);
            return;
        }
        // A press that starts one of our grabs, and the release of a key the grab holds, are
        // reported by the grab itself (right after).
        if ((down && (swallowedDown_.contains(keycode) || grabsPress(keycode))) ||
            (!down && swallowedDown_.contains(keycode))) {
            lastOwn_[std::size_t(keycode)] = own;
            return;
        }
        const bool repeat = down && (raw.flags & XIKeyRepeat);
        deliver(down ? TapEvent::Type::keyDown : TapEvent::Type::keyUp, *code, repeat, own, raw.time);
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
        const std::optional<std::uint64_t> own = lastOwn_[std::size_t(keycode & 0xFF)];
        if (code && modifierFlagForKey(*code) != 0 && hasGrab(keycode)) {
            // A grabbed modifier (the Menu key playing Fn): its raw events report the flag
            // change and, later, its release. Its press stays with us, as Fn never reaches an
            // application, but the keyboard does not: the grab the press began is given up at
            // once, so keys typed or posted while Fn is held still reach the focused window. Each
            // repeat of the held key begins the grab anew and is given up the same way.
            if (key.type == KeyPress && !gone()) {
                XUngrabKeyboard(display_, key.time);
                flush();
            }
            // The grab took a press the session was not switched on for when it went down: it is
            // reported now, or once the session is.
            if (key.type == KeyPress && unreported_.erase(keycode)) {
                if (enabled_)
                    deliver(TapEvent::Type::flagsChanged, *code, false, std::nullopt, key.time);
                else
                    takenUnreported_.insert(keycode);
            }
            return;
        }
        if (key.type == KeyRelease) {
            if (swallowedDown_.erase(keycode) && code)
                deliver(TapEvent::Type::keyUp, *code, false, own, key.time);
            return;
        }
        if (swallowedDown_.contains(keycode)) {
            // A repeat during our own grab: nobody else sees it anyway. Should it be a new press
            // whose grab froze the keyboard (its release never reached us), the keyboard goes on.
            if (code)
                deliver(TapEvent::Type::keyDown, *code, true, own, key.time);
            allow(AsyncKeyboard, key.time);
            flush();
            return;
        }
        if (!hasGrab(keycode)) {
            // Another key while we hold the keyboard; its raw event already told us about it. Or
            // the press of a key whose grab we gave up after the server had begun it: that froze
            // the keyboard, which stays frozen (every key of the desktop held back) until the
            // press is let through. Letting it through changes nothing when nothing is frozen.
            allow(ReplayKeyboard, key.time);
            flush();
            return;
        }
        const TapVerdict verdict =
            code ? deliver(TapEvent::Type::keyDown, *code, false, own, key.time) : TapVerdict::pass;
        if (verdict == TapVerdict::swallow) {
            swallowedDown_.insert(keycode);
            allow(AsyncKeyboard, key.time);
        } else {
            allow(ReplayKeyboard, key.time);
        }
        flush();
    }

    Display* display_;
    int xiOpcode_;
    Window root_ = 0;
    std::shared_ptr<X11InputCounters> counters_;
    std::shared_ptr<EventTapSink> sink_;
    QSocketNotifier* notifier_ = nullptr;
    std::atomic<bool> enabled_{false};
    std::set<int> synthetic_;
    std::unique_ptr<X11OwnKeys::Reader> ownKeys_;
    std::array<unsigned, 256> modifierBits_{};
    unsigned numLockBit_ = 0;
    std::set<XGrab> keyGrabs_;
    bool returnGrab_ = false;
    std::set<XGrab> grabbed_;
    std::set<XGrab> refusedReported_;
    std::set<int> swallowedDown_;
    std::array<std::optional<std::uint64_t>, 256> lastOwn_{};
    std::set<KeyCode> modifiersDown_;
    std::set<int> xModifiersDown_;
    // Modifiers that went down while the session was not switched on, not yet reported: all such
    // presses until the grab's own event or a repeat shows whether our grab took them, and those
    // it took, until the session is switched on.
    std::set<int> unreported_;
    std::set<int> takenUnreported_;
    bool inDrain_ = false;
};

} // namespace detail_X11EventTap

X11EventTap::X11EventTap() : counters_(std::make_shared<X11InputCounters>()) {}

bool X11EventTap::isTrusted() const {
    Display* display = X11Connection::open();
    if (!display)
        return false;
    const bool ok = detail_X11EventTap::hasExtensions(display, nullptr);
    X11Connection::close(display);
    return ok;
}

std::unique_ptr<EventTapSession> X11EventTap::create(const std::shared_ptr<EventLoopQueue>& queue,
                                                     std::shared_ptr<EventTapSink> sink) {
    if (!queue)
        return nullptr;
    Display* display = X11Connection::open();
    if (!display)
        return nullptr;
    int opcode = 0;
    if (!detail_X11EventTap::hasExtensions(display, &opcode)) {
        X11Connection::close(display);
        return nullptr;
    }
    return std::make_unique<detail_X11EventTap::Session>(display, opcode, counters_, queue, std::move(sink));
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
