#include "models/Announcement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace zv::detail_AnnouncementTest {

using namespace Qt::StringLiterals;
using namespace std::chrono;

QJsonObject copy(const QString& title) {
    return QJsonObject{{u"title"_s, title}, {u"body"_s, u"Text"_s}, {u"button"_s, u"OK"_s}};
}

QJsonObject page(const QString& id) {
    return QJsonObject{{u"id"_s, id},
                       {u"layout"_s, u"hero"_s},
                       {u"action"_s, u"next"_s},
                       {u"texts"_s, QJsonObject{{u"de"_s, copy(u"Neu"_s)}, {u"en"_s, copy(u"New"_s)}}}};
}

QJsonObject card() {
    return QJsonObject{{u"id"_s, u"spring-2026"_s},        {u"size"_s, u"compact"_s},
                       {u"navigation"_s, u"horizontal"_s}, {u"type"_s, u"info"_s},
                       {u"audience"_s, u"all"_s},          {u"pages"_s, QJsonArray{page(u"p1"_s)}}};
}

// Applies `edit` to the first page of the card JSON.
std::function<void(QJsonObject&)> onPage(std::function<void(QJsonObject&)> edit) {
    return [edit](QJsonObject& c) {
        QJsonArray pages = c[u"pages"_s].toArray();
        QJsonObject p = pages[0].toObject();
        edit(p);
        pages[0] = p;
        c[u"pages"_s] = pages;
    };
}

std::function<void(QJsonObject&)> onCopy(const QString& language, const QString& key,
                                         const QJsonValue& value) {
    return onPage([=](QJsonObject& p) {
        QJsonObject texts = p[u"texts"_s].toObject();
        QJsonObject c = texts[language].toObject();
        c[key] = value;
        texts[language] = c;
        p[u"texts"_s] = texts;
    });
}

TEST(AnnouncementCard, ReadsAllFields) {
    QJsonObject json = card();
    json[u"starts_at"_s] = u"2026-01-01T00:00:00Z"_s;
    json[u"max_app_version"_s] = QJsonValue::Null;
    json[u"unknown"_s] = 5;
    QJsonObject p = page(u"p1"_s);
    p[u"image"_s] = u"https://zelvan.at/a.png"_s;
    json[u"pages"_s] = QJsonArray{p};

    const auto read = AnnouncementCard::fromJson(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, u"spring-2026"_s);
    EXPECT_EQ(read->startsAt, u"2026-01-01T00:00:00Z"_s);
    EXPECT_EQ(read->maxVersion, std::nullopt);
    ASSERT_EQ(read->pages.size(), 1u);
    EXPECT_EQ(read->pages[0].image, u"https://zelvan.at/a.png"_s);
    EXPECT_EQ(read->pages[0].texts.value(u"en"_s).title, u"New"_s);
    EXPECT_TRUE(read->isValid());

    EXPECT_EQ(read->pages[0].copyForLanguage(u"en-GB")->title, u"New"_s);
    EXPECT_EQ(read->pages[0].copyForLanguage(u"fr")->title, u"Neu"_s);
    AnnouncementCard::Page germanOnly = read->pages[0];
    germanOnly.texts.remove(u"de"_s);
    EXPECT_FALSE(germanOnly.copyForLanguage(u"de-AT")); // no fallback to English

    // Composed and decomposed spellings are the same text.
    AnnouncementCard composed = *read;
    composed.pages[0].texts[u"de"_s].title = u"Gr\u00fc\u00dfe"_s;
    AnnouncementCard decomposed = *read;
    decomposed.pages[0].texts[u"de"_s].title = u"Gru\u0308\u00dfe"_s;
    EXPECT_EQ(composed, decomposed);
    decomposed.pages[0].texts[u"de"_s].badge = u""_s;
    EXPECT_NE(composed, decomposed);
}

