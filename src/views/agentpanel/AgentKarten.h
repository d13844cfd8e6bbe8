#pragma once
// The agent panel's session cards as data: one card per agent session with the item that stands
// for it, and every text, colour and choice a card derives from its item. Pure functions of their
// inputs (the panel's clock is passed in), so the cards' rules are checked without a window.

#include "agent/AgentHoerrunde.h"
#include "agent/AgentInboxItem.h"
#include "views/agentpanel/AgentPanelViewModel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zv {

// The main pill of a card.
enum class HauptAktion { antworten, oeffnen, verfassen, keine };

// The voice round's current item and whether it listens; none while idle.
struct RundenElement {
    QUuid id;
    bool hoert = false;
};
std::optional<RundenElement> agentRundenElement(const AgentHoerrunde::Zustand& zustand);

// The card holding the item, or none.
std::optional<QString> agentKarteFuer(const QList<SessionKarte>& karten, const QUuid& itemId);

// Open, drafting, submitted or no request at all.
bool agentNochOffen(const AgentInboxItem& item);
// Open, drafting or submitted.
bool agentAnfrageLaeuft(const AgentInboxItem& item);
bool agentIstOffeneFreigabe(const AgentInboxItem& item);

// The relative age of a card: "gerade eben" up to 59 s (and for a time in the future), then
// minutes, hours and days.
QString agentAlterText(WallTime seit, WallTime jetzt);
// The settled-state line under a card's text; none while the item is open.
std::optional<QString> agentZustellText(const AgentInboxItem& item);

// What the panel knows about an item beyond the item itself.
struct KartenUmstand {
    bool gehalten = false;       // its request or stop hook is held open for the user
    bool beschaeftigt = false;   // the session registry says the session is busy
    bool sendungLaeuft = false;  // its answer is being delivered
    bool kannInClaude = false;   // a registry entry with a host session id exists
};

bool agentWartetAufAntwort(const AgentInboxItem& item, bool gehalten);

// A text with the name of the palette colour it is drawn in.
struct FarbText {
    QString text;
    QString farbe;
    bool operator==(const FarbText&) const = default;
};
FarbText agentZustandsText(const AgentInboxItem& item, const KartenUmstand& umstand);

struct StatusPunkt {
    QString farbe;
    bool pulsierend = false;
    bool ring = false;
    bool operator==(const StatusPunkt&) const = default;
};
StatusPunkt agentStatusPunkt(const AgentInboxItem& item, const KartenUmstand& umstand);

// "Claude Code", "Codex", "Grok Build" or "Agent".
QString agentProduktName(const QString& adapter);
// The project a card names: from the item's working folder, else the registry entry's.
std::optional<QString> agentKartenProjektName(const AgentInboxItem& item, const std::optional<QString>& registryCwd);
// The whole minutes shown for the seconds left: rounded up, at least 1.
qint64 agentRestMinuten(qint64 sekunden);
// Whether a message is short enough to be shown without a cap (about five rows of 17 characters).
bool agentKappTextKurz(const QString& text);

HauptAktion agentHauptAktion(const AgentInboxItem& item, const KartenUmstand& umstand,
                             const std::optional<QUuid>& antwortFuer, const std::optional<RundenElement>& runde);

// The action row of a card, element by element.
struct AktionsZeile {
    HauptAktion haupt = HauptAktion::keine;
    bool freigabe = false;            // "Erlauben" and "Ablehnen"
    bool stopp = false;               // reading this item aloud: "Stopp"
    bool anhoeren = false;            // "Anhören"
    bool sessionStumm = false;        // the session-mute button is shown
    bool sessionIstStumm = false;     // ... in its muted form
    bool inClaude = false;            // "In Claude öffnen"
    std::optional<qint64> restMinuten;
    bool spaeter = false;             // "Später (15 Min.)"
    bool zurueckgestellt = false;     // "Zurückgestellt"
    bool operator==(const AktionsZeile&) const = default;
};

struct AktionsLage {
    KartenUmstand umstand;
    std::optional<QUuid> antwortFuer;
    std::optional<QUuid> aufnahmeFuer;
    std::optional<QUuid> liestElement;
    std::optional<RundenElement> runde;
    bool projektStumm = false;
    bool sessionStumm = false;
    std::optional<qint64> restSekunden;
    WallTime jetzt{};
};
AktionsZeile agentAktionsZeile(const AgentInboxItem& item, const AktionsLage& lage);

// The answer editor's buttons.
struct EditorKnoepfe {
    bool senden = false;          // "Senden" shown
    bool kopieren = false;        // "Kopieren" shown
    bool kopierenHaupt = false;   // "Kopieren" in the main style
    bool sendenAktiv = false;
    bool kopierenAktiv = false;
    bool sendeFehler = false;     // the last session-message send failed
    bool operator==(const EditorKnoepfe&) const = default;
};
struct EditorLage {
    QString text;
    bool aufnahme = false;        // a recording runs for this item
    bool aktionGebucht = false;   // an action after the recording is booked
    bool gehalten = false;
    bool sendungLaeuft = false;
    bool sendeFehlschlag = false;
};
EditorKnoepfe agentEditorKnoepfe(const AgentInboxItem& item, const EditorLage& lage);

// What the card body shows besides the text and the action row.
bool agentZeigtAuswahl(const AgentInboxItem& item);
std::optional<QString> agentZustellNotiz(const AgentInboxItem& item);
bool agentZeigtFreigabeNotiz(const AgentInboxItem& item);

// Trims white space and line breaks at both ends.
QString agentRandBereinigt(const QString& text);
// The editor text with a recognised piece appended (none: the piece changes nothing).
std::optional<QString> agentEditorAnhaengen(const QString& editor, const QString& stueck);

} // namespace zv
