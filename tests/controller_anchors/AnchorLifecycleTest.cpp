// Anchoring a field of another application on the simulated desktop: commands, refusals, notices,
// log lines and every way an anchor ends.

#include "controller/DictationPipeline.h"
#include "fields/FieldTextAccessor.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "session/DictationSession.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

class AnchorLifecycleTest : public ::testing::Test {
public:
    void SetUp() override {
        desktop = std::make_shared<sim::SimDesktop>(1);
        fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
        desktop->addApplication(100, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
        const auto window = desktop->addWindow(100, QStringLiteral("Notes"));
        field = desktop->addTextField(window, QStringLiteral("Hello"));
        desktop->set(field, QStringLiteral("AXDescription"), QStringLiteral("Body"));
        desktop->focus(field);
        desktop->addApplication(200, QStringLiteral("org.example.Other"), QStringLiteral("Other"));

        rig = std::make_unique<PipelineCollaboratorSet>(PipelineCollaboratorSet::Given{.fields = fx.get()});
        session = rig->sessionHandle();
        controller = std::make_unique<DictationPipeline>(fakes.seams(), rig->collaborators());
        spies.install(*controller);
        test::admissionWrites(test::runs(*controller)).setEnabled(true);
        fakes.notices.on.postNotice = [this](const NotificationEvent& n) { notices.push_back(n); };
        spies.on.playRefusalTone = [this] { ++refusalSounds; };
        spies.on.reportAccessibilityMissing = [this] { ++accessibilityAsks; };
        LogCapture::instance().clear();
    }
    void TearDown() override {
        controller.reset();
        rig.reset();
        scheduler().advance(std::chrono::seconds(5));
        fx.reset();
    }

    static int linesWith(const QString& fragment) {
        ZVDiag::shared().waitForIo();
        int n = 0;
        for (const auto& line : LogCapture::instance().lines())
            n += line.message.contains(fragment);
        return n;
    }
    QString lastTitle() const {
        return notices.empty() ? QString() : notices.back().title.value_or(QString());
    }
    std::optional<QString> lastDetail() const {
        return notices.empty() ? std::nullopt : notices.back().detail;
    }
    // A browser (pid 300) in front with a page field focused.
    void browserInFront(const QString& bundle) {
        desktop->addApplication(300, bundle, QStringLiteral("Browser"));
        const auto window = desktop->addWindow(300, QStringLiteral("Page"));
        const auto area =
            desktop->addWebArea(window, QStringLiteral("https://site.example/"), QStringLiteral("Site"));
        const auto input = desktop->addTextField(area, QStringLiteral("x"), QStringLiteral("AXTextArea"));
        desktop->focus(input);
    }

    std::shared_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<FieldTextAccessor> fx;
    std::unique_ptr<PipelineCollaboratorSet> rig;
    std::shared_ptr<DictationSession> session;
    SeamFakes fakes; // declared before the controller: they outlive it
    PartSpies spies;
    std::unique_ptr<DictationPipeline> controller;
    sim::SimDesktop::Id field = 0;
    std::vector<NotificationEvent> notices;
    int refusalSounds = 0;
    int accessibilityAsks = 0;
};

// The key monitor's anchor key anchors the focused field and releases it again.
TEST_F(AnchorLifecycleTest, TheMonitorsAnchorKeyTogglesTheAnchor) {
    controller->configure();
    Q_EMIT rig->hotkey().fieldKeyPressed(GlobalHotkeyMonitor::FieldKey::anchor);
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor());
    Q_EMIT rig->hotkey().fieldKeyPressed(GlobalHotkeyMonitor::FieldKey::anchor);
    EXPECT_FALSE(test::anchoring(*controller).fieldAnchor());
    EXPECT_EQ(lastTitle(), QStringLiteral("Verankerung gelöst"));
}

