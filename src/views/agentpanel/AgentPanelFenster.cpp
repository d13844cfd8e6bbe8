#include "views/agentpanel/AgentPanelFenster.h"

#include "agent/AgentVorleser.h"
#include "components/Env.h"
#include "components/ScreenGeometry.h"
#include "controller/DictationPipeline.h"
#include "session/DictationSession.h"
#include "views/agentpanel/AgentPanelViewModel.h"
#include "views/agentpanel/AgentPopupMenuWindow.h"
#include "views/agentpanel/AgentSessionCardsModel.h"
#include "views/assistant/AnswerPanelWindow.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace zv {

namespace detail_AgentPanelFenster {

QUrl viewUrl(const QString& file) {
    return QUrl(QStringLiteral("qrc:/qt/qml/ZelvanVoice/Views/") + file);
}

} // namespace detail_AgentPanelFenster

std::unique_ptr<QQuickWindow> agentFensterBauen(QQmlEngine& engine, const QString& file, const QString& role,
                                                QObject* object, QObject* appearance) {
    QQmlComponent component(&engine, detail_AgentPanelFenster::viewUrl(file));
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

std::optional<QRectF> agentFensterRahmen(const QWindow* window, const ScreenSource& screens) {
    if (!window || !window->isVisible())
        return std::nullopt;
    const QRect g = window->geometry();
    return QRectF(g.x(), screens.primaryTop() + screens.primaryHeight() - g.y() - g.height(), g.width(),
                  g.height());
}

QVariantMap agentPanelViewEigenschaften(QQmlEngine* engine, QObject* view, QObject* kartenListe) {
    QVariantMap properties{{QStringLiteral("view"), QVariant::fromValue(view)}};
    if (kartenListe) {
        // The session cards, drawn from the card list.
        properties.insert(QStringLiteral("kartenModell"), QVariant::fromValue(kartenListe));
        if (engine)
            properties.insert(
                QStringLiteral("karte"),
                QVariant::fromValue(new QQmlComponent(
                    engine,
                    detail_AgentPanelFenster::viewUrl(QStringLiteral("agentpanel/AgentSessionCard.qml")),
                    engine)));
    }
    return properties;
}

AgentPanelFenster::AgentPanelFenster(Teile teile) : t_(std::move(teile)) {}

std::unique_ptr<QQuickWindow> AgentPanelFenster::panelFenster(AgentPanelPresenter* presenter) {
    if (!t_.engine)
        return nullptr;
    auto window = agentFensterBauen(*t_.engine, QStringLiteral("agentpanel/AgentPanelWindow.qml"),
                                    QStringLiteral("presenter"), presenter, t_.appearance);
    // The panel's content: the panel view over the view model and the card list.
    QQmlComponent component(
        t_.engine, detail_AgentPanelFenster::viewUrl(QStringLiteral("agentpanel/AgentPanelView.qml")));
    if (window && t_.view) {
        QObject* content = component.createWithInitialProperties(
            agentPanelViewEigenschaften(t_.engine, t_.view.data(), t_.kartenListe.data()));
        if (content) {
            content->setParent(window.get());
            window->setProperty("content", QVariant::fromValue(content));
        } else {
            qWarning().noquote() << "agent panel view:" << component.errorString();
        }
    }
    return window;
}

std::unique_ptr<QQuickWindow> AgentPanelFenster::greiferFenster(AgentEdgeGrabber* grabber) {
    if (!t_.engine)
        return nullptr;
    return agentFensterBauen(*t_.engine, QStringLiteral("agentpanel/AgentEdgeGrabberView.qml"),
                             QStringLiteral("grabber"), grabber, t_.appearance);
}

std::vector<QRectF> AgentPanelFenster::anderePanels() {
    std::vector<QRectF> out;
    if (t_.answerPanel && t_.screens)
        if (auto frame = agentFensterRahmen(t_.answerPanel->window(), *t_.screens))
            out.push_back(*frame);
    return out;
}

bool AgentPanelFenster::reduceMotion() {
    return EnvRoot::instance().reduceMotion();
}

void AgentPanelFenster::agentAufnahmeBeenden() {
    if (t_.controller)
        t_.controller->stopAgentCapture();
}

void AgentPanelFenster::vorlesenStoppen() {
    if (t_.vorleser)
        t_.vorleser->stoppen();
}

void AgentPanelFenster::menueSchliessen() {
    if (t_.menu)
        t_.menu->schliessen();
}

LevelMeter* AgentPanelFenster::vorlesePegel() {
    return t_.vorleser ? t_.vorleser->wiedergabePegel().get() : nullptr;
}

LevelMeter* AgentPanelFenster::mikrofonPegel() {
    const auto s = t_.session.lock();
    if (!s)
        return nullptr;
    const auto phase = t_.controller ? t_.controller->phase() : s->phase();
    return phase != DictationSession::Phase::idle ? &s->levelMeter() : nullptr;
}

} // namespace zv
