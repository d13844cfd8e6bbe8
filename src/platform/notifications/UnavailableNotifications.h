#pragma once

#include "foundation/MainQueue.h"
#include "platform/notifications/Notifications.h"

namespace zv {

// No notification centre: permission is denied and nothing is posted.
class UnavailableNotifications final : public Notifications {
public:
    void authorizationStatus(std::function<void(NotificationAuthorization)> done) override {
        MainQueue::instance().async([done = std::move(done)] { done(NotificationAuthorization::denied); });
    }
    void requestAuthorization(std::function<void(bool)> done) override {
        MainQueue::instance().async([done = std::move(done)] { done(false); });
    }
    void add(const NotificationRequest&, std::function<void(bool)> done) override {
        if (done)
            MainQueue::instance().async([done = std::move(done)] { done(false); });
    }
    void removePending(const QStringList&) override {}
    void removeDelivered(const QStringList&) override {}
};

} // namespace zv
