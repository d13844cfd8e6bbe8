#include "devservice/TextModuleRoutes.h"

#include "devservice/DevService.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace zv::dev {

namespace detail_TextModuleRoutes {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Response answer(int status, const QJsonObject& body) {
    return {.status = status, .body = compact(body)};
}

Response refusal(int status, const QString& code, const std::optional<QJsonObject>& current = std::nullopt) {
    QJsonObject body{{QStringLiteral("success"), false}, {QStringLiteral("error"), code}};
    if (current)
        body.insert(QStringLiteral("current"), *current);
    return answer(status, body);
}

QString tokenOf(const RecordedRequest& request) {
    const QByteArray header = request.header("Authorization");
    return header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)).trimmed() : QString();
}

// Lower case, letters and digits with single spaces: close enough to tell names apart here.
QString nameKey(const QString& name) {
    QString out;
    bool gap = false;
    for (QChar c : name.normalized(QString::NormalizationForm_C).toLower()) {
        if (!c.isLetterOrNumber() && !c.isMark()) {
            gap = true;
            continue;
        }
        if (gap && !out.isEmpty())
            out += u' ';
        gap = false;
        out += c;
    }
    return out;
}

QStringList namesOf(const QJsonObject& module) {
    QStringList out{nameKey(module.value(QStringLiteral("title")).toString())};
    for (const QJsonValue& alias : module.value(QStringLiteral("aliases")).toArray())
        out << nameKey(alias.toString());
    return out;
}

} // namespace detail_TextModuleRoutes

QJsonObject TextModuleLibrary::stamped(QJsonObject module, int revision) const {
    module.insert(QStringLiteral("revision"), revision);
    // A fixed day with the revision as seconds: no clock, and each save has its own time.
    module.insert(QStringLiteral("updated_at"), QStringLiteral("2026-01-01T00:%1:%2Z")
                                                    .arg(revision / 60 % 60, 2, 10, QLatin1Char('0'))
                                                    .arg(revision % 60, 2, 10, QLatin1Char('0')));
    return module;
}

std::optional<QJsonObject> TextModuleLibrary::module(const QString& token, const QString& id) const {
    std::lock_guard lock(mutex_);
    const auto& modules = accounts_[token].modules;
    const auto it = modules.find(id.toLower());
    return it == modules.end() ? std::nullopt : std::optional(it->second);
}

int TextModuleLibrary::libraryRevision(const QString& token) const {
    std::lock_guard lock(mutex_);
    return accounts_[token].libraryRevision;
}

