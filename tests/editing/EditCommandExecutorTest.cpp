#include "EditFixture.h"
#include "support/DeliveryGuardFake.h"

namespace zv::test {

class EditCommandExecutorTest : public EditFixture {};

TEST_F(EditCommandExecutorTest, RefusesWithTheTextsTheUserIsShown) {
    setText(QStringLiteral("Hallo Welt"), 10);
    EXPECT_EQ(run(A::deleteSelection),
              refused(QStringLiteral("Nichts markiert"), QStringLiteral("Wähle zuerst den Text aus.")));
    EXPECT_EQ(run(A::scratchThat), refused(QStringLiteral("Kein Diktat zum Streichen")));
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("Mond"), QStringLiteral("moon")}),
              refused(QStringLiteral("„Mond“ nicht gefunden")));
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("Welt")}, SelectionPathOverride::off), kGeneric);
    desktop->setTrusted(false);
    EXPECT_EQ(run(A::capitalizeSelection), kGeneric);
    EXPECT_TRUE(keyDowns().empty());
    EXPECT_EQ(text(), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(mutations, 0);
}

TEST_F(EditCommandExecutorTest, TheWriteGuardDecidesBetweenNotDoneAndUnclear) {
    exec->recordOwnInsert(QStringLiteral("Welt"));
    setText(QStringLiteral("Hallo Welt"), 6, 4);
    int asked = 0;
    exec->liveMutationGuard = askedGuard([&] { return ++asked < 1; });
    exec->liveMutationGuardIsAnchor = true;
    EXPECT_EQ(run(A::deleteSelection), refused(QStringLiteral("Befehl nicht ausgeführt"),
                                               QStringLiteral("Befehle wirken nur im verankerten Feld.")));
    EXPECT_EQ(exec->insertStack().size(), 1u);
    EXPECT_EQ(mutations, 0);
    EXPECT_TRUE(keyDowns().empty());

    // The first Backspace is allowed, the one for the space before the word is not.
    asked = 0;
    exec->liveMutationGuard = askedGuard([&] { return ++asked < 2; });
    exec->liveMutationGuardIsAnchor = false;
    EXPECT_EQ(run(A::deleteSelection), kUnclear);
    EXPECT_TRUE(exec->insertStack().empty());
    EXPECT_EQ(mutations, 1);
    EXPECT_EQ(text(), QStringLiteral("Hallo "));
}

TEST_F(EditCommandExecutorTest, KeyChordsAndDictionaryNeedNoField) {
    exec->recordOwnInsert(QStringLiteral("x"));
    EXPECT_EQ(run(A::addToDictionary), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(mutations, 0);
    EXPECT_EQ(exec->insertStack().size(), 1u);

    const std::pair<A, std::pair<KeyCode, EventFlags>> chords[] = {
        {A::goToParagraphEnd, {keys::DownArrow, eventflags::Option}},
        {A::goToParagraphStart, {keys::UpArrow, eventflags::Option}},
        {A::goToLineEnd, {keys::RightArrow, eventflags::Command}},
        {A::goToLineStart, {keys::LeftArrow, eventflags::Command}},
        {A::undo, {keys::Z, eventflags::Command}},
    };
    for (const auto& [action, chord] : chords) {
        events->clearPosted();
        EXPECT_EQ(run(action), Outcome(EditCommandExecutor::Done{}));
        const auto downs = keyDowns();
        ASSERT_EQ(downs.size(), 1u) << toRaw(action).toStdString();
        EXPECT_EQ(downs[0].code, chord.first);
        EXPECT_EQ(downs[0].flags & eventflags::Modifiers, chord.second);
    }
    EXPECT_EQ(typist->undos, 1);
    EXPECT_TRUE(exec->insertStack().empty());
}

TEST_F(EditCommandExecutorTest, DeletingTheSelectionTakesAStraySpaceAlong) {
    struct Case {
        QString text;
        std::int64_t location, length;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Hallo Welt"), 6, 4, QStringLiteral("Hallo")},
        {QStringLiteral("Hallo Welt"), 6, 3, QStringLiteral("Hallo t")},
        {QStringLiteral("Hallo Welt, ja"), 6, 4, QStringLiteral("Hallo, ja")},
        {QStringLiteral("Hallo\u00A0Welt"), 6, 4, QStringLiteral("Hallo")},
        {QStringLiteral("Welt"), 0, 4, QString()},
    };
    for (const Case& c : cases) {
        setText(c.text, c.location, c.length);
        EXPECT_EQ(run(A::deleteSelection), Outcome(EditCommandExecutor::Done{})) << c.text.toStdString();
        EXPECT_EQ(text(), c.expected) << c.text.toStdString();
    }
}

TEST_F(EditCommandExecutorTest, WebFieldsAreCheckedBeforeAndAfterTheEdit) {
    desktop->set(field, QStringLiteral("AXDOMIdentifier"), QStringLiteral("body"));
    setText(QStringLiteral("Hallo Welt"), 6, 4);
    EXPECT_EQ(run(A::allCapsSelection), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(text(), QStringLiteral("Hallo WELT"));

    // The page does not follow the Backspace: the user is told to check the field.
    setText(QStringLiteral("Hallo Welt"), 6, 4);
    typist->deaf = true;
    EXPECT_EQ(run(A::deleteSelection), kUnclear);
    EXPECT_EQ(mutations, 2);

    // A selection that moves during the re-check is left alone.
    typist->deaf = false;
    events->clearPosted();
    setText(QStringLiteral("Hallo Welt"), 6, 4);
    scheduler().after(MainQueue::instance(), std::chrono::milliseconds(60),
                      [this] { desktop->setSelection(field, 0, 5); });
    EXPECT_EQ(run(A::deleteSelection), kGeneric);
    EXPECT_TRUE(keyDowns().empty());
    EXPECT_EQ(text(), QStringLiteral("Hallo Welt"));
}

TEST(EditCaseRules, ConvertsTheSelection) {
    const std::tuple<A, QString, QString> cases[] = {
        {A::capitalizeSelection, QStringLiteral("«über ALLES»"), QStringLiteral("«Über alles»")},
        {A::capitalizeSelection, QStringLiteral("123"), QStringLiteral("123")},
        {A::allCapsSelection, QStringLiteral("straße"), QStringLiteral("STRASSE")},
        {A::lowercaseSelection, QStringLiteral("ÄRGER"), QStringLiteral("ärger")},
    };
    for (const auto& [action, in, out] : cases)
        EXPECT_EQ(EditCommandExecutor::transformCase(action, in), out) << in.toStdString();
}

TEST_F(EditCommandExecutorTest, PhrasesAreFoundNearTheCaret) {
    // Two before the caret: the nearer one; none before: the one after.
    setText(QStringLiteral("rot und Rot, und dann rot"), 16);
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("rot")}), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(field), (AXRange{8, 3}));
    setText(QStringLiteral("New-York,  new YORK"), 0);
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("new york")}), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(field), (AXRange{0, 8}));
    setText(QStringLiteral("ein Cafe\u0301"), 0);
    EXPECT_EQ(run(A::insertAfterPhrase, {QStringLiteral("café")}), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(field), (AXRange{9, 0}));
    EXPECT_EQ(run(A::insertBeforePhrase, {QStringLiteral("ein")}), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(field), (AXRange{0, 0}));
    EXPECT_TRUE(keyDowns().empty());
}

