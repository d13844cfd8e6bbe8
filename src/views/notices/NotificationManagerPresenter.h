#pragma once
// The notice panel: a floating panel that never takes the focus, rebuilt from each stack the
// reporter hands over, sized to its content and placed on the display under the pointer, at the
// top right or centred at the bottom (above the live pill or the cursor badge when they show).

#include "models/DisplayEnums.h"
#include "notices/NotificationStack.h"

#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

namespace zv {

class NoticeStackModel;

class NotificationManagerPresenter final : public NoticePanelPresenter {
public:
    struct Providers {
        std::function<QQmlEngine*()> engine;
        // The stored appearance mode's raw value ("system", "light", "dark").
        std::function<QString()> appearanceMode;
        std::function<NotificationPosition()> position = [] { return NotificationPosition::topRight; };
        std::function<double()> bottomInset = [] { return 0.0; };
        // The visible frame of the display under the pointer (points, y up); none without one.
        std::function<std::optional<QRectF>()> visibleFrame;
        // A window's top-left corner in Qt's coordinates for a bottom-left origin (y up).
        std::function<QPointF(QPointF origin, QSizeF size)> windowTopLeft;
        // The pointer (points, y up).
        std::function<std::optional<QPointF>()> mouse;
    };

    explicit NotificationManagerPresenter(Providers providers);
    ~NotificationManagerPresenter() override;

    void show(NotificationStackView view) override;
    void hide() override;
    bool isMouseOverExpandedCard(const NotificationEvent& event) const override;

    Providers& providers() { return providers_; }
    QQuickWindow* panel() const { return panel_.data(); }
    // The panel's frame as last placed (points, y up).
    std::optional<QRectF> panelFrame() const { return frame_; }
    // Places the panel anew: the room kept at the bottom changes while it is on screen.
    void position();

private:
    Providers providers_;
    QPointer<QQuickWindow> panel_;
    std::unique_ptr<NoticeStackModel> model_;
    std::optional<QRectF> frame_;
};

} // namespace zv
