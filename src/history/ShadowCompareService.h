#pragma once
// The client side of the comparison service: a recording is uploaded, the service transcribes it
// a second time and the client asks for the result later. Every job request goes through post().
//
// Each request carries the session's bearer token, so it goes only to an https router or a plain
// http one on a loopback host. A request that makes no progress for 60 s, or takes longer than
// 180 s in all, is aborted by scheduler timers.

#include "base/Clock.h"
#include "foundation/Cancellable.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkAccessManager;

namespace zv {

class AppCompatibilityGate;

class ShadowCompareService {
    // One job's polling: where it stands and whom it answers.
    struct Poll;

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
    // The caller stopped waiting (Job::cancel during a pause or a poll).
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };
    using ShadowError = std::variant<ServerError, Timeout, Transport, TooLarge, Unauthorized, Cancelled>;
    using JobResult = std::expected<QString, ShadowError>;

    static constexpr Duration kPollPause = std::chrono::seconds(2);
    static constexpr Duration kPollDeadline = std::chrono::seconds(120);
    // The largest recording a job uploads (5.5 MiB); a larger one fails before anything is sent.
    static constexpr qsizetype kMaxUploadBytes = 5'767'168;

    // What a comparison job is told about the dictation besides its audio.
    struct Request {
        QString context;
        QString mainLanguage;
        bool multilingual = false;
        QStringList terms;
    };

    // The caller's handle on a running job: cancel() ends a pause between polls at once with
    // Cancelled; a request in flight ends the job when it returns.
    class Job {
    public:
        void cancel();
        bool isCancelled() const { return cancelled_; }

    private:
        friend class ShadowCompareService;
        bool cancelled_ = false;
        Cancellable pause_;
        // The poll waiting out a pause; a cancel ends that pause at once.
        std::weak_ptr<Poll> pausing_;
    };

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

    // The whole comparison job: size check, create, polling, and a withdrawal of the job when
    // the wait failed (sent without waiting for it). `done` runs once on the main queue.
    std::shared_ptr<Job> transcribe(const QByteArray& audio, const Request& request, const QString& token,
                                    std::function<void(JobResult)> done);

private:
    // Polls one job every 2 s until it is final or 120 s (continuous clock, like the pauses)
    // have passed; failed requests are polled through.
    void awaitResult(const QString& id, const QString& token, std::function<void(JobResult)> done,
                     std::shared_ptr<Job> job);
    // Withdraws one job; never fails (the service's sweep removes what it misses).
    void cancel(const QString& id, const QString& token);
    // Pauses, then asks for the result, until the job is final, failed, cancelled or late.
    static void pollOnce(std::shared_ptr<Poll> poll);
    static void endPause(const std::shared_ptr<Poll>& poll, bool cancelled);
    void postRaw(const QString& action, const QJsonObject& body, const QString& token,
                 std::function<void(std::expected<QJsonObject, ShadowError>)> done);

    QNetworkAccessManager& network_;
    QString baseURL_;
    // Timers and answers that outlive the service find it gone through this.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    QPointer<QObject> gate_;
};

} // namespace zv
