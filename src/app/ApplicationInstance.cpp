// This copy in the user's session: later starts hand it their sign-in callback URL or a request
// to show the main window, and an updated copy asks it to quit.

#include "app/Application.h"

#include "app/Log.h"
#include "shell/AppDelegate.h"
#include "stores/SessionStore.h"

#include <QCoreApplication>

namespace zv {

void Application::startInstance() {
    Instances* instances = platform_.instances.get();
    QObject::connect(instances, &Instances::quitRequested, instances, [] { QCoreApplication::quit(); });
    // A later start asks for the window like any other request: not while the launch gate holds it.
    QObject::connect(instances, &Instances::showMainWindowRequested, instances, [this] {
        if (appDelegate_)
            appDelegate_->handleShowMainWindowRequest();
    });
    QObject::connect(instances, &Instances::openURLRequested, instances,
                     [this](const QUrl& url) { openURL(url); });
    if (!instances->listen())
        qCWarning(lcApp).noquote()
            << "Instanz-Registrierung nicht möglich – spätere Starts finden diese Instanz nicht.";
    started(QStringLiteral("single instance"), [this] { platform_.instances->stopListening(); });
}

void Application::openURL(const QUrl& url) {
    if (session_)
        session_->handleOpenURL(url);
}

} // namespace zv
