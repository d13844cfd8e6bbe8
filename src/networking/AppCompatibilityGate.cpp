#include "networking/AppCompatibilityGate.h"

#include "foundation/AppInfo.h"
#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"
#include "networking/ApiTelemetry.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zv {

CompatibilityBlockPolicy::Body CompatibilityBlockPolicy::parseBody(const QByteArray& body) {
    Body out;
    if (body.isEmpty())
        return out;
    const auto parsed = json::parseObject(body);
    if (!parsed)
        return out;
    const QJsonObject& object = *parsed;
    out.fromOwnAPI = object.value(QLatin1String("success")).isBool();
    const QJsonValue min = object.value(QLatin1String("min_version"));
    if (min.isString())
        out.minVersion = min.toString();
    return out;
}

bool CompatibilityBlockPolicy::ignoredForUnblock(const QString& resource) {
    static const QStringList ignored = {QStringLiteral("signup"), QStringLiteral("stream"),
                                        QStringLiteral("speech"), QStringLiteral("diag"),
                                        QStringLiteral("health"), QStringLiteral("update_policy")};
    return ignored.contains(resource);
}

CompatibilityBlockPolicy::Outcome CompatibilityBlockPolicy::apply(const Response& r) {
    if (r.status == 426) {
        const bool wasBlocked = isBlocked;
        isBlocked = true;
        requiredVersion = r.minVersion;
        lastBlockReceivedAt = std::max(lastBlockReceivedAt, r.receivedAt);
        return wasBlocked ? Outcome::StillBlocked : Outcome::NewlyBlocked;
    }
    if (isBlocked && r.status >= 200 && r.status <= 499 && r.fromOwnAPI && r.sentAt > lastBlockReceivedAt &&
        !ignoredForUnblock(r.resource)) {
        isBlocked = false;
        requiredVersion.reset();
        return Outcome::Unblocked;
    }
    return Outcome::Ignored;
}

AppCompatibilityGate::AppCompatibilityGate() = default;

AppCompatibilityGate::~AppCompatibilityGate() {
    recheckTimer_.cancel();
}

AppCompatibilityGate* AppCompatibilityGate::shared() {
    return SharedInstance<AppCompatibilityGate>::get();
}

QString AppCompatibilityGate::currentAppVersion() {
    const QString version = AppInfo::current().shortVersion;
    return version.isEmpty() ? QStringLiteral("0.0.0") : version;
}

void AppCompatibilityGate::observe(const QString& resource, int status, const QByteArray& body,
                                   double sentAt) {
    {
        std::lock_guard lock(mutex_);
        if (status != 426 && !policy_.isBlocked)
            return;
    }
    const auto parsed = CompatibilityBlockPolicy::parseBody(body);
    CompatibilityBlockPolicy::Response response{
        resource,          sentAt,           toSeconds(Scheduler::current().clock().uptime()), status,
        parsed.fromOwnAPI, parsed.minVersion};
    qint64 sequence = 0;
    bool blocked = false;
    std::optional<QString> required;
    CompatibilityBlockPolicy::Outcome outcome;
    {
        std::lock_guard lock(mutex_);
        outcome = policy_.apply(response);
        if (outcome == CompatibilityBlockPolicy::Outcome::Ignored)
            return;
        sequence = ++sequence_;
        blocked = policy_.isBlocked;
        required = policy_.requiredVersion;
    }
    if (outcome == CompatibilityBlockPolicy::Outcome::NewlyBlocked)
        Q_EMIT hardBlockReceived(currentAppVersion(), parsed.minVersion.value_or(QStringLiteral("unknown")));
    QPointer<AppCompatibilityGate> self(this);
    MainQueue::instance().post([self, sequence, blocked, required] {
        if (self)
            self->publish(sequence, blocked, required);
    });
}

void AppCompatibilityGate::publish(qint64 sequence, bool blocked, std::optional<QString> requiredVersion) {
    if (publishedSequence_ >= sequence)
        return;
    publishedSequence_ = sequence;
    requiredVersion_ = std::move(requiredVersion);
    Q_EMIT requiredVersionChanged();
    if (isBlocked_ != blocked) {
        isBlocked_ = blocked;
        Q_EMIT isBlockedChanged(blocked);
    }
    if (!blocked) {
        recheckTimer_.cancel();
        recheckRunning_ = false;
    } else if (!recheckRunning_) {
        recheckRunning_ = true;
        scheduleRecheck();
    }
}

void AppCompatibilityGate::scheduleRecheck() {
    QPointer<AppCompatibilityGate> self(this);
    recheckTimer_ = Scheduler::current().after(MainQueue::instance(), kRecheckInterval, [self] {
        if (!self || !self->recheckRunning_)
            return;
        if (self->isBlocked_)
            Q_EMIT self->recheckDue();
        if (self->recheckRunning_)
            self->scheduleRecheck();
    });
}

} // namespace zv
