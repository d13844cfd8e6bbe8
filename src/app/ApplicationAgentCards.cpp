// The agent panel's session cards: their actions and their list, wired to the loop manager, the
// dictation pipeline's agent capture, the reader-aloud, the pasteboard and the notices.

#include "app/Application.h"

#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"
#include "controller/ControllerSeams.h"
#include "controller/DictationPipeline.h"
#include "notices/NotificationReporter.h"
#include "stores/SessionStore.h"
#include "views/agentpanel/AgentKartenAktionen.h"
#include "views/agentpanel/AgentPanelPresenter.h"
#include "views/agentpanel/AgentPanelViewModel.h"
#include "views/agentpanel/AgentPopupMenuWindow.h"
#include "views/agentpanel/AgentSessionCardsModel.h"
#include "views/notices/NoticeReport.h"

namespace zv {

namespace detail_ApplicationAgentCards {

// The dictation pipeline's agent capture for a card's spoken answer.
class ControllerAntwortAufnahme final : public AgentAntwortAufnahme {
public:
    ControllerAntwortAufnahme(DictationPipeline* controller, SessionStore* session, AgentVorleser* vorleser)
        : controller_(controller), session_(session), vorleser_(vorleser) {}

    bool bereit() const override {
        if (!controller_ || !session_ || !controller_->isEnabled() || !session_->session())
            return false;
        if (anyOwnInputPanelVisible(controller_->seams()))
            return false;
        return controller_->agentCaptureCanStart();
    }

    bool starten(std::shared_ptr<AgentAufnahmeHoerer> hoerer) override {
        if (!controller_)
            return false;
        const bool ausgabeOffen = vorleser_ && vorleser_->ausgabeNochOffen();
        controller_->beginAgentCapture({std::move(hoerer)}, ausgabeOffen, false);
        if (controller_ && controller_->agentCaptureRunning())
            return true;
        if (controller_)
            controller_->withdrawPendingAgentCapture();
        return false;
    }

    void stoppen() override {
        if (controller_)
            controller_->stopAgentCapture();
    }

private:
    QPointer<DictationPipeline> controller_;
    QPointer<SessionStore> session_;
    QPointer<AgentVorleser> vorleser_;
};

} // namespace detail_ApplicationAgentCards

void Application::startAgentCards() {
    agentLinkOeffner_ = std::make_unique<DesktopLinkOeffner>();
    agentLoop_->linkOeffnerVerbinden(agentLinkOeffner_.get());

    AgentKartenAktionen::Umgebung umgebung;
    umgebung.manager = agentLoop_.get();
    umgebung.panel = agentPanelView_.get();
    umgebung.aufnahme = std::make_shared<detail_ApplicationAgentCards::ControllerAntwortAufnahme>(
        controller_.get(), session_.get(), vorleser_.get());
    umgebung.vorleser = vorleser_.get();
    umgebung.pasteboard = platform_.pasteboard;
    agentKartenAnschluss_ = std::make_unique<AgentKartenAnschluss>(agentLoop_.get());
    agentKarten_ = std::make_unique<AgentKartenAktionen>(std::move(umgebung), *agentKartenAnschluss_);
    agentKartenListe_ =
        std::make_unique<AgentSessionCardsModel>(agentLoop_.get(), agentKarten_.get(), vorleser_.get());
    started(QStringLiteral("agent cards"), [this] {
        agentKartenListe_.reset();
        agentKarten_.reset();
        agentKartenAnschluss_.reset();
        agentLoop_->linkOeffnerVerbinden(nullptr);
        agentLinkOeffner_.reset();
    });
}

} // namespace zv
