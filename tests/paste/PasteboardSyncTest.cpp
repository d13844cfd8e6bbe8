#include "PasteFixture.h"

#include <gtest/gtest.h>

namespace zv::detail_PasteboardSyncTest {

using namespace Qt::StringLiterals;
using test::PasteFixture;

const std::vector<PasteboardItem> kTwoItems{
    {{u"text/plain"_s, "eins"}, {u"image/png"_s, QByteArray("\x89PNG\0\x01", 6)}},
    {{u"text/uri-list"_s, "file:///tmp/a"}, {u"text/plain"_s, "zwei"}},
};

TEST(PasteboardSync, SnapshotAndRestoreAreByteIdentical) {
    PasteFixture f;
    f.board->externalWriteItems(kTwoItems);
    const auto [snapshot, count] = f.sync->snapshot(*f.board);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(*snapshot, kTwoItems);
    EXPECT_EQ(count, f.board->changeCount());

    f.board->externalWrite(u"dazwischen"_s);
    EXPECT_TRUE(f.sync->restore(*snapshot, f.board));
    EXPECT_EQ(f.board->storedItems(), kTwoItems);

    // An empty pasteboard snapshots to nothing and restores by clearing.
    PasteFixture g;
    const auto empty = g.sync->snapshot(*g.board).first;
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    g.board->externalWrite(u"x"_s);
    EXPECT_TRUE(g.sync->restore(*empty, g.board));
    EXPECT_TRUE(g.board->storedItems().empty());
}

TEST(PasteboardSync, UnreadableTypesAreLeftOutAndReported) {
    PasteFixture f;
    f.board->externalWriteItems(kTwoItems);
    f.board->setUnreadableType(u"image/png"_s);
    const auto snapshot = f.sync->snapshot(*f.board).first;
    ASSERT_TRUE(snapshot);
    EXPECT_EQ((*snapshot)[0], (PasteboardItem{{u"text/plain"_s, "eins"}}));
    EXPECT_EQ((*snapshot)[1], kTwoItems[1]);
    EXPECT_TRUE(test::logged(u"clipboard_snapshot_incomplete missing=1 types=image/png"_s));
}

TEST(PasteboardSync, UnstableTwiceGivesNoSnapshot) {
    PasteFixture f;
    f.board->externalWrite(u"a"_s);
    f.board->setChangesDuringRead(1);
    EXPECT_TRUE(f.sync->snapshot(*f.board).first) << "the second attempt is stable";
    f.board->setChangesDuringRead(2);
    EXPECT_FALSE(f.sync->snapshot(*f.board).first);
    EXPECT_TRUE(test::logged(u"clipboard_snapshot_unstable"_s));
    f.board->setItemListMissing(true);
    EXPECT_FALSE(f.sync->snapshot(*f.board).first);
}

TEST(PasteboardSync, FailedRestoreIsRetriedHalfASecondLater) {
    PasteFixture f;
    f.board->failWrites(1);
    EXPECT_FALSE(f.sync->restore(kTwoItems, f.board));
    EXPECT_TRUE(f.sync->hasBackup());
    PasteFixture::advance(0.49);
    EXPECT_TRUE(f.sync->hasBackup());
    PasteFixture::advance(0.01);
    EXPECT_FALSE(f.sync->hasBackup());
    EXPECT_EQ(f.board->storedItems(), kTwoItems);
    EXPECT_TRUE(test::logged(u"clipboard_restore_recovered"_s));
}

TEST(PasteboardSync, UserCopyBeforeTheRetryWins) {
    PasteFixture f;
    f.board->failWrites(1);
    f.sync->restore(kTwoItems, f.board);
    f.board->externalWrite(u"neu kopiert"_s);
    PasteFixture::advance(0.5);
    EXPECT_FALSE(f.sync->hasBackup());
    EXPECT_EQ(f.board->string(), u"neu kopiert"_s);
    EXPECT_TRUE(test::logged(u"clipboard_restore_superseded"_s));
}

TEST(PasteboardSync, FailedRetryKeepsTheBackupForTheCaller) {
    PasteFixture f;
    f.board->failWrites(2);
    f.sync->restore(kTwoItems, f.board);
    EXPECT_FALSE(f.sync->settlePendingRestore(f.board));
    EXPECT_TRUE(test::logged(u"clipboard_restore_failed retry=1"_s));
    PasteFixture::advance(1.0);
    EXPECT_TRUE(f.sync->hasBackup()) << "no further retry is scheduled";
    const auto backup = f.sync->takeBackup();
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->snapshot, kTwoItems);
    EXPECT_EQ(backup->changeCount, f.board->changeCount());
    EXPECT_FALSE(f.sync->hasBackup());
    EXPECT_TRUE(f.sync->settlePendingRestore(f.board));
}

TEST(PasteboardSync, CommandChordIsFourMarkedEventsEightMillisecondsApart) {
    PasteFixture f;
    f.sync->postCommandChord(keys::C);
    ASSERT_EQ(f.events->posted().size(), 1U);
    PasteFixture::advance(0.008);
    EXPECT_EQ(f.events->posted().size(), 2U);
    PasteFixture::advance(0.016);
    const auto& posted = f.events->posted();
    ASSERT_EQ(posted.size(), 4U);
    const std::vector<std::tuple<KeyCode, bool, EventFlags>> expected{
        {keys::Command, true, eventflags::Command},
        {keys::C, true, eventflags::Command},
        {keys::C, false, eventflags::Command},
        {keys::Command, false, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::tuple(posted[i].code, posted[i].down, posted[i].flags), expected[i]);
        EXPECT_TRUE(isOwnEvent(posted[i]));
    }

    // One event that cannot be made: nothing at all.
    PasteFixture g;
    g.events->setEventRefused(sim::SimKeyEvents::RefusedEvents{.code = keys::Command, .down = false});
    g.sync->postCommandChord(keys::V);
    PasteFixture::advance(0.1);
    EXPECT_TRUE(g.events->posted().empty());
    EXPECT_TRUE(test::logged(u"Strg-Tastendruck konnte nicht erstellt werden."_s));
}

TEST(PasteboardSync, MicrophoneAccessIsGrantedOnTheMainQueue) {
    int granted = 0, denied = 0;
    PasteboardSync::requestMicrophoneAccess([&] { ++granted; }, [&] { ++denied; });
    EXPECT_EQ(granted, 0);
    test::scheduler().settle();
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(denied, 0);
}

} // namespace zv::detail_PasteboardSyncTest
