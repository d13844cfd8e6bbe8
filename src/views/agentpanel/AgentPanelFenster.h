#pragma once
// The agent panel's windows and neighbours in the running application: the panel's window with the
// panel view, the grabber's window, the answer panel it steps aside for, the capture and reading
// it ends, the popup menu it closes and the levels the grabber shows.

#include "views/agentpanel/AgentPanelPresenter.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>

class QQmlEngine;
class QWindow;

namespace zv {

class AgentPopupMenuWindow;
class AgentSessionCardsModel;
class AgentVorleser;
class AgentPanelViewModel;
class AnswerPanelWindow;
class DictationPipeline;
class DictationSession;

// A window of the views module made with its one object under `role` and the appearance; none
// (and a critical log line) when the file does not make a window.
std::unique_ptr<QQuickWindow> agentFensterBauen(QQmlEngine& engine, const QString& file, const QString& role,
                                                QObject* object, QObject* appearance);
// A visible window's frame in y-up points; none while it is hidden.
std::optional<QRectF> agentFensterRahmen(const QWindow* window, const ScreenSource& screens);
// The panel view's initial properties: its view model and, with a card list, the session cards.
QVariantMap agentPanelViewEigenschaften(QQmlEngine* engine, QObject* view, QObject* kartenListe);

class AgentPanelFenster final : public AgentPanelPresenter::Umgebung {
public:
    struct Teile {
        QQmlEngine* engine = nullptr;
        QObject* appearance = nullptr;
        // The panel view's model and cards; without a model the window has no content.
        QPointer<AgentPanelViewModel> view;
        QPointer<AgentSessionCardsModel> kartenListe;
        ScreenSource* screens = nullptr;
        QPointer<AnswerPanelWindow> answerPanel;
        QPointer<DictationPipeline> controller;
        QPointer<AgentVorleser> vorleser;
        QPointer<AgentPopupMenuWindow> menu;
        std::weak_ptr<DictationSession> session;
    };

    explicit AgentPanelFenster(Teile teile);

    std::unique_ptr<QQuickWindow> panelFenster(AgentPanelPresenter* presenter) override;
    std::unique_ptr<QQuickWindow> greiferFenster(AgentEdgeGrabber* grabber) override;
    std::vector<QRectF> anderePanels() override;
    bool reduceMotion() override;
    void agentAufnahmeBeenden() override;
    void vorlesenStoppen() override;
    void menueSchliessen() override;
    LevelMeter* vorlesePegel() override;
    LevelMeter* mikrofonPegel() override;

private:
    Teile t_;
};

} // namespace zv