TEST_F(AnchorLifecycleTest, AnchorToggleAndTheAnchoredApplicationQuitting) {
    test::anchoring(*controller).toggleFieldAnchor();
    const auto anchor = test::anchoring(*controller).fieldAnchor();
    ASSERT_TRUE(anchor);
    EXPECT_EQ(lastTitle(), QStringLiteral("Feld verankert: ") + anchor->label());
    EXPECT_FALSE(lastDetail());
    EXPECT_EQ(std::get<NotificationAutoDismiss>(notices.back().persistence).seconds, 3.0);
    EXPECT_EQ(notices.back().rootCause, NotificationRootCause::fieldAnchor);
    EXPECT_EQ(linesWith(QStringLiteral("insert.anchor_set web=0")), 1);

    // The same field again: released by the user.
    test::anchoring(*controller).toggleFieldAnchor();
    EXPECT_FALSE(test::anchoring(*controller).fieldAnchor());
    EXPECT_EQ(lastTitle(), QStringLiteral("Verankerung gelöst"));
    EXPECT_FALSE(lastDetail());
    EXPECT_EQ(linesWith(QStringLiteral("insert.anchor_release reason=user")), 1);
    EXPECT_EQ(refusalSounds, 0);

    // Another application quitting changes nothing; the anchored one releases the anchor.
    test::anchoring(*controller).toggleFieldAnchor();
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor());
    desktop->terminate(200);
    scheduler().settle();
    EXPECT_TRUE(test::anchoring(*controller).fieldAnchor());
    desktop->terminate(100);
    scheduler().settle();
    EXPECT_FALSE(test::anchoring(*controller).fieldAnchor());
    EXPECT_EQ(lastTitle(), QStringLiteral("Verankerung gelöst"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Das Feld ist nicht mehr verfügbar."));
    EXPECT_EQ(refusalSounds, 1); // no dictation runs: a failure
    EXPECT_EQ(linesWith(QStringLiteral("insert.anchor_lost reason=app_ended")), 1);
}

TEST_F(AnchorLifecycleTest, SignOutReleasesQuietly) {
    test::anchoring(*controller).toggleFieldAnchor();
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor());
    const auto before = notices.size();
    test::anchoring(*controller).releaseFieldAnchor(AnchorReleaseReason::signedOut, true);
    EXPECT_FALSE(test::anchoring(*controller).fieldAnchor());
    EXPECT_EQ(notices.size(), before);
    EXPECT_EQ(linesWith(QStringLiteral("insert.anchor_lost reason=signed_out")), 1);
}

