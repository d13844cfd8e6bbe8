// Key events on a real X server: what this process posts comes back to its XInput2 monitor as
// its own; the same keys posted through XTest by another client do not.

#include "platform/events/linux/X11KeyEvents.h"
#include "paste/KeySynth.h"
#include "support/KeySink.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

namespace zv::detail_X11KeyEventsTest {

TEST(X11KeyEvents, OwnChordIsOursAnotherClientsIsNot) {
    ZV_REQUIRE_DESKTOP();
    const auto events = X11KeyEvents::open();
    ASSERT_TRUE(events->isConnected());
    std::vector<RawKeyEvent> seen;
    test::KeySink sink([&](const RawKeyEvent& e) { seen.push_back(e); });
    const auto monitor = events->addGlobalMonitor(sink);
    ASSERT_TRUE(monitor);

    const KeySynth synth(events, nullptr);
    synth.postKeyChord(keys::Tab, ChordModifier::Shift, 1);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return seen.size() >= 4; }));
    const std::vector<std::pair<KeyCode, bool>> chord{
        {keys::Shift, true}, {keys::Tab, true}, {keys::Tab, false}, {keys::Shift, false}};
    for (std::size_t i = 0; i < chord.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::pair(seen[i].code, seen[i].down), chord[i]);
        EXPECT_TRUE(isOwnEvent(seen[i]));
        EXPECT_EQ(seen[i].userData, kOwnEventMarker);
    }
    EXPECT_TRUE(seen[1].flags & eventflags::Shift) << "Tab went down with Shift held";

    // Another client uses XTest for the very same key.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const unsigned tab = XKeysymToKeycode(other, XK_Tab);
    XTestFakeKeyEvent(other, tab, True, CurrentTime);
    XTestFakeKeyEvent(other, tab, False, CurrentTime);
    XSync(other, False);
    XCloseDisplay(other);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return seen.size() >= 6; }));
    for (std::size_t i = 4; i < 6; ++i) {
        EXPECT_EQ(seen[i].code, keys::Tab);
        EXPECT_FALSE(isOwnEvent(seen[i]));
        EXPECT_EQ(seen[i].userData, 0U);
    }

    // Command chords by meaning: Command-V goes out as Control+V.
    seen.clear();
    synth.postKeyChord(keys::V, ChordModifier::Command, 1);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return seen.size() >= 4; }));
    EXPECT_EQ(seen[0].code, keys::Control);
    EXPECT_EQ(seen[1].code, keys::V);
    EXPECT_TRUE(seen[1].flags & eventflags::Control);
    for (const auto& e : seen)
        EXPECT_TRUE(isOwnEvent(e));
}

// A paced chord returns before its keys go out and keeps their order, V with Control held; keys
// posted after the chord come after it.
TEST(X11KeyEvents, PacedChordGoesOutInOrderAfterTheCall) {
    ZV_REQUIRE_DESKTOP();
    const auto events = X11KeyEvents::open();
    ASSERT_TRUE(events->isConnected());
    std::vector<RawKeyEvent> seen;
    test::KeySink sink([&](const RawKeyEvent& e) { seen.push_back(e); });
    const auto monitor = events->addGlobalMonitor(sink);
    ASSERT_TRUE(monitor);
    const auto source = events->makeSource(kOwnEventMarker);
    ASSERT_TRUE(source);
    const std::vector<RawKeyEvent> chord{
        {.code = keys::Command, .down = true, .flags = eventflags::Command},
        {.code = keys::V, .down = true, .flags = eventflags::Command},
        {.code = keys::V, .down = false, .flags = eventflags::Command},
        {.code = keys::Command, .down = false, .flags = 0},
    };
    ASSERT_TRUE(source->postPaced(chord, std::chrono::milliseconds(8)));
    const std::vector<RawKeyEvent> tab{{.code = keys::Tab, .down = true}, {.code = keys::Tab, .down = false}};
    ASSERT_TRUE(source->post(tab));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return seen.size() >= 6; }));
    const std::vector<std::pair<KeyCode, bool>> order{{keys::Control, true}, {keys::V, true},
                                                      {keys::V, false},      {keys::Control, false},
                                                      {keys::Tab, true},     {keys::Tab, false}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::pair(seen[i].code, seen[i].down), order[i]);
        EXPECT_TRUE(isOwnEvent(seen[i]));
    }
    EXPECT_TRUE(seen[1].flags & eventflags::Control);
    EXPECT_FALSE(seen[4].flags & eventflags::Control) << "Control outlived the chord";
}

// Typed text binds spare keycodes: after typing, the keys that went down carry the characters'
// keysyms, and none of the events is mistaken for user input.
TEST(X11KeyEvents, UnicodeTextUsesSpareKeycodes) {
    ZV_REQUIRE_DESKTOP();
    const auto events = X11KeyEvents::open();
    std::vector<RawKeyEvent> seen;
    test::KeySink sink([&](const RawKeyEvent& e) { seen.push_back(e); });
    const auto monitor = events->addGlobalMonitor(sink);
    ASSERT_TRUE(monitor);
    const KeySynth synth(events, nullptr);
    synth.typeText(QStringLiteral("Ä€ä"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return seen.size() >= 6; }));
    for (const auto& e : seen)
        EXPECT_TRUE(isOwnEvent(e));

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    EXPECT_NE(XKeysymToKeycode(display, 0x10020AC), 0) << "€ is bound to a key";
    EXPECT_NE(XKeysymToKeycode(display, XK_Adiaeresis), 0);
    XCloseDisplay(display);
}

} // namespace zv::detail_X11KeyEventsTest
