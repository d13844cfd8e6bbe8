// zv-screenshots OUTPUT_DIR: builds the app through the application object, shows its windows
// and writes each one to OUTPUT_DIR/<objectName>.png. Meant to run offscreen with the software
// scene graph (scripts/screenshots.sh sets that up).

#include "agent/AgentLoopManager.h"
#include "app/AppInfoReader.h"
#include "app/Application.h"
#include "components/Appearance.h"
#include "components/Env.h"
#include "controller/DictationPipeline.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "models/Language.h"
#include "networking/AccountTypes.h"
#include "networking/AppCompatibilityGate.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/SessionStore.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "views/AccountPageModel.h"
#include "views/MainWindowModel.h"
#include "views/RootViewModel.h"
#include "views/module-setup/ModuleSetupPresenter.h"
#include "views/settings/AgentModusPageModel.h"
#include "views/settings/SettingsViewModels.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <functional>

namespace zv::detail_screenshots {

// Where the pictures go, how many were written and whether one failed.
struct Shots {
    QString outputDir;
    int written = 0;
    int result = 0;

    // Grabs `window` into `fileName` in the output folder and names the file it wrote. A picture
    // that is required and could not be written fails the run; another one is left out.
    bool write(QQuickWindow* window, const QString& fileName, bool required) {
        const QString path = QDir(outputDir).filePath(fileName);
        const QImage image = window ? window->grabWindow() : QImage();
        if (image.isNull() || !image.save(path)) {
            if (required) {
                std::fprintf(stderr, "zv-screenshots: could not write %s\n", qPrintable(path));
                result = 1;
            }
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        ++written;
        return true;
    }
};

// Signing in fades the new content in; offscreen its animation moves on with each frame drawn,
// so the pictures wait for the frames of the fade.
void letTheFadeEnd(zv::Application& app) {
    QQuickWindow* window = app.mainWindow();
    // The page's own entrance follows the fade.
    for (int i = 0, after = 0; window && i < 600 && after < 150; ++i) {
        (void)window->grabWindow();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (window->property("contentFade").toDouble() >= 1)
            ++after;
    }
}

// Offscreen the animations hardly move on between pictures, and how far they get depends on how
// fast the frames are drawn: those of the window (the page's slide, the fades of its parts and
// of its content) are taken to their ends.
void settleAnimations(QQuickWindow* window) {
    for (int i = 0; i < 12; ++i) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        for (QObject* object : window->findChildren<QObject*>())
            if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool())
                QMetaObject::invokeMethod(object, "complete");
        (void)window->grabWindow();
    }
}

// Every visible window as it first shows.
void shootVisibleWindows(Shots& shots) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quickWindow = qobject_cast<QQuickWindow*>(window);
        if (!quickWindow || !quickWindow->isVisible())
            continue;
        const QString name = quickWindow->objectName().isEmpty()
                                 ? QStringLiteral("window-%1").arg(shots.written)
                                 : quickWindow->objectName();
        shots.write(quickWindow, name + QStringLiteral(".png"), true);
    }
}

