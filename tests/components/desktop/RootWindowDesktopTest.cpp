// The main window of the real application on the private desktop, against the development
// service: without a session it shows the sign-in; a click on "Im Browser anmelden" opens the
// service's sign-in page, whose link back to the app signs in, and the first run follows. Its
// pages are clicked through with the simulated permissions, the Menu key pressed on the keyboard
// and a dictation on the simulated desktop in the practice; the main window ends it. A required
// update then covers everything with a card that takes every click. Sign-in, every first-run page
// and the card are grabbed to PNG.

#include "XInput.h"

#include "app/Application.h"
#include "controller/DictationPipeline.h"
#include "devservice/DictationRoutes.h"
#include "networking/AccountTypes.h"
#include "networking/AppCompatibilityGate.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "session/DictationSession.h"
#include "shell/UpdaterController.h"
#include "stores/AppRouter.h"
#include "stores/SessionStore.h"
#include "stores/SettingsKeys.h"
#include "support/BrowserStandIn.h"
#include "support/PipeMic.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "views/onboarding/DemoDictationStepModel.h"
#include "views/onboarding/MicTestLevelBars.h"
#include "views/onboarding/OnboardingFlowModel.h"
#include "views/onboarding/PermissionsStepModel.h"

#include <QAccessible>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zv::test {

namespace detail_RootWindowDesktopTest {

QQuickItem* item(QQuickWindow* window, const QString& name) {
    std::function<QQuickItem*(QQuickItem*)> search = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == name)
            return at;
        for (QQuickItem* child : at->childItems()) {
            if (QQuickItem* found = search(child))
                return found;
        }
        return nullptr;
    };
    return search(window->contentItem());
}

bool shows(QQuickWindow* window, const QString& name) {
    QQuickItem* found = item(window, name);
    return found && found->isVisible();
}

// The item of this name that is on screen, when there is one.
QQuickItem* shown(QQuickItem* at, const QString& name) {
    if (!at->isVisible())
        return nullptr;
    if (at->objectName() == name)
        return at;
    for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = shown(child, name))
            return found;
    return nullptr;
}

