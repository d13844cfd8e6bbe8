#include "networking/APIClient.h"

#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"
#include "networking/ApiLog.h"
#include "networking/ApiTelemetry.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/ReplyTimeouts.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace zv {

namespace detail_APIClient {

// Plain http is allowed only to this machine, so a token never travels unencrypted.
bool isAllowedTransport(const QUrl& url) {
    if (url.scheme() == QLatin1String("https"))
        return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

QString errorClass(QNetworkReply::NetworkError error) {
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

} // namespace detail_APIClient

RequestBody jsonBody(const QJsonObject& object) {
    return {QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

CallHandle::CallHandle(QNetworkReply* reply) : reply_(reply) {}

void CallHandle::abort() const {
    if (auto* reply = qobject_cast<QNetworkReply*>(reply_.data()))
        reply->abort();
}

std::optional<Envelope> parseEnvelope(const QByteArray& body) {
    const auto parsed = json::parseObject(body);
    if (!parsed)
        return std::nullopt;
    const QJsonObject& object = *parsed;
    const QJsonValue success = object.value(QLatin1String("success"));
    if (!success.isBool())
        return std::nullopt;
    Envelope envelope{success.toBool(), std::nullopt};
    const QJsonValue code = object.value(QLatin1String("error"));
    if (code.isString())
        envelope.error = code.toString();
    else if (!code.isNull() && !code.isUndefined())
        return std::nullopt;
    return envelope;
}

APIClient::APIClient(QString routerURL, AppCompatibilityGate* gate)
    : baseURL_(std::move(routerURL)), gate_(gate), network_(std::make_unique<QNetworkAccessManager>()) {}

APIClient::~APIClient() = default;

APIClient* APIClient::shared() {
    return SharedInstance<APIClient>::get();
}

QString APIClient::routerURLFor(const QUrl& serviceBaseURL) {
    QUrl url = serviceBaseURL.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    url.setPath(url.path() + QStringLiteral("/api/v1/router.php"));
    return url.toString();
}

CallHandle APIClient::perform(const Endpoint& endpoint, Completion<RawResponse> done) {
    using namespace detail_APIClient;
    QUrl url(baseURL_, QUrl::StrictMode);
    // A value that cannot be encoded never goes out as a body-less request.
    if (!url.isValid() || !isAllowedTransport(url) || (endpoint.body && !endpoint.body->bytes)) {
        MainQueue::instance().post([done] { done(std::unexpected(APIError::transport())); });
        return CallHandle();
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("r"), endpoint.resource);
    if (endpoint.action)
        query.addQueryItem(QStringLiteral("action"), *endpoint.action);
    for (const QueryItem& item : endpoint.query)
        query.addQueryItem(item.name, item.value.value_or(QString()));
    url.setQuery(query);

    const Duration timeout = endpoint.timeout.value_or(kDefaultTimeout);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (endpoint.authToken)
        request.setRawHeader("Authorization", "Bearer " + endpoint.authToken->toUtf8());
    if (endpoint.method != QLatin1String("GET"))
        request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("X-App-Version", AppCompatibilityGate::currentAppVersion().toUtf8());
    setBackstopTimeout(request, timeout);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    const double sentAt = toSeconds(Scheduler::current().clock().uptime());
    QNetworkReply* reply = network_->sendCustomRequest(request, endpoint.method.toUtf8(),
                                                       endpoint.body ? *endpoint.body->bytes : QByteArray());
    limitReply(reply, {.total = timeout});
    AppCompatibilityGate* gate = gate_;
    const QString resource = endpoint.resource;
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, gate, resource, sentAt, done, completed = completedCalls_] {
            struct Count {
                std::shared_ptr<int> calls;
                ~Count() { ++*calls; }
            } count{completed};
            reply->deleteLater();
            const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!statusAttr.isValid() || transferFailed(*reply)) {
                qCWarning(lcAPI).noquote()
                    << QStringLiteral("Transport %1: %2").arg(resource, errorClass(reply->error()));
                return done(std::unexpected(APIError::transport()));
            }
            RawResponse response{reply->readAll(), statusAttr.toInt()};
            if (gate)
                gate->observe(resource, response.status, response.body, sentAt);
            done(std::move(response));
        });
    return CallHandle(reply);
}

CallHandle APIClient::sendRaw(const Endpoint& endpoint, Completion<QByteArray> done) {
    const bool carriedToken = endpoint.authToken.has_value();
    return perform(endpoint, [carriedToken, done = std::move(done)](APIResult<RawResponse> answer) {
        if (!answer)
            return done(std::unexpected(answer.error()));
        const int status = answer->status;
        if (status == 401 && carriedToken)
            return done(std::unexpected(APIError::unauthorized()));
        const auto envelope = parseEnvelope(answer->body);
        if (envelope && !envelope->success)
            return done(std::unexpected(
                APIError::server(envelope->error.value_or(QStringLiteral("unknown")), status)));
        if (status < 200 || status > 299) {
            if (envelope && envelope->error)
                return done(std::unexpected(APIError::server(*envelope->error, status)));
            return done(std::unexpected(APIError::http(status)));
        }
        done(std::move(answer->body));
    });
}

std::expected<void, APIError> APIClient::validateEnvelope(const QByteArray& body, int status,
                                                          bool requireEnvelope) {
    const auto envelope = parseEnvelope(body);
    if (!envelope) {
        if (status < 200 || status > 299)
            return std::unexpected(APIError::http(status));
        if (requireEnvelope)
            return std::unexpected(APIError::decoding());
        return {};
    }
    if (envelope->success)
        return {};
    return std::unexpected(APIError::server(envelope->error.value_or(QStringLiteral("unknown")), status));
}

std::expected<void, APIError> APIClient::judgeSuccessFlag(const APIResult<RawResponse>& answer) {
    if (!answer)
        return std::unexpected(answer.error());
    if (answer->status == 401)
        return std::unexpected(APIError::unauthorized());
    return validateEnvelope(answer->body, answer->status, false);
}

void APIClient::logDecoding(const QString& resource, const QString& reason) {
    qCWarning(lcAPI).noquote() << QStringLiteral("Decoding %1: %2").arg(resource, reason);
}

} // namespace zv
