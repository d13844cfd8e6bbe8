#include "agent/AgentEventNormalizer.h"

#include "agent/AgentSessionRegistry.h"
#include "agent/AgentSprechtext.h"
#include "agent/AgentText.h"

#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

namespace zv {

namespace detail_AgentEventNormalizer {

using Json = nlohmann::json;
using Keys = std::initializer_list<const char*>;

std::optional<QString> firstString(const Json& object, Keys keys) {
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it == object.end())
            continue;
        if (it->is_string()) {
            QString s = QString::fromStdString(it->get_ref<const std::string&>());
            if (!s.trimmed().isEmpty())
                return s;
        }
        if (it->is_object()) {
            auto text = it->find("text");
            if (text != it->end() && text->is_string() && !text->get_ref<const std::string&>().empty())
                return QString::fromStdString(text->get_ref<const std::string&>());
        }
    }
    return std::nullopt;
}

std::optional<bool> firstBool(const Json& object, Keys keys) {
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it == object.end())
            continue;
        if (it->is_boolean())
            return it->get<bool>();
        if (it->is_number())
            return it->get<double>() != 0.0;
    }
    return std::nullopt;
}

std::optional<QString> toolInputSummary(const Json& object) {
    auto input = object.find("tool_input");
    if (input == object.end() || !input->is_object())
        return std::nullopt;
    for (const char* key : {"description", "command"}) {
        auto it = input->find(key);
        if (it != input->end() && it->is_string()) {
            QString s = QString::fromStdString(it->get_ref<const std::string&>());
            if (!s.trimmed().isEmpty())
                return s;
        }
    }
    return std::nullopt;
}

std::optional<QString> plainString(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

constexpr auto kCompletionWindow = std::chrono::seconds(10);

} // namespace detail_AgentEventNormalizer

struct AgentEventNormalizer::Event {
    const nlohmann::json& json;
    QString sessionId;
    std::optional<QString> version;
    std::optional<QString> cwd;
    std::optional<QString> model;
    std::optional<QString> permissionMode;
    std::optional<QString> turnId;
    std::optional<QString> requestId;
    std::optional<QString> toolUseId;
    QString name;
    bool sensitive = true;
    std::optional<QString> messagingSocketPath;
    std::optional<QString> messagingToken;
};

std::optional<AgentVersion> AgentVersion::parse(const QString& text) {
    QString rest = text.trimmed();
    qsizetype start = 0;
    while (start < rest.size() && (rest.at(start) == QLatin1Char('v') || rest.at(start) == QLatin1Char('V')))
        ++start;
    AgentVersion v;
    const QStringList components = rest.mid(start).split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString& component : components) {
        // Numeric characters of any script form the run; only ASCII digits parse.
        qsizetype n = 0;
        while (n < component.size() && component.at(n).isDigit())
            ++n;
        if (n == 0)
            break;
        bool ok = false;
        const qint64 value = component.left(n).toLongLong(&ok, 10);
        if (!ok)
            break;
        for (qsizetype i = 0; i < n; ++i)
            if (component.at(i).unicode() < '0' || component.at(i).unicode() > '9')
                ok = false;
        if (!ok)
            break;
        v.components.push_back(value);
        // A component with a suffix ("228-beta") ends the version: what follows is a pre-release tag.
        if (n < component.size())
            break;
    }
    if (v.components.empty())
        return std::nullopt;
    return v;
}

QString AgentVersion::text() const {
    QStringList parts;
    for (qint64 c : components)
        parts.append(QString::number(c));
    return parts.join(QLatin1Char('.'));
}

bool AgentVersion::operator<(const AgentVersion& other) const {
    const std::size_t n = std::max(components.size(), other.components.size());
    for (std::size_t i = 0; i < n; ++i) {
        const qint64 a = i < components.size() ? components[i] : 0;
        const qint64 b = i < other.components.size() ? other.components[i] : 0;
        if (a != b)
            return a < b;
    }
    return false;
}

