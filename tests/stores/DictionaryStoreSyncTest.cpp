// The dictionary store against the development service's dictionary route over real HTTP: pulls,
// pushes with the expected revision, coalescing, stale answers, refusals of learning data, the
// learning-schema gate, 401 and answers orphaned by a session change.

#include "DictionaryStoreFixture.h"
#include "support/DictionaryStoreProbe.h"

namespace zv {

namespace detail_DictionaryStoreSyncTest {

struct Fixture : test::DictionaryStoreFixture {
    QByteArray staleBytes(const QString& token = QStringLiteral("tok-A")) {
        QJsonObject doc = book().document(token);
        doc.insert(QStringLiteral("success"), false);
        doc.insert(QStringLiteral("error"), QStringLiteral("dictionary_stale"));
        return QJsonDocument(doc).toJson(QJsonDocument::Compact);
    }
    // The saved lists are the lists in memory, byte for byte, however much of an earlier save
    // was reused for them.
    void expectSavedAsInMemory() {
        EXPECT_EQ(defaults->dataValue(DictionaryStore::kWordsKey), encodeDictionaryWords(store->words()));
        EXPECT_EQ(defaults->dataValue(DictionaryStore::kBaseWordsKey),
                  encodeDictionaryWords(test::DictionaryStoreProbe::baseWords(*store)));
    }
    void waitForPuts(int n) {
        ASSERT_TRUE(test::scheduler().pumpUntil([this, n] { return puts() >= n; }));
    }
    QStringList methods() {
        QStringList out;
        for (const auto& r : server.service().requestsFor(QStringLiteral("dictionary")))
            out << QString::fromLatin1(r.method);
        return out;
    }
};

using DictionarySyncTest = Fixture;

TEST_F(DictionarySyncTest, PullThenPushWithTheExpectedRevision) {
    book().change(
        QStringLiteral("tok-A"),
        {{QStringLiteral("dictionary"), QJsonArray{serverWord(QStringLiteral("Kubernetes"))}},
         {QStringLiteral("word_replacements"),
          QJsonArray{serverRule(QStringLiteral("mfg"), QStringLiteral("Mit freundlichen Grüßen"))}}});
    signIn();
    makeStore();
    EXPECT_EQ(words(), QStringList{QStringLiteral("Kubernetes")});
    ASSERT_EQ(store->replacements().size(), 1);
    const QUuid ruleID = store->replacements()[0].id;
    EXPECT_EQ(store->addWord(QStringLiteral("Pankreas")), DictionaryStore::EntryOutcome::added);
    idle();
    EXPECT_EQ(puts(), 1);
    const QJsonObject put = lastPut();
    EXPECT_EQ(put.value(QStringLiteral("expected_revision")), QStringLiteral("2"));
    EXPECT_EQ(put.value(QStringLiteral("learning_schema")), 1);
    EXPECT_EQ(serverWords(put), (QStringList{QStringLiteral("Kubernetes"), QStringLiteral("Pankreas")}));
    EXPECT_EQ(test::DictionaryStoreProbe::serverRevision(*store), QStringLiteral("3"));
    EXPECT_EQ(test::DictionaryStoreProbe::baseWords(*store), store->words());
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), false);
    // A pull of the same rules keeps their ids.
    store->requestSync();
    idle();
    EXPECT_EQ(store->replacements()[0].id, ruleID);
}

// A pulled state older than the revision a push was just answered with predates the pushed word:
// it must not take it away as deleted elsewhere. A state at or past that revision is adopted.
TEST_F(DictionarySyncTest, APullOlderThanTheAcknowledgedPushKeepsThePushedWords) {
    book().change(QStringLiteral("tok-A"),
                  {{QStringLiteral("dictionary"), QJsonArray{serverWord(QStringLiteral("Kubernetes"))}}});
    signIn();
    makeStore();
    QJsonObject older = book().document(QStringLiteral("tok-A"));
    older.insert(QStringLiteral("success"), true);
    ASSERT_EQ(older.value(QStringLiteral("revision")), QStringLiteral("2"));
    server.queue("dictionary", test::HttpReply::json(200, R"({"success":true,"revision":"999"})"));
    store->addWord(QStringLiteral("Zelvan"));
    idle();
    ASSERT_EQ(test::DictionaryStoreProbe::serverRevision(*store), QStringLiteral("999"));

    server.queue("dictionary",
                 test::HttpReply::json(200, QJsonDocument(older).toJson(QJsonDocument::Compact)));
    store->requestSync();
    idle();
    EXPECT_EQ(words(), (QStringList{QStringLiteral("Kubernetes"), QStringLiteral("Zelvan")}));
    EXPECT_EQ(test::DictionaryStoreProbe::serverRevision(*store), QStringLiteral("999"));
    EXPECT_TRUE(QString::fromUtf8(defaults->dataValue(DictionaryStore::kWordsKey).value_or(QByteArray()))
                    .contains(u"Zelvan"));
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("Revision 2 älter als die bestätigte 999")));

    // A state at that revision is the service's word: it is adopted as it is.
    older.insert(QStringLiteral("revision"), QStringLiteral("999"));
    server.queue("dictionary",
                 test::HttpReply::json(200, QJsonDocument(older).toJson(QJsonDocument::Compact)));
    store->requestSync();
    idle();
    EXPECT_EQ(words(), QStringList{QStringLiteral("Kubernetes")});
}

