#include "bridge/WebFieldWriter.h"

#include "base/Uuid.h"
#include "bridge/BrowserFrames.h"
#include "bridge/JsonObjectReading.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Json.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QJsonDocument>

#include <limits>
#include <mutex>

namespace zv {

namespace detail_WebFieldWriter {

constexpr qsizetype kExpectBeforeUnits = 64;
constexpr qsizetype kContextUnits = 200;
constexpr qint64 kRequestLifetimeMs = 1500;

// The longest text a peer instance of at most 64 bytes serialises to: 64 control characters,
// each written as a six-character escape. A prefix measured with it fits whatever instance the
// bridge adds.
QString worstCaseInstance() {
    return QString(64, QChar(0x0001));
}

QString uuidString() {
    return QString::fromStdString(makeUuidText());
}

qint64 wallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               Scheduler::current().wallNow().time_since_epoch())
        .count();
}

QJsonObject writeFields(const QString& text, const WebContext& context) {
    QString before = context.before.right(kExpectBeforeUnits);
    if (!before.isEmpty() && before.front().isLowSurrogate())
        before.remove(0, 1);
    return QJsonObject{
        {QStringLiteral("writeID"), uuidString()},
        {QStringLiteral("text"), text},
        {QStringLiteral("expect"),
         QJsonObject{{QStringLiteral("before"), before},
                     {QStringLiteral("selectionLength"), qint64(context.selectionLength)}}},
    };
}

const char* const kNotSentReasons[] = {"expired", "rejected", "unreachable", "busy", "context_changed"};
const char* const kInvalidReasons[] = {"generation",  "page_url", "page_title",     "frame_url",
                                       "removed",     "pagehide", "document",       "tab_closed",
                                       "discarded",   "route",    "expired",        "rejected",
                                       "unreachable", "busy",     "context_changed"};

template <std::size_t N> bool isOneOf(const QString& s, const char* const (&list)[N]) {
    for (const char* e : list)
        if (s == QLatin1String(e))
            return true;
    return false;
}

struct Logged {
    QString result;
    QString reason;
};

Logged logged(const WebWriteResult& r) {
    return std::visit(
        [](const auto& v) -> Logged {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, WebWriteResult::Confirmed>)
                return {QStringLiteral("accepted"), QStringLiteral("none")};
            else if constexpr (std::is_same_v<T, WebWriteResult::NotSent>)
                return {QStringLiteral("not_sent"), v.reason};
            else if constexpr (std::is_same_v<T, WebWriteResult::Invalid>)
                return {QStringLiteral("invalid"), v.reason};
            else
                return {QStringLiteral("unclear"), QStringLiteral("unconfirmed")};
        },
        r.value);
}

WebWriteResult fromFailure(BrowserBridgeFailure f) {
    switch (f) {
    case BrowserBridgeFailure::connectionLost:
    case BrowserBridgeFailure::timedOut:
        return {WebWriteResult::Unclear{}};
    case BrowserBridgeFailure::invalidRequest:
        return {WebWriteResult::NotSent{QStringLiteral("rejected")}};
    case BrowserBridgeFailure::busy:
        return {WebWriteResult::NotSent{QStringLiteral("busy")}};
    case BrowserBridgeFailure::expiredBeforeSend:
        return {WebWriteResult::NotSent{QStringLiteral("expired")}};
    case BrowserBridgeFailure::notReady:
    case BrowserBridgeFailure::unsupportedProtocol:
    case BrowserBridgeFailure::connectionLostBeforeSend:
        break;
    }
    return {WebWriteResult::NotSent{QStringLiteral("unreachable")}};
}

void logWrite(const WebWriteResult& result, Duration started, bool safari) {
    const Logged l = logged(result);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Scheduler::current().uptime() - started);
    ZVDiag::shared().log(
        DiagCategory::insert, QStringLiteral("web_write"),
        {{QStringLiteral("result"), l.result},
         {QStringLiteral("reason"), l.reason},
         {QStringLiteral("ms"), QString::number(ms.count())},
         {QStringLiteral("browser"), safari ? QStringLiteral("safari") : QStringLiteral("chrome")}});
}

// Unicode White_Space, by code point.
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

} // namespace detail_WebFieldWriter

WebFieldWriter::WebFieldWriter(WebFieldTarget target, std::shared_ptr<BrowserRequests> requests)
    : target_(std::move(target)), requests_(std::move(requests)) {}

QJsonObject WebFieldWriter::addressFields(const WebFieldTarget& t) {
    return QJsonObject{{QStringLiteral("token"), t.token},
                       {QStringLiteral("tabId"), qint64(t.tabID)},
                       {QStringLiteral("frameId"), qint64(t.frameID)},
                       {QStringLiteral("documentId"), t.documentID}};
}

