// The dictionary store's owner binding and its cache on a real defaults file, across restarts,
// sign-outs, account switches and an account deletion.

#include "DictionaryStoreFixture.h"

#include "foundation/NotificationCenter.h"
#include "stores/AuthEvents.h"
#include "support/DictionaryStoreProbe.h"

#include <functional>

namespace zv {

namespace detail_DictionaryStoreCacheTest {
const QStringList kCacheKeys{DictionaryStore::kWordsKey,         DictionaryStore::kReplacementsKey,
                             DictionaryStore::kOwnerKey,         DictionaryStore::kHydratedKey,
                             DictionaryStore::kBaseWordsKey,     DictionaryStore::kBaseReplacementsKey,
                             DictionaryStore::kRevisionKey,      DictionaryStore::kBlockedKey,
                             DictionaryStore::kBaseBlockedKey,   DictionaryStore::kLearningSchemaKey,
                             DictionaryStore::kLastNeededKey,    DictionaryStore::kPendingEvictionsKey,
                             DictionaryStore::kUnlearnedFormsKey};

using DictionaryCacheTest = test::DictionaryStoreFixture;

TEST_F(DictionaryCacheTest, SignedInUserKeepsTheCacheAcrossARestart) {
    book().change(QStringLiteral("tok-A"),
                  {{QStringLiteral("dictionary"), QJsonArray{serverWord(QStringLiteral("Kubernetes"))}},
                   {QStringLiteral("learning_blocked_words"),
                    QJsonArray{QStringLiteral("zeta"), QStringLiteral("Alpha")}}});
    signIn();
    makeStore();
    EXPECT_EQ(words(), QStringList{QStringLiteral("Kubernetes")});
    EXPECT_EQ(test::DictionaryStoreProbe::hydratedOwner(*store), 7);
    EXPECT_EQ(test::DictionaryStoreProbe::serverRevision(*store), QStringLiteral("2"));
    EXPECT_EQ(defaults->integerValue(DictionaryStore::kOwnerKey), 7);
    EXPECT_EQ(defaults->dataValue(DictionaryStore::kBlockedKey), QByteArray(R"(["alpha","zeta"])"));

    // A new run fills the words from the cache before anything is fetched.
    server.service().setDefault(QStringLiteral("dictionary"), {}, {.stall = true});
    store.reset();
    session.reset();
    defaults->flush();
    defaults = std::make_shared<UserDefaults>(defaultsPath);
    session = test::makeTestSessionStore(keys, *defaults, client);
    makeStore(false);
    store->configure(session.get(), nullptr);
    EXPECT_EQ(words(), QStringList{QStringLiteral("Kubernetes")});
    EXPECT_EQ(test::DictionaryStoreProbe::hydratedOwner(*store), 7);
    EXPECT_TRUE(store->isLoading());
    // A second binding while the session store lives changes nothing.
    store->configure(session.get(), nullptr);
    EXPECT_EQ(words(), QStringList{QStringLiteral("Kubernetes")});
}

TEST_F(DictionaryCacheTest, WhoseCacheASignInFinds) {
    struct Case {
        const char* name;
        std::optional<QVariant> owner;
        bool needsSync;
        bool wiped;
    };
    const Case cases[] = {
        {"another user's cache, even with pending changes", QVariant(qint64(9)), true, true},
        {"no owner and pending changes", std::nullopt, true, true},
        {"no owner and nothing pending", std::nullopt, false, false},
        {"an owner of the wrong kind is no owner", QVariant(QStringLiteral("7")), true, true},
    };
    server.service().setDefault(QStringLiteral("dictionary"), {}, {.status = 500});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        for (const QString& key : defaults->keys())
            if (key.startsWith(QStringLiteral("dictionary.")))
                defaults->remove(key);
        defaults->set(DictionaryStore::kWordsKey, QByteArray(R"(["Fremdwort"])"));
        if (c.owner)
            defaults->set(DictionaryStore::kOwnerKey, *c.owner);
        defaults->setBool(DictionaryStore::kNeedsSyncKey, c.needsSync);
        signIn();
        makeStore();
        EXPECT_EQ(defaults->contains(DictionaryStore::kWordsKey), !c.wiped);
        EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), c.wiped ? false : c.needsSync);
        EXPECT_TRUE(store->words().isEmpty());
        EXPECT_EQ(store->syncError(),
                  QStringLiteral("Das Wörterbuch konnte nicht geladen werden. Bitte versuche es erneut."));
        signOut();
    }
}

