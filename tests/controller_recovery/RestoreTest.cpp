#include "controller_recovery/RecoveryFixture.h"
#include "support/LogCapture.h"

namespace zv {

namespace detail_RestoreTest {

using namespace std::chrono_literals;

// The transcriptions the controller asks for, answered by the test.
struct Transcriptions {
    std::vector<std::function<void(RescueOutcome)>> pending;
    void install(test::RecoveryFixture& f) {
        f.fakes.restore.on.transcribe = [this](DictationPipeline::KeptTranscription job,
                                               std::function<void(RescueOutcome)> done) {
            EXPECT_FALSE(job.audio.isEmpty());
            EXPECT_EQ(job.token, test::RecoveryFixture::kToken);
            pending.push_back(std::move(done));
        };
    }
    void answer(RescueOutcome outcome) {
        ASSERT_FALSE(pending.empty());
        auto done = pending.front();
        pending.erase(pending.begin());
        done(std::move(outcome));
        test::scheduler().settle();
    }
};

// Pending recordings with a proof, and a fixed delay before each automatic attempt.
void prove(test::RecoveryFixture& f, std::vector<QString> pending) {
    f.recoveryState().autoRecovery.pending = std::move(pending);
    f.recoveryState().autoRecovery.proven = true;
    f.fakes.restore.on.autoRecoveryStartDelay = [] { return Duration(5s); };
}

bool diagLine(const char* fields) {
    test::scheduler().settle();
    return test::LogCapture::instance().containsAnywhere(QStringLiteral("dictation.recovery_auto ") +
                                                         QString::fromLatin1(fields));
}

RescueOutcome text(const char* value) {
    return RescueTranscribeResult{QString::fromUtf8(value), false};
}
RescueOutcome failure(RescueError error) {
    return std::unexpected(RescueFailure(error));
}

// One kept recording, listed by the crash recovery and handed to its restore.
QString restoreOneCapture(test::RecoveryFixture& f) {
    const QString url = f.capture();
    f.recovery().startCrashRecovery();
    test::scheduler().settle();
    EXPECT_TRUE(f.recovery().restoreRecording(f.id(url)));
    return url;
}

} // namespace detail_RestoreTest

// A restored recording becomes a history entry with its text and audio; its settled item leaves
// the list. The row keeps the text as received (its markers unreplaced) as its anchored raw text
// and the restore's correlation id as its source dictation, which a re-refinement sends on.
TEST(Restore, ARestoredRecordingBecomesTextAndAHistoryEntry) {
    using namespace detail_RestoreTest;
    test::RecoveryFixture f;
    Transcriptions t;
    t.install(f);
    const QString url = restoreOneCapture(f);
    EXPECT_FALSE(f.recovery().restoreRecording(f.id(url)));
    test::scheduler().settle();
    ASSERT_EQ(t.pending.size(), 1u);
    t.answer(text("Gerettet[[ZV-ZODI-COMMA-0001]] endlich"));

    EXPECT_FALSE(f.item(url));
    ASSERT_EQ(f.history->recent().size(), 1u);
    const DictationRecord& entry = f.history->recent()[0]->record();
    EXPECT_EQ(entry.id, f.id(url));
    EXPECT_EQ(entry.finalText, QStringLiteral("Gerettet, endlich"));
    EXPECT_EQ(entry.rawText, QStringLiteral("Gerettet, endlich"));
    EXPECT_TRUE(QFile::exists(f.keptCopy(url)));
    EXPECT_FALSE(QFile::exists(url));
    EXPECT_FALSE(f.recovery().restoreRecording(f.id(url)));

    HistoryDatabase* db = f.history->database();
    ASSERT_TRUE(db);
    const auto read = db->queue()->sync([&] {
        return std::tuple(db->anchoredRawText(entry.id), db->sourceDictationID(entry.id),
                          db->comparisonStages(entry.id));
    });
    ASSERT_TRUE(read);
    const auto& [anchored, source, stages] = *read;
    EXPECT_EQ(anchored, std::optional(QStringLiteral("Gerettet[[ZV-ZODI-COMMA-0001]] endlich")));
    ASSERT_TRUE(source);
    EXPECT_FALSE(QUuid::fromString(*source).isNull()) << source->toStdString();
    EXPECT_NE(*source, entry.id) << "the restore's own correlation id, not the dictation's";
    ASSERT_TRUE(stages);
    EXPECT_FALSE(stages->engineRaw) << "a restore has no engine text of its own";
}

// A restore hears the user's dictionary as a dictation does: its words and the spoken side of its
// enabled replacements are terms of the job, the enabled replacements are applied.
TEST(Restore, TheTranscriptionKnowsTheUsersWordsAndReplacements) {
    using namespace detail_RestoreTest;
    test::RecoveryFixture f;
    f.fakes.frontApp.on.dictationInputs = [] {
        DictationConfig::Inputs inputs;
        inputs.manualWords = {QStringLiteral("Zelvan")};
        inputs.replacementRules = {{QStringLiteral("zelfan"), QStringLiteral("Zelvan"), true},
                                   {QStringLiteral("aus"), QStringLiteral("ein"), false}};
        inputs.textModuleNames = QStringList{QStringLiteral("Briefkopf")};
        return inputs;
    };
    std::optional<RescueSettings> sent;
    f.fakes.restore.on.transcribe = [&sent](DictationPipeline::KeptTranscription job,
                                            std::function<void(RescueOutcome)>) { sent = job.settings; };
    restoreOneCapture(f);
    test::scheduler().settle();
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->terms.contains(QStringLiteral("Zelvan")));
    EXPECT_TRUE(sent->terms.contains(QStringLiteral("zelfan")));
    EXPECT_FALSE(sent->terms.contains(QStringLiteral("aus")));
    EXPECT_FALSE(sent->terms.contains(QStringLiteral("Briefkopf"))) << "no module command in a restore";
    EXPECT_EQ(sent->wordReplacements,
              (QList<Replacement>{{QStringLiteral("zelfan"), QStringLiteral("Zelvan")}}));
}

