#include "views/agentpanel/AgentPanelPresenter.h"

#include "views/agentpanel/AgentPanelFenster.h"

#include "agent/AgentDraftHandovers.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentPauses.h"
#include "components/Env.h"
#include "components/SchwebePanel.h"
#include "components/ScreenGeometry.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "views/PanelDesktop.h"

#include <QEasingCurve>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_AgentPanelPresenter {
AgentPanelPresenter* sharedPresenter = nullptr;
constexpr int kBlendSchritte = 8;
} // namespace detail_AgentPanelPresenter

void AgentPanelFocus::setItemID(std::optional<QUuid> id) {
    if (itemID_ == id)
        return;
    itemID_ = id;
    Q_EMIT itemIDChanged();
}

void AgentPanelFocus::raiseTick() {
    ++tick_;
    Q_EMIT tickChanged();
}

void AgentPanelAnzeige::setSichtbar(bool v) {
    if (sichtbar_ == v)
        return;
    sichtbar_ = v;
    Q_EMIT sichtbarChanged();
}

void AgentPanelAnzeige::setMaxListenHoehe(double v) {
    if (maxListenHoehe_ == v)
        return;
    maxListenHoehe_ = v;
    Q_EMIT maxListenHoeheChanged();
}

AgentPanelPresenter::AgentPanelPresenter(Deps deps, Umgebung& umgebung, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), umgebung_(umgebung),
      focus_(std::make_unique<AgentPanelFocus>()), anzeige_(std::make_unique<AgentPanelAnzeige>()) {
    // The voice round's end takes a panel away that came up only for it.
    if (AgentLoopManager* loop = deps_.loop.data()) {
        letzteRundeRuhe_ = loop->hoerrunde().art == AgentHoerrunde::Zustand::Art::ruhe;
        connect(loop, &AgentLoopManager::hoerrundeChanged, this, [this] {
            if (!deps_.loop)
                return;
            const bool ruhe = deps_.loop->hoerrunde().art == AgentHoerrunde::Zustand::Art::ruhe;
            const bool wurdeRuhe = ruhe && !letzteRundeRuhe_;
            letzteRundeRuhe_ = ruhe;
            if (wurdeRuhe)
                hoerrundeBeendet();
        });
    }
    if (deps_.defaults)
        connect(deps_.defaults, &UserDefaults::valueChanged, this, [this](const QString& key) {
            if (key == SettingsKey::agentPanelFolgtSpaces)
                spacesAnwenden();
        });
}

AgentPanelPresenter::~AgentPanelPresenter() {
    if (detail_AgentPanelPresenter::sharedPresenter == this)
        detail_AgentPanelPresenter::sharedPresenter = nullptr;
    if (blende_)
        blende_->cancel();
    if (greiferBlende_)
        greiferBlende_->cancel();
    if (greiferTakt_)
        greiferTakt_->cancel();
    for (const auto& c : beobachter_)
        disconnect(c);
    for (const auto& c : greiferBildschirmBeobachter_)
        disconnect(c);
    if (panel_)
        panel_->disconnect(this);
    greifer_.reset();
    greiferBedienung_.reset();
}

AgentPanelPresenter* AgentPanelPresenter::shared() {
    return detail_AgentPanelPresenter::sharedPresenter;
}

void AgentPanelPresenter::setShared(AgentPanelPresenter* presenter) {
    detail_AgentPanelPresenter::sharedPresenter = presenter;
}

// ---- Reading the world ----

bool AgentPanelPresenter::reduceMotion() const {
    return umgebung_.reduceMotion();
}

bool AgentPanelPresenter::minimiert() const {
    return deps_.defaults && deps_.defaults->boolValue(QString::fromLatin1(kMinimiertKey)).value_or(false);
}

void AgentPanelPresenter::setMinimiert(bool v) {
    if (deps_.defaults)
        deps_.defaults->setBool(QString::fromLatin1(kMinimiertKey), v);
}

bool AgentPanelPresenter::folgtSpaces() const {
    if (!deps_.defaults)
        return true;
    return deps_.defaults->boolValue(SettingsKey::agentPanelFolgtSpaces).value_or(true);
}