TEST(AnnouncementCard, ReadFailures) {
    const std::vector<std::pair<const char*, std::function<void(QJsonObject&)>>> cases{
        {"missing id", [](QJsonObject& c) { c.remove(u"id"_s); }},
        {"size not text", [](QJsonObject& c) { c[u"size"_s] = 1; }},
        {"optional of wrong type", [](QJsonObject& c) { c[u"ends_at"_s] = 12; }},
        {"pages not a list", [](QJsonObject& c) { c[u"pages"_s] = QJsonObject{}; }},
        {"page without texts", onPage([](QJsonObject& p) { p.remove(u"texts"_s); })},
        {"copy without button", onPage([](QJsonObject& p) {
             p[u"texts"_s] = QJsonObject{{u"de"_s, QJsonObject{{u"title"_s, u"t"_s}, {u"body"_s, u"b"_s}}}};
         })},
    };
    for (const auto& [name, edit] : cases) {
        QJsonObject json = card();
        edit(json);
        EXPECT_FALSE(AnnouncementCard::fromJson(json)) << name;
    }
    EXPECT_FALSE(AnnouncementCard::fromJson(QJsonArray{}));
}

TEST(AnnouncementCard, Validity) {
    const QString id100 = u"a"_s + QString(99, u'b');
    const std::vector<std::tuple<const char*, std::function<void(QJsonObject&)>, bool>> cases{
        {"fixture", [](QJsonObject&) {}, true},
        {"id of 100", [&](QJsonObject& c) { c[u"id"_s] = id100; }, true},
        {"id of 101", [&](QJsonObject& c) { c[u"id"_s] = id100 + u'c'; }, false},
        {"id starts with _", [](QJsonObject& c) { c[u"id"_s] = u"_card"_s; }, false},
        {"id starts with -", [](QJsonObject& c) { c[u"id"_s] = u"-card"_s; }, false},
        {"id with line feed", [](QJsonObject& c) { c[u"id"_s] = u"card\n"_s; }, false},
        {"id with umlaut", [](QJsonObject& c) { c[u"id"_s] = u"kärtchen"_s; }, false},
        {"size", [](QJsonObject& c) { c[u"size"_s] = u"huge"_s; }, false},
        {"navigation", [](QJsonObject& c) { c[u"navigation"_s] = u"diagonal"_s; }, false},
        {"type", [](QJsonObject& c) { c[u"type"_s] = u"warning"_s; }, false},
        {"audience", [](QJsonObject& c) { c[u"audience"_s] = u"testers"_s; }, false},
        {"no pages", [](QJsonObject& c) { c[u"pages"_s] = QJsonArray{}; }, false},
        {"eight pages",
         [](QJsonObject& c) {
             QJsonArray pages;
             for (int i = 0; i < 8; ++i)
                 pages.append(page(u"p%1"_s.arg(i)));
             c[u"pages"_s] = pages;
         },
         true},
        {"nine pages",
         [](QJsonObject& c) {
             QJsonArray pages;
             for (int i = 0; i < 9; ++i)
                 pages.append(page(u"p%1"_s.arg(i)));
             c[u"pages"_s] = pages;
         },
         false},
        {"duplicate page ids",
         [](QJsonObject& c) {
             c[u"pages"_s] = QJsonArray{page(u"a"_s), page(u"a"_s)};
         },
         false},
        {"layout", onPage([](QJsonObject& p) { p[u"layout"_s] = u"banner"_s; }), false},
        {"action", onPage([](QJsonObject& p) { p[u"action"_s] = u"close"_s; }), false},
        {"url action without url", onPage([](QJsonObject& p) { p[u"action"_s] = u"url"_s; }), false},
        {"url action with url", onPage([](QJsonObject& p) {
             p[u"action"_s] = u"url"_s;
             p[u"url"_s] = u"https://www.zelvan.at/neu"_s;
         }),
         true},
        {"url on another host", onPage([](QJsonObject& p) { p[u"url"_s] = u"https://example.com/"_s; }),
         false},
        {"image on plain http", onPage([](QJsonObject& p) { p[u"image"_s] = u"http://zelvan.at/a.png"_s; }),
         false},
        {"any fallback image", onPage([](QJsonObject& p) { p[u"fallback_image"_s] = u"not a link"_s; }),
         true},
        {"en texts missing", onPage([](QJsonObject& p) {
             p[u"texts"_s] = QJsonObject{{u"de"_s, copy(u"Neu"_s)}, {u"fr"_s, copy(u"Nouveau"_s)}};
         }),
         false},
        {"unchecked extra language", onPage([](QJsonObject& p) {
             QJsonObject texts = p[u"texts"_s].toObject();
             texts[u"fr"_s] = copy(u""_s);
             p[u"texts"_s] = texts;
         }),
         true},
        {"title of 80", onCopy(u"de"_s, u"title"_s, QString(80, u'x')), true},
        {"title of 81", onCopy(u"de"_s, u"title"_s, QString(81, u'x')), false},
        // 80 user-perceived characters, 160 code units
        {"title of 80 decomposed", onCopy(u"de"_s, u"title"_s, u"a\u0308"_s.repeated(80)), true},
        {"empty body", onCopy(u"en"_s, u"body"_s, u""_s), false},
        {"body of 401", onCopy(u"en"_s, u"body"_s, QString(401, u'x')), false},
        {"button of 41", onCopy(u"en"_s, u"button"_s, QString(41, u'x')), false},
        {"badge of 48", onCopy(u"en"_s, u"badge"_s, QString(48, u'x')), true},
        {"badge of 49", onCopy(u"en"_s, u"badge"_s, QString(49, u'x')), false},
        {"empty badge", onCopy(u"en"_s, u"badge"_s, u""_s), true},
    };
    for (const auto& [name, edit, valid] : cases) {
        QJsonObject json = card();
        edit(json);
        const auto read = AnnouncementCard::fromJson(json);
        ASSERT_TRUE(read) << name;
        EXPECT_EQ(read->isValid(), valid) << name;
    }
}

