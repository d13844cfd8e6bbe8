// The live pill: what it shows for a dictation's phase, and its presenter's show, close and
// rebuild on virtual time.

#include "support/SessionProbe.h"

#include "components/ScreenGeometry.h"
#include "support/LogCapture.h"
#include "support/ManualScheduler.h"
#include "support/PanelWindowFakes.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"
#include "views/livepill/LivePillPresenter.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

using std::chrono::milliseconds;
using Phase = DictationSession::Phase;
using PillDisplay = LivePillViewModel::DisplayState;

namespace detail_LivePillTest {

class FakeScreens final : public ScreenSource {
public:
    ScreenLayout layout() const override { return current; }
    double primaryTop() const override { return 0; }
    double primaryHeight() const override { return 1080; }
    ScreenLayout current;
};

class LivePillFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Two displays side by side; the one on the right has a 40 pt dock at the bottom.
        screens.current = {{{QStringLiteral("left"), QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1052), 0,
                             std::nullopt, std::nullopt},
                            {QStringLiteral("right"), QRectF(1920, 0, 1600, 1080),
                             QRectF(1920, 40, 1600, 1012), 0, std::nullopt, std::nullopt}},
                           0,
                           QPointF(2500, 500)};
        presenter = std::make_unique<LivePillPresenter>(session, published, screens, windows);
    }
    void TearDown() override { presenter.reset(); }

    std::shared_ptr<DictationSession> session = DictationSession::create({}, test::unavailableSessionPeers());
    PublishedDictation published{*session};
    FakeScreens screens;
    PlainPanelWindows windows{QSize(360, 96)};
    int& built = windows.built;
    std::unique_ptr<LivePillPresenter> presenter;
};

} // namespace detail_LivePillTest

using detail_LivePillTest::LivePillFixture;

TEST_F(LivePillFixture, EmergesOnTheScreenUnderThePointerAndClosesAfterItsHold) {
    presenter->hide(); // before any show: nothing
    EXPECT_FALSE(presenter->panel());

    presenter->show();
    QQuickWindow* panel = presenter->panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->flags() & Qt::WindowTransparentForInput) << "clicks pass through";
    // Centred on the right display's visible frame, 26 pt above its dock.
    EXPECT_EQ(panel->position(), QPoint(1920 + 800 - 180, 1080 - (40 + 26 + 96)));
    EXPECT_FALSE(presenter->visibility().isVisible());
    scheduler().settle();
    EXPECT_TRUE(presenter->visibility().isVisible());

    // A second show re-places the panel, without a second emerge.
    screens.current.mouse = QPointF(100, 100);
    presenter->show();
    EXPECT_EQ(panel->position(), QPoint(960 - 180, 1080 - (0 + 26 + 96)));

    presenter->hide();
    EXPECT_TRUE(presenter->visibility().isClosing());
    scheduler().advance(milliseconds(200));
    presenter->show(); // called back within the hold
    EXPECT_FALSE(presenter->visibility().isClosing());
    scheduler().advance(milliseconds(1000));
    EXPECT_TRUE(panel->isVisible());

    presenter->hide();
    scheduler().advance(milliseconds(200));
    presenter->hide(); // restarts the hold
    scheduler().advance(milliseconds(339));
    EXPECT_TRUE(panel->isVisible());
    scheduler().advance(milliseconds(1));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(presenter->visibility().isVisible());
    EXPECT_FALSE(presenter->visibility().isClosing());
}

TEST_F(LivePillFixture, ThePhaseDecidesWhatThePillShows) {
    LivePillViewModel& model = presenter->viewModel();
    EXPECT_EQ(model.displayState(), PillDisplay::collapsed);
    EXPECT_DOUBLE_EQ(model.pillScale(), 0.86);
    EXPECT_DOUBLE_EQ(model.pillOffset(), 16);
    EXPECT_DOUBLE_EQ(model.pillOpacity(), 0);
    presenter->show();
    scheduler().settle();
    struct Case {
        Phase phase;
        PillDisplay display;
    };
    for (const Case& c : std::vector<Case>{{Phase::idle, PillDisplay::closing},
                                           {Phase::connecting, PillDisplay::connecting},
                                           {Phase::recording, PillDisplay::recording},
                                           {Phase::finalizing, PillDisplay::processing},
                                           {Phase::refining, PillDisplay::processing},
                                           {Phase::assisting, PillDisplay::processing},
                                           {Phase::cancelling, PillDisplay::closing},
                                           {Phase::rescuing, PillDisplay::closing}}) {
        session->setPhase(c.phase);
        EXPECT_EQ(model.displayState(), c.display) << DictationSession::phaseName(c.phase).toStdString();
        EXPECT_EQ(model.showsBars(), c.display == PillDisplay::recording);
        EXPECT_DOUBLE_EQ(model.pillOpacity(), 1) << "shown in every phase until a hide";
    }
    session->setPhase(Phase::recording);
    SessionProbe::setMicSilent(*session, true);
    EXPECT_TRUE(model.hasLightOverride()) << "amber while the microphone is silent";
    session->setPhase(Phase::finalizing);
    EXPECT_FALSE(model.hasLightOverride());

    SessionProbe::setTranslation(*session, QStringLiteral("EN"));
    session->setAnchorLabel(QStringLiteral("Betreff"));
    model.refresh();
    EXPECT_TRUE(model.showsTranslationChip());
    EXPECT_EQ(model.translationCode(), QStringLiteral("EN"));
    EXPECT_EQ(model.anchorLabel(), QStringLiteral("Betreff"));

    presenter->hide();
    EXPECT_DOUBLE_EQ(model.pillOpacity(), 0);
    EXPECT_DOUBLE_EQ(model.pillScale(), 0.92);
    EXPECT_DOUBLE_EQ(model.pillOffset(), 10);
}

TEST_F(LivePillFixture, APillHiddenWhileTheDesktopChangedIsRebuiltOnItsNextShow) {
    presenter->show();
    scheduler().settle();
    presenter->markStaleIfHidden();
    EXPECT_FALSE(presenter->needsRecreate());
    presenter->hide();
    scheduler().advance(milliseconds(340));
    presenter->markStaleIfHidden();
    EXPECT_TRUE(presenter->needsRecreate());
    presenter->show();
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(presenter->panel()->isVisible());
    EXPECT_TRUE(logs().contains(QStringLiteral("LivePill"), QStringLiteral("stale-Flag")));
}

} // namespace zv::test
