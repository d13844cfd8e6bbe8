#pragma once

#include "foundation/MainQueue.h"
#include "platform/notifications/Notifications.h"

namespace zv {

// No notification centre: permission is denied and nothing is posted.
class UnavailableNotifications final : public Notifications {
public:
    void authorizationStatus(StatusDone done) override {
        MainQueue::instance().async([done = std::move(done)] { done(NotificationAuthorization::denied); });
    }
    void requestAuthorization(GrantDone done) override {
        MainQueue::instance().async([done = std::move(done)] { done(false); });
    }
    void add(const NotificationRequest&, AddDone done) override {
        if (done)
            MainQueue::instance().async([done = std::move(done)] { done(false); });
    }
    void removePending(const QStringList&) override {}
    void removeDelivered(const QStringList&) override {}
};

} // namespace zv
