// The recorder and the live pill in the real application on a private X desktop (Xvfb and a
// window manager): a dictation's phases on the simulated desktop reach the controller, which shows
// the recorder (or, in a live output mode, the pill) as real override-redirect windows. Each state
// is grabbed to PNG in light and dark under the build folder (panel-grabs/).

#include "support/SessionProbe.h"

#include "app/Application.h"
#include "components/Appearance.h"
#include "components/SchwebePanel.h"
#include "controller/DictationPipeline.h"
#include "support/ControllerState.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"
#include "views/livepill/LivePillPresenter.h"
#include "views/recorder/RecorderPresenter.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace zv::test {

using std::chrono::milliseconds;
using Phase = DictationSession::Phase;

namespace detail_DictationPanelsDesktopTest {

class DictationPanels : public ::testing::Test {
protected:
    void SetUp() override {
        ZV_REQUIRE_DESKTOP();
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
        scheduler().settle(); // the launch steps configure the controller
        ASSERT_TRUE(app->recorderPresenter());
        ASSERT_TRUE(app->livePillPresenter());
        session = app->dictationSession();
        grabs = QDir(binaryDir()).filePath(QStringLiteral("panel-grabs"));
        QDir().mkpath(grabs);
    }
    void TearDown() override {
        if (app)
            app->stop();
    }

