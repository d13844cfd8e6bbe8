#pragma once
// Request and answer values of the sign-in, usage, account-message and feedback routes.

#include "models/Announcement.h"
#include "models/Session.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace zv {

struct AuthResponse {
    QString token;
    std::optional<QString> expiresAt;
    UserProfile user;
    bool operator==(const AuthResponse&) const = default;
};
std::expected<AuthResponse, QString> decodeAuthResponse(const QByteArray& body);

struct UsageResponse {
    QString email;
    QString displayName;
    std::optional<QString> uplinkCodec;
    bool operator==(const UsageResponse&) const = default;
};
std::expected<UsageResponse, QString> decodeUsageResponse(const QByteArray& body);

std::expected<AccountMessagesResponse, QString> decodeAccountMessagesResponse(const QByteArray& body);

enum class FeedbackContext { Menu, Settings, Prompt };
QString toRaw(FeedbackContext context);
std::optional<FeedbackContext> feedbackContextFromRaw(const QString& raw);

// The installation facts sent with feedback.
struct InstallationFacts {
    QString appVersion;
    QString build;
    QString osVersion;
    QString hwModel;
    QString installID;
    QString lang; // "de" or "en"
};

} // namespace zv

namespace zv {
class UserDefaults;
// The facts of this installation; creates and stores "diagnostics.iid" when it is missing.
InstallationFacts currentInstallationFacts(UserDefaults& defaults, const QString& interfaceLanguage);
} // namespace zv
