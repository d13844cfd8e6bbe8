// What a finished dictation hands to the history, and what becomes of its recording.

#include "controller/DictationPipeline.h"
#include "foundation/DispatchQueue.h"
#include "foundation/UserDefaults.h"
#include "history/AudioFileStore.h"
#include "history/HistoryStore.h"
#include "platform/audiofile/AudioFile.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zv {

namespace detail_HistoryHandoverTest {

struct Fixture {
    Fixture() {
        // The store never answers: a persistence task that is followed up stays registered.
        fakes.flow.on.storeHistoryRecord = [this](const HistoryHandover& h, std::function<void(bool)>) {
            handovers.push_back(h);
        };
    }
    QString recording() {
        const QString url = rig.history().audioStore().makeCaptureURL(std::nullopt);
        QFile f(url);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("audio");
        return url;
    }

    // Declared before the controller: they outlive it.
    test::PipelineCollaboratorSet rig;
    SettingsStore* settings = &rig.settings();
    test::SeamFakes fakes;
    DictationPipeline c{fakes.seams(), rig.collaborators()};
    std::vector<HistoryHandover> handovers;
};

} // namespace detail_HistoryHandoverTest

TEST(HistoryHandover, RecordKeepFlagAndRecordingFollowTheRun) {
    using R = HistoryRetention;
    struct Case {
        const char* name;
        std::function<void(DictationOutcome&)> run;
        QString text;
        bool partial;
        bool rescued;
        R retention;
        bool stored;
        bool keep;
        bool followUp;
        bool recordingStays;
    };
    const auto plain = [](DictationOutcome&) {};
    const Case cases[] = {
        {"assistant answer", [](DictationOutcome& r) { r.wasAssistant = true; }, QStringLiteral("Antwort"),
         false, false, R::unlimited, false, false, false, false},
        {"field dictation", [](DictationOutcome& r) { r.wasFieldDictation = true; }, QStringLiteral("Text"),
         false, false, R::unlimited, false, false, false, false},
        {"partial result", plain, QStringLiteral("Teil"), true, false, R::unlimited, false, false, false,
         false},
        {"empty text", plain, QStringLiteral(" \n"), false, false, R::unlimited, false, false, false, false},
        {"unlimited", plain, QStringLiteral("Text"), false, false, R::unlimited, true, true, true, true},
        {"unlimited, rescued", plain, QStringLiteral("Text"), false, true, R::unlimited, true, true, true,
         true},
        {"seven days, rescued", plain, QStringLiteral("Text"), false, true, R::sevenDays, true, true, true,
         true},
        {"immediate", plain, QStringLiteral("Text"), false, false, R::immediate, true, false, false, false},
        {"immediate, rescued", plain, QStringLiteral("Text"), false, true, R::immediate, true, false, true,
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        detail_HistoryHandoverTest::Fixture f;
        k.run(test::resultsWrites(test::runs(f.c)).outcome());
        f.settings->setTranscriptRetention(k.retention);
        const QString url = f.recording();
        DictationResult result = test::sessionResult(f.c, k.text, url);
        result.rescued = k.rescued;
        result.partial = k.partial;
        test::delivery(f.c).saveToHistory(result, k.text);
        test::scheduler().settle();
        ASSERT_EQ(f.handovers.size(), k.stored ? 1u : 0u);
        if (k.stored) {
            const auto& h = f.handovers[0];
            EXPECT_EQ(h.keep, k.keep);
            EXPECT_EQ(h.rescued, k.rescued);
            EXPECT_EQ(h.input.finalText, k.text);
            EXPECT_EQ(h.input.sourceRecording, url);
            EXPECT_EQ(h.input.fromRecovery, k.rescued);
        }
        EXPECT_EQ(test::rescueState(f.c).rescuePersistenceTasks.count(url), k.followUp ? 1u : 0u);
        EXPECT_EQ(QFile::exists(url), k.recordingStays);
    }
}

TEST(HistoryHandover, RawTextComparisonAndHintsOnce) {
    detail_HistoryHandoverTest::Fixture f;
    f.settings->setMainLanguage(QStringLiteral("de"));
    test::resultsWrites(test::runs(f.c)).outcome().rawResult =
        QStringLiteral("hallo welt[[ZV-ZODI-DOT-0001]]");
    test::resultsWrites(test::runs(f.c)).outcome().appliedEnhancement = EnhancementLevel::light;
    test::admissionWrites(test::runs(f.c)).record().module = QStringLiteral("medical");
    test::admissionWrites(test::runs(f.c)).record().shadowActive = true;
    test::admissionWrites(test::runs(f.c)).record().shadowTerms = {QStringLiteral("Stent")};
    test::admissionWrites(test::runs(f.c)).record().fanoutCorrId = QStringLiteral("corr-1");
    test::admissionWrites(test::runs(f.c)).record().recordingDuration = 2.5;
    std::vector<NotificationEvent> notices;
    f.fakes.notices.on.postNotice = [&](const NotificationEvent& e) { notices.push_back(e); };
    QStringList setups;
    f.fakes.navigation.on.onShowModuleSetup = [&](const QString& slug) { setups << slug; };
    const QString url = f.recording();
    test::delivery(f.c).saveToHistory(test::sessionResult(f.c, QStringLiteral("Hallo Welt."), url),
                                      QStringLiteral("Hallo Welt."));
    ASSERT_EQ(f.handovers.size(), 1u);
    const HistoryStore::DictationInput& in = f.handovers[0].input;
    EXPECT_EQ(in.rawText, QStringLiteral("hallo welt."));
    EXPECT_EQ(in.enhancement, EnhancementLevel::light);
    EXPECT_DOUBLE_EQ(in.durationSeconds, 2.5);
    EXPECT_EQ(in.moduleSlug, QStringLiteral("medical"));
    ASSERT_TRUE(in.comparison);
    EXPECT_EQ(in.comparison->audioTempURL, url);
    EXPECT_EQ(in.comparison->context, QStringLiteral("default"));
    EXPECT_EQ(in.comparison->mainLanguage, QStringLiteral("de"));
    EXPECT_EQ(in.comparison->terms, QStringList{QStringLiteral("Stent")});
    EXPECT_EQ(in.fanoutCorrId, QStringLiteral("corr-1"));
    EXPECT_EQ(in.liveProvider, QStringLiteral("stt_a"));

    // The setup offer, once; while the welcome was never shown no retention line.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::moduleSetupOffer);
    EXPECT_EQ(notices[0].persistence, NotificationPersistence(NotificationAutoDismiss{12}));
    ASSERT_EQ(notices[0].actions.size(), 1u);
    notices[0].actions[0].perform([](bool) {});
    EXPECT_EQ(setups, QStringList{QStringLiteral("medical")});
    test::delivery(f.c).saveToHistory(test::sessionResult(f.c, QStringLiteral("Noch einmal."), std::nullopt),
                                      QStringLiteral("Noch einmal."));
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_FALSE(f.rig.session().noticeMessage());

    // After the welcome: the retention line, once, and only when the recorder has no other line.
    f.rig.defaults().setBool(QStringLiteral("welcomeShown.medical"), true);
    f.rig.session().setNoticeMessage(QStringLiteral("Anderer Hinweis"));
    test::delivery(f.c).saveToHistory(test::sessionResult(f.c, QStringLiteral("Drei."), std::nullopt),
                                      QStringLiteral("Drei."));
    EXPECT_EQ(f.rig.session().noticeMessage(), QStringLiteral("Anderer Hinweis"));
    f.rig.session().setNoticeMessage(std::nullopt);
    test::delivery(f.c).saveToHistory(test::sessionResult(f.c, QStringLiteral("Vier."), std::nullopt),
                                      QStringLiteral("Vier."));
    ASSERT_TRUE(f.rig.session().noticeMessage());
    EXPECT_TRUE(f.rig.session().noticeMessage()->contains(QStringLiteral("begrenzt aufbewahrt")));
    f.rig.session().setNoticeMessage(std::nullopt);
    test::delivery(f.c).saveToHistory(test::sessionResult(f.c, QStringLiteral("Fünf."), std::nullopt),
                                      QStringLiteral("Fünf."));
    EXPECT_FALSE(f.rig.session().noticeMessage());
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace zv