TEST_F(AnchorLifecycleTest, CommandsThatAreRefused) {
    using R = TelemetryEvent::DeviceRejection;
    std::vector<R> rejected;
    const auto reject = [&](R r) { rejected.push_back(r); };

    session->setPhase(DictationSession::Phase::recording);
    test::anchoring(*controller).toggleFieldAnchorFromDevice(reject);
    EXPECT_EQ(lastTitle(), QStringLiteral("Erst nach dem Einfügen möglich"));
    EXPECT_EQ(std::get<NotificationAutoDismiss>(notices.back().persistence).seconds, 6.0);
    EXPECT_EQ(notices.back().iconName, ZVIcon::info);
    EXPECT_EQ(notices.back().rootCause, NotificationRootCause::fieldAnchor);
    session->setPhase(DictationSession::Phase::idle);

    test::pipelineWrites(test::runs(*controller)).setNeedsAccessibility(true);
    test::anchoring(*controller).toggleFieldAnchorFromDevice(reject);
    EXPECT_EQ(accessibilityAsks, 1);
    test::pipelineWrites(test::runs(*controller)).setNeedsAccessibility(false);

    desktop->set(field, QStringLiteral("AXSubrole"), QStringLiteral("AXSecureTextField"));
    test::anchoring(*controller).toggleFieldAnchorFromDevice(reject);
    EXPECT_EQ(lastTitle(), QStringLiteral("Feld nicht verankerbar"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Klicken Sie in ein Textfeld."));
    EXPECT_EQ(linesWith(QStringLiteral("insert.anchor_refused reason=secure")), 1);
    EXPECT_FALSE(test::anchoring(*controller).fieldAnchor());

    test::anchoring(*controller).focusFieldAnchorFromDevice(reject);
    EXPECT_EQ(lastTitle(), QStringLiteral("Kein Feld verankert"));

    EXPECT_EQ(rejected, (std::vector<R>{R::busy, R::noAx})); // a missing anchor reports nothing
    EXPECT_EQ(refusalSounds, 3);
}

TEST_F(AnchorLifecycleTest, BrowsersWithoutAReadyExtension) {
    // Chrome with no connection: the field stays anchored through accessibility.
    browserInFront(QStringLiteral("com.google.Chrome"));
    test::anchoring(*controller).toggleFieldAnchor();
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor());
    EXPECT_EQ(linesWith(QStringLiteral("insert.web_anchor_refused reason=no_connection")), 1);
    EXPECT_EQ(linesWith(QStringLiteral("insert.anchor_set web=1")), 1);
    EXPECT_FALSE(lastDetail());
    test::anchoring(*controller).releaseFieldAnchor(AnchorReleaseReason::signedOut, false);

    // Safari with its extension switched off: the hint once per run.
    desktop->setApplicationInfo(
        300, [](RunningApplication& a) { a.bundleId = QStringLiteral("com.apple.Safari"); });
    test::anchoring(*controller).setSafariExtensionState(FieldAnchoring::SafariExtensionState::disabled);
    test::anchoring(*controller).toggleFieldAnchor();
    ASSERT_TRUE(lastDetail());
    EXPECT_TRUE(lastDetail()->startsWith(QStringLiteral("Damit Safari im Hintergrund bleibt, schalten Sie")));
    test::anchoring(*controller).releaseFieldAnchor(AnchorReleaseReason::signedOut, false);
    test::anchoring(*controller).toggleFieldAnchor();
    EXPECT_TRUE(lastTitle().startsWith(QStringLiteral("Feld verankert: ")));
    EXPECT_FALSE(lastDetail());
}

TEST_F(AnchorLifecycleTest, AnchorStepsQueuedWhileRecordingAreDropped) {
    test::anchoring(*controller).toggleFieldAnchor();
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor());
    const auto before = notices.size();
    session->setPhase(DictationSession::Phase::recording);
    test::anchoring(*controller).requestFieldStep(true);
    EXPECT_EQ(anchoringState(*controller).pendingAnchorSteps, 0);
    EXPECT_FALSE(anchoringState(*controller).anchorStepWatch);
    EXPECT_FALSE(anchoringState(*controller).anchorTask);
    EXPECT_EQ(notices.size(), before);
}

TEST_F(AnchorLifecycleTest, AFieldStepThatCannotReadTheFrontApplicationIsCalledOffWithANotice) {
    desktop->terminate(100);
    test::anchoring(*controller).fieldStepFromDevice(true, {});
    EXPECT_EQ(lastTitle(), QStringLiteral("Feldwechsel abgebrochen"));
    EXPECT_EQ(notices.back().iconName, ZVIcon::info);
    EXPECT_EQ(notices.back().rootCause, NotificationRootCause::fieldNavigationFailed);
    EXPECT_EQ(refusalSounds, 1);
    EXPECT_EQ(linesWith(QStringLiteral("result=unreadable")), 1);
}

TEST_F(AnchorLifecycleTest, LogTextFromOutsideIsCleaned) {
    EXPECT_EQ(FieldAnchoring::cleanLogText(QStringLiteral("Route → failed (tab 3)!")),
              QStringLiteral("Route  failed (tab 3)"));
    EXPECT_EQ(FieldAnchoring::cleanLogText(QStringLiteral("a=b\nc") + QString(200, u'x')).size(), 118);
}

} // namespace zv::test
