#include "agent/AgentInboxItem.h"

#include "agent/AgentText.h"
#include "base/ReferenceDate.h"
#include "base/Uuid.h"

#include <QFileInfo>
#include <QSet>
#include <array>
#include <nlohmann/json.hpp>

namespace zv {

namespace detail_AgentInboxItem {

template <class E, std::size_t N> struct RawTable {
    std::array<std::pair<E, const char*>, N> entries;
    QString toRaw(E v) const {
        for (const auto& [e, raw] : entries)
            if (e == v)
                return QString::fromLatin1(raw);
        return {};
    }
    std::optional<E> fromRaw(const QString& raw) const {
        for (const auto& [e, text] : entries)
            if (raw == QLatin1String(text))
                return e;
        return std::nullopt;
    }
};

constexpr RawTable<AgentEventKind, 7> kEventKinds{{{
    {AgentEventKind::question, "question"},
    {AgentEventKind::needsAttention, "needs_attention"},
    {AgentEventKind::permission, "permission"},
    {AgentEventKind::turnCompleted, "turn_completed"},
    {AgentEventKind::turnFailed, "turn_failed"},
    {AgentEventKind::sessionEnded, "session_ended"},
    {AgentEventKind::unknown, "unknown"},
}}};
constexpr RawTable<AgentRequestState, 8> kRequestStates{{{
    {AgentRequestState::open, "open"},
    {AgentRequestState::drafting, "drafting"},
    {AgentRequestState::submitted, "submitted"},
    {AgentRequestState::answered, "answered"},
    {AgentRequestState::timedOut, "timed_out"},
    {AgentRequestState::cancelled, "cancelled"},
    {AgentRequestState::superseded, "superseded"},
    {AgentRequestState::unavailable, "unavailable"},
}}};
constexpr RawTable<AgentReplyCapability, 5> kReplyCapabilities{{{
    {AgentReplyCapability::syncTool, "sync_tool"},
    {AgentReplyCapability::endedResume, "ended_resume"},
    {AgentReplyCapability::clipboard, "clipboard"},
    {AgentReplyCapability::terminalOnly, "terminal_only"},
    {AgentReplyCapability::sessionMessage, "session_message"},
}}};
constexpr RawTable<AgentSessionState, 5> kSessionStates{{{
    {AgentSessionState::active, "active"},
    {AgentSessionState::idle, "idle"},
    {AgentSessionState::ended, "ended"},
    {AgentSessionState::disconnected, "disconnected"},
    {AgentSessionState::unknown, "unknown"},
}}};

// FNV-1a over length-framed fields, with a per-run random offset.
struct Hasher {
    quint64 h;
    Hasher() {
        static const quint64 seed = [] {
            quint64 s = 0;
            if (!secureRandomBytes(&s, sizeof s))
                s = 0x9E3779B97F4A7C15ull;
            return s;
        }();
        h = 0xcbf29ce484222325ull ^ seed;
    }
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    void number(quint64 v) { bytes(&v, sizeof v); }
    void text(const QString& s) {
        number(quint64(s.size()));
        bytes(s.constData(), std::size_t(s.size()) * sizeof(QChar));
    }
};

std::string utf8(const QString& s) {
    return s.toStdString();
}
QString qstr(const nlohmann::json& j) {
    return QString::fromStdString(j.get_ref<const std::string&>());
}

using Json = nlohmann::json;

// A required string member; nothing when missing or of another type.
const Json* member(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end())
        return nullptr;
    return &*it;
}

} // namespace detail_AgentInboxItem

QString toRaw(AgentEventKind v) {
    return detail_AgentInboxItem::kEventKinds.toRaw(v);
}
QString toRaw(AgentRequestState v) {
    return detail_AgentInboxItem::kRequestStates.toRaw(v);
}
QString toRaw(AgentReplyCapability v) {
    return detail_AgentInboxItem::kReplyCapabilities.toRaw(v);
}
QString toRaw(AgentSessionState v) {
    return detail_AgentInboxItem::kSessionStates.toRaw(v);
}
std::optional<AgentEventKind> agentEventKindFromRaw(const QString& raw) {
    return detail_AgentInboxItem::kEventKinds.fromRaw(raw);
}
std::optional<AgentRequestState> agentRequestStateFromRaw(const QString& raw) {
    return detail_AgentInboxItem::kRequestStates.fromRaw(raw);
}
std::optional<AgentReplyCapability> agentReplyCapabilityFromRaw(const QString& raw) {
    return detail_AgentInboxItem::kReplyCapabilities.fromRaw(raw);
}

bool isOpenRequestState(AgentRequestState state) {
    return state == AgentRequestState::open || state == AgentRequestState::drafting ||
           state == AgentRequestState::submitted;
}