    // The item of `window` named `name`, the visible one where there are several; or none.
    static QQuickItem* item(QQuickWindow* window, const char* name) {
        if (!window)
            return nullptr;
        const QList<QQuickItem*> all = window->findChildren<QQuickItem*>(QLatin1String(name));
        for (QQuickItem* candidate : all)
            if (candidate->isVisible())
                return candidate;
        return all.isEmpty() ? nullptr : all.front();
    }
    bool until(const std::function<bool()>& condition) { return scheduler().pumpUntil(condition); }
    // Lets the pill's animations end (they run on the window's own clock).
    void rest() {
        const auto deadline = std::chrono::steady_clock::now() + milliseconds(700);
        scheduler().pumpUntil([&] { return std::chrono::steady_clock::now() > deadline; },
                              std::chrono::milliseconds(1500));
    }
    void grab(QQuickWindow* window, const QString& name) {
        ASSERT_TRUE(window);
        for (const bool dark : {false, true}) {
            app->appearance().choose(dark ? 2 : 1);
            rest();
            const QImage image = window->grabWindow();
            ASSERT_FALSE(image.isNull());
            const QString file =
                QStringLiteral("%1/%2-%3.png")
                    .arg(grabs, name, dark ? QStringLiteral("dark") : QStringLiteral("light"));
            EXPECT_TRUE(image.save(file)) << file.toStdString();
            // The desktop itself, with the panel over whatever lies beneath it.
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            EXPECT_TRUE(
                screen.save(QStringLiteral("%1/%2-%3-screen.png")
                                .arg(grabs, name, dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
        app->appearance().choose(0);
    }

    std::unique_ptr<Application> app;
    std::shared_ptr<DictationSession> session;
    QString grabs;
};

} // namespace detail_DictationPanelsDesktopTest

using detail_DictationPanelsDesktopTest::DictationPanels;

TEST_F(DictationPanels, ADictationInTheStandardModeShowsTheRecorderAtTheTopOfTheScreen) {
    DictationPipeline& c = app->dictationPipeline();
    c.enable(); // signed in and onboarded
    ASSERT_TRUE(c.isEnabled());
    test::admissionWrites(runs(c)).setOutputMode(DictationOutputMode::standard);
    SessionProbe::setDictation(*session, QUuid::createUuid());
    session->setPhase(Phase::connecting);
    session->setPhase(Phase::recording);
    RecorderPresenter& recorder = *app->recorderPresenter();
    QQuickWindow* panel = recorder.panel();
    ASSERT_TRUE(panel) << "the controller showed the recorder";
    ASSERT_TRUE(until([&] { return panel->isExposed() && recorder.visibility().isVisible(); }));
    EXPECT_TRUE(panel->flags() & Qt::BypassWindowManagerHint) << "never key: override-redirect";
    EXPECT_FALSE(panel->isActive());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(panel->position(), QPoint(screen.center().x() + 1 - 310, screen.top()));

    SessionProbe::setMicLive(*session, true);
    session->setPreviewText(QStringLiteral("Guten Morgen, ich diktiere gerade einen Brief an die "
                                           "Hausverwaltung wegen der Heizung im dritten Stock."));
    ASSERT_TRUE(until([&] { return item(panel, "liveText") && item(panel, "liveText")->isVisible(); }));
    QQuickItem* pill = item(panel, "recorderPill");
    ASSERT_TRUE(pill);
    EXPECT_DOUBLE_EQ(recorder.viewModel().pillWidth(), 186 * 2); // no notch on this screen
    // Without a compositing manager the window is cut to the pill: square where it meets the top
    // edge, round at its bottom corners, and nothing of the clear rest shows black.
    ASSERT_FALSE(windowSystemComposites());
    rest();
    {
        const QRect shape = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height())).toRect();
        const QRegion mask = panel->mask();
        EXPECT_TRUE(mask.contains(shape.center()));
        EXPECT_TRUE(mask.contains(shape.topLeft())) << "the square top corner";
        EXPECT_TRUE(mask.contains(shape.topRight()));
        EXPECT_FALSE(mask.contains(shape.bottomLeft())) << "the round bottom corner";
        EXPECT_FALSE(mask.contains(shape.bottomRight()));
        EXPECT_FALSE(mask.contains(QPoint(shape.center().x(), shape.bottom() + 4))) << "the clear rest";
    }
    grab(panel, QStringLiteral("recorder-livetext"));
    // Words that keep arriving re-lay the live text without its height feeding back into it.
    for (const QString& more :
         {QStringLiteral(" Bitte"), QStringLiteral(" melden"), QStringLiteral(" Sie sich.")}) {
        session->setPreviewText(session->previewText() + more);
        ASSERT_TRUE(until(
            [&] { return item(panel, "liveText")->property("text").toString() == session->previewText(); }));
    }
    EXPECT_FALSE(logs().containsAnywhere(QStringLiteral("Binding loop")));

    SessionProbe::setStreamDetached(*session, true);
    EXPECT_TRUE(until([&] { // it fades in
        return item(panel, "warningLine")->isVisible() &&
               item(panel, "warningLine")->parentItem()->opacity() == 1;
    }));
    grab(panel, QStringLiteral("recorder-warning-under-text"));
    session->setPreviewText(QString());
    EXPECT_EQ(recorder.viewModel().errorText(),
              QStringLiteral("Verbindung unterbrochen. Aufnahme läuft weiter."));
    grab(panel, QStringLiteral("recorder-connection-warning"));
    SessionProbe::setStreamDetached(*session, false);

    session->setPhase(Phase::finalizing);
    scheduler().advance(milliseconds(700));
    EXPECT_TRUE(recorder.viewModel().showsStatusLabel());
    // The spinner, or its label where the desktop asks for reduced motion.
    const auto shown = [&](const char* name) { return item(panel, name) && item(panel, name)->isVisible(); };
    ASSERT_TRUE(until([&] { return shown("recorderSpinner") || shown("statusLabel"); }));
    grab(panel, QStringLiteral("recorder-processing"));

    session->setErrorMessage(QStringLiteral("Die Verbindung zum Server ist abgebrochen."));
    grab(panel, QStringLiteral("recorder-error"));
    session->setErrorMessage(std::nullopt);

    // The end of the dictation: the pill collapses, the panel leaves the screen.
    session->setPhase(Phase::idle);
    c.seams().panels.hideRecorder();
    scheduler().advance(milliseconds(640));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(DictationPanels, ALiveDictationShowsThePillNearTheBottomAndLetsClicksThrough) {
    DictationPipeline& c = app->dictationPipeline();
    c.enable(); // signed in and onboarded
    ASSERT_TRUE(c.isEnabled());
    test::admissionWrites(runs(c)).setOutputMode(DictationOutputMode::direct);
    SessionProbe::setDictation(*session, QUuid::createUuid());
    SessionProbe::setTranslation(*session, QStringLiteral("EN"));
    session->setAnchorLabel(QStringLiteral("Nachricht an Team"));
    session->setPhase(Phase::connecting);
    session->setPhase(Phase::recording);
    LivePillPresenter& pill = *app->livePillPresenter();
    QQuickWindow* panel = pill.panel();
    ASSERT_TRUE(panel) << "the controller showed the live pill";
    EXPECT_FALSE(app->recorderPresenter()->panel() && app->recorderPresenter()->panel()->isVisible());
    ASSERT_TRUE(until([&] { return panel->isExposed() && pill.visibility().isVisible(); }));
    EXPECT_TRUE(c.livePillVisible());
    EXPECT_TRUE(panel->flags() & Qt::WindowTransparentForInput);
    SessionProbe::setMicLive(*session, true);
    ASSERT_TRUE(until([&] { return item(panel, "pillBars") && item(panel, "pillBars")->isVisible(); }));
    // The private desktop has no compositing manager: the window is cut to the capsule, so neither
    // its clear rest nor the shadow shows black around it.
    ASSERT_FALSE(windowSystemComposites());
    rest();
    QQuickItem* capsule = item(panel, "livePill");
    ASSERT_TRUE(capsule);
    const QRect shape = capsule->mapRectToScene(QRectF(0, 0, capsule->width(), capsule->height())).toRect();
    const QRegion mask = panel->mask();
    EXPECT_TRUE(mask.contains(shape.center()));
    EXPECT_FALSE(mask.contains(QPoint(2, 2))) << "the clear rest of the window";
    EXPECT_FALSE(mask.contains(shape.topLeft())) << "the capsule's round end";
    EXPECT_FALSE(mask.contains(QPoint(shape.center().x(), shape.bottom() + 6))) << "the shadow";
    grab(panel, QStringLiteral("livepill-recording"));

    session->setPhase(Phase::finalizing);
    grab(panel, QStringLiteral("livepill-processing"));

    session->setPhase(Phase::idle);
    scheduler().advance(milliseconds(340));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(c.livePillVisible());
}

} // namespace zv::test
