#include "app/ApplicationDelegatePeers.h"

#include "app/Application.h"
#include "controller/DictationPipeline.h"
#include "shell/AppDelegate.h"

#include <QQuickWindow>

namespace zv {

bool ApplicationDelegateWindows::openMainWindow() {
    if (!app_.showMainWindow())
        return true;
    QQuickWindow* window = app_.mainWindow();
    if (window && !subscription_) {
        subscription_ = std::make_unique<QObject>();
        QObject::connect(window, &QWindow::visibleChanged, subscription_.get(),
                         [delegate = delegate_](bool visible) {
                             if (!delegate)
                                 return;
                             delegate->setWindowVisible(visible);
                             delegate->applyActivationPolicy(false);
                         });
    }
    return true;
}

void ApplicationDelegateWindows::openQuickDictionary() {
    if (controller_)
        controller_->showQuickDictionary();
}

void ApplicationDelegateWindows::openFeedback() {
    if (controller_ && controller_->isIdle())
        controller_->seams().forms.showFeedback(FeedbackContext::Menu);
}

} // namespace zv