const AgentCapabilityMatrix& AgentCapabilityMatrix::claudeCode() {
    static const AgentCapabilityMatrix m{QStringLiteral("claude_code"), AgentVersion{{2, 1, 228}}, true,
                                         false, false};
    return m;
}
const AgentCapabilityMatrix& AgentCapabilityMatrix::codex() {
    static const AgentCapabilityMatrix m{QStringLiteral("codex"), AgentVersion{{0, 147}}, false, false, true};
    return m;
}
const AgentCapabilityMatrix& AgentCapabilityMatrix::grok() {
    static const AgentCapabilityMatrix m{QStringLiteral("grok"), AgentVersion{{1, 0}}, false, false, false};
    return m;
}

QString toRaw(AgentDropReason reason) {
    switch (reason) {
    case AgentDropReason::noSession:
        return QStringLiteral("dropped_no_session");
    case AgentDropReason::duplicateCompletion:
        return QStringLiteral("dropped_duplicate_completion");
    case AgentDropReason::malformed:
        return QStringLiteral("dropped_malformed");
    case AgentDropReason::unsupportedSourceVersion:
        return QStringLiteral("dropped_unsupported_source_version");
    }
    return {};
}

QString AgentEventNormalizer::essence(AgentEventKind kind, const std::optional<QString>& text) {
    switch (kind) {
    case AgentEventKind::needsAttention:
    case AgentEventKind::turnCompleted:
    case AgentEventKind::turnFailed:
        return agentMehrzeiligBereinigen(text, 2000);
    default:
        return agentKurztext(text, 2000);
    }
}

AgentNormalizationResult AgentEventNormalizer::normalize(const std::optional<wire::AgentHookEvent>& event,
                                                         const AgentNormalizationContext& context) {
    using namespace detail_AgentEventNormalizer;
    ++state_.counters.received;
    if (!event) {
        ++state_.counters.droppedMalformed;
        return AgentNormalizedDrop{AgentDropReason::malformed};
    }
    const Json& json = event->objekt();
    const auto sessionId = agentHartKuerzen(firstString(json, {"session_id", "sessionId"}), 256);
    if (!sessionId) {
        ++state_.counters.droppedNoSession;
        return AgentNormalizedDrop{AgentDropReason::noSession};
    }
    Event e{json, *sessionId};
    e.version = agentHartKuerzen(
        firstString(json, {"source_version", "client_version", "claude_version", "codex_version"}), 256);
    e.cwd = agentHartKuerzen(firstString(json, {"cwd", "workspace_dir", "project_dir"}), 1024);
    e.model = agentHartKuerzen(firstString(json, {"model", "model_id"}), 256);
    e.permissionMode = agentHartKuerzen(firstString(json, {"permission_mode", "permissionMode"}), 256);
    e.turnId = agentHartKuerzen(firstString(json, {"turn_id", "turnId", "prompt_id", "promptId"}), 256);
    e.requestId = agentHartKuerzen(firstString(json, {"request_id", "requestId"}), 256);
    e.toolUseId = agentHartKuerzen(firstString(json, {"tool_use_id", "toolUseId"}), 256);
    e.name = agentHartKuerzen(firstString(json, {"hook_event_name", "hook_event", "event"}), 64)
                 .value_or(QStringLiteral("unknown"));
    e.sensitive = firstBool(json, {"sensitive"}).value_or(true);

    if (e.version) {
        const auto version = AgentVersion::parse(*e.version);
        if (version && *version < matrix_.minimumSourceVersion) {
            ++state_.counters.droppedUnsupportedSourceVersion;
            return AgentNormalizedDrop{AgentDropReason::unsupportedSourceVersion};
        }
    }
    if (matrix_.adapter == QLatin1String("claude_code")) {
        if (auto path = plainString(json, "messaging_socket");
            path && agentNachrichtenSocketPfadGueltig(*path))
            e.messagingSocketPath = path;
        if (auto token = plainString(json, "messaging_token"); token && agentNachrichtenTokenGueltig(*token))
            e.messagingToken = token;
    }
    return dispatch(e, context);
}