TEST(AnnouncementCard, HttpsURL) {
    const std::vector<std::pair<std::optional<QString>, bool>> cases{
        {u"https://zelvan.at/bild.png"_s, true},
        {u"https://cdn.ZELVAN.AT/bild.png"_s, true},
        {u"HTTPS://zelvanvoice.com:443/x"_s, true},
        {u"https://qelto.at"_s, true},
        {u"http://zelvan.at/bild.png"_s, false},
        {u"https://user@zelvan.at/"_s, false},
        {u"https://user:pw@zelvan.at/"_s, false},
        {u"https://zelvan.at:8443/"_s, false},
        {u"https://evilzelvan.at/"_s, false},
        {u"https://zelvan.at.evil.com/"_s, false},
        {u"https:///pfad"_s, false},
        {u"zelvan.at/bild.png"_s, false},
        {u"https://zel van.at/"_s, false},
        {u""_s, false},
        {std::nullopt, false},
    };
    for (const auto& [text, permitted] : cases) {
        const auto url = AnnouncementCard::httpsURL(text);
        EXPECT_EQ(url.has_value(), permitted) << text.value_or(u"<none>"_s).toStdString();
        if (url) {
            EXPECT_EQ(url->toString(), QUrl(*text).toString());
        }
    }
}

TEST(AnnouncementCard, Eligibility) {
    const auto now = sys_days(2026y / March / 1) + 12h;
    struct Case {
        const char* name;
        std::function<void(AnnouncementCard&)> edit;
        QString appVersion;
        bool eligible;
    };
    const std::vector<Case> cases{
        {"no bounds", [](AnnouncementCard&) {}, u"1.4.0"_s, true},
        {"invalid card", [](AnnouncementCard& c) { c.audience = u"some"_s; }, u"1.4.0"_s, false},
        {"exactly at start", [](AnnouncementCard& c) { c.startsAt = u"2026-03-01T13:00:00+01:00"_s; }, u"1"_s,
         true},
        {"before start", [](AnnouncementCard& c) { c.startsAt = u"2026-03-01T12:00:00.001Z"_s; }, u"1"_s,
         false},
        {"exactly at end", [](AnnouncementCard& c) { c.endsAt = u"2026-03-01T12:00:00Z"_s; }, u"1"_s, false},
        {"before end", [](AnnouncementCard& c) { c.endsAt = u"2026-03-01T12:00:00.5Z"_s; }, u"1"_s, true},
        {"unparsable start", [](AnnouncementCard& c) { c.startsAt = u"2026-03-01"_s; }, u"1"_s, false},
        {"start without zone", [](AnnouncementCard& c) { c.startsAt = u"2026-02-01T00:00:00"_s; }, u"1"_s,
         false},
        {"min equals version", [](AnnouncementCard& c) { c.minVersion = u"1.4"_s; }, u"1.4.0"_s, true},
        {"below min", [](AnnouncementCard& c) { c.minVersion = u"1.10"_s; }, u"1.9.9"_s, false},
        {"max equals version", [](AnnouncementCard& c) { c.maxVersion = u"2.0"_s; }, u"2"_s, true},
        {"above max", [](AnnouncementCard& c) { c.maxVersion = u"2.0"_s; }, u"2.0.1"_s, false},
        {"app version not a version, min", [](AnnouncementCard& c) { c.minVersion = u"1.0"_s; }, u"1.4b"_s,
         false},
        {"app version not a version, max", [](AnnouncementCard& c) { c.maxVersion = u"9.0"_s; }, u"1.x"_s,
         false},
        {"bound not a version", [](AnnouncementCard& c) { c.maxVersion = u"beta"_s; }, u"1.4"_s, false},
        // Beyond the nanosecond clock's 2262: far future, never wrapped into the past.
        {"ends 9999-12-31", [](AnnouncementCard& c) { c.endsAt = u"9999-12-31T23:59:59Z"_s; }, u"1"_s, true},
        {"starts 2824", [](AnnouncementCard& c) { c.startsAt = u"2824-06-01T12:00:00Z"_s; }, u"1"_s, false},
        {"ended in year 0", [](AnnouncementCard& c) { c.endsAt = u"0000-01-01T00:00:00Z"_s; }, u"1"_s, false},
    };
    const auto base = AnnouncementCard::fromJson(card());
    ASSERT_TRUE(base);
    for (const auto& c : cases) {
        AnnouncementCard edited = *base;
        c.edit(edited);
        EXPECT_EQ(edited.isEligible(now, c.appVersion), c.eligible) << c.name;
    }
}

