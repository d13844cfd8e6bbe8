#include "models/Session.h"

#include "foundation/Json.h"
#include "models/TextCompare.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <charconv>

namespace zv::detail_Session {

// A decimal integer with an optional sign and nothing else, within 64 bits.
std::optional<qint64> parseDecimal(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    if (bytes.size() != text.size())
        return std::nullopt;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    const char* digits = begin;
    if (digits != end && (*digits == '+' || *digits == '-'))
        ++digits;
    if (digits == end || !std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    qint64 value = 0;
    // from_chars takes a minus sign but not a plus sign.
    const auto [ptr, ec] = std::from_chars(*begin == '+' ? digits : begin, end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

qint64 readIdentifier(const QJsonValue& value) {
    if (json::isInteger(value))
        return value.toInteger();
    if (value.isString())
        return parseDecimal(value.toString()).value_or(0);
    return 0;
}

QString readText(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString();
}

QByteArray quoted(const QString& text) {
    // QJsonDocument escapes the string; strip the surrounding array brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace zv::detail_Session

namespace zv {

bool UserProfile::operator==(const UserProfile& o) const {
    return id == o.id && organisationID == o.organisationID && canonicallyEqual(email, o.email) &&
           canonicallyEqual(displayName, o.displayName) && canonicallyEqual(role, o.role);
}

QByteArray encodeUserProfile(const UserProfile& p) {
    using detail_Session::quoted;
    QByteArray out = "{\"id\":" + QByteArray::number(p.id);
    out += ",\"organisation_id\":" + QByteArray::number(p.organisationID);
    out += ",\"email\":" + quoted(p.email);
    out += ",\"display_name\":" + quoted(p.displayName);
    out += ",\"role\":" + quoted(p.role) + "}";
    return out;
}

std::optional<UserProfile> decodeUserProfile(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    UserProfile p;
    p.id = detail_Session::readIdentifier(o.value(u"id"));
    p.organisationID = detail_Session::readIdentifier(o.value(u"organisation_id"));
    p.email = detail_Session::readText(o.value(u"email"));
    p.displayName = detail_Session::readText(o.value(u"display_name"));
    p.role = detail_Session::readText(o.value(u"role"));
    return p;
}

std::optional<UserProfile> decodeUserProfile(const QByteArray& bytes) {
    const auto object = json::parseObject(bytes);
    if (!object)
        return std::nullopt;
    return decodeUserProfile(QJsonValue(*object));
}

} // namespace zv
