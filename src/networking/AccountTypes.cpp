#include "networking/AccountTypes.h"

#include "foundation/Json.h"

#include <QJsonArray>

namespace zv {

namespace detail_AccountTypes {
std::optional<UserProfile> strictProfile(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    for (const char* key : {"id", "organisation_id"})
        if (!json::isInteger(o.value(QLatin1String(key))))
            return std::nullopt;
    for (const char* key : {"email", "display_name", "role"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    return decodeUserProfile(value);
}
} // namespace detail_AccountTypes

std::expected<AuthResponse, QString> decodeAuthResponse(const QByteArray& body) {
    const auto object = json::parseObject(body);
    if (!object)
        return std::unexpected(QStringLiteral("not an object"));
    const auto token = json::string(*object, u"token");
    if (!token)
        return std::unexpected(QStringLiteral("token missing"));
    const QJsonValue expires = object->value(QLatin1String("expires_at"));
    if (!expires.isUndefined() && !expires.isNull() && !expires.isString())
        return std::unexpected(QStringLiteral("expires_at of wrong type"));
    const auto user = detail_AccountTypes::strictProfile(object->value(QLatin1String("user")));
    if (!user)
        return std::unexpected(QStringLiteral("user missing or incomplete"));
    return AuthResponse{*token, expires.isString() ? std::optional(expires.toString()) : std::nullopt, *user};
}

std::expected<UsageResponse, QString> decodeUsageResponse(const QByteArray& body) {
    const auto object = json::parseObject(body);
    if (!object)
        return std::unexpected(QStringLiteral("not an object"));
    const auto email = json::string(*object, u"email");
    const auto name = json::string(*object, u"display_name");
    if (!email || !name)
        return std::unexpected(QStringLiteral("email or display_name missing"));
    const QJsonValue codec = object->value(QLatin1String("uplink_codec"));
    if (!codec.isUndefined() && !codec.isNull() && !codec.isString())
        return std::unexpected(QStringLiteral("uplink_codec of wrong type"));
    return UsageResponse{*email, *name, codec.isString() ? std::optional(codec.toString()) : std::nullopt};
}

std::expected<AccountMessagesResponse, QString> decodeAccountMessagesResponse(const QByteArray& body) {
    const auto object = json::parseObject(body);
    if (!object)
        return std::unexpected(QStringLiteral("not an object"));
    auto response = AccountMessagesResponse::fromJson(*object);
    if (!response)
        return std::unexpected(QStringLiteral("messages or dismissed_announcements unreadable"));
    return std::move(*response);
}

QString toRaw(FeedbackContext context) {
    switch (context) {
    case FeedbackContext::Menu:
        return QStringLiteral("menu");
    case FeedbackContext::Settings:
        return QStringLiteral("settings");
    case FeedbackContext::Prompt:
        return QStringLiteral("prompt");
    }
    return {};
}

std::optional<FeedbackContext> feedbackContextFromRaw(const QString& raw) {
    for (auto c : {FeedbackContext::Menu, FeedbackContext::Settings, FeedbackContext::Prompt})
        if (toRaw(c) == raw)
            return c;
    return std::nullopt;
}

} // namespace zv
