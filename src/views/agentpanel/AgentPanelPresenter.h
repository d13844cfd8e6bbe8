#pragma once
// The one owner of the agent panel: when it comes up, goes away or shrinks to the edge grabber,
// where it is placed, whether it stays on every desktop, and how it fades. The status menu, the
// agent-mode settings page, a notice click and the loop manager open it through here; the voice
// round shows it for the item it turns to and takes it away again when the round ends. Closing
// pauses agent mode. The content reads `focus` (the item to bring into view) and `anzeige`
// (whether the panel is up, how tall its list may grow). Main thread only.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "views/agentpanel/AgentEdgeGrabber.h"
#include "views/agentpanel/AgentHoerrunde.h"
#include "views/agentpanel/AgentPanelWindowGeometry.h"
#include "views/assistant/PanelsBeside.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQuickWindow;
class QWindow;

namespace zv {

class AgentLoopManager;
class ScreenSource;
class SettingsStore;
class UserDefaults;
class Workspace;

// The item the panel should bring into view; `tick` rises with every show.
class AgentPanelFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("kept by the presenter")
    Q_PROPERTY(QString itemID READ itemIDText NOTIFY itemIDChanged)
    Q_PROPERTY(int tick READ tick NOTIFY tickChanged)
    Q_PROPERTY(bool warVerborgen READ warVerborgen CONSTANT)
public:
    using QObject::QObject;
    const std::optional<QUuid>& itemID() const { return itemID_; }
    QString itemIDText() const {
        return itemID_ ? itemID_->toString(QUuid::WithoutBraces).toUpper() : QString();
    }
    int tick() const { return tick_; }
    bool warVerborgen() const { return warVerborgen_; }
    void setItemID(std::optional<QUuid> id);
    void raiseTick();
    void setWarVerborgen(bool v) { warVerborgen_ = v; }

Q_SIGNALS:
    void itemIDChanged();
    void tickChanged();

private:
    std::optional<QUuid> itemID_;
    int tick_ = 0;
    bool warVerborgen_ = false;
};

// What the content shows of the window's state.
class AgentPanelAnzeige : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("kept by the presenter")
    Q_PROPERTY(bool sichtbar READ sichtbar NOTIFY sichtbarChanged)
    Q_PROPERTY(double maxListenHoehe READ maxListenHoehe NOTIFY maxListenHoeheChanged)
public:
    using QObject::QObject;
    bool sichtbar() const { return sichtbar_; }
    double maxListenHoehe() const { return maxListenHoehe_; }
    void setSichtbar(bool v);
    void setMaxListenHoehe(double v);

Q_SIGNALS:
    void sichtbarChanged();
    void maxListenHoeheChanged();

private:
    bool sichtbar_ = false;
    double maxListenHoehe_ = 400;
};

class AgentPanelPresenter : public QObject, public PanelsBeside, public AgentHoerrundenAnzeige {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object's one presenter")
    Q_PROPERTY(QObject* focus READ focusObject CONSTANT)
    Q_PROPERTY(QObject* anzeige READ anzeigeObject CONSTANT)
    Q_PROPERTY(bool panelSichtbar READ panelSichtbar NOTIFY panelSichtbarChanged)
    Q_PROPERTY(int anzeigeGeneration READ anzeigeGeneration NOTIFY anzeigeGenerationChanged)

public:
    static constexpr const char* kMinimiertKey = "agent.panelMinimiert";
    static constexpr const char* kTopLeftKey = "agentPanel.topLeft";
    static constexpr const char* kGreiferHoeheKey = "agent.greiferHoehe";
    static constexpr Duration kEinblenden = std::chrono::milliseconds(140);
    static constexpr Duration kAusblenden = std::chrono::milliseconds(120);
    static constexpr Duration kEinfahren = std::chrono::milliseconds(180);

    struct Deps {
        QPointer<AgentLoopManager> loop;
        UserDefaults* defaults = nullptr;
        QPointer<SettingsStore> settings;
        ScreenSource* screens = nullptr;
        // Which desktop the window manager shows the panel on.
        Workspace* workspace = nullptr;
        // What the grabber reads besides the loop.
        AgentEdgeGrabber::Quellen greiferQuellen;
    };
    // The panel's windows and neighbours; the grabber's levels come from here too.
    class Umgebung : public AgentEdgeGrabber::Pegelquellen {
    public:
        // The panel's window with its content, and the grabber's window around its view state;
        // none when it cannot be made.
        virtual std::unique_ptr<QQuickWindow> panelFenster(AgentPanelPresenter* presenter) = 0;
        virtual std::unique_ptr<QQuickWindow> greiferFenster(AgentEdgeGrabber* grabber) = 0;
        // Frames (y-up points) of the visible answer panels, in window order.
        virtual std::vector<QRectF> anderePanels() = 0;
        virtual bool reduceMotion() = 0;
        // Ends the dictation pipeline's running agent capture.
        virtual void agentAufnahmeBeenden() = 0;
        virtual void vorlesenStoppen() = 0;
        // Closes the popup menu (it goes with the panel).
        virtual void menueSchliessen() = 0;
    };

    // The environment outlives the presenter.
    AgentPanelPresenter(Deps deps, Umgebung& umgebung, QObject* parent = nullptr);
    ~AgentPanelPresenter() override;

    // The instance the application object installed (none outside it).
    static AgentPanelPresenter* shared();
    static void setShared(AgentPanelPresenter* presenter);

