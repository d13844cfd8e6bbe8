#pragma once
// The small piece of HTTP/1.1 the development service speaks: reading a request head and
// writing a response. Chunked bodies are not supported; every body has a Content-Length.

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>
#include <utility>

namespace zv::dev {

// Header fields in the order they were sent; names keep their spelling, lookups ignore case.
using Headers = QList<std::pair<QByteArray, QByteArray>>;
using QueryItems = QList<std::pair<QString, QString>>;

// The value of the first field named `name` (case-insensitive); empty when absent.
QByteArray headerValue(const Headers& headers, QByteArrayView name);
// The value of the first query item named `name`; a null string when absent.
QString queryValue(const QueryItems& items, const QString& name);

struct RequestHead {
    QByteArray method;
    QString path;     // percent-decoded
    QueryItems query; // percent-decoded, in order
    QByteArray version;
    Headers headers;
    qsizetype headLength = 0; // bytes up to and including the blank line
    qsizetype contentLength = 0;
    bool keepAlive = true;
    bool upgradeToWebSocket = false;
};

enum class HeadError {
    Incomplete,  // more bytes are needed
    Malformed,   // answer 400 and close
    TooLarge,    // head or body above the limits: answer 413/431 and close
    ChunkedBody, // not supported: answer 501 and close
};

inline constexpr qsizetype kMaxHeadBytes = 64 * 1024;
inline constexpr qsizetype kMaxBodyBytes = 256 * 1024 * 1024;

// Reads the request head at the start of `data`.
std::expected<RequestHead, HeadError> parseRequestHead(QByteArrayView data);

// A complete response: status line, the given headers, Content-Length (and Content-Type
// application/json for a non-empty body) unless given, the Connection field, the body.
QByteArray serializeResponse(int status, const Headers& headers, const QByteArray& body, bool keepAlive);

} // namespace zv::dev
