#pragma once
// The global key-event tap: every key press, key release and modifier change of the logged-in
// user reaches one callback on the tap's own thread, which lets the event pass or swallows it.
// Besides the events, the tap answers the system-wide input counters the trigger logic needs to
// notice typing, clicking and scrolling it cannot see itself.
//
// Events speak the system's key codes and modifier bits (device-independent bits such as Shift
// 0x20000 plus the device-side left/right bits); the backend translates.

#include "platform/PlatformChoice.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class EventLoopQueue;

struct TapEvent {
    enum class Type : std::uint8_t {
        keyDown = 10,
        keyUp = 11,
        flagsChanged = 12,
        systemDefined = 14,
        // Notices that the tap stopped delivering (too slow, or switched off by user input).
        tapDisabledByTimeout,
        tapDisabledByUserInput,
    };
    Type type = Type::keyDown;
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    bool autorepeat = false;
    // What the posting source wrote into the event: our own markers, or 0.
    std::int64_t sourceUserData = 0;
    std::int32_t sourcePid = 0;
    std::int64_t sourceStateId = 0;
    // System-defined events (media and brightness keys): subtype and first data word.
    std::int32_t subtype = 0;
    std::int64_t data1 = 0;
    // When the key went down or up, in seconds of continuous time; 0 when the source does not
    // say. On a busy machine the tap may see an event well after it happened.
    double happenedAt = 0;

    bool operator==(const TapEvent&) const = default;
};

enum class TapVerdict : std::uint8_t { pass, swallow };

// A key to make swallowable: while `modifiers` (device-independent flags) are down with it, or
// whatever is down with `anyModifiers`. A backend whose platform has no such modifier for a flag
// (Fn, where it is a key of its own) leaves that flag out and holds the key a little more often;
// the callback still decides.
struct KeyGrab {
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;
    bool anyModifiers = false;

    auto operator<=>(const KeyGrab&) const = default;
};

// System-wide event counters, by event type number.
enum class InputCounter : std::uint8_t {
    leftMouseDown = 1,
    rightMouseDown = 3,
    keyDown = 10,
    scrollWheel = 22,
    otherMouseDown = 25
};

// One created tap. It lives on the thread of the queue it was created for; every call except
// isEnabled() is made there.
class EventTapSession {
public:
    virtual ~EventTapSession() = default;
    virtual bool isEnabled() const = 0; // any thread
    virtual void setEnabled(bool enabled) = 0;
    // The keys whose events must be swallowable (configured key shortcuts). Other keys are only
    // observed: the tap sees them but cannot hold them back.
    virtual void setKeyGrabs(const std::vector<KeyGrab>& grabs) = 0;
    // While set, Return and keypad Enter are swallowable as well.
    virtual void setReturnGrab(bool grabbed) = 0;
    // Posts a copy of an event again. Inside the callback (`fromCallback`) the copy may go on from
    // the tap's position; otherwise it enters at the device level. True when the copy will pass
    // this tap's callback again.
    virtual bool post(const TapEvent& event, bool fromCallback) = 0;
};

// Receives the events of a tap on its queue's thread and says whether each passes on. It must
// return quickly and never wait.
class EventTapSink {
public:
    virtual ~EventTapSink() = default;
    virtual TapVerdict tapEvent(const TapEvent& event) = 0;
};

class EventTap {
public:
    virtual ~EventTap() = default;

    // Whether this process may watch and swallow other applications' input.
    virtual bool isTrusted() const = 0;
    // Creates a tap delivering to `sink` on `queue`'s thread; called on that thread. Nothing when
    // the tap cannot be created.
    virtual std::unique_ptr<EventTapSession> create(const std::shared_ptr<EventLoopQueue>& queue,
                                                    std::shared_ptr<EventTapSink> sink) = 0;

    // System-wide state; callable from the tap thread.
    virtual std::uint32_t counter(InputCounter counter) const = 0;
    virtual bool anyMouseButtonDown() const = 0;
    virtual double secondsSinceLastScroll() const = 0;
    // Whether a secure text entry hides typed keys from the tap.
    virtual bool secureInputEnabled() const = 0;
    // The name of a process, for log lines; nothing when it cannot be read.
    virtual std::optional<QString> processName(std::int32_t pid) const = 0;
};

// Real: the X11 tap where a display is reachable, else the unavailable answer.
std::shared_ptr<EventTap> makeEventTap(PlatformChoice choice);

} // namespace zv
