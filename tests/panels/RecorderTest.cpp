// The notch recorder: what its view shows for a dictation's state, the labels on virtual time,
// and the presenter's show, two-stage hide and rebuild of stale panels.

#include "support/SessionProbe.h"

#include "components/ScreenGeometry.h"
#include "foundation/UserDefaults.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "stores/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/ManualScheduler.h"
#include "support/PanelWindowFakes.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"
#include "views/recorder/RecorderPresenter.h"
#include "views/recorder/RecorderViewModel.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <limits>

namespace zv::test {

using std::chrono::milliseconds;
using Phase = DictationSession::Phase;
using RecorderDisplay = RecorderViewModel::DisplayState;

namespace detail_RecorderTest {

// Displays set by the test; `changed` is emitted by hand.
class FakeScreens final : public ScreenSource {
public:
    ScreenLayout layout() const override { return current; }
    double primaryTop() const override { return 0; }
    double primaryHeight() const override { return 1080; }
    ScreenLayout current;
};

ScreenInfo plainScreen() {
    return {QStringLiteral("plain"),
            QRectF(0, 0, 1920, 1080),
            QRectF(0, 0, 1920, 1052),
            0,
            std::nullopt,
            std::nullopt};
}
ScreenInfo notchedScreen() {
    return {QStringLiteral("notched"),  QRectF(1920, 0, 1512, 982), QRectF(1920, 0, 1512, 950), 32,
            QRectF(1920, 950, 656, 32), QRectF(2776, 950, 656, 32)};
}

class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        defaults = std::make_unique<UserDefaults>(makeTempDir() + QStringLiteral("/d.plist"));
        settings = std::make_unique<SettingsStore>(*defaults);
    }
    RecorderViewModel& model(NotchGeometry geometry = {200, 32, true}) {
        vm = std::make_unique<RecorderViewModel>(session, published, *settings, visibility, geometry);
        return *vm;
    }
    void advance(milliseconds d) { scheduler().advance(d); }

    std::shared_ptr<DictationSession> session = DictationSession::create({}, test::unavailableSessionPeers());
    PublishedDictation published{*session};
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settings;
    RecorderVisibility visibility;
    std::unique_ptr<RecorderViewModel> vm;
};

class PresenterFixture : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        screens.current = {{plainScreen(), notchedScreen()}, 0, QPointF(10, 10)};
        presenter =
            std::make_unique<RecorderPresenter>(session, published, *settings, screens, windows, desktop);
    }
    void TearDown() override { presenter.reset(); }

    FakeScreens screens;
    sim::SimDesktop desktop;
    PlainPanelWindows windows{QSize(620, 400)};
    int& built = windows.built;
    std::unique_ptr<RecorderPresenter> presenter;
};

} // namespace detail_RecorderTest

using detail_RecorderTest::PresenterFixture;
using detail_RecorderTest::RecorderFixture;

TEST_F(RecorderFixture, ThePillIsTheNotchAndTwoWingsWideOr372WithoutANotch) {
    struct Case {
        const char* name;
        NotchGeometry geometry;
        bool visible, collapsing, tester, horizontalCollapse;
        double width;
    };
    const std::vector<Case> cases = {
        {"200 notch, shown", {200, 32, true}, true, false, false, false, 428},
        {"200 notch, hidden", {200, 32, true}, false, false, false, false, 200},
        {"no notch, shown", {180, 25, false}, true, false, false, false, 372},
        {"no notch, hidden", {180, 25, false}, false, false, false, false, 186},
        {"collapsing keeps the width", {200, 32, true}, true, true, false, true, 428},
        {"tester with horizontal collapse narrows", {200, 32, true}, true, true, true, true, 200},
        {"zero-wide notch collapses to 1", {0, 32, true}, false, false, false, false, 1},
    };
    for (const Case& c : cases) {
        settings->setTesterUIActive(c.tester);
        settings->setHorizontalCloseCollapse(c.horizontalCollapse);
        visibility.setVisible(c.visible);
        visibility.setCollapsing(c.collapsing);
        EXPECT_DOUBLE_EQ(model(c.geometry).pillWidth(), c.width) << c.name;
    }
}

