#include "platform/activation/qt/QtActivation.h"

#include <QGuiApplication>
#include <QWindow>

namespace zv {

bool QtActivation::setPolicy(ActivationPolicy policy) {
    if (policy == ActivationPolicy::unknown)
        return false;
    policy_ = policy;
    return true;
}

bool QtActivation::isActive() const {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return gui && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void QtActivation::activateIgnoringOtherApps() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->type() == Qt::Window) {
            window->raise();
            window->requestActivate();
        }
    }
}

} // namespace zv
