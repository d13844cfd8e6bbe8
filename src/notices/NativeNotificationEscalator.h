#pragma once
// Carries notices that wait for the user, and agent items, onto the desktop's notifications: a
// notice is posted once when the user is away (screen locked or displays asleep) and taken back
// when its notice goes; agent items are posted whenever the agent loop announces them. A click
// opens the main window (notices) or the agent panel at its item; a click before anyone listens
// waits for the listener.

#include "agent/AgentNotificationGate.h"
#include "models/Notification.h"
#include "platform/notifications/Notifications.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

namespace zv {

class Workspace;

class NativeNotificationEscalator : public QObject, public NotificationPresenter {
    Q_OBJECT
public:
    static constexpr const char* kAgentItemKey = "agentItemId";

    // Follows the workspace's lock, unlock, display sleep and wake from now on; agent items pass
    // `agentGate` (which outlives this) before they are posted or shown in front.
    NativeNotificationEscalator(std::shared_ptr<Notifications> centre, Workspace* workspace,
                                const AgentNotificationGate& agentGate);
    ~NativeNotificationEscalator() override;

    // A notice the reporter accepted (an update carries the id it updated).
    void consider(const NotificationEvent& event);
    void retract(const QUuid& id);
    void retractAll();
    // Posts the notification of an agent item (agentNotificationRequest) unless agent mode is
    // muted or the item is gone by the time the desktop allows posting.
    void notifyAgentItem(const QUuid& itemID, const NotificationRequest& request);
    void withdraw(const QList<QUuid>& itemIDs);
    // Asks the desktop once per run for permission to post (agent mode coming on); the answer is
    // not waited for.
    void requestAuthorizationOnce();

    // From now on clicks arrive as openRequested / agentItemOpenRequested; a click that came
    // before is taken here, once.
    void deliverNoticeClicks() { noticeClicksDelivered_ = true; }
    void deliverAgentItemClicks() { agentClicksDelivered_ = true; }
    bool takePendingOpen() { return std::exchange(pendingOpen_, false); }
    std::optional<QUuid> takePendingAgentItem() { return std::exchange(pendingAgentItem_, std::nullopt); }

    // Whether a notification of `category` is shown while the application is in front; the
    // centre asks it for every notification it adds while this program is the front application.
    bool presentsWhileFrontmost(const QString& category) const;
    // The centre's question for each notification it adds.
    bool presents(const NotificationRequest& request) const override;

    // Presence, as the workspace reports it.
    void screenDidLock();
    void screenDidUnlock();
    void displaysDidSleep();
    void displaysDidWake();
    bool userAway() const { return screenLocked_ || displayAsleep_; }

    static bool eligible(const NotificationEvent& event);
    static NotificationRequest noticeRequest(const QUuid& id);
    static QString identifier(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    // Sets as they stand (for tests and diagnostics).
    const QSet<QUuid>& openEligible() const { return openEligible_; }
    const QSet<QUuid>& escalated() const { return escalated_; }
    const QSet<QUuid>& inFlight() const { return inFlight_; }

Q_SIGNALS:
    // A notice's notification was clicked: the main window should open.
    void openRequested();
    // An agent item's notification was clicked: the agent panel should open at it.
    void agentItemOpenRequested(QUuid item);

private:
    void becameAway();
    void escalateOpen();
    void deliveryCheck(const QUuid& id);
    void decide(const QUuid& id);
    void posted(const QUuid& id, bool ok);
    void handleClick(const QString& identifier, const QVariantMap& userInfo);

    bool programInFront() const;

    std::shared_ptr<Notifications> centre_;
    QPointer<Workspace> workspace_;
    const AgentNotificationGate& agentGate_;
    bool agentClicksDelivered_ = false;
    std::optional<QUuid> pendingAgentItem_;
    bool noticeClicksDelivered_ = false;
    bool pendingOpen_ = false;
    bool screenLocked_ = false;
    bool displayAsleep_ = false;
    QSet<QUuid> openEligible_;
    QSet<QUuid> escalated_;
    QSet<QUuid> inFlight_;
    bool authorizationRequested_ = false;
};

} // namespace zv
