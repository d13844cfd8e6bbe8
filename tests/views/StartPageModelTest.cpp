// The start page's history over a real history database and real recordings: the list by day,
// search, marking and Escape, deleting through the confirmation, exporting through the save
// panel, kept recordings beside dictations, and the row menu.

#include "views/start/StartPageModel.h"
#include "components/InlineMarkdown.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "platform/audiofile/AudioFile.h"
#include "platform/mail/sim/SimMail.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "support/HistoryStoreProbe.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_StartPageModelTest {

using namespace std::chrono_literals;

struct Fixture {
    Fixture() {
        defaults = std::make_shared<UserDefaults>(defaultsPath);
        settings = std::make_unique<SettingsStore>(*defaults);
        HistoryStore::Setup setup;
        setup.databaseFile = support + QStringLiteral("/history.sqlite");
        setup.folders = {support, QStringLiteral("at.qelto.test"), std::nullopt, makeTempDir()};
        setup.ioQueue = DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
        setup.audioFiles = files;
        setup.defaults = defaults;
        setup.busyTimeoutMs = 0;
        history = std::make_unique<HistoryStore>(std::move(setup));
        history->configure(settings.get(), nullptr);
        scheduler().settle();
    }
    ~Fixture() {
        page.reset();
        history.reset();
        settings.reset();
    }
    void makePage() {
        StartPageModel::Services s;
        s.history = history.get();
        s.settings = settings.get();
        s.confirm = &confirm;
        s.defaults = defaults;
        s.savePanel = &savePanel;
        s.pasteboard = pasteboard;
        s.appDisplayName = QStringLiteral("ZelvanVoice");
        page = std::make_unique<StartPageModel>(std::move(s));
        QObject::connect(page.get(), &StartPageModel::privacySettingsRequested, [this] { ++privacyOpened; });
        page->pageShown();
    }
    QString capture() {
        const QString url = history->audioStore().makeCaptureURL(std::nullopt);
        auto writer = files->createForWriting(url, AudioFileSettings{});
        std::vector<float> samples(8000, 0.1f);
        EXPECT_TRUE((*writer)->write(samples.data(), 8000));
        return url;
    }
    void record(const QString& text, WallTime at, bool withAudio = false) {
        HistoryStore::DictationInput in;
        in.rawText = text;
        in.finalText = text + QStringLiteral(" fein");
        in.durationSeconds = 65.4;
        in.enhancement = EnhancementLevel::light;
        if (withAudio)
            in.sourceRecording = capture();
        in.createdAt = at;
        history->recordDictation(in);
        scheduler().settle();
    }
    int rowsInDatabase() {
        history->reloadRecent();
        scheduler().settle();
        return static_cast<int>(history->recent().size());
    }
    void confirmShown() {
        ASSERT_TRUE(confirm.request());
        confirm.answer(confirm.request()->id, confirm.request()->actions.at(0).id);
        scheduler().settle();
    }

    QString support = makeTempDir(QStringLiteral("support"));
    QString defaultsPath = makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults.json");
    std::shared_ptr<AudioFiles> files = makeAudioFiles(PlatformChoice::Real);
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<HistoryStore> history;
    ConfirmCenter confirm;
    sim::SimSavePanel savePanel;
    std::shared_ptr<sim::SimPasteboard> pasteboard = std::make_shared<sim::SimPasteboard>();
    int privacyOpened = 0;
    std::unique_ptr<StartPageModel> page;
};

WallTime daysAgo(int days, int hour) {
    const WallTime now = Scheduler::current().clock().wall();
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).addDays(-days);
    t.setTime(QTime(hour, 0));
    return WallTime(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

} // namespace detail_StartPageModelTest

