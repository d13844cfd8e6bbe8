// What the main window shows (sign-in, first run, main window) and its scheme, the blocking card of
// an outdated version, the sign-in page's links and the web site's addresses: through the models
// and through the real window offscreen.

#include "app/Application.h"
#include "app/QmlEngineSetup.h"
#include "components/ContentBlur.h"
#include "components/Env.h"
#include "components/ImageItems.h"
#include "components/Links.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "models/Language.h"
#include "models/WebSite.h"
#include "networking/AppCompatibilityGate.h"
#include "shell/UpdaterController.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/AssistiveTechnology.h"
#include "support/BrowserStandIn.h"
#include "support/LinkFakes.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"
#include "support/WindowClick.h"
#include "views/AccountMessagePresenter.h"
#include "views/AccountPageModel.h"
#include "views/ActivationModel.h"
#include "views/AppBlockedOverlayModel.h"
#include "views/MainWindowModel.h"
#include "views/RootViewModel.h"
#include "views/module-setup/ModuleSetupPresenter.h"
#include "views/settings/SettingsViewModels.h"

#include <QAccessible>
#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_RootViewTest {

// Against a development service of the test's own: a signed-in app talks to nothing else.
std::unique_ptr<Application> simApp(const ServiceFixture& server) {
    Application::Options options;
    options.service = ServiceConfig::fromSetting(server.baseURL());
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    return std::make_unique<Application>(std::move(options));
}

// Runs the start-up wiring and lets the launch-time update check run out.
void passLaunchGate(Application& app) {
    scheduler().settle();
    scheduler().advance(UpdaterController::kLaunchGateWait);
    ASSERT_TRUE(app.updater().launchGatePassed());
}