QString agentIdText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QList<AgentAuswahl>> AgentAuswahl::liste(const nlohmann::json* value) {
    if (!value || !value->is_array())
        return std::nullopt;
    for (const auto& element : *value)
        if (!element.is_object())
            return std::nullopt;
    QList<AgentAuswahl> out;
    QSet<QString> taken;
    for (const auto& object : *value) {
        if (out.size() >= 8)
            break;
        const auto* rawLabel = detail_AgentInboxItem::member(object, "label");
        QString label =
            (rawLabel && rawLabel->is_string()) ? detail_AgentInboxItem::qstr(*rawLabel) : QString();
        if (!label.isEmpty()) {
            const auto paragraph = agentErsterAbsatz(agentTextBereinigen(label));
            label = paragraph ? agentKuerzen(*paragraph, 60) : QString();
        }
        if (label.isEmpty())
            continue;
        const auto* rawId = detail_AgentInboxItem::member(object, "id");
        QString id;
        if (rawId && rawId->is_string())
            id = detail_AgentInboxItem::qstr(*rawId);
        else if (rawLabel && rawLabel->is_string())
            id = detail_AgentInboxItem::qstr(*rawLabel);
        else
            continue;
        id = *agentHartKuerzen(id.trimmed(), 256);
        if (id.isEmpty())
            continue;
        const QString canonical = id.normalized(QString::NormalizationForm_C);
        if (taken.contains(canonical))
            continue;
        taken.insert(canonical);
        out.append(AgentAuswahl{id, label});
    }
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

quint64 AgentInboxItem::sprechFingerabdruck() const {
    detail_AgentInboxItem::Hasher h;
    h.text(essence);
    for (const auto* part : {&kurzfassung, &schlussfrage}) {
        h.number(part->has_value() ? 1 : 0);
        if (*part)
            h.text(**part);
    }
    h.number(choices ? 1 : 0);
    if (choices) {
        h.number(quint64(choices->size()));
        for (const auto& c : *choices)
            h.text(c.label);
    }
    return h.h;
}

QString AgentInboxItem::anzeigeTitel() const {
    if (titel)
        return *titel;
    if (auto name = agentProjektName(cwd))
        return *name;
    if (adapter == QLatin1String("claude_code"))
        return QStringLiteral("Claude Code");
    if (adapter == QLatin1String("codex"))
        return QStringLiteral("Codex");
    if (adapter == QLatin1String("grok"))
        return QStringLiteral("Grok Build");
    return QStringLiteral("Agent");
}

std::optional<QString> agentProjektName(const std::optional<QString>& cwd) {
    if (!cwd)
        return std::nullopt;
    QString trimmed = *cwd;
    while (!trimmed.isEmpty() &&
           (trimmed.front() == QLatin1Char(' ') || trimmed.front() == QLatin1Char('\t')))
        trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && (trimmed.back() == QLatin1Char(' ') || trimmed.back() == QLatin1Char('\t')))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Last path component; trailing slashes do not count, and "/" alone names itself.
    QString path = *cwd;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QString last = (path == QLatin1String("/")) ? path : path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QString result = agentWhitespaceZusammenfassen(agentTextBereinigen(last));
    if (result.isEmpty() || result == QLatin1String("/"))
        return std::nullopt;
    return result;
}

nlohmann::json agentItemToJson(const AgentInboxItem& item) {
    using detail_AgentInboxItem::utf8;
    nlohmann::json j = nlohmann::json::object();
    j["id"] = utf8(agentIdText(item.id));
    j["schemaVersion"] = item.schemaVersion;
    j["eventKind"] = utf8(toRaw(item.eventKind));
    j["sessionId"] = utf8(item.sessionId);
    const auto optText = [&j](const char* key, const std::optional<QString>& v) {
        if (v)
            j[key] = utf8(*v);
    };
    optText("turnId", item.turnId);
    optText("requestId", item.requestId);
    optText("toolUseId", item.toolUseId);
    j["adapter"] = utf8(item.adapter);
    optText("cwd", item.cwd);
    j["sourceEvent"] = utf8(item.sourceEvent);
    j["observedAt"] = secondsSinceReferenceDate(item.observedAt);
    j["essence"] = utf8(item.essence);
    j["displayName"] = utf8(item.displayName);
    if (item.requestState)
        j["requestState"] = utf8(toRaw(*item.requestState));
    j["replyCapability"] = utf8(toRaw(item.replyCapability));
    j["sensitive"] = item.sensitive;
    if (item.snoozedUntil)
        j["snoozedUntil"] = secondsSinceReferenceDate(*item.snoozedUntil);
    if (item.wiederholungen)
        j["wiederholungen"] = *item.wiederholungen;
    if (item.choices) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& c : *item.choices)
            list.push_back({{"id", utf8(c.id)}, {"label", utf8(c.label)}});
        j["choices"] = std::move(list);
    }
    optText("antwortOption", item.antwortOption);
    optText("kurzfassung", item.kurzfassung);
    optText("schlussfrage", item.schlussfrage);
    optText("titel", item.titel);
    if (item.nachholen)
        j["nachholen"] = *item.nachholen;
    optText("antwortEntwurf", item.antwortEntwurf);
    if (item.freigabeSprechteile) {
        nlohmann::json f = nlohmann::json::object();
        const auto& s = *item.freigabeSprechteile;
        if (s.beschreibung)
            f["beschreibung"] = utf8(*s.beschreibung);
        if (s.befehl)
            f["befehl"] = utf8(*s.befehl);
        if (s.ziel)
            f["ziel"] = utf8(*s.ziel);
        j["freigabeSprechteile"] = std::move(f);
    }
    return j;
}

