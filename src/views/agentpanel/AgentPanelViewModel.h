#pragma once
// The agent panel's content: the inbox grouped into one card per agent session, the header with
// its toolbar, waiting count and voice-mode switch, the activity and pause strips, the empty
// state and the view state that the cards, the answer editor and the strips share (open editor,
// highlight, expanded texts, scrolling). The presenter makes it once with its window and keeps
// it, so the state survives hiding and showing. Main thread only.
//
// The presenter drives it through setSichtbar, setMaxListenHoehe and fokusAnfrage, calls the
// hooks entwurfSichern and verbergen, and reads sprachTasteHandler; the view reports through its
// signals (inhaltsHoeheGeaendert, schliessenGewuenscht, minimierenGewuenscht, menueGewuenscht,
// einstellungenGewuenscht).

#include "agent/AgentInboxItem.h"
#include "agent/AgentInboxStore.h"
#include "components/LevelBars.h"
#include "components/TextStyle.h"
#include "foundation/Cancellable.h"
#include "views/agentpanel/AgentHoerrunde.h"
#include "views/agentpanel/AgentMenueEintrag.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <set>

namespace zv {

class AgentLoopManager;
class AgentVorleser;
class LevelMeter;
class SettingsStore;
class UserDefaults;

// One card of the panel: the session key (adapter, "#", session id), the item the card shows and
// every item of the session in inbox order.
struct SessionKarte {
    QString id;
    AgentInboxItem item;
    QList<AgentInboxItem> alle;
    bool operator==(const SessionKarte&) const = default;
};

// How urgent an item is for its card: lower goes first (a settled request ranks with a finished
// turn).
int agentKartenRang(const AgentInboxItem& item);
// Groups the inbox items by session and orders the cards by the inbox position of the item each
// shows: the open editor's item, else the item the voice round works on, else the most urgent.
QList<SessionKarte> agentSessionKarten(const QList<AgentInboxItem>& items,
                                       const std::optional<QUuid>& antwortFuer,
                                       const std::optional<QUuid>& rundenElement);
// The detail of the pause strip: who holds the microphone, or how many sessions were collected.
std::optional<QString> agentPauseDetail(const std::set<AgentPauseGrund>& gruende,
                                        const std::optional<QString>& mikrofonBelegtVon, qint64 gesammelt);

// What assistive technology hears of the voice-mode switch.
struct AgentSchalterZugang {
    QString label;
    QString wert;
    QString hinweis;
    bool operator==(const AgentSchalterZugang&) const = default;
};
AgentSchalterZugang agentSchalterZugang(bool an);

// Where a list whose viewport is `sichtHoehe` high and whose content is `inhaltHoehe` high scrolls
// to show the card at `kartenY` (content coordinates) of `kartenHoehe` in its centre, kept inside
// the content.
double agentScrollZiel(double kartenY, double kartenHoehe, double sichtHoehe, double inhaltHoehe);

// The recording label of the voice round's hints: "Aufnahme läuft", and while the round's thinking
// time runs to `bis` the time left ("Aufnahme läuft · noch 0:27"); a deadline passed shows zero.
QString agentAufnahmeLabel(WallTime now, const std::optional<WallTime>& bis);

// An action booked for the end of the running answer recording.
struct AktionNachAufnahme {
    enum class Art { senden, kopieren };
    QUuid ziel;
    Art art = Art::senden;
    bool operator==(const AktionNachAufnahme&) const = default;
};

class AgentPanelViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the agent panel's presenter")

    // Header.
    Q_PROPERTY(int wartend READ wartend NOTIFY kopfChanged)
    Q_PROPERTY(bool freisprechen READ freisprechen NOTIFY kopfChanged)
    Q_PROPERTY(bool pauseKnopfSichtbar READ pauseKnopfSichtbar NOTIFY kopfChanged)
    Q_PROPERTY(Streifen streifen READ streifen NOTIFY kopfChanged)
    Q_PROPERTY(bool hoert READ hoert NOTIFY kopfChanged)
    Q_PROPERTY(QString pauseDetail READ pauseDetailText NOTIFY kopfChanged)
    Q_PROPERTY(bool aufnahmeLaeuft READ aufnahmeLaeuft NOTIFY zustandChanged)
    // The voice round's recording label, counting down once a second while the panel shows.
    Q_PROPERTY(QString aufnahmeLabel READ aufnahmeLabel NOTIFY aufnahmeLabelChanged)
    Q_PROPERTY(QString einklappenHilfe READ einklappenHilfe NOTIFY zustandChanged)
    Q_PROPERTY(int farbschema READ farbschema NOTIFY farbschemaChanged)
    Q_PROPERTY(QString schalterWert READ schalterWert NOTIFY kopfChanged)
    Q_PROPERTY(QString schalterHinweis READ schalterHinweis NOTIFY kopfChanged)
    Q_PROPERTY(zv::LevelSource* aktivitaetsPegel READ aktivitaetsPegel CONSTANT)