QQuickItem* findItem(QQuickItem* at, const QString& name) {
    if (at->objectName() == name)
        return at;
    for (QQuickItem* child : at->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

bool shows(QQuickWindow* window, const QString& name) {
    QQuickItem* item = findItem(window->contentItem(), name);
    return item && item->isVisible();
}

void block(const char* body) {
    AppCompatibilityGate::shared()->observe(QStringLiteral("account"), 426, QByteArray(body), 0);
    scheduler().settle();
}

} // namespace detail_RootViewTest

TEST(RootViewModel, ContentFollowsTheGateTheSessionAndTheFirstRun) {
    using C = RootViewModel::Content;
    struct Case {
        bool gate, signedIn, onboarded, flow;
        C content;
    };
    const Case cases[] = {
        {false, true, true, true, C::Empty},      {false, false, false, true, C::Empty},
        {true, false, true, true, C::SignIn},     {true, false, false, false, C::SignIn},
        {true, true, false, true, C::Onboarding}, {true, true, true, true, C::Main},
        {true, true, false, false, C::Main}, // no flow yet: the main window stands in
    };
    for (const Case& c : cases)
        EXPECT_EQ(RootViewModel::contentFor(c.gate, c.signedIn, c.onboarded, c.flow), c.content)
            << c.gate << c.signedIn << c.onboarded << c.flow;
    // The sign-in and the first run are light whatever the setting; the main window follows it.
    for (const int setting : {int(ZVEnv::System), int(ZVEnv::Light), int(ZVEnv::Dark)}) {
        for (const C content : {C::Empty, C::SignIn, C::Onboarding})
            EXPECT_EQ(RootViewModel::schemeFor(content, setting), int(ZVEnv::Light));
        EXPECT_EQ(RootViewModel::schemeFor(C::Main, setting), setting);
    }
}

TEST(RootViewModel, FollowsSignInSignOutAndTheOnboardingReset) {
    using namespace detail_RootViewTest;
    ServiceFixture server;
    auto app = simApp(server);
    RootViewModel& root = app->rootViewModel();
    scheduler().settle();
    EXPECT_EQ(root.content(), RootViewModel::Empty) << "the launch-time check still runs";
    EXPECT_EQ(root.requestedScheme(), int(ZVEnv::Light));
    passLaunchGate(*app);
    EXPECT_EQ(root.content(), RootViewModel::SignIn);

    app->userDefaults().setString(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
    scheduler().settle();
    EXPECT_EQ(root.requestedScheme(), int(ZVEnv::Light)) << "signed out: light";
    signInTestUser(app->session());
    EXPECT_EQ(root.content(), RootViewModel::Onboarding) << "signed in, not yet onboarded";
    EXPECT_EQ(root.requestedScheme(), int(ZVEnv::Light)) << "the first run is light";

    app->settings().completeOnboarding();
    scheduler().settle();
    EXPECT_EQ(root.content(), RootViewModel::Main);
    EXPECT_EQ(root.requestedScheme(), int(ZVEnv::Dark));
    app->session().signOut();
    scheduler().settle();
    EXPECT_EQ(root.content(), RootViewModel::SignIn) << "onboarded but signed out";
    EXPECT_EQ(root.requestedScheme(), int(ZVEnv::Light));
    signInTestUser(app->session(), QStringLiteral("tok-2"));
    EXPECT_EQ(root.content(), RootViewModel::Main);
    app->settings().resetOnboarding();
    scheduler().settle();
    EXPECT_FALSE(app->userDefaults().boolValue(RootViewModel::kOnboardedKey).has_value());
    EXPECT_EQ(root.content(), RootViewModel::Onboarding) << "a reset first run shows again";
}

TEST(RootViewModel, AnOnboardingFlowShowsUntilItIsCompleted) {
    UserDefaults defaults(QDir::temp().filePath(QStringLiteral("root-view-defaults.plist")));
    RootViewModel::Inputs inputs;
    inputs.defaults = &defaults;
    inputs.onboardingFlow = QUrl(QStringLiteral("qrc:/flow.qml"));
    inputs.onboarding = std::make_unique<QObject>();
    QPointer<QObject> finisher(inputs.onboarding.get());
    {
        // Without a session store nobody is signed in.
        RootViewModel root(std::move(inputs));
        EXPECT_EQ(root.content(), RootViewModel::SignIn);
        EXPECT_EQ(root.onboarding(), finisher.data());
    }
    EXPECT_TRUE(finisher.isNull()) << "the finishing part lives as long as the model";
}

TEST(RootView, TheWindowShowsSignInThenTheMainWindowAndTheConfirmationOnlyAfterTheGate) {
    using namespace detail_RootViewTest;
    ServiceFixture server;
    auto app = simApp(server);
    bool confirmed = false;
    ConfirmRequest request;
    request.title = QStringLiteral("Sicher?");
    request.actions.push_back({QUuid::createUuid(), QStringLiteral("Ja"),
                               ConfirmRequest::Action::Role::standard, [&] { confirmed = true; }});
    app->confirmCenter().raise(request);
    ASSERT_TRUE(app->showMainWindow());
    QQuickWindow* window = app->mainWindow();
    EXPECT_FALSE(shows(window, QStringLiteral("confirmModal"))) << "not before the launch gate";
    EXPECT_FALSE(shows(window, QStringLiteral("sidebar")));
    EXPECT_FALSE(shows(window, QStringLiteral("activationView")));

    passLaunchGate(*app);
    EXPECT_TRUE(shows(window, QStringLiteral("activationView")));
    EXPECT_FALSE(shows(window, QStringLiteral("sidebar")));
    EXPECT_TRUE(shows(window, QStringLiteral("confirmModal"))) << "still pending: drawn now";
    EXPECT_EQ(window->property("darkAppearance").toBool(), false);
    app->confirmCenter().dismiss(request.id);

    signInTestUser(app->session());
    EXPECT_TRUE(shows(window, QStringLiteral("onboardingSlot")));
    EXPECT_FALSE(shows(window, QStringLiteral("sidebar")));
    EXPECT_FALSE(shows(window, QStringLiteral("activationView")));
    EXPECT_LT(window->property("contentFade").toDouble(), 1.0) << "signing in fades the first run in";
    app->settings().completeOnboarding();
    scheduler().settle();
    EXPECT_TRUE(shows(window, QStringLiteral("sidebar")));
    EXPECT_FALSE(shows(window, QStringLiteral("onboardingSlot")));
    EXPECT_FALSE(confirmed);
}

TEST(RootView, TheBlockingCardCoversTheModalAndSwallowsClicksAndEscape) {
    using namespace detail_RootViewTest;
    ServiceFixture server;
    auto app = simApp(server);
    passLaunchGate(*app);
    signInTestUser(app->session());
    ASSERT_TRUE(app->showMainWindow());
    QQuickWindow* window = app->mainWindow();
    window->show();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));

    ConfirmRequest request;
    request.title = QStringLiteral("Sicher?");
    app->confirmCenter().raise(request);
    block(R"({"success":false,"min_version":"3.0.1"})");
    ASSERT_TRUE(app->blockedOverlay().shown());
    ASSERT_TRUE(shows(window, QStringLiteral("blockedOverlay")));
    QQuickItem* message = findItem(window->contentItem(), QStringLiteral("blockedMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("text").toString(),
              QStringLiteral("Bitte aktualisiere auf Version 3.0.1 oder neuer, um %1 weiter zu nutzen.")
                  .arg(QCoreApplication::applicationName().isEmpty() ? QStringLiteral("ZelvanVoice")
                                                                     : QCoreApplication::applicationName()));

    // A click beside the card and Escape leave the card and the confirmation below it in place.
    sendClick(window, QPointF(20, 20));
    sendKey(window, Qt::Key_Escape);
    scheduler().settle();
    EXPECT_TRUE(shows(window, QStringLiteral("blockedOverlay")));
    EXPECT_TRUE(app->confirmCenter().request().has_value());
    EXPECT_TRUE(shows(window, QStringLiteral("confirmModal")));

    // An ordinary answer of the service to a later request lifts the block.
    AppCompatibilityGate::shared()->observe(QStringLiteral("account"), 200, R"({"success":true})", 1e9);
    scheduler().settle();
    EXPECT_FALSE(shows(window, QStringLiteral("blockedOverlay")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the card's items go
    sendKey(window, Qt::Key_Escape);
    EXPECT_FALSE(app->confirmCenter().request().has_value()) << "Escape reaches the modal again";
}

// A window that opens on its pages has made nothing of what it lays over them; each of those
// shows from such a window, when first wanted, as it shows from any other, and goes again. The
// presentation of account messages hears of the window's own modals and of its content, and
// signing out fades the sign-in in.
// Under a module's setup card the window's content stands blurred (radius 7) and takes no input,
// out of reach of the keyboard and of assistive technology; it comes back as the card goes. The
// window's ground is the window field without its warm light.
TEST(RootView, UnderACardTheContentIsBlurredAndOutOfReach) {
    using namespace detail_RootViewTest;
    ServiceFixture server;
    auto app = simApp(server);
    passLaunchGate(*app);
    signInTestUser(app->session());
    app->settings().completeOnboarding();
    for (const ContentModule& module : ContentModule::all())
        app->settings().defaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
    scheduler().settle();
    ASSERT_TRUE(app->showMainWindow());
    QQuickWindow* window = app->mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return window->isExposed() && shows(window, QStringLiteral("sidebar")); }));
    auto* field =
        qobject_cast<ZVWindowField*>(findItem(window->contentItem(), QStringLiteral("windowField")));
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->usesWarmLight());
    EXPECT_FALSE(field->warmField()) << "the plain window colour in the light appearance";
    QQuickItem* content = findItem(window->contentItem(), QStringLiteral("windowContent"));
    auto* blur = qobject_cast<ZVContentBlur*>(findItem(window->contentItem(), QStringLiteral("contentBlur")));
    ASSERT_TRUE(content && blur);

    AssistiveTechnologyOn screenReader;
    // Whether the sidebar's "Home" is announced, and whether the keyboard reaches anything of
    // the window's content.
    const auto announced = [&](const QString& name) {
        const std::function<bool(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                                         int depth) {
            if (!node || depth > 60)
                return false;
            if (node->text(QAccessible::Name) == name && !node->state().invisible)
                return true;
            for (int i = 0; i < node->childCount(); ++i)
                if (walk(node->child(i), depth + 1))
                    return true;
            return false;
        };
        return walk(QAccessible::queryAccessibleInterface(window), 0);
    };
    const auto tabReachesContent = [&] {
        QQuickItem* item = window->contentItem();
        for (int i = 0; i < 300; ++i) {
            item = item->nextItemInFocusChain(true);
            if (!item || item == window->contentItem())
                return false;
            if (content->isAncestorOf(item))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(announced(QStringLiteral("Home")));
    EXPECT_TRUE(tabReachesContent());
    const QImage sharp = window->grabWindow();
    EXPECT_TRUE(blur->picture().isNull()) << "no card, no picture of the content";

    app->router().requestModuleSetup(QStringLiteral("medical"), false);
    app->messagePresenter().setWindowReady(true);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return app->messagePresenter().showsModuleSetup() && blur->covering();
    }));
    EXPECT_DOUBLE_EQ(blur->radius(), 7);
    EXPECT_FALSE(content->isEnabled());
    EXPECT_FALSE(content->isVisible());
    EXPECT_FALSE(announced(QStringLiteral("Home")));
    EXPECT_FALSE(tabReachesContent());
    // The picture is the content, blurred: no sharp edge is left in it where the sharp window
    // has many (the sidebar's column, its labels).
    const QImage blurred = blur->picture().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(blurred.isNull());
    const auto sharpest = [](const QImage& image, const QRect& area) {
        int most = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x)
                most = std::max(most, std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y))));
        return most;
    };
    const QRect sidebarArea(16, 120, 200, 200);
    EXPECT_GT(sharpest(sharp.convertToFormat(QImage::Format_ARGB32), sidebarArea), 80);
    EXPECT_LT(sharpest(blurred, sidebarArea), 40);
    // A window resized under the card is pictured again, at its new size.
    window->setWidth(window->width() + 40);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return blur->picture().width() > blurred.width(); }));
    window->setWidth(window->width() - 40);

    app->moduleSetup().card()->close();
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return !app->messagePresenter().shown() && content->isVisible();
    }));
    EXPECT_TRUE(content->isEnabled());
    EXPECT_TRUE(announced(QStringLiteral("Home")));
    EXPECT_TRUE(tabReachesContent());
    EXPECT_TRUE(blur->picture().isNull()) << "the picture goes with the card";

    // The settings layer over the pages is part of the content as well.
    app->router().openSettings(SettingsCategory{});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shows(window, QStringLiteral("settingsLayer")); }));
    EXPECT_TRUE(announced(QStringLiteral("Allgemein")));
    auto* settingsBlur =
        qobject_cast<ZVContentBlur*>(findItem(window->contentItem(), QStringLiteral("settingsBlur")));
    ASSERT_TRUE(settingsBlur);
    app->router().requestModuleSetup(QStringLiteral("legal"), false);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return app->messagePresenter().showsModuleSetup() && settingsBlur->covering();
    }));
    EXPECT_FALSE(shows(window, QStringLiteral("settingsLayer")));
    EXPECT_FALSE(announced(QStringLiteral("Allgemein")));
    EXPECT_FALSE(settingsBlur->picture().isNull());
}