std::optional<AgentInboxItem> agentItemFromJson(const nlohmann::json& j) {
    using detail_AgentInboxItem::member;
    using detail_AgentInboxItem::qstr;
    if (!j.is_object())
        return std::nullopt;
    bool ok = true;
    const auto reqText = [&](const char* key) -> QString {
        const auto* v = member(j, key);
        if (!v || !v->is_string()) {
            ok = false;
            return {};
        }
        return qstr(*v);
    };
    // Missing or null: absent. Another type: the item is unreadable.
    const auto optValue = [&](const char* key) -> const nlohmann::json* {
        const auto* v = member(j, key);
        if (!v || v->is_null())
            return nullptr;
        return v;
    };
    const auto optText = [&](const char* key) -> std::optional<QString> {
        const auto* v = optValue(key);
        if (!v)
            return std::nullopt;
        if (!v->is_string()) {
            ok = false;
            return std::nullopt;
        }
        return qstr(*v);
    };
    AgentInboxItem item;
    {
        const QString idText = reqText("id");
        const auto parsed = parseUuid(idText.toStdString());
        if (!ok || !parsed || idText.size() != 36)
            return std::nullopt;
        item.id = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(parsed->data()), 16));
    }
    const auto* schema = member(j, "schemaVersion");
    if (!schema || !schema->is_number_integer())
        return std::nullopt;
    item.schemaVersion = schema->get<qint64>();
    item.eventKind = agentEventKindFromRaw(reqText("eventKind")).value_or(AgentEventKind::unknown);
    item.sessionId = reqText("sessionId");
    item.turnId = optText("turnId");
    item.requestId = optText("requestId");
    item.toolUseId = optText("toolUseId");
    item.adapter = reqText("adapter");
    item.cwd = optText("cwd");
    item.sourceEvent = reqText("sourceEvent");
    const auto* observed = member(j, "observedAt");
    if (!observed || !observed->is_number())
        return std::nullopt;
    item.observedAt = wallTimeFromReferenceSeconds(observed->get<double>());
    item.essence = reqText("essence");
    item.displayName = reqText("displayName");
    if (auto state = optText("requestState")) {
        item.requestState = agentRequestStateFromRaw(*state);
        if (!item.requestState)
            return std::nullopt;
    }
    item.replyCapability =
        agentReplyCapabilityFromRaw(reqText("replyCapability")).value_or(AgentReplyCapability::terminalOnly);
    const auto* sensitive = member(j, "sensitive");
    if (!sensitive || !sensitive->is_boolean())
        return std::nullopt;
    item.sensitive = sensitive->get<bool>();
    if (const auto* v = optValue("snoozedUntil")) {
        if (!v->is_number())
            return std::nullopt;
        item.snoozedUntil = wallTimeFromReferenceSeconds(v->get<double>());
    }
    if (const auto* v = optValue("wiederholungen")) {
        if (!v->is_number_integer())
            return std::nullopt;
        item.wiederholungen = v->get<qint64>();
    }
    if (const auto* v = optValue("choices")) {
        if (!v->is_array())
            return std::nullopt;
        QList<AgentAuswahl> list;
        for (const auto& c : *v) {
            if (!c.is_object())
                return std::nullopt;
            const auto* id = member(c, "id");
            const auto* label = member(c, "label");
            if (!id || !id->is_string() || !label || !label->is_string())
                return std::nullopt;
            list.append(AgentAuswahl{qstr(*id), qstr(*label)});
        }
        item.choices = std::move(list);
    }
    item.antwortOption = optText("antwortOption");
    item.kurzfassung = optText("kurzfassung");
    item.schlussfrage = optText("schlussfrage");
    item.titel = optText("titel");
    if (const auto* v = optValue("nachholen")) {
        if (!v->is_boolean())
            return std::nullopt;
        item.nachholen = v->get<bool>();
    }
    item.antwortEntwurf = optText("antwortEntwurf");
    if (const auto* v = optValue("freigabeSprechteile")) {
        if (!v->is_object())
            return std::nullopt;
        AgentFreigabeSprechteile s;
        const auto part = [&](const char* key) -> std::optional<QString> {
            const auto* p = member(*v, key);
            if (!p || p->is_null())
                return std::nullopt;
            if (!p->is_string()) {
                ok = false;
                return std::nullopt;
            }
            return qstr(*p);
        };
        s.beschreibung = part("beschreibung");
        s.befehl = part("befehl");
        s.ziel = part("ziel");
        item.freigabeSprechteile = s;
    }
    if (!ok)
        return std::nullopt;
    return item;
}

} // namespace zv
