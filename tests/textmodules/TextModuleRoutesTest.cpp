// The text-module library routes against the development service over real HTTP: fetch by
// library revision, save and delete against an expected revision, stale answers with the
// service's state, name conflicts and refusals; and the reading of the wire form.

#include "devservice/TextModuleRoutes.h"
#include "devservice/DevService.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/TextModuleTypes.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {

namespace detail_TextModuleRoutesTest {

using test::scheduler;
using Live = TextModuleServerStateCase::Live;
using Deleted = TextModuleServerStateCase::Deleted;

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    const QString token = QStringLiteral("tok-A");

    dev::TextModuleLibrary& library() { return server.service().textModules(); }

    template <class R, class Call> R wait(Call call) {
        std::optional<R> out;
        call([&out](R result) { out = std::move(result); });
        EXPECT_TRUE(scheduler().pumpUntil([&] { return out.has_value(); }));
        return std::move(*out);
    }
    APIResult<TextModuleLibraryFetch> fetch(std::optional<qint64> revision) {
        return wait<APIResult<TextModuleLibraryFetch>>(
            [&](auto done) { fetchTextModules(client, revision, token, std::move(done)); });
    }
    std::expected<TextModule, TextModuleRouteError> put(const TextModule& m, int expected) {
        return wait<std::expected<TextModule, TextModuleRouteError>>(
            [&](auto done) { putTextModule(client, m, expected, token, std::move(done)); });
    }
    std::expected<void, TextModuleRouteError> remove(const QUuid& id, int expected) {
        return wait<std::expected<void, TextModuleRouteError>>(
            [&](auto done) { deleteTextModule(client, id, expected, token, std::move(done)); });
    }
    QJsonObject lastBody(const QByteArray& method) {
        const auto requests = server.service().requestsFor(QStringLiteral("text_modules"), {});
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (it->method == method)
                return QJsonDocument::fromJson(it->body).object();
        return {};
    }
};

TextModule module(const char* title) {
    TextModule m;
    m.id = QUuid::createUuid();
    m.title = QString::fromUtf8(title);
    m.spokenAliases = {QStringLiteral("Alias ") + m.title};
    m.bodySource = QStringLiteral("Hallo [[Name]]");
    return m;
}

using TextModuleRoutesTest = Fixture;

TEST_F(TextModuleRoutesTest, SaveFetchAndDeleteAgainstRevisions) {
    const TextModule brief = module("Brief");
    auto saved = put(brief, 0);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->revision, 1);
    EXPECT_EQ(saved->title, brief.title);
    const QJsonObject sent = lastBody("PUT");
    EXPECT_EQ(sent.value(QStringLiteral("id")), brief.id.toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(sent.keys(), (QStringList{QStringLiteral("aliases"), QStringLiteral("body_source"),
                                        QStringLiteral("expected_revision"), QStringLiteral("id"),
                                        QStringLiteral("is_enabled"), QStringLiteral("schema_version"),
                                        QStringLiteral("title")}));

    auto all = fetch(std::nullopt);
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->unchanged);
    ASSERT_EQ(all->modules.size(), 1);
    EXPECT_EQ(all->modules[0].id, brief.id);
    EXPECT_EQ(all->modules[0].updatedAt, *parseTextModuleDate(QStringLiteral("2026-01-01T00:00:01Z")));
    auto same = fetch(all->libraryRevision);
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->unchanged);
    EXPECT_EQ(server.service()
                  .requestsFor(QStringLiteral("text_modules"), {})
                  .back()
                  .queryItem(QStringLiteral("if_library_revision")),
              QString::number(all->libraryRevision));

    // Another device changed it: the save against revision 1 is stale, with the service's state.
    library().change(token, brief.id.toString(QUuid::WithoutBraces),
                     {{QStringLiteral("title"), QStringLiteral("Anders")}});
    auto stale = put(brief, 1);
    ASSERT_FALSE(stale);
    const auto* error = std::get_if<TextModuleStaleError>(&stale.error());
    ASSERT_TRUE(error && error->current);
    EXPECT_EQ(std::get<Live>(*error->current).module.title, QStringLiteral("Anders"));
    EXPECT_EQ(std::get<Live>(*error->current).module.revision, 2);

    // A name another module has is refused; a scripted refusal comes back as the server's code.
    auto clash = put(module("Anders"), 0);
    ASSERT_FALSE(clash);
    EXPECT_EQ(std::get<APIError>(clash.error()), APIError::server("text_module_name_conflict", 409));
    library().refuseNext(token, 422, QStringLiteral("text_module_limit"));
    auto refused = put(module("Neu"), 0);
    ASSERT_FALSE(refused);
    EXPECT_EQ(std::get<APIError>(refused.error()), APIError::server("text_module_limit", 422));

    // Delete: stale with the state, then accepted, then unknown (404) counts as done.
    auto staleDelete = remove(brief.id, 1);
    ASSERT_FALSE(staleDelete);
    EXPECT_TRUE(std::holds_alternative<TextModuleStaleError>(staleDelete.error()));
    EXPECT_TRUE(remove(brief.id, 2));
    EXPECT_EQ(lastBody("DELETE"),
              (QJsonObject{{QStringLiteral("id"), brief.id.toString(QUuid::WithoutBraces).toLower()},
                           {QStringLiteral("expected_revision"), 2}}));
    EXPECT_TRUE(remove(brief.id, 3));
    EXPECT_TRUE(remove(QUuid::createUuid(), 0));
    auto empty = fetch(std::nullopt);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->modules.isEmpty());

    // Without a token: unauthorized.
    auto anonymous = wait<APIResult<TextModuleLibraryFetch>>(
        [&](auto done) { fetchTextModules(client, std::nullopt, QString(), std::move(done)); });
    EXPECT_FALSE(anonymous);
}