// What a failed transcription leaves on the item.
TEST(Restore, FailedTranscriptions) {
    using namespace detail_RestoreTest;
    struct Case {
        RescueError error;
        std::optional<QString> shown;
        bool signedOut;
    };
    const Case cases[] = {
        {RescueError::of(RescueError::Kind::NoText), QStringLiteral("Kein Text erkannt."), false},
        {RescueError::transport(503),
         QStringLiteral("Text konnte nicht erkannt werden. Die Aufnahme bleibt verfügbar."), false},
        {RescueError::of(RescueError::Kind::Unauthorized), std::nullopt, true},
    };
    for (const Case& c : cases) {
        test::RecoveryFixture f;
        Transcriptions t;
        t.install(f);
        const QString url = restoreOneCapture(f);
        test::scheduler().settle();
        t.answer(failure(c.error));
        if (c.signedOut) {
            EXPECT_FALSE(f.session->session());
            continue;
        }
        const auto* item = f.item(url);
        ASSERT_TRUE(item);
        EXPECT_FALSE(item->working);
        EXPECT_FALSE(item->completed);
        EXPECT_EQ(item->error, c.shown);
        EXPECT_TRUE(f.history->recent().empty());
    }
}

// Refused starts change nothing, except that another account's recording leaves the list; an
// entry that is already in the history only gets the recording as its audio.
TEST(Restore, StartChecks) {
    using namespace detail_RestoreTest;
    test::RecoveryFixture f;
    Transcriptions t;
    t.install(f);
    const QString own = f.capture();
    const QString saved = f.capture();
    const QString untagged = f.capture(std::nullopt);
    f.recovery().startCrashRecovery();
    test::scheduler().settle();
    f.putInHistory(saved);
    QStringList dismissed;
    f.fakes.notices.on.dismissNotice = [&](const QUuid& id) {
        dismissed << id.toString(QUuid::WithoutBraces).toUpper();
    };

    test::network(f.controller) = false;
    EXPECT_FALSE(f.recovery().restoreRecording(f.id(own)));
    test::network(f.controller).reset();
    EXPECT_FALSE(f.recovery().restoreRecording(QStringLiteral("unbekannt")));

    ASSERT_TRUE(f.recovery().restoreRecording(f.id(saved)));
    test::scheduler().settle();
    EXPECT_TRUE(t.pending.empty());
    EXPECT_FALSE(f.item(saved));
    EXPECT_FALSE(QFile::exists(saved));
    EXPECT_TRUE(QFile::exists(f.keptCopy(saved)));

    // Signed in as someone else, the own-tagged recording is another account's now.
    f.signIn(QStringLiteral("tok-9"), 9);
    test::scheduler().settle();
    f.history->recovery().add(*f.history->audioStore().recoveryCandidate(own), f.id(own), {}, false);
    EXPECT_FALSE(f.recovery().restoreRecording(f.id(own)));
    EXPECT_FALSE(f.item(own));
    EXPECT_EQ(dismissed, QStringList{f.id(own)});
    // An untagged one is restored by hand for whoever is signed in.
    f.history->recovery().add(*f.history->audioStore().recoveryCandidate(untagged), f.id(untagged), {},
                              false);
    EXPECT_TRUE(f.recovery().restoreRecording(f.id(untagged)));
}