TEST_F(DictionaryCacheTest, DamagedCacheAndBase) {
    server.service().setDefault(QStringLiteral("dictionary"), {}, {.stall = true});
    signIn();
    auto seed = [this] {
        for (const QString& key : kCacheKeys)
            defaults->remove(key);
        defaults->setInteger(DictionaryStore::kOwnerKey, 7);
        defaults->setBool(DictionaryStore::kHydratedKey, true);
        defaults->setBool(DictionaryStore::kNeedsSyncKey, true);
        defaults->set(DictionaryStore::kWordsKey, QByteArray(R"(["Kubernetes","Pankreatitis"])"));
        defaults->setString(DictionaryStore::kRevisionKey, QStringLiteral("4"));
        defaults->set(DictionaryStore::kUnlearnedFormsKey,
                      QStringList{QStringLiteral("k"), QStringLiteral("k")});
    };
    seed();
    defaults->set(
        DictionaryStore::kReplacementsKey,
        QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","original":"a","replacement":"b"}])"));
    makeStore(false);
    store->configure(session.get(), nullptr);
    EXPECT_TRUE(
        test::logs().contains(QStringLiteral("Dictionary"),
                              QStringLiteral("Wörterbuch-Cache nicht decodierbar – Dirty-Push gesperrt")));
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), false);
    EXPECT_TRUE(store->words().isEmpty());
    EXPECT_EQ(test::DictionaryStoreProbe::hydratedOwner(*store), std::nullopt);

    // The legacy word form loads as manual words; a damaged base drops the base and the revision.
    seed();
    defaults->set(DictionaryStore::kBaseWordsKey, QByteArray(R"(["Kubernetes"])"));
    store->load(7);
    EXPECT_EQ(words(), (QStringList{QStringLiteral("Kubernetes"), QStringLiteral("Pankreatitis")}));
    EXPECT_EQ(store->words()[0].source, DictionaryWordSource::Manual);
    EXPECT_EQ(store->words()[0].createdAt, store->learningNow());
    EXPECT_TRUE(test::logs().contains(
        QStringLiteral("Dictionary"),
        QStringLiteral("Drei-Wege-Basis nicht decodierbar – nächster PUT ohne Vorbedingung")));
    EXPECT_EQ(test::DictionaryStoreProbe::serverRevision(*store), std::nullopt);
    EXPECT_EQ(test::DictionaryStoreProbe::hydratedOwner(*store), std::nullopt);
    EXPECT_FALSE(defaults->contains(DictionaryStore::kRevisionKey));
    EXPECT_EQ(test::DictionaryStoreProbe::unlearnedForms(*store).size(), 1u);
}

// An entry of the word cache that does not read costs only itself: the word not yet pushed
// stays and is pushed at the next start, the cache as it was read is kept under its own key, and
// the words and rules the service holds stay there, the damaged one included.
struct DamagedWordEntry {
    const char* name;
    // Turns the cached entry of "Kubernetes" into what the damaged cache holds in its place.
    std::function<QJsonArray(const QJsonObject&)> damage;
    bool dropped;
};

void PrintTo(const DamagedWordEntry& entry, std::ostream* out) {
    *out << entry.name;
}

struct DictionaryDamagedEntryTest : test::DictionaryStoreFixture,
                                    ::testing::WithParamInterface<DamagedWordEntry> {};

