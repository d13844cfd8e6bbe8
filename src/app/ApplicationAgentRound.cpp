// Agent mode's voice round pieces the application object owns until the agent loop takes them
// over: the inbox's draft and closing-question rules, the language of the spoken texts, and the
// keeper that holds other programs' audio silent while a round runs.

#include "app/Application.h"
#include "app/ApplicationSeams.h"

#include "agent/AgentDienstZugang.h"
#include "agent/AgentHoerrunde.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentRundenStille.h"
#include "agent/AgentSprache.h"
#include "agent/AgentSprechfassung.h"
#include "agent/AgentSprechtext.h"
#include "agent/AgentVorleser.h"
#include "audio/OtherAudioControl.h"
#include "foundation/ApplicationPaths.h"
#include "networking/APIClient.h"
#include "stores/SessionStore.h"

#include "audio/OtherAudioSilencer.h"
#include "controller/ControllerAgentDiktat.h"
#include "controller/ControllerSeams.h"
#include "controller/DictationPipeline.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "models/Language.h"
#include "platform/audio/SoundServer.h"
#include "session/DictationSession.h"
#include "shell/AgentModeWiring.h"
#include "stores/SettingsStore.h"
#include <QNetworkAccessManager>

namespace zv {

void Application::startReadAloud(const ApplicationPaths& paths) {
    vorleserNetwork_ = std::make_shared<QNetworkAccessManager>();
    AgentVorleser::Umgebung umgebung;
    umgebung.strom = {platform_.streamPlayback, vorleserNetwork_.get(), service_.baseUrl};
    umgebung.synthesizer = platform_.speech;
    umgebung.sprachen = platform_.language;
    umgebung.cacheOrdner = paths.cachesDirectory() + QStringLiteral("/ansagen");
    // The reader-aloud and the short spoken versions ask the service with the session's token
    // and report a refused one to it.
    agentDienstZugang_ = std::make_unique<AgentSitzungsZugang>(session_.get());
    // The default output now: the dictation audio's view of it follows every change the sound
    // server reports, so the reader compares the device of its last output with the one in use.
    vorleser_ =
        std::make_unique<AgentVorleser>(std::move(umgebung), *agentDienstZugang_, *controllerSeams_->audio);
    agentSprechfassungsDienst_ = std::make_unique<AgentSprechfassungsDienst>(*client_);
    agentLoop_->sprechfassungen().anschliessen(*agentSprechfassungsDienst_, *agentDienstZugang_);
    started(QStringLiteral("reader-aloud"), [this] {
        agentLoop_->sprechfassungen().trennen();
        agentSprechfassungsDienst_.reset();
        vorleser_.reset();
        agentDienstZugang_.reset();
        vorleserNetwork_.reset();
    });
}

void Application::startAgentRound() {
    // The spoken texts follow the interface language, the in-app choice included.
    agentAppSpracheQuelleSetzen(std::make_shared<AgentAppSpracheAusEinstellungen>(defaults_));
    agentLoop_->store().setSchlussfragenBilden(true);
    started(QStringLiteral("agent round wiring"), [] { agentAppSpracheQuelleSetzen(nullptr); });

    // The loop's voice round hears through the controller, speaks through the reader-aloud and
    // pauses itself while another program holds the microphone.
    AgentLoopManager& loop = *agentLoop_;
    agentDiktat_->verbinden(controller_.get());
    loop.vorleserVerbinden(vorleser_.get());
    loop.mikrofonBelegungVerbinden(microphoneOccupancy_.get());
    started(QStringLiteral("agent loop voice round"), [this] {
        agentLoop_->mikrofonBelegungVerbinden(nullptr);
        agentLoop_->vorleserVerbinden(nullptr);
        agentDiktat_->verbinden(nullptr);
    });

    agentRundenStilleAnschluss_ = std::make_unique<AgentRundenStilleAnschluss>(
        settings_.get(), platform_.soundServer.get(), vorleser_.get(), agentLoop_.get(),
        std::weak_ptr<DictationSession>(dictationSession_), otherAudioSilencer_.get());
    agentRundenStille_ = std::make_unique<AgentRundenStilleWaechter>(*agentRundenStilleAnschluss_,
                                                                     Scheduler::current().clock());
    AgentRundenStilleWaechter* keeper = agentRundenStille_.get();
    // Audible output of the reader-aloud keeps other programs' audio silent while the round runs.
    if (vorleser_)
        QObject::connect(vorleser_.get(), &AgentVorleser::ausgabeBegonnen, keeper,
                         [keeper] { keeper->starten(); });
    QObject::connect(agentLoop_.get(), &AgentLoopManager::rundenStilleBeendet, keeper,
                     [keeper] { keeper->stoppen(); });
    started(QStringLiteral("agent round keeper"), [this] {
        agentRundenStille_->stoppen();
        agentRundenStille_.reset();
        agentRundenStilleAnschluss_.reset();
    });
}

} // namespace zv
