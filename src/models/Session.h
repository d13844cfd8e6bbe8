#pragma once
// The signed-in state: bearer token, the expiry as the service sent it, and the user's profile.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

struct UserProfile {
    qint64 id = 0;
    qint64 organisationID = 0;
    QString email;
    QString displayName;
    QString role;

    // Texts compare by canonical equivalence, so composed and decomposed spellings match.
    bool operator==(const UserProfile& other) const;
};

struct Session {
    QString token;
    std::optional<QString> expiresAt;
    UserProfile profile;

    bool operator==(const Session& other) const = default;
};

// The five keys in their fixed order ("id", "organisation_id", "email", "display_name", "role").
QByteArray encodeUserProfile(const UserProfile& profile);
// Tolerant field by field; fails only when the value is not an object.
std::optional<UserProfile> decodeUserProfile(const QJsonValue& value);
std::optional<UserProfile> decodeUserProfile(const QByteArray& json);

} // namespace zv
