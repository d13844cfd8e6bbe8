// zv-screenshots OUTPUT_DIR: builds the app through the application object, shows its windows
// and writes each one to OUTPUT_DIR/<objectName>.png. Meant to run offscreen with the software
// scene graph (scripts/screenshots.sh sets that up).

#include "agent/AgentLoopManager.h"
#include "app/AppInfoReader.h"
#include "app/Application.h"
#include "components/Appearance.h"
#include "components/Env.h"
#include "controller/DictationController.h"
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

        int written = 0;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quickWindow = qobject_cast<QQuickWindow*>(window);
            if (!quickWindow || !quickWindow->isVisible())
                continue;
            const QString name = quickWindow->objectName().isEmpty()
                                     ? QStringLiteral("window-%1").arg(written)
                                     : quickWindow->objectName();
            const QString path = QDir(outputDir).filePath(name + QStringLiteral(".png"));
            const QImage image = quickWindow->grabWindow();
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "zv-screenshots: could not write %s\n", qPrintable(path));
                result = 1;
                continue;
            }
            std::printf("%s\n", qPrintable(path));
            ++written;
        }
        // The main window at each page that it draws, light and dark, with the tester pages shown.
        // A sample session, kept in this throw-away home only: the main window follows.
        zv::AuthResponse sample;
        sample.token = QStringLiteral("screenshots");
        sample.user = zv::UserProfile{1, 1, QStringLiteral("anna@example.com"), QStringLiteral("Anna"),
                                      QStringLiteral("member")};
        // Signed in, the first run opens at its dictation key page; then it is done with.
        application->userDefaults().setString(zv::SettingsKey::onboardingStep, QStringLiteral("powerKey"));
        application->session().persistSession(sample);
        // Past the onboarding, which has its own pictures: the main window shows its pages.
        application->userDefaults().setBool(zv::SettingsKey::hasCompletedOnboarding, true);
        for (int i = 0; i < 200 && !application->session().isSignedIn(); ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Signing in fades the new content in; offscreen its animation moves on with each frame
        // drawn, so the pictures wait for the frames of the fade.
        const auto letTheFadeEnd = [&application] {
            QQuickWindow* window = application->mainWindow();
            // The page's own entrance follows the fade.
            for (int i = 0, after = 0; window && i < 600 && after < 150; ++i) {
                (void)window->grabWindow();
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                if (window->property("contentFade").toDouble() >= 1)
                    ++after;
            }
        };
        if (QQuickWindow* mainWindow = application->mainWindow()) {
            letTheFadeEnd();
            const QString path = QDir(outputDir).filePath(QStringLiteral("Onboarding-powerKey.png"));
            if (mainWindow->grabWindow().save(path)) {
                std::printf("%s\n", qPrintable(path));
                ++written;
            }
        }
        // The main window follows, as one sees it after the first run and the modules' welcomes.
        for (const zv::ContentModule& module : zv::ContentModule::all())
            application->userDefaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
        application->settings().completeOnboarding();
        letTheFadeEnd();
        if (QQuickWindow* mainWindow = application->mainWindow()) {
            application->settings().setTesterEntitled(true);
            application->settings().setTesterUIActive(true);
            for (const bool dark : {false, true}) {
                application->appearance().choose(dark ? 2 : 1);
                for (const zv::MainDestination page :
                     {zv::MainDestination::start, zv::MainDestination::schreibstil,
                      zv::MainDestination::veredelung, zv::MainDestination::woerterbuch,
                      zv::MainDestination::uebersetzung, zv::MainDestination::konto}) {
                    application->router().setSelectedTab(page);
                    QCoreApplication::processEvents();
                    const QString path = QDir(outputDir).filePath(
                        QStringLiteral("MainWindow-%1-%2.png")
                            .arg(zv::toRaw(page), dark ? QStringLiteral("dark") : QStringLiteral("light")));
                    const QImage image = mainWindow->grabWindow();
                    if (image.isNull() || !image.save(path)) {
                        std::fprintf(stderr, "zv-screenshots: could not write %s\n", qPrintable(path));
                        result = 1;
                        continue;
                    }
                    std::printf("%s\n", qPrintable(path));
                    ++written;
                }
            }
            // The delete-account sheet over the account page, and the accessibility notice.
            application->appearance().choose(1);
            application->accountPageModel().requestDeleteAccount();
            if (const auto& request = application->confirmCenter().request())
                application->confirmCenter().answer(request->id, request->actions.front().id);
            QCoreApplication::processEvents();
            const QString sheetPath =
                QDir(outputDir).filePath(QStringLiteral("MainWindow-konto-sheet-light.png"));
            if (mainWindow->grabWindow().save(sheetPath)) {
                std::printf("%s\n", qPrintable(sheetPath));
                ++written;
            }
            application->accountPageModel().closeSheet();
            application->dictationController().setNeedsAccessibility(true);
            application->router().setSelectedTab(zv::MainDestination::veredelung);
            QCoreApplication::processEvents();
            const QString noticePath =
                QDir(outputDir).filePath(QStringLiteral("MainWindow-notice-light.png"));
            if (mainWindow->grabWindow().save(noticePath)) {
                std::printf("%s\n", qPrintable(noticePath));
                ++written;
            }
            application->dictationController().setNeedsAccessibility(false);
            // The command reference over the window.
            application->mainWindowModel().openCommandReference();
            QCoreApplication::processEvents();
            const QString referencePath =
                QDir(outputDir).filePath(QStringLiteral("MainWindow-command-reference-light.png"));
            if (mainWindow->grabWindow().save(referencePath)) {
                std::printf("%s\n", qPrintable(referencePath));
                ++written;
            }
            application->mainWindowModel().closeCommandReference();
            // The agent-mode page, its removal confirmation, and the wake-word popover of the
            // general page.
            const auto shoot = [&](QQuickWindow* window, const QString& name) {
                // Shown after the animations of their way in.
                for (int i = 0; i < 12; ++i)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                const QString path = QDir(outputDir).filePath(name + QStringLiteral(".png"));
                if (window && window->grabWindow().save(path)) {
                    std::printf("%s\n", qPrintable(path));
                    ++written;
                }
            };
            application->moduleSetup().hide();
            application->router().openSettings(
                zv::SettingsCategory{zv::SettingsCategory::Kind::agentModus, {}});
            // Switched on in this home, where none of the agent tools is installed: the rows
            // say what was found and the page that nothing is received.
            application->settings().setAgentModusAktiv(true);
            for (int i = 0; i < 100 && !application->agentLoop().empfaengerFehler(); ++i)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            shoot(mainWindow, QStringLiteral("MainWindow-settings-agentModus-light"));
            // Without its fade: no animation runs between the grabs offscreen.
            zv::EnvRoot::instance().setReduceMotion(true);
            if (zv::AgentModusPageModel* agentPage = application->settingsViews().agent())
                agentPage->requestRemoval();
            shoot(mainWindow, QStringLiteral("MainWindow-confirm-light"));
            if (const auto& request = application->confirmCenter().request())
                application->confirmCenter().dismiss(request->id);
            zv::EnvRoot::instance().setReduceMotion(false);
            application->settings().setAgentModusAktiv(false);
            application->router().openSettings(zv::SettingsCategory{});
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
            application->mainWindowModel().closeSettings();
            // The card of a required update over everything.
            if (zv::AppCompatibilityGate* gate = zv::AppCompatibilityGate::shared()) {
                gate->observe(QStringLiteral("account"), 426, R"({"success":false,"min_version":"3.0.1"})",
                              0);
                QCoreApplication::processEvents();
                const QString blockedPath =
                    QDir(outputDir).filePath(QStringLiteral("MainWindow-update-overlay-light.png"));
                if (mainWindow->grabWindow().save(blockedPath)) {
                    std::printf("%s\n", qPrintable(blockedPath));
                    ++written;
                }
            }
            application->appearance().choose(0);
            application->router().setSelectedTab(zv::MainDestination::start);
        }
        // The about panel with the version and build of this build.
        if (application->showAboutPanel()) {
            QCoreApplication::processEvents();
            const QString path = QDir(outputDir).filePath(QStringLiteral("AboutPanel.png"));
            if (application->aboutPanel()->grabWindow().save(path)) {
                std::printf("%s\n", qPrintable(path));
                ++written;
            }
            application->aboutPanel()->hide();
        }
        // The gallery of the shared controls, light and dark.
        for (const bool dark : {false, true}) {
            if (!application->showComponentGallery(dark)) {
                result = 1;
                break;
            }
            QCoreApplication::processEvents();
            QQuickWindow* gallery = application->componentGallery();
            const QString path =
                QDir(outputDir).filePath(QStringLiteral("ComponentGallery-%1.png")
                                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
            const QImage image = gallery->grabWindow();
            if (image.isNull() || !image.save(path)) {
                std::fprintf(stderr, "zv-screenshots: could not write %s\n", qPrintable(path));
                result = 1;
                continue;
            }
            std::printf("%s\n", qPrintable(path));
            ++written;
        }
        if (written == 0)
            result = 1;
        application->stop();
        zv::DispatchQueue::shutdownAll();
    }
    return result;
}
