#pragma once
// What the notice panel shows (the front notice in full, the next two as rows, the rest in a menu),
// what the reporter asks of whoever shows the panel, and the clicks the panel reports back.

#include "models/Notification.h"

#include <QObject>
#include <QUuid>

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
};

class NoticePanelPresenter : public QObject {
    Q_OBJECT
public:
    // Replaces the panel on screen by a new one holding `view`.
    virtual void show(NotificationStackView view) = 0;
    virtual void hide() = 0;
    // The mouse pointer is over the front card of the panel just shown.
    virtual bool isMouseOverExpandedCard(const NotificationEvent& event) const = 0;

Q_SIGNALS:
    // The pointer entered or left the front card of the panel whose front notice is `front`.
    void hoverChanged(const QUuid& front, bool hovering);
    void performRequested(const NotificationEvent& event, const NotificationAction& action);
    void selectRequested(const QUuid& id);
    void dismissRequested(const QUuid& id);
};

} // namespace zv