    // Entry points.
    void oeffnen(std::optional<QUuid> item = std::nullopt);
    void zeigenFuerHoerrunde(const QUuid& item);
    void hoerrundeBeendet();
    void eingangGeaendert(bool aktiv);
    Q_INVOKABLE void schliessen();
    Q_INVOKABLE void minimieren();
    // The content's height changed: one re-layout per turn of the main loop.
    Q_INVOKABLE void hoehenAnpassungPlanen(double hoehe);
    // The content keeps the panel after the voice round (the user opened the editor); true when
    // it was up only for the round.
    Q_INVOKABLE bool nurFuerHoerrundeLoesen() override;
    Q_INVOKABLE void einstellungenOeffnen();
    // The active desktop changed.
    void spaceGewechselt();
    // The Space behaviour, again (the settings changed).
    void spacesAnwenden();

    // Members the content and other parts use.
    AgentPanelFocus& focus() { return *focus_; }
    AgentPanelAnzeige& anzeige() { return *anzeige_; }
    QObject* focusObject() { return focus_.get(); }
    QObject* anzeigeObject() { return anzeige_.get(); }
    QQuickWindow* panel() const { return panel_.get(); }
    // The panel's frame while it shows (the answer panel steps aside for it).
    std::vector<QRectF> panelFrames() const override;
    bool panelSichtbar() const { return panelSichtbar_; }
    bool nurFuerHoerrunde() const { return nurFuerHoerrunde_; }
    int anzeigeGeneration() const { return anzeigeGeneration_; }
    // The content takes the shortcut while its editor has the focus (see AgentPanelViewModel);
    // a press goes to it as `sprachTasteGedrueckt`.
    bool sprachTasteBereit = false;
    void sprachTasteDruecken() { Q_EMIT sprachTasteGedrueckt(); }

    // The grabber.
    QQuickWindow* greifer() const { return greifer_.get(); }
    AgentEdgeGrabber* greiferBedienung() const { return greiferBedienung_.get(); }
    double greiferAnteil();
    void greiferZug(const AgentGreiferZug& zug);
    void sprachmodusUmschalten();
    void greiferBildschirmGeaendert();
    // The frame last given to the panel / grabber (y-up points).
    std::optional<QRectF> panelRahmen() const;
    std::optional<QRectF> greiferRahmen() const;
    bool folgtSpaces() const;

Q_SIGNALS:
    void panelSichtbarChanged();
    void anzeigeGenerationChanged();
    // The shortcut was pressed while the content takes it.
    void sprachTasteGedrueckt();
    // The content saves its draft: before closing, collapsing or hiding after a voice round.
    void entwurfSichernFaellig();
    // The panel was hidden.
    void verborgen();
    // "Einstellungen…" in the panel's menu.
    void einstellungenAngefragt();

private:
    void zeigen(std::optional<QUuid> fokus);
    void panelBauen();
    void positionieren(double inhaltsHoehe);
    void panelBewegt();
    void spaceNachholen();
    void einblenden();
    void ausblenden();
    void verbergen(bool vorlesenStoppen, bool rundeBehalten);
    void setPanelSichtbar(bool v);
    void setMinimiert(bool v);
    bool minimiert() const;
    bool reduceMotion() const;
    std::optional<QPointF> gespeicherteEcke() const;
    std::vector<QRectF> screens() const;
    std::optional<QRectF> screenUnderMouse() const;
    QRectF yUp(const QRect& qtFrame) const;
    QRect qtFrame(const QRectF& yUpFrame) const;
    // Opacity from `von` to `bis` in steps on the scheduler; with `verbergen` the panel is hidden
    // after the last, unless another transition began meanwhile.
    Cancellable blenden(QWindow* window, double von, double bis, Duration dauer, bool easeOut,
                        bool verbergen);
    void ausgeblendet(int uebergang);

    std::optional<AgentGreiferLage> greiferLage() const;
    void greiferPositionieren();
    void greiferZeigen(bool animiert);
    void greiferEntfernen();
    void greiferEinfahren();

    Deps deps_;
    Umgebung& umgebung_;
    std::unique_ptr<AgentPanelFocus> focus_;
    std::unique_ptr<AgentPanelAnzeige> anzeige_;
    std::unique_ptr<QQuickWindow> panel_;
    bool panelSichtbar_ = false;
    int uebergang_ = 0;
    std::optional<Cancellable> blende_;
    bool nurFuerHoerrunde_ = false;
    double lastContentHeight_ = AgentPanelLage::kMinHeight;
    bool hoehenAnpassungGeplant_ = false;
    std::optional<QPointF> letzteEigeneEcke_;
    bool eigeneBewegung_ = false;
    bool ersteLage_ = true;
    int anzeigeGeneration_ = 0;
    bool letzteRundeRuhe_ = true;
    std::vector<QMetaObject::Connection> beobachter_;

    std::unique_ptr<QQuickWindow> greifer_;
    std::unique_ptr<AgentEdgeGrabber> greiferBedienung_;
    bool greiferFaehrtAus_ = false;
    std::optional<double> greiferAnteil_;
    double zugStartAnteil_ = 0;
    std::optional<AgentGreiferSeite> greiferSeiteGebaut_;
    std::vector<QMetaObject::Connection> greiferBildschirmBeobachter_;
    std::optional<Cancellable> greiferBlende_;
    std::optional<Cancellable> greiferTakt_;
};

} // namespace zv