    // Window.
    Q_PROPERTY(bool sichtbar READ sichtbar NOTIFY sichtbarChanged)
    Q_PROPERTY(double maxListenHoehe READ maxListenHoehe NOTIFY maxListenHoeheChanged)

    // Cards: one map per card {id: session key, itemId, titel and essenz of the item shown}.
    Q_PROPERTY(QVariantList karten READ kartenListe NOTIFY kartenChanged)
    Q_PROPERTY(bool leer READ leer NOTIFY kartenChanged)

    // View state shared by the cards, the editor and the list (ids as text, empty for none).
    Q_PROPERTY(QString highlighted READ highlightedText NOTIFY zustandChanged)
    Q_PROPERTY(QString antwortFuer READ antwortFuerText NOTIFY zustandChanged)
    Q_PROPERTY(QString antwortText READ antwortText WRITE setAntwortText NOTIFY antwortTextChanged)
    Q_PROPERTY(QString liestElement READ liestElementText NOTIFY zustandChanged)
    Q_PROPERTY(QString aufnahmeFuer READ aufnahmeFuerText NOTIFY zustandChanged)
    Q_PROPERTY(QStringList aufgeklappt READ aufgeklapptListe NOTIFY zustandChanged)
    Q_PROPERTY(int editorGeneration READ editorGeneration NOTIFY zustandChanged)
    Q_PROPERTY(bool editorFokussiert READ editorFokussiert WRITE setEditorFokussiert NOTIFY zustandChanged)
    Q_PROPERTY(bool listeScrollt READ listeScrollt WRITE setListeScrollt NOTIFY listeScrolltChanged)
    Q_PROPERTY(double listHeight READ listHeight WRITE setListHeight NOTIFY listHeightChanged)
    Q_PROPERTY(QDateTime jetzt READ jetzt NOTIFY jetztChanged)
    // The item the presenter last asked to bring into view (empty for none).
    Q_PROPERTY(QString fokusItem READ fokusItemText NOTIFY fokusItemChanged)
    // Raised when the editor's text field should take the keyboard focus again.
    Q_PROPERTY(int editorFokusAnfrage READ editorFokusAnfrage NOTIFY editorFokusAnfrageChanged)

    // Text styles of the header, the strips and the empty state.
    Q_PROPERTY(zv::ZVTextStyle titelStil READ titelStil CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle kleinStil READ kleinStil CONSTANT)
    Q_PROPERTY(zv::ZVTextStyle leerTitelStil READ leerTitelStil CONSTANT)

public:
    enum Streifen { KeinStreifen, AktivitaetsStreifen, PauseStreifen };
    Q_ENUM(Streifen)

    static constexpr Duration kTakt = std::chrono::seconds(30);
    static constexpr Duration kHervorhebung = std::chrono::milliseconds(4000);
    static constexpr double kBreite = 400;

    struct Umgebung {
        AgentLoopManager* manager = nullptr; // required; its inbox is the panel's store
        AgentVorleser* vorleser = nullptr;
        QPointer<SettingsStore> settings;
        UserDefaults* defaults = nullptr;
        // The running dictation's microphone level, shown while the voice round listens.
        LevelMeter* mikrofonPegel = nullptr;
    };

    explicit AgentPanelViewModel(Umgebung umgebung, QObject* parent = nullptr);
    ~AgentPanelViewModel() override;

    // What the presenter reports.
    void setSichtbar(bool sichtbar);
    void setMaxListenHoehe(double hoehe);
    // A focus request for an item (or none); `warVerborgen`: the panel was hidden before.
    void fokusAnfrage(const std::optional<QUuid>& itemId, bool warVerborgen);

    // Hooks the presenter calls: before closing, collapsing or hiding after a voice round, and
    // whenever it hides the panel.
    void entwurfSichern();
    void verbergen();
    // The shortcut acts on the content exactly while the editor's text field has the focus and an
    // editor is open: it toggles the open editor's recording.
    bool sprachTasteAktiv() const { return sprachTasteZiel_.has_value(); }
    void sprachTasteDruecken();
    void sprachTasteLoeschen();

