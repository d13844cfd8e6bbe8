#include "platform/notifications/sim/SimNotifications.h"

#include "foundation/MainQueue.h"

#include <QPointer>

#include <algorithm>

namespace zv::sim {

void SimNotifications::authorizationStatus(StatusDone done) {
    ++statusReads;
    MainQueue::instance().async([done = std::move(done), s = status] { done(s); });
}

void SimNotifications::requestAuthorization(GrantDone done) {
    ++authorizationRequests;
    if (status == NotificationAuthorization::notDetermined)
        status = grantOnRequest ? NotificationAuthorization::authorized : NotificationAuthorization::denied;
    const bool granted =
        status == NotificationAuthorization::authorized || status == NotificationAuthorization::provisional;
    MainQueue::instance().async([done = std::move(done), granted] {
        if (done)
            done(granted);
    });
}

void SimNotifications::add(const NotificationRequest& request, AddDone done) {
    added.push_back(request);
    const bool ok = !failAdds;
    // A notification kept off the screen is added all the same, and nothing is shown.
    if (ok && presents(request)) {
        removeDelivered({request.identifier});
        delivered.push_back(request);
    }
    MainQueue::instance().async([done = std::move(done), ok] {
        if (done)
            done(ok);
    });
}

void SimNotifications::removePending(const QStringList&) {}

void SimNotifications::removeDelivered(const QStringList& identifiers) {
    std::erase_if(delivered,
                  [&](const NotificationRequest& r) { return identifiers.contains(r.identifier); });
}

bool SimNotifications::isDelivered(const QString& identifier) const {
    return std::any_of(delivered.begin(), delivered.end(),
                       [&](const NotificationRequest& r) { return r.identifier == identifier; });
}

void SimNotifications::click(const QString& identifier, const QVariantMap& userInfo) {
    Q_EMIT clicked(identifier, userInfo);
}

} // namespace zv::sim