// A sample session, kept in this throw-away home only, and the first run's dictation key page.
void signInSample(Shots& shots, zv::Application& app) {
    // A sample session, kept in this throw-away home only: the main window follows.
    zv::AuthResponse sample;
    sample.token = QStringLiteral("screenshots");
    sample.user = zv::UserProfile{1, 1, QStringLiteral("anna@example.com"), QStringLiteral("Anna"),
                                  QStringLiteral("member")};
    // Signed in, the first run opens at its dictation key page; then it is done with.
    app.userDefaults().setString(zv::SettingsKey::onboardingStep, QStringLiteral("powerKey"));
    app.session().persistSession(sample);
    for (int i = 0; i < 200 && !app.session().isSignedIn(); ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (QQuickWindow* mainWindow = app.mainWindow()) {
        // The first run's page comes a moment after the sign-in, with a fade of its own.
        letTheFadeEnd(app);
        letTheFadeEnd(app);
        shots.write(mainWindow, QStringLiteral("Onboarding-powerKey.png"), false);
    }
}

// The delete-account sheet, the notices, the command reference, agent mode, the wake-word popover
// and the required update's card over the main window.
void shootMainWindowExtras(Shots& shots, zv::Application& app, QQuickWindow* mainWindow) {
    // The delete-account sheet over the account page, and the accessibility notice.
    app.appearance().choose(1);
    app.accountPageModel().requestDeleteAccount();
    if (const auto& request = app.confirmCenter().request())
        app.confirmCenter().answer(request->id, request->actions.front().id);
    QCoreApplication::processEvents();
    shots.write(mainWindow, QStringLiteral("MainWindow-konto-sheet-light.png"), false);
    app.accountPageModel().closeSheet();
    app.dictationPipeline().setNeedsAccessibility(true);
    app.router().setSelectedTab(zv::MainDestination::veredelung);
    QCoreApplication::processEvents();
    shots.write(mainWindow, QStringLiteral("MainWindow-notice-light.png"), false);
    app.dictationPipeline().setNeedsAccessibility(false);
    // The command reference over the window.
    app.mainWindowModel().openCommandReference();
    QCoreApplication::processEvents();
    shots.write(mainWindow, QStringLiteral("MainWindow-command-reference-light.png"), false);
    app.mainWindowModel().closeCommandReference();
    // The agent-mode page, its removal confirmation, and the wake-word popover of the
    // general page.
    const auto shoot = [&](QQuickWindow* window, const QString& name) {
        // Shown after the animations of their way in.
        for (int i = 0; i < 12; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        shots.write(window, name + QStringLiteral(".png"), false);
    };
    app.moduleSetup().hide();
    app.router().openSettings(zv::SettingsCategory{zv::SettingsCategory::Kind::agentModus, {}});
    // Switched on in this home, where none of the agent tools is installed: the rows
    // say what was found and the page that nothing is received.
    app.settings().setAgentModusAktiv(true);
    for (int i = 0; i < 100 && !app.agentLoop().empfaengerFehler(); ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    shoot(mainWindow, QStringLiteral("MainWindow-settings-agentModus-light"));
    // Without its fade: no animation runs between the grabs offscreen.
    zv::EnvRoot::instance().setReduceMotion(true);
    if (zv::AgentModusPageModel* agentPage = app.settingsViews().agent())
        agentPage->requestRemoval();
    shoot(mainWindow, QStringLiteral("MainWindow-confirm-light"));
    if (const auto& request = app.confirmCenter().request())
        app.confirmCenter().dismiss(request->id);
    zv::EnvRoot::instance().setReduceMotion(false);
    app.settings().setAgentModusAktiv(false);
    app.router().openSettings(zv::SettingsCategory{});
    QCoreApplication::processEvents();
    const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == QLatin1String("wakeWordButton"))
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = find(child))
                return found;
        return nullptr;
    };
    if (QQuickItem* button = find(mainWindow->contentItem())) {
        button->setProperty("showEditor", true);
        shoot(mainWindow, QStringLiteral("MainWindow-settings-wakeword-light"));
        button->setProperty("showEditor", false);
    }
    app.mainWindowModel().closeSettings();
    // The card of a required update over everything.
    if (zv::AppCompatibilityGate* gate = zv::AppCompatibilityGate::shared()) {
        gate->observe(QStringLiteral("account"), 426, R"({"success":false,"min_version":"3.0.1"})", 0);
        QCoreApplication::processEvents();
        shots.write(mainWindow, QStringLiteral("MainWindow-update-overlay-light.png"), false);
    }
}

// A content module's setup card over the main window, page by page from its welcome to its end.
void shootModuleSetup(Shots& shots, zv::Application& app) {
    QQuickWindow* mainWindow = app.mainWindow();
    const std::vector<zv::ContentModule>& modules = zv::ContentModule::all();
    if (!mainWindow || modules.empty())
        return;
    const QString slug = modules.front().slug;
    app.router().requestModuleSetup(slug, true);
    const auto settle = [mainWindow] { settleAnimations(mainWindow); };
    settle();
    zv::ModuleSetupCardModel* card = app.moduleSetup().card();
    if (!app.moduleSetup().shown() || !card)
        return;
    for (const auto page :
         {zv::ModuleSetupCardModel::Page::welcome, zv::ModuleSetupCardModel::Page::place,
          zv::ModuleSetupCardModel::Page::punctuation, zv::ModuleSetupCardModel::Page::fields,
          zv::ModuleSetupCardModel::Page::vocabulary, zv::ModuleSetupCardModel::Page::done}) {
        card->goTo(int(page));
        settle();
        shots.write(mainWindow, QStringLiteral("ModuleSetup-%1-%2.png").arg(slug).arg(int(page)), false);
    }
    card->close();
    settle();
    // Another module's first step while the mode is fixed to the first one.
    if (modules.size() < 2)
        return;
    const zv::ModuleMode before = app.settings().moduleMode();
    app.settings().setModuleMode(zv::ModuleModeVertical{slug});
    const QString other = modules.at(1).slug;
    app.router().requestModuleSetup(other, false);
    settle();
    if (zv::ModuleSetupCardModel* next = app.moduleSetup().card(); next && app.moduleSetup().shown()) {
        shots.write(mainWindow, QStringLiteral("ModuleSetup-%1-1-fixed-to-%2.png").arg(other, slug), false);
        next->close();
        settle();
    }
    app.settings().setModuleMode(before);
}

