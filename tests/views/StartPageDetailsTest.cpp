// What the start page shows beside its rows: the testers' comparison of transcript stages, the
// inline player of a recording, and the announcement banner above the hero.

#include "audio/NormalisedPlayback.h"
#include "foundation/DispatchQueue.h"
#include "foundation/UserDefaults.h"
#include "networking/AppCompatibilityGate.h"
#include "platform/audio/sim/SimAudioPlayback.h"
#include "platform/audiofile/sim/SimAudioFiles.h"
#include "platform/mail/sim/SimMail.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "services/AnnouncementService.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "support/FixedAnnouncementSettings.h"
#include "support/LinkFakes.h"
#include "support/ManualScheduler.h"
#include "support/PlaybackFakes.h"
#include "support/TestEnvironment.h"
#include "views/AnnouncementBannerModel.h"
#include "views/start/HistoryComparison.h"
#include "views/start/RecordingPlayback.h"
#include "views/start/StartPageModel.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_StartPageDetailsTest {

using namespace std::chrono_literals;
using Stages = HistoryDatabase::ComparisonStages;
using Marks = std::vector<std::pair<int, int>>;

DictationRecord record(std::optional<QString> live, std::optional<QString> shadowProvider,
                       std::optional<QString> shadowText) {
    DictationRecord r;
    r.liveProvider = std::move(live);
    r.shadowProvider = std::move(shadowProvider);
    r.shadowText = std::move(shadowText);
    return r;
}

} // namespace detail_StartPageDetailsTest

TEST(HistoryComparisonView, ShowsEachStageAgainstTheStageBeforeIt) {
    using namespace detail_StartPageDetailsTest;
    Stages s;
    s.engineRaw = QStringLiteral("a c");
    s.pre = QStringLiteral("a b c d");
    s.final = QStringLiteral("A b c d.");
    s.shadowRaw = QStringLiteral("x");
    s.shadowPre = QStringLiteral("x  y");
    const DictationRecord r = record(QStringLiteral("stt_b"), QStringLiteral("stt_c"), QStringLiteral("x"));

    ComparisonView pre =
        comparisonView(QStringLiteral("pre"), s, r, QStringLiteral("shown"), false, std::nullopt);
    EXPECT_EQ(pre.main.heading, QStringLiteral("B PRE"));
    EXPECT_EQ(pre.main.marks, (Marks{{2, 1}, {6, 1}})) << "\"b\" and \"d\" are new";
    EXPECT_EQ(pre.second, ComparisonView::Second::column);
    EXPECT_EQ(pre.comparison.heading, QStringLiteral("C PRE"));
    EXPECT_EQ(pre.comparison.text, QStringLiteral("x  y")) << "two spaces stay two";
    EXPECT_EQ(pre.comparison.marks, (Marks{{3, 1}}));
    EXPECT_FALSE(pre.offersRebuild);

    // At "ai" the stored refinement against the pre-processed text; a fresh one wins and is flagged.
    s.pre = QStringLiteral("a b c");
    ComparisonView ai =
        comparisonView(QStringLiteral("ai"), s, r, QStringLiteral("shown"), false, std::nullopt);
    EXPECT_EQ(ai.main.heading, QStringLiteral("B AI"));
    EXPECT_EQ(ai.main.marks, (Marks{{0, 1}, {6, 2}})) << "\"A\" and \"d.\" are new";
    EXPECT_EQ(ai.comparison.text, std::nullopt) << "no fresh comparison text: \"–\"";
    EXPECT_TRUE(ai.offersRebuild);
    s.freshMain = QStringLiteral("a b c");
    ai = comparisonView(QStringLiteral("ai"), s, r, QStringLiteral("shown"), false, std::nullopt);
    EXPECT_EQ(ai.main.heading, QStringLiteral("B AI ·"));
    EXPECT_TRUE(ai.main.marks.empty()) << "equal to its baseline";

    // An unknown stored stage reads as "raw"; before the stages load, the record's comparison text
    // shows there and "ai" shows the display text.
    const DictationRecord bare = record(std::nullopt, std::nullopt, QStringLiteral("foo"));
    ComparisonView raw = comparisonView(QStringLiteral("other"), std::nullopt, bare, QStringLiteral("shown"),
                                        false, std::nullopt);
    EXPECT_EQ(raw.main.heading, QStringLiteral("– RAW"));
    EXPECT_EQ(raw.main.text, std::nullopt);
    EXPECT_EQ(raw.comparison.text, QStringLiteral("foo"));
    EXPECT_TRUE(raw.comparison.marks.empty());
    EXPECT_EQ(
        comparisonView(QStringLiteral("ai"), std::nullopt, bare, QStringLiteral("shown"), false, std::nullopt)
            .main.text,
        QStringLiteral("shown"));
}