AgentNormalizationResult AgentEventNormalizer::dispatch(const Event& e,
                                                        const AgentNormalizationContext& context) {
    using namespace detail_AgentEventNormalizer;
    const QString& name = e.name;
    if (name == QLatin1String("Stop"))
        return stop(e, context);
    if (name == QLatin1String("StopFailure")) {
        const auto text = firstString(e.json, {"error", "error_message", "message", "reason"});
        ++state_.counters.normalized;
        return AgentNormalizedItem{
            buildItem(e, context, AgentEventKind::turnFailed, QStringLiteral("StopFailure"), text, nullptr),
            observation(e, AgentSessionState::active)};
    }
    if (name == QLatin1String("Notification"))
        return notification(e, context);
    if (name == QLatin1String("PermissionRequest")) {
        auto text = firstString(e.json, {"message", "text", "prompt"});
        if (!text)
            text = toolInputSummary(e.json);
        if (!text)
            text = firstString(e.json, {"tool_name", "toolName"});
        ++state_.counters.normalized;
        return AgentNormalizedItem{buildItem(e, context, AgentEventKind::permission,
                                             QStringLiteral("PermissionRequest"), text, nullptr),
                                   observation(e, AgentSessionState::active)};
    }
    if (name == QLatin1String("SessionEnd")) {
        ++state_.counters.normalized;
        return AgentNormalizedSessionOnly{observation(e, AgentSessionState::ended)};
    }
    if (name == QLatin1String("SessionStart")) {
        ++state_.counters.normalized;
        return AgentNormalizedSessionOnly{observation(e, AgentSessionState::active, true)};
    }
    return unknownEvent(e, context, name);
}

AgentNormalizationResult AgentEventNormalizer::dropDuplicate() {
    ++state_.counters.droppedDuplicateCompletion;
    return AgentNormalizedDrop{AgentDropReason::duplicateCompletion};
}

const AgentInboxItem* AgentEventNormalizer::completionCandidate(const Event& e,
                                                                const AgentNormalizationContext& context,
                                                                bool* anyMatch) const {
    *anyMatch = false;
    if (!context.existingItems)
        return nullptr;
    const AgentInboxItem* first = nullptr;
    for (const auto& item : *context.existingItems) {
        if (item.adapter != matrix_.adapter || item.eventKind != AgentEventKind::turnCompleted ||
            item.sessionId != e.sessionId)
            continue;
        const bool matches = (e.turnId && item.turnId) ? *e.turnId == *item.turnId
                                                       : context.now - item.observedAt <=
                                                             detail_AgentEventNormalizer::kCompletionWindow;
        if (!matches)
            continue;
        *anyMatch = true;
        if (!item.requestState)
            return &item;
        if (!first)
            first = &item;
    }
    return first;
}

bool AgentEventNormalizer::markerSeen(const Event& e, const AgentNormalizationContext& context) const {
    if (!context.lastCompletions)
        return false;
    const auto it = context.lastCompletions->constFind(matrix_.adapter + QLatin1Char('#') + e.sessionId);
    if (it == context.lastCompletions->constEnd())
        return false;
    for (const auto& marker : *it) {
        const bool matches = (e.turnId && marker.turnId)
                                 ? *e.turnId == *marker.turnId
                                 : context.now - marker.at <= detail_AgentEventNormalizer::kCompletionWindow;
        if (matches)
            return true;
    }
    return false;
}

