#include "history/HistoryStore.h"

#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AccountTypes.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/HistoryStoreProbe.h"
#include "support/ServiceFixture.h"
#include "support/TestSessionStore.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace zv {

namespace detail_HistoryRefineTest {

struct Fixture {
    Fixture() {
        settings = std::make_unique<SettingsStore>(*defaults);
        session = test::makeTestSessionStore(keys, *defaults, client);
        test::signInTestUser(*session);

        HistoryStore::Setup setup;
        setup.databaseFile = test::makeTempDir() + QStringLiteral("/history.sqlite");
        setup.folders = {test::makeTempDir(), QStringLiteral("at.qelto.test"), std::nullopt,
                         test::makeTempDir()};
        setup.ioQueue = DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
        setup.defaults = defaults;
        store = std::make_unique<HistoryStore>(std::move(setup));
        store->setCleanupClient(&client);
        store->setComparisonService(&comparison);
        store->configure(settings.get(), session.get());
        test::scheduler().settle();

        HistoryStore::DictationInput in;
        in.rawText = QStringLiteral("ähm also der befund ist gut");
        in.finalText = QStringLiteral("Der Befund ist gut.");
        in.enhancement = EnhancementLevel::light;
        in.createdAt = Scheduler::current().clock().wall();
        store->recordDictation(in);
        test::scheduler().settle();
        id = store->recent().at(0)->id();
    }
    ~Fixture() {
        store.reset();
        session.reset();
    }
    HistoryRowModel& row() { return *test::HistoryStoreProbe::row(*store, id); }
    // Lets each request of a comparison come back and moves virtual time over the pauses between
    // its polls, until the row is no longer pending.
    bool runComparison() {
        for (int i = 0; i < 100 && row().isShadowPending(); ++i) {
            if (!test::scheduler().pumpUntil([&] {
                    return !row().isShadowPending() ||
                           test::scheduler().pendingTimers(TimeBase::Continuous) > 0;
                }))
                return false;
            if (row().isShadowPending())
                test::scheduler().advance(ShadowCompareService::kPollPause);
        }
        test::scheduler().settle();
        return !row().isShadowPending();
    }
    void retry() {
        store->retryCleanup(id);
        store->retryCleanup(id); // ignored while the first runs
        EXPECT_TRUE(store->hasPendingWork());
        EXPECT_TRUE(test::scheduler().pumpUntil(
            [&] { return test::HistoryStoreProbe::pendingCleanupRetries(*store) == 0; }));
        test::scheduler().settle();
    }

    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    QNetworkAccessManager network;
    ShadowCompareService comparison{network, server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("at.qelto.zelvan.zodi")};
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(test::makeTempDir() + QStringLiteral("/defaults.json"));
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SessionStore> session;
    std::unique_ptr<HistoryStore> store;
    QString id;
};

} // namespace detail_HistoryRefineTest

TEST(HistoryRefine, ReRefinementRewritesTheEntryThroughTheService) {
    detail_HistoryRefineTest::Fixture f;
    f.server.on("llm", test::HttpReply::json(200, R"({"text":"Befund:  gut,\n ohne Auffälligkeiten."})"));
    f.retry();
    EXPECT_EQ(f.server.count("llm"), 1);
    const QJsonObject sent = QJsonDocument::fromJson(f.server.lastRequest().body).object();
    EXPECT_EQ(sent.value(QStringLiteral("prompt_id")).toString(), QStringLiteral("full"));
    EXPECT_EQ(f.server.lastRequest().header("Authorization"), QByteArray("Bearer tok-1"));
    const DictationRecord& r = f.row().record();
    EXPECT_EQ(r.finalText, QStringLiteral("Befund:  gut,\n ohne Auffälligkeiten."));
    EXPECT_EQ(r.wordCount, 4);
    EXPECT_EQ(r.enhancement, EnhancementLevel::full);
    EXPECT_EQ(r.rawDiffersFromFinal, true);
    EXPECT_FALSE(f.row().isRetrying());
    HistoryDatabase* db = f.store->database();
    const auto stages = db->queue()->sync([&] { return db->comparisonStages(f.id); });
    EXPECT_EQ((*stages)->final, r.finalText);

    // Reverting shows the raw text, in the list and in the database.
    f.store->revertToRaw(f.id);
    test::scheduler().settle();
    EXPECT_EQ(f.row().record().finalText, QStringLiteral("ähm also der befund ist gut"));
    EXPECT_EQ(f.row().record().enhancement, EnhancementLevel::none);
    EXPECT_FALSE(f.row().isRefined());
    const auto page = db->queue()->sync([&] { return db->recentPage(std::nullopt, 1); });
    EXPECT_EQ((*page)[0].enhancement, EnhancementLevel::none);
}

// A refinement that gives back the raw text, only composed differently, has changed nothing.
TEST(HistoryRefine, AnAnswerThatReadsAsTheRawTextLeavesItUnchanged) {
    detail_HistoryRefineTest::Fixture f;
    f.server.on("llm", test::HttpReply::json(200, R"({"text":"a\u0308hm also der befund ist gut"})"));
    f.retry();
    EXPECT_EQ(f.row().record().finalText, QStringLiteral("a\u0308hm also der befund ist gut"));
    EXPECT_EQ(f.row().record().rawDiffersFromFinal, false);
    EXPECT_FALSE(f.row().isRefined());
}