TEST(HistoryComparisonView, ShowsThePendingOrFailedComparisonInPlaceOfItsColumn) {
    using namespace detail_StartPageDetailsTest;
    const DictationRecord none = record(QStringLiteral("stt_a"), std::nullopt, std::nullopt);
    const DictationRecord some = record(QStringLiteral("stt_a"), QStringLiteral("stt_b"), std::nullopt);
    const QString raw = QStringLiteral("raw");
    const std::optional<QString> failed = QStringLiteral("Zeitüberschreitung");
    struct Case {
        const DictationRecord* record;
        bool pending;
        std::optional<QString> error;
        ComparisonView::Second second;
    };
    for (const Case& c : {Case{&none, false, std::nullopt, ComparisonView::Second::none},
                          Case{&none, true, failed, ComparisonView::Second::pending},
                          Case{&some, false, failed, ComparisonView::Second::column},
                          Case{&none, false, failed, ComparisonView::Second::error}}) {
        const ComparisonView v = comparisonView(raw, std::nullopt, *c.record, QString(), c.pending, c.error);
        EXPECT_EQ(v.second, c.second);
        if (c.second == ComparisonView::Second::error) {
            EXPECT_EQ(v.error, *failed);
        }
    }
}

namespace detail_StartPageDetailsTest {

struct PageFixture {
    PageFixture() {
        defaults = std::make_shared<UserDefaults>(makeTempDir(QStringLiteral("defaults")) +
                                                  QStringLiteral("/defaults.json"));
        settings = std::make_unique<SettingsStore>(*defaults);
        HistoryStore::Setup setup;
        const QString support = makeTempDir(QStringLiteral("support"));
        setup.databaseFile = support + QStringLiteral("/history.sqlite");
        setup.folders = {support, QStringLiteral("at.qelto.test"), std::nullopt, makeTempDir()};
        setup.ioQueue = DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
        setup.audioFiles = std::make_shared<sim::SimAudioFiles>();
        setup.defaults = defaults;
        setup.busyTimeoutMs = 0;
        history = std::make_unique<HistoryStore>(std::move(setup));
        history->configure(settings.get(), nullptr);
        scheduler().settle();
    }
    ~PageFixture() {
        page.reset();
        announcements.reset();
        history.reset();
    }
    void makePage() {
        StartPageModel::Services s;
        s.history = history.get();
        s.settings = settings.get();
        s.confirm = &confirm;
        s.defaults = defaults;
        s.savePanel = &savePanel;
        s.pasteboard = pasteboard;
        s.announcements = announcements.get();
        s.gate = &gate;
        page = std::make_unique<StartPageModel>(std::move(s));
        page->pageShown();
    }

    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<AnnouncementService> announcements;
    AppCompatibilityGate gate;
    ConfirmCenter confirm;
    sim::SimSavePanel savePanel;
    std::shared_ptr<sim::SimPasteboard> pasteboard = std::make_shared<sim::SimPasteboard>();
    std::unique_ptr<StartPageModel> page;
};

} // namespace detail_StartPageDetailsTest

TEST(HistoryComparison, FollowsTheExpandedRowAndSharesTheStoredStage) {
    using namespace detail_StartPageDetailsTest;
    PageFixture f;
    f.settings->setTesterUIActive(true);
    f.settings->setTesterHistoryDetails(true);
    f.makePage();
    HistoryStore::DictationInput in;
    in.rawText = QStringLiteral("eins zwei");
    in.finalText = QStringLiteral("Eins zwei drei.");
    in.createdAt = scheduler().clock().wall();
    f.history->recordDictation(in);
    scheduler().settle();
    ASSERT_EQ(f.page->rowCount(), 1);
    const QString id = f.page->entryIDs().at(0);
    HistoryComparison& comparison = *f.page->comparison();

    f.page->toggleExpanded(id);
    EXPECT_EQ(comparison.rowID(), id);
    scheduler().settle();
    ASSERT_TRUE(comparison.stages().has_value());
    comparison.setStage(QStringLiteral("ai"));
    EXPECT_EQ(f.defaults->stringValue(HistoryComparison::kStageKey), QStringLiteral("ai"));
    EXPECT_EQ(comparison.mainText(), QStringLiteral("Eins zwei drei."));
    EXPECT_EQ(comparison.mainMarks(), (QVariantList{QPoint(0, 4), QPoint(10, 5)}));
    EXPECT_EQ(comparison.second(), QStringLiteral("none"));

    // Collapsing drops the stages; the stage choice stays for the next row.
    f.page->toggleExpanded(id);
    EXPECT_EQ(comparison.rowID(), QString());
    EXPECT_FALSE(comparison.stages().has_value());
    EXPECT_EQ(comparison.stage(), QStringLiteral("ai"));

    // Without a signed-in session the refinement cannot start: the spinner stops, one run at a time.
    f.page->toggleExpanded(id);
    scheduler().settle();
    comparison.rebuild();
    scheduler().settle();
    EXPECT_FALSE(comparison.rebuilding());
    EXPECT_TRUE(comparison.stages().has_value()) << "a failed refinement keeps what was shown";
}

