#include "history/ShadowCompareService.h"

#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/ReplyTimeouts.h"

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

QString describe(const ShadowCompareService::ShadowError& error) {
    struct Visitor {
        QString operator()(const ShadowCompareService::ServerError& e) const {
            return QStringLiteral("server(%1)").arg(e.code);
        }
        QString operator()(const ShadowCompareService::Timeout&) const { return QStringLiteral("timeout"); }
        QString operator()(const ShadowCompareService::Transport&) const {
            return QStringLiteral("transport");
        }
        QString operator()(const ShadowCompareService::TooLarge&) const { return QStringLiteral("tooLarge"); }
        QString operator()(const ShadowCompareService::Unauthorized&) const {
            return QStringLiteral("unauthorized");
        }
        QString operator()(const ShadowCompareService::Cancelled&) const {
            return QStringLiteral("cancelled");
        }
    };
    return std::visit(Visitor{}, error);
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

void ShadowCompareService::Job::cancel() {
    if (cancelled_)
        return;
    cancelled_ = true;
    pause_.cancel();
    if (auto poll = std::exchange(pausing_, {}).lock())
        ShadowCompareService::endPause(poll, true);
}

std::shared_ptr<ShadowCompareService::Job>
ShadowCompareService::transcribe(const QByteArray& audio, const Request& request, const QString& token,
                                 std::function<void(JobResult)> done) {
    auto job = std::make_shared<Job>();
    const auto finish = [done](JobResult result) {
        MainQueue::instance().post([done, result = std::move(result)] { done(result); });
    };
    if (audio.size() > kMaxUploadBytes) {
        finish(std::unexpected(ShadowError(TooLarge{})));
        return job;
    }
    const CreateBody body{QString::fromLatin1(audio.toBase64()), request.context, request.mainLanguage,
                          request.multilingual, request.terms};
    post<CreateResponse>(QStringLiteral("create"), body.toJson(), token,
                         [this, life = std::weak_ptr(life_), token, job,
                          done](std::expected<CreateResponse, ShadowError> created) {
                             if (life.expired())
                                 return;
                             // A job cancelled while its create request ran ends like a failed request, and
                             // there is no job to withdraw.
                             if (!created || job->isCancelled())
                                 return done(
                                     std::unexpected(created ? ShadowError(Transport{}) : created.error()));
                             if (!created->success || !created->id || created->id->isEmpty())
                                 return done(std::unexpected(ShadowError(Transport{})));
                             const QString id = *created->id;
                             awaitResult(
                                 id, token,
                                 [this, life, id, token, done](JobResult result) {
                                     if (!result && !life.expired())
                                         cancel(id, token);
                                     done(std::move(result));
                                 },
                                 job);
                         });
    return job;
}

struct ShadowCompareService::Poll {
    ShadowCompareService* service = nullptr;
    std::weak_ptr<int> life; // the service's
    QString id;
    QString token;
    Duration deadline{0}; // continuous clock
    std::shared_ptr<Job> job;
    std::function<void(JobResult)> done;
    bool pausing = false;
};

void ShadowCompareService::awaitResult(const QString& id, const QString& token,
                                       std::function<void(JobResult)> done, std::shared_ptr<Job> job) {
    auto poll = std::make_shared<Poll>();
    poll->service = this;
    poll->life = life_;
    poll->id = id;
    poll->token = token;
    poll->deadline = Scheduler::current().clock().continuous() + kPollDeadline;
    poll->job = std::move(job);
    poll->done = std::move(done);
    pollOnce(std::move(poll));
}

void ShadowCompareService::pollOnce(std::shared_ptr<Poll> poll) {
    if (poll->job->isCancelled())
        return poll->done(std::unexpected(ShadowError(Cancelled{})));
    if (Scheduler::current().clock().continuous() >= poll->deadline)
        return poll->done(std::unexpected(ShadowError(Timeout{})));
    // The pause ends either by its timer or by the caller's cancel, whichever comes first.
    poll->pausing = true;
    poll->job->pausing_ = poll;
    poll->job->pause_ = Scheduler::current().after(
        MainQueue::instance(), kPollPause, [poll] { endPause(poll, false); }, TimeBase::Continuous);
}

void ShadowCompareService::endPause(const std::shared_ptr<Poll>& poll, bool cancelled) {
    if (!std::exchange(poll->pausing, false) || poll->life.expired())
        return;
    poll->job->pausing_.reset();
    if (cancelled)
        return poll->done(std::unexpected(ShadowError(Cancelled{})));
    poll->service->post<ResultResponse>(
        QStringLiteral("result"), idBody(poll->id), poll->token,
        [poll](std::expected<ResultResponse, ShadowError> answer) {
            if (poll->life.expired())
                return;
            if (poll->job->isCancelled())
                return poll->done(std::unexpected(ShadowError(Cancelled{})));
            if (!answer) {
                if (std::holds_alternative<Transport>(answer.error()))
                    return pollOnce(poll);
                return poll->done(std::unexpected(answer.error()));
            }
            const QString status = answer->status.value_or(QString());
            if (status == QLatin1String("complete"))
                return poll->done(answer->text.value_or(QString()));
            if (status == QLatin1String("error"))
                return poll->done(std::unexpected(
                    ShadowError(ServerError{answer->message.value_or(QStringLiteral("provider_error"))})));
            pollOnce(poll);
        });
}

void ShadowCompareService::cancel(const QString& id, const QString& token) {
    post<CancelResponse>(QStringLiteral("cancel"), idBody(id), token,
                         [](std::expected<CancelResponse, ShadowError> answer) {
                             if (!answer)
                                 qCInfo(lcShadowCompare).noquote()
                                     << QStringLiteral("Shadow-Cancel fehlgeschlagen (Sweep räumt nach): %1")
                                            .arg(detail_ShadowCompareService::describe(answer.error()));
                         });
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
    setBackstopTimeout(request, kTotalTimeout);

    const double sentAt = seconds(Scheduler::current().clock().uptime());
    QNetworkReply* reply = network_.post(request, json::compact(body));
    limitReply(reply, {.total = kTotalTimeout, .idle = kIdleTimeout});
    QPointer<QObject> gate = gate_;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, gate, action, sentAt, done] {
        reply->deleteLater();
        if (transferFailed(*reply)) {
            qCWarning(lcShadowCompare).noquote()
                << QStringLiteral("Shadow-Transport (%1): %2").arg(action, reply->errorString());
            return done(std::unexpected(ShadowError(Transport{})));
        }
        const int status = answeredStatus(*reply);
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
