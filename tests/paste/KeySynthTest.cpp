#include "paste/KeySynth.h"
#include "PasteFixture.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/keyboardlayout/sim/SimKeyboardLayout.h"
#include "support/KeySink.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace zv::detail_KeySynthTest {

using namespace Qt::StringLiterals;

struct Fixture {
    std::shared_ptr<sim::SimKeyEvents> events = std::make_shared<sim::SimKeyEvents>();
    std::shared_ptr<sim::SimKeyboardLayout> layout = std::make_shared<sim::SimKeyboardLayout>();
    KeySynth synth{events, layout};

    // "v12" = key 12 down, "^12" = key 12 up, "u[abc]" = Unicode event; flags as "+S" (Shift).
    QStringList trace() const {
        QStringList out;
        for (const auto& e : events->posted()) {
            QString item = e.unicode.isEmpty() ? (e.down ? u"v"_s : u"^"_s) + QString::number(e.code)
                                               : u"u[%1]"_s.arg(e.unicode);
            if (e.flags & eventflags::Shift)
                item += u"+S"_s;
            if (e.flags & eventflags::Command)
                item += u"+C"_s;
            out << item;
        }
        return out;
    }
};

TEST(KeySynth, ChordSequences) {
    struct Case {
        KeyCode key;
        ChordModifier modifier;
        int count;
        QStringList expected;
    };
    const Case cases[] = {
        {keys::LeftArrow,
         ChordModifier::Shift,
         3,
         {u"v56+S"_s, u"v123+S"_s, u"^123+S"_s, u"v123+S"_s, u"^123+S"_s, u"v123+S"_s, u"^123+S"_s,
          u"^56"_s}},
        {keys::Delete, ChordModifier::None, 2, {u"v51"_s, u"^51"_s, u"v51"_s, u"^51"_s}},
        {keys::Tab, ChordModifier::Shift, 0, {}},
        {keys::Tab, ChordModifier::Shift, -1, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.synth.postKeyChord(c.key, c.modifier, c.count);
        EXPECT_EQ(f.trace(), c.expected);
    }
}

TEST(KeySynth, TypedTextGoesOutInTwentyUnitEventsWithShiftReturnForLineBreaks) {
    Fixture f;
    f.synth.typeText(QString(45, u'a'));
    EXPECT_EQ(f.trace(), (QStringList{u"u[%1]"_s.arg(QString(20, u'a')), u"^0"_s,
                                      u"u[%1]"_s.arg(QString(20, u'a')), u"^0"_s, u"u[aaaaa]"_s, u"^0"_s}));

    Fixture g;
    g.synth.typeText(u"x\r\ny\u2029z"_s);
    EXPECT_EQ(g.trace(),
              (QStringList{u"u[x]"_s, u"^0"_s, u"v56+S"_s, u"v36+S"_s, u"^36+S"_s, u"^56"_s, u"u[y]"_s,
                           u"^0"_s, u"v56+S"_s, u"v36+S"_s, u"^36+S"_s, u"^56"_s, u"u[z]"_s, u"^0"_s}));

    // A grapheme is never split across events, and a long one goes out alone.
    Fixture h;
    const QString family = u"👨‍👩‍👧‍👦"_s; // 11 units
    h.synth.typeText(QString(15, u'b') + family + u"👍"_s.repeated(25));
    const auto& posted = h.events->posted();
    ASSERT_GE(posted.size(), 2U);
    EXPECT_EQ(posted[0].unicode, QString(15, u'b'));
    EXPECT_EQ(posted[2].unicode, family + u"👍"_s.repeated(4));
    for (const auto& e : posted)
        EXPECT_LE(e.unicode.size(), KeySynth::kTypedUnitsPerEvent);
}

TEST(KeySynth, EveryPostedEventCarriesTheMarkerAndIsOurOwn) {
    Fixture f;
    f.synth.typeText(u"a\nb"_s);
    f.synth.postKeyChord(keys::RightArrow, ChordModifier::Option, 1);
    ASSERT_FALSE(f.events->posted().empty());
    for (const auto& e : f.events->posted()) {
        EXPECT_EQ(e.userData, kOwnEventMarker);
        EXPECT_EQ(e.sourceState, KeyEventSource::kPrivateState);
        EXPECT_TRUE(isOwnEvent(e));
    }
}

TEST(KeySynth, RefusedSourceOrEventPostsNothing) {
    Fixture f;
    f.events->setSourcesRefused(true);
    f.synth.postKeyChord(keys::Tab, ChordModifier::None, 1);
    f.synth.typeText(u"abc"_s);
    EXPECT_TRUE(f.events->posted().empty());

    Fixture g;
    // The Shift key-up cannot be made: the whole chord stays unposted.
    g.events->setEventRefused(sim::SimKeyEvents::RefusedEvents{.code = keys::Shift, .down = false});
    g.synth.postKeyChord(keys::LeftArrow, ChordModifier::Shift, 2);
    EXPECT_TRUE(g.events->posted().empty());
    g.synth.typeText(u"ok"_s);
    EXPECT_EQ(g.trace(), (QStringList{u"u[ok]"_s, u"^0"_s}));

    Fixture h;
    h.events->setEventRefused(sim::SimKeyEvents::RefusedEvents{.withText = true});
    h.synth.typeText(u"a\nb"_s);
    EXPECT_EQ(h.trace(), (QStringList{u"v56+S"_s, u"v36+S"_s, u"^36+S"_s, u"^56"_s}));
    EXPECT_TRUE(test::logged(u"Unicode-Tipp-Event konnte nicht erstellt werden."_s));
}

// Only events this process posted count as its own; a forged marker from another process is
// user input.
TEST(KeySynth, MonitorsTellOwnEventsFromForgedOnes) {
    Fixture f;
    std::vector<RawKeyEvent> seen;
    test::KeySink sink([&](const RawKeyEvent& e) { seen.push_back(e); });
    const auto monitor = f.events->addGlobalMonitor(sink);
    f.synth.postKeyChord(keys::Tab, ChordModifier::None, 1);
    RawKeyEvent forged{.code = keys::Tab, .down = true, .userData = kOwnEventMarker, .sourcePid = 4242};
    f.events->deliverInput(forged);
    RawKeyEvent held{
        .code = keys::Return, .userData = kReturnHoldMarker, .sourcePid = QCoreApplication::applicationPid()};
    f.events->deliverInput(held);
    test::scheduler().settle();
    ASSERT_EQ(seen.size(), 4U);
    EXPECT_TRUE(isOwnEvent(seen[0]));
    EXPECT_TRUE(isOwnEvent(seen[1]));
    EXPECT_FALSE(isOwnEvent(seen[2]));
    EXPECT_TRUE(isOwnEvent(seen[3]));
}

TEST(KeySynth, KeyCodeForCharacterFollowsTheLayout) {
    Fixture f;
    EXPECT_EQ(f.synth.keyCodeForCharacter(u"z"_s), keys::Z);
    EXPECT_EQ(f.synth.keyCodeForCharacter(u"Z"_s), std::nullopt) << "needs Shift";
    EXPECT_EQ(f.synth.keyCodeForCharacter(u"a"_s), keys::A);
    EXPECT_EQ(f.synth.keyCodeForCharacter(u"ß"_s), std::nullopt);
    f.layout->use(u"de"_s);
    EXPECT_EQ(f.synth.keyCodeForCharacter(u"z"_s), keys::Y) << "German keyboards swap Y and Z";
    EXPECT_EQ(f.synth.keyCodeForCharacter(u"ß"_s), keys::Minus);
    EXPECT_EQ(f.synth.keyCodeForCharacter(u"ö"_s), keys::Semicolon);
}

TEST(KeySynth, EventSourceFields) {
    Fixture f;
    f.events->setProcessName(4242, u"Text Editor"_s);
    const auto fields = [&](qint64 pid) {
        return f.synth.eventSourceFields(RawKeyEvent{.sourcePid = pid, .sourceState = -1});
    };
    EXPECT_EQ(fields(4242).at(u"src_proc"_s), u"Text_Editor"_s);
    EXPECT_EQ(fields(4242).at(u"src_pid"_s), u"4242"_s);
    EXPECT_EQ(fields(4242).at(u"src_state"_s), u"-1"_s);
    EXPECT_EQ(fields(0).at(u"src_proc"_s), u"-"_s);
    EXPECT_EQ(fields(2147483648LL).at(u"src_proc"_s), u"-"_s);
    EXPECT_EQ(fields(77).at(u"src_proc"_s), u"?"_s);
}

} // namespace zv::detail_KeySynthTest
