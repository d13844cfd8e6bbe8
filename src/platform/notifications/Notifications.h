#pragma once
// The desktop's notification centre: whether the program may post, posting a notification at once,
// taking pending and delivered ones back, and the user's click on one of the program's own.

#include "platform/PlatformChoice.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace zv {

enum class NotificationAuthorization { notDetermined, denied, authorized, provisional };

struct NotificationRequest {
    // The program's own name for the notification; removal and clicks use it.
    QString identifier;
    QString title;
    QString subtitle;
    QString body;
    QString category;
    QVariantMap userInfo;
    bool sound = true;
    bool operator==(const NotificationRequest&) const = default;
};

// Decides, as each notification is added, whether it is shown: false keeps it off the screen
// (this program is in front and does not want it shown there).
class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    virtual bool presents(const NotificationRequest& request) const = 0;
};

class Notifications : public QObject {
    Q_OBJECT
public:
    // Every completion runs once, on the main queue.
    using StatusDone = std::function<void(NotificationAuthorization)>;
    using GrantDone = std::function<void(bool granted)>;
    // Whether the notification was delivered.
    using AddDone = std::function<void(bool delivered)>;

    virtual void authorizationStatus(StatusDone done) = 0;
    virtual void requestAuthorization(GrantDone done) = 0;
    // `done` may be empty.
    virtual void add(const NotificationRequest& request, AddDone done) = 0;
    // Takes back notifications not yet delivered, and delivered ones, by identifier. No outcome.
    virtual void removePending(const QStringList& identifiers) = 0;
    virtual void removeDelivered(const QStringList& identifiers) = 0;

    // Asked once as each notification is added; none: every notification is shown. The presenter
    // clears itself before it goes.
    void setPresenter(const NotificationPresenter* presenter) { presenter_ = presenter; }
    const NotificationPresenter* presenter() const { return presenter_; }

protected:
    bool presents(const NotificationRequest& request) const {
        return !presenter_ || presenter_->presents(request);
    }

private:
    const NotificationPresenter* presenter_ = nullptr;

public:
Q_SIGNALS:
    // The user clicked one of this program's notifications (main thread).
    void clicked(const QString& identifier, const QVariantMap& userInfo);
};

// Real: org.freedesktop.Notifications on the session bus.
std::shared_ptr<Notifications> makeNotifications(PlatformChoice choice);

} // namespace zv
