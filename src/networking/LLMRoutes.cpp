#include "networking/APIClient.h"

#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "text/DictationMarkers.h"

#include <QJsonArray>

namespace zv {

namespace detail_LLMRoutes {

constexpr Duration kAssistantTimeout = std::chrono::seconds(55);
constexpr Duration kAgentSpeechTimeout = std::chrono::seconds(12);

QJsonArray messagesJson(const QList<LLMMessage>& messages) {
    QJsonArray out;
    for (const auto& m : messages)
        out.append(QJsonObject{{QStringLiteral("role"), m.role}, {QStringLiteral("content"), m.content}});
    return out;
}

QJsonObject assistantBody(const QList<LLMMessage>& messages, const QString& promptID,
                          const std::optional<QString>& contextBlocks, const std::optional<QString>& context,
                          const std::optional<AssistantFieldContext>& field,
                          const std::optional<QString>& requestID) {
    QJsonObject body{{QStringLiteral("mode"), QStringLiteral("assistant")},
                     {QStringLiteral("messages"), messagesJson(messages)},
                     {QStringLiteral("prompt_id"), promptID}};
    json::setIfPresent(body, QStringLiteral("context_blocks"), contextBlocks);
    json::setIfPresent(body, QStringLiteral("context"), context);
    if (field)
        body.insert(QStringLiteral("field_context"), field->toJson());
    json::setIfPresent(body, QStringLiteral("request_id"), requestID);
    return body;
}

Endpoint llmEndpoint(const QJsonObject& body, const QString& token, Duration timeout) {
    return {.resource = QStringLiteral("llm"),
            .method = QStringLiteral("POST"),
            .body = jsonBody(body),
            .authToken = token,
            .timeout = timeout};
}

// The trimmed answer text; an empty answer is a fault of the answer.
Completion<LLMCleanupResponse> trimmedText(Completion<QString> done) {
    return [done = std::move(done)](APIResult<LLMCleanupResponse> r) {
        if (!r)
            return done(std::unexpected(r.error()));
        const QString text = r->text.trimmed();
        if (text.isEmpty())
            return done(std::unexpected(APIError::decoding()));
        done(text);
    };
}

} // namespace detail_LLMRoutes

CallHandle APIClient::askAssistant(const QString& question, const std::optional<QString>& contextBlocks,
                                   const std::optional<QString>& context,
                                   const std::optional<AssistantFieldContext>& fieldContext,
                                   const std::optional<QString>& requestID, const QString& token,
                                   Completion<AssistantResult> done) {
    using namespace detail_LLMRoutes;
    const auto body = assistantBody({{QStringLiteral("user"), question}}, QStringLiteral("assistant"),
                                    contextBlocks, context, fieldContext, requestID);
    return send<LLMCleanupResponse>(llmEndpoint(body, token, kAssistantTimeout), decodeLLMCleanupResponse,
                                    [done = std::move(done)](APIResult<LLMCleanupResponse> r) {
                                        if (!r)
                                            return done(std::unexpected(r.error()));
                                        AssistantResult result = AssistantResult::parse(r->text);
                                        result.checkHint = r->fachHint == QLatin1String("pruefen");
                                        done(result);
                                    });
}

CallHandle APIClient::continueConversation(const QList<LLMMessage>& messages,
                                           const std::optional<QString>& context,
                                           const std::optional<AssistantFieldContext>& fieldContext,
                                           const std::optional<QString>& requestID, const QString& token,
                                           Completion<QString> done) {
    using namespace detail_LLMRoutes;
    const auto body = assistantBody(messages, QStringLiteral("conversational"), std::nullopt, context,
                                    fieldContext, requestID);
    return send<LLMCleanupResponse>(llmEndpoint(body, token, kAssistantTimeout), decodeLLMCleanupResponse,
                                    trimmedText(std::move(done)));
}

CallHandle APIClient::agentSpeechText(const QString& message, bool longer, const QString& language,
                                      const QString& token, Completion<QString> done) {
    using namespace detail_LLMRoutes;
    const QString content =
        QStringLiteral("Stufe: ") + (longer ? QStringLiteral("MEHR") : QStringLiteral("KURZ")) +
        QStringLiteral("\nSprache: ") +
        (language == QLatin1String("en") ? QStringLiteral("Englisch") : QStringLiteral("Deutsch"));
    const auto body = assistantBody({{QStringLiteral("user"), content}}, QStringLiteral("agent_speech"),
                                    message, std::nullopt, std::nullopt, std::nullopt);
    return send<LLMCleanupResponse>(llmEndpoint(body, token, kAgentSpeechTimeout), decodeLLMCleanupResponse,
                                    trimmedText(std::move(done)));
}

CallHandle APIClient::sendCleanup(const QJsonObject& body, const QString& token,
                                  Completion<LLMCleanupResponse> done) {
    return send<LLMCleanupResponse>(
        detail_LLMRoutes::llmEndpoint(body, token, detail_LLMRoutes::kAssistantTimeout),
        decodeLLMCleanupResponse, std::move(done));
}

CallHandle APIClient::cleanupTranscript(const CleanupRequest& request, Completion<QString> done) {
    struct Race {
        bool finished = false;
        Cancellable deadline;
        CallHandle abort;
    };
    auto race = std::make_shared<Race>();
    std::shared_ptr<CleanupReport> record = cleanupTelemetry_ ? cleanupTelemetry_->begin() : nullptr;
    const QString dictated = DictationMarkers::replace(request.transcript);
    const auto seconds = cleanupDeadlineSeconds(request.transcript);
    const auto sdid = request.sourceDictationId;
    race->deadline =
        Scheduler::current().after(MainQueue::instance(), fromSeconds(seconds), [race, record, sdid, done] {
            if (race->finished)
                return;
            race->finished = true;
            if (record)
                record->ended(CleanupEvent::Deadline, sdid);
            race->abort.abort();
            done(std::unexpected(APIError::transport()));
        });
    race->abort = sendCleanup(cleanupBody(request), request.token,
                              [race, record, sdid, dictated, promptID = request.promptID,
                               done](APIResult<LLMCleanupResponse> answer) {
                                  if (race->finished)
                                      return; // the deadline has already answered the caller
                                  race->finished = true;
                                  race->deadline.cancel();
                                  if (!answer)
                                      return done(std::unexpected(answer.error()));
                                  if (record)
                                      record->ended(CleanupEvent::Responded, sdid);
                                  done(chooseCleanupResult(*answer, dictated, promptID));
                              });
    return race->abort;
}

} // namespace zv
