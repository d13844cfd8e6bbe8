#include "history/HistoryStore.h"

#include "foundation/UserDefaults.h"
#include "platform/audiofile/AudioFile.h"
#include "stores/SettingsStore.h"
#include "support/HistoryStoreProbe.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace zv {

namespace detail_HistoryStoreTest {

using namespace std::chrono_literals;

struct Fixture {
    Fixture() { start(); }
    ~Fixture() {
        store.reset();
        settings.reset();
    }
    // (Re)creates the store over the same folders and defaults file, as a new process would.
    void start(bool configure = true) {
        store.reset();
        settings.reset();
        if (defaults)
            defaults->flush();
        defaults = std::make_shared<UserDefaults>(defaultsPath);
        settings = std::make_unique<SettingsStore>(*defaults);
        HistoryStore::Setup setup;
        setup.databaseFile = support + QStringLiteral("/history.sqlite");
        setup.folders = {support, QStringLiteral("at.qelto.test"), std::nullopt, test::makeTempDir()};
        setup.ioQueue = DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
        setup.audioFiles = files;
        setup.defaults = defaults;
        setup.busyTimeoutMs = 0;
        store = std::make_unique<HistoryStore>(std::move(setup));
        if (configure) {
            store->configure(settings.get(), nullptr);
            test::scheduler().settle();
        }
    }
    QString capture(int frames = 8000) {
        const QString url = store->audioStore().makeCaptureURL(std::nullopt);
        auto writer = files->createForWriting(url, AudioFileSettings{});
        std::vector<float> samples(std::size_t(frames), 0.1f);
        EXPECT_TRUE((*writer)->write(samples.data(), frames));
        return url;
    }
    bool record(const QString& finalText, std::optional<QString> source = std::nullopt,
                std::optional<WallTime> at = std::nullopt, std::optional<QString> rawText = std::nullopt) {
        HistoryStore::DictationInput in;
        in.rawText = rawText.value_or(finalText);
        in.finalText = finalText;
        in.durationSeconds = 2.5;
        in.enhancement = EnhancementLevel::light;
        in.sourceRecording = std::move(source);
        in.createdAt = at.value_or(Scheduler::current().clock().wall());
        std::optional<bool> answer;
        store->recordDictation(in, [&](bool ok) { answer = ok; });
        test::scheduler().settle();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(false);
    }
    QStringList recentTexts() const {
        QStringList out;
        for (const auto& row : store->recent())
            out << row->record().finalText;
        return out;
    }

    QString support = test::makeTempDir(QStringLiteral("support"));
    QString defaultsPath = test::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults.json");
    std::shared_ptr<AudioFiles> files = makeAudioFiles(PlatformChoice::Real);
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<HistoryStore> store;
};

} // namespace detail_HistoryStoreTest

// A finished dictation with its recording becomes a row, a kept copy and lifetime totals; the
// capture goes once the row is confirmed. German text is counted and found by prefix.
TEST(HistoryStore, RecordingADictationStoresRowRecordingAndTotals) {
    using namespace detail_HistoryStoreTest;
    Fixture f;
    QStringList recorded;
    QObject::connect(
        f.store.get(), &HistoryStore::recorded,
        [&](const QString&, const QString& text, const std::optional<QString>&) { recorded << text; });
    const QString source = f.capture();
    const QString id = *f.store->audioStore().dictationID(source);
    EXPECT_TRUE(f.record(QStringLiteral("  Grüße   an die Ärztin  "), source));
    EXPECT_EQ(f.store->pendingWrites(), 0);
    ASSERT_EQ(f.store->recent().size(), 1u);
    const DictationRecord& r = f.store->recent()[0]->record();
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.wordCount, 4);
    EXPECT_EQ(r.audioURL, id + QStringLiteral(".m4a"));
    EXPECT_EQ(f.store->lifetime(), (LifetimeStats{1, 4, 25, 2}));
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_TRUE(QFile::exists(f.support + QStringLiteral("/audio/") + id + QStringLiteral(".m4a")));
    EXPECT_EQ(recorded.size(), 1);

    // Typing two letters within the debounce runs one search, for the two-letter text.
    QSignalSpy results(f.store.get(), &HistoryStore::searchResultsChanged);
    f.store->setSearchText(QStringLiteral("ä"));
    test::scheduler().advance(100ms);
    f.store->setSearchText(QStringLiteral("ärz"));
    test::scheduler().advance(160ms);
    test::scheduler().settle();
    ASSERT_TRUE(f.store->searchResults());
    EXPECT_EQ(results.count(), 1);
    ASSERT_EQ(f.store->searchResults()->size(), 1u);
    EXPECT_EQ(f.store->searchResults()->at(0), f.store->recent()[0]); // one model per entry
    f.store->setSearchText(QStringLiteral(" \n"));
    EXPECT_FALSE(f.store->searchResults());

    // The same recording handed over again meets its entry: no second row, no second count.
    EXPECT_TRUE(f.record(QStringLiteral("Grüße"), source));
    EXPECT_EQ(f.store->lifetime().sessions, 1);
}