TEST(RootView, AWindowOpenedOnItsPagesShowsEachOverlayWhenFirstWanted) {
    using namespace detail_RootViewTest;
    ServiceFixture server;
    auto app = simApp(server);
    passLaunchGate(*app);
    signInTestUser(app->session());
    app->settings().completeOnboarding();
    scheduler().settle();
    ConfirmRequest request;
    request.title = QStringLiteral("Sicher?");
    const auto answerConfirmation = [&] {
        if (const auto& pending = app->confirmCenter().request())
            app->confirmCenter().answer(pending->id, pending->actions.front().id);
    };
    enum Effect { None, AccountModal, SignedOut };
    struct Case {
        const char* shown;
        std::function<void()> open, close;
        Effect effect = None;
    };
    const Case cases[] = {
        {"settingsSidebar", [&] { app->router().openSettings(SettingsCategory{}); },
         [&] { app->mainWindowModel().closeSettings(); }},
        {"moduleSetupCard", [&] { app->moduleSetup().show(QStringLiteral("medical"), false); },
         [&] { app->moduleSetup().hide(); }},
        {"deleteAccountSheet",
         [&] {
             app->accountPageModel().requestDeleteAccount();
             answerConfirmation();
         },
         [&] { app->accountPageModel().closeSheet(); }, AccountModal},
        {"commandReferenceDialog", [&] { app->mainWindowModel().openCommandReference(); },
         [&] { app->mainWindowModel().closeCommandReference(); }, AccountModal},
        {"confirmModal", [&] { app->confirmCenter().raise(request); },
         [&] { app->confirmCenter().dismiss(request.id); }},
        {"blockedOverlay", [&] { block(R"({"success":false,"min_version":"3.0.1"})"); },
         [&] {
             AppCompatibilityGate::shared()->observe(QStringLiteral("account"), 200, R"({"success":true})",
                                                     1e9);
         }},
        {"activationView", [&] { app->session().signOut(); }, [&] { signInTestUser(app->session()); },
         SignedOut},
    };
    for (const Case& c : cases) {
        const QString shown = QString::fromLatin1(c.shown);
        QQmlComponent component(&app->qmlEngine(), viewUrl(QStringLiteral("MainWindow.qml")));
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties(app->viewProperties(QStringLiteral("MainWindow.qml"))));
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->show();
        scheduler().settle();
        ASSERT_TRUE(shows(window, QStringLiteral("sidebar"))) << c.shown;
        EXPECT_FALSE(findItem(window->contentItem(), QStringLiteral("settingsLayer"))) << c.shown;
        EXPECT_TRUE(app->messagePresenter().showsContent()) << c.shown;
        c.open();
        scheduler().settle();
        EXPECT_TRUE(shows(window, shown)) << c.shown;
        EXPECT_EQ(app->messagePresenter().hasAccountModal(), c.effect == AccountModal) << c.shown;
        EXPECT_EQ(app->messagePresenter().showsContent(), c.effect != SignedOut) << c.shown;
        if (c.effect == SignedOut) {
            EXPECT_LT(window->property("contentFade").toDouble(), 1.0) << "signing out fades the sign-in in";
        }
        c.close();
        scheduler().settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(shows(window, shown)) << c.shown;
        EXPECT_TRUE(shows(window, QStringLiteral("sidebar"))) << c.shown;
        EXPECT_FALSE(app->messagePresenter().hasAccountModal()) << c.shown;
    }
}

