// Agent mode's floating surfaces: the agent panel with its presenter, the edge grabber that
// stands in for it while minimised, and its popup menu, built from the views module.

#include "app/Application.h"

#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"
#include "app/Log.h"
#include "app/QmlEngineSetup.h"
#include "components/Appearance.h"
#include "components/ScreenGeometry.h"
#include "controller/DictationController.h"
#include "platform/inputstate/InputState.h"
#include "platform/workspace/Workspace.h"
#include "session/DictationSession.h"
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

namespace detail_ApplicationAgentPanel {

std::unique_ptr<QQuickWindow> makeAgentWindow(QQmlEngine& engine, const QString& file, const QString& role,
                                              QObject* object, QObject* appearance) {
    QQmlComponent component(&engine, viewUrl(file));
    QObject* created = component.isReady()
                           ? component.createWithInitialProperties(
                                 {{role, QVariant::fromValue(object)},
                                  {QStringLiteral("appearance"), QVariant::fromValue(appearance)}})
                           : nullptr;
    auto* window = qobject_cast<QQuickWindow*>(created);
    if (!window) {
        delete created;
        qCritical().noquote() << file << "konnte nicht erstellt werden:" << component.errorString();
        return nullptr;
    }
    return std::unique_ptr<QQuickWindow>(window);
}

// A visible window's frame in y-up points.
std::optional<QRectF> yUpFrame(const QWindow* window, const ScreenSource& screens) {
    if (!window || !window->isVisible())
        return std::nullopt;
    const QRect g = window->geometry();
    return QRectF(g.x(), screens.primaryTop() + screens.primaryHeight() - g.y() - g.height(), g.width(),
                  g.height());
}

} // namespace detail_ApplicationAgentPanel

void Application::startAgentPanel() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !engine_ || !screens_ || !agentLoop_)
        return;
    using detail_ApplicationAgentPanel::makeAgentWindow;
    QQmlEngine* engine = engine_.get();
    QObject* appearance = appearance_.get();

    AgentPopupMenuWindow::Deps menuDeps;
    menuDeps.makeWindow = [engine, appearance](AgentPopupMenuWindow* menu) {
        return makeAgentWindow(*engine, QStringLiteral("agentpanel/AgentPopupMenu.qml"),
                               QStringLiteral("menu"), menu, appearance);
    };
    menuDeps.screens = screens_.get();
    if (platform_.inputState)
        menuDeps.mouseDownCount = [state = platform_.inputState] { return state->mouseDownCount(); };
    agentMenu_ = std::make_unique<AgentPopupMenuWindow>(std::move(menuDeps));
    AgentPopupMenuWindow::setShared(agentMenu_.get());

    makeAgentPanelPresenter();
    AgentPanelPresenter::setShared(agentPanel_.get());

    // The answer panel steps aside for a visible agent panel, as the agent panel does for it.
    if (answerPanel_) {
        answerPanel_->otherPanels = [this]() -> std::vector<QRectF> {
            std::vector<QRectF> out;
            if (agentPanel_ && screens_)
                if (auto frame = detail_ApplicationAgentPanel::yUpFrame(agentPanel_->panel(), *screens_))
                    out.push_back(*frame);
            return out;
        };
    }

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
            answerPanel_->otherPanels = nullptr;
        AgentPanelPresenter::setShared(nullptr);
        if (agentLoop_)
            agentPanelAnschluss_->verbinden(nullptr);
        agentPanel_.reset();
        AgentPopupMenuWindow::setShared(nullptr);
        agentMenu_.reset();
    });
}

// What the panel's presenter is made of: the loop, its windows, the other panels it steps aside
// for, the capture and reading it ends, and the grabber's sources.
void Application::makeAgentPanelPresenter() {
    using detail_ApplicationAgentPanel::makeAgentWindow;
    QQmlEngine* engine = engine_.get();
    QObject* appearance = appearance_.get();
    AgentPanelPresenter::Deps deps;
    deps.loop = agentLoop_.get();
    deps.defaults = defaults_.get();
    deps.settings = settings_.get();
    deps.screens = screens_.get();
    deps.makePanel = [this, engine, appearance](AgentPanelPresenter* presenter) {
        auto window = makeAgentWindow(*engine, QStringLiteral("agentpanel/AgentPanelWindow.qml"),
                                      QStringLiteral("presenter"), presenter, appearance);
        // The panel's content: the panel view over the application's view model and card list.
        const QString viewFile = QStringLiteral("agentpanel/AgentPanelView.qml");
        QQmlComponent component(engine, viewUrl(viewFile));
        if (window && agentPanelView_) {
            QObject* content = component.createWithInitialProperties(agentPanelViewProperties(viewFile));
            if (content) {
                content->setParent(window.get());
                window->setProperty("content", QVariant::fromValue(content));
            } else {
                qCWarning(lcApp).noquote() << "agent panel view:" << component.errorString();
            }
        }
        return window;
    };
    deps.makeGrabber = [engine, appearance](AgentEdgeGrabber* grabber) {
        return makeAgentWindow(*engine, QStringLiteral("agentpanel/AgentEdgeGrabberView.qml"),
                               QStringLiteral("grabber"), grabber, appearance);
    };
    deps.otherPanels = [this]() -> std::vector<QRectF> {
        std::vector<QRectF> out;
        if (answerPanel_ && screens_)
            if (auto frame = detail_ApplicationAgentPanel::yUpFrame(answerPanel_->window(), *screens_))
                out.push_back(*frame);
        return out;
    };
    deps.agentAufnahmeBeenden = [controller = QPointer<DictationController>(controller_.get())] {
        if (controller)
            controller->stopAgentCapture();
    };
    deps.vorlesenStoppen = [reader = QPointer<AgentVorleser>(vorleser_.get())] {
        if (reader)
            reader->stoppen();
    };
    deps.menueSchliessen = [menu = QPointer<AgentPopupMenuWindow>(agentMenu_.get())] {
        if (menu)
            menu->schliessen();
    };
    deps.greiferQuellen.loop = agentLoop_.get();
    deps.greiferQuellen.defaults = defaults_.get();
    deps.greiferQuellen.vorlesePegel = [reader = QPointer<AgentVorleser>(vorleser_.get())]() -> LevelMeter* {
        return reader ? reader->wiedergabePegel().get() : nullptr;
    };
    deps.greiferQuellen.mikrofonPegel =
        [session = std::weak_ptr<DictationSession>(dictationSession_)]() -> LevelMeter* {
        const auto s = session.lock();
        return s && s->phase() != DictationSession::Phase::idle ? &s->levelMeter() : nullptr;
    };
    deps.greiferQuellen.now = [] { return Scheduler::current().clock().wall(); };
    agentPanel_ = std::make_unique<AgentPanelPresenter>(std::move(deps));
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
                     [view, presenter] { presenter->sprachTasteHandler = view->sprachTasteHandler(); });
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
    view->nurFuerHoerrundeBeenden = [presenter] { return presenter->nurFuerHoerrundeLoesen(); };
}

} // namespace zv