// Signing out while the transcription runs: the answer changes nothing.
TEST(Restore, AnAnswerAfterSignOutIsDropped) {
    using namespace detail_RestoreTest;
    test::RecoveryFixture f;
    Transcriptions t;
    t.install(f);
    const QString url = restoreOneCapture(f);
    test::scheduler().settle();
    f.session->signOut();
    test::scheduler().settle();
    t.answer(text("Zu spät"));
    EXPECT_TRUE(f.history->recent().empty());
    EXPECT_TRUE(f.listedIDs().isEmpty());
}

// With a proof, pending recordings are restored one at a time, the oldest first, each after its
// own delay; a failed server attempt waits for the connection and ends the proof.
TEST(AutomaticRecovery, OldestFirstOneAtATime) {
    using namespace detail_RestoreTest;
    test::RecoveryFixture f;
    Transcriptions t;
    t.install(f);
    const QString older = f.capture();
    const QString newer = f.capture();
    const QString third = f.capture();
    f.recovery().startCrashRecovery();
    test::scheduler().settle();
    ASSERT_LT(f.item(older)->candidate.createdAt, f.item(newer)->candidate.createdAt);

    prove(f, {third, newer, older});
    f.recovery().scheduleAutoRecovery();
    test::scheduler().advance(4s);
    EXPECT_TRUE(t.pending.empty());
    test::scheduler().advance(1s);
    test::scheduler().settle();
    ASSERT_EQ(t.pending.size(), 1u);
    EXPECT_TRUE(f.item(older)->working);
    EXPECT_EQ(f.recoveryState().autoRecoveryAttempt, older);
    EXPECT_EQ(f.recoveryState().autoRecovery.pending, (std::vector<QString>{third, newer}));
    EXPECT_TRUE(diagLine("step=start waiting=2"));

    f.recovery().scheduleAutoRecovery();
    test::scheduler().advance(30s);
    test::scheduler().settle();
    EXPECT_EQ(t.pending.size(), 1u);

    t.answer(text("Erster"));
    EXPECT_FALSE(f.item(older));
    EXPECT_EQ(f.history->recent().size(), 1u);
    EXPECT_TRUE(diagLine("step=ok waiting=2"));
    EXPECT_FALSE(f.recoveryState().autoRecoveryAttempt);
    test::scheduler().advance(5s);
    test::scheduler().settle();
    ASSERT_EQ(t.pending.size(), 1u);
    EXPECT_TRUE(f.item(newer)->working);

    t.answer(failure(RescueError::transport(503)));
    EXPECT_TRUE(f.item(newer)->awaitingConnection);
    EXPECT_FALSE(f.item(newer)->error);
    EXPECT_FALSE(f.recoveryState().autoRecovery.proven);
    EXPECT_EQ(f.recoveryState().autoRecovery.pending, (std::vector<QString>{third, newer}));
    EXPECT_TRUE(diagLine("step=failed waiting=2"));
    test::scheduler().advance(60s);
    test::scheduler().settle();
    EXPECT_TRUE(t.pending.empty());
}

