#include "controller_recovery/RecoveryFixture.h"

namespace zv {

namespace detail_CrashRecoveryTest {

using namespace std::chrono_literals;
constexpr Duration kDay = 24h;

} // namespace detail_CrashRecoveryTest

// One scan over real files: an entry's recording becomes its audio copy, another account's capture
// stays untouched, an untagged capture is listed without its words, an own capture with its
// partial text; a second enable does not scan again.
TEST(CrashRecovery, SettlesOrListsEachCaptureOnce) {
    using namespace detail_CrashRecoveryTest;
    test::RecoveryFixture f(2 * kDay);
    f.retain(HistoryRetention::thirtyDays);
    const QString saved = f.capture();
    f.putInHistory(saved);
    const QString foreign = f.capture(9);
    f.sidecar(foreign, QStringLiteral("fremder Text"));
    const QString untagged = f.capture(std::nullopt);
    f.sidecar(untagged, QStringLiteral("wessen Text?"));
    const QString own = f.capture();
    f.sidecar(own, QStringLiteral("Der Anfang"));

    f.recovery().startCrashRecovery();
    test::scheduler().settle();

    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_TRUE(QFile::exists(f.keptCopy(saved)));
    EXPECT_TRUE(QFile::exists(foreign));
    QStringList expected{f.id(untagged), f.id(own)};
    QStringList listed = f.listedIDs();
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(f.item(own)->text, QStringLiteral("Der Anfang"));
    EXPECT_EQ(f.item(untagged)->text, QString());
    EXPECT_TRUE(f.history->recoveryWork());

    f.history->recovery().removeAll();
    f.recovery().startCrashRecovery();
    test::scheduler().settle();
    EXPECT_TRUE(f.listedIDs().isEmpty());
}

// The cutoff is the transcript retention but never closer than seven days.
TEST(CrashRecovery, OldCapturesOutsideTheHistoryAreDeleted) {
    using namespace detail_CrashRecoveryTest;
    struct Case {
        Duration age;
        HistoryRetention retention;
        bool kept;
    };
    // Oldest last: virtual time only moves forward.
    const Case cases[] = {
        {6 * kDay, HistoryRetention::immediate, true},   {8 * kDay, HistoryRetention::immediate, false},
        {8 * kDay, HistoryRetention::oneDay, false},     {31 * kDay, HistoryRetention::thirtyDays, false},
        {400 * kDay, HistoryRetention::unlimited, true},
    };
    for (const Case& c : cases) {
        test::RecoveryFixture f(c.age);
        f.retain(c.retention);
        const QString url = f.capture();
        f.sidecar(url, QStringLiteral("Der Anfang"));
        f.recovery().startCrashRecovery();
        test::scheduler().settle();
        const int days = int(c.age / kDay);
        EXPECT_EQ(QFile::exists(url), c.kept) << days;
        ASSERT_EQ(f.listedIDs().size(), c.kept ? 1 : 0) << days;
        // Nothing of a dictation whose transcripts are not kept is shown.
        if (c.kept) {
            EXPECT_EQ(f.item(url)->text,
                      c.retention == HistoryRetention::immediate ? QString() : QStringLiteral("Der Anfang"));
        }
    }
}

// Without a history to ask, every capture is listed and the storage problem is raised.
TEST(CrashRecovery, AnUnopenableHistoryListsEverything) {
    using namespace detail_CrashRecoveryTest;
    test::RecoveryFixture f(8 * kDay, false);
    ASSERT_FALSE(f.history->database());
    f.retain(HistoryRetention::immediate);
    const QString url = f.capture();
    f.recovery().startCrashRecovery();
    test::scheduler().settle();
    EXPECT_TRUE(QFile::exists(url));
    EXPECT_EQ(f.listedIDs(), QStringList{f.id(url)});
    EXPECT_TRUE(f.history->storageIssue());
}

// A capture written moments ago is left out; six seconds later the second scan takes it.
TEST(CrashRecovery, ARecentCaptureIsTakenByTheSecondScan) {
    using namespace std::chrono_literals;
    test::RecoveryFixture f;
    const QString url = f.capture();
    f.touch(url, 3s);
    f.recovery().startCrashRecovery();
    test::scheduler().settle();
    EXPECT_TRUE(f.listedIDs().isEmpty());
    test::scheduler().advance(6s);
    test::scheduler().settle();
    EXPECT_EQ(f.listedIDs(), QStringList{f.id(url)});
}

// Signed out: nothing starts, and the next enable tries again. Signing out while the scan runs
// stops it before it lists anything.
TEST(CrashRecovery, RunsOnlyForTheSignedInSession) {
    using namespace std::chrono_literals;
    test::RecoveryFixture f;
    const QString url = f.capture();
    f.touch(url, 3s);
    f.session->signOut();
    test::scheduler().settle();
    f.recovery().startCrashRecovery();
    EXPECT_FALSE(f.recoveryState().didAttemptCrashRecovery);

    f.signIn(test::RecoveryFixture::kToken, test::RecoveryFixture::kUser);
    f.recovery().startCrashRecovery();
    test::scheduler().settle();
    EXPECT_TRUE(f.recoveryState().didAttemptCrashRecovery);
    f.signIn(QStringLiteral("tok-2"), test::RecoveryFixture::kUser);
    test::scheduler().advance(6s);
    test::scheduler().settle();
    EXPECT_TRUE(f.listedIDs().isEmpty());
}

// The wipe asks what is still in use: the offers' recordings are kept and their work cancelled.
TEST(CrashRecovery, ResetStopsTheWorkAndNamesTheRecordingsInUse) {
    test::RecoveryFixture f;
    const QString url = f.capture();
    f.recovery().startCrashRecovery();
    test::scheduler().settle();
    bool rescuesCancelled = false;
    auto rescue = std::make_shared<RescueDelivery>();
    QObject::connect(rescue.get(), &RescueDelivery::cancelled, [&] { rescuesCancelled = true; });
    test::rescueState(f.controller).rescueJobs[QStringLiteral("/rescue.m4a")] = rescue;
    f.recoveryState().autoRecovery.pending = {url};
    f.recoveryState().autoRecovery.proven = true;
    f.recovery().offerKeptRecording(url, test::RecoveryFixture::kToken, test::RecoveryFixture::kUser,
                                    f.history->recovery().generation());
    ASSERT_TRUE(f.recovery().recordingInUse(url));

    QStringList inUse = f.history->recoveryWork()->resetRecoveryWork();
    inUse.sort();
    EXPECT_EQ(inUse, (QStringList{QStringLiteral("/rescue.m4a"), url}));
    EXPECT_TRUE(rescuesCancelled);
    EXPECT_EQ(rescue->state, RescueDelivery::State::cancelled);
    EXPECT_TRUE(test::rescueState(f.controller).rescueJobs.empty());
    EXPECT_EQ(f.recoveryState().autoRecovery, AutoRecoveryPolicy());
    test::scheduler().settle();
    EXPECT_FALSE(f.recovery().recordingInUse(url));
}

} // namespace zv
