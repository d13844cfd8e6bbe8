#pragma once
// Every key event the program sends into other applications: chords with one modifier, typed
// text as Unicode events, and the description of an event's source for log lines. Each operation
// makes its own private event source carrying the program's marker, so that the key tap and the
// activity monitor recognise these events as the program's own.

#include "platform/events/KeyEvents.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace zv {

class KeyboardLayout;

class KeySynth {
public:
    // Typed text goes out in events of at most this many UTF-16 units.
    static constexpr qsizetype kTypedUnitsPerEvent = 20;

    KeySynth(std::shared_ptr<KeyEvents> events, std::shared_ptr<KeyboardLayout> layout);

    // Presses `key` `count` times with `modifier` held; the whole chord or nothing. Flags are set
    // explicitly (the modifier's or none), whatever the user holds. False when nothing was posted.
    bool postKeyChord(KeyCode key, ChordModifier modifier, int count,
                      std::uint64_t marker = kOwnEventMarker) const;
    // Types `text` as Unicode events; line breaks become Shift-Return.
    void typeText(const QString& text) const;
    // The key that types `character` in the current layout without modifiers.
    std::optional<KeyCode> keyCodeForCharacter(const QString& character) const;
    // "src_pid", "src_proc" and "src_state" of an event, for diagnostic log lines.
    std::map<QString, QString> eventSourceFields(const RawKeyEvent& event) const;

    const std::shared_ptr<KeyEvents>& events() const { return events_; }

private:
    std::shared_ptr<KeyEvents> events_;
    std::shared_ptr<KeyboardLayout> layout_;
};

} // namespace zv
