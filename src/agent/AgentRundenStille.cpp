#include "agent/AgentRundenStille.h"

#include "agent/AgentHoerrunde.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentVorleser.h"
#include "audio/OtherAudioSilencer.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "platform/audio/SoundServer.h"
#include "session/DictationSession.h"
#include "stores/SettingsStore.h"

#include <QPointer>

namespace zv {

AgentRundenStille::Entscheidung AgentRundenStille::entscheiden(const Signale& signale, Duration jetzt) {
    const auto freigeben = [this] {
        haelt = false;
        leerSeit.reset();
        ruheSeit.reset();
        return Entscheidung::freigeben;
    };
    if (!haelt)
        return Entscheidung::halten;
    if (signale.mikrofonOffen) {
        leerSeit.reset();
        ruheSeit.reset();
        return Entscheidung::halten;
    }
    if (!signale.schalterAn)
        return freigeben();
    if (signale.spricht) {
        // One very long output does not keep other audio silent forever.
        if (jetzt - letzterAusgabeBeginn >= kLangeAusgabe)
            return freigeben();
        leerSeit.reset();
        ruheSeit.reset();
        return Entscheidung::halten;
    }
    if (!leerSeit)
        leerSeit = jetzt;
    if (signale.rundeOffen) {
        ruheSeit.reset();
        return jetzt - *leerSeit >= kStilleBeiOffenerRunde ? freigeben() : Entscheidung::halten;
    }
    if (!ruheSeit)
        ruheSeit = jetzt;
    return jetzt - *ruheSeit >= kStilleNachRunde ? freigeben() : Entscheidung::halten;
}

AgentRundenStilleWaechter::AgentRundenStilleWaechter(Anschluesse& anschluesse, const Clock& uhr)
    : anschluesse_(anschluesse), uhr_(uhr) {}

AgentRundenStilleWaechter::~AgentRundenStilleWaechter() {
    zeitgeberStoppen();
}

void AgentRundenStilleWaechter::starten() {
    if (state_.aufgegeben)
        return;
    const bool schalter = anschluesse_.schalterAn();
    const bool verfuegbar = anschluesse_.verfuegbar();
    const bool mikrofon = anschluesse_.mikrofonOffen();
    const Duration jetzt = uhr_.uptime();
    if (state_.entscheidung.haelt) {
        state_.entscheidung.letzterAusgabeBeginn = jetzt;
        state_.entscheidung.leerSeit.reset();
        state_.entscheidung.ruheSeit.reset();
        return;
    }
    if (!schalter || !verfuegbar || mikrofon)
        return;
    state_.entscheidung.haelt = true;
    state_.entscheidung.letzterAusgabeBeginn = jetzt;
    state_.entscheidung.leerSeit.reset();
    state_.entscheidung.ruheSeit.reset();
    zeitgeberStoppen();
    state_.zeitgeber = Scheduler::current().every(MainQueue::instance(), kPruefTakt, Duration::zero(),
                                                  [self = QPointer<AgentRundenStilleWaechter>(this)] {
                                                      if (self)
                                                          self->pruefen();
                                                  });
    anschluesse_.halte([self = QPointer<AgentRundenStilleWaechter>(this)](bool ok) {
        if (self)
            self->halteErgebnis(ok);
    });
}

void AgentRundenStilleWaechter::pruefen() {
    AgentRundenStille::Signale signale;
    signale.schalterAn = anschluesse_.schalterAn();
    signale.verfuegbar = anschluesse_.verfuegbar();
    signale.spricht = anschluesse_.spricht();
    signale.rundeOffen = anschluesse_.rundeOffen();
    signale.mikrofonOffen = anschluesse_.mikrofonOffen();
    if (state_.entscheidung.entscheiden(signale, uhr_.uptime()) == AgentRundenStille::Entscheidung::freigeben)
        anschluesse_.gibFrei();
    if (!state_.entscheidung.haelt)
        zeitgeberStoppen();
}

void AgentRundenStilleWaechter::halteErgebnis(bool ok) {
    if (ok) {
        fehlschlaegeInFolge_ = 0;
        return;
    }
    state_.entscheidung.haelt = false;
    state_.entscheidung.leerSeit.reset();
    state_.entscheidung.ruheSeit.reset();
    zeitgeberStoppen();
    ++fehlschlaegeInFolge_;
    if (fehlschlaegeInFolge_ >= kAufgebenNach && !state_.aufgegeben) {
        state_.aufgegeben = true;
        ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("fremdton_giveup"),
                             {{QStringLiteral("fails"), QString::number(fehlschlaegeInFolge_)}});
    }
}

void AgentRundenStilleWaechter::stoppen() {
    zeitgeberStoppen();
    state_.entscheidung = AgentRundenStille{};
    anschluesse_.gibFreiSofort();
}

void AgentRundenStilleWaechter::zeitgeberStoppen() {
    if (state_.zeitgeber)
        state_.zeitgeber->cancel();
    state_.zeitgeber.reset();
}

bool agentMicrophoneOpen(const DictationSession* session) {
    if (!session)
        return false;
    const DictationSession::Phase phase = session->phase();
    return phase == DictationSession::Phase::connecting || phase == DictationSession::Phase::recording ||
           session->hasRunningTail();
}

AgentRundenStilleAnschluss::AgentRundenStilleAnschluss(SettingsStore* settings, SoundServer* soundServer,
                                                       AgentVorleser* vorleser, AgentLoopManager* loop,
                                                       std::weak_ptr<DictationSession> session,
                                                       OtherAudioSilencer* silencer)
    : settings_(settings), vorleser_(vorleser), loop_(loop), session_(std::move(session)),
      silencer_(silencer) {
    // The blocker counts as available once the sound server has answered.
    if (soundServer)
        soundServer->sinks(MainQueue::instance(),
                           [flag = verfuegbar_](const SoundResult<SoundSinks>& answer) {
                               if (answer)
                                   flag->store(true);
                           });
}

bool AgentRundenStilleAnschluss::schalterAn() {
    return settings_ && settings_->pauseOtherAudioWhileDictating();
}

bool AgentRundenStilleAnschluss::verfuegbar() {
    return verfuegbar_->load();
}

bool AgentRundenStilleAnschluss::spricht() {
    return vorleser_ && vorleser_->liest();
}

bool AgentRundenStilleAnschluss::rundeOffen() {
    return loop_ && loop_->hoerrundeLauf().hatAktuelles();
}

bool AgentRundenStilleAnschluss::mikrofonOffen() {
    return agentMicrophoneOpen(session_.lock().get());
}

void AgentRundenStilleAnschluss::halte(Gehalten fertig) {
    if (silencer_)
        silencer_->hold(std::move(fertig));
    else
        fertig(false);
}

void AgentRundenStilleAnschluss::gibFrei() {
    if (silencer_)
        silencer_->release();
}

void AgentRundenStilleAnschluss::gibFreiSofort() {
    if (silencer_)
        silencer_->releaseWaiting();
}

} // namespace zv