// A row offers going back to the raw text only for a refined entry whose text the refinement
// changed; an entry stored without that fact counts as changed.
TEST(HistoryRefine, ARowIsRefinedWhenItsLevelChangedTheText) {
    struct Case {
        EnhancementLevel level;
        std::optional<bool> rawDiffers;
        bool refined;
    };
    const Case cases[] = {{EnhancementLevel::light, true, true},
                          {EnhancementLevel::full, false, false},
                          {EnhancementLevel::light, std::nullopt, true},
                          {EnhancementLevel::none, true, false},
                          {EnhancementLevel::none, std::nullopt, false}};
    for (const Case& c : cases) {
        DictationRecord record;
        record.enhancement = c.level;
        record.rawDiffersFromFinal = c.rawDiffers;
        EXPECT_EQ(HistoryRowModel(record).isRefined(), c.refined)
            << toRaw(c.level).toStdString() << ' ' << c.rawDiffers.value_or(false);
    }
}

// Every failure ends the retry (the pending count comes down); 401 goes to the session.
TEST(HistoryRefine, FailuresBecomeTheRowErrorOrSignOut) {
    detail_HistoryRefineTest::Fixture f;
    f.server.on("llm", test::HttpReply::json(500, R"({"success":false,"error":"boom"})"));
    f.retry();
    EXPECT_EQ(f.row().retryError(), QStringLiteral("Veredelung fehlgeschlagen."));
    EXPECT_EQ(f.row().record().finalText, QStringLiteral("Der Befund ist gut."));
    EXPECT_TRUE(f.session->isSignedIn());

    f.server.on("llm", test::HttpReply::json(401, R"({"success":false})"));
    f.retry();
    EXPECT_FALSE(f.row().retryError());
    EXPECT_FALSE(f.session->isSignedIn());
    EXPECT_FALSE(f.store->hasPendingWork());
}

// Testers rebuild the fresh refinements of both transcriptions; a side without text sends nothing
// and is stored as NULL.
TEST(HistoryRefine, ComparisonRebuildStoresBothFreshResults) {
    using Stages = std::optional<HistoryDatabase::ComparisonStages>;
    detail_HistoryRefineTest::Fixture f;
    f.server.on("llm", test::HttpReply::json(200, R"({"text":"Frisch."})"));
    std::optional<Stages> off;
    f.store->rebuildComparison(f.id, [&](Stages s) { off = s; });
    test::scheduler().settle();
    ASSERT_TRUE(off);
    EXPECT_FALSE(*off);
    EXPECT_EQ(test::HistoryStoreProbe::pendingCleanupRetries(*f.store), 0);

    f.settings->setTesterUIActive(true);
    std::optional<Stages> rebuilt;
    f.store->rebuildComparison(f.id, [&](Stages s) { rebuilt = s; });
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return rebuilt.has_value(); }));
    ASSERT_TRUE(*rebuilt);
    EXPECT_EQ((*rebuilt)->freshMain, QStringLiteral("Frisch."));
    EXPECT_FALSE((*rebuilt)->freshShadow);
    EXPECT_EQ(f.server.count("llm"), 1);
    EXPECT_EQ(test::HistoryStoreProbe::pendingCleanupRetries(*f.store), 0);
    HistoryDatabase* db = f.store->database();
    const auto stored = db->queue()->sync([&] { return db->comparisonStages(f.id); });
    EXPECT_EQ((*stored)->freshMain, QStringLiteral("Frisch."));
}

TEST(HistoryComparison, UploadStoresTheSecondTranscriptAndOversizedAudioSendsNothing) {
    detail_HistoryRefineTest::Fixture f;
    const HistoryStore::ShadowCompareRequest request{
        QStringLiteral("/x.m4a"), QStringLiteral("default"), QStringLiteral("de"), false, {}};
    f.store->startUploadComparison(f.id, QByteArray(int(AudioFileStore::kOverCapBytes) + 1, 'a'), request);
    test::scheduler().settle();
    EXPECT_EQ(f.row().shadowError(), QStringLiteral("Vergleichs-Transkript: Diktat zu lang."));
    EXPECT_FALSE(f.row().isShadowPending());
    ASSERT_TRUE(f.server.roundTrip());
    EXPECT_EQ(f.server.count("shadow/create"), 0);

    f.server.on("shadow/create", test::HttpReply::json(200, R"({"success":true,"id":"J9"})"));
    f.server.on("shadow/cancel", test::HttpReply::json(200, R"({"success":true})"));
    // The job is polled after its pause: first still running, then with the text.
    f.server.queue("shadow/result", test::HttpReply::json(200, R"({"success":true,"status":"running"})"));
    f.server.queue(
        "shadow/result",
        test::HttpReply::json(200, R"({"success":true,"status":"complete","text":"Zweite Fassung"})"));
    f.store->startUploadComparison(f.id, QByteArray(int(AudioFileStore::kOverCapBytes), 'a'), request);
    EXPECT_TRUE(f.row().isShadowPending());
    ASSERT_TRUE(f.runComparison());
    EXPECT_EQ(f.server.count("shadow/result"), 2);
    EXPECT_EQ(f.server.count("shadow/cancel"), 0);
    EXPECT_EQ(f.row().record().shadowText, QStringLiteral("Zweite Fassung"));
    EXPECT_FALSE(f.row().shadowError());
    HistoryDatabase* db = f.store->database();
    EXPECT_EQ((*db->queue()->sync([&] { return db->comparisonStages(f.id); }))->shadowRaw,
              QStringLiteral("Zweite Fassung"));

    // A failed job is withdrawn and shows the failure.
    f.server.queue("shadow/result", test::HttpReply::json(200, R"({"success":true,"status":"error"})"));
    f.store->startUploadComparison(f.id, QByteArray(10, 'a'), request);
    ASSERT_TRUE(f.runComparison());
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return f.server.count("shadow/cancel") == 1; }));
    test::scheduler().settle();
    EXPECT_EQ(f.row().shadowError(), QStringLiteral("Vergleichs-Transkript fehlgeschlagen."));
}

} // namespace zv