TEST_F(TextModuleRoutesTest, WireForm) {
    const WallTime now = WallTime(std::chrono::seconds(42));
    const QJsonObject full{{QStringLiteral("id"), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")},
                           {QStringLiteral("title"), QStringLiteral("")},
                           {QStringLiteral("aliases"), QJsonArray()},
                           {QStringLiteral("revision"), 3},
                           {QStringLiteral("body_source"), QStringLiteral("x")},
                           {QStringLiteral("is_enabled"), true},
                           {QStringLiteral("schema_version"), 9},
                           {QStringLiteral("updated_at"), QStringLiteral("2025-03-01T10:30:00+01:00")}};
    auto state = textModuleServerState(full, now);
    ASSERT_TRUE(state);
    const TextModule& m = std::get<Live>(*state).module;
    EXPECT_EQ(m.updatedAt, *parseTextModuleDate(QStringLiteral("2025-03-01T09:30:00Z")));
    EXPECT_EQ(m.schemaVersion, 9);
    QJsonObject fraction = full;
    fraction.insert(QStringLiteral("updated_at"), QStringLiteral("2025-03-01T09:30:00.250Z"));
    EXPECT_EQ(std::get<Live>(*textModuleServerState(fraction, now)).module.updatedAt, now);
    QJsonObject noSwitch = full;
    noSwitch.remove(QStringLiteral("is_enabled"));
    EXPECT_EQ(textModuleServerState(noSwitch, now), std::nullopt);
    EXPECT_EQ(textModuleServerState(QJsonObject{{QStringLiteral("id"), full.value(QStringLiteral("id"))},
                                                {QStringLiteral("revision"), 4},
                                                {QStringLiteral("deleted"), true}},
                                    now),
              TextModuleServerState(Deleted{m.id, 4}));

    auto body = [](QJsonObject o) { return QJsonDocument(o).toJson(); };
    EXPECT_EQ(decodeTextModuleLibrary(body({{QStringLiteral("success"), true},
                                            {QStringLiteral("unchanged"), true},
                                            {QStringLiteral("modules"), QJsonArray{1}},
                                            {QStringLiteral("library_revision"), 5}}),
                                      now),
              (TextModuleLibraryFetch{true, {}, 5}));
    EXPECT_FALSE(decodeTextModuleLibrary(
        body({{QStringLiteral("success"), true}, {QStringLiteral("library_revision"), 5}}), now));
    QJsonObject gone = full;
    gone.insert(QStringLiteral("deleted"), true);
    EXPECT_FALSE(decodeTextModuleLibrary(body({{QStringLiteral("success"), true},
                                               {QStringLiteral("modules"), QJsonArray{gone}},
                                               {QStringLiteral("library_revision"), 5}}),
                                         now));

    // Stale answers.
    const QJsonObject staleNone{{QStringLiteral("success"), false},
                                {QStringLiteral("error"), QStringLiteral("text_module_stale")}};
    EXPECT_EQ(textModuleStaleAnswer(body(staleNone), 409, now), TextModuleStaleError{});
    EXPECT_EQ(textModuleStaleAnswer(body(staleNone), 400, now), std::nullopt);
    QJsonObject noTitle = full;
    noTitle.remove(QStringLiteral("title"));
    QJsonObject withCurrent = staleNone;
    withCurrent.insert(QStringLiteral("current"), noTitle);
    EXPECT_EQ(textModuleStaleAnswer(body(withCurrent), 409, now), TextModuleStaleError{});
    QJsonObject noRevision = full;
    noRevision.remove(QStringLiteral("revision"));
    withCurrent.insert(QStringLiteral("current"), noRevision);
    EXPECT_EQ(textModuleStaleAnswer(body(withCurrent), 409, now), std::nullopt);
}

} // namespace detail_TextModuleRoutesTest

} // namespace zv
