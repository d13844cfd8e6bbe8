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
#include "platform/events/linux/X11Connection.h"
#include "shell/AppMover.h"
#include "shell/SingleInstance.h"

#include <QApplication>
#include <QMetaMethod>
#include <QThread>

#include <csignal>
#include <utility>

namespace zv::detail_main {

// The program's usual way out: what is still pending (defaults, inbox, log) is written while the
// queues still run; then the queue threads end, before the objects whose jobs they run. Once.
std::unique_ptr<Application>* gApplication = nullptr;
bool gShutDown = false;

void shutDown() {
    if (std::exchange(gShutDown, true))
        return;
    if (gApplication && *gApplication)
        (*gApplication)->stop();
    DispatchQueue::shutdownAll();
}

// Qt ends the process itself, with exit() on the main thread, right after it reports that its
// connection to the X server broke; it offers no other word of it, and the event loop never
// returns. So what a quit does on its way out of the event loop happens here first, in the same
// order: the about-to-quit notice (the orderly-termination mark, the machine put back as it was
// found), then the usual shutdown, so what is pending is written and no queue thread is left
// running at the exit.
QtMessageHandler gQtHandler = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    QCoreApplication* app = QCoreApplication::instance();
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")) && app &&
        QThread::currentThread() == app->thread() && !gShutDown) {
        // The program's own connections to that server are no more use: none is asked again.
        X11Connection::serverGone();
        QMetaMethod::fromSignal(&QCoreApplication::aboutToQuit).invoke(app, Qt::DirectConnection);
        shutDown();
    }
    gQtHandler(type, context, message);
}

} // namespace zv::detail_main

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
    zv::detail_main::gApplication = &application;
    zv::detail_main::gQtHandler = qInstallMessageHandler(zv::detail_main::onQtMessage);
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

    zv::detail_main::shutDown();
    application.reset();
    qInstallMessageHandler(zv::detail_main::gQtHandler);
    zv::detail_main::gApplication = nullptr;
    return result;
}
