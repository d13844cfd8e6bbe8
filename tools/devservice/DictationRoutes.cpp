#include "devservice/DictationRoutes.h"

#include "devservice/DevService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace zv::dev {

namespace detail_DictationRoutes {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The transcript of a clean-up body: the user message, or its tagged transcript line when the
// surrounding text came along.
QString transcriptOf(const QByteArray& body) {
    const QJsonArray messages =
        QJsonDocument::fromJson(body).object().value(QStringLiteral("messages")).toArray();
    const QString content = messages.isEmpty()
                                ? QString()
                                : messages.last().toObject().value(QStringLiteral("content")).toString();
    static const QRegularExpression tagged(QStringLiteral("<TRANSCRIPT>(.*)</TRANSCRIPT>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    const auto match = tagged.match(content);
    return match.hasMatch() ? match.captured(1) : content;
}

// A sentence: first letter upper case, a full stop unless it already ends in a punctuation mark.
QString asSentence(QString text) {
    text = text.trimmed();
    if (text.isEmpty())
        return text;
    text[0] = text[0].toUpper();
    if (!QStringLiteral(".!?:…").contains(text.back()))
        text += QLatin1Char('.');
    return text;
}

// The language model's answer by prompt: the assistant rewrites a selection in place, writes at
// the cursor when it knows the field, and answers otherwise; a conversation answers its last
// question; everything else is a clean-up of the transcript.
QString languageModelAnswer(const QByteArray& body) {
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    const QString prompt = object.value(QStringLiteral("prompt_id")).toString();
    const QJsonArray messages = object.value(QStringLiteral("messages")).toArray();
    const QString last = messages.isEmpty()
                             ? QString()
                             : messages.last().toObject().value(QStringLiteral("content")).toString();
    if (prompt == QLatin1String("assistant")) {
        const QJsonValue selection = object.value(QStringLiteral("context_blocks"));
        if (selection.isString())
            return QStringLiteral("[[mode:replace]] ") + asSentence(selection.toString());
        if (object.value(QStringLiteral("field_context")).isObject())
            return QStringLiteral("[[mode:insert]] ") + asSentence(last);
        return QStringLiteral("[[mode:answer]] Antwort auf „%1“").arg(last.trimmed());
    }
    if (prompt == QLatin1String("conversational"))
        return QStringLiteral("Antwort auf „%1“ (%2 Nachrichten)").arg(last.trimmed()).arg(messages.size());
    return asSentence(transcriptOf(body));
}

} // namespace detail_DictationRoutes

void installDictationRoutes(DevService& service, const QString& text) {
    using namespace detail_DictationRoutes;
    service.setDefault(
        QStringLiteral("usage"), {},
        Response{.body = compact({{QStringLiteral("success"), true},
                                  {QStringLiteral("email"), QStringLiteral("entwicklung@zelvan.test")},
                                  {QStringLiteral("display_name"), QStringLiteral("Entwicklung")},
                                  {QStringLiteral("uplink_codec"), QStringLiteral("opus")},
                                  {QStringLiteral("plan"), QStringLiteral("dev")}})});
    // The account has no messages and has dismissed no announcement; both lists are always
    // part of the answer.
    service.setDefault(
        QStringLiteral("messages"), {},
        Response{.body = compact({{QStringLiteral("success"), true},
                                  {QStringLiteral("messages"), QJsonArray()},
                                  {QStringLiteral("dismissed_announcements"), QJsonArray()}})});
    service.setDefaultHandler(QStringLiteral("llm"), {}, [](const RecordedRequest& request) {
        return Response{.body = compact({{QStringLiteral("success"), true},
                                         {QStringLiteral("text"), languageModelAnswer(request.body)}})};
    });
    const QJsonArray tokens{
        QJsonObject{{QStringLiteral("text"), text},
                    {QStringLiteral("is_final"), true}},
        QJsonObject{{QStringLiteral("text"), QStringLiteral("<fin>")}, {QStringLiteral("is_final"), true}}};
    // The utterance also comes as the segment's final text, as the speech service commits it: live
    // output types committed segments, and a stream that only ever sent tokens would leave the
    // field empty there.
    service.onStreamText(
        QStringLiteral("\"finalize\""),
        {{WsMessage::text(QString::fromUtf8(
             compact({{QStringLiteral("tokens"), tokens},
                      {QStringLiteral("final_text"), text}})))},
         std::nullopt});
}

} // namespace zv::dev
