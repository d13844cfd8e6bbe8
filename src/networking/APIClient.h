#pragma once
// The one client of the service's router endpoint. A call names a resource and an action as
// query items; the client adds the common headers and the bearer token, bounds the call with a
// scheduler time-out, shows every answer to the compatibility gate and hands body and status
// back. Judging the answer (envelope, status, typed decoding) happens in send/validateEnvelope.
//
// Completions run on the main thread. Every call may be aborted through the handle it returns.

#include "base/Clock.h"
#include "networking/APIError.h"
#include "networking/AccountTypes.h"
#include "networking/DiagTraceTypes.h"
#include "networking/DictionaryTypes.h"
#include "networking/LLMTypes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

class AppCompatibilityGate;
class UserDefaults;

struct QueryItem {
    QString name;
    std::optional<QString> value;
};

// A request body, or nothing when the value could not be encoded (such a request never goes out).
struct RequestBody {
    std::optional<QByteArray> bytes;
};
// The compact JSON text of `object`.
RequestBody jsonBody(const QJsonObject& object);

struct Endpoint {
    QString resource;
    std::optional<QString> action;
    QString method = QStringLiteral("GET");
    QList<QueryItem> query;
    std::optional<RequestBody> body;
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

// Reads a successful answer's body: a pure function of the bytes.
template <class T> using Decoder = std::expected<T, QString> (*)(const QByteArray&);
template <class T> using Completion = std::function<void(APIResult<T>)>;

// Aborts the call it belongs to (the completion then reports `transport`); safe after the end,
// and nothing for a call that never went out.
class CallHandle {
public:
    CallHandle() = default;
    explicit CallHandle(QNetworkReply* reply);
    void abort() const;

private:
    QPointer<QObject> reply_;
};

class APIClient {
public:
    static constexpr Duration kDefaultTimeout = std::chrono::seconds(60);

    // `routerURL`: https (or http to a loopback host) with the path /api/v1/router.php. Every
    // answer is shown to `gate` (none: answers are judged without a compatibility gate).
    explicit APIClient(QString routerURL, AppCompatibilityGate* gate = nullptr);
    ~APIClient();

    // The client the application object installed (SharedInstance<APIClient>), or null.
    static APIClient* shared();
    // The router address under a service's base address ("https://host" → ".../api/v1/router.php").
    static QString routerURLFor(const QUrl& serviceBaseURL);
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

    // Sign-in and account.
    CallHandle handoff(const QString& code, const QString& verifier,
                       const std::optional<QString>& deviceLabel, Completion<AuthResponse> done);
    CallHandle logout(const QString& token, Completion<void> done);
    CallHandle fetchUsage(const QString& token, Completion<UsageResponse> done);
    // Unauthenticated usage GET whose only purpose is that its answer passes the compatibility gate.
    void probeUsage();
    CallHandle deleteAccount(const QString& token, Completion<void> done);
    CallHandle fetchMessages(const QString& token, Completion<AccountMessagesResponse> done);
    // "announcement:<card id>" acknowledges a card, any other id a message.
    CallHandle acknowledgeMessage(const QString& id, const QString& token, Completion<void> done);
    CallHandle sendFeedback(const QString& text, FeedbackContext context, const InstallationFacts& facts,
                            const QString& token, Completion<void> done);

    // Delivery traces of a dictation run with a diagnostics client reference; answer bodies are
    // not read.
    CallHandle uploadDiagTrace(const QString& clientReference, const QList<DiagTraceSegment>& segments,
                               const QString& token, Completion<void> done);
    // Language model.
    CallHandle askAssistant(const QString& question, const std::optional<QString>& contextBlocks,
                            const std::optional<QString>& context,
                            const std::optional<AssistantFieldContext>& fieldContext,
                            const std::optional<QString>& requestID, const QString& token,
                            Completion<AssistantResult> done);
    CallHandle continueConversation(const QList<LLMMessage>& messages, const std::optional<QString>& context,
                                    const std::optional<AssistantFieldContext>& fieldContext,
                                    const std::optional<QString>& requestID, const QString& token,
                                    Completion<QString> done);
    CallHandle agentSpeechText(const QString& message, bool longer, const QString& language,
                               const QString& token, Completion<QString> done);
    CallHandle sendCleanup(const QJsonObject& body, const QString& token,
                           Completion<LLMCleanupResponse> done);
    // Refines a finished transcript within its length-dependent deadline.
    CallHandle cleanupTranscript(const CleanupRequest& request, Completion<QString> done);
    // Where clean-ups report their outcome (none: not reported); it outlives its use here.
    void setCleanupTelemetry(CleanupTelemetry* telemetry) { cleanupTelemetry_ = telemetry; }

    // Dictionary.
    CallHandle fetchDictionary(const QString& token, Completion<DictionaryResponse> done);
    using DictionarySaveError = std::variant<APIError, DictionaryStaleError>;
    using DictionarySaveCompletion =
        std::function<void(std::expected<std::optional<QString>, DictionarySaveError>)>;
    CallHandle saveDictionary(const DictionarySave& save, const QString& token,
                              DictionarySaveCompletion done);
    CallHandle submitDictionaryLearning(const QString& before, const QString& after, const QString& language,
                                        const QList<DictionaryLearningCandidate>& candidates,
                                        const QString& token, Completion<DictionaryLearningReply> done);

    // How many calls have run their completion so far (failures included): lets a caller wait
    // until an answer it cannot otherwise see has been handled.
    int completedCalls() const { return *completedCalls_; }

private:
    CallHandle sendRaw(const Endpoint& endpoint, Completion<QByteArray> done);

    QString baseURL_;
    AppCompatibilityGate* gate_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::shared_ptr<int> completedCalls_ = std::make_shared<int>(0);
    CleanupTelemetry* cleanupTelemetry_ = nullptr;
};

} // namespace zv