TEST(StartPageBanner, ShowsTheCurrentBannerUnlessTheAppIsBlockedAndDismissesItByID) {
    using namespace detail_StartPageDetailsTest;
    PageFixture f;
    const QByteArray payload = R"({"banners":[
        {"id":"b1","type":"critical","title":"Wartung *heute*","body":"Ab 22 Uhr.",
         "link":{"label":"","url":"https://zelvan.test/status"}},
        {"id":"b2","type":"promo","title":"Neu","link":{"url":"http://zelvan.test"}}]})";
    f.defaults->set(AnnouncementService::kCachedPayloadKey, payload);
    AnnouncementService::Config config;
    config.allowedLinkDomains = {QStringLiteral("zelvan.test")};
    f.announcements =
        std::make_unique<AnnouncementService>(*f.defaults, config, test::plainAnnouncementSettings());
    f.announcements->start();
    scheduler().settle();
    f.makePage();

    // The page decides whether the banner shows; the banner's own model holds what it says.
    RecordingOpener opener;
    AnnouncementBannerModel banner(*f.announcements, opener);
    ASSERT_TRUE(f.page->bannerShown());
    EXPECT_TRUE(banner.warning());
    EXPECT_EQ(banner.markdown(), QStringLiteral("**Wartung \\*heute\\*** Ab 22 Uhr\\.")) << "escaped";
    EXPECT_TRUE(banner.hasAction());
    EXPECT_EQ(banner.actionLabel(), QStringLiteral("Mehr erfahren"));
    EXPECT_FALSE(banner.dismissible()) << "critical banners stay";
    banner.dismiss();
    EXPECT_EQ(f.announcements->current()->id, QStringLiteral("b1"));

    // A required update hides every banner until the block lifts.
    f.gate.observe(QStringLiteral("usage"), 426, {}, 0);
    scheduler().settle();
    ASSERT_TRUE(f.gate.isBlocked());
    EXPECT_FALSE(f.page->bannerShown());
}

namespace detail_StartPageDetailsTest {

QString writeSecond(sim::SimAudioFiles& files) {
    const QString path = makeTempDir(QStringLiteral("rec")) + QStringLiteral("/take.m4a");
    std::vector<float> samples(16000, 0.1f);
    auto writer = files.createForWriting(path, AudioFileSettings{});
    EXPECT_TRUE(writer.has_value());
    EXPECT_TRUE((*writer)->write(samples.data(), std::int64_t(samples.size())).has_value());
    return path;
}

struct PlayerFixture {
    std::shared_ptr<sim::SimAudioFiles> files = std::make_shared<sim::SimAudioFiles>();
    std::shared_ptr<sim::SimAudioPlayback> output = std::make_shared<sim::SimAudioPlayback>();
    QString path = writeSecond(*files);
    CountedPlaybackEngines engines{files, output};
    // Locator answers wait here until the test hands them out.
    HeldRecordingLocator locator;
    const QString keptName = QStringLiteral("kept.m4a");
};

} // namespace detail_StartPageDetailsTest

