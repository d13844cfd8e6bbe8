#include "models/Announcement.h"

#include "models/AnnouncementDate.h"
#include "models/TextCompare.h"
#include "models/TextCounts.h"
#include "models/VersionText.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zv {

namespace detail_Announcement {

using namespace Qt::StringLiterals;

// A required text: present and a string.
bool readText(const QJsonObject& object, const QString& key, QString& out) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// An optional text: missing or null reads as absent; any other type fails the record.
bool readOptionalText(const QJsonObject& object, const QString& key, std::optional<QString>& out) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

template <class T> bool readList(const QJsonObject& object, const QString& key, std::vector<T>& out) {
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return false;
    for (const QJsonValue element : value.toArray()) {
        auto item = T::fromJson(element);
        if (!item)
            return false;
        out.push_back(std::move(*item));
    }
    return true;
}

bool oneOf(const QString& value, std::initializer_list<QStringView> allowed) {
    for (const auto candidate : allowed)
        if (value == candidate)
            return true;
    return false;
}

bool copyIsValid(const AnnouncementCard::Copy& copy) {
    auto within = [](const QString& text, qint64 limit) {
        const qint64 n = graphemeCount(text);
        return n >= 1 && n <= limit;
    };
    return within(copy.title, 80) && within(copy.body, 400) && within(copy.button, 40) &&
           (!copy.badge || graphemeCount(*copy.badge) <= 48);
}

bool isLowerHex32(QStringView id) {
    if (id.size() != 32)
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f')))
            return false;
    }
    return true;
}

bool same(const QString& a, const QString& b) {
    return canonicallyEqual(a, b);
}

bool same(const std::optional<QString>& a, const std::optional<QString>& b) {
    return a.has_value() == b.has_value() && (!a || canonicallyEqual(*a, *b));
}

bool same(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!canonicallyEqual(a[i], b[i]))
            return false;
    return true;
}

} // namespace detail_Announcement

bool AnnouncementCard::Copy::operator==(const Copy& o) const {
    using detail_Announcement::same;
    return same(title, o.title) && same(body, o.body) && same(button, o.button) && same(badge, o.badge);
}

bool AnnouncementCard::Page::operator==(const Page& o) const {
    using detail_Announcement::same;
    return same(id, o.id) && same(layout, o.layout) && same(image, o.image) &&
           same(fallbackImage, o.fallbackImage) && same(action, o.action) && same(url, o.url) &&
           texts == o.texts;
}

bool AnnouncementCard::operator==(const AnnouncementCard& o) const {
    using detail_Announcement::same;
    return same(id, o.id) && same(size, o.size) && same(navigation, o.navigation) && same(type, o.type) &&
           same(audience, o.audience) && same(startsAt, o.startsAt) && same(endsAt, o.endsAt) &&
           same(minVersion, o.minVersion) && same(maxVersion, o.maxVersion) && pages == o.pages;
}

bool AccountMessage::operator==(const AccountMessage& o) const {
    using detail_Announcement::same;
    return same(id, o.id) && same(kind, o.kind) && content == o.content;
}

bool AccountMessagesResponse::operator==(const AccountMessagesResponse& o) const {
    return messages == o.messages &&
           detail_Announcement::same(dismissedAnnouncements, o.dismissedAnnouncements);
}

std::optional<AnnouncementCard::Copy> AnnouncementCard::Copy::fromJson(const QJsonValue& value) {
    using namespace detail_Announcement;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    Copy copy;
    if (!readText(o, u"title"_s, copy.title) || !readText(o, u"body"_s, copy.body) ||
        !readText(o, u"button"_s, copy.button) || !readOptionalText(o, u"badge"_s, copy.badge))
        return std::nullopt;
    return copy;
}

std::optional<AnnouncementCard::Page> AnnouncementCard::Page::fromJson(const QJsonValue& value) {
    using namespace detail_Announcement;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    Page page;
    if (!readText(o, u"id"_s, page.id) || !readText(o, u"layout"_s, page.layout) ||
        !readOptionalText(o, u"image"_s, page.image) ||
        !readOptionalText(o, u"fallback_image"_s, page.fallbackImage) ||
        !readText(o, u"action"_s, page.action) || !readOptionalText(o, u"url"_s, page.url))
        return std::nullopt;
    const QJsonValue texts = o.value(u"texts"_s);
    if (!texts.isObject())
        return std::nullopt;
    const QJsonObject textsObject = texts.toObject();
    for (auto it = textsObject.begin(); it != textsObject.end(); ++it) {
        auto copy = Copy::fromJson(it.value());
        if (!copy)
            return std::nullopt;
        page.texts.insert(it.key(), std::move(*copy));
    }
    return page;
}