TEST_F(RecorderFixture, ProcessingLabelsAfterPointSevenSecondsAndConnectingAfterTwo) {
    visibility.setVisible(true);
    RecorderViewModel& m = model();
    session->setPhase(Phase::connecting);
    advance(milliseconds(1999));
    EXPECT_FALSE(m.showsStatusLabel()) << "a short connect leaves the wing empty";
    advance(milliseconds(1));
    EXPECT_TRUE(m.showsStatusLabel());
    EXPECT_EQ(m.statusText(), QStringLiteral("Verbinde \u2026"));

    session->setPhase(Phase::finalizing);
    advance(milliseconds(500));
    session->setPhase(Phase::refining);
    EXPECT_FALSE(m.showsStatusLabel()) << "a 0.5 s phase never shows its label";
    advance(milliseconds(699));
    EXPECT_FALSE(m.showsStatusLabel());
    advance(milliseconds(1));
    EXPECT_TRUE(m.showsStatusLabel());
    EXPECT_EQ(m.statusText(), QStringLiteral("Verfeinern \u2026"));

    // Testers choose: at once, never, or after their own delay (a non-number is 0.7 s).
    settings->setTesterUIActive(true);
    settings->setStatusLabelMode(StatusLabelMode::instant);
    session->setPhase(Phase::assisting);
    EXPECT_TRUE(m.showsStatusLabel());
    settings->setStatusLabelMode(StatusLabelMode::hidden);
    advance(milliseconds(5000));
    EXPECT_FALSE(m.showsStatusLabel());
    settings->setStatusLabelMode(StatusLabelMode::delayed);
    for (const auto& [delay, expected] : std::vector<std::pair<double, Duration>>{
             {1.5, milliseconds(1500)},
             {-3, Duration::zero()},
             {std::numeric_limits<double>::quiet_NaN(), milliseconds(700)},
             {std::numeric_limits<double>::infinity(), milliseconds(700)}}) {
        settings->setStatusLabelDelay(delay);
        EXPECT_EQ(m.labelDelay(), expected) << delay;
    }
}

TEST_F(RecorderFixture, WarningsAndErrorsShowInTheErrorRowWithAmberOrRed) {
    visibility.setVisible(true);
    RecorderViewModel& m = model();
    session->setPhase(Phase::recording);
    SessionProbe::setMicLive(*session, true);
    EXPECT_EQ(m.displayState(), RecorderDisplay::active);
    EXPECT_FALSE(m.hasLightOverride());

    SessionProbe::setStreamDetached(*session, true);
    EXPECT_EQ(m.displayState(), RecorderDisplay::error);
    EXPECT_EQ(m.errorText(), QStringLiteral("Verbindung unterbrochen. Aufnahme läuft weiter."));
    EXPECT_EQ(m.lightOverride(), QColor(199, 122, 26));

    // With live text the warning moves under it.
    session->setPreviewText(QStringLiteral("Hallo Welt"));
    EXPECT_EQ(m.displayState(), RecorderDisplay::liveText);
    EXPECT_EQ(m.errorText(), QString());
    EXPECT_EQ(m.recordingWarning(), QStringLiteral("Verbindung unterbrochen. Aufnahme läuft weiter."));

    SessionProbe::setStreamDetached(*session, false);
    SessionProbe::setMicSilent(*session, true);
    EXPECT_EQ(m.recordingWarning(), QStringLiteral("Kein Ton vom Mikrofon."));

    session->setErrorMessage(QStringLiteral("Keine Verbindung zum Server."));
    EXPECT_EQ(m.displayState(), RecorderDisplay::error);
    EXPECT_EQ(m.errorText(), QStringLiteral("Keine Verbindung zum Server."));
    EXPECT_EQ(m.lightOverride(), QColor(200, 68, 59));
    EXPECT_EQ(m.statusText(), QStringLiteral("Fehler"));

    // A tester without live preview sees no live text.
    session->setErrorMessage(std::nullopt);
    settings->setTesterUIActive(true);
    settings->setLiveTextPreview(false);
    EXPECT_FALSE(m.showsLiveText());
}