    // The panel whose "shown only for the voice round" flag an opened editor clears; none: no
    // panel. It outlives this view model or is unset before it goes.
    void setHoerrundenAnzeige(AgentHoerrundenAnzeige* anzeige) { hoerrunde_ = anzeige; }

    // Header.
    int wartend() const;
    bool freisprechen() const { return freisprechen_; }
    bool pausiert() const;
    bool pauseKnopfSichtbar() const { return freisprechen_ && !pausiert(); }
    Streifen streifen() const;
    bool hoert() const { return sprachAktivitaet().value_or(false); }
    std::optional<QString> pauseDetail() const;
    QString pauseDetailText() const { return pauseDetail().value_or(QString()); }
    bool aufnahmeLaeuft() const { return aufnahmeFuer_.has_value(); }
    QString einklappenHilfe() const;
    const QString& aufnahmeLabel() const { return aufnahmeLabel_; }
    int farbschema() const;
    QString schalterWert() const { return agentSchalterZugang(freisprechen_).wert; }
    QString schalterHinweis() const { return agentSchalterZugang(freisprechen_).hinweis; }
    LevelSource* aktivitaetsPegel() { return &pegel_; }
    // The voice round's item and whether it listens.
    std::optional<std::pair<QUuid, bool>> hoerrundenElement() const;
    // Listening (true) or reading aloud (false); none while neither happens.
    std::optional<bool> sprachAktivitaet() const;

    // Window.
    bool sichtbar() const { return sichtbar_; }
    double maxListenHoehe() const { return maxListenHoehe_; }

    // Cards.
    const QList<SessionKarte>& sessionKarten() const { return karten_; }
    QVariantList kartenListe() const;
    bool leer() const { return karten_.isEmpty(); }

    // View state.
    WallTime now() const { return now_; }
    QDateTime jetzt() const;
    const std::optional<QUuid>& highlighted() const { return highlighted_; }
    const std::optional<QUuid>& antwortFuer() const { return antwortFuer_; }
    const QString& antwortText() const { return antwortText_; }
    void setAntwortText(const QString& text);
    std::optional<QUuid> liestElement() const;
    const std::optional<QUuid>& kopiertFuer() const { return kopiertFuer_; }
    const QString& kopiertText() const { return kopiertText_; }
    void setKopiert(const std::optional<QUuid>& id, const QString& text);
    const std::optional<QUuid>& aufnahmeFuer() const { return aufnahmeFuer_; }
    void setAufnahmeFuer(const std::optional<QUuid>& id);
    const std::optional<QUuid>& aufnahmeHinweisFuer() const { return aufnahmeHinweisFuer_; }
    void setAufnahmeHinweisFuer(const std::optional<QUuid>& id);
    const std::optional<AktionNachAufnahme>& aktionNachAufnahme() const { return aktionNachAufnahme_; }
    void setAktionNachAufnahme(const std::optional<AktionNachAufnahme>& aktion);
    const QSet<QUuid>& aufgeklappt() const { return aufgeklappt_; }
    int editorGeneration() const { return editorGeneration_; }
    bool raeumenNachWunsch() const { return raeumenNachWunsch_; }
    void setRaeumenNachWunsch(bool value) { raeumenNachWunsch_ = value; }
    const std::optional<QUuid>& nachlaufAnKarte() const { return nachlaufAnKarte_; }
    void setNachlaufAnKarte(const std::optional<QUuid>& id) { nachlaufAnKarte_ = id; }
    bool listeScrollt() const { return listeScrollt_; }
    void setListeScrollt(bool value);
    bool editorFokussiert() const { return editorFokussiert_; }
    void setEditorFokussiert(bool value);
    double listHeight() const { return listHeight_; }
    void setListHeight(double value);
    int editorFokusAnfrage() const { return editorFokusAnfrage_; }

    QString highlightedText() const;
    QString antwortFuerText() const;
    QString liestElementText() const;
    QString aufnahmeFuerText() const;
    QStringList aufgeklapptListe() const;
    QString fokusItemText() const;
    Q_INVOKABLE double scrollZiel(double kartenY, double kartenHoehe, double sichtHoehe,
                                  double inhaltHoehe) const {
        return agentScrollZiel(kartenY, kartenHoehe, sichtHoehe, inhaltHoehe);
    }

    static ZVTextStyle titelStil();
    static ZVTextStyle kleinStil();
    static ZVTextStyle leerTitelStil();

