// Agent mode's floating surfaces: the agent panel with its presenter, the edge grabber that
// stands in for it while minimised, and its popup menu, built from the views module.

#include "app/Application.h"

#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"
#include "app/Log.h"
#include "app/QmlEngineSetup.h"
#include "components/Appearance.h"
#include "components/ScreenGeometry.h"
#include "controller/DictationPipeline.h"
#include "platform/inputstate/InputState.h"
#include "platform/workspace/Workspace.h"
#include "session/DictationSession.h"
#include "views/agentpanel/AgentPanelFenster.h"
#include "views/agentpanel/AgentPanelLoopAnschluss.h"
#include "views/agentpanel/AgentPanelPresenter.h"
#include "views/agentpanel/AgentPanelViewModel.h"
#include "views/agentpanel/AgentPopupMenuWindow.h"
#include "views/assistant/AnswerPanelWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace zv {

void Application::startAgentPanel() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !engine_ || !screens_ || !agentLoop_)
        return;
    AgentPopupMenuWindow::Deps menuDeps;
    menuDeps.engine = engine_.get();
    menuDeps.appearance = appearance_.get();
    menuDeps.screens = screens_.get();
    menuDeps.eingaben = platform_.inputState;
    agentMenu_ = std::make_unique<AgentPopupMenuWindow>(std::move(menuDeps));
    AgentPopupMenuWindow::setShared(agentMenu_.get());

    makeAgentPanelPresenter();
    AgentPanelPresenter::setShared(agentPanel_.get());

    // The answer panel steps aside for a visible agent panel, as the agent panel does for it.
    if (answerPanel_)
        answerPanel_->stepAsideFor(agentPanel_.get());

    connectAgentPanelView();

    // A switch to another desktop brings a listening panel along.
    if (platform_.workspace)
        QObject::connect(platform_.workspace.get(), &Workspace::activeSpaceDidChange, agentPanel_.get(),
                         &AgentPanelPresenter::spaceGewechselt);

    // The loop reaches the panel through its own narrow interface.
    agentPanelAnschluss_->verbinden(agentPanel_.get());

    // Agent mode's intake already on before the panel existed: the grabber shows.
    if (agentLoop_->eingangAktiv())
        agentPanel_->eingangGeaendert(true);

    started(QStringLiteral("agent panel"), [this] {
        if (answerPanel_)
            answerPanel_->stepAsideFor(nullptr);
        AgentPanelPresenter::setShared(nullptr);
        if (agentLoop_)
            agentPanelAnschluss_->verbinden(nullptr);
        agentPanel_.reset();
        agentPanelFenster_.reset();
        AgentPopupMenuWindow::setShared(nullptr);
        agentMenu_.reset();
    });
}

// What the panel's presenter is made of: the loop, its windows, the other panels it steps aside
// for, the capture and reading it ends, and the grabber's sources.
void Application::makeAgentPanelPresenter() {
    AgentPanelFenster::Teile teile;
    teile.engine = engine_.get();
    teile.appearance = appearance_.get();
    teile.view = agentPanelView_.get();
    teile.kartenListe = agentKartenListe_.get();
    teile.screens = screens_.get();
    teile.answerPanel = answerPanel_.get();
    teile.controller = controller_.get();
    teile.vorleser = vorleser_.get();
    teile.menu = agentMenu_.get();
    teile.session = dictationSession_;
    agentPanelFenster_ = std::make_unique<AgentPanelFenster>(std::move(teile));
    AgentPanelPresenter::Deps deps;
    deps.loop = agentLoop_.get();
    deps.defaults = defaults_.get();
    deps.settings = settings_.get();
    deps.screens = screens_.get();
    deps.workspace = platform_.workspace.get();
    deps.greiferQuellen.loop = agentLoop_.get();
    deps.greiferQuellen.defaults = defaults_.get();
    agentPanel_ = std::make_unique<AgentPanelPresenter>(std::move(deps), *agentPanelFenster_);
}

// The panel view and its presenter: what the window shows goes to the view, what the view asks
// of its window goes to the presenter.
void Application::connectAgentPanelView() {
    AgentPanelViewModel* view = agentPanelView_.get();
    if (!view)
        return;
    AgentPanelPresenter* presenter = agentPanel_.get();
    QObject::connect(&presenter->focus(), &AgentPanelFocus::tickChanged, view, [view, presenter] {
        view->fokusAnfrage(presenter->focus().itemID(), presenter->focus().warVerborgen());
    });
    const auto zeigeAnzeige = [view, presenter] {
        view->setSichtbar(presenter->anzeige().sichtbar());
        view->setMaxListenHoehe(presenter->anzeige().maxListenHoehe());
    };
    QObject::connect(&presenter->anzeige(), &AgentPanelAnzeige::sichtbarChanged, view, zeigeAnzeige);
    QObject::connect(&presenter->anzeige(), &AgentPanelAnzeige::maxListenHoeheChanged, view, zeigeAnzeige);
    zeigeAnzeige();
    QObject::connect(presenter, &AgentPanelPresenter::entwurfSichernFaellig, view,
                     &AgentPanelViewModel::entwurfSichern);
    QObject::connect(presenter, &AgentPanelPresenter::verborgen, view, &AgentPanelViewModel::verbergen);
    QObject::connect(view, &AgentPanelViewModel::sprachTasteGeaendert, presenter,
                     [view, presenter] { presenter->sprachTasteBereit = view->sprachTasteAktiv(); });
    QObject::connect(presenter, &AgentPanelPresenter::sprachTasteGedrueckt, view,
                     &AgentPanelViewModel::sprachTasteDruecken);
    QObject::connect(view, &AgentPanelViewModel::inhaltsHoeheGeaendert, presenter,
                     &AgentPanelPresenter::hoehenAnpassungPlanen);
    QObject::connect(view, &AgentPanelViewModel::schliessenGewuenscht, presenter,
                     &AgentPanelPresenter::schliessen);
    QObject::connect(view, &AgentPanelViewModel::minimierenGewuenscht, presenter,
                     &AgentPanelPresenter::minimieren);
    QObject::connect(view, &AgentPanelViewModel::menueGewuenscht, presenter,
                     [menu = QPointer<AgentPopupMenuWindow>(agentMenu_.get()),
                      presenter](const AgentMenueEintraege& eintraege) {
                         if (menu)
                             menu->zeigen(eintraege, presenter->panel());
                     });
    QObject::connect(view, &AgentPanelViewModel::einstellungenGewuenscht, presenter,
                     &AgentPanelPresenter::einstellungenOeffnen);
    view->setHoerrundenAnzeige(presenter);
}

} // namespace zv
