#include "editing/EditOverrideService.h"

#include "editing/Log.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/StoredDate.h"
#include "foundation/UserDefaults.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/ReplyTimeouts.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zv {

EditOverrideService::EditOverrideService(UserDefaults& defaults, Config config)
    : defaults_(defaults), config_(std::move(config)), network_(std::make_unique<QNetworkAccessManager>()) {}

EditOverrideService::~EditOverrideService() {
    pollTimer_.cancel();
    // A fetch in flight ends without reaching this object.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    network_.reset();
}

void EditOverrideService::start() {
    if (started_)
        return;
    started_ = true;
    loadStoredRules();
    poll();
}

void EditOverrideService::loadStoredRules() {
    if (const auto stored = defaults_.dataValue(kCachedPayloadKey))
        if (auto rules = parseEditOverrides(*stored)) {
            rules_ = std::move(*rules);
            return;
        }
    QFile bundled(config_.bundledDocument);
    if (!config_.bundledDocument.isEmpty() && bundled.open(QIODevice::ReadOnly))
        if (auto rules = parseEditOverrides(bundled.readAll())) {
            rules_ = std::move(*rules);
            return;
        }
    qCWarning(lcEditOverride).noquote()
        << "edit-overrides.json fehlt/nicht parsebar → keine kuratierten Overrides";
    rules_.clear();
}

std::optional<EditOverrideRule> EditOverrideService::rule(const EditTarget& target) const {
    for (const EditOverrideRule& r : rules_)
        if (r.matches(target))
            return r;
    return std::nullopt;
}

bool EditOverrideService::isDue() const {
    const auto last = defaults_.timeValue(kLastSuccessKey);
    if (!last)
        return true;
    return Scheduler::current().wallNow() - *last >= kFetchInterval;
}

void EditOverrideService::handleDidBecomeActive() {
    if (!started_ || !isDue())
        return;
    QPointer<EditOverrideService> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->fetchIfDue();
    });
}

void EditOverrideService::poll() {
    if (fetchIfDue())
        pollAfterFetch_ = true;
    else
        schedulePoll();
}

void EditOverrideService::schedulePoll() {
    QPointer<EditOverrideService> self(this);
    pollTimer_ = Scheduler::current().after(
        MainQueue::instance(), kFetchInterval,
        [self] {
            if (self)
                self->poll();
        },
        TimeBase::Continuous);
}

bool EditOverrideService::fetchIfDue() {
    return isDue() && fetch();
}

bool EditOverrideService::fetch() {
    QUrl url(config_.host);
    if (fetching_ || config_.host.isEmpty() || !url.isValid())
        return false;
    fetching_ = true;
    url.setPath(kPath);
    QNetworkRequest request(url);
    request.setRawHeader("X-Platform", "macos");
    request.setRawHeader("X-App-Version", AppCompatibilityGate::currentAppVersion().toUtf8());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    setBackstopTimeout(request, kTimeout);
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    limitReply(reply, {.total = kTimeout});
    QPointer<EditOverrideService> self(this);
    QObject::connect(reply, &QNetworkReply::finished, this, [self, reply] {
        reply->deleteLater();
        if (!self)
            return;
        const int status = answeredStatus(*reply);
        const WallTime now = Scheduler::current().wallNow();
        if (status == 200) {
            const QByteArray body = reply->readAll();
            if (auto rules = parseEditOverrides(body)) {
                self->rules_ = std::move(*rules);
                self->defaults_.set(kCachedPayloadKey, body);
                self->defaults_.set(kLastSuccessKey, dateTimeFromWallTime(now));
            }
        } else if (status == 204) {
            self->rules_.clear();
            self->defaults_.set(kLastSuccessKey, dateTimeFromWallTime(now));
            self->defaults_.set(kCachedPayloadKey, QByteArray(R"({"overrides":[]})"));
        }
        self->fetching_ = false;
        if (std::exchange(self->pollAfterFetch_, false))
            self->schedulePoll();
    });
    return true;
}

} // namespace zv
