#include "networking/APIClient.h"

#include "foundation/Scheduler.h"

#include <QJsonArray>

namespace zv {

CallHandle APIClient::fetchDictionary(const QString& token, Completion<DictionaryResponse> done) {
    return send<DictionaryResponse>(
        {.resource = QStringLiteral("dictionary"), .authToken = token},
        [](const QByteArray& body) { return decodeDictionaryResponse(body, Scheduler::current().wallNow()); },
        std::move(done));
}

CallHandle APIClient::saveDictionary(const DictionarySave& save, const QString& token,
                                     DictionarySaveCompletion done) {
    const bool learning = save.learningSchemaMode;
    return perform(
        {.resource = QStringLiteral("dictionary"),
         .method = QStringLiteral("PUT"),
         .body = jsonBody(dictionaryPutBody(save)),
         .authToken = token},
        [learning, done = std::move(done)](APIResult<RawResponse> answer) {
            if (!answer)
                return done(std::unexpected(answer.error()));
            if (answer->status == 401)
                return done(std::unexpected(APIError::unauthorized()));
            const auto reply = readDictionaryPutReply(answer->body);
            if (answer->status == 409 && reply && reply->error == QLatin1String("dictionary_stale")) {
                auto current = decodeDictionaryResponse(answer->body, Scheduler::current().wallNow());
                if (current)
                    return done(std::unexpected(DictionaryStaleError{*current}));
            }
            if (auto valid = validateEnvelope(answer->body, answer->status, false); !valid)
                return done(std::unexpected(valid.error()));
            const std::optional<QString> revision = reply ? reply->revision : std::nullopt;
            if (learning && !revision)
                return done(std::unexpected(APIError::decoding()));
            done(revision);
        });
}

CallHandle APIClient::submitDictionaryLearning(const QString& before, const QString& after,
                                               const QString& language,
                                               const QList<DictionaryLearningCandidate>& candidates,
                                               const QString& token,
                                               Completion<DictionaryLearningReply> done) {
    QJsonArray list;
    for (const auto& c : candidates)
        list.append(QJsonObject{
            {QStringLiteral("id"), c.id}, {QStringLiteral("from"), c.from}, {QStringLiteral("to"), c.to}});
    const QJsonObject body{{QStringLiteral("before"), before},
                           {QStringLiteral("after"), after},
                           {QStringLiteral("language"), language},
                           {QStringLiteral("candidates"), list}};
    return send<DictionaryLearningReply>({.resource = QStringLiteral("dictionary"),
                                          .action = QStringLiteral("learn"),
                                          .method = QStringLiteral("POST"),
                                          .body = jsonBody(body),
                                          .authToken = token,
                                          .timeout = std::chrono::seconds(20)},
                                         decodeDictionaryLearningReply, std::move(done));
}

} // namespace zv
