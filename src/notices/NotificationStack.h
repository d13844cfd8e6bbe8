#pragma once
// What the notice panel shows (the front notice in full, the next two as rows, the rest in a menu)
// with the callbacks its clicks call, and what the reporter asks of whoever shows the panel.

#include "models/Notification.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

struct NotificationStackView {
    NotificationEvent expanded;
    std::vector<NotificationEvent> compact;
    std::vector<NotificationEvent> overflow;
    // Seconds left of the front notice's timer; none without a timer.
    std::optional<double> autoDismissRemaining;
    std::optional<QUuid> performingActionID;
    std::function<void(bool hovering)> onHoverChanged;
    std::function<void(const NotificationEvent&, const NotificationAction&)> onPerform;
    std::function<void(const QUuid&)> onSelect;
    std::function<void(const QUuid&)> onDismiss;
};

class NoticePanelPresenter {
public:
    virtual ~NoticePanelPresenter() = default;
    // Replaces the panel on screen by a new one holding `view`.
    virtual void show(NotificationStackView view) = 0;
    virtual void hide() = 0;
    // The mouse pointer is over the front card of the panel just shown.
    virtual bool isMouseOverExpandedCard(const NotificationEvent& event) const = 0;
};

} // namespace zv