void TextModuleLibrary::change(const QString& token, const QString& id, const QJsonObject& fields) {
    std::lock_guard lock(mutex_);
    Account& account = accounts_[token];
    QJsonObject& module = account.modules[id.toLower()];
    const int revision = module.value(QStringLiteral("revision")).toInt() + 1;
    if (module.isEmpty())
        module = {
            {QStringLiteral("id"), id.toLower()},      {QStringLiteral("title"), QString()},
            {QStringLiteral("aliases"), QJsonArray()}, {QStringLiteral("body_source"), QStringLiteral("x")},
            {QStringLiteral("is_enabled"), true},      {QStringLiteral("schema_version"), 1}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        module.insert(it.key(), it.value());
    module.remove(QStringLiteral("deleted"));
    module = stamped(module, revision);
    ++account.libraryRevision;
}

void TextModuleLibrary::remove(const QString& token, const QString& id) {
    std::lock_guard lock(mutex_);
    Account& account = accounts_[token];
    auto it = account.modules.find(id.toLower());
    if (it == account.modules.end())
        return;
    it->second =
        QJsonObject{{QStringLiteral("id"), id.toLower()},
                    {QStringLiteral("revision"), it->second.value(QStringLiteral("revision")).toInt() + 1},
                    {QStringLiteral("deleted"), true}};
    ++account.libraryRevision;
}

void TextModuleLibrary::refuseNext(const QString& token, int status, const QString& code) {
    using namespace detail_TextModuleRoutes;
    std::lock_guard lock(mutex_);
    accounts_[token].refusal = std::pair(status, code);
}

void TextModuleLibrary::holdNext(const QString& token, const QString& name) {
    std::lock_guard lock(mutex_);
    accounts_[token].hold = name;
}

Response TextModuleLibrary::held(const RecordedRequest& request, Response response) {
    using namespace detail_TextModuleRoutes;
    const QString token = tokenOf(request);
    if (token.isEmpty())
        return response;
    std::lock_guard lock(mutex_);
    if (auto name = std::exchange(accounts_[token].hold, std::nullopt))
        response.heldUntil = *name;
    return response;
}

Response TextModuleLibrary::put(const RecordedRequest& request) {
    return held(request, store(request));
}

Response TextModuleLibrary::erase(const RecordedRequest& request) {
    return held(request, drop(request));
}

Response TextModuleLibrary::get(const RecordedRequest& request) const {
    using namespace detail_TextModuleRoutes;
    const QString token = tokenOf(request);
    if (token.isEmpty())
        return refusal(401, QStringLiteral("unauthorized"));
    std::lock_guard lock(mutex_);
    const Account& account = accounts_[token];
    const QString known = request.queryItem(QStringLiteral("if_library_revision"));
    if (!known.isEmpty() && known == QString::number(account.libraryRevision))
        return answer(200, {{QStringLiteral("success"), true},
                            {QStringLiteral("unchanged"), true},
                            {QStringLiteral("library_revision"), account.libraryRevision}});
    QJsonArray modules;
    for (const auto& [id, module] : account.modules)
        if (!module.value(QStringLiteral("deleted")).toBool())
            modules.append(module);
    return answer(200, {{QStringLiteral("success"), true},
                        {QStringLiteral("modules"), modules},
                        {QStringLiteral("library_revision"), account.libraryRevision}});
}

Response TextModuleLibrary::store(const RecordedRequest& request) {
    using namespace detail_TextModuleRoutes;
    const QString token = tokenOf(request);
    if (token.isEmpty())
        return refusal(401, QStringLiteral("unauthorized"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString id = body.value(QStringLiteral("id")).toString().toLower();
    if (id.isEmpty() || !body.value(QStringLiteral("expected_revision")).isDouble())
        return refusal(400, QStringLiteral("invalid_request"));
    std::lock_guard lock(mutex_);
    Account& account = accounts_[token];
    if (auto scripted = std::exchange(account.refusal, std::nullopt))
        return refusal(scripted->first, scripted->second);
    const auto it = account.modules.find(id);
    const int current =
        it == account.modules.end() ? 0 : it->second.value(QStringLiteral("revision")).toInt();
    if (body.value(QStringLiteral("expected_revision")).toInt() != current)
        return refusal(409, QStringLiteral("text_module_stale"),
                       it == account.modules.end() ? std::nullopt : std::optional(it->second));
    const QStringList names = namesOf(body);
    for (const auto& [otherID, other] : account.modules) {
        if (otherID == id || other.value(QStringLiteral("deleted")).toBool())
            continue;
        for (const QString& name : namesOf(other))
            if (names.contains(name))
                return refusal(409, QStringLiteral("text_module_name_conflict"));
    }
    QJsonObject module{{QStringLiteral("id"), id}};
    for (const char* key : {"title", "aliases", "body_source", "is_enabled", "schema_version"})
        module.insert(QLatin1String(key), body.value(QLatin1String(key)));
    module = stamped(module, current + 1);
    account.modules[id] = module;
    ++account.libraryRevision;
    return answer(200, {{QStringLiteral("success"), true}, {QStringLiteral("module"), module}});
}

Response TextModuleLibrary::drop(const RecordedRequest& request) {
    using namespace detail_TextModuleRoutes;
    const QString token = tokenOf(request);
    if (token.isEmpty())
        return refusal(401, QStringLiteral("unauthorized"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString id = body.value(QStringLiteral("id")).toString().toLower();
    std::lock_guard lock(mutex_);
    Account& account = accounts_[token];
    if (auto scripted = std::exchange(account.refusal, std::nullopt))
        return refusal(scripted->first, scripted->second);
    const auto it = account.modules.find(id);
    if (it == account.modules.end() || it->second.value(QStringLiteral("deleted")).toBool())
        return refusal(404, QStringLiteral("text_module_not_found"));
    const int current = it->second.value(QStringLiteral("revision")).toInt();
    if (body.value(QStringLiteral("expected_revision")).toInt() != current)
        return refusal(409, QStringLiteral("text_module_stale"), it->second);
    it->second = QJsonObject{{QStringLiteral("id"), id},
                             {QStringLiteral("revision"), current + 1},
                             {QStringLiteral("deleted"), true}};
    ++account.libraryRevision;
    return answer(200, {{QStringLiteral("success"), true}});
}

std::shared_ptr<TextModuleLibrary> installTextModuleRoutes(DevService& service) {
    auto library = std::make_shared<TextModuleLibrary>();
    service.setDefaultHandler(QStringLiteral("text_modules"), {}, [library](const RecordedRequest& request) {
        if (request.method == "PUT")
            return library->put(request);
        if (request.method == "DELETE")
            return library->erase(request);
        return library->get(request);
    });
    return library;
}

} // namespace zv::dev
