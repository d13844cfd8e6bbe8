#pragma once
// The edge grabber's view state and mouse rules: the tab of 36 × 112 pt that stands in for the
// minimised agent panel at a screen edge. It reports what agent mode does (reading aloud,
// listening with a countdown, a draft, the waiting count), tells a click on the tab (open the
// panel) from one in its voice zone (switch or pause hands-free mode), and turns vertical drags
// of 3 pt or more into moves along the edge. The presenter owns it, its window and its place.

#include "base/Clock.h"
#include "components/LevelBars.h"
#include "views/agentpanel/AgentPanelWindowGeometry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <variant>

namespace zv {

class AgentLoopManager;
class LevelMeter;
class LevelSource;
class UserDefaults;

// Drag phases; `weiter` carries dy, the vertical distance from the press in points, y up.
struct AgentGreiferZug {
    enum class Phase { beginn, weiter, ende };
    Phase phase = Phase::beginn;
    double dy = 0;
    bool operator==(const AgentGreiferZug&) const = default;
};

enum class AgentGreiferStatus { ruhig, wartet, entwurf, liestVor, hoertZu };

// What the tab shows and says, from the state it reads.
struct AgentGreiferAnzeige {
    AgentGreiferStatus status = AgentGreiferStatus::ruhig;
    int wartend = 0;
    bool sprachmodus = false;
    bool pausiert = false;
    int nachholSessions = 0;
    bool nachholOffen = false;
    std::optional<WallTime> bedenkzeitBis;
    bool operator==(const AgentGreiferAnzeige&) const = default;
};

QString agentGreiferZaehler(int n); // "99+" from 100 on
QString agentGreiferBeschriftung(const AgentGreiferAnzeige& a);
QString agentGreiferSprachAktion(const AgentGreiferAnzeige& a);
QString agentGreiferTooltip(const AgentGreiferAnzeige& a, bool sprachHover);
// The countdown text ("0:42", "1:02:03") from now to `bis`; none when it lies in the past.
std::optional<QString> agentGreiferCountdown(WallTime now, const std::optional<WallTime>& bis);

class AgentEdgeGrabber : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the agent panel's presenter")
    Q_PROPERTY(bool hover READ hover NOTIFY bedienungChanged)
    Q_PROPERTY(bool zieht READ zieht NOTIFY bedienungChanged)
    Q_PROPERTY(bool sprachHover READ sprachHover NOTIFY bedienungChanged)
    Q_PROPERTY(bool hervorgehoben READ hervorgehoben NOTIFY bedienungChanged)
    Q_PROPERTY(bool links READ links CONSTANT)
    Q_PROPERTY(QString status READ statusName NOTIFY anzeigeChanged)
    Q_PROPERTY(bool sprachAktiv READ sprachAktiv NOTIFY anzeigeChanged)
    Q_PROPERTY(bool sprachmodus READ sprachmodus NOTIFY anzeigeChanged)
    Q_PROPERTY(bool pausiert READ pausiert NOTIFY anzeigeChanged)
    // The count shown in the status area (empty: none) and whether it is drawn in the accent.
    Q_PROPERTY(QString zaehler READ zaehler NOTIFY anzeigeChanged)
    Q_PROPERTY(bool zaehlerAkzent READ zaehlerAkzent NOTIFY anzeigeChanged)
    Q_PROPERTY(QString countdown READ countdown NOTIFY anzeigeChanged)
    Q_PROPERTY(bool entwurf READ entwurf NOTIFY anzeigeChanged)
    Q_PROPERTY(QString beschriftung READ beschriftung NOTIFY anzeigeChanged)
    Q_PROPERTY(QString sprachAktion READ sprachAktion NOTIFY anzeigeChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY anzeigeChanged)
    Q_PROPERTY(zv::LevelSource* vorlesePegel READ vorlesePegel CONSTANT)
    Q_PROPERTY(zv::LevelSource* mikrofonPegel READ mikrofonPegel CONSTANT)

public:
    struct Quellen {
        QPointer<AgentLoopManager> loop;
        UserDefaults* defaults = nullptr;
    };
    // The levels the grabber shows: the reader-aloud's output, the dictation's microphone while it
    // runs; none when there is no such level now.
    class Pegelquellen {
    public:
        virtual ~Pegelquellen() = default;
        virtual LevelMeter* vorlesePegel() = 0;
        virtual LevelMeter* mikrofonPegel() = 0;
    };

