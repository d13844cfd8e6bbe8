#pragma once
// The frame codec of the browser bridge: a 4-byte payload length (big-endian on the bridge
// sockets) and the UTF-8 text of one JSON object. One codec per byte stream that is read.

#include <QByteArray>
#include <QJsonObject>

#include <expected>
#include <vector>

namespace zv {

struct BrowserFrames {
    enum class Failure {
        malformed,  // not UTF-8, or not a JSON object
        oversized,  // a length of 0 or above 65532, a chunk or buffer beyond 65536 bytes
        unparsable, // the JSON parser's own error; callers treat it as malformed
    };

    bool bigEndian = true;
    QByteArray buffer; // bytes of an unfinished frame, never more than 65536

    // Every payload the chunk completes, in arrival order. After a failure the stream is unusable.
    std::expected<std::vector<QByteArray>, Failure> append(const QByteArray& chunk);

    // The frame bytes for one payload (1 to 65532 bytes of a JSON object's UTF-8 text).
    static std::expected<QByteArray, Failure> frame(const QByteArray& payload, bool bigEndian);
    // The object's compact JSON with sorted keys, checked to fit one frame.
    static std::expected<QByteArray, Failure> encodeObject(const QJsonObject& object);
    // The payload checks shared by both directions.
    static std::expected<QJsonObject, Failure> checkPayload(const QByteArray& payload);
};

// True for bytes that are well-formed UTF-8.
bool isValidUtf8(const QByteArray& bytes);

} // namespace zv