// A busy recording holds every attempt back; a completed one is dropped; an untagged one waits
// for the user's own hand.
TEST(AutomaticRecovery, AvailabilityOfPendingRecordings) {
    using namespace detail_RestoreTest;
    test::RecoveryFixture f;
    Transcriptions t;
    t.install(f);
    const QString busy = f.capture();
    const QString ready = f.capture();
    const QString done = f.capture();
    const QString untagged = f.capture(std::nullopt);
    f.recovery().startCrashRecovery();
    test::scheduler().settle();
    f.history->recovery().markWorking(f.id(busy));
    f.history->recovery().markCompleted(f.id(done), QStringLiteral("fertig"));

    prove(f, {busy, ready, done, untagged, QStringLiteral("/weg.m4a")});
    f.recovery().runAutoRecovery();
    EXPECT_FALSE(f.recoveryState().autoRecoveryAttempt);
    EXPECT_EQ(f.recoveryState().autoRecovery.pending, (std::vector<QString>{busy, ready}));

    f.history->recovery().clearWorking(f.id(busy));
    test::scheduler().advance(5s);
    test::scheduler().settle();
    EXPECT_TRUE(f.recoveryState().autoRecoveryAttempt);
    EXPECT_EQ(t.pending.size(), 1u);
}

// Rescued text is listed for the session that produced it, as a completed item, also when the
// recording is gone; an item already listed becomes completed with the text.
TEST(RescuedText, IsListedOnlyForItsSessionAndGeneration) {
    test::RecoveryFixture f;
    const QString generation = f.history->recovery().generation();
    const QString token = test::RecoveryFixture::kToken;
    const QString kept = f.capture();
    const QString gone = f.capture();
    const QString listed = f.capture();
    const QString otherSession = f.capture();
    const QString stale = f.capture();
    QFile::remove(gone);
    f.history->recovery().add(*f.history->audioStore().recoveryCandidate(listed), f.id(listed),
                              QStringLiteral("Anfang"), false);

    f.recovery().listRescuedText(kept, QStringLiteral("Eins"), token, generation);
    f.recovery().listRescuedText(gone, QStringLiteral("Zwei"), token, generation);
    f.recovery().listRescuedText(listed, QStringLiteral("Drei"), token, generation);
    f.recovery().listRescuedText(otherSession, QStringLiteral("Vier"), QStringLiteral("tok-alt"), generation);
    f.recovery().listRescuedText(otherSession, QStringLiteral("Vier"), std::nullopt, generation);
    f.recovery().listRescuedText(stale, QStringLiteral("Fünf"), token, QStringLiteral("alt"));
    test::scheduler().settle();

    EXPECT_EQ(f.listedIDs().size(), 3);
    EXPECT_TRUE(f.item(kept)->completed);
    EXPECT_EQ(f.item(kept)->audioURL, kept);
    const auto* missing = f.item(gone);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->text, QStringLiteral("Zwei"));
    EXPECT_FALSE(missing->audioURL);
    EXPECT_EQ(missing->candidate.byteSize, 0);
    EXPECT_EQ(missing->candidate.estimatedSeconds, 0.0);
    EXPECT_EQ(missing->candidate.createdAt, Scheduler::current().clock().wall());
    EXPECT_TRUE(f.item(listed)->completed);
    EXPECT_EQ(f.item(listed)->text, QStringLiteral("Drei"));
}

} // namespace zv
