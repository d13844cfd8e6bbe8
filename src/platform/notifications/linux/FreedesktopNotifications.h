#pragma once
// Notifications through org.freedesktop.Notifications on the session bus. Posting is allowed while
// the name has an owner. Bodies are sent with their markup escaped; a click counts only for a
// notification this program posted, and only when it comes from the connection that posted it.

#include "foundation/Cancellable.h"
#include "platform/notifications/Notifications.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>

namespace zv {

class FreedesktopNotifications final : public Notifications, protected QDBusContext {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";

    explicit FreedesktopNotifications(QDBusConnection bus);
    ~FreedesktopNotifications() override;

    void authorizationStatus(StatusDone done) override;
    void requestAuthorization(GrantDone done) override;
    void add(const NotificationRequest& request, AddDone done) override;
    void removePending(const QStringList& identifiers) override;
    void removeDelivered(const QStringList& identifiers) override;

    // The body as sent: subtitle and body on their own lines, markup escaped.
    static QString bodyText(const NotificationRequest& request);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onClosed(uint id, uint reason);

private:
    struct Posted {
        uint serverID = 0;
        QString sender;
        QVariantMap userInfo;
    };
    void hasOwner(GrantDone done);
    void close(uint serverID);

    QDBusConnection bus_;
    // By identifier: posted notifications, and those whose posting is still under way.
    QHash<QString, Posted> posted_;
    QHash<QString, quint64> pending_;
    QHash<QString, bool> cancelled_;
    quint64 nextPost_ = 0;
};

} // namespace zv