TEST(AccountMessages, ReadAndValidate) {
    const QString goodId = u"0123456789abcdef0123456789abcdef"_s;
    auto message = [&](const QString& id, const QString& kind) {
        return QJsonObject{{u"id"_s, id}, {u"kind"_s, kind}, {u"content"_s, card()}};
    };
    const QJsonObject json{
        {u"messages"_s, QJsonArray{message(goodId, u"announcement_preview"_s)}},
        {u"dismissed_announcements"_s, QJsonArray{u"old-card"_s}},
    };
    const auto response = AccountMessagesResponse::fromJson(json);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->dismissedAnnouncements, QStringList{u"old-card"_s});
    ASSERT_EQ(response->messages.size(), 1u);
    EXPECT_TRUE(response->messages[0].isValid());
    EXPECT_EQ(response->messages[0].content, *AnnouncementCard::fromJson(card()));

    const std::vector<std::pair<QJsonObject, const char*>> invalid{
        {message(u"0123456789abcdef0123456789abcdeF"_s, u"announcement_preview"_s), "upper-case hex"},
        {message(goodId.left(31), u"announcement_preview"_s), "31 characters"},
        {message(goodId, u"notice"_s), "other kind"},
    };
    for (const auto& [object, name] : invalid) {
        const auto read = AccountMessage::fromJson(object);
        ASSERT_TRUE(read) << name;
        EXPECT_FALSE(read->isValid()) << name;
    }

    // One broken message fails the whole answer.
    QJsonObject broken = json;
    QJsonObject noContent = message(goodId, u"announcement_preview"_s);
    noContent.remove(u"content"_s);
    broken[u"messages"_s] = QJsonArray{message(goodId, u"announcement_preview"_s), noContent};
    EXPECT_FALSE(AccountMessagesResponse::fromJson(broken));
    broken = json;
    broken.remove(u"dismissed_announcements"_s);
    EXPECT_FALSE(AccountMessagesResponse::fromJson(broken));
}

} // namespace zv::detail_AnnouncementTest