QPoint centreOf(QQuickItem* it) {
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

// The texts a user can see under `root`: every visible item's own text.
void collectVisibleTexts(QQuickItem* root, QStringList& out) {
    if (!root || !root->isVisible())
        return;
    if (const QVariant text = root->property("text");
        text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        out << text.toString();
    for (QQuickItem* child : root->childItems())
        collectVisibleTexts(child, out);
}

// Grabs the window to a picture; what it shows says what is true on this Linux desktop: no Mac,
// Dock, Safari or AirPods, and no Mac key marks.
void grab(QQuickWindow* window, const QString& name) {
    QStringList texts;
    collectVisibleTexts(window->contentItem(), texts);
    static const QRegularExpression macWords(
        QStringLiteral("\\bMac\\b|macOS|Dock|Safari|AirPods|Menüleiste|[⌘⌥⌃]"));
    EXPECT_EQ(texts.filter(macWords), QStringList{}) << name.toStdString();
    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("root-window"));
    QDir().mkpath(dir);
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// Presses the visible item of this name and lets the window answer.
void press(QQuickWindow* window, const char* name) {
    QQuickItem* it = shown(window->contentItem(), QString::fromLatin1(name));
    ASSERT_TRUE(it) << name << " is not on screen";
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(it));
    scheduler().settle();
}

// Runs virtual time on in steps while real I/O is pumped, until `done`: the simulated microphone
// records on virtual time, the service answers over real sockets.
bool runUntil(const std::function<bool()>& done, int steps = 600) {
    for (int i = 0; i < steps; ++i) {
        if (done())
            return true;
        scheduler().advance(std::chrono::milliseconds(50));
        scheduler().pumpUntil(done, std::chrono::milliseconds(10));
    }
    return done();
}

// The first run, page by page, as a user clicks it through; each page grabbed once it is on screen.
void walkTheFirstRun(Application& app, QQuickWindow* window) {
    OnboardingFlowModel& flow = app.onboardingFlow();
    auto reaches = [&](const char* step) {
        return scheduler().pumpUntil([&] {
            scheduler().settle();
            return flow.stepRaw() == QLatin1String(step);
        });
    };
    // A built-in microphone that hears a tone.
    auto* capture = dynamic_cast<sim::SimAudioCapture*>(app.platform().audioCapture.get());
    ASSERT_TRUE(capture);
    sim::SimInputDevice microphone{.id = 11,
                                   .uid = QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"),
                                   .name = QStringLiteral("Eingebautes Mikrofon"),
                                   .isBuiltIn = true};
    capture->addDevice(microphone);
    capture->setDefaultInput(microphone.id);
    auto& mic = static_cast<sim::SimMicrophonePermission&>(*app.platform().microphonePermission);
    mic.setStatus(MicrophoneAuthorization::authorized);
    app.permissionsStep().refreshStatus();
    scheduler().settle();
    ASSERT_EQ(flow.stepRaw(), QStringLiteral("permissions"));
    grab(window, QStringLiteral("RootWindow-onboarding-1-permissions"));
    press(window, "GatedContinueButton");
    ASSERT_TRUE(reaches("micTest"));

    // The level bars follow what the microphone hears and draw a frame for every frame of the window.
    auto* bars = window->findChild<MicTestLevelBars*>();
    ASSERT_TRUE(bars);
    EXPECT_TRUE(runUntil([&] { return bars->source() && bars->source()->level() > 0; }, 100))
        << "the microphone's level did not reach the bars";
    const quint64 frames = bars->frames();
    grab(window, QStringLiteral("RootWindow-onboarding-2-micTest"));
    EXPECT_GT(bars->frames(), frames);
    press(window, "MicTestContinue");
    ASSERT_TRUE(reaches("language2"));
    grab(window, QStringLiteral("RootWindow-onboarding-3-language2"));
    press(window, "LanguageContinue");
    ASSERT_TRUE(reaches("powerKey"));
    grab(window, QStringLiteral("RootWindow-onboarding-4-powerKey"));
    // It names and draws the key a Linux keyboard has for it: the Menu key, which plays Fn.
    QQuickItem* prompt = shown(window->contentItem(), QStringLiteral("PowerKeyPrompt"));
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->property("text").toString(), QStringLiteral("Drücke die Menütaste unten rechts."));
    QQuickItem* caps = shown(window->contentItem(), QStringLiteral("PowerKeyCaps"));
    ASSERT_TRUE(caps);
    QAccessibleInterface* capsA11y = QAccessible::queryAccessibleInterface(caps);
    ASSERT_TRUE(capsA11y);
    EXPECT_EQ(capsA11y->text(QAccessible::Name), QStringLiteral("Menü"));

    // The key page lets on once the Menu key, the dictation key, was pressed on the keyboard.
    XInput keys;
    ASSERT_TRUE(keys.isOpen());
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        keys.key("Menu", true);
        keys.key("Menu", false);
        scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(100));
        return shown(window->contentItem(), QStringLiteral("PowerKeySuccess")) != nullptr;
    })) << "the key page did not take the Menu key";
    grab(window, QStringLiteral("RootWindow-onboarding-4-powerKey-pressed"));
    press(window, "GatedContinueButton");
    ASSERT_TRUE(reaches("demoDictation"));
    grab(window, QStringLiteral("RootWindow-onboarding-5-demoDictation"));

    // A dictation on the simulated desktop, held on the dictation key: its result lets on.
    auto* practice = window->findChild<DemoDictationStepModel*>();
    ASSERT_TRUE(practice);
    auto* tap = dynamic_cast<sim::SimEventTap*>(app.platform().eventTap.get());
    ASSERT_TRUE(tap);
    auto fn = [&](bool down) {
        TapEvent e;
        e.type = TapEvent::Type::flagsChanged;
        e.keyCode = 63;
        e.flags = down ? 0x800000 : 0;
        tap->inject(e);
    };
    DictationSession* session = &app.dictationPipeline().collaborators().session;
    fn(true);
    runUntil([&] { return session->phase() == DictationSession::Phase::recording; }, 200);
    runUntil([] { return false; }, 30);
    fn(false);
    ASSERT_TRUE(runUntil([&] { return practice->done(); })) << "the practice dictation had no result";
    // The success fades in over 0.3 s.
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(500));
    grab(window, QStringLiteral("RootWindow-onboarding-5-demoDictation-done"));
    press(window, "GatedContinueButton");
    ASSERT_TRUE(reaches("demoAssistant"));
    grab(window, QStringLiteral("RootWindow-onboarding-6-demoAssistant"));

    // The assistant's lesson is left for later: the first run ends.
    press(window, "DemoAssistantLater");
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return app.userDefaults().boolValue(SettingsKey::hasCompletedOnboarding).value_or(false);
    }));
}

} // namespace detail_RootWindowDesktopTest