TEST(AppBlockedOverlay, TextsNameTheRequiredVersionUnchanged) {
    EXPECT_EQ(AppBlockedOverlayModel::titleFor(QStringLiteral("ZelvanVoice")),
              QStringLiteral("ZelvanVoice ist nicht mehr kompatibel"));
    EXPECT_EQ(
        AppBlockedOverlayModel::messageFor(QStringLiteral("ZelvanVoice"), QStringLiteral("3.0.1")),
        QStringLiteral("Bitte aktualisiere auf Version 3.0.1 oder neuer, um ZelvanVoice weiter zu nutzen."));
    EXPECT_EQ(
        AppBlockedOverlayModel::messageFor(QStringLiteral("Z"), QStringLiteral("%2 <b>x</b>")),
        QStringLiteral("Bitte aktualisiere auf Version %2 <b>x</b> oder neuer, um Z weiter zu nutzen."));
    EXPECT_EQ(AppBlockedOverlayModel::messageFor(QStringLiteral("ZelvanVoice"), std::nullopt),
              QStringLiteral("Bitte aktualisiere auf die neueste Version, um ZelvanVoice weiter zu nutzen."));
}

TEST(AppBlockedOverlay, OnePressAtATimeTheDictationNoticeAndTheWebSiteOnlyWhileBlocked) {
    using namespace detail_RootViewTest;
    ServiceFixture server;
    auto app = simApp(server);
    scheduler().settle();
    RecordingRequiredInstall updates;
    RecordingOpener opener;
    int& calls = updates.calls;
    QList<QUrl>& opened = opener.opened;
    AppBlockedOverlayModel model(
        AppCompatibilityGate::shared(), QStringLiteral("ZelvanVoice"),
        webSiteAddress(QUrl(QStringLiteral("https://web.example")), QStringLiteral("/")), updates, opener);
    block(R"({"success":false})");
    ASSERT_TRUE(model.shown());

    model.installUpdate();
    model.installUpdate();
    ASSERT_EQ(calls, 1) << "the second press meets a disabled button";
    EXPECT_TRUE(model.checking());
    model.installBlocked(); // the updater must wait for a dictation
    EXPECT_FALSE(model.checking());
    EXPECT_TRUE(model.blockedByDictation());
    model.installUpdate();
    EXPECT_FALSE(model.blockedByDictation()) << "the notice goes at the press";
    ASSERT_EQ(calls, 2);
    model.installFellBack(); // nothing to install: the web site
    EXPECT_FALSE(model.checking());
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://web.example/"))});

    model.installUpdate();
    AppCompatibilityGate::shared()->observe(QStringLiteral("account"), 200, R"({"success":true})", 1e9);
    scheduler().settle();
    ASSERT_FALSE(model.shown());
    ASSERT_EQ(calls, 3);
    model.installFellBack();
    EXPECT_FALSE(model.checking());
    EXPECT_EQ(opened.size(), 1) << "unblocked meanwhile: no web page";
}

