#pragma once
// Reading a JSON object that a browser extension sent back.

#include <QByteArray>
#include <QJsonObject>

namespace zv {

struct JsonObjectReading {
    // The object with its string keys; the empty object for bytes that are not UTF-8, not JSON or
    // not an object (indistinguishable from an empty object, on purpose).
    static QJsonObject dictionary(const QByteArray& bytes);
};

} // namespace zv