TEST_F(DictionarySyncTest, EditsDuringAPutBecomeOneFurtherPut) {
    signIn();
    makeStore();
    server.queue("dictionary", test::HttpReply::heldUntilReleased(200, R"({"success":true,"revision":"1"})",
                                                                  QStringLiteral("put")));
    store->addWord(QStringLiteral("Eins"));
    waitForPuts(1);
    store->addWord(QStringLiteral("Zwei"));
    store->addReplacement(QStringLiteral("lg"), QStringLiteral("Liebe Grüße"));
    EXPECT_TRUE(test::DictionaryStoreProbe::pendingSync(*store));
    server.release(QStringLiteral("put"));
    idle();
    EXPECT_EQ(puts(), 2);
    EXPECT_EQ(lastPut().value(QStringLiteral("expected_revision")), QStringLiteral("1"));
    EXPECT_EQ(serverWords(book().document(QStringLiteral("tok-A"))),
              (QStringList{QStringLiteral("Eins"), QStringLiteral("Zwei")}));
    EXPECT_EQ(
        book().document(QStringLiteral("tok-A")).value(QStringLiteral("word_replacements")).toArray().size(),
        1);
    EXPECT_FALSE(test::DictionaryStoreProbe::isSyncing(*store));
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), false);
}

TEST_F(DictionarySyncTest, StaleAnswersAreRebasedAtMostTwice) {
    signIn();
    makeStore();
    // Another device adds a word and a rule after this one pulled.
    book().change(QStringLiteral("tok-A"),
                  {{QStringLiteral("dictionary"), QJsonArray{serverWord(QStringLiteral("Fremd"))}},
                   {QStringLiteral("word_replacements"),
                    QJsonArray{serverRule(QStringLiteral("mfg"), QStringLiteral("MfG"))}}});
    store->addWord(QStringLiteral("Eigen"));
    store->addReplacement(QStringLiteral("lg"), QStringLiteral("Liebe Grüße"));
    idle();
    EXPECT_EQ(methods(), (QStringList{QStringLiteral("GET"), QStringLiteral("PUT"), QStringLiteral("PUT")}));
    EXPECT_EQ(lastPut().value(QStringLiteral("expected_revision")), QStringLiteral("2"));
    EXPECT_EQ(serverWords(book().document(QStringLiteral("tok-A"))),
              (QStringList{QStringLiteral("Eigen"), QStringLiteral("Fremd")}));
    EXPECT_EQ(store->replacements().size(), 2);
    EXPECT_TRUE(test::logs().contains(
        QStringLiteral("Dictionary"),
        QStringLiteral("fremden Stand nachgeführt (+1/−0 Wörter, 0 Regeln geändert, 0 gelöscht)")));
    expectSavedAsInMemory();

    // Stale three times in a row: two rebases, then the change waits for the next trigger.
    for (int i = 0; i < 3; ++i)
        server.queue("dictionary", test::HttpReply::json(409, staleBytes()));
    store->addWord(QStringLiteral("Noch"));
    idle();
    EXPECT_EQ(puts(), 5);
    EXPECT_EQ(store->syncError(), DictionaryStore::pendingSyncText());
    EXPECT_TRUE(test::logs().contains(
        QStringLiteral("Dictionary"),
        QStringLiteral("dictionary_stale auch nach Nachführung – Dirty-Stand bleibt liegen.")));
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), true);
    expectSavedAsInMemory();
    store->requestSync();
    idle();
    EXPECT_EQ(puts(), 6);
    expectSavedAsInMemory();
    EXPECT_EQ(store->syncError(), std::nullopt);
    EXPECT_TRUE(serverWords(book().document(QStringLiteral("tok-A"))).contains(QStringLiteral("Noch")));
}