TEST(StartPageModel, ListsDaysSearchesMarksAndDeletesTheMarkedAfterConfirming) {
    using namespace detail_StartPageModelTest;
    Fixture f;
    f.makePage();
    EXPECT_TRUE(f.page->isEmpty());
    EXPECT_FALSE(f.page->hasContent());
    f.record(QStringLiteral("Alpha heute"), daysAgo(0, 0));
    f.record(QStringLiteral("Beta gestern"), daysAgo(1, 9));
    f.record(QStringLiteral("Gamma gestern"), daysAgo(1, 10));
    ASSERT_EQ(f.page->rowCount(), 3);
    EXPECT_EQ(f.page->groups().size(), 2u);
    const QStringList ids = f.page->entryIDs();
    const QModelIndex first = f.page->index(0);
    EXPECT_EQ(f.page->dayName(f.page->data(first, StartPageModel::DayRole).toString()),
              QStringLiteral("Heute"));
    EXPECT_EQ(f.page->data(first, StartPageModel::LengthRole).toString(), QStringLiteral("01:05"));
    EXPECT_EQ(f.page->data(f.page->index(1), StartPageModel::TextRole).toString(),
              QStringLiteral("Gamma gestern fein"));

    // A search shows only its matches; an empty search brings the list back.
    f.page->setSearchText(QStringLiteral("Beta"));
    scheduler().advance(HistoryStore::kSearchDebounce + 10ms);
    scheduler().settle();
    EXPECT_TRUE(f.page->searching());
    ASSERT_EQ(f.page->rowCount(), 1);
    EXPECT_EQ(f.page->data(f.page->index(0), StartPageModel::TextRole).toString(),
              QStringLiteral("Beta gestern fein"));
    f.page->setSearchText(QStringLiteral("nichts dergleichen"));
    scheduler().advance(HistoryStore::kSearchDebounce + 10ms);
    scheduler().settle();
    EXPECT_EQ(f.page->rowCount(), 0);
    EXPECT_TRUE(f.page->hasContent());
    EXPECT_EQ(markdownPlainText(f.page->emptyMarkdown()), QStringLiteral("Keine Treffer."));
    f.page->setSearchText(QString());
    scheduler().advance(HistoryStore::kSearchDebounce + 10ms);
    scheduler().settle();
    ASSERT_EQ(f.page->rowCount(), 3);

    // Marking; Escape clears only while no confirmation is open.
    f.page->toggleSelection(ids[0]);
    f.page->toggleSelection(ids[2]);
    EXPECT_EQ(f.page->selectionCount(), 2);
    EXPECT_EQ(f.page->bulkDeleteLabel(), QStringLiteral("2 löschen"));
    f.page->requestBulkDelete();
    ASSERT_TRUE(f.confirm.request());
    EXPECT_EQ(f.confirm.request()->message,
              QStringLiteral("2 markierte Diktate werden endgültig vom Gerät entfernt."));
    EXPECT_FALSE(f.page->escapeActive());
    f.page->escape();
    EXPECT_EQ(f.page->selectionCount(), 2);
    f.confirm.dismiss(f.confirm.request()->id);
    EXPECT_EQ(f.page->selectionCount(), 2); // cancelling keeps the marks
    EXPECT_TRUE(f.page->escapeActive());
    f.page->escape();
    EXPECT_EQ(f.page->selectionCount(), 0);

    f.page->toggleSelection(ids[0]);
    f.page->toggleSelection(ids[2]);
    f.page->requestBulkDelete();
    f.confirmShown();
    EXPECT_EQ(f.page->entryIDs(), QStringList{ids[1]});
    EXPECT_EQ(f.page->selectionCount(), 0);
    EXPECT_EQ(f.rowsInDatabase(), 1);

    // One dictation: its own confirmation, then gone from the database.
    f.page->requestDelete(ids[1]);
    ASSERT_TRUE(f.confirm.request());
    EXPECT_EQ(f.confirm.request()->title, QStringLiteral("Diktat löschen?"));
    f.confirmShown();
    EXPECT_TRUE(f.page->isEmpty());
    EXPECT_EQ(f.rowsInDatabase(), 0);
}