TEST_P(DictionaryDamagedEntryTest, KeepsTheServiceStateAndPushesTheWordNotYetPushed) {
    const QJsonArray rules{serverRule(QStringLiteral("mfg"), QStringLiteral("Mit freundlichen Grüßen"))};
    book().change(QStringLiteral("tok-A"),
                  {{QStringLiteral("dictionary"), QJsonArray{serverWord(QStringLiteral("Kubernetes")),
                                                             serverWord(QStringLiteral("Pankreatitis"))}},
                   {QStringLiteral("word_replacements"), rules}});
    signIn();
    makeStore();
    ASSERT_EQ(words().size(), 2);
    server.queue("dictionary", test::HttpReply::json(503, ""));
    store->addWord(QStringLiteral("Zelvan"));
    idle();
    ASSERT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), true);

    QJsonArray cached;
    for (const QJsonValue& entry :
         QJsonDocument::fromJson(defaults->dataValue(DictionaryStore::kWordsKey).value_or(QByteArray()))
             .array()) {
        if (entry.toObject().value(QStringLiteral("word")) == QStringLiteral("Kubernetes"))
            for (const QJsonValue& replaced : GetParam().damage(entry.toObject()))
                cached.append(replaced);
        else
            cached.append(entry);
    }
    const QByteArray damaged = QJsonDocument(cached).toJson(QJsonDocument::Compact);
    defaults->set(DictionaryStore::kWordsKey, damaged);

    restart();
    const QJsonObject service = book().document(QStringLiteral("tok-A"));
    const QStringList onService = serverWords(service);
    for (const char* word : {"Kubernetes", "Pankreatitis", "Zelvan"})
        EXPECT_TRUE(onService.contains(QString::fromLatin1(word)))
            << word << " " << onService.join(u' ').toStdString();
    EXPECT_EQ(service.value(QStringLiteral("word_replacements")).toArray().size(), 1);
    EXPECT_EQ(store->replacements().size(), 1);
    for (const char* word : {"Kubernetes", "Pankreatitis", "Zelvan"})
        EXPECT_TRUE(words().contains(QString::fromLatin1(word))) << word;
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), false);
    EXPECT_EQ(test::DictionaryStoreProbe::hydratedOwner(*store), 7);
    EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("Wörterbuch-Cache nicht decodierbar")));
    if (GetParam().dropped) {
        EXPECT_TRUE(test::logs().containsAnywhere(
            QStringLiteral("1 unlesbare Einträge verworfen, 2 Wörter bleiben")));
        EXPECT_EQ(defaults->dataValue(DictionaryStore::kUnreadableWordsKey), damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(DictionaryCache, DictionaryDamagedEntryTest,
                         ::testing::Values(DamagedWordEntry{"WrongSource",
                                                            [](QJsonObject entry) {
                                                                entry.insert(QStringLiteral("source"),
                                                                             QStringLiteral("Auto"));
                                                                return QJsonArray{entry};
                                                            },
                                                            true},
                                           DamagedWordEntry{"WrongType",
                                                            [](QJsonObject entry) {
                                                                entry.insert(QStringLiteral("word"), 7);
                                                                return QJsonArray{entry};
                                                            },
                                                            true},
                                           DamagedWordEntry{"DateAsText",
                                                            [](QJsonObject entry) {
                                                                entry.insert(QStringLiteral("createdAt"),
                                                                             QStringLiteral("gestern"));
                                                                return QJsonArray{entry};
                                                            },
                                                            true},
                                           DamagedWordEntry{"MissingWord",
                                                            [](QJsonObject entry) {
                                                                entry.remove(QStringLiteral("word"));
                                                                return QJsonArray{entry};
                                                            },
                                                            true},
                                           DamagedWordEntry{"Duplicate",
                                                            [](const QJsonObject& entry) {
                                                                return QJsonArray{entry, entry};
                                                            },
                                                            false}),
                         [](const ::testing::TestParamInfo<DamagedWordEntry>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DictionaryCacheTest, PersistWritesTheStoredForms) {
    signIn();
    makeStore();
    store->addWord(QStringLiteral("Wort"));
    store->unlearnWord(QStringLiteral("zeta"));
    store->unlearnWord(QStringLiteral("Alpha"));
    idle();
    EXPECT_EQ(defaults->dataValue(DictionaryStore::kBlockedKey), QByteArray(R"(["alpha","zeta"])"));
    EXPECT_EQ(defaults->integerValue(DictionaryStore::kLearningSchemaKey), 1);
    EXPECT_TRUE(defaults->stringValue(DictionaryStore::kRevisionKey));
    const QByteArray first = defaults->dataValue(DictionaryStore::kWordsKey).value_or(QByteArray());
    EXPECT_TRUE(first.startsWith(R"([{"word":"Wort","source":"manual","createdAt":)")) << first.constData();
    // Writing an unchanged state writes the same bytes.
    store->persist();
    EXPECT_EQ(defaults->dataValue(DictionaryStore::kWordsKey), first);
}

TEST_F(DictionaryCacheTest, SignOutWithPendingChangesThenSignInPushesThem) {
    signIn();
    makeStore();
    server.queue("dictionary", test::HttpReply::json(503, ""));
    EXPECT_EQ(store->addWord(QStringLiteral("Pankreas")), DictionaryStore::EntryOutcome::added);
    idle();
    EXPECT_EQ(store->syncError(), DictionaryStore::pendingSyncText());
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), true);
    signOut();
    EXPECT_TRUE(store->words().isEmpty());
    for (const QString& key :
         {DictionaryStore::kWordsKey, DictionaryStore::kOwnerKey, DictionaryStore::kHydratedKey,
          DictionaryStore::kBaseWordsKey, DictionaryStore::kRevisionKey})
        EXPECT_TRUE(defaults->contains(key)) << key.toStdString();

    // A word added while nobody is signed in stays in memory: the pending cache keeps its owner
    // and gets no stranger's word.
    const QByteArray cached = defaults->dataValue(DictionaryStore::kWordsKey).value_or(QByteArray());
    EXPECT_EQ(store->addWord(QStringLiteral("Fremd")), DictionaryStore::EntryOutcome::added);
    idle();
    EXPECT_EQ(defaults->dataValue(DictionaryStore::kWordsKey), cached);
    EXPECT_EQ(defaults->integerValue(DictionaryStore::kOwnerKey), 7);

    // The same user again: the cache is restored, hydrated, and the pending change goes out
    // against the revision it was made on.
    signIn();
    EXPECT_EQ(words(), QStringList{QStringLiteral("Pankreas")});
    EXPECT_EQ(lastPut().value(QStringLiteral("expected_revision")), QStringLiteral("1"));
    EXPECT_EQ(serverWords(lastPut()), QStringList{QStringLiteral("Pankreas")});
    EXPECT_EQ(serverWords(book().document(QStringLiteral("tok-A"))), QStringList{QStringLiteral("Pankreas")});
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), false);
    EXPECT_EQ(store->syncError(), std::nullopt);
}

