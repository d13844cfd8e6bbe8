#pragma once
// Announcement cards and the account messages that carry them: reading from the service's JSON,
// validation, permitted links and whether a card may be shown now.

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>
#include <vector>

namespace zv {

struct AnnouncementCard {
    struct Copy {
        QString title;
        QString body;
        QString button;
        std::optional<QString> badge;

        bool operator==(const Copy& other) const;
        static std::optional<Copy> fromJson(const QJsonValue& value);
    };

    struct Page {
        QString id;
        QString layout;
        std::optional<QString> image;
        std::optional<QString> fallbackImage;
        QString action;
        std::optional<QString> url;
        QMap<QString, Copy> texts;

        bool operator==(const Page& other) const;
        static std::optional<Page> fromJson(const QJsonValue& value);

        bool isValid() const;
        // "en" texts for a code beginning with "en", else "de"; no fallback to the other language.
        std::optional<Copy> copyForLanguage(QStringView languageCode) const;
    };

    QString id;
    QString size;
    QString navigation;
    QString type;
    QString audience;
    std::optional<QString> startsAt;
    std::optional<QString> endsAt;
    std::optional<QString> minVersion;
    std::optional<QString> maxVersion;
    std::vector<Page> pages;

    // Texts compare by canonical equivalence throughout, so composed and decomposed spellings match.
    bool operator==(const AnnouncementCard& other) const;
    static std::optional<AnnouncementCard> fromJson(const QJsonValue& value);

    static constexpr int maxPages = 8;
    // The web hosts (and their subdomains) that card images and links may point to.
    static const QStringList& allowedWebHosts();

    bool isValid() const;
    bool isEligible(std::chrono::system_clock::time_point now, const QString& appVersion) const;

    // The link when it is https on an allowed host without user info and on the default port.
    static std::optional<QUrl> httpsURL(const std::optional<QString>& text);
    // 1 to 100 ASCII letters, digits, "_" or "-", beginning with a letter or digit.
    static bool isValidIdentifier(QStringView id);
};

struct AccountMessage {
    QString id;
    QString kind;
    AnnouncementCard content;

    bool operator==(const AccountMessage& other) const;
    static std::optional<AccountMessage> fromJson(const QJsonValue& value);

    // 32 lower-case hexadecimal characters, a valid card and the preview kind.
    bool isValid() const;
};

struct AccountMessagesResponse {
    std::vector<AccountMessage> messages;
    QStringList dismissedAnnouncements;

    bool operator==(const AccountMessagesResponse& other) const;
    static std::optional<AccountMessagesResponse> fromJson(const QJsonValue& value);
};

} // namespace zv