// The help page is in the language the program runs in: English chosen for the next start
// leaves it German until then, and a program started in English opens the English page.
TEST(WebSite, SettingsHelpOpensTheSupportPageOnlyFromAnHttpsBaseInTheRunningLanguage) {
    RecordingOpener opener;
    QList<QUrl>& opened = opener.opened;
    struct Case {
        const char* base;
        std::optional<AppUILanguage> storedBeforeStart;
        const char* path; // none: no address
    };
    const Case cases[] = {
        {"https://127.0.0.1:1", std::nullopt, "https://127.0.0.1:1/support/"},
        {"https://127.0.0.1:1", AppUILanguage::en, "https://127.0.0.1:1/en/support/"},
        {"http://127.0.0.1:1", AppUILanguage::en, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        opened.clear();
        {
            // What choosing the language and restarting leaves in the defaults.
            UserDefaults stored(ApplicationPaths(AppInfo::current().bundleIdentifier).defaultsFile());
            UILanguage::choose(stored, c.storedBeforeStart.value_or(AppUILanguage::de));
            stored.flush();
        }
        Application::Options options;
        options.service = ServiceConfig::fromSetting(QString::fromLatin1(c.base));
        options.platform = PlatformResolver::all(PlatformChoice::Sim);
        Application app(std::move(options));
        scheduler().settle();
        ZVLinks::setOpener(&opener);
        // Chosen while running: for the next start.
        app.settings().setUiLanguage(c.storedBeforeStart ? AppUILanguage::de : AppUILanguage::en);
        app.settingsViews().layer()->openHelp();
        ZVLinks::setOpener(nullptr);
        app.stop();
        if (!c.path) {
            EXPECT_TRUE(opened.isEmpty()) << "a plain http base gives no address";
            continue;
        }
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.front().toString(QUrl::RemoveQuery), QString::fromLatin1(c.path));
        EXPECT_EQ(QUrlQuery(opened.front()).queryItemValue(QStringLiteral("v")),
                  AppInfo::current().shortVersion);
        EXPECT_TRUE(QUrlQuery(opened.front()).hasQueryItem(QStringLiteral("os")));
    }
}

