// The dictation's floating surfaces: the screens they measure, the presenters of the notch recorder
// and of the live pill, and their panels built from the views module.

#include "views/DictationSurfaces.h"

#include "app/Application.h"
#include "app/ApplicationSeams.h"
#include "app/QmlEngineSetup.h"
#include "assistant/AnswerPresenter.h"
#include "assistant/AssistantCursor.h"
#include "components/Appearance.h"
#include "components/ScreenGeometry.h"
#include "controller/DictationPipeline.h"
#include "platform/workspace/Workspace.h"
#include "views/livepill/LivePillPresenter.h"
#include "views/notices/NotificationManagerPresenter.h"
#include "views/recorder/RecorderPresenter.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>

namespace zv {

// The displays and the windows of the floating panels, for every panel (notices and the answer
// panel too); they go after the panels.
void Application::startScreens() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    screens_ = std::make_unique<QtScreenSource>();
    if (engine_)
        panelWindows_ = std::make_unique<QmlPanelWindows>(*engine_, appearance_.get());
    started(QStringLiteral("screens"), [this] {
        panelWindows_.reset();
        screens_.reset();
    });
}

void Application::startDictationPanels() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !screens_)
        return;
    if (noticeSurroundings_)
        noticeSurroundings_->attachScreens(screens_.get());
    if (!panelWindows_ || !dictationSession_ || !settings_ || !controller_ || !platform_.workspace)
        return;
    recorder_ = std::make_unique<RecorderPresenter>(dictationSession_, controller_->published(), *settings_,
                                                    *screens_, *panelWindows_, *platform_.workspace);
    livePill_ = std::make_unique<LivePillPresenter>(dictationSession_, controller_->published(), *screens_,
                                                    *panelWindows_);
    // A wake of the system or of the displays, or another virtual desktop, leaves hidden panels
    // stale: they are rebuilt on their next show.
    if (platform_.workspace) {
        for (auto wake :
             {&Workspace::didWake, &Workspace::screensDidWake, &Workspace::activeSpaceDidChange}) {
            QObject::connect(platform_.workspace.get(), wake, recorder_.get(),
                             &RecorderPresenter::markStaleIfHidden);
            QObject::connect(platform_.workspace.get(), wake, livePill_.get(),
                             &LivePillPresenter::markStaleIfHidden);
        }
    }
    // The pill emerges and leaves after the controller's calls: its readers hear of it then.
    if (controller_)
        QObject::connect(&livePill_->visibility(), &LivePillVisibility::isVisibleChanged, controller_.get(),
                         &DictationPipeline::livePillVisibleChanged);
    // Notices at the bottom centre stand above the pill while it shows, also those already there.
    if (noticePresenter_)
        QObject::connect(&livePill_->visibility(), &LivePillVisibility::isVisibleChanged, livePill_.get(),
                         [this] {
                             if (noticePresenter_)
                                 noticePresenter_->position();
                         });
    if (controllerSeams_ && controllerSeams_->panels)
        controllerSeams_->panels->attach(recorder_.get(), livePill_.get());
    started(QStringLiteral("dictation panels"), [this] {
        if (controllerSeams_ && controllerSeams_->panels)
            controllerSeams_->panels->attach(nullptr, nullptr);
        livePill_.reset();
        recorder_.reset();
    });
}

} // namespace zv
