#pragma once
// The app-wide block for an outdated app. The service answers any request of an outdated app with
// HTTP 426 and the minimum version; the gate turns that into `isBlocked` / `requiredVersion`. A
// block is lifted only by an ordinary own-API answer to a request sent after the last 426 arrived.
// While blocked, the application's recheck action runs every 300 s to produce such an answer.

#include "foundation/Cancellable.h"

#include <QObject>
#include <QString>

#include <functional>
#include <limits>
#include <mutex>
#include <optional>

namespace zv {

struct CompatibilityBlockPolicy {
    bool isBlocked = false;
    std::optional<QString> requiredVersion;
    double lastBlockReceivedAt = -std::numeric_limits<double>::infinity();

    struct Response {
        QString resource;
        double sentAt = 0;
        double receivedAt = 0;
        int status = 0;
        bool fromOwnAPI = false;
        std::optional<QString> minVersion;
    };
    enum class Outcome { Ignored, NewlyBlocked, StillBlocked, Unblocked };

    struct Body {
        bool fromOwnAPI = false;
        std::optional<QString> minVersion;
    };
    static Body parseBody(const QByteArray& body);
    static bool ignoredForUnblock(const QString& resource);
    Outcome apply(const Response& response);
};

class AppCompatibilityGate : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBlocked READ isBlocked NOTIFY isBlockedChanged)
    Q_PROPERTY(QString requiredVersion READ requiredVersionText NOTIFY requiredVersionChanged)
public:
    static constexpr std::chrono::seconds kRecheckInterval{300};

    AppCompatibilityGate();
    ~AppCompatibilityGate() override;

    // The gate the application object installed (SharedInstance<AppCompatibilityGate>), or null.
    static AppCompatibilityGate* shared();
    // The version every request sends as X-App-Version ("0.0.0" without one).
    static QString currentAppVersion();

    // Any thread. `sentAt`: uptime seconds taken just before the request went out.
    void observe(const QString& resource, int status, const QByteArray& body, double sentAt);

    bool isBlocked() const { return isBlocked_; }
    const std::optional<QString>& requiredVersion() const { return requiredVersion_; }
    QString requiredVersionText() const { return requiredVersion_.value_or(QString()); }

    bool isRechecking() const { return recheckRunning_; }

Q_SIGNALS:
    // A newly received block (own version, required version or "unknown"), for telemetry. Emitted
    // on the thread that observed the answer: connect with Qt::DirectConnection.
    void hardBlockReceived(const QString& own, const QString& min);
    void isBlockedChanged(bool blocked);
    void requiredVersionChanged();
    // Every recheck interval while blocked (main thread): time to ask the service again.
    void recheckDue();

private:
    void publish(qint64 sequence, bool blocked, std::optional<QString> requiredVersion);
    void scheduleRecheck();

    std::mutex mutex_;
    CompatibilityBlockPolicy policy_;
    qint64 sequence_ = 0;

    // Main thread only.
    bool isBlocked_ = false;
    std::optional<QString> requiredVersion_;
    qint64 publishedSequence_ = 0;
    bool recheckRunning_ = false;
    Cancellable recheckTimer_;
};

} // namespace zv
