#include "stores/AccountStore.h"

#include "foundation/MainQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"

#include <QCoreApplication>

namespace zv {

struct AccountStore::RefreshTask {
    qint64 id = 0;
    std::vector<std::function<void()>> waiters;
};

AccountStore::AccountStore(APIClient& client, UserDefaults& defaults)
    : client_(client), defaults_(defaults) {}

bool AccountStore::hasCompletedOnboarding() const {
    return defaults_.boolValue(QStringLiteral("hasCompletedOnboarding")).value_or(false);
}

AccountStore::~AccountStore() {
    for (auto token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
}

void AccountStore::attach(AccountSession& session) {
    if (session_)
        return;
    session_ = &session;
    auto& center = NotificationCenter::defaultCenter();
    observers_.push_back(
        center.addObserver(kAuthDidClear, this, [this](const QVariantMap&) { handleAuthCleared(); }));
    observers_.push_back(
        center.addObserver(kAuthDidEstablish, this, [this](const QVariantMap&) { handleAuthEstablished(); }));
    QPointer<AccountStore> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->refreshUsage();
    });
}

std::optional<Session> AccountStore::currentSession() const {
    return session_ ? session_->accountSession() : std::nullopt;
}

int AccountStore::deletionRequestsInFlight() const {
    return session_ ? session_->accountDeletionsInFlight() : 0;
}

bool AccountStore::completeDeletion(const AccountDeletionSignal::Value& signal,
                                    std::optional<qint64> userID) {
    return session_ && session_->completeAccountDeletion(signal, userID);
}

void AccountStore::sessionUnauthorized(const std::optional<QString>& token) {
    if (session_)
        session_->handleUnauthorized(token);
}

void AccountStore::handleDidBecomeActive() {
    if (currentSession() && hasCompletedOnboarding())
        refreshUsage();
}

void AccountStore::refreshUsage(std::function<void()> done) {
    if (usageTask_) {
        if (done)
            usageTask_->waiters.push_back(std::move(done));
        return;
    }
    auto task = std::make_shared<RefreshTask>();
    task->id = ++usageTaskID_;
    if (done)
        task->waiters.push_back(std::move(done));
    usageTask_ = task;
    loadUsage(task);
}

void AccountStore::refresh(std::function<void()> done) {
    setActionError(std::nullopt);
    refreshUsage(std::move(done));
}

void AccountStore::finishTask(const std::shared_ptr<RefreshTask>& task) {
    if (usageTaskID_ == task->id)
        usageTask_.reset();
    for (auto& waiter : task->waiters)
        waiter();
}

void AccountStore::loadUsage(std::shared_ptr<RefreshTask> task) {
    const std::optional<Session> session = currentSession();
    if (!session) {
        QPointer<AccountStore> self(this);
        MainQueue::instance().post([self, task] {
            if (self)
                self->finishTask(task);
        });
        return;
    }
    const QString token = session->token;
    const qint64 startGeneration = authGeneration_;
    const std::optional<qint64> accountID = session->profile.id;
    const qint64 startEdges = deletionRequestEdges_;
    const bool inFlight = deletionRequestsInFlight() > 0;
    const double startedAt = toSeconds(Scheduler::current().clock().uptime());
    const qint64 serial = ++usageRequestSerial_;
    usageRequestStartedAt_ = startedAt;
    setLoading(true);
    setUsageError(std::nullopt);

    QPointer<AccountStore> self(this);
    client_.fetchUsage(token, [self, task, token, startGeneration, accountID, startEdges, inFlight, startedAt,
                               serial](APIResult<UsageResponse> answer) {
        if (!self)
            return;
        AccountStore& s = *self;
        const bool current = s.authGeneration_ == startGeneration;
        bool published = false;
        if (answer && current) {
            s.setUsage(*answer);
            s.completeDeletion(
                AccountDeletionSignal::AccountReachable{inFlight || s.deletionRequestEdges_ != startEdges},
                accountID);
            if (s.session_)
                s.session_->updateProfile(answer->email, answer->displayName);
            published = true;
        } else if (!answer) {
            if (answer.error().isUnauthorized()) {
                s.sessionUnauthorized(token);
            } else if (current) {
                s.setUsageError(answer.error().errorDescription());
            }
        }
        if (s.authGeneration_ == startGeneration)
            s.setLoading(false);
        // A refresh superseded by a newer request leaves that request's start time and end alone.
        if (s.usageRequestSerial_ == serial) {
            s.usageRequestStartedAt_.reset();
            Q_EMIT s.usageRefreshEnded(startedAt, published);
        }
        s.finishTask(task);
    });
}