std::optional<QByteArray> WebFieldWriter::encodeRequest(const QString& kind, const WebFieldTarget& target,
                                                        const QJsonObject& fields) {
    const qint64 sentAt = detail_WebFieldWriter::wallMs();
    QJsonObject request = addressFields(target);
    request.insert(QStringLiteral("type"), kind);
    request.insert(QStringLiteral("sentAt"), sentAt);
    request.insert(QStringLiteral("deadline"), sentAt + detail_WebFieldWriter::kRequestLifetimeMs);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        request.insert(it.key(), it.value());
    const auto encoded = BrowserFrames::encodeObject(request);
    if (!encoded)
        return std::nullopt;
    return *encoded;
}

std::optional<QByteArray> WebFieldWriter::writeRequest(const QString& text, const WebContext& context) const {
    const auto encoded =
        encodeRequest(QStringLiteral("write"), target_, detail_WebFieldWriter::writeFields(text, context));
    if (!encoded)
        return std::nullopt;
    // Room for what the bridge adds before it frames the request.
    QJsonObject largest = json::parseObject(*encoded).value_or(QJsonObject());
    largest.insert(QStringLiteral("id"), detail_WebFieldWriter::uuidString());
    largest.insert(QStringLiteral("instance"), detail_WebFieldWriter::worstCaseInstance());
    if (!BrowserFrames::frame(QJsonDocument(largest).toJson(QJsonDocument::Compact), true))
        return std::nullopt;
    return encoded;
}

WebWriteResult WebFieldWriter::parseWriteReply(const QJsonObject& reply, bool nested) {
    using R = WebWriteResult;
    const auto result = json::string(reply, u"result");
    if (!result)
        return {R::Unclear{}};
    if (*result == QLatin1String("accepted")) {
        const auto before = json::string(reply, u"before");
        const auto selection = reply.value(QLatin1String("selectionLength"));
        const auto path = json::string(reply, u"path");
        if (!before || before->size() > detail_WebFieldWriter::kExpectBeforeUnits ||
            !json::isInteger(selection) || selection.toInteger() != 0 || !path)
            return {R::Unclear{}};
        if (*path == QLatin1String("execCommand"))
            return {R::Confirmed{*before, WebWritePath::execCommand}};
        if (*path == QLatin1String("setRangeText"))
            return {R::Confirmed{*before, WebWritePath::setRangeText}};
        return {R::Unclear{}};
    }
    if (*result == QLatin1String("not_sent")) {
        const auto reason = json::string(reply, u"reason");
        if (reason && detail_WebFieldWriter::isOneOf(*reason, detail_WebFieldWriter::kNotSentReasons))
            return {R::NotSent{*reason}};
        return {R::Unclear{}};
    }
    if (*result == QLatin1String("invalid")) {
        const auto reason = json::string(reply, u"reason");
        if (!reason)
            return {R::Unclear{}};
        if (detail_WebFieldWriter::isOneOf(*reason, detail_WebFieldWriter::kInvalidReasons))
            return {R::Invalid{*reason}};
        return {R::Invalid{QStringLiteral("unknown")}};
    }
    if (*result == QLatin1String("duplicate")) {
        const auto original = json::object(reply, u"original");
        if (nested || !original)
            return {R::Unclear{}};
        return parseWriteReply(*original, true);
    }
    return {R::Unclear{}};
}

WebFieldWriter::StartContext WebFieldWriter::parseContextReply(const QJsonObject& reply) {
    const auto result = json::string(reply, u"result");
    if (result == QStringLiteral("invalid") && json::string(reply, u"reason"))
        return StartContext::invalid();
    if (result == QStringLiteral("ok")) {
        const auto before = json::string(reply, u"before");
        const auto after = json::string(reply, u"after");
        const QJsonValue selection = reply.value(QLatin1String("selectionLength"));
        if (before && after && before->size() <= detail_WebFieldWriter::kContextUnits &&
            after->size() <= detail_WebFieldWriter::kContextUnits && json::isInteger(selection) &&
            selection.toInteger() >= 0)
            return StartContext::ok(WebContext{*before, *after, selection.toInteger()});
    }
    return StartContext::unavailable();
}