    // The panel's editor operations.
    // Closes the editor together with a running recording.
    void editorSchliessen();
    // Opens the editor for an item: a recording of another item's open editor runs out into that
    // item's draft, a running recording stops, the editor starts empty.
    void editorOeffnen(const QUuid& id);
    // Closes the editor but lets a recording of its item finish into the item's draft.
    void editorRaeumen();
    // Stops a running answer recording.
    void aufnahmeStoppen();
    // Brings the editor in step with the collapsed and handed-over drafts.
    void entwuerfeAbgleichen();
    // The options menu, as it would open now.
    AgentMenueEintraege optionenMenue();

    // The view's actions.
    Q_INVOKABLE void schliessen();
    Q_INVOKABLE void einklappen();
    Q_INVOKABLE void pauseUmschalten();
    Q_INVOKABLE void optionenOeffnen();
    Q_INVOKABLE void sprachmodusUmschalten();
    // The activity strip's "Stopp" and the pause strip's "Fortsetzen".
    Q_INVOKABLE void stopp();
    Q_INVOKABLE void fortsetzen();
    Q_INVOKABLE void inhaltsHoehe(double hoehe);
    Q_INVOKABLE void aufklappenUmschalten(const QString& itemId);
    // The view entered or left its window.
    Q_INVOKABLE void angezeigt();
    Q_INVOKABLE void entfernt();

Q_SIGNALS:
    // What the view reports to its owner.
    void inhaltsHoeheGeaendert(double hoehe);
    void schliessenGewuenscht();
    void minimierenGewuenscht();
    // Shows the options menu in the app's popup menu window, next to the pointer.
    void menueGewuenscht(const zv::AgentMenueEintraege& eintraege);
    // The way into the agent settings (unconnected: "Einstellungen…" does nothing).
    void einstellungenGewuenscht();
    // The answer recording: stop the running one; toggle the one of an item.
    void aufnahmeStoppenGewuenscht();
    void aufnahmeUmschaltenGewuenscht(const QUuid& id);
    // The shortcut handler came or went.
    void sprachTasteGeaendert();
    void kopfChanged();
    void farbschemaChanged();
    void sichtbarChanged();
    void maxListenHoeheChanged();
    void kartenChanged();
    void zustandChanged();
    void antwortTextChanged();
    void listeScrolltChanged();
    void listHeightChanged();
    void jetztChanged();
    void editorFokusAnfrageChanged();
    void aufnahmeLabelChanged();
    // A focus request: the list centres the item's card (animated), or, when the item has no card
    // and the panel had been hidden, goes back to the top.
    void fokusScrollen(const QString& itemId, bool warVerborgen);
    void fokusItemChanged();

private:
    // A row of the options menu.
    class MenueAktion;
    AgentInboxStore& store() const;
    void kartenNeu();
    void inboxGeaendert();
    void setAntwortFuer(const std::optional<QUuid>& id);
    void sprachTasteAktualisieren(bool fokussiert);
    void fokusMarkieren(const std::optional<QUuid>& id);
    void abgleichenSpaeter();
    void pegelWaehlen();
    void aufnahmeLabelAktualisieren();
    void einstellungLesen();
    void schreibeBool(const QString& key, bool value);

    Umgebung u_;
    bool freisprechen_ = false;
    QString appearanceRaw_ = QStringLiteral("system");
    bool sichtbar_ = false;
    double maxListenHoehe_ = 0;
    QList<SessionKarte> karten_;
    QList<QUuid> itemIds_;
    std::optional<QString> letzterEntwurf_;

    WallTime now_;
    std::optional<QUuid> highlighted_;
    std::optional<QUuid> fokusItem_;
    std::optional<QUuid> antwortFuer_;
    QString antwortText_;
    std::optional<QUuid> kopiertFuer_;
    QString kopiertText_;
    std::optional<QUuid> aufnahmeFuer_;
    std::optional<QUuid> aufnahmeHinweisFuer_;
    std::optional<AktionNachAufnahme> aktionNachAufnahme_;
    QSet<QUuid> aufgeklappt_;
    int editorGeneration_ = 0;
    bool raeumenNachWunsch_ = false;
    std::optional<QUuid> nachlaufAnKarte_;
    bool listeScrollt_ = false;
    bool editorFokussiert_ = false;
    double listHeight_ = 0;
    int editorFokusAnfrage_ = 0;
    bool gezeigt_ = false;

    // The item whose recording the shortcut toggles.
    std::optional<QUuid> sprachTasteZiel_;
    AgentHoerrundenAnzeige* hoerrunde_ = nullptr;
    LevelSource pegel_;
    Cancellable takt_;
    QString aufnahmeLabel_;
    std::optional<Cancellable> countdown_;
    Cancellable hervorhebung_;
    bool abgleichGeplant_ = false;
    std::vector<QMetaObject::Connection> verbindungen_;
};

} // namespace zv