TEST(WebSite, AddressesComeFromAnHttpsBaseAndFixedPaths) {
    for (const auto& [language, prefix] :
         {std::pair{"en", "/en/"}, std::pair{"en-GB", "/en/"}, std::pair{"de", "/"}, std::pair{"de-AT", "/"},
          std::pair{"fr", "/"}, std::pair{"", "/"}})
        EXPECT_EQ(webLanguagePathPrefix(QString::fromLatin1(language)), QString::fromLatin1(prefix))
            << language;
    const QUrl base(QStringLiteral("https://web.example/ignored?x=1"));
    EXPECT_EQ(supportPageURL(base, QStringLiteral("/en/"), QStringLiteral("2.3.1"),
                             systemVersionTriple(QStringLiteral("14.5"))),
              QUrl(QStringLiteral("https://web.example/en/support/?v=2.3.1&os=14.5.0")));
    EXPECT_EQ(supportPageURL(base, QStringLiteral("/"), QString(), systemVersionTriple(QStringLiteral("15")))
                  ->toString(),
              QStringLiteral("https://web.example/support/?v=&os=15.0.0"));
    EXPECT_EQ(systemVersionTriple(QStringLiteral("12.8.1-rc")), QStringLiteral("12.8.0"));
    EXPECT_EQ(
        supportPageURL(base, QStringLiteral("/"), QStringLiteral("1.0 beta&x"), QStringLiteral("12.0.0"))
            ->query(QUrl::FullyEncoded),
        QStringLiteral("v=1.0%20beta%26x&os=12.0.0"));
    // Only https: a plain or other base gives no address at all.
    EXPECT_FALSE(webSiteAddress(QUrl(QStringLiteral("http://127.0.0.1:8787")), QStringLiteral("/")));
    EXPECT_FALSE(webSiteAddress(QUrl(QStringLiteral("file:///etc")), QStringLiteral("/")));
    EXPECT_EQ(
        webSiteAddress(QUrl(QStringLiteral("https://web.example:8443")), QStringLiteral("/datenschutz.php")),
        QUrl(QStringLiteral("https://web.example:8443/datenschutz.php")));
}

