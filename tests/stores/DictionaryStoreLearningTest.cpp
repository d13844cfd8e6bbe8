// The dictionary's learning against the development service over real HTTP, on virtual time:
// the intake, the learning check with retries inside the budget, applying accepted corrections
// (retargeting, holding, eviction), undo, a reset during a request, and the "autodict_" lines.

#include "DictionaryStoreFixture.h"
#include "support/DictionaryStoreProbe.h"

namespace zv {

namespace detail_DictionaryStoreLearningTest {

DictionaryLearningCandidate candidate(const char* id, const char* from, const char* to) {
    return {QString::fromLatin1(id), QString::fromUtf8(from), QString::fromUtf8(to), std::nullopt, false};
}

struct Fixture : test::DictionaryStoreFixture {
    test::DictionaryDiagFile diag;

    void SetUp() override {
        signIn();
        makeStore();
    }
    int posts() { return int(requests("POST", QStringLiteral("learn")).size()); }
    void waitForPosts(int n) {
        ASSERT_TRUE(test::scheduler().pumpUntil([this, n] { return posts() >= n; }));
    }
    void submit(const char* before, const char* after, const QList<DictionaryLearningCandidate>& candidates,
                const char* dictation = "D1") {
        store->submitCorrections(QString::fromUtf8(before), QString::fromUtf8(after), QStringLiteral("DE"),
                                 candidates, QString::fromLatin1(dictation));
    }
    QStringList pairsOf(const char* word) {
        QStringList out;
        for (const DictionaryCorrection& c : store->correctionsOfWord(QString::fromUtf8(word)))
            out << c.from + QStringLiteral("→") + c.to;
        return out;
    }
    static QByteArray learnError(const char* code) {
        return QByteArray(R"({"success":false,"error":")") + code + "\"}";
    }
};

using DictionaryLearningTest = Fixture;

TEST_F(DictionaryLearningTest, AcceptedCorrectionIsLearntPushedAndUndone) {
    submit("ich habe das gemacht", "ich habe dass gemacht", {candidate("c1", "das", "dass")});
    EXPECT_EQ(diag.lines(QStringLiteral("autodict_queued")),
              QStringList{QStringLiteral("autodict_queued candidates=1")});
    idle();
    EXPECT_EQ(pairsOf("dass"), QStringList{QStringLiteral("das→dass")});
    EXPECT_EQ(store->words()[0].source, DictionaryWordSource::Auto);
    ASSERT_EQ(learned.size(), 1);
    EXPECT_EQ(learned[0].words, QStringList{QStringLiteral("dass")});
    EXPECT_EQ(diag.lines(QStringLiteral("autodict_classified")),
              QStringList{QStringLiteral("autodict_classified accepted=1 checked=1 proposed=1 screened=0")});
    const QJsonObject sent =
        QJsonDocument::fromJson(requests("POST", QStringLiteral("learn")).back().body).object();
    EXPECT_EQ(sent.value(QStringLiteral("language")), QStringLiteral("de"));
    EXPECT_EQ(sent.value(QStringLiteral("candidates")).toArray()[0].toObject().keys(),
              (QStringList{QStringLiteral("from"), QStringLiteral("id"), QStringLiteral("to")}));
    const QJsonArray stored =
        book().document(QStringLiteral("tok-A")).value(QStringLiteral("dictionary")).toArray();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toObject().value(QStringLiteral("corrections")).toArray().size(), 1);
    EXPECT_FALSE(test::DictionaryStoreProbe::hasLearningTask(*store));

    // The same observation again is not sent again.
    submit("ich habe das gemacht", "ich habe dass gemacht", {candidate("c1", "das", "dass")});
    idle();
    EXPECT_EQ(posts(), 1);

