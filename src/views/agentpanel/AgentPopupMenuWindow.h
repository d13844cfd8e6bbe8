#pragma once
// The agent panel's popup menu: a borderless, rounded menu window of its own, opened at the
// pointer one level above the agent panel (a menu inside the 400-pt panel would be clipped). Rows
// carry an on/off check mark and optional hover help; section headers and spacers group them.
// Choosing a row closes the menu first and then runs the row's action. The menu closes on Esc, on
// the loss of the keyboard, on a mouse press outside it, on a new menu and when the panel hides.
// One instance for the whole run (`shared()`), installed by the application object.

#include "foundation/Cancellable.h"
#include "views/agentpanel/AgentMenueEintrag.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace zv {

class InputState;
class ScreenSource;

// Which rows belong to a section: every row between a section header and the next spacer.
QList<bool> agentMenueUnterzeilen(const QList<AgentMenueEintrag>& eintraege);
// The menu's height: 30 per row and header, 8 per spacer, 4 above and below.
double agentMenueHoehe(const QList<AgentMenueEintrag>& eintraege);

class AgentPopupMenuWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object's one menu")
    // One map per entry: titel, art ("zeile" | "abschnitt" | "trenner"), an, hilfe, unterzeile.
    Q_PROPERTY(QVariantList zeilen READ zeilen NOTIFY zeilenChanged)
    Q_PROPERTY(bool offen READ offen NOTIFY offenChanged)

public:
    struct Deps {
        // The menu's window comes from the views module; without an engine there is none.
        QQmlEngine* engine = nullptr;
        QObject* appearance = nullptr;
        ScreenSource* screens = nullptr;
        // Counts mouse presses anywhere on the desktop; none: outside presses go unseen.
        std::shared_ptr<InputState> eingaben;
    };

    explicit AgentPopupMenuWindow(Deps deps, QObject* parent = nullptr);
    ~AgentPopupMenuWindow() override;

    // The instance the application object installed (none outside it).
    static AgentPopupMenuWindow* shared();
    static void setShared(AgentPopupMenuWindow* menu);

    // Shows `eintraege` at the pointer, above `ueber` (the agent panel's window) when given.
    void zeigen(QList<AgentMenueEintrag> eintraege, QWindow* ueber = nullptr);
    void schliessen();

    QVariantList zeilen() const;
    bool offen() const { return offen_; }
    QQuickWindow* window() const { return window_.get(); }
    // The frame last given to the window (y-up points).
    QRectF rahmen() const { return rahmen_; }
    const QList<AgentMenueEintrag>& eintraege() const { return eintraege_; }

    // The view's parts: a click on entry `index`, Esc.
    Q_INVOKABLE void waehlen(int index);
    Q_INVOKABLE void abbrechen() { schliessen(); }

Q_SIGNALS:
    void zeilenChanged();
    void offenChanged();

private:
    void aussenKlickPruefen();
    void keyGeaendert();

    Deps deps_;
    std::unique_ptr<QQuickWindow> window_;
    QList<AgentMenueEintrag> eintraege_;
    QRectF rahmen_;
    bool offen_ = false;
    bool warKey_ = false;
    // Off while the window is ordered out, so its loss of the keyboard closes nothing twice.
    bool schliessbar_ = true;
    std::optional<Cancellable> aussenKlick_;
    std::uint32_t letzteKlicks_ = 0;
};

} // namespace zv
