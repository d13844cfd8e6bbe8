#pragma once
// The peers the agent loop drives beside its own objects: the dictation pipeline, through
// which the voice round hears the user's spoken answer, the agent panel's presenter (both given at
// construction) and what opens links outside the app (connected later). Each is a small pure
// interface; an implementation whose object may go away holds it weakly and answers as the
// comments' "absent" once it is gone.

#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// What a voice-round capture hears: recognised text, speech activity, its end.
class AgentAufnahmeHoerer {
public:
    virtual ~AgentAufnahmeHoerer() = default;
    virtual void text(const QString& text) = 0;
    virtual void aktivitaet() = 0;
    virtual void ende() = 0;
};

// The dictation pipeline, as far as an agent voice capture needs it.
class AgentDiktat {
public:
    // What runs on the main thread once the awaited moment of the capture has come.
    using Schritt = std::function<void()>;

    virtual ~AgentDiktat() = default;
    // The controller exists.
    virtual bool vorhanden() const = 0;
    // The dictation session is idle and no agent capture runs or waits.
    virtual bool kannAufnahmeStarten() const = 0;
    // Starts a voice-round capture when dictation is enabled, a signed-in session exists, the
    // session is idle, no agent capture runs or waits and no own input panel is visible; the
    // listener hears the pending capture, recording failures stay silent and `funkAusgabeOffen`
    // tells the start that the headset's output is still open. True when the capture runs or still
    // waits to start; false when refused (nothing changed) or when the start dropped it.
    virtual bool rundenAufnahmeStarten(std::shared_ptr<AgentAufnahmeHoerer> hoerer,
                                       bool funkAusgabeOffen) = 0;
    virtual void aufnahmeStoppen() = 0;
    // An agent capture runs or waits to start.
    virtual bool aufnahmeLaeuft() const = 0;
    // A spoken prompt starts while the capture records: recognition is hidden until it ends.
    virtual bool ansageBeginnt() = 0;
    virtual void ansageEndet(Schritt aktion) = 0;
    virtual void wennAufnahmeBereit(Schritt aktion) = 0;
    virtual bool aufnahmeVerdraengt() const = 0;
    virtual void wennAufnahmeAusfaellt(Schritt aktion) = 0;
    // The agent capture records and received microphone audio within the last 0.6 s.
    virtual bool mikrofonLebt() const = 0;
};

// The agent panel's presenter, as the loop uses it.
class AgentPanelAnschluss {
public:
    virtual ~AgentPanelAnschluss() = default;
    // Shows the panel, focused on the item or without focus; ends a manual pause.
    virtual void oeffnen(const std::optional<QUuid>& itemId) = 0;
    // Shows the panel on the item for the voice round.
    virtual void fuerRundeZeigen(const QUuid& itemId) = 0;
    // Undoes a panel opening the voice round caused.
    virtual void rundeBeendet() = 0;
    // The panel is visible only because the voice round showed it.
    virtual bool nurFuerHoerrunde() const = 0;
    virtual void nurFuerHoerrundeLoesen() = 0;
    // The panel in front takes a press of the speech key; true when it did.
    virtual bool sprechtasteUebernehmen() = 0;
};

// Opens a link outside the app.
class AgentLinkOeffner {
public:
    virtual ~AgentLinkOeffner() = default;
    // True when the link opened.
    virtual bool oeffnen(const QUrl& link) = 0;
};

} // namespace zv
