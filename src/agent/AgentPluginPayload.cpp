#include "agent/AgentPluginPayload.h"

#include "agent/AgentBuildSettings.h"
#include "agent/AgentIntegrationFiles.h"
#include "foundation/AppInfo.h"
#include "foundation/AtomicFile.h"
#include "foundation/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv {

namespace detail_AgentPluginPayload {

constexpr const char* kOwner = "ZelvanVoice";
constexpr const char* kDisplayName = "ZelvanVoice Agent-Modus";
constexpr const char* kDescription =
    "Meldet Ereignisse laufender Claude-Code-Sitzungen an die ZelvanVoice-App (Agent-Modus).";
constexpr const char* kMarker = ".zelvanvoice-payload.json";

QByteArray encoded(const QJsonObject& object) {
    // Keys sorted, one member per line, "/" not escaped.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QJsonObject handler(const QString& helper, const QString& verb, int timeout, bool async) {
    QJsonObject h{{QStringLiteral("type"), QStringLiteral("command")},
                  {QStringLiteral("command"), helper},
                  {QStringLiteral("args"), QJsonArray{verb}},
                  {QStringLiteral("timeout"), timeout}};
    if (async)
        h.insert(QStringLiteral("async"), true);
    return h;
}

QString pluginFolder(const QString& root) {
    return root + QLatin1Char('/') + AgentPluginPayload::pluginName();
}

bool writeAtomically(const QByteArray& data, const QString& target) {
    const QString name = target.section(QLatin1Char('/'), -1);
    return agentDateiAtomarSchreiben(target, name + QStringLiteral(".tmp-"), data, 0600);
}

} // namespace detail_AgentPluginPayload

namespace AgentPluginPayload {

bool developmentBuild() {
    return AppInfo::current().bundleIdentifier.endsWith(QLatin1String(".dev"));
}

QString pluginName() {
    return developmentBuild() ? QStringLiteral("zelvanvoice-agent-modus-dev")
                              : QStringLiteral("zelvanvoice-agent-modus");
}

QString marketplaceName() {
    return developmentBuild() ? QStringLiteral("zelvanvoice-dev") : QStringLiteral("zelvanvoice");
}

std::uint64_t pathHash(const QString& text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char byte : text.toUtf8()) {
        h ^= std::uint8_t(byte);
        h *= 0x100000001b3ULL;
    }
    return h % 1000000ULL;
}

QString pluginVersion(const QString& helperPath) {
    return QStringLiteral("1.%1.%2").arg(currentPayloadVersion).arg(pathHash(helperPath));
}

QByteArray marketplaceFile() {
    using namespace detail_AgentPluginPayload;
    const QJsonObject entry{{QStringLiteral("name"), pluginName()},
                            {QStringLiteral("source"), QStringLiteral("./") + pluginName()},
                            {QStringLiteral("description"), QLatin1String(kDescription)}};
    return encoded({{QStringLiteral("name"), marketplaceName()},
                    {QStringLiteral("owner"), QJsonObject{{QStringLiteral("name"), QLatin1String(kOwner)}}},
                    {QStringLiteral("plugins"), QJsonArray{entry}}});
}

QByteArray manifestFile(const QString& helperPath) {
    using namespace detail_AgentPluginPayload;
    return encoded({{QStringLiteral("name"), pluginName()},
                    {QStringLiteral("displayName"), QLatin1String(kDisplayName)},
                    {QStringLiteral("version"), pluginVersion(helperPath)},
                    {QStringLiteral("description"), QLatin1String(kDescription)},
                    {QStringLiteral("author"), QJsonObject{{QStringLiteral("name"), QLatin1String(kOwner)}}},
                    {QStringLiteral("homepage"), QLatin1String(agentsettings::kProductHomepage)}});
}