std::optional<AnnouncementCard> AnnouncementCard::fromJson(const QJsonValue& value) {
    using namespace detail_Announcement;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    AnnouncementCard card;
    if (!readText(o, u"id"_s, card.id) || !readText(o, u"size"_s, card.size) ||
        !readText(o, u"navigation"_s, card.navigation) || !readText(o, u"type"_s, card.type) ||
        !readText(o, u"audience"_s, card.audience) || !readOptionalText(o, u"starts_at"_s, card.startsAt) ||
        !readOptionalText(o, u"ends_at"_s, card.endsAt) ||
        !readOptionalText(o, u"min_app_version"_s, card.minVersion) ||
        !readOptionalText(o, u"max_app_version"_s, card.maxVersion) || !readList(o, u"pages"_s, card.pages))
        return std::nullopt;
    return card;
}

std::optional<AccountMessage> AccountMessage::fromJson(const QJsonValue& value) {
    using namespace detail_Announcement;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    AccountMessage message;
    if (!readText(o, u"id"_s, message.id) || !readText(o, u"kind"_s, message.kind))
        return std::nullopt;
    auto content = AnnouncementCard::fromJson(o.value(u"content"_s));
    if (!content)
        return std::nullopt;
    message.content = std::move(*content);
    return message;
}

std::optional<AccountMessagesResponse> AccountMessagesResponse::fromJson(const QJsonValue& value) {
    using namespace detail_Announcement;
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    AccountMessagesResponse response;
    if (!readList(o, u"messages"_s, response.messages))
        return std::nullopt;
    const QJsonValue dismissed = o.value(u"dismissed_announcements"_s);
    if (!dismissed.isArray())
        return std::nullopt;
    for (const QJsonValue id : dismissed.toArray()) {
        if (!id.isString())
            return std::nullopt;
        response.dismissedAnnouncements.append(id.toString());
    }
    return response;
}

const QStringList& AnnouncementCard::allowedWebHosts() {
    static const QStringList hosts{QStringLiteral("zelvan.at"), QStringLiteral("zelvanvoice.com"),
                                   QStringLiteral("qelto.at")};
    return hosts;
}

bool AnnouncementCard::isValidIdentifier(QStringView id) {
    if (id.isEmpty() || id.size() > 100)
        return false;
    for (qsizetype i = 0; i < id.size(); ++i) {
        const char16_t c = id[i].unicode();
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alnum && (i == 0 || (c != u'_' && c != u'-')))
            return false;
    }
    return true;
}

std::optional<QUrl> AnnouncementCard::httpsURL(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != u"https")
        return std::nullopt;
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        return std::nullopt;
    if (url.port() != -1 && url.port() != 443)
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    for (const auto& allowed : allowedWebHosts())
        if (host == allowed || host.endsWith(u'.' + allowed))
            return url;
    return std::nullopt;
}

bool AnnouncementCard::Page::isValid() const {
    using namespace detail_Announcement;
    if (!isValidIdentifier(id) || !oneOf(layout, {u"hero", u"poster", u"notice"}) ||
        !oneOf(action, {u"dismiss", u"next", u"account", u"url"}))
        return false;
    if (image && !httpsURL(image))
        return false;
    if (url && !httpsURL(url))
        return false;
    if (action == u"url" && !httpsURL(url))
        return false;
    for (const QString& language : {QStringLiteral("de"), QStringLiteral("en")}) {
        const auto it = texts.constFind(language);
        if (it == texts.constEnd() || !copyIsValid(*it))
            return false;
    }
    return true;
}

std::optional<AnnouncementCard::Copy>
AnnouncementCard::Page::copyForLanguage(QStringView languageCode) const {
    using namespace Qt::StringLiterals;
    const QString key = languageCode.startsWith(u"en") ? u"en"_s : u"de"_s;
    const auto it = texts.constFind(key);
    if (it == texts.constEnd())
        return std::nullopt;
    return *it;
}

bool AnnouncementCard::isValid() const {
    using namespace detail_Announcement;
    if (!isValidIdentifier(id) || !oneOf(size, {u"compact", u"large"}) ||
        !oneOf(navigation, {u"horizontal", u"vertical"}) || !oneOf(type, {u"info", u"promo", u"critical"}) ||
        audience != u"all")
        return false;
    if (pages.empty() || pages.size() > std::size_t(maxPages))
        return false;
    QStringList seen;
    for (const auto& page : pages) {
        if (!page.isValid() || seen.contains(page.id))
            return false;
        seen.append(page.id);
    }
    return true;
}

bool AnnouncementCard::isEligible(std::chrono::system_clock::time_point now,
                                  const QString& appVersion) const {
    if (!isValid())
        return false;
    if (startsAt) {
        const auto start = parseAnnouncementDate(QStringView(*startsAt));
        if (!start || now < *start)
            return false;
    }
    if (endsAt) {
        const auto end = parseAnnouncementDate(QStringView(*endsAt));
        if (!end || now >= *end)
            return false;
    }
    if (minVersion) {
        const auto order = compareVersionTexts(appVersion, *minVersion);
        if (!order || *order < 0)
            return false;
    }
    if (maxVersion) {
        const auto order = compareVersionTexts(appVersion, *maxVersion);
        if (!order || *order > 0)
            return false;
    }
    return true;
}

bool AccountMessage::isValid() const {
    return detail_Announcement::isLowerHex32(id) && content.isValid() && kind == u"announcement_preview";
}

} // namespace zv
