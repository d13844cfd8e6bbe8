#include "rescue/ShadowFetchService.h"

#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"
#include "rescue/RouterPost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

namespace zv {

namespace detail_ShadowFetchService {

std::optional<std::optional<QString>> optionalString(const QJsonObject& o, QLatin1String key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::optional<QString>();
    if (!v.isString())
        return std::nullopt;
    return std::optional<QString>(v.toString());
}

} // namespace detail_ShadowFetchService

// One fetch: owns itself until it reports.
struct ShadowFetchService::Fetch : std::enable_shared_from_this<Fetch> {
    enum class Outcome { Entries, Retry, Refused };

    std::shared_ptr<QNetworkAccessManager> network;
    QString routerURL;
    QString corrID;
    QString token;
    // The continuous clock, like the pauses: a machine asleep past the deadline ends the fetch.
    Duration deadline{};
    std::function<void(ShadowFetchResult)> done;
    std::shared_ptr<Fetch> alive;

    void attempt(bool last) {
        RouterPost post{
            routerURL,
            QStringLiteral("shadow"),
            QStringLiteral("fetch"),
            QJsonDocument(QJsonObject{{QStringLiteral("corr_id"), corrID}}).toJson(QJsonDocument::Compact),
            token,
            kAttemptIdleTimeout,
            kAttemptTimeout};
        postToRouter(*network, post, [weak = weak_from_this(), last](RouterPostResult result) {
            if (auto self = weak.lock())
                self->onAnswer(result, last);
        });
    }

    void onAnswer(const RouterPostResult& result, bool last) {
        std::optional<QList<ShadowEntry>> entries;
        if (result && result->status == 401)
            return finish({std::nullopt, true});
        if (result && result->status >= 200 && result->status <= 299)
            entries = decodeAnswer(result->body);
        if (entries && !entries->isEmpty())
            return finish({std::move(entries), false});
        if (last)
            return finish({std::nullopt, false});
        Scheduler::current().after(
            MainQueue::instance(), kPause,
            [weak = weak_from_this()] {
                if (auto self = weak.lock())
                    self->attempt(Scheduler::current().clock().continuous() >= self->deadline);
            },
            TimeBase::Continuous);
    }

    void finish(ShadowFetchResult result) {
        const std::shared_ptr<Fetch> hold = std::move(alive);
        auto callback = std::move(done);
        MainQueue::instance().post([callback, result = std::move(result)] { callback(result); });
    }
};

ShadowFetchService::ShadowFetchService(Config config)
    : config_(std::move(config)), network_(std::make_shared<QNetworkAccessManager>()) {}

ShadowFetchService::~ShadowFetchService() = default;

ShadowFetchService* ShadowFetchService::shared() {
    return SharedInstance<ShadowFetchService>::get();
}

std::optional<QList<ShadowEntry>> ShadowFetchService::decodeAnswer(const QByteArray& body) {
    using detail_ShadowFetchService::optionalString;
    const auto parsed = json::parseObject(body);
    if (!parsed || !parsed->value(QLatin1String("success")).isBool())
        return std::nullopt;
    const QJsonValue results = parsed->value(QLatin1String("results"));
    QList<ShadowEntry> entries;
    if (results.isUndefined() || results.isNull())
        return entries;
    if (!results.isArray())
        return std::nullopt;
    for (const QJsonValue& value : results.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject o = value.toObject();
        const auto routeKey = optionalString(o, QLatin1String("route_key"));
        const auto provider = optionalString(o, QLatin1String("provider"));
        const auto model = optionalString(o, QLatin1String("model"));
        const auto text = optionalString(o, QLatin1String("text"));
        const auto liveProvider = optionalString(o, QLatin1String("live_provider"));
        const auto textPre = optionalString(o, QLatin1String("text_pre"));
        if (!routeKey || !provider || !model || !text || !liveProvider || !textPre)
            return std::nullopt;
        entries.append({*routeKey, *provider, *model, *text, *liveProvider, *textPre});
    }
    return entries;
}

void ShadowFetchService::fetch(QString corrID, QString token, std::function<void(ShadowFetchResult)> done) {
    auto fetch = std::make_shared<Fetch>();
    fetch->network = network_;
    fetch->routerURL = config_.routerURL;
    fetch->corrID = std::move(corrID);
    fetch->token = std::move(token);
    fetch->deadline = Scheduler::current().clock().continuous() + kDeadline;
    fetch->done = std::move(done);
    fetch->alive = fetch;
    fetch->attempt(false);
}

} // namespace zv