    // The level sources outlive the grabber.
    AgentEdgeGrabber(Quellen quellen, Pegelquellen& pegel, AgentGreiferSeite seite,
                     QObject* parent = nullptr);
    ~AgentEdgeGrabber() override;

    // Interaction state (set by the owner from the callbacks above).
    bool hover() const { return hover_; }
    bool zieht() const { return zieht_; }
    bool sprachHover() const { return sprachHover_; }
    void setHover(bool v);
    void setZieht(bool v);
    void setSprachHover(bool v);
    bool hervorgehoben() const { return (hover_ && !sprachHover_) || zieht_; }
    AgentGreiferSeite seite() const { return seite_; }
    bool links() const { return seite_ == AgentGreiferSeite::links; }

    const AgentGreiferAnzeige& anzeige() const { return anzeige_; }
    QString statusName() const;
    bool sprachAktiv() const;
    bool sprachmodus() const { return anzeige_.sprachmodus; }
    bool pausiert() const { return anzeige_.pausiert; }
    QString zaehler() const;
    bool zaehlerAkzent() const;
    QString countdown() const;
    bool entwurf() const { return anzeige_.status == AgentGreiferStatus::entwurf; }
    QString beschriftung() const { return agentGreiferBeschriftung(anzeige_); }
    QString sprachAktion() const { return agentGreiferSprachAktion(anzeige_); }
    QString tooltip() const { return agentGreiferTooltip(anzeige_, sprachHover_); }
    LevelSource* vorlesePegel() const { return vorlesePegel_.get(); }
    LevelSource* mikrofonPegel() const { return mikrofonPegel_.get(); }

    // Reads the state again (also once a second while a countdown runs).
    void aktualisieren();

    // The mouse surface: points in the tab, `vonOben` below its top edge; `bildschirmY` the
    // pointer's y on screen (Qt's, y down).
    Q_INVOKABLE void betreten(double x, double vonOben);
    Q_INVOKABLE void bewegen(double x, double vonOben);
    Q_INVOKABLE void verlassen();
    Q_INVOKABLE void druecken(double x, double vonOben, double bildschirmY);
    Q_INVOKABLE void ziehen(double bildschirmY);
    Q_INVOKABLE void loslassen(double x, double vonOben);
    // Accessibility actions.
    Q_INVOKABLE void oeffnen();
    Q_INVOKABLE void sprachmodusAktion();

Q_SIGNALS:
    // What the tab's mouse surface reports to its owner.
    void klick();
    void sprachKlick();
    void hoverGemeldet(bool ueber);
    void sprachHoverGemeldet(bool ueber);
    void zug(const zv::AgentGreiferZug& bewegung);
    void bedienungChanged();
    void anzeigeChanged();

private:
    bool imTab(double x, double vonOben) const;

    Quellen quellen_;
    Pegelquellen& pegel_;
    AgentGreiferSeite seite_;
    bool hover_ = false;
    bool zieht_ = false;
    bool sprachHover_ = false;
    AgentGreiferAnzeige anzeige_;
    QString countdown_;
    // A press being tracked: where in the tab and where on screen.
    std::optional<std::pair<QPointF, double>> druck_;
    bool ziehtGerade_ = false;
    std::unique_ptr<LevelSource> vorlesePegel_;
    std::unique_ptr<LevelSource> mikrofonPegel_;
    std::vector<QMetaObject::Connection> verbindungen_;
};

// The levels of a grabber shown for nothing (no reader-aloud, no dictation): none.
class AgentKeinePegel final : public AgentEdgeGrabber::Pegelquellen {
public:
    LevelMeter* vorlesePegel() override { return nullptr; }
    LevelMeter* mikrofonPegel() override { return nullptr; }
};

} // namespace zv
