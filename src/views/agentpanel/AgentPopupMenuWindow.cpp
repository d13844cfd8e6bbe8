#include "views/agentpanel/AgentPopupMenuWindow.h"

#include "components/SchwebePanel.h"
#include "components/ScreenGeometry.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "platform/inputstate/InputState.h"
#include "views/agentpanel/AgentPanelFenster.h"
#include "views/agentpanel/AgentPanelWindowGeometry.h"

#include <QQuickWindow>

#include <chrono>

namespace zv {

namespace detail_AgentPopupMenuWindow {
AgentPopupMenuWindow* sharedMenu = nullptr;
constexpr int kFensterEbene = 26;
} // namespace detail_AgentPopupMenuWindow

QList<bool> agentMenueUnterzeilen(const QList<AgentMenueEintrag>& eintraege) {
    QList<bool> out;
    bool imAbschnitt = false;
    for (const AgentMenueEintrag& e : eintraege) {
        switch (e.art) {
        case AgentMenueEintrag::Art::abschnitt:
            imAbschnitt = true;
            out.append(false);
            break;
        case AgentMenueEintrag::Art::trenner:
            imAbschnitt = false;
            out.append(false);
            break;
        case AgentMenueEintrag::Art::zeile:
            out.append(imAbschnitt);
            break;
        }
    }
    return out;
}

double agentMenueHoehe(const QList<AgentMenueEintrag>& eintraege) {
    double h = 2 * AgentMenueMasse::kPadding;
    for (const AgentMenueEintrag& e : eintraege)
        h += e.art == AgentMenueEintrag::Art::trenner ? AgentMenueMasse::kSpacer : AgentMenueMasse::kRow;
    return h;
}

AgentPopupMenuWindow::AgentPopupMenuWindow(Deps deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {}

AgentPopupMenuWindow::~AgentPopupMenuWindow() {
    if (detail_AgentPopupMenuWindow::sharedMenu == this)
        detail_AgentPopupMenuWindow::sharedMenu = nullptr;
    if (aussenKlick_)
        aussenKlick_->cancel();
    if (window_)
        window_->disconnect(this);
}

AgentPopupMenuWindow* AgentPopupMenuWindow::shared() {
    return detail_AgentPopupMenuWindow::sharedMenu;
}

void AgentPopupMenuWindow::setShared(AgentPopupMenuWindow* menu) {
    detail_AgentPopupMenuWindow::sharedMenu = menu;
}

QVariantList AgentPopupMenuWindow::zeilen() const {
    const QList<bool> unter = agentMenueUnterzeilen(eintraege_);
    QVariantList out;
    for (qsizetype i = 0; i < eintraege_.size(); ++i) {
        const AgentMenueEintrag& e = eintraege_[i];
        const char* art = e.art == AgentMenueEintrag::Art::zeile       ? "zeile"
                          : e.art == AgentMenueEintrag::Art::abschnitt ? "abschnitt"
                                                                       : "trenner";
        out.append(QVariantMap{{QStringLiteral("titel"), e.titel},
                               {QStringLiteral("art"), QString::fromLatin1(art)},
                               {QStringLiteral("an"), e.an},
                               {QStringLiteral("hilfe"), e.hilfe.value_or(QString())},
                               {QStringLiteral("unterzeile"), unter[i]}});
    }
    return out;
}

void AgentPopupMenuWindow::zeigen(QList<AgentMenueEintrag> eintraege, QWindow* ueber) {
    if (offen_)
        schliessen();
    eintraege_ = std::move(eintraege);
    Q_EMIT zeilenChanged();
    const double hoehe = agentMenueHoehe(eintraege_);

    std::optional<QRectF> arbeitsflaeche;
    QPointF zeiger;
    if (deps_.screens) {
        const ScreenLayout layout = deps_.screens->layout();
        zeiger = layout.mouse;
        for (const ScreenInfo& screen : layout.screens) {
            if (screen.frame.contains(zeiger)) {
                arbeitsflaeche = screen.visibleFrame;
                break;
            }
        }
        if (!arbeitsflaeche && layout.mainIndex && *layout.mainIndex < layout.screens.size())
            arbeitsflaeche = layout.screens[*layout.mainIndex].visibleFrame;
    }
    rahmen_ = agentMenueRahmen(zeiger, arbeitsflaeche, hoehe);

    if (!window_ && deps_.engine) {
        window_ = agentFensterBauen(*deps_.engine, QStringLiteral("agentpanel/AgentPopupMenu.qml"),
                                    QStringLiteral("menu"), this, deps_.appearance);
        if (window_)
            connect(window_.get(), &QWindow::activeChanged, this, &AgentPopupMenuWindow::keyGeaendert);
    }
    offen_ = true;
    Q_EMIT offenChanged();
    if (window_) {
        // One level above the panel: on X11 both stay on top, so the later raise wins.
        window_->setProperty("ebene", ueber ? ueber->property("ebene").toInt() + 1
                                            : detail_AgentPopupMenuWindow::kFensterEbene);
        const QPointF origin(rahmen_.x(), rahmen_.y());
        const QPointF topLeft = deps_.screens ? deps_.screens->windowTopLeft(origin, rahmen_.size())
                                              : QPointF(rahmen_.x(), 900 - rahmen_.y() - hoehe);
        window_->setGeometry(QRectF(topLeft, rahmen_.size()).toRect());
        warKey_ = false;
        window_->show();
        window_->raise();
        if (auto* panel = qobject_cast<SchwebePanel*>(window_.get()))
            panel->takeFocus();
    }
    // Presses outside the menu, seen through the desktop's input counter.
    if (deps_.eingaben) {
        letzteKlicks_ = deps_.eingaben->mouseDownCount();
        aussenKlick_ = Scheduler::current().every(MainQueue::instance(), std::chrono::milliseconds(30),
                                                  std::chrono::milliseconds(10),
                                                  [self = QPointer<AgentPopupMenuWindow>(this)] {
                                                      if (self)
                                                          self->aussenKlickPruefen();
                                                  });
    }
}

void AgentPopupMenuWindow::aussenKlickPruefen() {
    if (!deps_.eingaben)
        return;
    const std::uint32_t klicks = deps_.eingaben->mouseDownCount();
    if (klicks == letzteKlicks_)
        return;
    letzteKlicks_ = klicks;
    const QPointF zeiger = deps_.screens ? deps_.screens->layout().mouse : QPointF();
    if (rahmen_.contains(zeiger))
        return;
    if (schliessbar_)
        schliessen();
}

void AgentPopupMenuWindow::keyGeaendert() {
    if (!window_)
        return;
    if (window_->isActive()) {
        warKey_ = true;
        return;
    }
    if (warKey_ && schliessbar_)
        schliessen();
}

void AgentPopupMenuWindow::schliessen() {
    if (aussenKlick_) {
        aussenKlick_->cancel();
        aussenKlick_.reset();
    }
    if (!offen_)
        return;
    offen_ = false;
    const bool schliessbar = std::exchange(schliessbar_, false);
    if (window_)
        window_->hide();
    schliessbar_ = schliessbar;
    warKey_ = false;
    // The closed menu keeps none of the callers' actions.
    eintraege_.clear();
    Q_EMIT zeilenChanged();
    Q_EMIT offenChanged();
}

void AgentPopupMenuWindow::waehlen(int index) {
    if (index < 0 || index >= eintraege_.size())
        return;
    const AgentMenueEintrag& e = eintraege_[index];
    if (e.art != AgentMenueEintrag::Art::zeile)
        return;
    const std::shared_ptr<AgentMenueAktion> aktion = e.aktion;
    schliessen();
    if (aktion)
        aktion->ausfuehren();
}

} // namespace zv