// The main window at each page that it draws, light and dark, with the tester pages shown.
void shootMainWindowPages(Shots& shots, zv::Application& app) {
    // The main window follows, as one sees it after the first run and the modules' welcomes.
    for (const zv::ContentModule& module : zv::ContentModule::all())
        app.userDefaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
    app.settings().completeOnboarding();
    letTheFadeEnd(app);
    if (QQuickWindow* mainWindow = app.mainWindow()) {
        app.settings().setTesterEntitled(true);
        app.settings().setTesterUIActive(true);
        for (const bool dark : {false, true}) {
            app.appearance().choose(dark ? 2 : 1);
            for (const zv::MainDestination page :
                 {zv::MainDestination::start, zv::MainDestination::schreibstil,
                  zv::MainDestination::veredelung, zv::MainDestination::woerterbuch,
                  zv::MainDestination::uebersetzung, zv::MainDestination::konto}) {
                app.router().setSelectedTab(page);
                settleAnimations(mainWindow);
                shots.write(
                    mainWindow,
                    QStringLiteral("MainWindow-%1-%2.png")
                        .arg(zv::toRaw(page), dark ? QStringLiteral("dark") : QStringLiteral("light")),
                    true);
            }
        }
        app.appearance().choose(1);
        shootModuleSetup(shots, app);
        shootMainWindowExtras(shots, app, mainWindow);
        app.appearance().choose(0);
        app.router().setSelectedTab(zv::MainDestination::start);
    }
}

void shootAboutAndGallery(Shots& shots, zv::Application& app) {
    // The about panel with the version and build of this build.
    if (app.showAboutPanel()) {
        QCoreApplication::processEvents();
        shots.write(app.aboutPanel(), QStringLiteral("AboutPanel.png"), false);
        app.aboutPanel()->hide();
    }
    // The gallery of the shared controls, light and dark.
    for (const bool dark : {false, true}) {
        if (!app.showComponentGallery(dark)) {
            shots.result = 1;
            break;
        }
        QCoreApplication::processEvents();
        shots.write(app.componentGallery(),
                    QStringLiteral("ComponentGallery-%1.png")
                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")),
                    true);
    }
}

} // namespace zv::detail_screenshots

int main(int argc, char** argv) {
    QGuiApplication qtApp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zv-screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QString outputDir = args.at(1);
    if (!QDir().mkpath(outputDir)) {
        std::fprintf(stderr, "zv-screenshots: cannot create %s\n", qPrintable(outputDir));
        return 1;
    }
    zv::AppInfo::setCurrent(
        zv::readAppInfo(*zv::makeSystemInfo(zv::platformFromEnvironment()("SYSTEMINFO"))));
    QGuiApplication::setApplicationName(QStringLiteral("ZelvanVoice"));
    QGuiApplication::setOrganizationDomain(zv::AppInfo::current().bundleIdentifier);
    // The interface in the language the program would start in on this system (LANGUAGE=en gives
    // the English one), settled as the program settles it.
    {
        zv::UserDefaults defaults(
            zv::ApplicationPaths(zv::AppInfo::current().bundleIdentifier).defaultsFile());
        zv::UILanguage::applyAtLaunch(defaults, zv::LanguageEnvironment::fromSystem());
        defaults.flush();
    }

    int result = 0;
    {
        auto application = std::make_unique<zv::Application>();
        if (!application->showMainWindow())
            result = 1;
        // The window shows its content once the launch-time update check has ended: nobody is
        // signed in yet in this home, so the first picture of it is the sign-in.
        for (int i = 0; i < 200 && !application->rootViewModel().gatePassed(); ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();

        using namespace zv::detail_screenshots;
        Shots shots{outputDir};
        shootVisibleWindows(shots);
        signInSample(shots, *application);
        shootMainWindowPages(shots, *application);
        shootAboutAndGallery(shots, *application);
        if (shots.result != 0)
            result = shots.result;
        if (shots.written == 0)
            result = 1;
        application->stop();
        zv::DispatchQueue::shutdownAll();
    }
    return result;
}