TEST(StartPageModel, ExportsThroughTheSavePanelAndReportsWhatCannotBeExported) {
    using namespace detail_StartPageModelTest;
    Fixture f;
    f.makePage();
    f.record(QStringLiteral("Mit Ton"), daysAgo(0, 9), true);
    f.record(QStringLiteral("Ohne Ton"), daysAgo(0, 8), false);
    ASSERT_EQ(f.page->rowCount(), 2);
    const QStringList ids = f.page->entryIDs();
    const QString kept = f.support + QStringLiteral("/audio/") + ids[0] + QStringLiteral(".m4a");
    ASSERT_TRUE(QFile::exists(kept));

    // Cancelled: no file.
    const QString target = makeTempDir() + QStringLiteral("/export.m4a");
    f.page->exportDictation(ids[0]);
    scheduler().settle();
    ASSERT_EQ(f.savePanel.suggestedNames.size(), 1u);
    EXPECT_TRUE(f.savePanel.suggestedNames[0].startsWith(QStringLiteral("ZelvanVoice-Diktat-")));
    EXPECT_TRUE(f.savePanel.suggestedNames[0].endsWith(QStringLiteral("-0900.m4a")));
    EXPECT_FALSE(QFile::exists(target));

    f.savePanel.answer = target;
    f.page->exportDictation(ids[0]);
    scheduler().settle();
    ASSERT_TRUE(QFile::exists(target));
    QFile a(kept), b(target);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());

    // Without a recording nothing is asked (the notice needs the reporter; none here).
    f.page->exportDictation(ids[1]);
    scheduler().settle();
    EXPECT_EQ(f.savePanel.suggestedNames.size(), 2u);

    // The row menu: one open at a time, export and close.
    f.page->toggleMenu(ids[0]);
    EXPECT_EQ(f.page->menuRowID(), ids[0]);
    EXPECT_TRUE(f.page->menuOffersExport());
    EXPECT_TRUE(f.page->menuOffersUndo()); // refined and different from the raw text
    f.page->toggleMenu(ids[1]);
    EXPECT_EQ(f.page->menuRowID(), ids[1]);
    EXPECT_FALSE(test::HistoryStoreProbe::row(*f.history, ids[0])->isMenuOpen());
    EXPECT_FALSE(f.page->menuOffersExport());
    f.page->toggleMenu(ids[1]);
    EXPECT_EQ(f.page->menuRowID(), QString());

    // Copy replaces the pasteboard with the shown text.
    f.page->copyText(ids[1]);
    EXPECT_EQ(f.pasteboard->string(), QStringLiteral("Ohne Ton fein"));
}

// A kept recording older than every loaded page is revealed after as many pages as it takes.
TEST(StartPageModel, RevealLoadsPagesUntilTheRecordingIsListed) {
    using namespace detail_StartPageModelTest;
    Fixture f;
    f.makePage();
    const WallTime newest = daysAgo(1, 20);
    for (int i = 0; i < 2 * HistoryStore::kPageSize + 10; ++i)
        f.record(QStringLiteral("Diktat %1").arg(i), newest - std::chrono::minutes(i));
    f.history->reloadRecent();
    scheduler().settle();
    ASSERT_EQ(f.page->rowCount(), HistoryStore::kPageSize);
    DictationRecoveryStore& recovery = f.history->recovery();
    AudioFileStore::RecoveryCandidate candidate;
    candidate.url = f.capture();
    candidate.estimatedSeconds = 3;
    candidate.createdAt = daysAgo(4, 10);
    recovery.add(candidate, QStringLiteral("REC-OLD"), QString(), false);
    std::vector<int> revealed;
    QObject::connect(f.page.get(), &StartPageModel::revealRow, [&](int index) { revealed.push_back(index); });
    recovery.setSelectedID(QStringLiteral("REC-OLD"));
    scheduler().settle();
    const int last = 2 * HistoryStore::kPageSize + 10;
    ASSERT_EQ(f.page->rowCount(), last + 1);
    EXPECT_EQ(f.page->entryIDs().at(last), QStringLiteral("REC-OLD"));
    EXPECT_EQ(revealed, std::vector<int>{last});
}

