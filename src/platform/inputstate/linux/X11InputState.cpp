#include "platform/inputstate/linux/X11InputState.h"
#include "platform/events/linux/X11Connection.h"

#include "platform/events/linux/X11OwnKeys.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <set>

namespace zv {

struct X11InputState::Impl {
    Display* events = nullptr; // raw events, under `eventsMutex`
    Display* state = nullptr;  // any thread, under the mutex: modifier queries
    std::mutex mutex;
    std::mutex eventsMutex;
    int xiOpcode = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    // The keys this process posts come from the XTEST device too; they are not the user's.
    std::set<int> xtestDevices;
    std::unique_ptr<X11OwnKeys::Reader> ownKeys;
};

X11InputState::X11InputState(std::shared_ptr<Accessibility> accessibility)
    : d(std::make_unique<Impl>()), accessibility_(std::move(accessibility)) {
    d->state = X11Connection::open();
    d->events = X11Connection::open();
    if (!d->events)
        return;
    int event = 0, error = 0;
    int major = 2, minor = 0;
    if (!XQueryExtension(d->events, "XInputExtension", &d->xiOpcode, &event, &error) ||
        XIQueryVersion(d->events, &major, &minor) != Success) {
        X11Connection::close(d->events);
        d->events = nullptr;
        return;
    }
    int count = 0;
    if (XIDeviceInfo* devices = XIQueryDevice(d->events, XIAllDevices, &count)) {
        for (int i = 0; i < count; ++i)
            if (devices[i].use == XISlaveKeyboard && QByteArray(devices[i].name).contains("XTEST"))
                d->xtestDevices.insert(devices[i].deviceid);
        XIFreeDeviceInfo(devices);
    }
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask, XI_RawKeyPress);
    XISetMask(mask, XI_RawKeyRelease);
    XISetMask(mask, XI_RawButtonPress);
    XIEventMask em;
    em.deviceid = XIAllMasterDevices;
    em.mask_len = sizeof(mask);
    em.mask = mask;
    XISelectEvents(d->events, DefaultRootWindow(d->events), &em, 1);
    XSync(d->events, False);
    d->ownKeys = std::make_unique<X11OwnKeys::Reader>();
    d->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(d->events), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, &X11InputState::onEvents);
}

X11InputState::~X11InputState() {
    d->notifier.reset();
    X11Connection::close(d->events);
    X11Connection::close(d->state);
}

void X11InputState::onEvents() {
    std::lock_guard lock(d->eventsMutex);
    takeEvents();
    // A lost connection's socket stays readable for good: nothing more comes from it.
    if (X11Connection::lost(d->events))
        d->notifier->setEnabled(false);
}

// The counts include every press the server had made before the question: a command started by a
// key reads a count that holds that key, not one its raw event is still on the way to.
void X11InputState::catchUp() {
    std::lock_guard lock(d->eventsMutex);
    if (X11Connection::lost(d->events))
        return;
    XSync(d->events, False);
    takeEvents();
}

void X11InputState::takeEvents() {
    while (!X11Connection::lost(d->events) && XPending(d->events) > 0) {
        XEvent e;
        XNextEvent(d->events, &e);
        if (X11Connection::lost(d->events))
            return;
        XGenericEventCookie* cookie = &e.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != d->xiOpcode ||
            !XGetEventData(d->events, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
            const auto* raw = static_cast<XIRawEvent*>(cookie->data);
            const bool down = cookie->evtype == XI_RawKeyPress;
            const bool own = d->xtestDevices.contains(raw->sourceid) &&
                             d->ownKeys->take(unsigned(raw->detail), down).has_value();
            if (down && !own)
                keys_.fetch_add(1);
        } else if (cookie->evtype == XI_RawButtonPress) {
            const auto* raw = static_cast<XIRawEvent*>(cookie->data);
            // Buttons 4 to 7 are scroll steps, not clicks.
            if (raw->detail < 4 || raw->detail > 7)
                clicks_.fetch_add(1);
        }
        XFreeEventData(d->events, cookie);
    }
}

std::uint64_t X11InputState::keyDownCount() {
    catchUp();
    return keys_.load();
}
std::uint32_t X11InputState::mouseDownCount() {
    catchUp();
    return clicks_.load();
}

std::uint32_t X11InputState::modifierFlags() {
    std::lock_guard lock(d->mutex);
    if (X11Connection::lost(d->state))
        return 0;
    XkbStateRec s{};
    if (XkbGetState(d->state, XkbUseCoreKbd, &s) != Success)
        return 0;
    std::uint32_t flags = 0;
    if (s.mods & ShiftMask)
        flags |= modifier::kShift;
    if (s.mods & ControlMask)
        flags |= modifier::kControl;
    if (s.mods & Mod1Mask)
        flags |= modifier::kOption;
    if (s.mods & Mod4Mask)
        flags |= modifier::kCommand;
    return flags;
}

bool X11InputState::isSecureEventInputEnabled() {
    if (!accessibility_ || !accessibility_->isProcessTrusted())
        return false;
    const AXResult focused =
        accessibility_->copyAttribute(accessibility_->systemWide(), QStringLiteral("AXFocusedUIElement"));
    const AXElement* e = focused.value.get<AXElement>();
    if (!focused.ok() || !e)
        return false;
    const AXResult role = accessibility_->copyAttribute(*e, QStringLiteral("AXRole"));
    return role.ok() && role.value == AXValue(QStringLiteral("AXSecureTextField"));
}

} // namespace zv
