#pragma once
// Account messages of the signed-in user: fetches them, presents one at a time (`pending`), sends
// acknowledgements until the service has accepted them (kept per user across restarts), and keeps
// the announcement cards this user dismissed. Main thread only.

#include "networking/AccountMessageRoutes.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class UserDefaults;

class AccountMessageStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<zv::AccountMessage> pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(
        QSet<QString> dismissedAnnouncements READ dismissedAnnouncements NOTIFY dismissedAnnouncementsChanged)
public:
    // `routes` outlives the store.
    AccountMessageStore(UserDefaults& defaults, AccountMessageRoutes& routes);
    ~AccountMessageStore() override;

    // Entry points for the peers this store does not own; the application object connects them
    // (connectAccountMessages). A change of the signed-in user or token starts over.
    void applySession(std::optional<qint64> userID, std::optional<QString> token);
    // The account usage arrived, or the announcements changed: refresh on the next turn.
    void usageAvailable() { postRefresh(); }
    void announcementsChanged() { postRefresh(); }

    void refresh(std::function<void()> done = {});
    void acknowledgeCurrent(const AccountMessage& message);
    void dismissAnnouncement(const QString& cardID);

    const std::optional<AccountMessage>& pending() const { return pending_; }
    const QSet<QString>& dismissedAnnouncements() const { return dismissedAnnouncements_; }

    static QString pendingAcknowledgementsKey(qint64 userID);
    static QString dismissedAnnouncementsKey(qint64 userID);

Q_SIGNALS:
    // The service refused this token (the session layer signs out).
    void unauthorized(const QString& token);
    void pendingChanged();
    void dismissedAnnouncementsChanged();

private:
    struct RefreshState;
    // The steps of one refresh; the last one that runs ends `task`.
    void performRefresh(QString token, qint64 generation, std::shared_ptr<RefreshState> task);
    void acknowledgeNext(QString token, qint64 generation, QSet<QString> snapshot, QStringList keys,
                         std::shared_ptr<RefreshState> task);
    void fetchMessages(QString token, qint64 generation, QSet<QString> snapshot,
                       std::shared_ptr<RefreshState> task);
    void handleError(const APIError& error, const QString& token, qint64 generation);
    void savePendingAcknowledgements();
    void setPending(std::optional<AccountMessage> message);
    void postRefresh();

    UserDefaults& defaults_;
    AccountMessageRoutes& routes_;
    std::optional<qint64> userID_;
    std::optional<QString> token_;
    qint64 generation_ = 0;
    QSet<QString> acknowledged_;
    QSet<QString> dismissedAnnouncements_;
    std::optional<AccountMessage> pending_;
    std::shared_ptr<RefreshState> refreshTask_;
    qint64 refreshID_ = 0;
};

} // namespace zv
