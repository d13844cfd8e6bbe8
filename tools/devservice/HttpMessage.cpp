#include "devservice/HttpMessage.h"

#include <QUrl>
#include <QUrlQuery>

namespace zv::dev {

namespace detail_HttpMessage {

bool hasToken(QByteArrayView list, QByteArrayView token) {
    for (const QByteArray& part : list.toByteArray().split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 426:
        return "Upgrade Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

} // namespace detail_HttpMessage

QByteArray headerValue(const Headers& headers, QByteArrayView name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QString queryValue(const QueryItems& items, const QString& name) {
    for (const auto& [key, value] : items)
        if (key == name)
            return value.isNull() ? QStringLiteral("") : value;
    return {};
}

std::expected<RequestHead, HeadError> parseRequestHead(QByteArrayView data) {
    using namespace detail_HttpMessage;
    const qsizetype end = data.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0)
        return std::unexpected(data.size() > kMaxHeadBytes ? HeadError::TooLarge : HeadError::Incomplete);
    if (end + 4 > kMaxHeadBytes)
        return std::unexpected(HeadError::TooLarge);

    RequestHead head;
    head.headLength = end + 4;
    const QList<QByteArray> lines = data.first(end).toByteArray().split('\n');

    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/') ||
        !requestLine[2].startsWith("HTTP/1."))
        return std::unexpected(HeadError::Malformed);
    head.method = requestLine[0];
    head.version = requestLine[2];
    const QByteArray& target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    head.path = QUrl::fromPercentEncoding(question < 0 ? target : target.first(question));
    if (question >= 0)
        head.query =
            QUrlQuery(QString::fromLatin1(target.sliced(question + 1))).queryItems(QUrl::FullyDecoded);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        // Folded continuation lines are obsolete and a smuggling risk: refuse them.
        if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t'))
            return std::unexpected(HeadError::Malformed);
        head.headers.append({line.first(colon).trimmed(), line.sliced(colon + 1).trimmed()});
    }

    bool haveLength = false;
    for (const auto& [name, value] : head.headers) {
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            return std::unexpected(HeadError::ChunkedBody);
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        bool ok = !value.isEmpty();
        for (char c : value)
            ok = ok && c >= '0' && c <= '9';
        const qlonglong length = ok ? value.toLongLong(&ok) : 0;
        if (!ok || (haveLength && length != head.contentLength))
            return std::unexpected(HeadError::Malformed);
        if (length > kMaxBodyBytes)
            return std::unexpected(HeadError::TooLarge);
        head.contentLength = length;
        haveLength = true;
    }

    const QByteArray connection = headerValue(head.headers, "Connection");
    head.keepAlive =
        head.version == "HTTP/1.0" ? hasToken(connection, "keep-alive") : !hasToken(connection, "close");
    head.upgradeToWebSocket = head.method == "GET" && hasToken(connection, "upgrade") &&
                              hasToken(headerValue(head.headers, "Upgrade"), "websocket");
    return head;
}

QByteArray serializeResponse(int status, const Headers& headers, const QByteArray& body, bool keepAlive) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + detail_HttpMessage::reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    if (headerValue(headers, "Content-Length").isEmpty())
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!body.isEmpty() && headerValue(headers, "Content-Type").isEmpty())
        out += "Content-Type: application/json\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += body;
    return out;
}

} // namespace zv::dev