std::optional<QPointF> AgentPanelPresenter::gespeicherteEcke() const {
    if (!deps_.defaults)
        return std::nullopt;
    const auto stored = deps_.defaults->arrayValue(QString::fromLatin1(kTopLeftKey));
    if (!stored || stored->size() != 2)
        return std::nullopt;
    for (const QVariant& v : *stored) {
        const auto type = v.typeId();
        if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong &&
            type != QMetaType::Float)
            return std::nullopt;
    }
    return QPointF(stored->at(0).toDouble(), stored->at(1).toDouble());
}

std::vector<QRectF> AgentPanelPresenter::panelFrames() const {
    std::vector<QRectF> out;
    if (deps_.screens)
        if (auto frame = agentFensterRahmen(panel(), *deps_.screens))
            out.push_back(*frame);
    return out;
}

std::vector<QRectF> AgentPanelPresenter::screens() const {
    std::vector<QRectF> out;
    if (!deps_.screens)
        return out;
    for (const ScreenInfo& screen : deps_.screens->layout().screens)
        out.push_back(screen.visibleFrame);
    return out;
}

std::optional<QRectF> AgentPanelPresenter::screenUnderMouse() const {
    if (!deps_.screens)
        return std::nullopt;
    const std::optional<ScreenInfo> screen = zv::screenUnderMouse(deps_.screens->layout());
    return screen ? std::optional(screen->visibleFrame) : std::nullopt;
}

QRectF AgentPanelPresenter::yUp(const QRect& frame) const {
    const double top = deps_.screens ? deps_.screens->primaryTop() : 0;
    const double height = deps_.screens ? deps_.screens->primaryHeight() : 0;
    return QRectF(frame.x(), top + height - frame.y() - frame.height(), frame.width(), frame.height());
}

QRect AgentPanelPresenter::qtFrame(const QRectF& frame) const {
    const QPointF topLeft = deps_.screens ? deps_.screens->windowTopLeft(frame.topLeft(), frame.size())
                                          : QPointF(frame.x(), -frame.y() - frame.height());
    return QRectF(topLeft, frame.size()).toRect();
}

std::optional<QRectF> AgentPanelPresenter::panelRahmen() const {
    return panel_ ? std::optional(yUp(panel_->geometry())) : std::nullopt;
}

std::optional<QRectF> AgentPanelPresenter::greiferRahmen() const {
    return greifer_ ? std::optional(yUp(greifer_->geometry())) : std::nullopt;
}

