#pragma once
// The one client of the service's router endpoint. A call names a resource and an action as
// query items; the client adds the common headers and the bearer token, bounds the call with a
// scheduler time-out, shows every answer to the compatibility gate and hands body and status
// back. Judging the answer (envelope, status, typed decoding) happens in send/validateEnvelope.
//
// Completions run on the main thread. Every call may be aborted through the handle it returns.

#include "base/Clock.h"
#include "networking/APIError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zv {

class AppCompatibilityGate;

struct QueryItem {
    QString name;
    std::optional<QString> value;
};

// Produces the request body, or nothing when the value cannot be encoded.
using BodyEncoder = std::function<std::optional<QByteArray>()>;
BodyEncoder jsonBody(const QJsonObject& object);

struct Endpoint {
    QString resource;
    std::optional<QString> action;
    QString method = QStringLiteral("GET");
    QList<QueryItem> query;
    std::optional<BodyEncoder> body;
    std::optional<QString> authToken;
    std::optional<Duration> timeout; // absent: 60 s
};

struct RawResponse {
    QByteArray body;
    int status = 0; // 0 when the answer was not HTTP
};

struct Envelope {
    bool success = false;
    std::optional<QString> error;
};
// A top-level object with a Boolean "success" and an "error" that is a string, null or missing.
std::optional<Envelope> parseEnvelope(const QByteArray& body);

template <class T> using Decoder = std::function<std::expected<T, QString>(const QByteArray&)>;
template <class T> using Completion = std::function<void(APIResult<T>)>;

// Aborts the call it belongs to (the completion then reports `transport`); safe after the end.
using CallHandle = std::function<void()>;

class APIClient {
public:
    static constexpr Duration kDefaultTimeout = std::chrono::seconds(60);

    // `routerURL`: https (or http to a loopback host) with the path /api/v1/router.php.
    explicit APIClient(QString routerURL, AppCompatibilityGate* gate = nullptr);
    ~APIClient();

    // The process-wide client; its router URL is set by the application at start.
    static APIClient& shared();
    void setRouterURL(QString url) { baseURL_ = std::move(url); }
    const QString& routerURL() const { return baseURL_; }

    CallHandle perform(const Endpoint& endpoint, Completion<RawResponse> done);

    // Judges the answer; hands the body of a successful answer to `decode`.
    template <class T>
    CallHandle send(const Endpoint& endpoint, Decoder<T> decode, std::type_identity_t<Completion<T>> done) {
        const QString resource = endpoint.resource;
        return sendRaw(endpoint, [decode = std::move(decode), done = std::move(done),
                                  resource](APIResult<QByteArray> body) {
            if (!body)
                return done(std::unexpected(body.error()));
            auto value = decode(*body);
            if (!value) {
                logDecoding(resource, value.error());
                return done(std::unexpected(APIError::decoding()));
            }
            done(std::move(*value));
        });
    }

    // Success-flag routes: an envelope with success passes, whatever the status.
    static std::expected<void, APIError> validateEnvelope(const QByteArray& body, int status,
                                                          bool requireEnvelope);
    // 401 first (without reading the body), then validateEnvelope (envelope not required).
    static std::expected<void, APIError> judgeSuccessFlag(const APIResult<RawResponse>& answer);

    static void logDecoding(const QString& resource, const QString& reason);

private:
    CallHandle sendRaw(const Endpoint& endpoint, Completion<QByteArray> done);

    QString baseURL_;
    AppCompatibilityGate* gate_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

} // namespace zv