AgentNormalizationResult AgentEventNormalizer::stop(const Event& e,
                                                    const AgentNormalizationContext& context) {
    using namespace detail_AgentEventNormalizer;
    if (matrix_.adapter == QLatin1String("grok")) {
        const auto reason = firstString(e.json, {"reason"});
        if (reason && *reason != QLatin1String("end_turn")) {
            ++state_.counters.normalized;
            return AgentNormalizedSessionOnly{observation(e, AgentSessionState::active)};
        }
    }
    const auto text = firstString(e.json, {"last_assistant_message", "lastAssistantMessage"});
    const bool hookActive = firstBool(e.json, {"stop_hook_active", "stopHookActive"}).value_or(false);
    bool anyMatch = false;
    const AgentInboxItem* candidate = completionCandidate(e, context, &anyMatch);
    const AgentInboxItem* reuse = nullptr;
    if (!candidate) {
        if (!hookActive && markerSeen(e, context))
            return dropDuplicate();
    } else if (hookActive) {
        if (!candidate->requestState)
            reuse = candidate;
    } else if (candidate->sourceEvent == QLatin1String("Stop")) {
        return dropDuplicate();
    } else {
        reuse = candidate;
    }
    ++state_.counters.normalized;
    return AgentNormalizedItem{
        buildItem(e, context, AgentEventKind::turnCompleted, QStringLiteral("Stop"), text, reuse),
        observation(e, AgentSessionState::active)};
}

AgentNormalizationResult AgentEventNormalizer::notification(const Event& e,
                                                            const AgentNormalizationContext& context) {
    using namespace detail_AgentEventNormalizer;
    auto type = firstString(e.json, {"notification_type", "notification_subtype", "subtype", "type"});
    if (type)
        type = agentHartKuerzen(type->toLower(), 64);
    const auto text = firstString(e.json, {"message", "text", "prompt"});
    const QString source = type ? *agentHartKuerzen(QStringLiteral("Notification:") + *type, 64)
                                : QStringLiteral("Notification");
    if (!type)
        return unknownEvent(e, context, source);
    if (*type == QLatin1String("permission_prompt")) {
        ++state_.counters.normalized;
        return AgentNormalizedItem{buildItem(e, context, AgentEventKind::permission, source, text, nullptr),
                                   observation(e, AgentSessionState::active)};
    }
    if (*type == QLatin1String("idle_prompt") || *type == QLatin1String("agent_needs_input")) {
        const AgentInboxItem* reuse = nullptr;
        if (context.existingItems) {
            for (const auto& item : *context.existingItems) {
                if (item.adapter == matrix_.adapter && item.sessionId == e.sessionId &&
                    item.eventKind == AgentEventKind::needsAttention &&
                    (item.sourceEvent == QLatin1String("Notification:idle_prompt") ||
                     item.sourceEvent == QLatin1String("Notification:agent_needs_input"))) {
                    reuse = &item;
                    break;
                }
            }
        }
        ++state_.counters.normalized;
        const auto state =
            *type == QLatin1String("idle_prompt") ? AgentSessionState::idle : AgentSessionState::active;
        return AgentNormalizedItem{buildItem(e, context, AgentEventKind::needsAttention, source, text, reuse),
                                   observation(e, state)};
    }
    if (*type == QLatin1String("agent_completed")) {
        bool anyMatch = false;
        completionCandidate(e, context, &anyMatch);
        if (anyMatch || markerSeen(e, context))
            return dropDuplicate();
        ++state_.counters.normalized;
        return AgentNormalizedItem{
            buildItem(e, context, AgentEventKind::turnCompleted, source, text, nullptr),
            observation(e, AgentSessionState::active)};
    }
    if (type->startsWith(QLatin1String("elicitation_"))) {
        ++state_.counters.normalized;
        return AgentNormalizedItem{
            buildItem(e, context, AgentEventKind::needsAttention, source, text, nullptr),
            observation(e, AgentSessionState::active)};
    }
    return unknownEvent(e, context, source);
}