void AccountStore::handleAuthCleared() {
    ++authGeneration_;
    setLoading(false);
    setDeleting(false);
    setUsage(std::nullopt);
    setUsageError(std::nullopt);
    setActionError(std::nullopt);
    usageTask_.reset();
    ++usageTaskID_;
}

void AccountStore::handleAuthEstablished() {
    const std::optional<Session> session = currentSession();
    completeDeletion(AccountDeletionSignal::SessionChanged{true},
                     session ? std::optional(session->profile.id) : std::nullopt);
    QPointer<AccountStore> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->refreshUsage();
    });
}

void AccountStore::deleteAccount(std::function<void()> done) {
    auto finish = [done] {
        if (done)
            done();
    };
    const std::optional<Session> session = currentSession();
    if (isDeleting_ || !session)
        return finish();
    const QString token = session->token;
    const qint64 accountID = session->profile.id;
    const qint64 startGeneration = authGeneration_;
    setDeleting(true);
    setActionError(std::nullopt);
    const auto existing = readLocalDeletionMarker(defaults_);
    const bool earlierMarker = existing && existing->account == accountID;
    writeLocalDeletionMarker(defaults_, accountID);
    if (session_)
        session_->adjustAccountDeletionsInFlight(+1);
    deletionRequestEdges_ += 1;

    QPointer<AccountStore> self(this);
    client_.deleteAccount(token, [self, token, accountID, startGeneration, earlierMarker,
                                  finish](std::expected<void, APIError> result) {
        if (!self)
            return finish();
        AccountStore& s = *self;
        if (s.session_)
            s.session_->adjustAccountDeletionsInFlight(-1);
        s.deletionRequestEdges_ += 1;
        namespace S = AccountDeletionSignal;
        if (result) {
            s.completeDeletion(S::DeletionResponse{false}, accountID);
            if (s.authGeneration_ == startGeneration)
                s.setDeleting(false);
            return finish();
        }
        const APIError& error = result.error();
        if (error.isUnauthorized()) {
            if (earlierMarker) {
                const bool inFlight = s.deletionRequestsInFlight() > 0;
                if (!s.completeDeletion(S::Unauthorized{inFlight}, accountID))
                    s.sessionUnauthorized(token);
            } else {
                s.completeDeletion(S::DeletionResponse{true}, accountID);
                s.sessionUnauthorized(token);
            }
            if (s.authGeneration_ == startGeneration)
                s.setDeleting(false);
            return finish();
        }
        const bool refused = error.kind == APIError::Kind::Server ||
                             (error.kind == APIError::Kind::Http && error.status < 500);
        if (refused)
            s.completeDeletion(S::DeletionResponse{true}, accountID);
        if (s.authGeneration_ == startGeneration) {
            s.setActionError(error.errorDescription());
            s.setDeleting(false);
        }
        finish();
    });
}

void installCompatibilityRecheck(AppCompatibilityGate& gate, const AccountSession& session,
                                 AccountStore& account, APIClient& client) {
    QObject::connect(&gate, &AppCompatibilityGate::recheckDue, &account, [&session, &account, &client] {
        if (session.accountSession())
            account.refreshUsage();
        else
            client.probeUsage();
    });
}

void AccountStore::setUsage(std::optional<UsageResponse> usage) {
    usage_ = std::move(usage);
    Q_EMIT usageChanged();
}
void AccountStore::setUsageError(std::optional<QString> error) {
    if (usageError_ == error)
        return;
    usageError_ = std::move(error);
    Q_EMIT usageErrorChanged();
}
void AccountStore::setActionError(std::optional<QString> error) {
    if (actionError_ == error)
        return;
    actionError_ = std::move(error);
    Q_EMIT actionErrorChanged();
}
void AccountStore::setLoading(bool loading) {
    if (isLoadingUsage_ == loading)
        return;
    isLoadingUsage_ = loading;
    Q_EMIT isLoadingUsageChanged();
}
void AccountStore::setDeleting(bool deleting) {
    if (isDeleting_ == deleting)
        return;
    isDeleting_ = deleting;
    Q_EMIT isDeletingChanged();
}

} // namespace zv
