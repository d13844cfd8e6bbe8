#include "rescue/RescueTypes.h"

#include "foundation/Json.h"

#include <QDateTime>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

namespace detail_RescueTypes {

QString kindName(RescueError::Kind kind) {
    switch (kind) {
    case RescueError::Kind::Server:
        return QStringLiteral("server");
    case RescueError::Kind::Transport:
        return QStringLiteral("transport");
    case RescueError::Kind::Limit:
        return QStringLiteral("limit");
    case RescueError::Kind::Provider:
        return QStringLiteral("provider");
    case RescueError::Kind::UploadTimeout:
        return QStringLiteral("uploadTimeout");
    case RescueError::Kind::Timeout:
        return QStringLiteral("timeout");
    case RescueError::Kind::LineTimeout:
        return QStringLiteral("lineTimeout");
    case RescueError::Kind::NoText:
        return QStringLiteral("noText");
    case RescueError::Kind::TooLarge:
        return QStringLiteral("tooLarge");
    case RescueError::Kind::Unauthorized:
        return QStringLiteral("unauthorized");
    }
    return {};
}

// Absent or null reads as absent; any other type makes the record unreadable.
bool optionalOfType(const QJsonObject& object, QLatin1String key, QJsonValue::Type type) {
    const QJsonValue v = object.value(key);
    return v.isUndefined() || v.isNull() || v.type() == type;
}

} // namespace detail_RescueTypes

QString describe(const RescueError& error) {
    QStringList parts;
    if (!error.code.isEmpty())
        parts << error.code;
    if (error.status)
        parts << QString::number(*error.status);
    if (error.retryAfterSeconds)
        parts << QStringLiteral("retry %1").arg(*error.retryAfterSeconds);
    const QString name = detail_RescueTypes::kindName(error.kind);
    return parts.isEmpty() ? name : QStringLiteral("%1(%2)").arg(name, parts.join(QStringLiteral(", ")));
}

QString describe(const RescueFailure& failure) {
    if (const auto* e = std::get_if<RescueError>(&failure))
        return describe(*e);
    return QStringLiteral("cancelled");
}

std::optional<RescueEnvelope> parseRescueEnvelope(const QByteArray& body) {
    using detail_RescueTypes::optionalOfType;
    const auto parsed = json::parseObject(body);
    if (!parsed)
        return std::nullopt;
    const QJsonObject& o = *parsed;
    const QJsonValue success = o.value(QLatin1String("success"));
    if (!success.isBool() || !optionalOfType(o, QLatin1String("error"), QJsonValue::String) ||
        !optionalOfType(o, QLatin1String("reset_at"), QJsonValue::String) ||
        !optionalOfType(o, QLatin1String("retry_after_seconds"), QJsonValue::Double))
        return std::nullopt;
    RescueEnvelope envelope;
    envelope.success = success.toBool();
    envelope.error = json::string(o, u"error");
    envelope.resetAt = json::string(o, u"reset_at");
    const QJsonValue retry = o.value(QLatin1String("retry_after_seconds"));
    if (retry.isDouble()) {
        envelope.retryAfterSeconds = json::integer(retry);
        if (!envelope.retryAfterSeconds)
            return std::nullopt; // a fraction is no whole number of seconds
    }
    return envelope;
}

std::optional<int> retryAfterSeconds(const RescueEnvelope& envelope, WallTime now) {
    constexpr qint64 kIntMax = std::numeric_limits<int>::max();
    if (envelope.retryAfterSeconds)
        return int(std::clamp<qint64>(*envelope.retryAfterSeconds, -kIntMax, kIntMax));
    if (!envelope.resetAt)
        return std::nullopt;
    const QString& text = *envelope.resetAt;
    // An internet date-time names its zone: "Z" or an offset.
    const bool hasZone = text.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive) ||
                         (text.size() > 6 && (text[text.size() - 6] == QLatin1Char('+') ||
                                              text[text.size() - 6] == QLatin1Char('-')));
    const QDateTime reset = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!hasZone || !reset.isValid())
        return std::nullopt;
    const qint64 nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const double seconds = double(reset.toMSecsSinceEpoch() - nowMs) / 1000.0;
    const double wait = std::ceil(seconds);
    if (wait < 1)
        return std::nullopt;
    // A reset thousands of years ahead still fits: the wait is held at the largest int.
    return int(std::min(wait, double(kIntMax)));
}

} // namespace zv