TEST_F(DictionaryCacheTest, AnotherAccountWithoutSignOutStartsEmpty) {
    book().change(QStringLiteral("tok-A"),
                  {{QStringLiteral("dictionary"), QJsonArray{serverWord(QStringLiteral("Anna"))}}});
    signIn();
    makeStore();
    server.queue("dictionary", test::HttpReply::json(503, ""));
    store->addWord(QStringLiteral("Annas Wort"));
    idle();
    ASSERT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), true);

    // B's session arrives while A is signed in and B's fetch fails: A's words neither stay on
    // screen nor reach B's cache, and A's pending change is dropped, not pushed to B.
    server.queue("dictionary", test::HttpReply::json(500, ""));
    signIn(QStringLiteral("tok-B"), 8);
    EXPECT_TRUE(store->words().isEmpty());
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), false);
    store->addWord(QStringLiteral("Bens Wort"));
    idle();
    const auto cached =
        decodeDictionaryWords(defaults->dataValue(DictionaryStore::kWordsKey).value_or(QByteArray()));
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->size(), 1);
    EXPECT_EQ(cached->first().word, QStringLiteral("Bens Wort"));
    EXPECT_EQ(defaults->integerValue(DictionaryStore::kOwnerKey), 8);
    EXPECT_EQ(serverWords(book().document(QStringLiteral("tok-A"))), QStringList{QStringLiteral("Anna")});
}

TEST_F(DictionaryCacheTest, AccountDeletionWipesEvenPendingChanges) {
    signIn();
    makeStore();
    server.queue("dictionary", test::HttpReply::json(503, ""));
    store->addWord(QStringLiteral("Pankreas"));
    idle();
    ASSERT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), true);
    // A notice with another reason does nothing by itself.
    NotificationCenter::defaultCenter().post(kAuthDidClear,
                                             {{QStringLiteral("reason"), QStringLiteral("loggedOut")}});
    EXPECT_EQ(words(), QStringList{QStringLiteral("Pankreas")});
    session->clearSession(AuthClearReason::AccountDeleted);
    idle();
    EXPECT_TRUE(store->words().isEmpty());
    for (const QString& key : kCacheKeys)
        EXPECT_FALSE(defaults->contains(key)) << key.toStdString();
    EXPECT_EQ(defaults->boolValue(DictionaryStore::kNeedsSyncKey), false);
}

TEST_F(DictionaryCacheTest, UnlearnedStampsAreNotStored) {
    signIn();
    makeStore();
    store->unlearnWord(QStringLiteral("foo"));
    idle();
    store->recordUnlearnedForms({{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("de")}});
    store->persist();
    store->load(7);
    ASSERT_EQ(test::DictionaryStoreProbe::unlearnedForms(*store).size(), 1u);
    EXPECT_EQ(test::DictionaryStoreProbe::unlearnedForms(*store).begin()->second, 0);
}

} // namespace detail_DictionaryStoreCacheTest

} // namespace zv
