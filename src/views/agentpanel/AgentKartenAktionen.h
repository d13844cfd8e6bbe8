#pragma once
// What the agent panel's session cards do: the answer editor of one card (open, type, send, copy,
// discard), the spoken answer recorded into it through the dictation pipeline's agent capture,
// the action booked while that recording runs, and the card buttons (choices, allow and deny,
// reading aloud, mutes, opening the session, snoozing, dismissing). The editor's state is the
// panel view model's; everything else lives in the loop manager and the inbox, from which the
// cards are rebuilt. Main thread only.

#include "agent/AgentLoopAnschluesse.h"
#include "views/agentpanel/AgentKarten.h"
#include "views/agentpanel/AgentMenueEintrag.h"
#include "views/agentpanel/AgentPanelViewModel.h"

#include "foundation/Cancellable.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace zv {

class AgentLoopManager;
class AgentVorleser;
class Pasteboard;

// The dictation pipeline's agent capture, as a card's spoken answer uses it.
class AgentAntwortAufnahme {
public:
    virtual ~AgentAntwortAufnahme() = default;
    // Whether a capture may start now (controller there, dictation wanted, signed in, the session
    // idle, no other agent capture running or pending, no quick-dictionary or feedback panel).
    virtual bool bereit() const = 0;
    // Starts the capture: `hoerer` hears each recognised piece and, once, the end. True when the
    // capture runs; false leaves nothing installed.
    virtual bool starten(std::shared_ptr<AgentAufnahmeHoerer> hoerer) = 0;
    virtual void stoppen() = 0;
};

class AgentKartenAktionen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application object")
    Q_PROPERTY(QString antwortText READ antwortText WRITE tippen NOTIFY antwortTextChanged)
    // The panel's view model (the voice round's recording label); may be absent.
    Q_PROPERTY(zv::AgentPanelViewModel* panel READ panel CONSTANT)

