#pragma once
// What the app knows about the signed-in account from the service: the usage answer (e-mail,
// display name, speech-uplink codec), the state of its refresh, and the account deletion.
// Overlapping refreshes share one request; answers of an earlier sign-in are never published.
// Main thread only.

#include "models/Session.h"
#include "networking/AccountTypes.h"
#include "stores/AccountSession.h"
#include "stores/AuthEvents.h"
#include "stores/LocalDeletionMarker.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class APIClient;
class UserDefaults;

class AccountStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString usageError READ usageErrorText NOTIFY usageErrorChanged)
    Q_PROPERTY(QString actionError READ actionErrorText NOTIFY actionErrorChanged)
    Q_PROPERTY(bool isLoadingUsage READ isLoadingUsage NOTIFY isLoadingUsageChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged)
    Q_PROPERTY(bool usesOpusUplink READ usesOpusUplink NOTIFY usageChanged)
public:
    AccountStore(APIClient& client, UserDefaults& defaults);
    ~AccountStore() override;

    // Starts following sign-ins and sign-outs of `session` (which outlives the store) and refreshes
    // the usage once. A second call does nothing; before the first, nobody counts as signed in.
    void attach(AccountSession& session);
    // Joins a running refresh; `done` runs when the refresh it started or joined has finished.
    void refreshUsage(std::function<void()> done = {});
    void refresh(std::function<void()> done = {});
    void deleteAccount(std::function<void()> done = {});
    // The account sheet closed: its error goes with it.
    void clearActionError() { setActionError(std::nullopt); }
    // The application became active.
    void handleDidBecomeActive();

    const std::optional<UsageResponse>& usage() const { return usage_; }
    QString usageErrorText() const { return usageError_.value_or(QString()); }
    QString actionErrorText() const { return actionError_.value_or(QString()); }
    bool isLoadingUsage() const { return isLoadingUsage_; }
    bool isDeleting() const { return isDeleting_; }
    bool usesOpusUplink() const { return usage_ && usage_->uplinkCodec == QLatin1String("opus"); }
    // Uptime seconds at which the running usage request started.
    const std::optional<double>& usageRequestStartedAt() const { return usageRequestStartedAt_; }
    // Reads "hasCompletedOnboarding".
    bool hasCompletedOnboarding() const;

Q_SIGNALS:
    void usageChanged();
    void usageErrorChanged();
    void actionErrorChanged();
    void isLoadingUsageChanged();
    void isDeletingChanged();
    // The newest usage request ended (startedAt: its start in uptime seconds).
    void usageRefreshEnded(double startedAt, bool succeeded);

private:
    struct RefreshTask;
    void loadUsage(std::shared_ptr<RefreshTask> task);
    void finishTask(const std::shared_ptr<RefreshTask>& task);
    void handleAuthCleared();
    void handleAuthEstablished();
    void setUsage(std::optional<UsageResponse> usage);
    void setUsageError(std::optional<QString> error);
    void setActionError(std::optional<QString> error);
    void setLoading(bool loading);
    void setDeleting(bool deleting);
    std::optional<Session> currentSession() const;
    int deletionRequestsInFlight() const;
    bool completeDeletion(const AccountDeletionSignal::Value& signal, std::optional<qint64> userID);
    void sessionUnauthorized(const std::optional<QString>& token);

    APIClient& client_;
    UserDefaults& defaults_;
    AccountSession* session_ = nullptr;
    std::optional<UsageResponse> usage_;
    std::optional<QString> usageError_;
    std::optional<QString> actionError_;
    bool isLoadingUsage_ = false;
    bool isDeleting_ = false;
    qint64 authGeneration_ = 0;
    qint64 deletionRequestEdges_ = 0;
    std::shared_ptr<RefreshTask> usageTask_;
    qint64 usageTaskID_ = 0;
    qint64 usageRequestSerial_ = 0;
    std::optional<double> usageRequestStartedAt_;
    std::vector<quint64> observers_;
};

class AppCompatibilityGate;
// While the app is blocked, the gate's recheck refreshes the usage when someone is signed in and
// otherwise sends the unauthenticated usage probe; either answer can lift the block.
// `session` outlives `account`.
void installCompatibilityRecheck(AppCompatibilityGate& gate, const AccountSession& session,
                                 AccountStore& account, APIClient& client);

} // namespace zv