TEST(StartPageModel, KeptRecordingsSitAmongTheDictationsAndOnlyTheirOwnLinksAct) {
    using namespace detail_StartPageModelTest;
    Fixture f;
    f.makePage();
    f.record(QStringLiteral("Fertig"), daysAgo(0, 9));
    const QString twinID = f.page->entryIDs().at(0);
    DictationRecoveryStore& recovery = f.history->recovery();
    AudioFileStore::RecoveryCandidate candidate;
    candidate.url = f.capture();
    candidate.estimatedSeconds = 12.7;
    candidate.createdAt = daysAgo(0, 10);
    recovery.add(candidate, QStringLiteral("REC-1"), QString(), false);
    ASSERT_EQ(f.page->entryIDs(), (QStringList{QStringLiteral("REC-1"), twinID}));
    EXPECT_EQ(f.page->data(f.page->index(0), StartPageModel::LengthRole).toString(), QStringLiteral("00:12"));
    EXPECT_EQ(
        markdownPlainText(f.page->data(f.page->index(0), StartPageModel::StatusMarkdownRole).toString()),
        QStringLiteral("Diktat unterbrochen – Aufnahme gesichert. Text erkennen"));
    // A row takes all of its entry in one value, which says what the roles one by one say.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const QModelIndex at = f.page->index(row);
        const auto data = f.page->data(at, StartPageModel::RowDataRole).value<ZVHistoryRowData>();
        const std::pair<StartPageModel::Role, QVariant> roles[] = {
            {StartPageModel::KindRole, data.kind},
            {StartPageModel::EntryIDRole, data.entryID},
            {StartPageModel::RowModelRole, QVariant::fromValue(data.rowModel)},
            {StartPageModel::TimeRole, data.timeText},
            {StartPageModel::LengthRole, data.lengthText},
            {StartPageModel::TextRole, data.text},
            {StartPageModel::RetryErrorRole, data.retryError},
            {StartPageModel::CanExpandRole, data.canExpand},
            {StartPageModel::ShowsFullTextRole, data.showsFullText},
            {StartPageModel::HasAudioRole, data.hasAudio},
            {StartPageModel::RecordsAudioRole, data.recordsAudio},
            {StartPageModel::StatusMarkdownRole, data.statusMarkdown},
            {StartPageModel::StatusSpinnerRole, data.statusSpinner},
            {StartPageModel::StatusFullHeightRole, data.statusFullHeight},
            {StartPageModel::ErrorRole, data.error},
            {StartPageModel::WorkingRole, data.working},
        };
        for (const auto& [role, value] : roles)
            EXPECT_EQ(f.page->data(at, role), value) << f.page->roleNames().value(role).toStdString();
    }

    QStringList restored;
    QObject::connect(&recovery, &DictationRecoveryStore::restoreRequested,
                     [&](const QString& id) { restored << id; });
    f.page->recoveryLink(QStringLiteral("REC-1"), QStringLiteral("copy"));
    f.page->recoveryLink(QStringLiteral("REC-1"), QStringLiteral("restore"));
    EXPECT_EQ(restored, QStringList{QStringLiteral("REC-1")});

    // A dictation whose recording is kept as well is listed once, as the recording — but a
    // search, which lists no recordings, still finds the dictation.
    AudioFileStore::RecoveryCandidate twin = candidate;
    twin.createdAt = daysAgo(0, 9);
    recovery.add(twin, twinID, QStringLiteral("Fertig"), false);
    EXPECT_EQ(f.page->entryIDs(), (QStringList{QStringLiteral("REC-1"), twinID}));
    EXPECT_EQ(f.page->data(f.page->index(1), StartPageModel::KindRole).toString(),
              QStringLiteral("recovery"));
    f.page->setSearchText(QStringLiteral("Fertig"));
    scheduler().advance(HistoryStore::kSearchDebounce + 10ms);
    scheduler().settle();
    ASSERT_EQ(f.page->entryIDs(), QStringList{twinID});
    EXPECT_EQ(f.page->data(f.page->index(0), StartPageModel::KindRole).toString(),
              QStringLiteral("dictation"));

    // A reveal request clears the search and brings the recording to the top.
    std::vector<int> revealed;
    QObject::connect(f.page.get(), &StartPageModel::revealRow, [&](int index) { revealed.push_back(index); });
    recovery.setSelectedID(QStringLiteral("REC-1"));
    scheduler().advance(HistoryStore::kSearchDebounce + 10ms);
    scheduler().settle();
    EXPECT_EQ(f.page->searchText(), QString());
    EXPECT_EQ(recovery.selectedID(), std::nullopt);
    EXPECT_EQ(revealed, std::vector<int>{0});

    // Discarding: after the confirmation the file and the item go.
    f.page->requestDiscard(QStringLiteral("REC-1"));
    ASSERT_TRUE(f.confirm.request());
    EXPECT_EQ(f.confirm.request()->title, QStringLiteral("Aufnahme verwerfen?"));
    f.confirmShown();
    EXPECT_EQ(recovery.item(QStringLiteral("REC-1")), nullptr);
    EXPECT_FALSE(QFile::exists(candidate.url));

    // The privacy notice: its link word opens the settings, dismissing hides it for good.
    EXPECT_TRUE(f.page->privacyNoticeShown());
    f.page->privacyLink(QStringLiteral("elsewhere"));
    f.page->privacyLink(QStringLiteral("datenschutz"));
    EXPECT_EQ(f.privacyOpened, 1);
    f.page->dismissPrivacyNotice();
    EXPECT_FALSE(f.page->privacyNoticeShown());
}

} // namespace zv::test
