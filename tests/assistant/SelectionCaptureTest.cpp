#include "AssistantFixture.h"

namespace zv::test {

class SelectionCaptureTest : public AssistantFixture {
protected:
    // Starts a read and answers what it gave once it gave something.
    std::shared_ptr<std::optional<std::optional<QString>>> read() {
        auto box = std::make_shared<std::optional<std::optional<QString>>>();
        selection->selectedText([box](std::optional<QString> text) { *box = std::move(text); });
        return box;
    }
    // The focused field holds no text at all, so only a copy can tell the selection.
    void focusEmptyField() {
        const auto empty = desktop->addTextField(window, QString());
        desktop->focus(empty);
    }
    int copyChords() const {
        int n = 0;
        for (const auto& e : events->posted())
            n += e.code == keys::C && e.down ? 1 : 0;
        return n;
    }
};

TEST_F(SelectionCaptureTest, AccessibilitySelectionIsReadWithoutTouchingThePasteboard) {
    desktop->setValue(field, QStringLiteral("  Hallo Welt  "));
    desktop->setSelection(field, 0, 7);
    auto box = read();
    ASSERT_TRUE(box->has_value());
    EXPECT_EQ(**box, QStringLiteral("Hallo"));

    // Only spaces selected in a field with text: nothing, and no copy.
    desktop->setSelection(field, 0, 2);
    box = read();
    ASSERT_TRUE(box->has_value());
    EXPECT_FALSE(**box);
    EXPECT_EQ(copyChords(), 0);
    EXPECT_EQ(board->string(), QStringLiteral("Benutzer"));
}

TEST_F(SelectionCaptureTest, CopyFallbackGivesTheCopiedTextAndRestoresTheUsersPasteboard) {
    focusEmptyField();
    auto box = read();
    EXPECT_FALSE(box->has_value());
    scheduler().advance(std::chrono::milliseconds(10));
    ASSERT_EQ(copyChords(), 1);
    board->externalWrite(QStringLiteral("  kopiert \n"));
    scheduler().advance(std::chrono::milliseconds(10));
    ASSERT_TRUE(box->has_value());
    EXPECT_EQ(**box, QStringLiteral("kopiert"));
    EXPECT_EQ(board->string(), QStringLiteral("Benutzer"));
}

TEST_F(SelectionCaptureTest, NoCopyWithinThePollsAnswersNothingAndALateCopyIsStillUndone) {
    focusEmptyField();
    const qint64 before = board->changeCount();
    auto box = read();
    scheduler().advance(std::chrono::milliseconds(290));
    EXPECT_FALSE(box->has_value());
    scheduler().advance(std::chrono::milliseconds(30));
    ASSERT_TRUE(box->has_value());
    EXPECT_FALSE(**box);
    EXPECT_EQ(board->changeCount(), before) << "nothing was written, so nothing is restored";

    // The application copies after all, too late for the answer: the user's text comes back.
    board->externalWrite(QStringLiteral("spät"));
    scheduler().advance(std::chrono::milliseconds(10));
    EXPECT_EQ(board->string(), QStringLiteral("Benutzer"));
}

TEST_F(SelectionCaptureTest, PasswordFieldsAndAPendingPasteAreNeverCopiedFrom) {
    const auto secret = desktop->addTextField(window, QString(), QStringLiteral("AXSecureTextField"));
    desktop->focus(secret);
    auto box = read();
    ASSERT_TRUE(box->has_value());
    EXPECT_FALSE(**box);

    focusEmptyField();
    struct PasteStillWaiting final : PasteboardForeignUse {
        bool finishPendingPaste() override { return false; }
    };
    const auto waiting = std::make_shared<PasteStillWaiting>();
    sync->setForeignUse(waiting);
    box = read();
    ASSERT_TRUE(box->has_value());
    EXPECT_FALSE(**box);
    scheduler().advance(std::chrono::milliseconds(50));
    EXPECT_EQ(keyEventsPosted(), 0);
    EXPECT_EQ(board->string(), QStringLiteral("Benutzer"));
}

} // namespace zv::test