void WebFieldWriter::write(const QString& text, const std::optional<WebContext>& context,
                           std::function<void(WebWriteResult)> done) const {
    const auto deliver = [done](WebWriteResult r) {
        MainQueue::instance().post([done, r = std::move(r)] { done(r); });
    };
    if (!context) {
        deliver({WebWriteResult::NotSent{QStringLiteral("context_changed")}});
        return;
    }
    const Duration started = Scheduler::current().uptime();
    const bool safari = target_.safari;
    const auto request = writeRequest(text, *context);
    if (!request) {
        const WebWriteResult r{WebWriteResult::NotSent{QStringLiteral("rejected")}};
        detail_WebFieldWriter::logWrite(r, started, safari);
        deliver(r);
        return;
    }
    requests_->send(*request, connection(), 2.0, [deliver, started, safari](BrowserSendResult sent) {
        const auto* failure = std::get_if<BrowserBridgeFailure>(&sent);
        WebWriteResult r =
            failure ? detail_WebFieldWriter::fromFailure(*failure)
                    : parseWriteReply(JsonObjectReading::dictionary(std::get<BrowserMessage>(sent).data));
        detail_WebFieldWriter::logWrite(r, started, safari);
        deliver(std::move(r));
    });
}

void WebFieldWriter::readContext(std::function<void(StartContext)> done) const {
    const auto deliver = [done](StartContext r) {
        MainQueue::instance().post([done, r = std::move(r)] { done(r); });
    };
    const auto request = encodeRequest(QStringLiteral("context"), target_, {});
    if (!request) {
        deliver(StartContext::unavailable());
        return;
    }
    requests_->send(*request, connection(), contextTimeout(), [deliver](BrowserSendResult sent) {
        if (std::holds_alternative<BrowserBridgeFailure>(sent))
            deliver(StartContext::unavailable());
        else
            deliver(parseContextReply(JsonObjectReading::dictionary(std::get<BrowserMessage>(sent).data)));
    });
}

WebFieldWriter::StartContext WebFieldWriter::startContext() const {
    struct Reply {
        Latch signal;
        std::mutex lock;
        StartContext value = StartContext::unavailable();
    };
    auto reply = std::make_shared<Reply>();
    const auto request = encodeRequest(QStringLiteral("context"), target_, {});
    if (!request)
        return StartContext::unavailable();
    // The answer is taken on the bridge's side, not the main queue the caller is blocking.
    requests_->send(*request, connection(), contextTimeout(), [reply](BrowserSendResult sent) {
        StartContext value = StartContext::unavailable();
        if (const auto* message = std::get_if<BrowserMessage>(&sent))
            value = parseContextReply(JsonObjectReading::dictionary(message->data));
        {
            std::lock_guard guard(reply->lock);
            reply->value = value;
        }
        reply->signal.countDown();
    });
    const auto budget = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(contextTimeout()));
    if (!Scheduler::current().wait(reply->signal, budget))
        return StartContext::unavailable();
    std::lock_guard guard(reply->lock);
    return reply->value;
}

std::optional<QString> WebFieldWriter::fittingPrefix(const QString& text, const WebContext& context) const {
    QJsonObject templ = addressFields(target_);
    const QJsonObject fields = detail_WebFieldWriter::writeFields(QString(), context);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        templ.insert(it.key(), it.value());
    templ.insert(QStringLiteral("type"), QStringLiteral("write"));
    templ.insert(QStringLiteral("id"), detail_WebFieldWriter::uuidString());
    templ.insert(QStringLiteral("instance"), detail_WebFieldWriter::worstCaseInstance());
    templ.insert(QStringLiteral("sentAt"), std::numeric_limits<qint64>::min());
    templ.insert(QStringLiteral("deadline"), std::numeric_limits<qint64>::max());

    const auto fits = [&templ](const QString& candidate) {
        QJsonObject message = templ;
        message.insert(QStringLiteral("text"), candidate);
        return std::size_t(QJsonDocument(message).toJson(QJsonDocument::Compact).size()) <= 65532;
    };
    if (fits(text))
        return text;
    const QList<uint> scalars = text.toUcs4();
    const auto prefix = [&scalars](qsizetype k) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), k);
    };
    qsizetype lo = 0;
    qsizetype hi = scalars.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fits(prefix(mid)))
            lo = mid;
        else
            hi = mid - 1;
    }
    qsizetype best = lo;
    if (best == 0)
        return std::nullopt;
    if (best < scalars.size() && scalars[best - 1] == 0x0D && scalars[best] == 0x0A)
        --best;
    if (best == 0)
        return std::nullopt;
    qsizetype cut = best;
    for (qsizetype k = best; k >= 1; --k) {
        const uint last = scalars[k - 1];
        const bool crBeforeLf = last == 0x0D && k < scalars.size() && scalars[k] == 0x0A;
        if (detail_WebFieldWriter::isWhiteSpace(char32_t(last)) && !crBeforeLf) {
            cut = k;
            break;
        }
    }
    return prefix(cut);
}

} // namespace zv
