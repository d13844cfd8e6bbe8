#include "stores/AccountMessageStore.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "networking/AppCompatibilityGate.h"

#include <algorithm>

namespace zv {

struct AccountMessageStore::RefreshState {
    qint64 id = 0;
    std::vector<std::function<void()>> waiters;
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
    if (done)
        task->waiters.push_back(std::move(done));
    refreshTask_ = task;
    QPointer<AccountMessageStore> self(this);
    performRefresh(*token_, generation_, [self, task] {
        if (self && self->refreshID_ == task->id)
            self->refreshTask_.reset();
        for (auto& waiter : task->waiters)
            waiter();
    });
}

void AccountMessageStore::performRefresh(QString token, qint64 generation, std::function<void()> finish) {
    const QSet<QString> snapshot = acknowledged_;
    acknowledgeNext(std::move(token), generation, snapshot, detail_AccountMessageStore::sorted(snapshot),
                    std::move(finish));
}

void AccountMessageStore::acknowledgeNext(QString token, qint64 generation, QSet<QString> snapshot,
                                          QStringList keys, std::function<void()> finish) {
    if (keys.isEmpty())
        return fetchMessages(std::move(token), generation, std::move(snapshot), std::move(finish));
    const QString key = keys.takeFirst();
    QPointer<AccountMessageStore> self(this);
    routes_.acknowledgeMessage(
        key, token, [self, key, token, generation, snapshot, keys, finish](std::expected<void, APIError> r) {
            if (!self)
                return finish();
            if (!r) {
                self->handleError(r.error(), token, generation);
                return finish();
            }
            if (self->generation_ != generation)
                return finish();
            self->acknowledged_.remove(key);
            self->savePendingAcknowledgements();
            self->acknowledgeNext(token, generation, snapshot, keys, finish);
        });
}

void AccountMessageStore::fetchMessages(QString token, qint64 generation, QSet<QString> snapshot,
                                        std::function<void()> finish) {
    QPointer<AccountMessageStore> self(this);
    routes_.fetchMessages(
        token, [self, token, generation, snapshot, finish](APIResult<AccountMessagesResponse> r) {
            if (!self)
                return finish();
            AccountMessageStore& s = *self;
            if (!r) {
                s.handleError(r.error(), token, generation);
                return finish();
            }
            if (s.generation_ != generation)
                return finish();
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
                return s.performRefresh(token, generation, finish);
            finish();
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
