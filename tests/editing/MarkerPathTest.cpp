#include "EditFixture.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

namespace zv::test {

// A rich web editor that exposes its text only through text markers.
class MarkerPathTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        page = desktop->addTextField(window, QString(), QStringLiteral("AXWebArea"));
        desktop->setMarkers(page, true);
        // Its value does not read as a string; only the markers show the text.
        desktop->setError(page, QStringLiteral("AXValue"), ax::kNoValue);
        desktop->focus(page);
    }
    void setPage(const QString& value, std::int64_t location, std::int64_t length = 0) {
        setText(value, location, length, page);
    }
    sim::SimDesktop::Id page = 0;
};

TEST_F(MarkerPathTest, EditsTheSelectionBySelectDeleteType) {
    setPage(QStringLiteral("Hallo Welt"), 6, 4);
    ASSERT_TRUE(FieldCapability::classify(*fx).isMarkerEditor());
    EXPECT_EQ(run(A::deleteSelection), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(text(page), QStringLiteral("Hallo"));

    setPage(QStringLiteral("hallo welt"), 6, 4);
    EXPECT_EQ(run(A::capitalizeSelection), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(text(page), QStringLiteral("hallo Welt"));
    EXPECT_EQ(mutations, 2);

    setPage(QStringLiteral("hallo welt"), 6, 0);
    EXPECT_EQ(run(A::allCapsSelection),
              refused(QStringLiteral("Nichts markiert"), QStringLiteral("Wähle zuerst den Text aus.")));

    // The editor does not take the Backspace: the length never drops.
    typist->deaf = true;
    setPage(QStringLiteral("Hallo Welt"), 6, 4);
    EXPECT_EQ(run(A::deleteSelection), kUnclear);
}

TEST_F(MarkerPathTest, AnEditorWithTextOperationsReplacesInOneStep) {
    setPage(QStringLiteral("hallo welt"), 6, 4);
    int operations = 0;
    desktop->setParameterized(page, QStringLiteral("AXTextOperation"), [this, &operations](const AXValue&) {
        ++operations;
        setPage(QStringLiteral("hallo WELT"), 6, 4);
        return AXResult{ax::kSuccess, AXValue::Array{AXValue(QStringLiteral("ok"))}};
    });
    EXPECT_EQ(run(A::allCapsSelection), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(operations, 1);
    EXPECT_TRUE(keyDowns().empty());

    // The editor shows the replacement after a while: seen within 0.4 s it is done, later or
    // never it may have changed the text.
    struct Case {
        std::optional<Duration> showsAfter;
        Outcome outcome;
    };
    const Case cases[] = {{std::chrono::milliseconds(300), Outcome(EditCommandExecutor::Done{})},
                          {std::nullopt, kUnclear},
                          {std::chrono::milliseconds(500), kUnclear}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showsAfter ? c.showsAfter->count() : -1);
        desktop->setParameterized(page, QStringLiteral("AXTextOperation"), [this, c](const AXValue&) {
            if (c.showsAfter)
                Scheduler::current().after(MainQueue::instance(), *c.showsAfter,
                                           [this] { setPage(QStringLiteral("hallo WELT"), 6, 4); });
            return AXResult{ax::kSuccess, AXValue::Array{}};
        });
        setPage(QStringLiteral("hallo welt"), 6, 4);
        EXPECT_EQ(run(A::allCapsSelection), c.outcome);
    }
}

TEST_F(MarkerPathTest, FindsPhrasesOnlyNearTheCaret) {
    setPage(QStringLiteral("eins zwei drei"), 14);
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("zwei")}), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(page), (AXRange{5, 4}));
    EXPECT_EQ(run(A::insertAfterPhrase, {QStringLiteral("drei")}), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(page), (AXRange{14, 0}));

    setPage(QStringLiteral("Ziel ") + QString(500, QLatin1Char('x')), 505);
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("Ziel")}),
              refused(QStringLiteral("Stelle zu weit vom Cursor")));
    EXPECT_EQ(run(A::selectPhrase, {QStringLiteral("Ziel")}, SelectionPathOverride::off), kGeneric);

    // Key chords still go out as keys.
    EXPECT_EQ(run(A::undo), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(typist->undos, 1);
}

TEST_F(MarkerPathTest, ScratchAndSelectTheLastInsert) {
    setPage(QStringLiteral("Hallo Welt"), 10);
    exec->recordOwnInsert(QStringLiteral(" Welt"));
    EXPECT_EQ(run(A::selectLastInsert), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(page), (AXRange{5, 5}));
    // The selection is in place now: kept as it is.
    EXPECT_EQ(run(A::selectLastInsert), Outcome(EditCommandExecutor::Done{}));

    setPage(QStringLiteral("Hallo Welt"), 10);
    exec->recordOwnInsert(QStringLiteral(" Welt"));
    EXPECT_EQ(run(A::scratchThat), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(text(page), QStringLiteral("Hallo"));
    EXPECT_TRUE(exec->insertStack().empty());

    // Without a record, "select that" takes the word at the caret.
    setPage(QStringLiteral("Hallo Welt"), 8);
    EXPECT_EQ(run(A::selectLastInsert), Outcome(EditCommandExecutor::Done{}));
    EXPECT_EQ(desktop->selection(page), (AXRange{6, 4}));
    EXPECT_EQ(run(A::scratchThat), refused(QStringLiteral("Kein Diktat zum Streichen")));
}

} // namespace zv::test
