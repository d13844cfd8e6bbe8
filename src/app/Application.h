#pragma once
// The application object: the one composition root. It owns every long-lived store and service
// and wires them once; the program, the screenshot tool and the UI tests all build through it.
// Destruction runs in reverse order of the members: windows first, then the QML engine, then
// the stores the views were bound to. DispatchQueue::shutdownAll() must run before it dies.

#include "app/ServiceConfig.h"

#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace zv {

class UserDefaults;

class Application {
public:
    explicit Application(ServiceConfig service = ServiceConfig::fromEnvironment());
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Creates the main window (once) and shows it. False, with the QML errors logged, when the
    // window could not be created.
    bool showMainWindow();

    QQuickWindow* mainWindow() const { return mainWindow_.get(); }
    QQmlEngine& qmlEngine() { return *engine_; }
    UserDefaults& userDefaults() { return *defaults_; }
    const ServiceConfig& serviceConfig() const { return service_; }

    // The required properties a view file gets from this object (the stores it declares).
    QVariantMap viewProperties(const QString& viewFile) const;

private:
    ServiceConfig service_;
    std::shared_ptr<UserDefaults> defaults_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> mainWindow_;
};

} // namespace zv
