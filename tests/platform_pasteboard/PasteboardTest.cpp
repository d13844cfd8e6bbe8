#include "platform/pasteboard/qt/QtPasteboard.h"
#include "platform/pasteboard/sim/SimPasteboard.h"

#include <gtest/gtest.h>

namespace zv::detail_PasteboardTest {

using namespace Qt::StringLiterals;

// Both backends behave alike for what callers rely on: clear takes over and counts as a change,
// the text written is the text read.
template <class Board> void checkClearAndWrite() {
    Board board;
    const qint64 start = board.changeCount();
    EXPECT_EQ(board.clearContents(), start + 1);
    EXPECT_TRUE(board.setString(u"Grüße ✓"_s));
    EXPECT_EQ(board.string(), u"Grüße ✓"_s);
    EXPECT_EQ(board.changeCount(), start + 1);
    board.clearContents();
    EXPECT_EQ(board.changeCount(), start + 2);
}

TEST(Pasteboard, Sim) {
    checkClearAndWrite<sim::SimPasteboard>();
    sim::SimPasteboard board;
    board.externalWrite(u"fremd"_s);
    EXPECT_EQ(board.changeCount(), 1);
    EXPECT_EQ(board.string(), u"fremd"_s);
}

TEST(Pasteboard, Qt) {
    checkClearAndWrite<QtPasteboard>();
}

} // namespace zv::detail_PasteboardTest