    store->undoLearnedBatch(learned[0].id);
    EXPECT_TRUE(store->words().isEmpty());
    EXPECT_EQ(test::DictionaryStoreProbe::unlearnedForms(*store).count(
                  correctionKey(QStringLiteral("das"), QStringLiteral("dass"), QStringLiteral("de"))),
              1u);
    idle();
    // Confirmed by the service, the taken-back form is no longer needed.
    EXPECT_TRUE(test::DictionaryStoreProbe::unlearnedForms(*store).empty());
    EXPECT_TRUE(
        book().document(QStringLiteral("tok-A")).value(QStringLiteral("dictionary")).toArray().isEmpty());
    const int putsAfterUndo = puts();
    store->undoLearnedBatch(learned[0].id);
    idle();
    EXPECT_EQ(puts(), putsAfterUndo);
}

TEST_F(DictionaryLearningTest, ReversingALearntPairUnlearnsIt) {
    submit("ich habe das gemacht", "ich habe dass gemacht", {candidate("c1", "das", "dass")});
    idle();
    ASSERT_EQ(pairsOf("dass"), QStringList{QStringLiteral("das→dass")});
    QList<DictionaryCorrection> unlearned;
    QObject::connect(store.get(), &DictionaryStore::unlearned,
                     [&unlearned](const QList<DictionaryCorrection>& pairs) { unlearned += pairs; });
    submit("ich weiß dass er kommt", "ich weiß das er kommt", {candidate("r1", "dass", "das")}, "D2");
    idle();
    EXPECT_TRUE(store->words().isEmpty());
    EXPECT_EQ(unlearned, (QList<DictionaryCorrection>{
                             {QStringLiteral("das"), QStringLiteral("dass"), QStringLiteral("de")}}));
    EXPECT_EQ(diag.lines(QStringLiteral("autodict_unlearned")),
              QStringList{QStringLiteral("autodict_unlearned pairs=1")});
    EXPECT_EQ(posts(), 1);
}

TEST_F(DictionaryLearningTest, BusyServiceIsRetriedInsideTheBudget) {
    for (int i = 0; i < 3; ++i)
        server.queue("dictionary/learn", test::HttpReply::json(503, learnError("learning_busy")));
    submit("das Wort", "dass Wort", {candidate("c1", "das", "dass")});
    for (int attempt = 1; attempt <= 3; ++attempt) {
        waitForPosts(attempt);
        ASSERT_TRUE(test::scheduler().pumpUntil(
            [this] { return test::scheduler().pendingTimers(TimeBase::Continuous) > 0; }));
        EXPECT_TRUE(learned.isEmpty());
        test::scheduler().advance(std::chrono::seconds(5));
    }
    idle();
    EXPECT_EQ(posts(), 4);
    EXPECT_EQ(learned.size(), 1);
    EXPECT_EQ(store->learningError(), std::nullopt);

    // A job already 100 s old is not retried: 100 + 5 + 20 s would leave the budget.
    server.queue("dictionary/learn", test::HttpReply::json(503, learnError("learning_busy")));
    submit("die Farbe", "die Färbe", {candidate("c2", "Farbe", "Färbe")}, "D2");
    clockOffset = std::chrono::seconds(100);
    idle();
    EXPECT_EQ(posts(), 5);
    EXPECT_EQ(store->learningError(),
              QStringLiteral("Einige Korrekturen konnten nicht automatisch gelernt werden."));
    EXPECT_EQ(learned.size(), 1);

    // Unavailable learning is dropped quietly and clears the message.
    server.queue("dictionary/learn", test::HttpReply::json(200, learnError("learning_unavailable")));
    submit("ein Haus", "ein Hauß", {candidate("c3", "Haus", "Hauß")}, "D3");
    idle();
    EXPECT_EQ(posts(), 6);
    EXPECT_EQ(store->learningError(), std::nullopt);
}

TEST_F(DictionaryLearningTest, AReplyNamingAnUnsentIdIsRefusedWhole) {
    server.queue("dictionary/learn",
                 test::HttpReply::json(200, R"({"success":true,"accepted_ids":["c1","zz"]})"));
    submit("das Wort", "dass Wort", {candidate("c1", "das", "dass")});
    idle();
    EXPECT_TRUE(store->words().isEmpty());
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(store->learningError(),
              QStringLiteral("Einige Korrekturen konnten nicht automatisch gelernt werden."));
    EXPECT_EQ(diag.lines(QStringLiteral("autodict_classified")), QStringList{});
}

TEST_F(DictionaryLearningTest, AResetDuringTheRequestLearnsNothing) {
    server.queue("dictionary/learn",
                 test::HttpReply::heldUntilReleased(200, R"({"success":true,"accepted_ids":["c1"]})",
                                                    QStringLiteral("learn")));
    submit("das Wort", "dass Wort", {candidate("c1", "das", "dass")});
    waitForPosts(1);
    store->resetLearning();
    EXPECT_FALSE(test::DictionaryStoreProbe::hasLearningTask(*store));
    server.release(QStringLiteral("learn"));
    idle();
    EXPECT_TRUE(store->words().isEmpty());
    EXPECT_TRUE(learned.isEmpty());

    // A new intake starts a new task that learns.
    submit("das Wort", "dass Wort", {candidate("c1", "das", "dass")}, "D2");
    idle();
    EXPECT_EQ(pairsOf("dass"), QStringList{QStringLiteral("das→dass")});
    EXPECT_EQ(learned.size(), 1);
}

TEST_F(DictionaryLearningTest, CorrectingAnAppliedPairRetargetsIt) {
    submit("Herr mayer kam", "Herr Meyer kam", {candidate("c1", "mayer", "Meyer")});
    idle();
    ASSERT_EQ(pairsOf("Meyer"), QStringList{QStringLiteral("mayer→Meyer")});

    // A later dictation applied the pair; the user corrects its target before the history has
    // recorded that dictation: the check accepts, the correction is held, and the recording
    // releases it as a retarget.
    submit("Herr Meyer ging", "Herr Meier ging", {candidate("c2", "Meyer", "Meier")}, "D2");
    idle();
    EXPECT_EQ(diag.lines(QStringLiteral("autodict_held")),
              QStringList{QStringLiteral("autodict_held held=1")});
    EXPECT_EQ(learned.size(), 1);
    store->noteRecordedDictation(QStringLiteral("Herr mayer ging"), QStringLiteral("Herr Meyer ging"),
                                 QStringLiteral("D2"));
    idle();
    EXPECT_TRUE(pairsOf("Meyer").isEmpty());
    EXPECT_EQ(pairsOf("Meier"), QStringList{QStringLiteral("mayer→Meier")});
    ASSERT_EQ(learned.size(), 2);
    EXPECT_EQ(learned[1].words, QStringList{QStringLiteral("Meier")});
    EXPECT_EQ(diag.lines(QStringLiteral("autodict_retargeted")),
              QStringList{QStringLiteral("autodict_retargeted pairs=1")});
    EXPECT_EQ(diag.lines(QStringLiteral("autodict_pairs_used")),
              QStringList{QStringLiteral("autodict_pairs_used pairs=1")});

    // Its undo puts the entries back as they were.
    store->undoLearnedBatch(learned[1].id);
    idle();
    EXPECT_EQ(pairsOf("Meyer"), QStringList{QStringLiteral("mayer→Meyer")});
    EXPECT_TRUE(pairsOf("Meier").isEmpty());
}

// Candidate ids are unique only within a sample: releasing one dictation's held correction leaves
// another dictation's, of the same id, waiting for its own recording.
TEST_F(DictionaryLearningTest, AHeldCorrectionIsReleasedWithItsOwnDictationOnly) {
    submit("Herr mayer kam", "Herr Meyer kam", {candidate("c1", "mayer", "Meyer")});
    idle();
    submit("Herr Meyer ging", "Herr Meier ging", {candidate("c2", "Meyer", "Meier")}, "D2");
    submit("Frau Meyer kam", "Frau Meier kam", {candidate("c2", "Meyer", "Meier")}, "D3");
    idle();
    ASSERT_EQ(test::DictionaryStoreProbe::heldCorrections(*store).size(), 2);
    store->noteRecordedDictation(QStringLiteral("Herr mayer ging"), QStringLiteral("Herr Meyer ging"),
                                 QStringLiteral("D2"));
    idle();
    EXPECT_EQ(pairsOf("Meier"), QStringList{QStringLiteral("mayer→Meier")});
    ASSERT_EQ(test::DictionaryStoreProbe::heldCorrections(*store).size(), 1);
    EXPECT_EQ(test::DictionaryStoreProbe::heldCorrections(*store)[0].dictationID, QStringLiteral("D3"));
}

TEST_F(DictionaryLearningTest, LearningAtTheLimitEvictsTheOldestPair) {
    QJsonArray many;
    for (int i = 0; i < 400; ++i) {
        const QString word = QStringLiteral("Wort%1").arg(i, 3, 10, QLatin1Char('0'));
        many.append(
            serverWord(word, QStringLiteral("auto"), QJsonArray{pairJson(QStringLiteral("w") + word, word)}));
    }
    book().change(QStringLiteral("tok-A"), {{QStringLiteral("dictionary"), many}});
    store->requestSync();
    idle();
    ASSERT_EQ(store->words().size(), 400);
    submit("das Wort", "dass Wort", {candidate("c1", "das", "dass")});
    idle();
    EXPECT_EQ(pairsOf("dass"), QStringList{QStringLiteral("das→dass")});
    EXPECT_EQ(store->words().size(), 400);
    EXPECT_TRUE(pairsOf("Wort000").isEmpty());
    EXPECT_EQ(diag.lines(QStringLiteral("autodict_evicted")),
              QStringList{QStringLiteral("autodict_evicted pairs=1")});
    // The service took the list with the eviction; nothing waits any more.
    EXPECT_EQ(book().document(QStringLiteral("tok-A")).value(QStringLiteral("dictionary")).toArray().size(),
              400);
    EXPECT_TRUE(test::DictionaryStoreProbe::pendingEvictions(*store).isEmpty());
}

TEST_F(DictionaryLearningTest, IntakeLimits) {
    const QString longText(4001, u'a');
    struct Case {
        const char* name;
        QString before, after, language, dictation;
    };
    const Case cases[] = {
        {"equal texts", QStringLiteral("das"), QStringLiteral("das"), QStringLiteral("de"),
         QStringLiteral("D")},
        {"no dictation", QStringLiteral("das"), QStringLiteral("dass"), QStringLiteral("de"), QString()},
        {"4001 scalars", longText, QStringLiteral("dass"), QStringLiteral("de"), QStringLiteral("D")},
        {"no language", QStringLiteral("das"), QStringLiteral("dass"), QString(), QStringLiteral("D")},
        {"21-scalar language", QStringLiteral("das"), QStringLiteral("dass"), QString(21, u'x'),
         QStringLiteral("D")},
    };
    for (const Case& c : cases) {
        store->submitCorrections(c.before, c.after, c.language, {candidate("c1", "das", "dass")},
                                 c.dictation);
        EXPECT_TRUE(test::DictionaryStoreProbe::learningQueue(*store).isEmpty()) << c.name;
    }
    learning = false;
    submit("das", "dass", {candidate("c1", "das", "dass")});
    EXPECT_TRUE(test::DictionaryStoreProbe::learningQueue(*store).isEmpty());
    EXPECT_TRUE(diag.lines(QStringLiteral("autodict_queued")).isEmpty());
}

} // namespace detail_DictionaryStoreLearningTest

} // namespace zv