public:
    struct Umgebung {
        QPointer<AgentLoopManager> manager;
        // The panel's view model: the open editor, its text and the recording's state.
        QPointer<AgentPanelViewModel> panel;
        std::shared_ptr<AgentAntwortAufnahme> aufnahme;
        QPointer<AgentVorleser> vorleser;
        std::shared_ptr<Pasteboard> pasteboard;
    };
    // What the cards ask of the panel around them.
    class Anschluesse {
    public:
        virtual ~Anschluesse() = default;
        // The presenter's display generation (0 while there is none).
        virtual int anzeigeGeneration() = 0;
        // Reads the item aloud on the user's wish.
        virtual void vorlesen(const AgentInboxItem& item) = 0;
        // Shows the project's mute menu (one entry, on when muted) that runs `umschalten` on a pick.
        virtual void projektMenue(const QString& titel, bool an,
                                  std::shared_ptr<AgentMenueAktion> umschalten) = 0;
    };

    // The peers outlive the actions.
    AgentKartenAktionen(Umgebung umgebung, Anschluesse& anschluesse, QObject* parent = nullptr);
    ~AgentKartenAktionen() override;

    AgentPanelViewModel* panel() const { return umgebung_.panel; }
    QString antwortText() const;

    // The editor.
    void entwurfUebernehmen(const QUuid& id);
    // A keystroke: the text, stored as the item's hand-typed draft.
    void tippen(const QString& text);
    void senden(const QUuid& id);
    void kopieren(const QUuid& id);
    void verwerfen(const QUuid& id);
    // The send or copy button: acts now, or while the item's answer is recorded books the action
    // and stops the recording.
    void antwortAktion(const QUuid& id, AktionNachAufnahme::Art art);

    // The spoken answer.
    void aufnahmeStarten(const QUuid& id, std::optional<Duration> frist = std::nullopt,
                         std::optional<bool> stumm = std::nullopt);
    void aufnahmeStoppen();
    void aufnahmeUmschalten(const QUuid& id);
    void aufnahmeText(const QUuid& id, const QString& text);
    void aufnahmeEnde(const QUuid& id);
    // What the capture of one card's answer hears, handed on while the card actions live.
    class AntwortHoerer;

    // Card buttons.
    void antwortBeginnen(const QUuid& id);
    void antwortVerfassen(const QUuid& id);
    void optionSenden(const QUuid& id, const QString& choiceId, const QString& label);
    void freigabeBeantworten(const QUuid& id, const QString& antwortId);
    void aufklappenUmschalten(const QUuid& id);
    void sessionStummSchalten(const QUuid& id, bool stumm);
    void projektMenue(const QUuid& id);
    void projektStummUmschalten(const QUuid& id, bool warStumm);
    void aufnahmeStoppenWennStumm();
    void inClaudeOeffnen(const QUuid& id);
    void anhoeren(const QUuid& id);
    void vorlesenStoppen();
    void spaeter(const QUuid& id);
    void karteErledigen(const SessionKarte& karte);
    // The live draft block of the voice round.
    void rundenEntwurfSenden();
    void rundenEntwurfVerwerfen();
    void zuhoerenBeenden();

    // The same for QML, by id text.
    Q_INVOKABLE void beginnen(const QString& id) { antwortBeginnen(uuid(id)); }
    Q_INVOKABLE void verfassen(const QString& id) { antwortVerfassen(uuid(id)); }
    Q_INVOKABLE void sendenKnopf(const QString& id) {
        antwortAktion(uuid(id), AktionNachAufnahme::Art::senden);
    }
    Q_INVOKABLE void kopierenKnopf(const QString& id) {
        antwortAktion(uuid(id), AktionNachAufnahme::Art::kopieren);
    }
    Q_INVOKABLE void verwerfenKnopf(const QString& id) { verwerfen(uuid(id)); }
    Q_INVOKABLE void diktieren(const QString& id) { aufnahmeStarten(uuid(id)); }
    Q_INVOKABLE void aufnahmeBeenden() { aufnahmeStoppen(); }
    Q_INVOKABLE void option(const QString& id, const QString& choiceId, const QString& label) {
        optionSenden(uuid(id), choiceId, label);
    }
    Q_INVOKABLE void freigabe(const QString& id, const QString& antwortId) {
        freigabeBeantworten(uuid(id), antwortId);
    }
    Q_INVOKABLE void aufklappen(const QString& id) { aufklappenUmschalten(uuid(id)); }
    Q_INVOKABLE void sessionStumm(const QString& id, bool stumm) { sessionStummSchalten(uuid(id), stumm); }
    Q_INVOKABLE void projekt(const QString& id) { projektMenue(uuid(id)); }
    Q_INVOKABLE void claude(const QString& id) { inClaudeOeffnen(uuid(id)); }
    Q_INVOKABLE void vorlesen(const QString& id) { anhoeren(uuid(id)); }
    Q_INVOKABLE void stopp() { vorlesenStoppen(); }
    Q_INVOKABLE void spaeterKnopf(const QString& id) { spaeter(uuid(id)); }
    Q_INVOKABLE void erledigt(const QString& id);
    // The editor's text field took or lost the keyboard focus.
    Q_INVOKABLE void fokus(bool fokussiert) {
        if (umgebung_.panel)
            umgebung_.panel->setEditorFokussiert(fokussiert);
    }
    Q_INVOKABLE void entwurfSenden() { rundenEntwurfSenden(); }
    Q_INVOKABLE void entwurfVerwerfen() { rundenEntwurfVerwerfen(); }
    Q_INVOKABLE void zuhoerenStopp() { zuhoerenBeenden(); }

Q_SIGNALS:
    void antwortTextChanged();

private:
    static QUuid uuid(const QString& text) { return QUuid::fromString(text); }
    std::optional<AgentInboxItem> element(const QUuid& id) const;
    bool panelSichtbar() const { return umgebung_.panel && umgebung_.panel->sichtbar(); }
    int anzeigeGeneration() const { return anschluesse_.anzeigeGeneration(); }
    void setAntwortText(const QString& text);
    void editorSchliessen();
    void sendeErgebnis(const QUuid& id, int generation, const QString& text, bool verborgen, bool ok);
    void wiederholungPlanen(const QUuid& id, Duration frist, bool stumm);
    // The card's request was answered by a click: the voice round on it, listening or about to
    // listen again, ends with its draft dropped.
    void discardRound(const QUuid& id);

    Umgebung umgebung_;
    Anschluesse& anschluesse_;
    Cancellable wiederholung_;
};

// The cards' peers in the application: the loop reads aloud on request, and the presenter and
// the popup menu the application object installed answer the rest.
class AgentKartenAnschluss final : public AgentKartenAktionen::Anschluesse {
public:
    explicit AgentKartenAnschluss(AgentLoopManager* loop);
    int anzeigeGeneration() override;
    void vorlesen(const AgentInboxItem& item) override;
    void projektMenue(const QString& titel, bool an, std::shared_ptr<AgentMenueAktion> umschalten) override;

private:
    QPointer<AgentLoopManager> loop_;
};

// Links outside the app open in the desktop's handler for their scheme.
class DesktopLinkOeffner final : public AgentLinkOeffner {
public:
    bool oeffnen(const QUrl& link) override;
};

} // namespace zv
