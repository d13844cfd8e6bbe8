#include "bridge/JsonObjectReading.h"

#include "bridge/BrowserFrames.h"
#include "foundation/Json.h"

namespace zv {

QJsonObject JsonObjectReading::dictionary(const QByteArray& bytes) {
    if (!isValidUtf8(bytes))
        return {};
    return json::parseObject(bytes).value_or(QJsonObject());
}

} // namespace zv
