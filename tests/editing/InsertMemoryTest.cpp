#include "EditFixture.h"

#include "diagnostics/ZVDiag.h"
#include "fields/FieldPasteTargets.h"

namespace zv::test {

class InsertMemoryTest : public EditFixture {
protected:
    // A key of the user's (or of another program that forges our marker).
    void userKey(KeyCode code, EventFlags flags = 0, std::uint64_t marker = 0) {
        RawKeyEvent e;
        e.code = code;
        e.flags = flags;
        e.userData = marker;
        e.sourcePid = 4242;
        events->deliverInput(e);
        scheduler().settle();
    }
    // Text the program inserted: in the field and in the memory.
    void inserted(const QString& piece) {
        const QString now = text() + piece;
        setText(now, now.size());
        exec->recordOwnInsert(piece);
    }
};

TEST_F(InsertMemoryTest, KeepsTheTenNewestInserts) {
    exec->recordOwnInsert(QString());
    exec->amendLastInsert(QStringLiteral("x"));
    EXPECT_TRUE(exec->insertStack().empty());
    for (int i = 0; i < 11; ++i)
        exec->recordOwnInsert(QString::number(i));
    ASSERT_EQ(exec->insertStack().size(), 10u);
    EXPECT_EQ(exec->insertStack().front().text, QStringLiteral("1"));
    exec->amendLastInsert(QString());
    exec->amendLastInsert(QStringLiteral("10 und mehr"));
    EXPECT_EQ(exec->lastOwnInsert(),
              (EditCommandExecutor::LastInsert{QStringLiteral("10 und mehr"), el(field), 100}));
}

// An insert recorded right after a paste's checks is where the paste went, as those checks read
// it; without a paste a moment before, the focus is read.
TEST_F(InsertMemoryTest, AnInsertRightAfterAPasteIsRecordedWhereThePasteWent) {
    const auto other = desktop->addTextField(window, QString(), QStringLiteral("AXTextArea"));
    FieldPasteTargets targets(*fx, nullptr);
    EXPECT_FALSE(targets.secureTarget());
    EXPECT_EQ(targets.focusedTarget(), TextTargetVerdict::textTarget);
    desktop->focus(other);
    desktop->clearCalls();
    exec->recordOwnInsert(QStringLiteral("Hallo"));
    ASSERT_TRUE(exec->lastOwnInsert());
    EXPECT_EQ(exec->lastOwnInsert()->element, el(field));
    EXPECT_TRUE(desktop->calls().filter(QStringLiteral("AX")).isEmpty())
        << desktop->calls().join(u',').toStdString();

    exec->recordOwnInsert(QStringLiteral("Welt"));
    EXPECT_EQ(exec->lastOwnInsert()->element, el(other));
    targets.focusedTarget();
    scheduler().advance(FieldTextAccessor::kPasteTargetReuse + std::chrono::milliseconds(1));
    desktop->focus(field);
    exec->recordOwnInsert(QStringLiteral("!"));
    EXPECT_EQ(exec->lastOwnInsert()->element, el(field));
}

TEST_F(InsertMemoryTest, OnlyTheUsersOwnInputCountsAsActivity) {
    std::vector<std::pair<bool, bool>> told;
    QObject::connect(exec.get(), &EditCommandExecutor::userActivity,
                     [&](bool editing, bool plainReturn) { told.emplace_back(editing, plainReturn); });
    const std::uint64_t shortcut = EditCommandExecutor::keySignature(keys::Space, eventflags::Control);
    shortcutKeys.signatures = {shortcut};
    exec->recordOwnInsert(QStringLiteral("Hallo"));

    keys->postKeyChord(keys::A, ChordModifier::None, 1); // our own typing
    scheduler().settle();
    userKey(keys::Space, eventflags::Control); // the dictation shortcut
    EXPECT_TRUE(exec->lastOwnInsert());
    EXPECT_TRUE(told.empty());

    // A foreign event carrying our marker is still the user's.
    userKey(keys::A, 0, kOwnEventMarker);
    EXPECT_FALSE(exec->lastOwnInsert());
    EXPECT_EQ(exec->insertStack().size(), 1u);
    EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{true, false}}));

    exec->recordOwnInsert(QStringLiteral("Welt"));
    EXPECT_TRUE(exec->lastOwnInsert());
    desktop->click();
    EXPECT_FALSE(exec->lastOwnInsert());
}

