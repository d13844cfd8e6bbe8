// The ZelvanVoice program: builds the application object, shows the main window and runs the
// event loop until the user quits or SIGINT/SIGTERM arrives.

#include "app/AppInfoReader.h"
#include "app/Application.h"
#include "app/SignalBridge.h"
#include "foundation/AppInfo.h"
#include "foundation/DispatchQueue.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    // A widget application: the status item is a tray icon with a widget menu.
    QApplication qtApp(argc, argv);
    const zv::AppInfo info =
        zv::readAppInfo(*zv::makeSystemInfo(zv::platformFromEnvironment()("SYSTEMINFO")));
    zv::AppInfo::setCurrent(info);
    QGuiApplication::setApplicationName(QStringLiteral("ZelvanVoice"));
    QGuiApplication::setOrganizationDomain(info.bundleIdentifier);
    QGuiApplication::setApplicationVersion(info.shortVersion);

    zv::SignalBridge signalBridge({SIGINT, SIGTERM});
    QObject::connect(&signalBridge, &zv::SignalBridge::received, &qtApp, &QCoreApplication::quit);

    auto application = std::make_unique<zv::Application>();
    int result = 1;
    if (application->showMainWindow())
        result = QGuiApplication::exec();

    // Stopping writes what is still pending (defaults, inbox, log) while the queues still run;
    // then the queue threads end, before the objects whose jobs they run.
    application->stop();
    zv::DispatchQueue::shutdownAll();
    application.reset();
    return result;
}