TEST_F(EditCommandExecutorTest, AFieldThatIgnoresSelectionsIsSteeredByKeys) {
    desktop->setWriteError(field, QStringLiteral("AXSelectedTextRange"), ax::kCannotComplete);
    setText(QStringLiteral("eins zwei drei"), 14);
    // Accessibility only: refused at once, no key pressed.
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("zwei")}, SelectionPathOverride::ax),
              refused(QStringLiteral("Markieren hier nicht möglich")));
    EXPECT_TRUE(keyDowns().empty());

    // Automatic: the accessibility attempt fails, is remembered, and keys do it.
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("zwei")}), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(field), (AXRange{5, 4}));
    EXPECT_EQ(cache->axSetWorks(QStringLiteral("org.example.Mail")), false);
    const auto downs = keyDowns();
    ASSERT_EQ(downs.size(), 9u); // 5 × Left to the word's end, 4 × Shift-Left
    EXPECT_EQ(downs.back().flags & eventflags::Shift, eventflags::Shift);

    // Next time the keys go first: a selection in place collapses with one Right Arrow.
    events->clearPosted();
    desktop->clearCalls();
    EXPECT_EQ(run(A::insertBeforePhrase, {QStringLiteral("eins")}), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(field), (AXRange{0, 0}));
    EXPECT_FALSE(desktop->calls().contains(QStringLiteral("set AXSelectedTextRange")));
    EXPECT_EQ(keyDowns().front().code, keys::RightArrow);
}

TEST_F(EditCommandExecutorTest, APageThatMovesTheSelectionBackFailsTheAccessibilityPath) {
    desktop->set(field, QStringLiteral("AXDOMIdentifier"), QStringLiteral("body"));
    setText(QStringLiteral("eins zwei drei"), 14);
    scheduler().after(MainQueue::instance(), std::chrono::milliseconds(60),
                      [this] { desktop->setSelection(field, 14, 0); });
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("zwei")}, SelectionPathOverride::ax),
              refused(QStringLiteral("Markieren hier nicht möglich")));
    EXPECT_EQ(desktop->selection(field), (AXRange{14, 0}));
}

TEST_F(EditCommandExecutorTest, KeyMovesHaveALimit) {
    desktop->setWriteError(field, QStringLiteral("AXSelectedTextRange"), ax::kCannotComplete);
    // 350 characters back to the phrase's end plus 60 to select it: 410 presses.
    setText(QString(60, QLatin1Char('x')) + QString(350, QLatin1Char(' ')), 410);
    EXPECT_EQ(run(A::selectPhrase, {QString(60, QLatin1Char('x'))}, SelectionPathOverride::synthesis),
              refused(QStringLiteral("Stelle zu weit vom Cursor")));
    EXPECT_TRUE(keyDowns().empty());

    // An emoji and a letter with a combining accent are one press each.
    setText(QStringLiteral("a\U0001F600e\u0301 b"), 6);
    EXPECT_EQ(run(A::insertBeforePhrase, {QStringLiteral("a")}, SelectionPathOverride::synthesis),
              Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(keyDowns().size(), 4u);

    // A selection the field does not collapse.
    typist->deaf = true;
    setText(QStringLiteral("eins zwei"), 0, 4);
    EXPECT_EQ(run(A::insertAfterPhrase, {QStringLiteral("zwei")}, SelectionPathOverride::synthesis),
              refused(QStringLiteral("Cursor ließ sich nicht setzen")));
}

} // namespace zv::test