TEST_F(DictionarySyncTest, RuleMergeOnAStaleAnswer) {
    book().change(QStringLiteral("tok-A"),
                  {{QStringLiteral("word_replacements"),
                    QJsonArray{serverRule(QStringLiteral("mfg"), QStringLiteral("MfG")),
                               serverRule(QStringLiteral("vg"), QStringLiteral("Viele Grüße"))}}});
    signIn();
    makeStore();
    ASSERT_EQ(store->replacements().size(), 2);
    // Meanwhile another device changed "mfg" and deleted "vg"; here "mfg" is deleted and "vg" changed.
    book().change(QStringLiteral("tok-A"),
                  {{QStringLiteral("word_replacements"),
                    QJsonArray{serverRule(QStringLiteral("mfg"), QStringLiteral("Mit freundlichen Grüßen")),
                               serverRule(QStringLiteral("lg"), QStringLiteral("LG"))}}});
    const auto rules = store->replacements();
    store->removeReplacement(rules[0].id);
    store->updateReplacement(rules[1].id, QStringLiteral("vg"), QStringLiteral("Viele liebe Grüße"));
    store->addReplacement(QStringLiteral("LG"), QStringLiteral("Lieben Gruß"));
    idle();
    QStringList merged;
    for (const ReplacementRule& r : store->replacements())
        merged << r.original + u'=' + r.replacement;
    EXPECT_EQ(merged, (QStringList{QStringLiteral("lg=LG"), QStringLiteral("vg=Viele liebe Grüße")}));
}

TEST_F(DictionarySyncTest, LearningDataWaitsForTheLearningSchema) {
    book().setLearningSchema(QStringLiteral("tok-A"), 0);
    signIn();
    makeStore();
    EXPECT_FALSE(test::DictionaryStoreProbe::supportsLearningSchema(*store));
    store->unlearnWord(QStringLiteral("Blockiert"));
    idle();
    EXPECT_EQ(puts(), 0);
    EXPECT_EQ(store->syncError(), DictionaryStore::pendingSyncText());
    store->requestSync();
    idle();
    EXPECT_EQ(puts(), 0);

    // Once the service shows learning schema 1, the held change is replayed on it and pushed.
    book().setLearningSchema(QStringLiteral("tok-A"), 1);
    store->requestSync();
    idle();
    EXPECT_EQ(puts(), 1);
    EXPECT_EQ(lastPut().value(QStringLiteral("learning_blocked_words")),
              (QJsonArray{QStringLiteral("blockiert")}));
    EXPECT_TRUE(test::DictionaryStoreProbe::supportsLearningSchema(*store));

    // A service that no longer reports it is refused.
    book().setLearningSchema(QStringLiteral("tok-A"), 0);
    store->requestSync();
    idle();
    EXPECT_EQ(store->syncError(), DictionaryStore::pendingSyncText());
    EXPECT_EQ(store->sortedBlockedWords(), QStringList{QStringLiteral("blockiert")});
}

TEST_F(DictionarySyncTest, UnauthorizedHandsTheTokenToTheSession) {
    signIn();
    makeStore();
    server.queue("dictionary", test::HttpReply::json(401, R"({"success":false})"));
    store->addWord(QStringLiteral("Wort"));
    idle();
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_TRUE(store->words().isEmpty());
    EXPECT_EQ(store->syncError(), std::nullopt);
    // The pending change stays for the same user's next sign-in.
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), true);
}

TEST_F(DictionarySyncTest, AnswersOrphanedBySessionChangeLeaveTheState) {
    signIn();
    makeStore();
    server.queue("dictionary", test::HttpReply::heldUntilReleased(200, R"({"success":true,"revision":"9"})",
                                                                  QStringLiteral("put")));
    store->addWord(QStringLiteral("Wort"));
    waitForPuts(1);
    session->signOut();
    EXPECT_FALSE(test::DictionaryStoreProbe::isSyncing(*store));
    server.release(QStringLiteral("put"));
    ASSERT_TRUE(test::scheduler().pumpUntil([this] { return client.completedCalls() >= 3; }));
    idle();
    EXPECT_EQ(test::DictionaryStoreProbe::serverRevision(*store), std::nullopt);
    EXPECT_TRUE(test::DictionaryStoreProbe::baseWords(*store).isEmpty());
    EXPECT_FALSE(test::DictionaryStoreProbe::isSyncing(*store));

    // A pull that started before an edit is dropped.
    signIn();
    server.queue("dictionary",
                 test::HttpReply::heldUntilReleased(200, documentBytes(), QStringLiteral("get")));
    store->requestSync();
    ASSERT_TRUE(test::scheduler().pumpUntil([this] { return store->isLoading(); }));
    store->addReplacement(QStringLiteral("a"), QStringLiteral("b"));
    server.release(QStringLiteral("get"));
    idle();
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(store->replacements().size(), 1);
}

} // namespace detail_DictionaryStoreSyncTest

} // namespace zv
