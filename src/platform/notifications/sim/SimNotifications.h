#pragma once
// A notification centre in memory: a settable permission, the delivered notifications in order,
// and clicks made by the test. Answers arrive on the main queue, like the real centre's.

#include "platform/notifications/Notifications.h"

#include <vector>

namespace zv::sim {

class SimNotifications final : public Notifications {
public:
    void authorizationStatus(StatusDone done) override;
    void requestAuthorization(GrantDone done) override;
    void add(const NotificationRequest& request, AddDone done) override;
    void removePending(const QStringList& identifiers) override;
    void removeDelivered(const QStringList& identifiers) override;

    // The permission, and what a request for it answers when it is not determined yet.
    NotificationAuthorization status = NotificationAuthorization::authorized;
    bool grantOnRequest = true;
    // Adding fails while set.
    bool failAdds = false;

    int statusReads = 0;
    int authorizationRequests = 0;
    // Every request added, in order, and those shown and still there.
    std::vector<NotificationRequest> added;
    std::vector<NotificationRequest> delivered;
    bool isDelivered(const QString& identifier) const;

    // The user clicks a notification (delivered or not).
    void click(const QString& identifier, const QVariantMap& userInfo = {});
};

} // namespace zv::sim
