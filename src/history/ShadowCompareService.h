#pragma once
// The client side of the comparison service: a recording is uploaded, the service transcribes it
// a second time and the client asks for the result later. Every job request goes through post().
//
// Each request carries the session's bearer token, so it goes only to an https router or a plain
// http one on a loopback host. A request that makes no progress for 60 s, or takes longer than
// 180 s in all, is aborted by scheduler timers.

#include "base/Clock.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>
#include <variant>

class QNetworkAccessManager;

namespace zv {

class AppCompatibilityGate;

class ShadowCompareService {
public:
    static constexpr Duration kIdleTimeout = std::chrono::seconds(60);
    static constexpr Duration kTotalTimeout = std::chrono::seconds(180);

    struct ServerError {
        QString code;
        bool operator==(const ServerError&) const = default;
    };
    struct Timeout {
        bool operator==(const Timeout&) const = default;
    };
    struct Transport {
        bool operator==(const Transport&) const = default;
    };
    struct TooLarge {
        bool operator==(const TooLarge&) const = default;
    };
    struct Unauthorized {
        bool operator==(const Unauthorized&) const = default;
    };
    using ShadowError = std::variant<ServerError, Timeout, Transport, TooLarge, Unauthorized>;

    struct CreateBody {
        QString audioB64;
        QString context;
        QString mainLanguage;
        bool multilingual = false;
        QStringList terms;
        QJsonObject toJson() const;
    };
    struct CreateResponse {
        bool success = false;
        std::optional<QString> id;
        static std::optional<CreateResponse> fromJson(const QJsonObject& object);
    };
    struct ResultResponse {
        bool success = false;
        std::optional<QString> status;
        std::optional<QString> text;
        std::optional<QString> message;
        static std::optional<ResultResponse> fromJson(const QJsonObject& object);
    };
    struct CancelResponse {
        bool success = false;
        static std::optional<CancelResponse> fromJson(const QJsonObject& object);
    };
    static QJsonObject idBody(const QString& id) { return QJsonObject{{QStringLiteral("id"), id}}; }

    // `baseURL`: the service's router endpoint (".../api/v1/router.php").
    ShadowCompareService(QNetworkAccessManager& network, QString baseURL,
                         AppCompatibilityGate* gate = nullptr);

    // Sends one request; `done` gets the answer object (already checked to be an answer of a
    // successful exchange) or the failure. `decode` turns the object into the action's answer and
    // fails with nothing, which counts as a transport failure.
    template <class Answer>
    void post(const QString& action, const QJsonObject& body, const QString& token,
              std::function<void(std::expected<Answer, ShadowError>)> done) {
        postRaw(action, body, token,
                [done = std::move(done)](std::expected<QJsonObject, ShadowError> answer) {
                    if (!answer)
                        return done(std::unexpected(answer.error()));
                    auto decoded = Answer::fromJson(*answer);
                    if (!decoded)
                        return done(std::unexpected(ShadowError(Transport{})));
                    done(std::move(*decoded));
                });
    }

    const QString& baseURL() const { return baseURL_; }

private:
    void postRaw(const QString& action, const QJsonObject& body, const QString& token,
                 std::function<void(std::expected<QJsonObject, ShadowError>)> done);

    QNetworkAccessManager& network_;
    QString baseURL_;
    QPointer<QObject> gate_;
};

} // namespace zv
