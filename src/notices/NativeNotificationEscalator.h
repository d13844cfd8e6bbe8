#pragma once
// Carries notices that wait for the user, and agent items, onto the desktop's notifications: a
// notice is posted once when the user is away (screen locked or displays asleep) and taken back
// when its notice goes; agent items are posted whenever the agent loop announces them. A click
// opens the main window (notices) or the agent panel at its item, or waits for its handler.

#include "models/Notification.h"
#include "platform/notifications/Notifications.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zv {

class Workspace;

class NativeNotificationEscalator : public QObject, public NotificationPresenter {
    Q_OBJECT
public:
    static constexpr const char* kAgentItemKey = "agentItemId";

    // Follows the workspace's lock, unlock, display sleep and wake from now on.
    NativeNotificationEscalator(std::shared_ptr<Notifications> centre, Workspace* workspace);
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

    // Installing a handler replays a click that came before it, once.
    void setOnOpen(std::function<void()> handler);
    void setOnOpenAgentItem(std::function<void(QUuid)> handler);
    bool takePendingOpen() { return std::exchange(pendingOpen_, false); }
    std::function<bool()> agentIsMuted;
    std::function<bool(QUuid)> agentItemStillValid;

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
    std::function<void(QUuid)> onOpenAgentItem_;
    std::optional<QUuid> pendingAgentItem_;
    std::function<void()> onOpen_;
    bool pendingOpen_ = false;
    bool screenLocked_ = false;
    bool displayAsleep_ = false;
    QSet<QUuid> openEligible_;
    QSet<QUuid> escalated_;
    QSet<QUuid> inFlight_;
    bool authorizationRequested_ = false;
};

} // namespace zv
