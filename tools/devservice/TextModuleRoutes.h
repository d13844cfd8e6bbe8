#pragma once
// The development service's text-module libraries, one per bearer token, behind the
// "text_modules" route: GET lists the live modules with the library revision (or answers
// "unchanged" for "if_library_revision" equal to it); PUT stores one module when its
// "expected_revision" equals the module's revision (0 for a new one), else 409
// "text_module_stale" with the module's current state; a title or alias another live module
// already has is refused with 409 "text_module_name_conflict"; DELETE marks a module deleted
// under the same revision check and answers 404 for a module it does not hold. Tests change a
// library as another device would with change() and remove(), refuse the next save or delete
// with refuseNext(), and hold the answer to the next save or delete with holdNext() until
// DevService::release() is called with its name.
//
// The service speaks the wire form on its own (it shares no code with the client).

#include <QJsonObject>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace zv::dev {

class DevService;
struct RecordedRequest;
struct Response;

class TextModuleLibrary {
public:
    // A module in the wire form (with "revision" and "deleted"), or none.
    std::optional<QJsonObject> module(const QString& token, const QString& id) const;
    int libraryRevision(const QString& token) const;
    // Another device's save of the wire fields present ("title", "aliases", "body_source",
    // "is_enabled", "schema_version"); raises the module's and the library's revision.
    void change(const QString& token, const QString& id, const QJsonObject& fields);
    void remove(const QString& token, const QString& id);
    // The next PUT or DELETE is refused with this status and error code.
    void refuseNext(const QString& token, int status, const QString& code);
    // The answer to the next PUT or DELETE (done at once) is sent only once `name` is released.
    void holdNext(const QString& token, const QString& name);

    Response get(const RecordedRequest& request) const;
    Response put(const RecordedRequest& request);
    Response erase(const RecordedRequest& request);

private:
    Response store(const RecordedRequest& request);
    Response drop(const RecordedRequest& request);
    Response held(const RecordedRequest& request, Response response);
    struct Account {
        int libraryRevision = 1;
        std::map<QString, QJsonObject> modules; // lower-case id → wire form
        std::optional<std::pair<int, QString>> refusal;
        std::optional<QString> hold;
    };
    QJsonObject stamped(QJsonObject module, int revision) const;

    mutable std::mutex mutex_;
    mutable std::map<QString, Account> accounts_;
};

// Installs the route on `service`; the library lives as long as the route.
std::shared_ptr<TextModuleLibrary> installTextModuleRoutes(DevService& service);

} // namespace zv::dev