// A recorded entry's raw text differs from the delivered one only when it reads differently: the
// same words in another Unicode composition do not count.
TEST(HistoryStore, RawTextDiffersOnlyWhenItReadsDifferently) {
    using namespace detail_HistoryStoreTest;
    Fixture f;
    const WallTime at = Scheduler::current().clock().wall();
    ASSERT_TRUE(
        f.record(QStringLiteral("Gr\u00fc\u00dfe"), std::nullopt, at, QStringLiteral("Gru\u0308\u00dfe")));
    ASSERT_TRUE(f.record(QStringLiteral("Gr\u00fc\u00dfe."), std::nullopt, at + 1s,
                         QStringLiteral("gr\u00fc\u00dfe")));
    std::vector<std::optional<bool>> differs;
    for (const auto& row : f.store->recent())
        differs.push_back(row->record().rawDiffersFromFinal);
    EXPECT_EQ(differs, (std::vector<std::optional<bool>>{true, false})); // newest first
}

TEST(HistoryStore, WithoutADatabaseTheCaptureStaysAsTheRecoverySource) {
    using namespace detail_HistoryStoreTest;
    Fixture f;
    f.store.reset();
    // Another process holds the file locked: this run has no database.
    sqlite3* other = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(f.support + QStringLiteral("/history.sqlite")).constData(), &other),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    f.start();
    EXPECT_EQ(f.store->storageIssue(), HistoryDatabase::StorageIssue::unavailable);
    const QString source = f.capture();
    EXPECT_FALSE(f.record(QStringLiteral("Text"), source));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(test::HistoryStoreProbe::unconfirmedSources(*f.store).contains(source));
    EXPECT_TRUE(QDir(f.support + QStringLiteral("/audio")).isEmpty()); // the kept copy went again
    EXPECT_EQ(f.store->pendingWrites(), 0);
    // Once the source is gone the notice clears.
    QFile::remove(source);
    test::HistoryStoreProbe::revalidateUnconfirmedSources(*f.store);
    test::scheduler().settle();
    EXPECT_FALSE(f.store->storageIssue());
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