TEST(RootWindowDesktop, SignsInThroughTheServicePageAndTheUpdateCardTakesEveryClick) {
    using namespace detail_RootWindowDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    dev::installDictationRoutes(server.service());
    BrowserStandIn browser;
    Application::Options options;
    options.service = ServiceConfig::fromSetting(server.baseURL());
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    Application app(std::move(options));
    scheduler().settle();
    scheduler().advance(UpdaterController::kLaunchGateWait);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));

    ASSERT_TRUE(shows(window, QStringLiteral("activationView")));
    EXPECT_FALSE(shows(window, QStringLiteral("sidebar")));
    EXPECT_FALSE(shows(window, QStringLiteral("signInWaiting")));
    EXPECT_FALSE(shows(window, QStringLiteral("signInError")));
    grab(window, QStringLiteral("RootWindow-signin"));

    QQuickItem* button = item(window, QStringLiteral("signInButton"));
    ASSERT_TRUE(button);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(button));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !browser.opened.isEmpty(); }));
    const QUrl page = browser.opened.first();
    EXPECT_EQ(page.path(), QStringLiteral("/login.php"));

    // The browser's part: the service's page links back to the app.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(page)));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return reply->isFinished(); }));
    const QRegularExpressionMatch href =
        QRegularExpression(QStringLiteral("id=\"continue\" href=\"([^\"]+)\""))
            .match(QString::fromUtf8(reply->readAll()));
    ASSERT_TRUE(href.hasMatch());
    const QUrl link(href.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
    ASSERT_EQ(link.scheme(), QStringLiteral("zelvantone"));

    // The desktop hands the link to the running app.
    app.openURL(link);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.session().isSignedIn(); }));
    scheduler().settle();
    EXPECT_FALSE(shows(window, QStringLiteral("activationView")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shows(window, QStringLiteral("onboardingSlot")); }))
        << "signed in, not yet onboarded: the first run";
    EXPECT_FALSE(shows(window, QStringLiteral("sidebar")));
    walkTheFirstRun(app, window);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shows(window, QStringLiteral("sidebar")); }))
        << "onboarded: the main window";
    EXPECT_FALSE(shows(window, QStringLiteral("onboardingSlot")));

    // A required update: the card covers the window; clicks beside it reach nothing below.
    AppCompatibilityGate::shared()->observe(QStringLiteral("account"), 426,
                                            R"({"success":false,"min_version":"3.0.1"})", 0);
    scheduler().settle();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shows(window, QStringLiteral("blockedOverlay")); }));
    const MainDestination before = app.router().selectedTab();
    QQuickItem* row = item(window, QStringLiteral("nav-konto"));
    ASSERT_TRUE(row);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(row));
    QTest::keyClick(window, Qt::Key_Escape);
    scheduler().settle();
    EXPECT_EQ(app.router().selectedTab(), before);
    EXPECT_TRUE(shows(window, QStringLiteral("blockedOverlay")));
    grab(window, QStringLiteral("RootWindow-update-overlay"));
    app.stop();
}

// The first run's microphone page in the root window, measuring the private PulseAudio source:
// silence keeps the bars low, a tone fed into the pipe lifts their level.
TEST(RootWindowDesktop, MicrophonePageHearsThePulseAudioSource) {
    using namespace detail_RootWindowDesktopTest;
    ZV_REQUIRE_DESKTOP();
    if (qgetenv("ZV_TEST_PULSE") != "1") {
        if (qgetenv("CI") == "true")
            FAIL() << "no PulseAudio microphone (tests/support/with-pulseaudio.sh) although CI=true";
        GTEST_SKIP() << "needs the PulseAudio microphone: run through tests/support/with-pulseaudio.sh";
    }
    PipeMic pipe(qgetenv("ZV_TEST_PULSE_MIC_FIFO"));
    ASSERT_TRUE(pipe.isOpen());
    Application::Options options;
    options.platform = PlatformResolver::all(PlatformChoice::Sim).with("AUDIOCAPTURE", PlatformChoice::Real);
    Application app(std::move(options));
    scheduler().settle();
    scheduler().advance(UpdaterController::kLaunchGateWait);
    app.userDefaults().setString(SettingsKey::onboardingStep, QStringLiteral("micTest"));
    const auto sample = decodeAuthResponse(
        R"({"token":"tok-A","user":{"id":7,"organisation_id":1,"email":"a@b.c","display_name":"A","role":"member"}})");
    ASSERT_TRUE(sample);
    app.session().persistSession(*sample);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.session().isSignedIn(); }));
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    MicTestLevelBars* bars = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        bars = window->findChild<MicTestLevelBars*>();
        return bars && bars->isVisible() && bars->source();
    })) << "the first run did not show its microphone page";

    // Real time runs on; the page's own delays run on virtual time beside it.
    auto level = [&] {
        scheduler().advance(std::chrono::milliseconds(50));
        return bars->source()->level();
    };
    std::vector<float> tone(std::size_t(3 * kPipeMicRate));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(i) / kPipeMicRate));
    pipe.splice(tone);
    EXPECT_TRUE(scheduler().pumpUntil([&] { return level() > 0.05f; }))
        << "the tone on the PulseAudio source did not reach the bars";
    grab(window, QStringLiteral("RootWindow-onboarding-2-micTest-pulseaudio"));
    app.stop();
}

} // namespace zv::test