AgentNormalizationResult AgentEventNormalizer::unknownEvent(const Event& e,
                                                            const AgentNormalizationContext& context,
                                                            const QString& sourceEvent) {
    using namespace detail_AgentEventNormalizer;
    const AgentInboxItem* existing = nullptr;
    if (context.existingItems) {
        for (const auto& item : *context.existingItems) {
            if (item.adapter == matrix_.adapter && item.sessionId == e.sessionId &&
                item.eventKind == AgentEventKind::unknown) {
                existing = &item;
                break;
            }
        }
    }
    ++state_.counters.unknownEvents;
    ++state_.counters.normalized;
    const auto text = firstString(e.json, {"message", "text", "prompt"});
    AgentInboxItem item = buildItem(e, context, AgentEventKind::unknown, sourceEvent, text, existing);
    item.snoozedUntil.reset();
    if (existing) {
        // A count read from the file may stand at the largest number already: it stays there.
        const qint64 seen = existing->wiederholungen.value_or(1);
        item.wiederholungen = seen < std::numeric_limits<qint64>::max() ? seen + 1 : seen;
    }
    return AgentNormalizedItem{std::move(item), observation(e, std::nullopt)};
}

AgentInboxItem AgentEventNormalizer::buildItem(const Event& e, const AgentNormalizationContext& context,
                                               AgentEventKind kind, const QString& sourceEvent,
                                               const std::optional<QString>& text,
                                               const AgentInboxItem* reused) const {
    AgentInboxItem item;
    item.id = reused ? reused->id : QUuid::createUuid();
    item.schemaVersion = 1;
    item.eventKind = kind;
    item.sessionId = e.sessionId;
    item.turnId = e.turnId;
    item.requestId = e.requestId;
    item.toolUseId = e.toolUseId;
    item.adapter = matrix_.adapter;
    item.cwd = e.cwd;
    if (!item.cwd && context.sessions) {
        const auto it = context.sessions->constFind(e.sessionId);
        if (it != context.sessions->constEnd())
            item.cwd = it->cwd;
    }
    item.sourceEvent = sourceEvent;
    item.observedAt = reused ? reused->observedAt : context.now;
    item.essence = essence(kind, text);
    const QString shortId = agentZeichenPraefix(e.sessionId, 6);
    if (const auto project = agentProjektName(item.cwd))
        item.displayName = *project + QStringLiteral(" \u00B7 ") + shortId;
    else
        item.displayName = shortId;
    item.sensitive = e.sensitive;
    if (reused)
        item.snoozedUntil = reused->snoozedUntil;
    switch (kind) {
    case AgentEventKind::needsAttention:
    case AgentEventKind::turnCompleted:
    case AgentEventKind::turnFailed: {
        const bool claude =
            matrix_.adapter == QLatin1String("claude_code") && e.messagingSocketPath && e.messagingToken;
        const bool codex = matrix_.adapter == QLatin1String("codex") && codexNachricht;
        item.replyCapability =
            (claude || codex) ? AgentReplyCapability::sessionMessage : AgentReplyCapability::clipboard;
        break;
    }
    default:
        item.replyCapability = AgentReplyCapability::terminalOnly;
    }
    if (kind == AgentEventKind::turnCompleted && text) {
        item.kurzfassung = kurzfassungAbtrennen(*text);
        if (schlussfragenBilden)
            item.schlussfrage = agentSprechtextAusNachricht(text);
    }
    return item;
}

AgentSessionObservation AgentEventNormalizer::observation(const Event& e,
                                                          std::optional<AgentSessionState> state,
                                                          bool reopens) const {
    AgentSessionObservation o;
    o.sessionId = e.sessionId;
    o.adapter = matrix_.adapter;
    o.cwd = e.cwd;
    o.sourceVersion = e.version;
    o.model = e.model;
    o.permissionMode = e.permissionMode;
    o.sessionState = state;
    o.reopensSession = reopens;
    o.messagingSocketPath = e.messagingSocketPath;
    o.messagingToken = e.messagingToken;
    return o;
}

} // namespace zv
