#include "agent/AgentRundenStille.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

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

AgentRundenStilleWaechter::AgentRundenStilleWaechter(Anschluesse anschluesse, const Clock& uhr)
    : anschluesse_(std::move(anschluesse)), uhr_(uhr) {}

AgentRundenStilleWaechter::~AgentRundenStilleWaechter() {
    zeitgeberStoppen();
}

void AgentRundenStilleWaechter::starten() {
    if (aufgegeben_)
        return;
    const bool schalter = frage(anschluesse_.schalterAn);
    const bool verfuegbar = frage(anschluesse_.verfuegbar);
    const bool mikrofon = frage(anschluesse_.mikrofonOffen);
    const Duration jetzt = uhr_.uptime();
    if (entscheidung_.haelt) {
        entscheidung_.letzterAusgabeBeginn = jetzt;
        entscheidung_.leerSeit.reset();
        entscheidung_.ruheSeit.reset();
        return;
    }
    if (!schalter || !verfuegbar || mikrofon)
        return;
    entscheidung_.haelt = true;
    entscheidung_.letzterAusgabeBeginn = jetzt;
    entscheidung_.leerSeit.reset();
    entscheidung_.ruheSeit.reset();
    zeitgeberStoppen();
    zeitgeber_ = Scheduler::current().every(MainQueue::instance(), kPruefTakt, Duration::zero(),
                                            [self = QPointer<AgentRundenStilleWaechter>(this)] {
                                                if (self)
                                                    self->pruefen();
                                            });
    if (anschluesse_.halte)
        anschluesse_.halte([self = QPointer<AgentRundenStilleWaechter>(this)](bool ok) {
            if (self)
                self->halteErgebnis(ok);
        });
}

void AgentRundenStilleWaechter::pruefen() {
    AgentRundenStille::Signale signale;
    signale.schalterAn = frage(anschluesse_.schalterAn);
    signale.verfuegbar = frage(anschluesse_.verfuegbar);
    signale.spricht = frage(anschluesse_.spricht);
    signale.rundeOffen = frage(anschluesse_.rundeOffen);
    signale.mikrofonOffen = frage(anschluesse_.mikrofonOffen);
    if (entscheidung_.entscheiden(signale, uhr_.uptime()) == AgentRundenStille::Entscheidung::freigeben &&
        anschluesse_.gibFrei)
        anschluesse_.gibFrei();
    if (!entscheidung_.haelt)
        zeitgeberStoppen();
}

void AgentRundenStilleWaechter::halteErgebnis(bool ok) {
    if (ok) {
        fehlschlaegeInFolge_ = 0;
        return;
    }
    entscheidung_.haelt = false;
    entscheidung_.leerSeit.reset();
    entscheidung_.ruheSeit.reset();
    zeitgeberStoppen();
    ++fehlschlaegeInFolge_;
    if (fehlschlaegeInFolge_ >= kAufgebenNach && !aufgegeben_) {
        aufgegeben_ = true;
        ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("fremdton_giveup"),
                             {{QStringLiteral("fails"), QString::number(fehlschlaegeInFolge_)}});
    }
}

void AgentRundenStilleWaechter::stoppen() {
    zeitgeberStoppen();
    entscheidung_ = AgentRundenStille{};
    if (anschluesse_.gibFreiSofort)
        anschluesse_.gibFreiSofort();
}

void AgentRundenStilleWaechter::zeitgeberStoppen() {
    if (zeitgeber_)
        zeitgeber_->cancel();
    zeitgeber_.reset();
}

} // namespace zv
