// The text-module library routes of the API client: fetch by library revision, save and delete
// one module against an expected revision, with the stale answer carrying the service's state.

#include "networking/TextModuleTypes.h"

#include "foundation/Json.h"
#include "foundation/Scheduler.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace zv::detail_TextModuleRoutes {

bool isInteger(const QJsonValue& v) {
    return v.isDouble() && v.toDouble() == double(v.toInteger()) && std::abs(v.toDouble()) < 9.0e15;
}

std::optional<QJsonObject> objectOf(const QByteArray& body) {
    return json::parseObject(body);
}

// Present and not null.
bool has(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
}

// What makes an answer to a save or delete a failure: no answer, a refused sign-in, a stale revision
// (carrying the service's state) or an envelope that is not a success.
std::optional<TextModuleRouteError> writeFailure(const APIResult<RawResponse>& answer, WallTime now) {
    if (!answer)
        return TextModuleRouteError(answer.error());
    if (answer->status == 401)
        return TextModuleRouteError(APIError::unauthorized());
    if (auto stale = textModuleStaleAnswer(answer->body, answer->status, now))
        return TextModuleRouteError(std::move(*stale));
    if (auto valid = APIClient::validateEnvelope(answer->body, answer->status, false); !valid)
        return TextModuleRouteError(valid.error());
    return std::nullopt;
}

} // namespace zv::detail_TextModuleRoutes

namespace zv {

std::optional<WallTime> parseTextModuleDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return WallTime(std::chrono::milliseconds(parsed.toMSecsSinceEpoch()));
}

std::optional<TextModuleServerState> textModuleServerState(const QJsonValue& wire, WallTime now) {
    using namespace detail_TextModuleRoutes;
    using namespace TextModuleServerStateCase;
    if (!wire.isObject())
        return std::nullopt;
    const QJsonObject o = wire.toObject();
    const QUuid id = QUuid::fromString(o.value(QStringLiteral("id")).toString());
    const QJsonValue revision = o.value(QStringLiteral("revision"));
    if (id.isNull() || !isInteger(revision))
        return std::nullopt;
    if (o.value(QStringLiteral("deleted")).toBool())
        return TextModuleServerState(Deleted{id, int(revision.toInteger())});
    for (const char* key : {"title", "aliases", "body_source", "is_enabled", "schema_version"})
        if (!has(o, key))
            return std::nullopt;
    const QJsonValue title = o.value(QStringLiteral("title")), aliases = o.value(QStringLiteral("aliases")),
                     body = o.value(QStringLiteral("body_source")),
                     enabled = o.value(QStringLiteral("is_enabled")),
                     schema = o.value(QStringLiteral("schema_version"));
    if (!title.isString() || !aliases.isArray() || !body.isString() || !enabled.isBool() ||
        !isInteger(schema))
        return std::nullopt;
    TextModule m;
    m.id = id;
    m.title = title.toString();
    for (const QJsonValue& alias : aliases.toArray()) {
        if (!alias.isString())
            return std::nullopt;
        m.spokenAliases.append(alias.toString());
    }
    m.bodySource = body.toString();
    m.isEnabled = enabled.toBool();
    m.schemaVersion = int(schema.toInteger());
    m.revision = int(revision.toInteger());
    m.updatedAt = parseTextModuleDate(o.value(QStringLiteral("updated_at")).toString()).value_or(now);
    return TextModuleServerState(Live{m});
}

std::optional<TextModuleStaleError> textModuleStaleAnswer(const QByteArray& body, int status, WallTime now) {
    using namespace detail_TextModuleRoutes;
    if (status != 409)
        return std::nullopt;
    const auto o = objectOf(body);
    if (!o)
        return std::nullopt;
    const QJsonValue error = o->value(QStringLiteral("error"));
    if (!error.isUndefined() && !error.isNull() && !error.isString())
        return std::nullopt;
    std::optional<TextModuleServerState> current;
    if (has(*o, "current")) {
        // A current state without its id or revision, or with a mistyped member, does not read.
        const QJsonValue c = o->value(QStringLiteral("current"));
        if (!c.isObject())
            return std::nullopt;
        const QJsonObject co = c.toObject();
        if (!co.value(QStringLiteral("id")).isString() || !isInteger(co.value(QStringLiteral("revision"))))
            return std::nullopt;
        for (const char* key : {"title", "body_source", "updated_at"})
            if (has(co, key) && !co.value(QLatin1String(key)).isString())
                return std::nullopt;
        for (const char* key : {"deleted", "is_enabled"})
            if (has(co, key) && !co.value(QLatin1String(key)).isBool())
                return std::nullopt;
        if (has(co, "aliases") && !co.value(QStringLiteral("aliases")).isArray())
            return std::nullopt;
        if (has(co, "schema_version") && !isInteger(co.value(QStringLiteral("schema_version"))))
            return std::nullopt;
        current = textModuleServerState(c, now);
    }
    if (error.toString() != QLatin1String("text_module_stale"))
        return std::nullopt;
    return TextModuleStaleError{current};
}

