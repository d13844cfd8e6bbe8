#include "FuzzTargets.h"

#include "ZelvanVoiceSafari/SafariRelay.h"
#include "agent/AgentEventNormalizer.h"
#include "agent/AgentInboxPersistence.h"
#include "agent/wire/AgentJson.h"
#include "agent/wire/AgentReply.h"
#include "agent/wire/AgentRequest.h"
#include "agent/wire/AgentWireFrame.h"
#include "base/ReferenceDate.h"
#include "foundation/Json.h"
#include "foundation/StoredDate.h"
#include "foundation/UserDefaults.h"
#include "models/AnnouncementDate.h"
#include "networking/AccountTypes.h"
#include "networking/DictionaryTypes.h"
#include "services/AnnouncementService.h"
#include "zelvan-agent/Verbs.h"

#include <algorithm>
#include <cstring>

namespace zv::fuzz {

namespace detail_FuzzTargets {

using Result = std::optional<std::string>;

QByteArray bytes(std::string_view s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

bool inRange(WallTime t) {
    return t >= kEarliestWallTime && t <= kLatestWallTime;
}

// A point in time well inside the range, for decoders that take "now".
const WallTime kNow = WallTime(std::chrono::seconds(1767225600)); // 2026-01-01T00:00:00Z

// The companion's standard input: every builder a hook verb runs on it.
Result companionHook(std::string_view input) {
    using namespace companion;
    // A hook run inside a messaging session; it never waits, connects or arms a watchdog.
    struct Messaging final : CompanionSystem {
        int poll(pollfd*, nfds_t, int) override { return -1; }
        int connect(const std::string&, int) override { return -1; }
        void armWatchdog(Duration) override {}
        std::optional<std::string> environment(const char* name) override {
            if (std::strcmp(name, "CLAUDE_CODE_MESSAGING_SOCKET") == 0)
                return std::string("/tmp/messaging.sock");
            if (std::strcmp(name, "CLAUDE_CODE_MESSAGING_TOKEN") == 0)
                return std::string("token");
            return std::nullopt;
        }
    } messaging;
    CompanionContext ctx;
    ctx.system = &messaging;
    const std::string text(input);
    HookPayload forwarded = hookPayload(ctx, Adapter::claudeCode, text);
    if (forwarded.bytes.size() > std::max(text.size(), wire::kAgentWireMaxPayload))
        return "messaging fields made the payload exceed a frame";
    const auto& hook = forwarded.readEvent();
    if (!hook)
        return std::nullopt;
    // Every request built from the hook is written and read back as the app reads it.
    const auto requests = {permissionRequestPayload(*hook, "NONCE", std::chrono::seconds(1000)),
                           std::optional(stateQueryPayload("NONCE", *hook, std::string("codex"))),
                           std::optional(stopHoldPayload(*hook, "NONCE", std::nullopt))};
    for (const auto& request : requests) {
        const auto bytes = request ? request->write() : std::nullopt;
        if (bytes && wire::AgentRequest::read(*bytes) != request)
            return "a request the companion wrote reads back differently";
    }
    // The same text as the app's reply.
    if (const auto reply = wire::AgentReply::read(input)) {
        (void)contextHookOutput(*hook, *reply);
        (void)permissionHookOutput(*reply);
        (void)stopHookOutput(*reply);
        if (const auto again = reply->write(); !again || wire::AgentReply::read(*again) != reply)
            return "a reply reads back differently once written";
    }
    for (const auto& [key, value] : hook->objekt().items())
        (void)reduceToolInput(value);
    return std::nullopt;
}

// The app's side of the same payloads: the normaliser turns them into inbox items.
Result agentEvent(std::string_view input) {
    const QList<AgentInboxItem> items;
    const QMap<QString, AgentSessionInfo> sessions;
    const QMap<QString, QList<AgentCompletionMarker>> completions;
    const AgentNormalizationContext context{&items, &sessions, &completions, kNow};
    for (const auto* matrix : {&AgentCapabilityMatrix::claudeCode(), &AgentCapabilityMatrix::codex(),
                               &AgentCapabilityMatrix::grok()}) {
        AgentEventNormalizer normalizer(*matrix);
        const auto result = normalizer.normalize(wire::AgentHookEvent::lesen(input), context);
        if (const auto* item = std::get_if<AgentNormalizedItem>(&result);
            item && !inRange(item->item.observedAt))
            return "observedAt out of range";
    }
    return std::nullopt;
}

// A held request or a cancellation as the app reads it from a frame: what it took in, written
// again the way the companion writes it, reads back as the same value.
Result agentRequest(std::string_view input) {
    if (const auto request = wire::AgentRequest::read(input)) {
        if (request->nonce.empty())
            return "a request without a nonce was taken in";
        const auto again = request->write();
        if (!again || wire::AgentRequest::read(*again) != request)
            return "a request reads back differently once written";
    }
    if (const auto cancel = wire::AgentCancel::read(input)) {
        if (const auto again = cancel->write(); !again || wire::AgentCancel::read(*again) != cancel)
            return "a cancellation reads back differently once written";
    }
    return std::nullopt;
}

// Frames on the agent socket, whole and split at every size a read could return.
Result agentFrame(std::string_view input) {
    const auto whole = wire::AgentWireFrame::dekodieren(input);
    for (const std::size_t chunk : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
        wire::AgentFrameReader reader;
        std::size_t frames = 0;
        bool failed = false;
        for (std::size_t at = 0; at < input.size() && !failed; at += chunk) {
            auto got = reader.append(input.substr(at, chunk));
            if (!got)
                failed = true;
            else
                frames += got->size();
            if (reader.pending() > wire::AgentFrameReader::kMaxPending)
                return "reader keeps more than one frame pending";
        }
        if (whole && !failed && frames != whole->frames.size())
            return "split reads decode a different number of frames";
    }
    if (whole)
        for (const auto& frame : whole->frames) {
            const auto again = wire::AgentWireFrame::kodieren(frame.type, frame.token, frame.payload);
            if (!again)
                return "a decoded frame does not encode";
        }
    return std::nullopt;
}

Result userDefaults(std::string_view input) {
    if (const auto map = UserDefaults::decode(bytes(input))) {
        const auto again = UserDefaults::decode(UserDefaults::encode(*map));
        if (!again || again->keys() != map->keys())
            return "accepted defaults do not survive a round trip";
    }
    // A damaged file keeps what it can; that part is written back and must read back whole.
    const auto read = UserDefaults::decodeReadable(bytes(input));
    if (!read)
        return std::nullopt;
    const auto kept = UserDefaults::decode(UserDefaults::encode(read->values));
    if (!kept || kept->keys() != read->values.keys())
        return "the readable part of a damaged file does not survive a write";
    for (const QString& key : read->dropped)
        if (read->values.contains(key))
            return "an unreadable entry was kept";
    // Every stored date, of any year the file holds, becomes a point in time within the range.
    for (const QVariant& value : read->values)
        if (value.typeId() == QMetaType::QDateTime && !inRange(wallTimeFromDateTime(value.toDateTime())))
            return "stored date out of range";
    return std::nullopt;
}

Result inbox(std::string_view input) {
    const auto items = AgentInboxPersistence::decode(bytes(input));
    if (!items)
        return std::nullopt;
    for (const auto& item : *items)
        if (!inRange(item.observedAt) || (item.snoozedUntil && !inRange(*item.snoozedUntil)))
            return "inbox time out of range";
    const auto again = AgentInboxPersistence::decode(AgentInboxPersistence::encode(*items));
    if (!again || again->size() != items->size())
        return "accepted inbox does not survive a round trip";
    return std::nullopt;
}

// Date texts of the service and stored reference-date numbers.
Result dates(std::string_view input) {
    const QString text = QString::fromUtf8(input.data(), qsizetype(input.size()));
    if (const auto t = parseAnnouncementDate(QStringView(text)); t && !inRange(*t))
        return "announcement date out of range";
    if (const auto t = parseDictionaryDate(text); t && !inRange(*t))
        return "dictionary date out of range";
    // Every 8-byte window as a stored double, including NaN, infinities and 8e27.
    for (std::size_t at = 0; at + 8 <= input.size(); at += 8) {
        double seconds = 0;
        std::memcpy(&seconds, input.data() + at, 8);
        if (!inRange(wallTimeFromReferenceSeconds(seconds)))
            return "reference seconds out of range";
        (void)fromSeconds(seconds);
    }
    return std::nullopt;
}

Result account(std::string_view input) {
    (void)decodeAuthResponse(bytes(input));
    (void)decodeUsageResponse(bytes(input));
    return std::nullopt;
}

Result accountMessages(std::string_view input) {
    (void)decodeAccountMessagesResponse(bytes(input));
    return std::nullopt;
}

Result dictionary(std::string_view input) {
    if (const auto doc = decodeDictionaryResponse(bytes(input), kNow))
        for (const auto& word : doc->dictionary)
            if (!inRange(word.createdAt))
                return "word date out of range";
    (void)readDictionaryPutReply(bytes(input));
    (void)decodeDictionaryLearningReply(bytes(input));
    return std::nullopt;
}

Result announcements(std::string_view input) {
    const auto payload = AnnouncementPayload::parse(bytes(input));
    if (!payload)
        return std::nullopt;
    for (const auto& banner : payload->banners)
        (void)banner.isInWindow(kNow);
    for (const auto& card : payload->cards)
        (void)card.isEligible(kNow, QStringLiteral("1.0.0"));
    return std::nullopt;
}

// A Safari extension request: refused unparsed when too large or too deep, else parsed and its
// relay object built and written as the handler does before it opens a socket.
Result safariRequest(std::string_view input) {
    const bool refused = safari::refusalOf(input).has_value();
    if (input.size() > safari::kMaxRequestBytes && !refused)
        return "an oversized request was not refused";
    if (refused)
        return std::nullopt;
    const auto request = wire::parseAgentJson(input);
    const auto relay = safari::relayObject(request.value_or(nlohmann::json()));
    (void)relay.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return std::nullopt;
}

constexpr Target kTargets[] = {
    {"companion_hook", true, companionHook},
    {"agent_event", true, agentEvent},
    {"agent_request", true, agentRequest},
    {"agent_frame", false, agentFrame},
    {"user_defaults", false, userDefaults},
    {"inbox", true, inbox},
    {"dates", false, dates},
    {"account", true, account},
    {"account_messages", true, accountMessages},
    {"dictionary", true, dictionary},
    {"announcements", true, announcements},
    {"safari_request", true, safariRequest},
};

} // namespace detail_FuzzTargets

std::span<const Target> targets() {
    return detail_FuzzTargets::kTargets;
}

const Target* findTarget(std::string_view name) {
    for (const Target& t : targets())
        if (name == t.name)
            return &t;
    return nullptr;
}

std::string deeplyNestedJson(std::size_t levels) {
    return R"({"hook_event_name":"Stop","tool_name":"Bash","session_id":"S","x":)" +
           std::string(levels, '[') + std::string(levels, ']') + "}";
}

} // namespace zv::fuzz
