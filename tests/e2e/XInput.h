#pragma once
// The user's hands on the private desktop: keys and mouse clicks through XTest, from a client of
// its own (to the X server they are input like any other client's synthesised input).

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

class XInput {
public:
    XInput();
    ~XInput();
    bool isOpen() const;
    // Presses or releases the key of an X keysym name ("Menu", "Return"); false when the keymap has none.
    bool key(const std::string& keysym, bool down);
    // Presses and releases the key in one request: a tap however long this process waits for the
    // processor between the two (a busy machine could otherwise hold a tap past the hold limit).
    bool tap(const std::string& keysym);
    // Types printable ASCII text key by key, with Shift where the keymap puts a character on it;
    // false when the keymap lacks a character.
    bool type(const std::string& text);
    // Taps the keys of these keysym names one after another, each press `intervalMs` after the
    // tap before, as a person types at that pace; returns at once. The server keeps the pauses, so
    // the taps go on while this process does other things; later requests of this object wait for
    // the last tap. False (and nothing typed) when the keymap lacks one of the keys.
    bool typeSpaced(const std::vector<std::string>& keysyms, unsigned long intervalMs);
    // Where the point (x, y) of this X window is on the screen now, as the X server has the
    // window: what a person sees, whatever its program last heard of its position. Empty when
    // there is no such window.
    std::optional<std::pair<int, int>> onScreen(unsigned long window, int x, int y) const;
    // Moves the pointer to (x, y) on the screen.
    void moveTo(int x, int y);
    // Moves the pointer to (x, y) on the screen and clicks `button` there.
    void click(int x, int y, int button = 1);
    // Asks the window manager to bring the top-level window of this title to the front, as a
    // pager or task bar does; false when there is no such window.
    bool activate(const std::string& title);
    // The window id of the focused window, for messages.
    unsigned long focusedWindow() const;
    // Whether a pop-up (an override-redirect window such as a menu) of this title is on screen.
    bool popupShown(const std::string& title) const;
    // Watches the window that holds the keyboard focus now for the focus leaving it to a grab.
    // A pop-up menu is mapped before its program grabs the keyboard: keys typed in between go
    // to the focused window, not to the menu.
    void watchFocusForGrab();
    // Whether, since watchFocusForGrab(), another client took the keyboard by a grab and still
    // holds it.
    bool keyboardGrabbed();
    // Whether the window manager stacks the top-level window titled `upper` above the one titled
    // `lower`; false when either is not managed.
    bool stackedAbove(const std::string& upper, const std::string& lower) const;
    // Whether a managed top-level window of this title is mapped on screen.
    bool windowShown(const std::string& title) const;
    // Asks the window manager to close the top-level window of this title, as its close button
    // does; false when there is no such window.
    bool close(const std::string& title);
    // Asks the window manager to switch to desktop `index` (counted from 0), as a pager does.
    void switchDesktop(int index);
    // The title of the window the window manager holds active; empty when none.
    std::string activeTitle() const;
    // Whether the window of this title is the active one and holds the keyboard focus: the window
    // manager and the server agree, so keys go to it.
    bool hasFocus(const std::string& title) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zv::test
