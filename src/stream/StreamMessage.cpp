#include "stream/StreamMessage.h"

#include "foundation/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zv {

namespace detail_StreamMessage {

// A decimal integer in a string: optional sign, digits only, within 64 bits.
std::optional<qint64> integerFromText(const QString& text) {
    qsizetype start = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (text.size() <= start)
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = (text[0] == u'+' ? text.mid(1) : text).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The whole array, or nothing when one element is not a token object of the right types.
std::optional<std::vector<StreamToken>> tokens(const QJsonObject& object) {
    const auto array = json::array(object, u"tokens");
    if (!array)
        return std::nullopt;
    std::vector<StreamToken> result;
    for (const QJsonValue& element : *array) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject token = element.toObject();
        StreamToken decoded;
        const auto check = [&](QStringView key, auto read, auto& field) {
            const QJsonValue value = token.value(key);
            if (value.isUndefined() || value.isNull())
                return true;
            field = read(token, key);
            return field.has_value();
        };
        if (!check(
                u"text", [](const QJsonObject& o, QStringView k) { return json::string(o, k); },
                decoded.text) ||
            !check(
                u"is_final", [](const QJsonObject& o, QStringView k) { return json::boolean(o, k); },
                decoded.isFinal) ||
            !check(
                u"translation_status", [](const QJsonObject& o, QStringView k) { return json::string(o, k); },
                decoded.translationStatus))
            return std::nullopt;
        result.push_back(std::move(decoded));
    }
    return result;
}

std::optional<std::vector<qint64>> integers(const QJsonObject& object, QStringView key) {
    const auto array = json::array(object, key);
    if (!array)
        return std::nullopt;
    std::vector<qint64> result;
    for (const QJsonValue& element : *array) {
        const auto value = json::integer(element);
        if (!value)
            return std::nullopt;
        result.push_back(*value);
    }
    return result;
}

} // namespace detail_StreamMessage

bool StreamToken::isMarker() const {
    if (!text)
        return false;
    qsizetype begin = 0;
    qsizetype end = text->size();
    while (begin < end && (text->at(begin) == u' ' || text->at(begin) == u'\t'))
        ++begin;
    while (end > begin && (text->at(end - 1) == u' ' || text->at(end - 1) == u'\t'))
        --end;
    const QStringView core = QStringView(*text).mid(begin, end - begin);
    return core == u"<fin>" || core == u"<end>";
}

std::optional<StreamMessage> StreamMessage::decode(const QByteArray& bytes) {
    const auto parsed = json::parseObject(bytes);
    if (!parsed)
        return std::nullopt;
    const QJsonObject& o = *parsed;
    StreamMessage m;
    m.tokens = detail_StreamMessage::tokens(o);
    m.finalText = json::string(o, u"final_text");
    m.finished = json::boolean(o, u"finished");
    m.errorCode = json::integer(o, u"error_code");
    if (!m.errorCode)
        if (const auto text = json::string(o, u"error_code"))
            m.errorCode = detail_StreamMessage::integerFromText(*text);
    m.errorType = json::string(o, u"error_type");
    m.errorMessage = json::string(o, u"error_message");
    m.ready = json::boolean(o, u"ready");
    m.clientReferenceId = json::string(o, u"client_reference_id");
    m.diag = json::boolean(o, u"diag");
    m.segIdx = json::integer(o, u"seg_idx");
    m.commandProbe = json::boolean(o, u"command_probe");
    m.cmdSeq = json::integer(o, u"cmd_seq");
    m.l1 = json::string(o, u"l1");
    m.raw = json::string(o, u"raw");
    m.epochModeActive = json::boolean(o, u"epoch_mode_active");
    m.epochProto = json::integer(o, u"epoch_proto");
    m.epochMode = json::boolean(o, u"epoch_mode");
    m.epoch = json::boolean(o, u"epoch");
    m.epochId = json::integer(o, u"epoch_id");
    m.cmdSeqs = detail_StreamMessage::integers(o, u"cmd_seqs");
    m.epochFallback = json::boolean(o, u"epoch_fallback");
    m.epochHeld = json::string(o, u"epoch_held");
    m.insertProvenance = json::string(o, u"insert_provenance");
    m.epochAbort = json::boolean(o, u"epoch_abort");
    m.reason = json::string(o, u"reason");
    m.multilingualDetected = json::boolean(o, u"multilingual_detected");
    m.type = json::string(o, u"type");
    m.audioMs = json::integer(o, u"audio_ms");
    m.finalize = json::boolean(o, u"finalize");
    return m;
}

StreamMessage StreamMessage::droppingText() const {
    StreamMessage copy = *this;
    if (copy.tokens) {
        std::vector<StreamToken> kept;
        for (const StreamToken& token : *copy.tokens)
            if (token.isMarker())
                kept.push_back(token);
        copy.tokens = std::move(kept);
    }
    for (auto* text : {&copy.finalText, &copy.l1, &copy.raw})
        if (*text)
            *text = QString();
    return copy;
}

} // namespace zv