// A long text is laid out only as far as the zone can show it: its newest end, whole graphemes,
// with a start that stays put while the text grows, so laying it out costs what is shown.
TEST_F(RecorderFixture, TheLiveTextLaysOutOnlyTheEndTheZoneCanShow) {
    visibility.setVisible(true);
    RecorderViewModel& m = model();
    session->setPhase(Phase::recording);
    QString text;
    for (int i = 0; text.size() < 200000; ++i)
        text += QString::number(i % 10);
    session->setPreviewText(text);
    const qsizetype capacity = LiveTextZone::capacity(200 + 2 * RecorderViewModel::kWingWidth, 250);
    const QString shown = m.previewText();
    EXPECT_GE(shown.size(), capacity);
    EXPECT_LE(shown.size(), capacity + 64);
    EXPECT_TRUE(text.endsWith(shown));
    EXPECT_TRUE(m.showsLiveText());

    // Words added: the start stays where it was until the text passed a further step.
    QStringList starts;
    for (int i = 0; i < 8; ++i) {
        text += QStringLiteral("x");
        session->setPreviewText(text);
        starts << m.previewText().left(16);
    }
    starts.removeDuplicates();
    EXPECT_LE(starts.size(), 2);

    // Whole graphemes at the cut: a run of emoji and combining marks is never split inside one.
    QString marks;
    for (int i = 0; i < 40000; ++i)
        marks += i % 2 ? QStringLiteral("e\u0301") : QStringLiteral("\U0001F469\u200D\U0001F4BB");
    const QString cut = LiveTextZone::shownText(marks, 1000);
    EXPECT_TRUE(marks.endsWith(cut));
    EXPECT_TRUE(cut.startsWith(QStringLiteral("e\u0301")) || cut.startsWith(QStringLiteral("\U0001F469")));
    EXPECT_EQ(LiveTextZone::shownText(QStringLiteral("Hallo Welt"), 1000), QStringLiteral("Hallo Welt"));
}

TEST_F(RecorderFixture, TheLiveTextZoneNeverShrinksWithinADictationAndKeepsTheNewestLines) {
    visibility.setVisible(true);
    RecorderViewModel& m = model();
    session->setPhase(Phase::recording);
    m.reportTextHeight(120);
    m.reportTextHeight(80);
    EXPECT_DOUBLE_EQ(m.zoneHeight(80, 1), 120);
    EXPECT_DOUBLE_EQ(m.zoneHeight(20, 1), 120);
    session->setPhase(Phase::finalizing);
    session->setPhase(Phase::connecting);
    EXPECT_DOUBLE_EQ(m.textHeight(), 0) << "a new dictation starts small";
    EXPECT_DOUBLE_EQ(m.zoneHeight(20, 1), 54) << "at least 54 pt open";
    m.reportTextHeight(90);
    visibility.setVisible(false);
    EXPECT_DOUBLE_EQ(m.textHeight(), 0) << "hiding forgets the height";

    // Taller than the cap: bottom-anchored, the fade over the top; otherwise the fade sits above.
    EXPECT_DOUBLE_EQ(m.zoneHeight(400, 1), 250);
    EXPECT_DOUBLE_EQ(m.zoneHeight(400, 0.5), 125);
    EXPECT_DOUBLE_EQ(m.textTop(250, 400), -150);
    EXPECT_DOUBLE_EQ(m.fadeTop(400), 0);
    EXPECT_DOUBLE_EQ(m.textTop(100, 100), 0);
    EXPECT_DOUBLE_EQ(m.fadeTop(100), -48);
}

TEST_F(PresenterFixture, ShowOpensOneTurnLaterAndHideCollapsesInTwoStages) {
    presenter->show();
    QQuickWindow* panel = presenter->panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(presenter->visibility().isVisible()) << "renders collapsed first";
    scheduler().settle();
    EXPECT_TRUE(presenter->visibility().isVisible());
    // Top centre of the notched display (x 1920 … 3432, top edge at Qt's y 98).
    EXPECT_EQ(panel->position(), QPoint(1920 + 756 - 310, 1080 - 982));
    EXPECT_EQ(presenter->geometry(), (NotchGeometry{200, 32, true}));
    EXPECT_TRUE(logs().contains(QStringLiteral("Recorder"), QStringLiteral("isOnActiveSpace=true")));

    presenter->hide();
    scheduler().advance(milliseconds(239));
    EXPECT_FALSE(presenter->visibility().isCollapsing());
    scheduler().advance(milliseconds(1));
    EXPECT_TRUE(presenter->visibility().isCollapsing());
    scheduler().advance(milliseconds(399));
    EXPECT_TRUE(panel->isVisible());
    scheduler().advance(milliseconds(1));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(presenter->visibility().isVisible());
    EXPECT_FALSE(presenter->visibility().isCollapsing());
    EXPECT_EQ(presenter->panel(), panel) << "the panel stays for the next show";
}