TEST(ActivationPage, StartsSignInOrRegistrationAndLinksTheSitesPages) {
    using namespace detail_RootViewTest;
    BrowserStandIn links;
    ServiceFixture server;
    auto app = simApp(server);
    scheduler().settle();
    ActivationModel page(&app->session(), QUrl(QStringLiteral("https://web.example")), QStringLiteral("de"));
    EXPECT_EQ(page.legalLinks(),
              QStringLiteral("Mit deiner Anmeldung akzeptierst du unsere "
                             "[Nutzungsbedingungen](https://web.example/nutzungsbedingungen.php) und die "
                             "[Datenschutzerklärung](https://web.example/datenschutz.php)."));
    ActivationModel plain(&app->session(), QUrl(QStringLiteral("http://127.0.0.1:8787")),
                          QStringLiteral("de"));
    EXPECT_EQ(plain.legalLinks(),
              QStringLiteral("Mit deiner Anmeldung akzeptierst du unsere Nutzungsbedingungen "
                             "und die Datenschutzerklärung."));

    page.linkAction(QStringLiteral("sprache"));
    scheduler().settle();
    EXPECT_TRUE(links.opened.isEmpty()) << "only the register action does something";
    page.linkAction(QStringLiteral("register"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !links.opened.isEmpty(); }));
    page.signIn();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return links.opened.size() == 2; }));
    EXPECT_EQ(links.opened[0].path(), QStringLiteral("/register.php"));
    EXPECT_EQ(links.opened[1].path(), QStringLiteral("/login.php"));
    EXPECT_EQ(page.authError(), QString());
}

} // namespace zv::test
