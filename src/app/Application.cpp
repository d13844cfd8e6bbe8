#include "app/Application.h"

#include "app/Log.h"
#include "app/QmlEngineSetup.h"
#include "diagnostics/TelemetryDefaults.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace zv {

Q_LOGGING_CATEGORY(lcApp, "at.qelto.zelvan.zodi.App")

Application::Application(ServiceConfig service)
    : service_(std::move(service)),
      defaults_(std::make_shared<UserDefaults>(
          ApplicationPaths(AppInfo::current().bundleIdentifier).defaultsFile())),
      engine_(std::make_unique<QQmlEngine>()) {
    removeAtomicWriteLeftovers(ApplicationPaths(AppInfo::current().bundleIdentifier).applicationSupport(),
                               Scheduler::current().wallNow());
    // One writer per defaults file: telemetry keeps its keys in the app's own defaults.
    setTelemetryDefaults(defaults_);
    setUpQmlEngine(*engine_);
    QObject::connect(engine_.get(), &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
}

Application::~Application() {
    setTelemetryDefaults(nullptr);
}

QVariantMap Application::viewProperties(const QString&) const {
    return {};
}

bool Application::showMainWindow() {
    if (!mainWindow_) {
        const QString file = QStringLiteral("MainWindow.qml");
        QQmlComponent component(engine_.get(), viewUrl(file));
        QObject* object = component.createWithInitialProperties(viewProperties(file));
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window) {
            delete object;
            qCCritical(lcApp).noquote()
                << "Hauptfenster konnte nicht erstellt werden:" << component.errorString();
            return false;
        }
        mainWindow_.reset(window);
    }
    mainWindow_->show();
    return true;
}

} // namespace zv
