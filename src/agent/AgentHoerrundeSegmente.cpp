// What each recognised segment of the voice round's capture does: it grows the reply draft, is
// set aside as late text, is held as an end command until the next silence, answers "Senden?",
// picks an answer option or a permission choice, or requests an outcome.

#include "agent/AgentFreigabe.h"
#include "agent/AgentHoerrunde.h"
#include "agent/AgentVorleseText.h"

namespace zv {

void AgentHoerrunde::sprachAktivitaet(int lauf) {
    if (lauf_ != lauf || !aufnahmeAktiv_ || angefordert_ || inFreigabe_)
        return;
    sprachSignal_ = true;
    ausstehend_ = true;
    if (endbefehl_)
        endbefehl_->gesperrt = true;
    stilleTerminPlanen(lauf, sprechpause());
}

void AgentHoerrunde::segmentErhalten(const QString& text, int lauf) {
    using Art = Folge::Art;
    using K = AgentKommandowort;
    if (lauf_ != lauf || !aktuell_)
        return;
    const QUuid id = *aktuell_;
    ausstehend_ = false;
    const std::optional<K> wort = agentKommandowortErkennen(text);

    // A permission round takes only the skip and wait words, a pause and the allow and deny words;
    // dictated text never enters the draft.
    if (inFreigabe_) {
        if (angefordert_)
            return;
        if (wort == K::ueberspringen) {
            anfordern(Folge::von(Art::ueberspringen));
        } else if (wort == K::warte) {
            if (!warteGenutzt_)
                bedenkzeitStarten(id, lauf);
        } else if (const auto pause = agentPauseErkennen(text); pause && !pause->rest) {
            anfordern(Folge::von(Art::pause));
        } else if (const auto antwort = AgentFreigabe::wort(text)) {
            const QString choice =
                *antwort == AgentFreigabe::Wort::erlauben ? QStringLiteral("allow") : QStringLiteral("deny");
            QString label = choice;
            for (const AgentAuswahl& option : AgentFreigabe::auswahl())
                if (option.id == choice)
                    label = option.label;
            anfordern(Folge::senden(label, choice));
        }
        return;
    }

    const std::optional<QString> sendenRest = wort ? std::nullopt : agentSendenAmSchluss(text);
    const bool bestaetigung = inNachfrage_ && (wort || agentJaNeinErkennen(text).has_value());
    const bool alsText = (!wort || wort == K::ja) && !bestaetigung;
    const QString textTeil = sendenRest.value_or(text);

    if (angefordertIst({Art::senden})) {
        if (alsText)
            spaeterNachlauf_ = agentEntwurfVerbinden(spaeterNachlauf_, textTeil);
        return;
    }
    if (angefordertIst({Art::sendenEntwurf})) {
        const bool offen = std::exchange(nachlaufOffen_, false);
        if (alsText) {
            if (offen)
                setEntwurf(agentEntwurfVerbinden(entwurf_, textTeil));
            else
                spaeterNachlauf_ = agentEntwurfVerbinden(spaeterNachlauf_, textTeil);
        }
        return;
    }
    if (angefordertIst({Art::gestoppt, Art::panelZu, Art::pause, Art::pausiert, Art::ueberspringen,
                        Art::mikrofonFehlt})) {
        if (alsText)
            setEntwurf(agentEntwurfVerbinden(entwurf_, textTeil));
        return;
    }

    bool endbefehleErkennen = true;
    if (angefordertIst({Art::verwerfen, Art::wiederholen})) {
        endbefehleErkennen = false;
    } else if (endbefehl_) {
        const Endbefehl alt = *endbefehl_;
        if (inNachfrage_ && (wort == K::ja || agentJaNeinErkennen(text) == false)) {
            // A yes to "Senden?" after an end command: the command now sends.
            const auto neu = endbefehlErkennen(text, wort, sendenRest);
            Endbefehl befehl;
            befehl.senden = true;
            befehl.pause = alt.pause || (neu && neu->befehl.pause);
            befehl.ueberspringen = alt.ueberspringen || (neu && neu->befehl.ueberspringen);
            befehl.wortlaut = agentEntwurfVerbinden(alt.wortlaut, text);
            endbefehl_ = befehl;
            if (!angefordert_)
                stilleTerminPlanen(lauf, std::chrono::seconds(1));
            return;
        }
        const auto neu = endbefehlErkennen(text, wort, sendenRest);
        if (neu && !neu->davor) {
            Endbefehl befehl;
            befehl.senden = alt.senden || neu->befehl.senden;
            befehl.pause = alt.pause || neu->befehl.pause;
            befehl.ueberspringen = alt.ueberspringen || neu->befehl.ueberspringen;
            befehl.wortlaut = agentEntwurfVerbinden(alt.wortlaut, text);
            endbefehl_ = befehl;
            if (!angefordert_)
                stilleTerminPlanen(lauf, std::chrono::seconds(1));
            return;
        }
        // The command words were dictation after all, unless this segment is itself a command.
        endbefehl_.reset();
        if (!kommandoGilt(wort, text, id))
            setEntwurf(agentEntwurfVerbinden(entwurf_, alt.wortlaut));
    }

    // The wait word: the think time starts at the next silence.
    if (wort == K::warte && !warteGenutzt_) {
        if (angefordert_)
            return;
        warteVorgemerkt_ = text;
        if (!(sprachSignal_ && !rueckfrageGestellt_))
            stilleTerminPlanen(lauf, umgebung_.hoerPause());
        return;
    }

    const auto item = element(id);
    const bool mitOptionen =
        item && item->eventKind == AgentEventKind::question && item->choices && !item->choices->isEmpty();

    if (endbefehleErkennen) {
        if (const auto erkannt = endbefehlErkennen(text, wort, sendenRest)) {
            const bool jaDavor = erkannt->davor && (agentKommandowortErkennen(*erkannt->davor) == K::ja ||
                                                    agentJaNeinErkennen(*erkannt->davor) == false);
            const bool verworfen = inNachfrage_ && !erkannt->befehl.pause && (!erkannt->davor || jaDavor);
            if (!verworfen) {
                if (erkannt->davor && erkannt->befehl.senden && mitOptionen) {
                    if (const auto option = agentOptionErkennen(*erkannt->davor, *item->choices)) {
                        warteVorgemerkt_.reset();
                        pauseNachSenden_ = erkannt->befehl.pause;
                        setEntwurf(option->label);
                        anfordern(Folge::senden(option->label, option->id));
                        return;
                    }
                }
                if (warteVorgemerkt_)
                    setEntwurf(
                        agentEntwurfVerbinden(entwurf_, *std::exchange(warteVorgemerkt_, std::nullopt)));
                if (erkannt->davor) {
                    setEntwurf(agentEntwurfVerbinden(entwurf_, *erkannt->davor));
                    inNachfrage_ = false;
                    if (angefordertIst({Art::still}))
                        angefordert_ = Folge::von(Art::nachfrage);
                }
                endbefehl_ = erkannt->befehl;
                if (!angefordert_)
                    stilleTerminPlanen(lauf, std::chrono::seconds(1));
                return;
            }
        }
    }

    const std::optional<QString> warteWort = std::exchange(warteVorgemerkt_, std::nullopt);
    if (inNachfrage_) {
        switch (wort.value_or(K::pause)) {
        case K::senden:
        case K::ja:
            anfordern(Folge::senden(entwurf_));
            return;
        case K::verwerfen:
            anfordern(Folge::verwerfen(true));
            return;
        case K::wiederholen:
        case K::alles:
            return;
        case K::ueberspringen:
            anfordern(Folge::von(Art::ueberspringen));
            return;
        case K::warte:
        case K::pause:
            break;
        }
        if (sendenRest && agentKommandowortErkennen(*sendenRest) == K::ja) {
            anfordern(Folge::senden(entwurf_));
            return;
        }
        const auto antwort = agentJaNeinErkennen(text);
        if (antwort == false) {
            anfordern(Folge::senden(entwurf_));
            return;
        }
        if (antwort == true) {
            anfordern(Folge::von(Art::uebergeben));
            return;
        }
        // Unclear: the words are dictation, and the new draft needs confirming again.
        inNachfrage_ = false;
        if (angefordertIst({Art::uebergeben}))
            angefordert_ = Folge::von(Art::nachfrage);
    }

    if (angefordert_ && !angefordertIst({Art::nachfrage, Art::still}))
        return;
    if (wort == K::senden) {
        anfordern(Folge::senden(entwurf_));
        return;
    }
    if (wort == K::verwerfen) {
        anfordern(Folge::verwerfen(true));
        return;
    }
    if (wort == K::wiederholen) {
        anfordern(Folge::wiederholen(false));
        return;
    }
    if (wort == K::alles && item) {
        const AgentVorleseUmfang umfang = umgebung_.vorleseUmfang();
        if ((item->kurzfassung && !item->kurzfassung->isEmpty()) || umfang == AgentVorleseUmfang::meldung ||
            agentIstGrokZugende(*item) || agentFertigOhneKurzfassung(*item, umfang)) {
            anfordern(Folge::wiederholen(true));
            return;
        }
    }
    if (mitOptionen) {
        if (const auto option = agentOptionErkennen(text, *item->choices)) {
            setEntwurf(option->label);
            anfordern(Folge::senden(option->label, option->id));
            return;
        }
    }
    if (warteWort)
        setEntwurf(agentEntwurfVerbinden(entwurf_, *warteWort));
    const QString neu = agentEntwurfVerbinden(entwurf_, text);
    if (neu == entwurf_)
        return;
    setEntwurf(neu);
    if (angefordertIst({Art::nachfrage, Art::still})) {
        angefordert_ = Folge::von(Art::nachfrage);
        return;
    }
    if (!sprachSignal_)
        stilleTerminPlanen(lauf, sprechpause());
}

} // namespace zv
