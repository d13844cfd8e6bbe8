#include "../paste/PasteFixture.h"
#include "audio/DictationRecorder.h"
#include "controller_recovery/RecoveryFixture.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/Latch.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "support/RecordingCompletenessFake.h"

namespace zv {

namespace detail_KeptRecordingOfferTest {

QString garbage(test::RecoveryFixture& f) {
    const QString url = f.history->audioStore().makeCaptureURL(test::RecoveryFixture::kUser);
    QFile file(url);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kein Audio");
    return url;
}

} // namespace detail_KeptRecordingOfferTest

// A readable recording is listed for the session that kept it; an unreadable one, one offered
// while signed out and one tagged for another account are not. Every offer leaves the table.
TEST(KeptRecordingOffer, ListsOnlyReadableRecordingsOfTheSignedInUser) {
    using namespace detail_KeptRecordingOfferTest;
    test::RecoveryFixture f;
    const QString generation = f.history->recovery().generation();
    const QString good = f.capture();
    const QString bad = garbage(f);
    const QString signedOut = f.capture();
    const QString foreign = f.capture(9);
    f.recovery().offerKeptRecording(good, test::RecoveryFixture::kToken, test::RecoveryFixture::kUser,
                                    generation);
    f.recovery().offerKeptRecording(bad, test::RecoveryFixture::kToken, test::RecoveryFixture::kUser,
                                    generation);
    f.recovery().offerKeptRecording(signedOut, std::nullopt, std::nullopt, generation);
    f.recovery().offerKeptRecording(foreign, test::RecoveryFixture::kToken, test::RecoveryFixture::kUser,
                                    generation);
    EXPECT_TRUE(f.recovery().recordingInUse(good));
    EXPECT_TRUE(f.recovery().recordingInUse(bad));
    test::scheduler().settle();
    EXPECT_EQ(f.listedIDs(), QStringList{f.id(good)});
    EXPECT_TRUE(f.recoveryState().offers.isEmpty());
    EXPECT_TRUE(f.notices.empty());
}

// A later offer for the same recording takes the entry over: the end of the first one leaves it.
TEST(KeptRecordingOffer, TheEndOfAReplacedOfferLeavesTheNewEntry) {
    test::RecoveryFixture f;
    const QString url = f.capture();
    auto recorderQueue = DispatchQueue::create(QStringLiteral("test.recorder"));
    auto recorder = std::make_shared<DictationRecorder>(recorderQueue, f.files);
    Latch hold(1);
    recorderQueue->post([&hold] { Scheduler::current().wait(hold, std::chrono::hours(1)); });
    const QString generation = f.history->recovery().generation();

    f.recovery().offerKeptRecording(url, test::RecoveryFixture::kToken, test::RecoveryFixture::kUser,
                                    generation);
    f.recovery().offerInterruptedRecording(recorder, url, test::RecoveryFixture::kToken, generation, true,
                                           QString(), true);
    test::scheduler().settle();
    EXPECT_EQ(f.listedIDs(), QStringList{f.id(url)});
    EXPECT_TRUE(f.recoveryState().offers.contains(url));
    EXPECT_TRUE(f.recovery().recordingInUse(url));

    hold.countDown();
    test::scheduler().settle();
    EXPECT_FALSE(f.recoveryState().offers.contains(url));
}

// After a stream loss: a readable recording is listed (working, marked when it waits for the
// connection) with its notice unless quiet; an unreadable one turns into the not-inserted notice
// for any recognised text, even blank, or "Diktat nicht fertiggestellt" without text.
TEST(KeptRecordingOffer, AfterAStreamLoss) {
    using namespace detail_KeptRecordingOfferTest;
    test::RecoveryFixture f;
    const QString generation = f.history->recovery().generation();
    const QString loud = f.capture();
    const QString quiet = f.capture();
    // Pending and proven: the end of an offer schedules the automatic attempt.
    f.recoveryState().autoRecovery.pending = {loud};
    f.recoveryState().autoRecovery.proven = true;
    f.recovery().offerInterruptedRecording(nullptr, loud, test::RecoveryFixture::kToken, generation, false,
                                           QStringLiteral("Hallo"), true);
    f.recovery().offerInterruptedRecording(nullptr, quiet, test::RecoveryFixture::kToken, generation, true,
                                           QStringLiteral("Still"), true);
    f.recovery().offerInterruptedRecording(nullptr, garbage(f), test::RecoveryFixture::kToken, generation,
                                           false, QStringLiteral(" \n"), false);
    f.recovery().offerInterruptedRecording(nullptr, garbage(f), test::RecoveryFixture::kToken, generation,
                                           false, QString(), false);
    test::scheduler().settle();

    ASSERT_TRUE(f.item(loud));
    EXPECT_TRUE(f.item(loud)->working);
    EXPECT_TRUE(f.item(loud)->awaitingConnection);
    EXPECT_EQ(f.item(loud)->text, QStringLiteral("Hallo"));
    ASSERT_TRUE(f.item(quiet));
    EXPECT_FALSE(f.item(quiet)->awaitingConnection);
    // The unusable recording with text offers that text as not inserted; the one without text says
    // the dictation was not finished.
    ASSERT_EQ(f.notices.size(), 3u);
    EXPECT_EQ(f.notices[0].id, QUuid(f.id(loud)));
    EXPECT_EQ(f.notices[0].title, QStringLiteral("Diktat unterbrochen"));
    EXPECT_EQ(f.notices[1].title, QStringLiteral("Nicht eingefügt"));
    EXPECT_EQ(f.notices[2].title, QStringLiteral("Diktat nicht fertiggestellt"));
    EXPECT_EQ(f.notices[2].lifecycle, NotificationLifecycle::terminal);
    EXPECT_TRUE(f.recoveryState().autoRecoveryDelay);
    EXPECT_TRUE(f.recoveryState().offers.isEmpty());

    // The notice's action reveals the item.
    bool shown = false;
    f.fakes.navigation.on.onShowHistory = [&] { shown = true; };
    ASSERT_FALSE(f.notices[0].actions.empty());
    f.notices[0].actions[0].perform([](bool) {});
    EXPECT_EQ(f.history->recovery().selectedID(), f.id(loud));
    EXPECT_TRUE(shown);
}

// The words recognised before a stream loss whose recording cannot be used are offered as the user
// reads them, punctuation markers replaced; "Einfügen" goes to the application that was in front
// when they came, wherever the focus is at the click.
TEST(KeptRecordingOffer, AnUnusableRecordingOffersItsWordsForTheApplicationInFront) {
    using namespace detail_KeptRecordingOfferTest;
    // The mail application was in front when the words came; the notes have the focus at the click.
    test::PasteFixture paste;
    paste.frontPid = 100;
    auto desktop = std::make_shared<sim::SimDesktop>(1);
    FieldTextAccessor fields(desktop, desktop, desktop);
    desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    desktop->addTextField(desktop->addWindow(100, QStringLiteral("Inbox")), QString());
    desktop->addApplication(200, QStringLiteral("org.example.Notes"));
    desktop->focus(desktop->addTextField(desktop->addWindow(200, QStringLiteral("Notes")), QString()));
    test::RecoveryFixture f(std::chrono::hours(1), true, [&](test::PipelineCollaboratorSet::Given& given) {
        given.fields = &fields;
        given.inserter = paste.inserter;
        given.keySynth = paste.keys;
        given.pasteboard = paste.board;
    });
    RunningApplication mail;
    mail.pid = 100;
    f.fakes.frontApp.on.frontmostOtherApplication = [mail] { return mail; };
    f.recovery().offerInterruptedRecording(nullptr, garbage(f), test::RecoveryFixture::kToken,
                                           f.history->recovery().generation(), false,
                                           QStringLiteral("Hallo[[ZV-ZODI-COMMA-0001]] du\n"), false);
    test::scheduler().settle();

    ASSERT_EQ(f.notices.size(), 1u);
    const NotificationEvent& notice = f.notices[0];
    EXPECT_EQ(notice.title, QStringLiteral("Nicht eingefügt"));
    EXPECT_EQ(notice.payload, NotificationPayload(NotificationBodyText{QStringLiteral("Hallo, du")}));
    f.fakes.frontApp.on.frontmostOtherApplication = [] { return std::optional<RunningApplication>(); };
    ASSERT_EQ(notice.actions.size(), 2u);
    std::optional<bool> pasted;
    notice.actions[0].perform([&pasted](bool ok) { pasted = ok; });
    for (int i = 0; i < 100 && !pasted; ++i)
        test::scheduler().advance(std::chrono::milliseconds(50));
    EXPECT_EQ(pasted, true);
    EXPECT_EQ(desktop->frontmostPid(), std::optional<std::int64_t>(100))
        << "the mail application was brought back";
    EXPECT_EQ(paste.board->string(), std::optional(QStringLiteral("Hallo, du\n")));
}

// The partial card promises the rest only while something will still deliver it.
TEST(KeptRecordingOffer, PartialCardPromisesTheRestOnlyWhenItWillCome) {
    test::RecoveryFixture f;
    const QString url = f.capture();
    using Card = DictationPipeline::PendingPartialCard;
    test::rescueFlow(f.controller).reportIncompleteRecording(Card{url, true, {}});
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_TRUE(f.notices.back().actions.empty());
    EXPECT_TRUE(test::rescueState(f.controller).partialCardsPromising.contains(url));

    test::rescueFlow(f.controller)
        .reportIncompleteRecording(Card{url, true, std::make_shared<test::RecordingCompletenessFake>(true)});
    ASSERT_EQ(f.notices.size(), 2u);
    EXPECT_FALSE(f.notices.back().actions.empty());
    EXPECT_FALSE(test::rescueState(f.controller).partialCardsPromising.contains(url));
    EXPECT_TRUE(test::rescueState(f.controller).incompleteRecordings.contains(url));

    test::rescueState(f.controller).completionCardShown.insert(f.id(url));
    test::rescueFlow(f.controller).reportIncompleteRecording(Card{url, true, {}});
    EXPECT_EQ(f.notices.size(), 2u);
}

TEST(KeptRecordingOffer, SalvageTextQualifies) {
    struct Case {
        bool enabled;
        double seconds;
        bool override;
        const char* text;
        bool qualifies;
    };
    const Case cases[] = {
        {true, 2.0, false, "Wort", false}, {true, 1.99, false, "Wort", true}, {true, 30, true, "Wort", true},
        {true, 1.0, false, " \n ", false}, {false, 1.0, true, "Wort", false},
    };
    // The override is a recording whose remainder nobody knows.
    for (const Case& c : cases)
        EXPECT_EQ(RescueFlow::rescueSalvageTextQualifies(c.enabled,
                                                         c.override ? std::nullopt : std::optional(c.seconds),
                                                         QString::fromUtf8(c.text)),
                  c.qualifies)
            << c.seconds << " " << c.text;
}

} // namespace zv