TEST_F(PresenterFixture, AShowCancelsAHideInEitherStage) {
    presenter->show();
    scheduler().settle();
    // The controller's pattern at a start: hide, then show at once.
    presenter->hide();
    presenter->show();
    scheduler().advance(milliseconds(1000));
    EXPECT_FALSE(presenter->visibility().isCollapsing());
    EXPECT_TRUE(presenter->panel()->isVisible());

    // A show in stage B brings the pill back without a new opening.
    presenter->hide();
    scheduler().advance(milliseconds(300));
    EXPECT_TRUE(presenter->visibility().isCollapsing());
    presenter->show();
    EXPECT_FALSE(presenter->visibility().isCollapsing());
    scheduler().advance(milliseconds(1000));
    EXPECT_TRUE(presenter->visibility().isVisible());

    // Two hides: only the second collapses, 0.24 s after it.
    presenter->hide();
    scheduler().advance(milliseconds(200));
    presenter->hide();
    scheduler().advance(milliseconds(200));
    EXPECT_FALSE(presenter->visibility().isCollapsing());
    scheduler().advance(milliseconds(40));
    EXPECT_TRUE(presenter->visibility().isCollapsing());
    scheduler().advance(milliseconds(400));

    // A hide of a hidden recorder changes nothing.
    presenter->hide();
    scheduler().advance(milliseconds(1000));
    EXPECT_FALSE(presenter->visibility().isCollapsing());
    EXPECT_FALSE(presenter->panel()->isVisible());
}

TEST_F(PresenterFixture, APanelHiddenWhileTheDesktopChangedIsRebuilt) {
    presenter->show();
    scheduler().settle();
    presenter->markStaleIfHidden();
    EXPECT_FALSE(presenter->needsRecreate()) << "a shown panel is left alone";
    presenter->hide();
    scheduler().advance(milliseconds(640));
    presenter->markStaleIfHidden();
    EXPECT_TRUE(presenter->needsRecreate());
    presenter->show();
    EXPECT_EQ(built, 2);
    EXPECT_FALSE(presenter->needsRecreate());
    EXPECT_TRUE(logs().contains(QStringLiteral("Recorder"), QStringLiteral("Primär-Recreate")));

    // The window manager keeps the panel on another desktop than the one the user sees: a first
    // read may come before it has moved the panel; a second one 0.1 s later still finds it there,
    // and the panel is rebuilt at once.
    presenter->hide();
    scheduler().advance(milliseconds(640));
    desktop.placeWindow(presenter->panel()->winId(), 0);
    desktop.setCurrentDesktop(1);
    presenter->show();
    scheduler().settle();
    EXPECT_EQ(built, 2) << "the first read is a caveat";
    scheduler().advance(milliseconds(100));
    EXPECT_EQ(built, 3);
    EXPECT_TRUE(presenter->panel()->isVisible());
    EXPECT_TRUE(logs().contains(QStringLiteral("Recorder"), QStringLiteral("Backup-Recreate")));

    // The panel is on the shown desktop by the second read: it stays.
    presenter->hide();
    scheduler().advance(milliseconds(640));
    desktop.placeWindow(presenter->panel()->winId(), 0);
    presenter->show();
    scheduler().settle();
    desktop.placeWindow(presenter->panel()->winId(), std::nullopt); // now on every desktop
    scheduler().advance(milliseconds(100));
    EXPECT_EQ(built, 3);
    EXPECT_TRUE(logs().contains(QStringLiteral("Recorder"), QStringLiteral("nach Settle")));
}

TEST_F(PresenterFixture, ChangedScreensMoveTheShownPanelAndRemeasureTheNotch) {
    presenter->show();
    scheduler().settle();
    screens.current = {{detail_RecorderTest::plainScreen()}, 0, QPointF(10, 10)};
    Q_EMIT screens.changed();
    EXPECT_EQ(presenter->geometry(), (NotchGeometry{180, 28, false}));
    EXPECT_EQ(presenter->viewModel().pillWidth(), 372);
    EXPECT_EQ(presenter->panel()->position(), QPoint(960 - 310, 0));
    EXPECT_EQ(built, 1);
}

} // namespace zv::test
