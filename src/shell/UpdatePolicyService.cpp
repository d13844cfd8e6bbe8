#include "shell/UpdatePolicyService.h"

#include "diagnostics/TelemetryContext.h"
#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "networking/AppCompatibilityGate.h"
#include "platform/workspace/Workspace.h"
#include "stores/SessionStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace zv {

namespace detail_UpdatePolicyService {
Duration continuousNow() {
    return Scheduler::current().clock().continuous();
}

// The policy of a 200 answer, or nothing when the answer lets none through. The outer optional
// is empty when the body is unusable.
std::optional<std::optional<RequiredUpdatePolicy>> decodePayload(const QByteArray& body) {
    const auto parsed = json::parseObject(body);
    if (!parsed)
        return std::nullopt;
    const QJsonObject& o = *parsed;
    if (!o.value(u"success").isBool())
        return std::nullopt;
    if (!o.value(u"success").toBool())
        return std::nullopt;
    const QJsonValue policy = o.value(u"policy");
    if (policy.isUndefined() || policy.isNull())
        return std::optional<RequiredUpdatePolicy>();
    if (!policy.isObject())
        return std::nullopt;
    auto decoded = RequiredUpdatePolicy::fromJson(policy.toObject());
    if (!decoded)
        return std::nullopt;
    return std::optional(*decoded);
}
} // namespace detail_UpdatePolicyService

QString RunningInstallationFacts::installationID() const {
    return TelemetryEnvelope::current().installID;
}

QString RunningInstallationFacts::appVersion() const {
    return AppCompatibilityGate::currentAppVersion();
}

RequiredUpdateService::RequiredUpdateService(Config config, const PolicyRequestFacts& facts, QObject* parent)
    : QObject(parent), config_(std::move(config)), facts_(facts) {
    if (!config_.transport) {
        config_.transport = std::make_shared<QNetworkAccessManager>();
        config_.transport->setCookieJar(nullptr);
    }
}

RequiredUpdateService::~RequiredUpdateService() {
    pollTimer_.cancel();
    requestTimeout_.cancel();
    if (inFlight_) {
        // Its answer must not reach a service that is going away.
        QObject::disconnect(inFlight_, nullptr, this, nullptr);
        inFlight_->abort();
    }
}

void RequiredUpdateService::start(SessionStore& account) {
    if (started_)
        return;
    started_ = true;
    account_ = &account;
    connect(&account, &SessionStore::sessionChanged, this, [this] {
        // Only a change of the token counts: a profile update is the same session.
        if (lastToken_ && *lastToken_ == currentToken())
            return;
        sessionChanged();
    });
    sessionChanged();
    if (Workspace* workspace = config_.workspace.get()) {
        connect(workspace, &Workspace::willSleep, this, &RequiredUpdateService::willSleep);
        connect(workspace, &Workspace::didWake, this, &RequiredUpdateService::didWake);
    }
    pollLoop();
}

std::optional<QString> RequiredUpdateService::currentToken() const {
    if (account_ && account_->session())
        return account_->session()->token;
    return std::nullopt;
}

void RequiredUpdateService::handOn(std::optional<RequiredUpdatePolicy> policy) {
    Q_EMIT policyHandedOn(std::move(policy));
}

void RequiredUpdateService::sessionChanged() {
    lastToken_ = currentToken();
    ++generation_;
    handOn(std::nullopt);
    lastAttempt_.reset();
    QPointer<RequiredUpdateService> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->refresh();
    });
}

void RequiredUpdateService::willSleep() {
    sleeping_ = true;
    ++generation_;
    handOn(std::nullopt);
}

void RequiredUpdateService::didWake() {
    sleeping_ = false;
    ++generation_;
    handOn(std::nullopt);
    lastAttempt_.reset();
    QPointer<RequiredUpdateService> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->refresh();
    });
}

void RequiredUpdateService::refresh(After after) {
    const Duration now = detail_UpdatePolicyService::continuousNow();
    if (sleeping_ || fetching_ || (lastAttempt_ && now - *lastAttempt_ < kMinimumInterval)) {
        if (after == After::nextPoll)
            scheduleNextPoll();
        return;
    }
    fetching_ = true;
    lastAttempt_ = now;
    const std::optional<QString> token = currentToken();
    send(token.has_value(), generation_, token, after);
}

void RequiredUpdateService::send(bool withToken, int generation, std::optional<QString> token, After after) {
    QUrl url(config_.routerURL);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("r"), QStringLiteral("update_policy"));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt's limit is only a backstop; the scheduler's 15 s abort bounds the request.
    request.setTransferTimeout(60000);
    request.setRawHeader("X-Installation-ID", facts_.installationID().toUtf8());
    if (withToken && token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setRawHeader("X-App-Version", facts_.appVersion().toUtf8());

    QNetworkReply* reply = config_.transport->get(request);
    inFlight_ = reply;
    QPointer<QNetworkReply> guard(reply);
    requestTimeout_ = Scheduler::current().after(MainQueue::instance(), kResourceTimeout, [guard] {
        if (guard)
            guard->abort();
    });
    QPointer<RequiredUpdateService> self(this);
    connect(reply, &QNetworkReply::finished, this, [self, reply, withToken, generation, token, after] {
        reply->deleteLater();
        if (!self)
            return;
        self->requestTimeout_.cancel();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 0) {
            // Sending failed.
            if (self->generation_ == generation)
                self->handOn(std::nullopt);
            return self->finishAttempt(generation, after);
        }
        if (self->sleeping_ || self->generation_ != generation || self->currentToken() != token)
            return self->finishAttempt(generation, after);
        if (status == 401 && withToken)
            return self->send(false, generation, token, after);
        std::optional<RequiredUpdatePolicy> policy;
        if (status == 200) {
            const QByteArray body = reply->read(kMaxBody + 1);
            if (body.size() <= kMaxBody)
                if (auto decoded = detail_UpdatePolicyService::decodePayload(body))
                    policy = *decoded;
        }
        self->handOn(std::move(policy));
        self->finishAttempt(generation, after);
    });
}

void RequiredUpdateService::finishAttempt(int generation, After after) {
    fetching_ = false;
    if (generation_ != generation) {
        QPointer<RequiredUpdateService> self(this);
        MainQueue::instance().post([self] {
            if (self)
                self->refresh();
        });
    }
    if (after == After::nextPoll)
        scheduleNextPoll();
}

void RequiredUpdateService::pollLoop() {
    refresh(After::nextPoll);
}

void RequiredUpdateService::scheduleNextPoll() {
    QPointer<RequiredUpdateService> self(this);
    Duration wait = kMinimumInterval;
    if (!sleeping_ && lastAttempt_) {
        wait = kMinimumInterval - (detail_UpdatePolicyService::continuousNow() - *lastAttempt_);
        wait = std::max<Duration>(wait, std::chrono::seconds(1));
    }
    pollTimer_ = Scheduler::current().after(
        MainQueue::instance(), wait,
        [self] {
            if (self)
                self->pollLoop();
        },
        TimeBase::Continuous);
}

} // namespace zv