TEST_F(InsertMemoryTest, APlainReturnRightAfterAnInsertIsLoggedOnce) {
    std::vector<std::pair<bool, bool>> told;
    QObject::connect(exec.get(), &EditCommandExecutor::userActivity,
                     [&](bool editing, bool plainReturn) { told.emplace_back(editing, plainReturn); });
    exec->recordOwnInsert(QStringLiteral("Hallo"));
    scheduler().advance(std::chrono::milliseconds(250));
    userKey(keys::Return, eventflags::Shift);
    exec->recordOwnInsert(QStringLiteral("Welt"));
    scheduler().advance(std::chrono::milliseconds(120));
    userKey(keys::Return);
    userKey(keys::KeypadEnter);
    ZVDiag::shared().waitForIo();
    int lines = 0;
    for (const auto& line : logs().lines())
        lines += line.message.contains(QStringLiteral("insert.return_key")) ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(logs().containsAnywhere(QStringLiteral("since_insert_ms=120")));
    EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}, {true, true}}));
}

TEST(EditingKeys, WhatCountsAsEditing) {
    const std::tuple<KeyCode, EventFlags, bool> cases[] = {
        {keys::A, 0, true},
        {keys::Delete, 0, true},
        {keys::LeftArrow, 0, false},
        {keys::F5, 0, false},
        {keys::Escape, 0, false},
        {keys::V, eventflags::Command, true},
        {keys::C, eventflags::Command, false},
        {keys::ForwardDelete, eventflags::Command, true},
    };
    for (const auto& [code, flags, editing] : cases)
        EXPECT_EQ(EditCommandExecutor::isEditingKey(code, flags), editing) << code;
    EXPECT_EQ(EditCommandExecutor::keySignature(keys::Space, eventflags::Command | 0x100),
              std::uint64_t(keys::Space) | (std::uint64_t(eventflags::Command) << 16));
}

