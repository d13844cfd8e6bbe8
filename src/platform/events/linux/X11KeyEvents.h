#pragma once

#include "platform/events/KeyEvents.h"

#include <memory>

namespace zv {

// Key events on an X server: posting through XTest, the global monitor on XInput2 raw events,
// the local monitor as an event filter on this application's own key events.
//
// Meaning, not position, decides what is posted: a chord goes out as the Linux chord of the same
// meaning (KeyCodes.h), each key through the keycode the server's current keymap has for it.
// Unicode text binds each character's keysym to a spare keycode (one with no symbols) and
// presses that key; bindings stay and are reused, so repeated characters cause no remapping.
//
// Each post is one burst within a grab of the server, its modifiers pressed with their keys and
// let go before the burst ends: a key another client synthesises meanwhile (the user's, through
// an input method, a remote desktop or a test) runs before or after the burst, never inside it
// with our modifier held. A paced post is sent the same way, without the pauses: the server
// stamps every key with the modifiers held when it runs it, so the target needs none.
//
// Own events: XTest events of every client arrive from the one XTEST device. An observed event
// counts as ours only when it came from that device and matches the oldest entry of the list of
// keys this process posted and has not seen come back yet.
class X11KeyEvents final : public KeyEvents {
public:
    // The backend on the X server of $DISPLAY. Without a server, or one lacking XTest, it refuses
    // like the unavailable answer: no source, no global monitor.
    static std::shared_ptr<X11KeyEvents> open();
    bool isConnected() const;
    ~X11KeyEvents() override;

    std::unique_ptr<KeyEventSource> makeSource(std::uint64_t userData) override;
    std::unique_ptr<KeyMonitor> addGlobalMonitor(KeyEventSink& sink) override;
    std::unique_ptr<KeyMonitor> addLocalMonitor(KeyEventSink& sink) override;
    std::optional<QString> processName(qint64 pid) const override;

    struct Core;

private:
    explicit X11KeyEvents(std::shared_ptr<Core> core);
    std::shared_ptr<Core> core_;
};

} // namespace zv