std::expected<TextModuleLibraryFetch, QString> decodeTextModuleLibrary(const QByteArray& body, WallTime now) {
    using namespace detail_TextModuleRoutes;
    const auto o = objectOf(body);
    if (!o)
        return std::unexpected(QStringLiteral("kein JSON-Objekt"));
    const QJsonValue success = o->value(QStringLiteral("success"));
    const QJsonValue revision = o->value(QStringLiteral("library_revision"));
    if (!success.isBool() || !isInteger(revision))
        return std::unexpected(QStringLiteral("success oder library_revision fehlt"));
    if (!success.toBool())
        return std::unexpected(QStringLiteral("success ist false"));
    TextModuleLibraryFetch fetch;
    fetch.libraryRevision = revision.toInteger();
    if (o->value(QStringLiteral("unchanged")).toBool()) {
        fetch.unchanged = true;
        return fetch;
    }
    const QJsonValue modules = o->value(QStringLiteral("modules"));
    if (!modules.isArray())
        return std::unexpected(QStringLiteral("modules fehlt"));
    for (const QJsonValue& entry : modules.toArray()) {
        const auto state = textModuleServerState(entry, now);
        const auto* live = state ? std::get_if<TextModuleServerStateCase::Live>(&*state) : nullptr;
        if (!live)
            return std::unexpected(QStringLiteral("Modul unlesbar oder gelöscht"));
        fetch.modules.append(live->module);
    }
    return fetch;
}

QJsonObject textModulePutBody(const TextModule& module, int expectedRevision) {
    return {{QStringLiteral("id"), module.id.toString(QUuid::WithoutBraces).toLower()},
            {QStringLiteral("title"), module.title},
            {QStringLiteral("aliases"), QJsonArray::fromStringList(module.spokenAliases)},
            {QStringLiteral("expected_revision"), expectedRevision},
            {QStringLiteral("body_source"), module.bodySource},
            {QStringLiteral("is_enabled"), module.isEnabled},
            {QStringLiteral("schema_version"), module.schemaVersion}};
}

QJsonObject textModuleDeleteBody(const QUuid& id, int expectedRevision) {
    return {{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toLower()},
            {QStringLiteral("expected_revision"), expectedRevision}};
}

CallHandle fetchTextModules(APIClient& client, std::optional<qint64> libraryRevision, const QString& token,
                            Completion<TextModuleLibraryFetch> done) {
    Endpoint endpoint{
        .resource = QStringLiteral("text_modules"), .method = QStringLiteral("GET"), .authToken = token};
    if (libraryRevision)
        endpoint.query.append({QStringLiteral("if_library_revision"), QString::number(*libraryRevision)});
    return client.send<TextModuleLibraryFetch>(
        endpoint,
        [](const QByteArray& body) { return decodeTextModuleLibrary(body, Scheduler::current().wallNow()); },
        std::move(done));
}

CallHandle putTextModule(APIClient& client, const TextModule& module, int expectedRevision,
                         const QString& token,
                         std::function<void(std::expected<TextModule, TextModuleRouteError>)> done) {
    using namespace detail_TextModuleRoutes;
    return client.perform(
        {.resource = QStringLiteral("text_modules"),
         .method = QStringLiteral("PUT"),
         .body = jsonBody(textModulePutBody(module, expectedRevision)),
         .authToken = token},
        [done = std::move(done)](APIResult<RawResponse> answer) {
            using Fail = std::unexpected<TextModuleRouteError>;
            const WallTime now = Scheduler::current().wallNow();
            if (auto failure = writeFailure(answer, now))
                return done(Fail(std::move(*failure)));
            const auto o = objectOf(answer->body);
            if (!o || !o->value(QStringLiteral("success")).toBool()) {
                APIClient::logDecoding(QStringLiteral("text_modules"), QStringLiteral("Antwort ohne Erfolg"));
                return done(Fail(APIError::decoding()));
            }
            const auto state = textModuleServerState(o->value(QStringLiteral("module")), now);
            const auto* live = state ? std::get_if<TextModuleServerStateCase::Live>(&*state) : nullptr;
            if (!live) {
                APIClient::logDecoding(QStringLiteral("text_modules"),
                                       QStringLiteral("Modul unlesbar oder gelöscht"));
                return done(Fail(APIError::decoding()));
            }
            done(live->module);
        });
}

CallHandle deleteTextModule(APIClient& client, const QUuid& id, int expectedRevision, const QString& token,
                            std::function<void(std::expected<void, TextModuleRouteError>)> done) {
    return client.perform(
        {.resource = QStringLiteral("text_modules"),
         .method = QStringLiteral("DELETE"),
         .body = jsonBody(textModuleDeleteBody(id, expectedRevision)),
         .authToken = token},
        [done = std::move(done)](APIResult<RawResponse> answer) {
            using Fail = std::unexpected<TextModuleRouteError>;
            if (answer && answer->status == 404)
                return done({});
            if (auto failure = detail_TextModuleRoutes::writeFailure(answer, Scheduler::current().wallNow()))
                return done(Fail(std::move(*failure)));
            done({});
        });
}

} // namespace zv
