// The user keeps typing while the program writes a dictation into a real application's field: a
// paste, typed output, and a paste into a field the program focused over the accessibility bus.
// Every key of the user's reaches the field as typed, in order and without a modifier of ours, and
// the dictation arrives whole: the fields' whole text is compared with what a person would see.

#include "XInput.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/events/linux/X11KeyEvents.h"
#include "support/DictationWindowProcess.h"
#include "support/TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>


namespace zv::test {

namespace detail_TypingDuringInsertionTest {

// What the person types: forty digits, four milliseconds apart. No dictation holds a digit, so
// the person's keys are told apart from the program's in the fields.
const QString kTyped = QStringLiteral("1234567890").repeated(4);
constexpr unsigned long kKeyIntervalMs = 4;

std::vector<std::string> keysyms(const QString& digits) {
    std::vector<std::string> out;
    for (const QChar c : digits)
        out.push_back(QString(c).toStdString());
    return out;
}

QString digitsOf(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}

QString withoutDigits(QString text) {
    text.removeIf([](QChar c) { return c.isDigit(); });
    return text;
}

// The dictation stands once, whole, in `value`, and what is left is the person's keys in order.
::testing::AssertionResult pastedWhole(const QString& value, const QString& dictation, const QString& typed) {
    if (value.count(dictation) != 1)
        return ::testing::AssertionFailure()
               << "the dictation is not there once: \"" << value.toStdString() << '"';
    if (QString(value).remove(dictation) != typed)
        return ::testing::AssertionFailure()
               << "the person's keys are not there as typed: \"" << value.toStdString() << '"';
    return ::testing::AssertionSuccess();
}

} // namespace detail_TypingDuringInsertionTest

class TypingDuringInsertion : public ::testing::Test {
protected:
    void SetUp() override {
        ZV_REQUIRE_DESKTOP();
        ASSERT_TRUE(person.isOpen());
        ASSERT_TRUE(events->isConnected());
        ASSERT_TRUE(window.waitReady()) << "the window did not come up";
        ASSERT_TRUE(scheduler().pumpUntil([&] { return person.hasFocus("Diktierfenster"); }));
    }
    // Puts the keyboard focus into "line" or "text" as a person does: the pointer goes to where
    // the field is on the screen, and once it shows over the field, a click.
    void focusField(const QByteArray& field) {
        const auto inside = window.centre(field);
        ASSERT_TRUE(inside);
        const auto at = person.onScreen(inside->first, inside->second.first, inside->second.second);
        ASSERT_TRUE(at);
        person.moveTo(at->first, at->second);
        ASSERT_TRUE(window.waitPointer(field))
            << "the pointer at " << at->first << ',' << at->second << " is not over the field";
        person.click(at->first, at->second);
        ASSERT_TRUE(window.waitFocus(field)) << "the click did not focus the field";
    }
    // The person starts typing; returns once the first key has reached `field`.
    void startTyping(const QByteArray& field) {
        using namespace detail_TypingDuringInsertionTest;
        ASSERT_TRUE(person.typeSpaced(keysyms(kTyped), kKeyIntervalMs));
        ASSERT_TRUE(scheduler().pumpUntil([&] { return !digitsOf(window.value(field)).isEmpty(); }));
    }
    // Waits until every key the person typed is in one of the fields and `dictation` reads whole
    // in `field` around them.
    void waitDone(const QByteArray& field, const QString& dictation) {
        using namespace detail_TypingDuringInsertionTest;
        scheduler().pumpUntil([&] {
            return (digitsOf(window.value("line")) + digitsOf(window.value("text"))).size() >=
                       kTyped.size() &&
                   withoutDigits(window.value(field)).contains(dictation);
        });
    }

    XInput person;
    std::shared_ptr<X11KeyEvents> events = X11KeyEvents::open();
    std::shared_ptr<KeySynth> keys = std::make_shared<KeySynth>(events, nullptr);
    PasteboardSync pasteboard{keys};
    DictationWindowProcess window;
};

// The program's paste (the clipboard holds the dictation, then its paste keys) while the person
// types into the line.
TEST_F(TypingDuringInsertion, APasteTakesNoKeyOfThePersons) {
    using namespace detail_TypingDuringInsertionTest;
    const QString dictation = QStringLiteral("Befund ohne Auffälligkeiten. ");
    QGuiApplication::clipboard()->setText(dictation);
    ASSERT_NO_FATAL_FAILURE(startTyping("line"));
    pasteboard.postCommandChord(keys::V);
    waitDone("line", dictation);
    EXPECT_TRUE(pastedWhole(window.value("line"), dictation, kTyped));
}

// Typed output, longer than one typing event and with a line break, while the person types into
// the text area: the person's keys may fall between the program's, but none is lost or changed,
// and the dictation reads as dictated around them.
TEST_F(TypingDuringInsertion, TypedOutputLosesNoKeyOfThePersons) {
    using namespace detail_TypingDuringInsertionTest;
    ASSERT_NO_FATAL_FAILURE(focusField("text"));
    const QString dictation =
        QStringLiteral("Erste Zeile mit Umlauten äöü und etwas mehr Text\nzweite Zeile, ganz ohne Ziffern.");
    ASSERT_NO_FATAL_FAILURE(startTyping("text"));
    keys->typeText(dictation);
    waitDone("text", dictation);
    const QString value = window.value("text");
    EXPECT_EQ(digitsOf(value), kTyped) << value.toStdString();
    EXPECT_EQ(withoutDigits(value), dictation) << value.toStdString();
}

// The program focuses the text area over the accessibility bus and pastes there while the person
// types into the line: the keys before the focus moved stay in the line, the later ones go to the
// text area, all in order, and the dictation stands whole in the text area.
TEST_F(TypingDuringInsertion, APasteIntoAFieldFocusedOverTheAccessibilityBusTakesNoKeyOfThePersons) {
    using namespace detail_TypingDuringInsertionTest;
    AtspiAccessibility ax;
    ax.setMessagingTimeout(ax.systemWide(), std::chrono::seconds(5));
    ASSERT_NO_FATAL_FAILURE(focusField("text"));
    std::optional<AXElement> text;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        const AXResult f = ax.copyAttribute(ax.systemWide(), QStringLiteral("AXFocusedUIElement"));
        if (f.ok() && f.value.get<AXElement>() &&
            ax.processId(*f.value.get<AXElement>()).value.number() == window.pid())
            text = *f.value.get<AXElement>();
        return text.has_value();
    }));
    ASSERT_NO_FATAL_FAILURE(focusField("line"));

    const QString dictation = QStringLiteral("Kontrolle in sechs Wochen. ");
    QGuiApplication::clipboard()->setText(dictation);
    ASSERT_NO_FATAL_FAILURE(startTyping("line"));
    ASSERT_EQ(ax.setAttribute(*text, QStringLiteral("AXFocused"), true), ax::kSuccess);
    ASSERT_TRUE(window.waitFocus("text"));
    pasteboard.postCommandChord(keys::V);
    waitDone("text", dictation);
    const QString line = window.value("line");
    const QString area = window.value("text");
    EXPECT_EQ(withoutDigits(line), QString()) << line.toStdString();
    EXPECT_TRUE(pastedWhole(area, dictation, digitsOf(area))) << area.toStdString();
    EXPECT_EQ(line + digitsOf(area), kTyped) << line.toStdString() << " | " << area.toStdString();
}

} // namespace zv::test