TEST_F(InsertMemoryTest, ScratchRemovesTheNewestInsertsOneByOne) {
    inserted(QStringLiteral("Hallo"));
    inserted(QStringLiteral(" Welt"));
    EXPECT_EQ(run(A::scratchThat), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(text(), QStringLiteral("Hallo"));
    EXPECT_EQ(run(A::scratchThat), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(text(), QString());
    EXPECT_EQ(run(A::scratchThat), refused(QStringLiteral("Kein Diktat zum Streichen")));
}

TEST_F(InsertMemoryTest, ScratchRefusesWhatNoLongerStandsBeforeTheCaret) {
    const QString changed = QStringLiteral("Der Text im Feld hat sich geändert.");
    inserted(QStringLiteral("Hallo Welt"));
    desktop->setSelection(field, 3, 0); // the user clicked elsewhere in the text
    EXPECT_EQ(run(A::scratchThat), refused(QStringLiteral("Streichen nicht möglich"), changed));
    EXPECT_EQ(text(), QStringLiteral("Hallo Welt"));

    const auto other = desktop->addTextField(window, QStringLiteral("Hallo Welt"));
    desktop->focus(other);
    EXPECT_EQ(run(A::scratchThat), refused(QStringLiteral("Streichen nicht möglich"),
                                           QStringLiteral("Das letzte Diktat steht in einem anderen Feld.")));
    EXPECT_TRUE(exec->insertStack().empty());

    // Too long to select by keys where the field ignores selection changes.
    desktop->setWriteError(other, QStringLiteral("AXSelectedTextRange"), ax::kCannotComplete);
    const QString longText(401, QLatin1Char('a'));
    setText(longText, 401, 0, other);
    exec->recordOwnInsert(longText);
    EXPECT_EQ(run(A::scratchThat), refused(QStringLiteral("Streichen nicht möglich"),
                                           QStringLiteral("Das letzte Diktat ist dafür zu lang.")));
}

TEST_F(InsertMemoryTest, SelectThatFallsBackToTheWordAtTheCaret) {
    setText(QStringLiteral("eins zwei"), 2, 1);
    EXPECT_EQ(run(A::selectLastInsert), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(field), (AXRange{2, 1}));
    setText(QStringLiteral("eins zwei"), 7);
    EXPECT_EQ(run(A::selectLastInsert), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(field), (AXRange{5, 4}));
    setText(QStringLiteral("eins  zwei"), 5);
    EXPECT_EQ(run(A::selectLastInsert), refused(QStringLiteral("Kein Wort am Cursor")));
    inserted(QStringLiteral(" drei"));
    EXPECT_EQ(run(A::selectLastInsert), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(field), (AXRange{10, 5}));
}

TEST(EditWordRange, TheWordAtAPosition) {
    const QString text = QStringLiteral("Hallo, schöne Welt");
    using W = EditCommandExecutor::WordRange;
    EXPECT_EQ(EditCommandExecutor::wordRange(9, text), (W{7, 13}));   // inside
    EXPECT_EQ(EditCommandExecutor::wordRange(5, text), (W{0, 5}));    // right after
    EXPECT_EQ(EditCommandExecutor::wordRange(14, text), (W{14, 18})); // right before
    EXPECT_EQ(EditCommandExecutor::wordRange(13, text), (W{7, 13}));  // between: the one ending there
    EXPECT_FALSE(EditCommandExecutor::wordRange(6, QStringLiteral("Hallo,  Welt")));
}

TEST_F(InsertMemoryTest, UndoAfterABackgroundPageWriteIsRefused) {
    const auto page = desktop->addTextField(window, QStringLiteral("Hallo"));
    desktop->set(page, QStringLiteral("AXDOMIdentifier"), QStringLiteral("q"));
    desktop->focus(page);
    exec->recordAnchorInsert(QStringLiteral("Hallo"), el(page), 100, WebWritePath::setRangeText);
    EXPECT_EQ(run(A::undo),
              refused(QStringLiteral("„Rückgängig“ wirkt hier nicht"),
                      QStringLiteral("Der Text kam im Hintergrund ins Feld, „Streich das“ entfernt ihn.")));
    EXPECT_EQ(typist->undos, 0);
    exec->recordOwnInsert(QStringLiteral("Welt"));
    EXPECT_EQ(run(A::undo), Outcome(EditCommandExecutor::Done{}));
    scheduler().advance(std::chrono::milliseconds(50));
    EXPECT_EQ(typist->undos, 1);
}

TEST_F(InsertMemoryTest, AnInsertIntoAPageIsFoundInTheFieldThePageShowsLater) {
    const auto area = desktop->addTextField(window, QString(), QStringLiteral("AXWebArea"));
    desktop->focus(area);
    exec->recordOwnInsert(QStringLiteral("Hallo"));
    ASSERT_TRUE(exec->insertStack().back().commandElementIsWebArea);
    const auto inner = desktop->addTextField(area, QStringLiteral("Hallo"));
    desktop->setFocusedElement(100, inner);
    desktop->set(area, QStringLiteral("AXFocusedUIElement"), el(inner));
    EXPECT_TRUE(exec->recordMatchesTarget(0, el(inner)));
    EXPECT_EQ(exec->insertStack().back().commandElement, el(inner));

    // Not once the user has clicked in between.
    desktop->unset(area, QStringLiteral("AXFocusedUIElement"));
    desktop->focus(area);
    exec->recordOwnInsert(QStringLiteral("Welt"));
    desktop->click();
    desktop->set(area, QStringLiteral("AXFocusedUIElement"), el(inner));
    desktop->setFocusedElement(100, inner);
    EXPECT_FALSE(exec->recordMatchesTarget(1, el(inner)));
}

} // namespace zv::test
