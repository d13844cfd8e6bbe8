#pragma once
// Hover tooltips in a floating panel of their own, so no window or panel clips them. After the
// pointer has rested on a view for 1.2 s its text shows in a dark bubble 6 above the view (below
// it when there is no room above), kept 4 inside the screen's visible area. The application shares
// one tooltip window; the view that showed it last owns it and only the owner hides it. While it
// shows, the pointer is checked every 0.2 s, so a missed hover exit still hides it.
//
// QML: ZVFloatingTooltip { text: …; aussenHover: … } inside the view (ZVFloatingTooltip.qml).

#include "base/Clock.h"
#include "components/PointerPosition.h"
#include "foundation/Cancellable.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

class QQmlEngine;

namespace zv {

class SchwebePanel;
class FloatingTooltipAnchor;

// Where the tooltip goes, in the screen's own coordinates (origin bottom left, y growing upward):
// `anchor` the view, `size` the tooltip, `visible` the screen's visible area.
QPointF floatingTooltipOrigin(const QRectF& anchor, const QSizeF& size, const QRectF& visible);

class FloatingTooltipWindow : public QObject {
    Q_OBJECT
public:
    static constexpr double kGap = 6;
    static constexpr double kScreenMargin = 4;
    static constexpr double kWatchSlack = 2;
    static constexpr Duration kWatchInterval = std::chrono::milliseconds(200);

    // Makes the hidden panel; its bubble comes from the Components module of `engine` when the
    // first tooltip shows.
    explicit FloatingTooltipWindow(QQmlEngine& engine);
    ~FloatingTooltipWindow() override;

    // The one the application object installed; null outside it.
    static FloatingTooltipWindow* shared();
    static void setShared(FloatingTooltipWindow* window);

    // Shows `text` for `anchor`, taking the panel over from any other owner. Changes nothing when
    // the anchor is not in a visible window or there is no screen.
    void show(const QString& text, FloatingTooltipAnchor* anchor);
    void hide();
    FloatingTooltipAnchor* owner() const { return owner_; }
    bool isShown() const;
    SchwebePanel* panel() const { return panel_.get(); }
    QString text() const;

    // The pointer on screen; the cursor position unless set. It outlives this window.
    void setPointerSource(const PointerPosition& source) { pointer_ = &source; }

private:
    void startWatch();
    void tick();
    QQuickItem* bubble();

    std::unique_ptr<SchwebePanel> panel_;
    QPointer<QQmlEngine> engine_;
    QQuickItem* bubble_ = nullptr;
    QPointer<FloatingTooltipAnchor> owner_;
    Cancellable watch_;
    const PointerPosition* pointer_ = &CursorPosition::shared();
};

// The view's side: knows whether the tooltip should show, waits the 1.2 s and asks the shared
// window. Fills the view it stands for; takes no clicks and no hover of its own.
class FloatingTooltipAnchor : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // A hover state given by the view; when set it replaces the pointer tracking as the trigger.
    Q_PROPERTY(QVariant externalHover READ externalHover WRITE setExternalHover NOTIFY externalHoverChanged)
    // The pointer is over the view (from its hover handler).
    Q_PROPERTY(bool pointerInside READ pointerInside WRITE setPointerInside NOTIFY pointerInsideChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    // This view's tooltip is the one showing.
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)

public:
    static constexpr Duration kDelay = std::chrono::milliseconds(1200);

    explicit FloatingTooltipAnchor(QQuickItem* parent = nullptr);
    ~FloatingTooltipAnchor() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    QVariant externalHover() const { return externalHover_; }
    void setExternalHover(const QVariant& hover);
    bool pointerInside() const { return pointerInside_; }
    void setPointerInside(bool inside);
    bool paused() const { return paused_; }
    void setPaused(bool paused);
    bool hovered() const { return hovered_; }
    bool showing() const;

    // The view's rectangle on screen (Qt's global coordinates).
    QRectF globalRect() const;
    // A press on the view: its tooltip goes and stays away until the hover has ended and comes
    // anew.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void textChanged();
    void externalHoverChanged();
    void pointerInsideChanged();
    void pausedChanged();
    void hoveredChanged();
    void showingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    friend class FloatingTooltipWindow;
    bool wantsShow() const;
    void restart();
    void hideIfOwner();

    QString text_;
    QVariant externalHover_;
    bool pointerInside_ = false;
    bool paused_ = false;
    bool hovered_ = false;
    bool lastWant_ = false;
    bool dismissed_ = false;
    Cancellable pending_;
};

} // namespace zv
