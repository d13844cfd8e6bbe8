#pragma once
// The service's text-module library as the client reads it: one module of the wire form turned
// into the service's view of it, the stale answer of a save or delete, the result of a library
// fetch, and the three requests of the route.

#include "networking/APIClient.h"
#include "networking/APIError.h"
#include "networking/TextModuleServerState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>
#include <variant>

namespace zv {

// A save or delete met a newer state of the module on the service.
struct TextModuleStaleError {
    std::optional<TextModuleServerState> current;
    bool operator==(const TextModuleStaleError&) const = default;
};
using TextModuleRouteError = std::variant<APIError, TextModuleStaleError>;

struct TextModuleLibraryFetch {
    bool unchanged = false;
    QList<TextModule> modules; // in the service's order; empty when unchanged
    qint64 libraryRevision = 0;
    bool operator==(const TextModuleLibraryFetch&) const = default;
};

// One module of the wire form; none when it is not usable. `now` stands in for a missing or
// unreadable "updated_at".
std::optional<TextModuleServerState> textModuleServerState(const QJsonValue& wire, WallTime now);
// An internet date and time to the second with "Z" or an hour and minute offset; no fractions.
std::optional<WallTime> parseTextModuleDate(const QString& text);
// A stale answer (409 "text_module_stale" with a readable body), or none.
std::optional<TextModuleStaleError> textModuleStaleAnswer(const QByteArray& body, int status, WallTime now);
std::expected<TextModuleLibraryFetch, QString> decodeTextModuleLibrary(const QByteArray& body, WallTime now);
QJsonObject textModulePutBody(const TextModule& module, int expectedRevision);
QJsonObject textModuleDeleteBody(const QUuid& id, int expectedRevision);

// The three requests of the "text_modules" route through the client's router request.
CallHandle fetchTextModules(APIClient& client, std::optional<qint64> libraryRevision, const QString& token,
                            Completion<TextModuleLibraryFetch> done);
CallHandle putTextModule(APIClient& client, const TextModule& module, int expectedRevision,
                         const QString& token,
                         std::function<void(std::expected<TextModule, TextModuleRouteError>)> done);
CallHandle deleteTextModule(APIClient& client, const QUuid& id, int expectedRevision, const QString& token,
                            std::function<void(std::expected<void, TextModuleRouteError>)> done);

} // namespace zv