// A database file that is a symbolic link is refused without touching it or its target; a
// dictation meanwhile keeps its capture as the source of its recovery.
TEST(HistoryStore, ADatabaseThatIsALinkIsRefusedAndDictationsKeepTheirCapture) {
    using namespace detail_HistoryStoreTest;
    Fixture f;
    f.store.reset();
    const QString target = test::makeTempDir() + QStringLiteral("/elsewhere.sqlite");
    const QString path = f.support + QStringLiteral("/history.sqlite");
    ASSERT_TRUE(QFile::rename(path, target));
    ASSERT_TRUE(QFile::link(target, path));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    f.start();
    EXPECT_TRUE(f.store->databaseRefusedAsLink());
    EXPECT_EQ(f.store->storageIssue(), HistoryDatabase::StorageIssue::unavailable);
    const QString source = f.capture();
    EXPECT_FALSE(f.record(QStringLiteral("Text"), source));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(test::HistoryStoreProbe::unconfirmedSources(*f.store).contains(source));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// A page read while a reload replaced the list must not list a row twice.
TEST(HistoryStore, PagingNeverDuplicatesRowsAcrossAReload) {
    using namespace detail_HistoryStoreTest;
    Fixture f;
    const WallTime base = Scheduler::current().clock().wall() - 10h;
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(
            f.record(QStringLiteral("Eintrag %1").arg(i), std::nullopt, base + std::chrono::seconds(i)));
    f.store->reloadRecent();
    test::scheduler().settle();
    ASSERT_EQ(f.store->recent().size(), 50u);
    EXPECT_TRUE(f.store->canLoadMore());
    // The ten newest entries go behind the store's back, then a reload and a page run together.
    QStringList newest;
    for (int i = 0; i < 10; ++i)
        newest << f.store->recent()[std::size_t(i)]->id();
    HistoryDatabase* db = f.store->database();
    db->queue()->sync([&] { return db->deleteIds(newest).ok; });
    f.store->reloadRecent();
    f.store->loadMore();
    test::scheduler().settle();
    QSet<QString> ids;
    for (const auto& row : f.store->recent())
        ids.insert(row->id());
    EXPECT_EQ(std::size_t(ids.size()), f.store->recent().size());
    EXPECT_EQ(f.store->recent().size(), 90u); // entries 11 to 100 of the newest, each once
    EXPECT_FALSE(f.store->loadingMore());
    f.store->loadMore();
    test::scheduler().settle();
    EXPECT_EQ(f.store->recent().size(), 110u);
    EXPECT_FALSE(f.store->canLoadMore());
}

// A page asked for before a reload cut the list back must not be joined on after a gap.
TEST(HistoryStore, PagingAfterAReloadLeavesNoGap) {
    using namespace detail_HistoryStoreTest;
    Fixture f;
    const WallTime base = Scheduler::current().clock().wall() - 10h;
    for (int i = 0; i < 160; ++i)
        ASSERT_TRUE(
            f.record(QStringLiteral("Eintrag %1").arg(i), std::nullopt, base + std::chrono::seconds(i)));
    f.store->reloadRecent();
    test::scheduler().settle();
    f.store->loadMore();
    test::scheduler().settle();
    ASSERT_EQ(f.store->recent().size(), 100u);
    // The reload reaches the database first; the page still follows the hundredth row.
    f.store->reloadRecent();
    f.store->loadMore();
    test::scheduler().settle();
    EXPECT_FALSE(f.store->loadingMore());
    EXPECT_TRUE(f.store->canLoadMore());
    while (f.store->canLoadMore()) {
        f.store->loadMore();
        test::scheduler().settle();
    }
    // Every entry once, newest first, none skipped.
    ASSERT_EQ(f.store->recent().size(), 160u);
    for (std::size_t i = 0; i < 160; ++i)
        EXPECT_EQ(f.store->recent()[i]->record().finalText, QStringLiteral("Eintrag %1").arg(159 - int(i)))
            << i;
}

TEST(HistoryStore, RetentionRemovesAgedRowsAndTheirRecordings) {
    using namespace detail_HistoryStoreTest;
    Fixture f;
    const WallTime now = Scheduler::current().clock().wall();
    const QString oldSource = f.capture();
    const QString oldID = *f.store->audioStore().dictationID(oldSource);
    ASSERT_TRUE(f.record(QStringLiteral("alt"), oldSource, now - 8 * 24h));
    ASSERT_TRUE(f.record(QStringLiteral("neu"), f.capture(), now - 1h));
    ASSERT_TRUE(QFile::exists(f.support + QStringLiteral("/audio/") + oldID + QStringLiteral(".m4a")));
    f.settings->setTranscriptRetention(HistoryRetention::sevenDays); // a change starts one run
    test::scheduler().settle();
    EXPECT_EQ(f.recentTexts(), QStringList{QStringLiteral("neu")});
    EXPECT_FALSE(QFile::exists(f.support + QStringLiteral("/audio/") + oldID + QStringLiteral(".m4a")));
    EXPECT_EQ(f.store->lifetime().sessions, 2); // totals are for life

    // Under "immediate" nothing is kept, but the dictation still counts.
    f.settings->setTranscriptRetention(HistoryRetention::immediate);
    test::scheduler().settle();
    const QString source = f.capture();
    EXPECT_TRUE(f.record(QStringLiteral("sofort weg"), source));
    EXPECT_TRUE(f.store->recent().empty());
    EXPECT_EQ(f.store->lifetime().sessions, 3);
    test::scheduler().settle();
    EXPECT_FALSE(QFile::exists(source));
}

// An account deletion wipes everything; a wipe that cannot finish (a folder that cannot be listed,
// a database that is not open this run) stays marked and is repeated at the next start.
TEST(HistoryStore, UnfinishedWipeIsRepeatedAfterARestart) {
    using namespace detail_HistoryStoreTest;
    Fixture f;
    ASSERT_TRUE(f.record(QStringLiteral("geheim"), f.capture()));
    f.store.reset();
    sqlite3* other = nullptr;
    const QString dbPath = f.support + QStringLiteral("/history.sqlite");
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    f.start();
    ASSERT_FALSE(f.store->database());
    const QString audio = f.support + QStringLiteral("/audio");
    ASSERT_TRUE(QDir(audio).removeRecursively());
    {
        QFile blocker(audio);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    NotificationCenter::defaultCenter().post(SettingsStore::authDidClearNotification,
                                             {{QStringLiteral("reason"), QStringLiteral("accountDeleted")}});
    test::scheduler().settle();
    EXPECT_EQ(f.defaults->boolValue(HistoryStore::kWipePendingKey), true);
    EXPECT_FALSE(QFile::exists(dbPath)); // the unopened database went with the wipe
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    QFile::remove(audio);
    f.start(); // reopens the defaults file as a new process would
    EXPECT_FALSE(f.defaults->boolValue(HistoryStore::kWipePendingKey).has_value());
    EXPECT_TRUE(f.store->recent().empty());
    EXPECT_EQ(f.store->lifetime(), LifetimeStats{});
}

TEST(HistoryStore, SignOutKeepsTheHistoryAndDeletingSelectedRowsReloads) {
    using namespace detail_HistoryStoreTest;
    Fixture f;
    for (const char* text : {"eins", "zwei", "drei"})
        ASSERT_TRUE(f.record(QString::fromUtf8(text), f.capture()));
    NotificationCenter::defaultCenter().post(SettingsStore::authDidClearNotification,
                                             {{QStringLiteral("reason"), QStringLiteral("loggedOut")}});
    test::scheduler().settle();
    EXPECT_EQ(f.store->recent().size(), 3u);
    for (const auto& row : f.store->recent()) {
        if (row->record().finalText != QLatin1String("zwei"))
            f.store->toggleSelection(row->id());
    }
    f.store->toggleSelection(QStringLiteral("unbekannt"));
    EXPECT_EQ(f.store->selectedIDs().size(), 2);
    f.store->deleteSelected();
    test::scheduler().settle();
    EXPECT_EQ(f.recentTexts(), QStringList{QStringLiteral("zwei")});
    EXPECT_TRUE(f.store->selectedIDs().isEmpty());
    EXPECT_EQ(QDir(f.support + QStringLiteral("/audio")).entryList(QDir::Files).size(), 1);
    f.store->deleteEntry(f.store->recent()[0]->id());
    test::scheduler().settle();
    EXPECT_TRUE(f.store->recent().empty());
    EXPECT_EQ(f.store->lifetime().sessions, 3);
}

} // namespace zv