Cancellable AgentPanelPresenter::blenden(QWindow* window, double von, double bis, Duration dauer,
                                         bool easeOut, bool verbergen) {
    const int uebergang = uebergang_;
    const QEasingCurve kurve(easeOut ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    const Duration schritt = dauer / detail_AgentPanelPresenter::kBlendSchritte;
    auto zaehler = std::make_shared<int>(0);
    QPointer<QWindow> ziel(window);
    auto self = QPointer<AgentPanelPresenter>(this);
    auto handle = std::make_shared<std::optional<Cancellable>>();
    Cancellable c = Scheduler::current().every(
        MainQueue::instance(), schritt, std::chrono::milliseconds(1),
        [ziel, zaehler, kurve, von, bis, verbergen, uebergang, handle, self] {
            if (!self || !ziel)
                return;
            ++*zaehler;
            const double t = std::min(1.0, double(*zaehler) / detail_AgentPanelPresenter::kBlendSchritte);
            ziel->setOpacity(von + (bis - von) * kurve.valueForProgress(t));
            if (t >= 1.0) {
                if (*handle)
                    (*handle)->cancel();
                if (verbergen)
                    self->ausgeblendet(uebergang);
            }
        });
    *handle = c;
    return c;
}

// ---- Entry points ----

void AgentPanelPresenter::oeffnen(std::optional<QUuid> item) {
    nurFuerHoerrunde_ = false;
    setMinimiert(false);
    if (deps_.loop && deps_.loop->store().pauseAusgeblendet())
        deps_.loop->pauses().pauseBeenden(AgentPauseGrund::manuell);
    zeigen(item);
}

void AgentPanelPresenter::zeigen(std::optional<QUuid> fokus) {
    greiferEntfernen();
    const bool warGezeigt = panelSichtbar_;
    setPanelSichtbar(true);
    anzeige_->setMaxListenHoehe(agentPanelListenHoehe(screenUnderMouse()));
    anzeige_->setSichtbar(true);
    focus_->setItemID(fokus);
    focus_->setWarVerborgen(!warGezeigt);
    focus_->raiseTick();
    if (!panel_)
        panelBauen();
    if (!panel_)
        return;
    spacesAnwenden();
    positionieren(lastContentHeight_);
    spaceNachholen();
    einblenden();
}

void AgentPanelPresenter::panelBauen() {
    panel_ = umgebung_.panelFenster(this);
    if (!panel_)
        return;
    panel_->setProperty("ebene", 26);
    const QRectF start(0, 0, AgentPanelLage::kWidth,
                       std::max(lastContentHeight_, AgentPanelLage::kMinHeight));
    panel_->resize(start.size().toSize());
    beobachter_.push_back(connect(panel_.get(), &QWindow::xChanged, this, &AgentPanelPresenter::panelBewegt));
    beobachter_.push_back(connect(panel_.get(), &QWindow::yChanged, this, &AgentPanelPresenter::panelBewegt));
    if (deps_.screens)
        beobachter_.push_back(connect(deps_.screens, &ScreenSource::changed, this,
                                      [this] { positionieren(lastContentHeight_); }));
}

void AgentPanelPresenter::spacesAnwenden() {
    // On every desktop, or on the one the panel was shown on.
    if (auto* panel = qobject_cast<SchwebePanel*>(panel_.get()))
        panel->setAllDesktops(folgtSpaces());
}

void AgentPanelPresenter::positionieren(double inhaltsHoehe) {
    lastContentHeight_ = inhaltsHoehe;
    if (!panel_ || !panelSichtbar_)
        return;
    AgentPanelLage in;
    in.screens = screens();
    in.savedTopLeft = gespeicherteEcke();
    in.ersteLage = ersteLage_;
    in.letzteEigeneEcke = letzteEigeneEcke_;
    in.contentHeight = inhaltsHoehe;
    if (ersteLage_ || !panel_->isVisible()) {
        in.currentScreen = screenUnderMouse();
    } else {
        const QRectF eigen = yUp(panel_->geometry());
        for (const QRectF& s : in.screens)
            if (s.contains(eigen.center()))
                in.currentScreen = s;
        if (!in.currentScreen)
            in.currentScreen = screenUnderMouse();
    }
    if (ersteLage_)
        in.otherPanels = umgebung_.anderePanels();
    const std::optional<AgentPanelRahmen> rahmen = agentPanelRahmen(in);
    if (!rahmen)
        return;
    letzteEigeneEcke_ = rahmen->topLeft;
    ersteLage_ = false;
    const QRect ziel = qtFrame(rahmen->frame);
    if (panel_->geometry() == ziel)
        return;
    eigeneBewegung_ = true;
    panel_->setGeometry(ziel);
    eigeneBewegung_ = false;
}

void AgentPanelPresenter::hoehenAnpassungPlanen(double hoehe) {
    lastContentHeight_ = hoehe;
    if (hoehenAnpassungGeplant_)
        return;
    hoehenAnpassungGeplant_ = true;
    MainQueue::instance().post([self = QPointer<AgentPanelPresenter>(this)] {
        if (!self)
            return;
        self->hoehenAnpassungGeplant_ = false;
        self->positionieren(self->lastContentHeight_);
    });
}

void AgentPanelPresenter::panelBewegt() {
    if (eigeneBewegung_ || !panel_ || !panelSichtbar_)
        return;
    const QRectF frame = yUp(panel_->geometry());
    const QPointF ecke(frame.left(), frame.bottom());
    if (!agentPanelBewegungMerken(ecke, letzteEigeneEcke_))
        return;
    if (deps_.defaults)
        deps_.defaults->set(QString::fromLatin1(kTopLeftKey), QVariantList{ecke.x(), ecke.y()});
    letzteEigeneEcke_ = ecke;
}

void AgentPanelPresenter::spaceNachholen() {
    if (!panel_ || !panelSichtbar_ || folgtSpaces())
        return;
    // Mapping the window again brings it onto the current desktop.
    if (panel_->isVisible() && !panelOnActiveDesktop(deps_.workspace, *panel_)) {
        panel_->hide();
        panel_->show();
    }
}

void AgentPanelPresenter::spaceGewechselt() {
    if (deps_.loop && deps_.loop->hoerrunde().art == AgentHoerrunde::Zustand::Art::hoert)
        spaceNachholen();
}

void AgentPanelPresenter::einblenden() {
    ++uebergang_;
    if (blende_) {
        blende_->cancel();
        blende_.reset();
    }
    if (reduceMotion()) {
        panel_->setOpacity(1);
        panel_->show();
        panel_->raise();
        return;
    }
    const double von = panel_->isVisible() ? panel_->opacity() : 0;
    panel_->setOpacity(von);
    panel_->show();
    panel_->raise();
    blende_ = blenden(panel_.get(), von, 1, kEinblenden, true, false);
}

void AgentPanelPresenter::ausblenden() {
    ++uebergang_;
    if (blende_) {
        blende_->cancel();
        blende_.reset();
    }
    if (panel_->isVisible() && !reduceMotion()) {
        blende_ = blenden(panel_.get(), panel_->opacity(), 0, kAusblenden, false, true);
        return;
    }
    panel_->hide();
    panel_->setOpacity(1);
}

void AgentPanelPresenter::ausgeblendet(int uebergang) {
    if (!panel_ || uebergang_ != uebergang)
        return;
    panel_->hide();
    panel_->setOpacity(1);
}

void AgentPanelPresenter::setPanelSichtbar(bool v) {
    if (panelSichtbar_ == v)
        return;
    panelSichtbar_ = v;
    Q_EMIT panelSichtbarChanged();
}

void AgentPanelPresenter::verbergen(bool vorlesenStoppen, bool rundeBehalten) {
    ++anzeigeGeneration_;
    Q_EMIT anzeigeGenerationChanged();
    if (!rundeBehalten) {
        if (deps_.loop)
            deps_.loop->hoerrundeLauf().panelGeschlossen();
        umgebung_.agentAufnahmeBeenden();
    }
    if (vorlesenStoppen)
        umgebung_.vorlesenStoppen();
    umgebung_.menueSchliessen();
    sprachTasteBereit = false;
    const bool warGezeigt = panelSichtbar_;
    setPanelSichtbar(false);
    if (!panel_)
        return;
    anzeige_->setSichtbar(false);
    Q_EMIT verborgen();
    ersteLage_ = true;
    if (warGezeigt) {
        ausblenden();
    } else {
        panel_->hide();
    }
}

void AgentPanelPresenter::schliessen() {
    Q_EMIT entwurfSichernFaellig();
    if (deps_.loop) {
        deps_.loop->drafts().setEingeklappterEntwurf(std::nullopt);
        deps_.loop->pauses().pauseBeginnen(AgentPauseGrund::manuell, true);
        deps_.loop->hoerrundeLauf().panelGeschlossen();
    }
    greiferEntfernen();
    setMinimiert(false);
    nurFuerHoerrunde_ = false;
    verbergen(true, false);
}

void AgentPanelPresenter::minimieren() {
    const bool hoert = deps_.loop && deps_.loop->hoerrunde().art == AgentHoerrunde::Zustand::Art::hoert;
    nurFuerHoerrunde_ = false;
    Q_EMIT entwurfSichernFaellig();
    verbergen(false, hoert);
    setMinimiert(true);
    greiferZeigen(true);
}

bool AgentPanelPresenter::nurFuerHoerrundeLoesen() {
    const bool war = std::exchange(nurFuerHoerrunde_, false);
    if (war)
        setMinimiert(false);
    return war;
}

void AgentPanelPresenter::einstellungenOeffnen() {
    Q_EMIT einstellungenAngefragt();
}

void AgentPanelPresenter::zeigenFuerHoerrunde(const QUuid& item) {
    bool greiferSichtbar = false;
    if (greifer_) {
        const QRectF g = yUp(greifer_->geometry());
        for (const QRectF& s : screens())
            if (s.intersects(g))
                greiferSichtbar = true;
    }
    if (minimiert() && greiferSichtbar && !panelSichtbar_)
        return;
    if (!panelSichtbar_)
        nurFuerHoerrunde_ = true;
    zeigen(item);
}

void AgentPanelPresenter::hoerrundeBeendet() {
    if (!nurFuerHoerrunde_)
        return;
    nurFuerHoerrunde_ = false;
    if (!panelSichtbar_)
        return;
    Q_EMIT entwurfSichernFaellig();
    verbergen(true, false);
    if (deps_.loop && deps_.loop->eingangAktiv()) {
        setMinimiert(true);
        greiferZeigen(true);
    }
}

void AgentPanelPresenter::eingangGeaendert(bool aktiv) {
    if (!aktiv) {
        greiferEntfernen();
        return;
    }
    if (panelSichtbar_ || (deps_.loop && deps_.loop->store().pauseAusgeblendet()))
        return;
    setMinimiert(true);
    greiferZeigen(false);
}

// ---- The grabber ----

double AgentPanelPresenter::greiferAnteil() {
    if (!greiferAnteil_) {
        const std::optional<double> stored =
            deps_.defaults ? deps_.defaults->doubleValue(QString::fromLatin1(kGreiferHoeheKey))
                           : std::nullopt;
        greiferAnteil_ = stored && std::isfinite(*stored) ? *stored : 0.5;
    }
    return *greiferAnteil_;
}

std::optional<AgentGreiferLage> AgentPanelPresenter::greiferLage() const {
    return agentGreiferLage(gespeicherteEcke(), screens(), screenUnderMouse());
}

void AgentPanelPresenter::greiferPositionieren() {
    if (!greifer_ || greiferFaehrtAus_)
        return;
    const std::optional<AgentGreiferLage> lage = greiferLage();
    if (!lage)
        return;
    const QRect ziel = qtFrame(agentGreiferRahmen(*lage, greiferAnteil()));
    if (greifer_->geometry() != ziel)
        greifer_->setGeometry(ziel);
}

void AgentPanelPresenter::greiferZeigen(bool animiert) {
    bool neu = false;
    if (!greifer_) {
        const std::optional<AgentGreiferLage> lage = greiferLage();
        const AgentGreiferSeite seite = lage ? lage->seite : AgentGreiferSeite::rechts;
        greiferSeiteGebaut_ = seite;
        auto bedienung = std::make_unique<AgentEdgeGrabber>(deps_.greiferQuellen, umgebung_, seite);
        auto self = QPointer<AgentPanelPresenter>(this);
        AgentEdgeGrabber* b = bedienung.get();
        QObject::connect(b, &AgentEdgeGrabber::klick, this, [self] {
            // On the next turn, so the press handling has returned first.
            MainQueue::instance().post([self] {
                if (self)
                    self->oeffnen();
            });
        });
        QObject::connect(b, &AgentEdgeGrabber::sprachKlick, this, [self] {
            if (self)
                self->sprachmodusUmschalten();
        });
        QObject::connect(b, &AgentEdgeGrabber::hoverGemeldet, this, [self, b](bool v) {
            if (!self || self->greiferBedienung_.get() != b)
                return;
            b->setHover(v);
            self->greiferPositionieren();
        });
        QObject::connect(b, &AgentEdgeGrabber::sprachHoverGemeldet, this, [self, b](bool v) {
            if (self && self->greiferBedienung_.get() == b)
                b->setSprachHover(v);
        });
        QObject::connect(b, &AgentEdgeGrabber::zug, this, [self](const AgentGreiferZug& zug) {
            if (self)
                self->greiferZug(zug);
        });
        std::unique_ptr<QQuickWindow> window = umgebung_.greiferFenster(bedienung.get());
        if (!window)
            return;
        window->setProperty("ebene", 26);
        window->resize(int(AgentGreiferMasse::kWidth), int(AgentGreiferMasse::kHeight));
        greiferBedienung_ = std::move(bedienung);
        greifer_ = std::move(window);
        neu = true;
        // The countdown and the levels move once a second while the tab is there.
        greiferTakt_ = Scheduler::current().every(MainQueue::instance(), std::chrono::seconds(1),
                                                  std::chrono::milliseconds(100), [self] {
                                                      if (self && self->greiferBedienung_)
                                                          self->greiferBedienung_->aktualisieren();
                                                  });
    }
    greiferPositionieren();
    if (neu && animiert && !reduceMotion()) {
        greiferEinfahren();
    } else {
        greifer_->setOpacity(1);
        greifer_->show();
        greifer_->raise();
    }
    if (greiferBildschirmBeobachter_.empty() && deps_.screens)
        greiferBildschirmBeobachter_.push_back(connect(deps_.screens, &ScreenSource::changed, this,
                                                       &AgentPanelPresenter::greiferBildschirmGeaendert));
}

void AgentPanelPresenter::greiferEinfahren() {
    const QRect ziel = greifer_->geometry();
    const bool links = greiferSeiteGebaut_ == AgentGreiferSeite::links;
    const QRect start(links ? ziel.left() : ziel.right(), ziel.top(), 1, ziel.height());
    greifer_->setGeometry(start);
    greifer_->setOpacity(0);
    greiferFaehrtAus_ = true;
    greifer_->show();
    greifer_->raise();
    QPointer<QQuickWindow> fenster(greifer_.get());
    auto self = QPointer<AgentPanelPresenter>(this);
    auto zaehler = std::make_shared<int>(0);
    auto handle = std::make_shared<std::optional<Cancellable>>();
    const QEasingCurve kurve(QEasingCurve::OutCubic);
    greiferBlende_ = Scheduler::current().every(
        MainQueue::instance(), kEinfahren / detail_AgentPanelPresenter::kBlendSchritte,
        std::chrono::milliseconds(1), [self, fenster, zaehler, handle, kurve, ziel, links] {
            if (!self || !fenster || self->greifer_.get() != fenster) {
                if (*handle)
                    (*handle)->cancel();
                return;
            }
            ++*zaehler;
            const double t = std::min(1.0, double(*zaehler) / detail_AgentPanelPresenter::kBlendSchritte);
            const double k = kurve.valueForProgress(t);
            const int breite = std::max(1, int(std::lround(1 + (ziel.width() - 1) * k)));
            const int x = links ? ziel.left() : ziel.right() + 1 - breite;
            fenster->setGeometry(x, ziel.top(), breite, ziel.height());
            fenster->setOpacity(k);
            if (t >= 1.0) {
                if (*handle)
                    (*handle)->cancel();
                self->greiferFaehrtAus_ = false;
                self->greiferPositionieren();
            }
        });
    *handle = greiferBlende_;
}

void AgentPanelPresenter::greiferEntfernen() {
    for (const auto& c : greiferBildschirmBeobachter_)
        disconnect(c);
    greiferBildschirmBeobachter_.clear();
    greiferSeiteGebaut_.reset();
    greiferFaehrtAus_ = false;
    if (greiferBlende_) {
        greiferBlende_->cancel();
        greiferBlende_.reset();
    }
    if (greiferTakt_) {
        greiferTakt_->cancel();
        greiferTakt_.reset();
    }
    if (greifer_)
        greifer_->hide();
    greifer_.reset();
    greiferBedienung_.reset();
}

void AgentPanelPresenter::greiferBildschirmGeaendert() {
    const std::optional<AgentGreiferLage> lage = greiferLage();
    const AgentGreiferSeite seite = lage ? lage->seite : AgentGreiferSeite::rechts;
    if (!greiferSeiteGebaut_ || *greiferSeiteGebaut_ != seite) {
        greiferEntfernen();
        greiferZeigen(false);
    } else {
        greiferPositionieren();
    }
}

void AgentPanelPresenter::greiferZug(const AgentGreiferZug& zug) {
    switch (zug.phase) {
    case AgentGreiferZug::Phase::beginn:
        zugStartAnteil_ = greiferAnteil();
        if (greiferBedienung_)
            greiferBedienung_->setZieht(true);
        break;
    case AgentGreiferZug::Phase::weiter: {
        const std::optional<AgentGreiferLage> lage = greiferLage();
        if (!lage)
            return;
        if (const std::optional<double> anteil =
                agentGreiferZugAnteil(lage->frame, zug.dy, zugStartAnteil_)) {
            greiferAnteil_ = *anteil;
            greiferPositionieren();
        }
        break;
    }
    case AgentGreiferZug::Phase::ende:
        if (greiferBedienung_)
            greiferBedienung_->setZieht(false);
        if (deps_.defaults)
            deps_.defaults->setDouble(QString::fromLatin1(kGreiferHoeheKey), greiferAnteil());
        break;
    }
}

void AgentPanelPresenter::sprachmodusUmschalten() {
    const bool freisprechen =
        deps_.defaults && deps_.defaults->boolValue(SettingsKey::agentFreisprechen).value_or(false);
    if (!freisprechen) {
        if (deps_.settings)
            deps_.settings->setAgentFreisprechen(true);
        else if (deps_.defaults)
            deps_.defaults->setBool(SettingsKey::agentFreisprechen, true);
    } else if (deps_.loop && deps_.loop->store().pausiert()) {
        deps_.loop->pauses().pauseBeenden();
    } else if (deps_.loop) {
        deps_.loop->pauses().pauseBeginnen(AgentPauseGrund::manuell, false);
    }
    if (greiferBedienung_)
        greiferBedienung_->aktualisieren();
}

} // namespace zv