QByteArray hooksFile(const QString& helperPath) {
    using namespace detail_AgentPluginPayload;
    struct Row {
        const char* event;
        const char* verb;
        int timeout;
        bool async;
    };
    static constexpr Row rows[] = {
        {"Notification", "hook", 2, true},
        {"SessionEnd", "hook", 2, true},
        {"SessionStart", "hook", 2, true},
        {"StopFailure", "hook", 2, true},
        {"PermissionRequest", "permission", 2250, false},
        {"Stop", "stop", 600, false},
        {"SessionStart", "context", 5, false},
        {"UserPromptSubmit", "context", 5, false},
    };
    QJsonObject hooks;
    for (const Row& row : rows) {
        const QString event = QLatin1String(row.event);
        QJsonArray groups = hooks.value(event).toArray();
        groups.append(
            QJsonObject{{QStringLiteral("hooks"),
                         QJsonArray{handler(helperPath, QLatin1String(row.verb), row.timeout, row.async)}}});
        hooks.insert(event, groups);
    }
    return encoded({{QStringLiteral("hooks"), hooks}});
}

QByteArray mcpFile(const QString& helperPath) {
    using namespace detail_AgentPluginPayload;
    const QJsonObject server{{QStringLiteral("command"), helperPath},
                             {QStringLiteral("args"), QJsonArray{QStringLiteral("mcp")}}};
    return encoded({{QStringLiteral("mcpServers"), QJsonObject{{marketplaceName(), server}}}});
}

QByteArray markerFile(const QString& helperPath) {
    using namespace detail_AgentPluginPayload;
    return encoded({{QStringLiteral("payloadVersion"), currentPayloadVersion},
                    {QStringLiteral("pluginName"), pluginName()},
                    {QStringLiteral("helperPath"), helperPath}});
}

std::expected<void, AgentPluginPayloadError> write(const QString& root, const QString& helperPath) {
    using namespace detail_AgentPluginPayload;
    if (!helperPath.startsWith(QLatin1Char('/')))
        return std::unexpected(AgentPluginPayloadError::helperPathNotAbsolute);
    const QString plugin = pluginFolder(root);
    for (const QString& dir : {root, root + QStringLiteral("/.claude-plugin"), plugin,
                               plugin + QStringLiteral("/.claude-plugin"), plugin + QStringLiteral("/hooks")})
        if (!wire::agentVerzeichnisHaerten(agentNativ(dir)))
            return std::unexpected(AgentPluginPayloadError::writeFailed);
    const std::pair<QByteArray, QString> files[] = {
        {marketplaceFile(), root + QStringLiteral("/.claude-plugin/marketplace.json")},
        {manifestFile(helperPath), plugin + QStringLiteral("/.claude-plugin/plugin.json")},
        {hooksFile(helperPath), plugin + QStringLiteral("/hooks/hooks.json")},
        {mcpFile(helperPath), plugin + QStringLiteral("/.mcp.json")},
        {markerFile(helperPath), root + QLatin1Char('/') + QLatin1String(kMarker)},
    };
    for (const auto& [bytes, target] : files)
        if (!writeAtomically(bytes, target))
            return std::unexpected(AgentPluginPayloadError::writeFailed);
    return {};
}

} // namespace AgentPluginPayload

namespace detail_AgentPluginPayload {

struct Marker {
    qint64 payloadVersion = 0;
    QString pluginName;
    QString helperPath;
};

std::optional<Marker> readMarker(const QString& root) {
    const auto bytes = readRegularFile(root + QLatin1Char('/') + QLatin1String(kMarker), 1 << 20);
    if (!bytes)
        return std::nullopt;
    const auto object = json::parseObject(*bytes);
    if (!object)
        return std::nullopt;
    const auto version = json::integer(*object, u"payloadVersion");
    const auto name = json::string(*object, u"pluginName");
    const auto helper = json::string(*object, u"helperPath");
    if (!version || !name || !helper)
        return std::nullopt;
    return Marker{*version, *name, *helper};
}

} // namespace detail_AgentPluginPayload

bool AgentPluginPayload::isCurrent(const QString& root, const QString& helperPath) {
    const auto marker = detail_AgentPluginPayload::readMarker(root);
    return marker && marker->payloadVersion == currentPayloadVersion && marker->pluginName == pluginName() &&
           marker->helperPath == helperPath;
}

bool AgentPluginPayload::markerReadable(const QString& root) {
    return detail_AgentPluginPayload::readMarker(root).has_value();
}

void AgentPluginPayload::remove(const QString& folder) {
    agentBaumEntfernen(folder);
}

} // namespace zv
