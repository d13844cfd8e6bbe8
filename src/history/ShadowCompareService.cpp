#include "history/ShadowCompareService.h"

#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "networking/AppCompatibilityGate.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include <memory>

namespace zv {

Q_LOGGING_CATEGORY(lcShadowCompare, "at.qelto.zelvan.zodi.ShadowCompare")

namespace detail_ShadowCompareService {

// The bearer token goes only over https, or plain http to this machine.
bool carriesTokenSafely(const QUrl& url) {
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

double seconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace detail_ShadowCompareService

QJsonObject ShadowCompareService::CreateBody::toJson() const {
    return QJsonObject{{QStringLiteral("audio_b64"), audioB64},
                       {QStringLiteral("context"), context},
                       {QStringLiteral("main_language"), mainLanguage},
                       {QStringLiteral("multilingual"), multilingual},
                       {QStringLiteral("terms"), QJsonArray::fromStringList(terms)}};
}

std::optional<ShadowCompareService::CreateResponse>
ShadowCompareService::CreateResponse::fromJson(const QJsonObject& o) {
    const auto success = json::boolean(o, u"success");
    if (!success)
        return std::nullopt;
    return CreateResponse{*success, json::string(o, u"id")};
}

std::optional<ShadowCompareService::ResultResponse>
ShadowCompareService::ResultResponse::fromJson(const QJsonObject& o) {
    const auto success = json::boolean(o, u"success");
    if (!success)
        return std::nullopt;
    return ResultResponse{*success, json::string(o, u"status"), json::string(o, u"text"),
                          json::string(o, u"message")};
}

std::optional<ShadowCompareService::CancelResponse>
ShadowCompareService::CancelResponse::fromJson(const QJsonObject& o) {
    const auto success = json::boolean(o, u"success");
    if (!success)
        return std::nullopt;
    return CancelResponse{*success};
}

ShadowCompareService::ShadowCompareService(QNetworkAccessManager& network, QString baseURL,
                                           AppCompatibilityGate* gate)
    : network_(network), baseURL_(std::move(baseURL)), gate_(gate) {}

void ShadowCompareService::postRaw(const QString& action, const QJsonObject& body, const QString& token,
                                   std::function<void(std::expected<QJsonObject, ShadowError>)> done) {
    using namespace detail_ShadowCompareService;
    QUrl url(baseURL_, QUrl::StrictMode);
    if (!url.isValid() || !carriesTokenSafely(url)) {
        MainQueue::instance().post([done] { done(std::unexpected(ShadowError(Transport{}))); });
        return;
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("r"), QStringLiteral("shadow"));
    query.addQueryItem(QStringLiteral("action"), action);
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("X-App-Version", AppCompatibilityGate::currentAppVersion().toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt's own limit is only a backstop; the scheduler timers below are the real time-outs.
    request.setTransferTimeout(
        int(std::chrono::duration_cast<std::chrono::milliseconds>(kTotalTimeout * 2).count()));

    const double sentAt = seconds(Scheduler::current().clock().uptime());
    QNetworkReply* reply = network_.post(request, json::compact(body));
    QPointer<QNetworkReply> guard(reply);
    const auto abort = [guard] {
        if (guard)
            guard->abort();
    };
    auto total = std::make_shared<Cancellable>(
        Scheduler::current().after(MainQueue::instance(), kTotalTimeout, abort));
    auto idle =
        std::make_shared<Cancellable>(Scheduler::current().after(MainQueue::instance(), kIdleTimeout, abort));
    const auto progressed = [idle, abort] {
        idle->cancel();
        *idle = Scheduler::current().after(MainQueue::instance(), kIdleTimeout, abort);
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progressed);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progressed);
    QPointer<QObject> gate = gate_;
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, total, idle, gate, action, sentAt, done] {
            total->cancel();
            idle->cancel();
            reply->deleteLater();
            const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const auto error = reply->error();
            if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
                qCWarning(lcShadowCompare).noquote()
                    << QStringLiteral("Shadow-Transport (%1): %2").arg(action, reply->errorString());
                return done(std::unexpected(ShadowError(Transport{})));
            }
            const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
            const QByteArray data = reply->readAll();
            if (auto* g = qobject_cast<AppCompatibilityGate*>(gate.data()))
                g->observe(QStringLiteral("shadow"), status, data, sentAt);
            if (status == 401)
                return done(std::unexpected(ShadowError(Unauthorized{})));
            const auto object = json::parseObject(data);
            if (object) {
                const auto success = json::boolean(*object, u"success");
                if (success && !*success) {
                    const auto code = json::string(*object, u"error");
                    return done(std::unexpected(
                        ShadowError(ServerError{code.value_or(QStringLiteral("http_%1").arg(status))})));
                }
            }
            if (status >= 200 && status <= 299 && object)
                return done(*object);
            done(std::unexpected(ShadowError(Transport{})));
        });
}

} // namespace zv
