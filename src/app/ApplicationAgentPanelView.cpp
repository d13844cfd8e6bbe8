// The agent panel's content: its view model on the agent loop's inbox, the reader, the settings
// and the dictation's microphone level. The panel's window shows it.

#include "app/Application.h"
#include "app/QmlEngineSetup.h"

#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"
#include "views/agentpanel/AgentPanelFenster.h"
#include "views/agentpanel/AgentPanelViewModel.h"
#include "views/agentpanel/AgentSessionCardsModel.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace zv {

void Application::startAgentPanelView() {
    AgentPanelViewModel::Umgebung umgebung;
    umgebung.manager = agentLoop_.get();
    umgebung.vorleser = vorleser_.get();
    umgebung.settings = settings_.get();
    umgebung.defaults = defaults_.get();
    if (dictationSession_)
        umgebung.mikrofonPegel = &dictationSession_->levelMeter();
    agentPanelView_ = std::make_unique<AgentPanelViewModel>(std::move(umgebung));
    started(QStringLiteral("agent panel view"), [this] { agentPanelView_.reset(); });
}

QVariantMap Application::agentPanelViewProperties(const QString& viewFile) const {
    QVariantMap properties{
        {QStringLiteral("view"), QVariant::fromValue(static_cast<QObject*>(agentPanelView_.get()))}};
    // A card shows one entry of the view's card list.
    if (viewFile == QLatin1String("agentpanel/AgentSessionCardPlaceholder.qml"))
        properties.insert(QStringLiteral("modelData"), QVariantMap{{QStringLiteral("id"), QString()},
                                                                   {QStringLiteral("itemId"), QString()},
                                                                   {QStringLiteral("titel"), QString()},
                                                                   {QStringLiteral("essenz"), QString()}});
    if (viewFile == QLatin1String("agentpanel/AgentPanelView.qml"))
        properties =
            agentPanelViewEigenschaften(engine_.get(), agentPanelView_.get(), agentKartenListe_.get());
    if ((viewFile == QLatin1String("agentpanel/AgentSessionCard.qml") ||
         viewFile == QLatin1String("agentpanel/AgentAnswerEditor.qml") ||
         viewFile == QLatin1String("agentpanel/AgentVoiceDraft.qml")) &&
        agentKarten_) {
        // One card as the card list hands it to its delegates.
        AgentCard karte;
        karte.titel = QStringLiteral("ZelvanVoice");
        karte.essence = QStringLiteral("Soll ich die Tests jetzt laufen lassen?");
        properties.insert(QStringLiteral("karte"), QVariant::fromValue(karte));
        properties.insert(QStringLiteral("aktionen"),
                          QVariant::fromValue(static_cast<QObject*>(agentKarten_.get())));
        if (!viewFile.endsWith(QLatin1String("AgentVoiceDraft.qml")))
            properties.insert(QStringLiteral("itemId"), QUuid().toString(QUuid::WithoutBraces));
        if (viewFile.endsWith(QLatin1String("AgentSessionCard.qml")))
            properties.insert(QStringLiteral("karteId"), QStringLiteral("claude_code#beispiel"));
        else
            properties.remove(QStringLiteral("view"));
    }
    return properties;
}

} // namespace zv
