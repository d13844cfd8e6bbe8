#include "rescue/RescueTranscribeService.h"

#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"
#include "rescue/RescueLog.h"
#include "rescue/RouterPost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <algorithm>
#include <cmath>

namespace zv {

namespace detail_RescueTranscribeService {

using Kind = RescueError::Kind;

// A JSON text of one string, written by Qt's encoder so that escaping is never ours.
void appendString(QByteArray& out, const QString& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    out.append(array.constData() + 1, array.size() - 2);
}

void appendStrings(QByteArray& out, const QStringList& values) {
    out.append(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

void appendBool(QByteArray& out, bool value) {
    out.append(value ? "true" : "false");
}

void appendKey(QByteArray& out, const char* key) {
    out.append(",\"").append(key).append("\":");
}

bool optionalOfType(const QJsonObject& object, QLatin1String key, QJsonValue::Type type) {
    const QJsonValue v = object.value(key);
    return v.isUndefined() || v.isNull() || v.type() == type;
}

// The expected records: "success" is required, the rest optional but typed.
std::optional<QJsonObject> readRecord(const QByteArray& body, const QString& action) {
    const auto parsed = json::parseObject(body);
    if (!parsed || !parsed->value(QLatin1String("success")).isBool())
        return std::nullopt;
    const QJsonObject& o = *parsed;
    if (action == QLatin1String("create") && !optionalOfType(o, QLatin1String("id"), QJsonValue::String))
        return std::nullopt;
    if (action == QLatin1String("result") &&
        !(optionalOfType(o, QLatin1String("status"), QJsonValue::String) &&
          optionalOfType(o, QLatin1String("text"), QJsonValue::String) &&
          optionalOfType(o, QLatin1String("message"), QJsonValue::String) &&
          optionalOfType(o, QLatin1String("layer1"), QJsonValue::Bool)))
        return std::nullopt;
    return o;
}

using Answer = std::expected<QJsonObject, RescueFailure>;

// Judges one answer of the router: 401, 5xx, a refusing envelope, then the expected record.
Answer judge(const RouterPostResult& result, const QString& action) {
    if (!result) {
        switch (result.error().kind) {
        case RouterPostError::Kind::Cancelled:
            return std::unexpected(RescueCancelled{});
        case RouterPostError::Kind::Unsendable:
            return std::unexpected(RescueError::transport());
        case RouterPostError::Kind::Transport:
            qCWarning(lcRescue).noquote()
                << QStringLiteral("Rescue-Transport (%1): %2").arg(action, result.error().description);
            return std::unexpected(RescueError::transport());
        }
    }
    const int status = result->status;
    if (status == 401)
        return std::unexpected(RescueError::of(Kind::Unauthorized));
    if (status >= 500 && status <= 599)
        return std::unexpected(RescueError::transport(status));
    if (const auto envelope = parseRescueEnvelope(result->body); envelope && !envelope->success) {
        if (!envelope->error)
            return std::unexpected(RescueError::server(QStringLiteral("http_%1").arg(status), status));
        if (*envelope->error == RescueTranscribeService::kLimitCode)
            return std::unexpected(RescueError::limit(
                *envelope->error, retryAfterSeconds(*envelope, Scheduler::current().wallNow())));
        return std::unexpected(RescueError::server(*envelope->error, status));
    }
    if (status >= 200 && status <= 299)
        if (auto record = readRecord(result->body, action))
            return *record;
    return std::unexpected(RescueError::transport(status >= 1 ? std::optional<int>(status) : std::nullopt));
}

void sendCancel(const std::shared_ptr<QNetworkAccessManager>& network, const QString& routerURL,
                const QString& jobID, const QString& token) {
    QJsonObject body{{QStringLiteral("id"), jobID}};
    RouterPost post{routerURL,
                    QStringLiteral("rescue"),
                    QStringLiteral("cancel"),
                    QJsonDocument(body).toJson(QJsonDocument::Compact),
                    token,
                    RescueTranscribeService::kShortRequestTimeout,
                    RescueTranscribeService::kResourceTimeout};
    // The network manager is held until the answer: the cancel outlives its caller.
    postToRouter(*network, post, [network](RouterPostResult result) {
        const Answer answer = judge(result, QStringLiteral("cancel"));
        if (!answer)
            qCInfo(lcRescue).noquote()
                << QStringLiteral("Rescue-Cancel fehlgeschlagen (Sweep räumt nach): %1")
                       .arg(describe(answer.error()));
    });
}

} // namespace detail_RescueTranscribeService

// The state of one transcribe or pollExistingJob call. Everything runs on the main thread, so
// the deadline and the poll loop see each other's decisions without a lock.
struct RescueTranscribeService::Call : std::enable_shared_from_this<Call> {
    std::shared_ptr<QNetworkAccessManager> network;
    Config config;
    RescueSettings settings;
    QString token;
    QString jobID;
    bool jobCreated = false;
    bool sawTransportError = false;
    bool keepJob = false;
    bool ended = false;
    Duration pollEnd{};
    Completion done;
    RouterPostHandle inFlight;
    Cancellable pause;
    Cancellable deadline;
    // The call owns itself until it ends; timers and answers hold it weakly.
    std::shared_ptr<Call> alive;

    void send(const QString& action, QByteArray body, Duration idle,
              std::function<void(detail_RescueTranscribeService::Answer)> next) {
        RouterPost post{config.routerURL, QStringLiteral("rescue"), action, std::move(body), token, idle,
                        kResourceTimeout};
        std::weak_ptr<Call> weak = weak_from_this();
        inFlight = postToRouter(*network, post, [weak, action, next = std::move(next)](RouterPostResult r) {
            auto self = weak.lock();
            if (!self || self->ended)
                return;
            self->inFlight = {};
            next(detail_RescueTranscribeService::judge(r, action));
        });
    }

    // Ends the call; a created job is cancelled on the server unless it is kept.
    void end(RescueOutcome outcome) {
        if (ended)
            return;
        ended = true;
        const std::shared_ptr<Call> hold = std::move(alive);
        pause.cancel();
        deadline.cancel();
        std::exchange(inFlight, {}).cancel();
        if (!outcome && jobCreated && !keepJob)
            detail_RescueTranscribeService::sendCancel(network, config.routerURL, jobID, token);
        auto callback = std::move(done);
        MainQueue::instance().post([callback, outcome = std::move(outcome)] { callback(outcome); });
    }
    void fail(RescueFailure failure) { end(std::unexpected(std::move(failure))); }

    void giveUpPolling() {
        keepJob = sawTransportError;
        fail(RescueError::of(keepJob ? RescueError::Kind::LineTimeout : RescueError::Kind::Timeout));
    }

    void startPolling() {
        pollEnd = Scheduler::current().uptime() + kPollWindow;
        requestResult();
    }

    void requestResult() {
        std::weak_ptr<Call> weak = weak_from_this();
        send(QStringLiteral("result"), resultBody(jobID, settings), kShortRequestTimeout,
             [weak](detail_RescueTranscribeService::Answer answer) {
                 if (auto self = weak.lock())
                     self->onResult(std::move(answer));
             });
    }

    void onResult(detail_RescueTranscribeService::Answer answer) {
        if (!answer) {
            const auto* error = std::get_if<RescueError>(&answer.error());
            if (!error || error->kind != RescueError::Kind::Transport)
                return fail(answer.error());
            sawTransportError = true;
        } else {
            const QString status = json::string(*answer, u"status").value_or(QString());
            if (status == QLatin1String("complete")) {
                const QString text = json::string(*answer, u"text").value_or(QString());
                if (text.trimmed().isEmpty())
                    return fail(RescueError::of(RescueError::Kind::NoText));
                return end(RescueTranscribeResult{text, json::boolean(*answer, u"layer1").value_or(false)});
            }
            if (status == QLatin1String("error"))
                return fail(RescueError::of(RescueError::Kind::Provider));
        }
        if (Scheduler::current().uptime() >= pollEnd)
            return giveUpPolling();
        std::weak_ptr<Call> weak = weak_from_this();
        pause = Scheduler::current().after(MainQueue::instance(), config.pollInterval, [weak] {
            if (auto self = weak.lock(); self && !self->ended)
                self->requestResult();
        });
    }

    void onDeadline() {
        if (ended)
            return;
        if (!jobCreated)
            return fail(RescueError::of(RescueError::Kind::UploadTimeout));
        giveUpPolling();
    }

    Handle handle() { return Handle(weak_from_this()); }
};

void RescueTranscribeService::Handle::cancel() const {
    if (auto call = call_.lock())
        call->fail(RescueCancelled{});
}

RescueTranscribeService::RescueTranscribeService(Config config)
    : config_(std::move(config)), network_(std::make_shared<QNetworkAccessManager>()) {}

RescueTranscribeService::~RescueTranscribeService() = default;

RescueTranscribeService* RescueTranscribeService::shared() {
    return SharedInstance<RescueTranscribeService>::get();
}

double RescueTranscribeService::uploadAllowanceSeconds(qint64 bytes) {
    return double(bytes) * 4.0 / 3.0 * 8.0 / 64000.0 + 60.0;
}

Duration RescueTranscribeService::createTimeoutFor(qint64 bytes) {
    const double u = std::clamp(uploadAllowanceSeconds(bytes), 180.0, 900.0);
    return fromSeconds(u);
}

Duration RescueTranscribeService::deadlineFor(qint64 bytes) const {
    const double u = uploadAllowanceSeconds(bytes);
    if (u <= 180.0)
        return config_.totalDeadline;
    return config_.totalDeadline + fromSeconds(std::min(u, 900.0) - 180.0 + 120.0);
}

QByteArray RescueTranscribeService::createBody(const QByteArray& audio, const RescueSettings& s) {
    using namespace detail_RescueTranscribeService;
    // The recording dominates the body: its Base64 goes straight into the output (it needs no
    // escaping) instead of through a JSON string value.
    const qsizetype encoded = (audio.size() + 2) / 3 * 4;
    QByteArray out;
    out.reserve(encoded + 512);
    out.append("{\"audio_b64\":\"");
    out.append(audio.toBase64());
    out.append('"');
    appendKey(out, "context");
    appendString(out, s.context);
    appendKey(out, "main_language");
    appendString(out, s.mainLanguage);
    appendKey(out, "additional_languages");
    appendStrings(out, s.additionalLanguages);
    appendKey(out, "multilingual");
    appendBool(out, s.multilingual);
    appendKey(out, "terms");
    appendStrings(out, s.terms);
    out.append('}');
    return out;
}

QByteArray RescueTranscribeService::resultBody(const QString& jobID, const RescueSettings& s) {
    using namespace detail_RescueTranscribeService;
    QByteArray out("{\"id\":");
    appendString(out, jobID);
    appendKey(out, "context");
    appendString(out, s.context);
    appendKey(out, "main_language");
    appendString(out, s.mainLanguage);
    appendKey(out, "additional_languages");
    appendStrings(out, s.additionalLanguages);
    appendKey(out, "punctuation_mode");
    appendString(out, s.punctuationMode);
    appendKey(out, "zodi_markers");
    appendBool(out, s.zodiMarkers);
    appendKey(out, "lowercase");
    appendBool(out, s.lowercase);
    appendKey(out, "remove_filler_words");
    appendBool(out, s.removeFillerWords);
    appendKey(out, "filler_words");
    appendStrings(out, s.fillerWords);
    appendKey(out, "word_replacements");
    QJsonArray replacements;
    for (const Replacement& r : s.wordReplacements)
        replacements.append(QJsonObject{{QStringLiteral("from"), r.from}, {QStringLiteral("to"), r.to}});
    out.append(QJsonDocument(replacements).toJson(QJsonDocument::Compact));
    appendKey(out, "disabled_commands");
    appendStrings(out, s.disabledCommands);
    out.append('}');
    return out;
}

RescueTranscribeService::Handle RescueTranscribeService::transcribe(QByteArray audio, RescueSettings settings,
                                                                    QString token, Completion done,
                                                                    JobCreated onJobCreated) {
    auto call = std::make_shared<Call>();
    call->network = network_;
    call->config = config_;
    call->settings = std::move(settings);
    call->token = std::move(token);
    call->done = std::move(done);
    call->alive = call;
    if (audio.size() > kMaxAudioBytes) {
        call->fail(RescueError::of(RescueError::Kind::TooLarge));
        return {};
    }
    std::weak_ptr<Call> weak = call;
    call->deadline = Scheduler::current().after(MainQueue::instance(), deadlineFor(audio.size()), [weak] {
        if (auto self = weak.lock())
            self->onDeadline();
    });
    const Duration createTimeout = createTimeoutFor(audio.size());
    call->send(QStringLiteral("create"), createBody(audio, call->settings), createTimeout,
               [weak, onJobCreated = std::move(onJobCreated)](detail_RescueTranscribeService::Answer answer) {
                   auto call = weak.lock();
                   if (!call)
                       return;
                   if (!answer)
                       return call->fail(answer.error());
                   const QString id = json::string(*answer, u"id").value_or(QString());
                   if (!json::boolean(*answer, u"success").value_or(false) || id.isEmpty())
                       return call->fail(RescueError::transport(200));
                   call->jobID = id;
                   call->jobCreated = true;
                   if (onJobCreated)
                       onJobCreated(id);
                   if (!call->ended)
                       call->startPolling();
               });
    return call->handle();
}

RescueTranscribeService::Handle RescueTranscribeService::pollExistingJob(QString jobID,
                                                                         RescueSettings settings,
                                                                         QString token, Completion done) {
    auto call = std::make_shared<Call>();
    call->network = network_;
    call->config = config_;
    call->settings = std::move(settings);
    call->token = std::move(token);
    call->jobID = std::move(jobID);
    call->jobCreated = true;
    call->done = std::move(done);
    call->alive = call;
    call->startPolling();
    return call->handle();
}

void RescueTranscribeService::cancelJob(const QString& jobID, const QString& token) {
    detail_RescueTranscribeService::sendCancel(network_, config_.routerURL, jobID, token);
}

} // namespace zv
