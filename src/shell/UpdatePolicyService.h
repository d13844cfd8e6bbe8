#pragma once
// Keeps the update controller supplied with the service's required-update policy: fetched at most
// every 300 s while the computer is awake, at once after the signed-in account changes and after
// a wake. An account change, sleep, wake and every failed fetch hand on "none" at once, so the
// controller only ever holds a policy that the latest answer for the current account confirmed.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "services/RequiredUpdatePolicy.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace zv {

class SessionStore;
class Workspace;

// What a policy request tells the service about this installation.
class PolicyRequestFacts {
public:
    virtual ~PolicyRequestFacts() = default;
    virtual QString installationID() const = 0;
    virtual QString appVersion() const = 0;
};

// The running program's installation id and version.
class RunningInstallationFacts final : public PolicyRequestFacts {
public:
    QString installationID() const override;
    QString appVersion() const override;
};

class RequiredUpdateService : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kMinimumInterval = std::chrono::seconds(300);
    static constexpr Duration kResourceTimeout = std::chrono::seconds(15);
    static constexpr qint64 kMaxBody = 16384;

    struct Config {
        QString routerURL; // …/api/v1/router.php, https or http to this machine
        // Default: a session of its own without cache.
        std::shared_ptr<QNetworkAccessManager> transport;
        // The desktop whose sleep pauses the polls and whose wake starts a fetch at once; none:
        // the service is never told.
        std::shared_ptr<Workspace> workspace;
    };

    RequiredUpdateService(Config config, const PolicyRequestFacts& facts, QObject* parent = nullptr);
    ~RequiredUpdateService() override;

    // Starts once; later calls change nothing.
    void start(SessionStore& account);

    void willSleep();
    void didWake();

    bool isSleeping() const { return sleeping_; }
    bool isFetching() const { return fetching_; }

Q_SIGNALS:
    // The policy the latest answer confirmed, or none; the update controller takes it.
    void policyHandedOn(std::optional<RequiredUpdatePolicy> policy);

private:
    void sessionChanged();
    // What follows an attempt, sent or skipped: nothing, or the poll's next turn.
    enum class After { nothing, nextPoll };
    void refresh(After after = After::nothing);
    void send(bool withToken, int generation, std::optional<QString> token, After after);
    void finishAttempt(int generation, After after);
    void scheduleNextPoll();
    void handOn(std::optional<RequiredUpdatePolicy> policy);
    void pollLoop();
    std::optional<QString> currentToken() const;

    Config config_;
    const PolicyRequestFacts& facts_;
    QPointer<SessionStore> account_;
    bool started_ = false;
    bool sleeping_ = false;
    bool fetching_ = false;
    int generation_ = 0;
    // On the continuous clock, so that a changed wall clock neither stops nor floods the polls.
    std::optional<Duration> lastAttempt_;
    std::optional<std::optional<QString>> lastToken_; // the session token last seen
    Cancellable pollTimer_;
    Cancellable requestTimeout_;
    QPointer<QNetworkReply> inFlight_;
};

} // namespace zv
