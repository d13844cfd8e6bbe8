// The ZelvanVoice program. Before anything is wired it makes sure that it is the one copy of the
// user's session (a later start hands over its sign-in callback URL or a show-window request and
// ends) and that it runs from the Applications folder; then it builds the application object,
// shows the main window and runs the event loop until the user quits or SIGINT/SIGTERM arrives.

#include "app/AppInfoReader.h"
#include "app/Application.h"
#include "app/ProgramStart.h"
#include "app/QmlEngineSetup.h"
#include "app/SignalBridge.h"
#include "app/UpdateSettings.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "models/Language.h"
#include "networking/BrowserSignIn.h"
#include "shell/AppMover.h"
#include "shell/SingleInstance.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    // A widget application: the status item is a tray icon with a widget menu.
    QApplication qtApp(argc, argv);
    const zv::PlatformResolver resolve = zv::platformFromEnvironment();
    const std::unique_ptr<zv::SystemInfo> systemInfo = zv::makeSystemInfo(resolve("SYSTEMINFO"));
    const zv::AppInfo info = zv::readAppInfo(*systemInfo);
    zv::chooseSceneGraph(*systemInfo);
    zv::AppInfo::setCurrent(info);
    QGuiApplication::setApplicationName(QStringLiteral("ZelvanVoice"));
    QGuiApplication::setOrganizationDomain(info.bundleIdentifier);
    QGuiApplication::setApplicationVersion(info.shortVersion);

    zv::SignalBridge signalBridge({SIGINT, SIGTERM});
    QObject::connect(&signalBridge, &zv::SignalBridge::received, &qtApp, &QCoreApplication::quit);

    const std::optional<QUrl> callbackURL = zv::callbackURLFromArguments(QCoreApplication::arguments());
    zv::SingleInstance single(zv::makeInstances(resolve("INSTANCES")));
    const std::unique_ptr<zv::InstallLocation> location = zv::makeInstallLocation(
        resolve("INSTALLLOCATION"),
        QString::fromUtf8(zv::build::kApplicationsFolders).split(QLatin1Char(':'), Qt::SkipEmptyParts));
    zv::AppMover mover(*location, QCoreApplication::applicationPid());

    std::unique_ptr<zv::Application> application;
    auto launch = [&](const std::optional<zv::DiagFields>& takeoverLog) {
        {
            // The interface language is settled before anything is built. Only the copy that
            // stays writes the defaults: one that gave way leaves them to the running one.
            zv::UserDefaults defaults(zv::ApplicationPaths(info.bundleIdentifier).defaultsFile());
            zv::UILanguage::applyAtLaunch(defaults, zv::LanguageEnvironment::fromSystem());
            defaults.flush();
        }
        application = std::make_unique<zv::Application>();
        if (takeoverLog)
            zv::ZVDiag::shared().log(zv::DiagCategory::app, QStringLiteral("instance_takeover"),
                                     *takeoverLog);
        if (callbackURL)
            application->openURL(*callbackURL);
        if (!application->showMainWindowAtLaunch())
            QCoreApplication::exit(1);
    };
    const zv::ApplicationPaths paths(info.bundleIdentifier);
    zv::ProgramStart start({single, mover, paths.defaultsFile(),
                            paths.supportSubfolder(QStringLiteral("Diagnostics")), callbackURL},
                           launch, [](int status) { QCoreApplication::exit(status); });
    zv::MainQueue::instance().post([&] { start.start(); });
    const int result = QGuiApplication::exec();

    // Stopping writes what is still pending (defaults, inbox, log) while the queues still run;
    // then the queue threads end, before the objects whose jobs they run.
    if (application)
        application->stop();
    zv::DispatchQueue::shutdownAll();
    application.reset();
    return result;
}