TEST(RecordingPlayback, AsksWhereTheFileLiesBeforeItsFirstUseThenPlaysAndPauses) {
    using namespace detail_StartPageDetailsTest;
    PlayerFixture f;
    RecordingPlayback playback(QString(), f.locator, f.keptName, f.engines);
    EXPECT_EQ(playback.timeText(), QStringLiteral("0:00 / 0:00"));
    playback.toggle();
    EXPECT_TRUE(playback.isPlaying()) << "set at once";
    EXPECT_EQ(f.engines.opened, 0) << "the resolver answers first";
    ASSERT_EQ(f.locator.questions.size(), 1u);
    EXPECT_EQ(f.locator.askedFor, std::vector{f.keptName});
    f.locator.questions[0](f.path);
    scheduler().settle();
    EXPECT_EQ(f.engines.opened, 1);
    EXPECT_EQ(playback.path(), f.path);
    EXPECT_TRUE(playback.isPlaying());
    EXPECT_EQ(playback.duration(), 1.0);
    scheduler().advance(500ms);
    playback.toggle();
    scheduler().settle();
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_EQ(playback.timeText(), QStringLiteral("0:01 / 0:01")) << "0.5 s rounds away from zero";
    EXPECT_DOUBLE_EQ(playback.fraction(), 0.5);
    playback.toggle();
    scheduler().settle();
    EXPECT_EQ(f.locator.questions.size(), 1u) << "the engine stays";
    EXPECT_DOUBLE_EQ(playback.currentTime(), 0.5) << "resumes where it paused";

    // Stopping (the player went) rewinds; a late report of the stopped engine changes nothing.
    playback.stop();
    EXPECT_EQ(playback.currentTime(), 0);
    scheduler().advance(300ms);
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_EQ(playback.currentTime(), 0);
}

TEST(RecordingPlayback, ASecondPressWhileResolvingPausesAndABarClickOnlyMovesThePosition) {
    using namespace detail_StartPageDetailsTest;
    PlayerFixture f;
    RecordingPlayback playback(QString(), f.locator, f.keptName, f.engines);
    playback.toggle();
    playback.toggle();
    EXPECT_FALSE(playback.isPlaying());
    f.locator.questions[0](f.path);
    scheduler().settle();
    EXPECT_EQ(f.engines.opened, 0) << "the cancelled resolution does nothing";

    playback.seek(0.25);
    ASSERT_EQ(f.locator.questions.size(), 2u);
    f.locator.questions[1](f.path);
    scheduler().settle();
    EXPECT_FALSE(playback.isPlaying());
    EXPECT_DOUBLE_EQ(playback.currentTime(), 0.25);
    EXPECT_EQ(playback.timeText(), QStringLiteral("0:00 / 0:01"));
    EXPECT_EQ(f.output->graphsMade(), 0) << "nothing plays";
}

TEST(RecordingPlayback, RetriesOnceWithTheResolvedFileAfterTheFileFailedToOpen) {
    using namespace detail_StartPageDetailsTest;
    PlayerFixture f;
    const QString missing = f.path + QStringLiteral(".missing");
    RecordingPlayback playback(missing, f.locator, f.keptName, f.engines);
    playback.toggle();
    f.locator.questions[0](std::nullopt); // unknown: keeps the given file
    scheduler().settle();
    EXPECT_FALSE(playback.isPlaying());
    ASSERT_EQ(f.locator.questions.size(), 2u) << "one retry";
    f.locator.questions[1](f.path);
    scheduler().settle();
    EXPECT_EQ(f.engines.opened, 2);
    EXPECT_TRUE(playback.isPlaying());
    EXPECT_EQ(playback.duration(), 1.0);

    // A resolver naming the same broken file ends the retry: the player stays at 0:00 / 0:00.
    PlayerFixture g;
    RecordingPlayback broken(missing, g.locator, g.keptName, g.engines);
    broken.toggle();
    g.locator.questions[0](missing);
    scheduler().settle();
    ASSERT_EQ(g.locator.questions.size(), 2u);
    g.locator.questions[1](missing);
    scheduler().settle();
    EXPECT_EQ(g.engines.opened, 1);
    EXPECT_FALSE(broken.isPlaying());
    EXPECT_EQ(broken.timeText(), QStringLiteral("0:00 / 0:00"));

    // Without a resolver (kept recordings) there is no retry.
    RecordingPlayback plain(missing, g.engines);
    plain.toggle();
    scheduler().settle();
    EXPECT_FALSE(plain.isPlaying());
    EXPECT_EQ(g.engines.opened, 2);
}

TEST(RecordingPlayback, WritesWholeSecondsAsMinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {{0, "0:00"},  {0.5, "0:01"},          {59.4, "0:59"},
                                                    {-3, "0:00"}, {75 * 60 + 3, "75:03"}, {3600, "60:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(RecordingPlayback::clockText(seconds), QString::fromLatin1(text)) << seconds;
}

} // namespace zv::test
