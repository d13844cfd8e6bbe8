#include "stores/AccountMessageStore.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "networking/AppCompatibilityGate.h"

#include <algorithm>

namespace zv {

// One refresh in progress: the waiters of refresh() that started or joined it.
struct AccountMessageStore::RefreshState {
    qint64 id = 0;
    QPointer<AccountMessageStore> owner;
    std::vector<std::function<void()>> waiters;

    // Ends the refresh (when the store still runs it) and tells every waiter, store gone or not.
    void finish() {
        if (owner && owner->refreshID_ == id)
            owner->refreshTask_.reset();
        for (auto& waiter : std::exchange(waiters, {}))
            waiter();
    }
};

namespace detail_AccountMessageStore {
QStringList sorted(const QSet<QString>& set) {
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}
} // namespace detail_AccountMessageStore

AccountMessageStore::AccountMessageStore(UserDefaults& defaults, AccountMessageRoutes& routes)
    : defaults_(defaults), routes_(routes) {}

AccountMessageStore::~AccountMessageStore() = default;

QString AccountMessageStore::pendingAcknowledgementsKey(qint64 userID) {
    return QStringLiteral("accountMessages.pendingAcknowledgements.") + QString::number(userID);
}
QString AccountMessageStore::dismissedAnnouncementsKey(qint64 userID) {
    return QStringLiteral("accountMessages.dismissedAnnouncements.") + QString::number(userID);
}

void AccountMessageStore::postRefresh() {
    QPointer<AccountMessageStore> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->refresh();
    });
}

void AccountMessageStore::applySession(std::optional<qint64> userID, std::optional<QString> token) {
    if (userID == userID_ && token == token_)
        return;
    ++generation_;
    refreshTask_.reset();
    ++refreshID_;
    setPending(std::nullopt);
    userID_ = userID;
    token_ = std::move(token);
    acknowledged_.clear();
    dismissedAnnouncements_.clear();
    if (userID_) {
        for (const QString& key :
             defaults_.stringListValue(pendingAcknowledgementsKey(*userID_)).value_or(QStringList()))
            acknowledged_.insert(key);
        for (const QString& id :
             defaults_.stringListValue(dismissedAnnouncementsKey(*userID_)).value_or(QStringList()))
            dismissedAnnouncements_.insert(id);
    }
    Q_EMIT dismissedAnnouncementsChanged();
}

void AccountMessageStore::refresh(std::function<void()> done) {
    if (refreshTask_) {
        if (done)
            refreshTask_->waiters.push_back(std::move(done));
        return;
    }
    if (!token_) {
        if (done)
            done();
        return;
    }
    auto task = std::make_shared<RefreshState>();
    task->id = ++refreshID_;
    task->owner = this;
    if (done)
        task->waiters.push_back(std::move(done));
    refreshTask_ = task;
    performRefresh(*token_, generation_, std::move(task));
}

void AccountMessageStore::performRefresh(QString token, qint64 generation,
                                         std::shared_ptr<RefreshState> task) {
    const QSet<QString> snapshot = acknowledged_;
    acknowledgeNext(std::move(token), generation, snapshot, detail_AccountMessageStore::sorted(snapshot),
                    std::move(task));
}

void AccountMessageStore::acknowledgeNext(QString token, qint64 generation, QSet<QString> snapshot,
                                          QStringList keys, std::shared_ptr<RefreshState> task) {
    if (keys.isEmpty())
        return fetchMessages(std::move(token), generation, std::move(snapshot), std::move(task));
    const QString key = keys.takeFirst();
    QPointer<AccountMessageStore> self(this);
    routes_.acknowledgeMessage(
        key, token, [self, key, token, generation, snapshot, keys, task](std::expected<void, APIError> r) {
            if (!self)
                return task->finish();
            if (!r) {
                self->handleError(r.error(), token, generation);
                return task->finish();
            }
            if (self->generation_ != generation)
                return task->finish();
            self->acknowledged_.remove(key);
            self->savePendingAcknowledgements();
            self->acknowledgeNext(token, generation, snapshot, keys, task);
        });
}

void AccountMessageStore::fetchMessages(QString token, qint64 generation, QSet<QString> snapshot,
                                        std::shared_ptr<RefreshState> task) {
    QPointer<AccountMessageStore> self(this);
    routes_.fetchMessages(
        token, [self, token, generation, snapshot, task](APIResult<AccountMessagesResponse> r) {
            if (!self)
                return task->finish();
            AccountMessageStore& s = *self;
            if (!r) {
                s.handleError(r.error(), token, generation);
                return task->finish();
            }
            if (s.generation_ != generation)
                return task->finish();
            std::optional<AccountMessage> next;
            // A message that may not be shown now (not yet begun, expired, another app version)
            // does not hold back the ones after it.
            const auto now = Scheduler::current().wallNow();
            const QString version = AppCompatibilityGate::currentAppVersion();
            for (const AccountMessage& m : r->messages)
                if (m.isValid() && !s.acknowledged_.contains(m.id) && m.content.isEligible(now, version)) {
                    next = m;
                    break;
                }
            s.setPending(next);
            for (const QString& id : r->dismissedAnnouncements)
                s.dismissedAnnouncements_.insert(id);
            if (s.userID_)
                s.defaults_.set(dismissedAnnouncementsKey(*s.userID_),
                                detail_AccountMessageStore::sorted(s.dismissedAnnouncements_));
            Q_EMIT s.dismissedAnnouncementsChanged();
            if (!s.acknowledged_.isEmpty() && s.acknowledged_ != snapshot)
                return s.performRefresh(token, generation, task);
            task->finish();
        });
}

void AccountMessageStore::handleError(const APIError& error, const QString& token, qint64 generation) {
    if (generation_ != generation)
        return;
    if (error.isUnauthorized()) {
        Q_EMIT unauthorized(token);
        return;
    }
    setPending(std::nullopt);
}

void AccountMessageStore::savePendingAcknowledgements() {
    if (!userID_)
        return;
    if (acknowledged_.isEmpty())
        defaults_.remove(pendingAcknowledgementsKey(*userID_));
    else
        defaults_.set(pendingAcknowledgementsKey(*userID_),
                      detail_AccountMessageStore::sorted(acknowledged_));
}

void AccountMessageStore::setPending(std::optional<AccountMessage> message) {
    pending_ = std::move(message);
    Q_EMIT pendingChanged();
}

void AccountMessageStore::acknowledgeCurrent(const AccountMessage& message) {
    if (!pending_ || pending_->id != message.id)
        return;
    if (!token_)
        return;
    acknowledged_.insert(message.id);
    savePendingAcknowledgements();
    setPending(std::nullopt);
    postRefresh();
}

void AccountMessageStore::dismissAnnouncement(const QString& cardID) {
    if (!token_ || !userID_)
        return;
    dismissedAnnouncements_.insert(cardID);
    defaults_.set(dismissedAnnouncementsKey(*userID_),
                  detail_AccountMessageStore::sorted(dismissedAnnouncements_));
    Q_EMIT dismissedAnnouncementsChanged();
    acknowledged_.insert(QStringLiteral("announcement:") + cardID);
    savePendingAcknowledgements();
    postRefresh();
}

} // namespace zv
