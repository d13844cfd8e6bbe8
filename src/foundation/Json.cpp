#include "foundation/Json.h"

#include "base/JsonDepth.h"

#include <QCborValue>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace zv::json {

bool isInteger(const QJsonValue& value) {
    return value.isDouble() && QCborValue::fromJsonValue(value).isInteger();
}

std::optional<QString> string(const QJsonValue& v) {
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> integer(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    if (isInteger(v))
        return v.toInteger();
    const double d = v.toDouble();
    if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
        return qint64(d);
    return std::nullopt;
}

std::optional<double> number(const QJsonValue& v) {
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<QString> string(const QJsonObject& o, QStringView key) {
    return string(o.value(key));
}

std::optional<bool> boolean(const QJsonObject& o, QStringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> integer(const QJsonObject& o, QStringView key) {
    return integer(o.value(key));
}
std::optional<double> number(const QJsonObject& o, QStringView key) {
    return number(o.value(key));
}

std::optional<QJsonObject> object(const QJsonObject& o, QStringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

std::optional<QJsonArray> array(const QJsonObject& o, QStringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

std::optional<QStringList> stringList(const QJsonObject& o, QStringView key) {
    const auto a = array(o, key);
    if (!a)
        return std::nullopt;
    QStringList out;
    out.reserve(a->size());
    for (const QJsonValue& v : *a) {
        if (!v.isString())
            return std::nullopt;
        out.push_back(v.toString());
    }
    return out;
}

std::optional<QJsonDocument> parseDocument(const QByteArray& bytes) {
    if (!jsonDepthWithin(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        return std::nullopt;
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

std::optional<QJsonObject> parseObject(const QByteArray& bytes) {
    const auto doc = parseDocument(bytes);
    if (!doc || !doc->isObject())
        return std::nullopt;
    return doc->object();
}

QByteArray compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject enumCase(const QString& caseName, const QJsonValue& payload) {
    QJsonObject inner;
    if (!payload.isUndefined())
        inner.insert(QStringLiteral("_0"), payload);
    return QJsonObject{{caseName, inner}};
}

std::optional<std::pair<QString, QJsonValue>> readEnumCase(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    if (o.size() != 1 || !o.begin().value().isObject())
        return std::nullopt;
    return std::make_pair(o.begin().key(), o.begin().value().toObject().value(QStringLiteral("_0")));
}

} // namespace zv::json
