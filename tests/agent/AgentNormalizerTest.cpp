#include "agent/AgentEventNormalizer.h"
#include "agent/AgentInboxStore.h"
#include "base/ReferenceDate.h"
#include "support/StateOf.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zv {

namespace detail_AgentNormalizerTest {

using Json = nlohmann::json;

// A hook payload as the socket reads it from its bytes.
std::optional<wire::AgentHookEvent> read(std::string_view bytes) {
    return wire::AgentHookEvent::lesen(bytes);
}
std::optional<wire::AgentHookEvent> payload(const Json& j) {
    return read(j.dump());
}

struct Fixture {
    QList<AgentInboxItem> items;
    QMap<QString, AgentSessionInfo> sessions;
    QMap<QString, QList<AgentCompletionMarker>> markers;
    WallTime now = wallTimeFromReferenceSeconds(800000000);
    AgentNormalizationContext context() const { return {&items, &sessions, &markers, now}; }
};

// A copy, never a pointer: most results are temporaries that end with the statement.
std::optional<AgentInboxItem> itemOf(const AgentNormalizationResult& r) {
    const auto* i = std::get_if<AgentNormalizedItem>(&r);
    return i ? std::optional(i->item) : std::nullopt;
}
std::optional<AgentDropReason> dropOf(const AgentNormalizationResult& r) {
    const auto* d = std::get_if<AgentNormalizedDrop>(&r);
    return d ? std::optional(d->reason) : std::nullopt;
}

} // namespace detail_AgentNormalizerTest

TEST(AgentNormalizer, DropsAndGates) {
    using namespace detail_AgentNormalizerTest;
    struct Case {
        const AgentCapabilityMatrix& matrix;
        std::optional<wire::AgentHookEvent> payload;
        std::optional<AgentDropReason> drop;
    };
    const auto claude = [](const char* version) {
        return payload({{"session_id", "s1"}, {"hook_event_name", "Stop"}, {"claude_version", version}});
    };
    const Case cases[] = {
        {AgentCapabilityMatrix::claudeCode(), read("[1,2]"), AgentDropReason::malformed},
        {AgentCapabilityMatrix::claudeCode(), read("42"), AgentDropReason::malformed},
        {AgentCapabilityMatrix::claudeCode(), read("{nope"), AgentDropReason::malformed},
        {AgentCapabilityMatrix::claudeCode(), payload({{"session_id", 7}}), AgentDropReason::noSession},
        {AgentCapabilityMatrix::claudeCode(), payload({{"session_id", "   "}}), AgentDropReason::noSession},
        {AgentCapabilityMatrix::claudeCode(), payload({{"hook_event_name", "SessionStart"}}),
         AgentDropReason::noSession},
        {AgentCapabilityMatrix::claudeCode(), claude("2.1.227"), AgentDropReason::unsupportedSourceVersion},
        {AgentCapabilityMatrix::claudeCode(), claude("2.1.228"), std::nullopt},
        {AgentCapabilityMatrix::claudeCode(), claude("2.1.228.0"), std::nullopt},
        {AgentCapabilityMatrix::claudeCode(), claude("2.2"), std::nullopt},
        {AgentCapabilityMatrix::claudeCode(), claude("V3"), std::nullopt},
        {AgentCapabilityMatrix::claudeCode(), claude("beta"), std::nullopt},
        {AgentCapabilityMatrix::codex(), payload({{"session_id", "c"}}), std::nullopt},
        {AgentCapabilityMatrix::codex(), payload({{"session_id", "c"}, {"codex_version", "0.146.9"}}),
         AgentDropReason::unsupportedSourceVersion},
    };
    for (const auto& c : cases) {
        AgentEventNormalizer normalizer(c.matrix);
        Fixture f;
        EXPECT_EQ(dropOf(normalizer.normalize(c.payload, f.context())), c.drop)
            << (c.payload ? c.payload->objekt().dump() : "not an object");
        const auto& n = test::stateOf(normalizer).counters;
        EXPECT_EQ(n.received, 1);
        EXPECT_EQ(n.normalized + n.droppedNoSession + n.droppedMalformed + n.droppedUnsupportedSourceVersion +
                      n.droppedDuplicateCompletion,
                  1);
    }
}

TEST(AgentNormalizer, VersionParsingAndOrder) {
    EXPECT_EQ(AgentVersion::parse(QStringLiteral("v2.1.228"))->components, (std::vector<qint64>{2, 1, 228}));
    EXPECT_EQ(AgentVersion::parse(QStringLiteral("2.1.228-beta.3"))->components,
              (std::vector<qint64>{2, 1, 228}));
    EXPECT_EQ(AgentVersion::parse(QStringLiteral("1..2"))->components, (std::vector<qint64>{1, 2}));
    EXPECT_EQ(AgentVersion::parse(QStringLiteral("1.x.3"))->components, (std::vector<qint64>{1}));
    EXPECT_FALSE(AgentVersion::parse(QStringLiteral("x1")));
    const AgentVersion a{{1, 0}}, b{{1}};
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a < b || b < a);
}

TEST(AgentNormalizer, CommonFieldsAndItemConstruction) {
    using namespace detail_AgentNormalizerTest;
    AgentEventNormalizer claude(AgentCapabilityMatrix::claudeCode());
    Fixture f;
    f.sessions.insert(QStringLiteral("abcdefgh"),
                      AgentSessionInfo{QStringLiteral("abcdefgh"), QStringLiteral("claude_code"),
                                       QStringLiteral("/work/projekt")});
    const std::string longId(300, 'x');
    // Session table cwd fills the item but not the observation; messaging fields are validated.
    auto r = claude.normalize(payload({{"sessionId", {{"text", "abcdefgh"}}},
                                       {"hook_event_name", "StopFailure"},
                                       {"error", "kaputt"},
                                       {"sensitive", 0},
                                       {"messaging_socket", "/tmp/cc-socks/a.sock"},
                                       {"messaging_token", "ABCDEF0123456789"}}),
                              f.context());
    auto item = itemOf(r);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->eventKind, AgentEventKind::turnFailed);
    EXPECT_EQ(item->cwd, QStringLiteral("/work/projekt"));
    EXPECT_EQ(item->displayName, QString::fromUtf8("projekt · abcdef"));
    EXPECT_FALSE(item->sensitive);
    EXPECT_EQ(item->replyCapability, AgentReplyCapability::clipboard);
    const auto& obs = std::get<AgentNormalizedItem>(r).observation;
    EXPECT_EQ(obs.cwd, std::nullopt);
    EXPECT_EQ(obs.messagingSocketPath, QStringLiteral("/tmp/cc-socks/a.sock"));
    EXPECT_EQ(obs.messagingToken, std::nullopt);

    r = claude.normalize(payload({{"session_id", "ab"},
                                  {"hook_event_name", "Stop"},
                                  {"sensitive", "no"},
                                  {"last_assistant_message", "Fertig.\n\nKurzfassung: Alles gut."},
                                  {"messaging_socket", "/private/tmp/cc-socks-501/x.sock"},
                                  {"messaging_token", "0123456789abcdef"}}),
                         f.context());
    item = itemOf(r);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->sensitive);
    EXPECT_EQ(item->displayName, QStringLiteral("ab"));
    EXPECT_EQ(item->replyCapability, AgentReplyCapability::sessionMessage);
    EXPECT_EQ(item->kurzfassung, QStringLiteral("Alles gut."));
    EXPECT_EQ(item->essence, QStringLiteral("Fertig.\n\nKurzfassung: Alles gut."));

    // The display name counts user-perceived characters: an accented letter is one of the six.
    r = claude.normalize(payload({{"session_id", "e\u0301abcdefg"}, {"hook_event_name", "StopFailure"}}),
                         f.context());
    EXPECT_EQ(itemOf(r)->displayName, QString::fromUtf8("e\u0301abcde"));

    r = claude.normalize(payload({{"session_id", longId}, {"hook_event_name", "SessionEnd"}}), f.context());
    EXPECT_EQ(std::get<AgentNormalizedSessionOnly>(r).observation.sessionId.size(), 256);
    EXPECT_EQ(std::get<AgentNormalizedSessionOnly>(r).observation.sessionState, AgentSessionState::ended);

    AgentEventNormalizer codex(AgentCapabilityMatrix::codex());
    const auto stop = payload({{"session_id", "c1"}, {"hook_event_name", "Stop"}});
    EXPECT_EQ(itemOf(codex.normalize(stop, f.context()))->replyCapability, AgentReplyCapability::clipboard);
    codex.codexNachricht = true;
    EXPECT_EQ(itemOf(codex.normalize(stop, f.context()))->replyCapability,
              AgentReplyCapability::sessionMessage);
    AgentEventNormalizer grok(AgentCapabilityMatrix::grok());
    EXPECT_EQ(itemOf(grok.normalize(stop, f.context()))->replyCapability, AgentReplyCapability::clipboard);
}

TEST(AgentNormalizer, HookEventTable) {
    using namespace detail_AgentNormalizerTest;
    struct Case {
        const AgentCapabilityMatrix& matrix;
        Json event;
        std::optional<AgentEventKind> kind; // none: session only
        QString sourceEvent;
        QString essence;
        std::optional<AgentSessionState> state;
    };
    const Case cases[] = {
        {AgentCapabilityMatrix::claudeCode(),
         {{"hook_event_name", "Notification"}, {"notification_type", "IDLE_PROMPT"}, {"message", "Warte"}},
         AgentEventKind::needsAttention,
         QStringLiteral("Notification:idle_prompt"),
         QStringLiteral("Warte"),
         AgentSessionState::idle},
        {AgentCapabilityMatrix::claudeCode(),
         {{"hook_event_name", "Notification"}, {"type", "permission_prompt"}, {"message", "Darf ich?"}},
         AgentEventKind::permission,
         QStringLiteral("Notification:permission_prompt"),
         QStringLiteral("Darf ich?"),
         AgentSessionState::active},
        {AgentCapabilityMatrix::codex(),
         {{"hook_event_name", "Notification"}, {"subtype", "elicitation_form"}, {"text", "Bitte"}},
         AgentEventKind::needsAttention,
         QStringLiteral("Notification:elicitation_form"),
         QStringLiteral("Bitte"),
         AgentSessionState::active},
        {AgentCapabilityMatrix::claudeCode(),
         {{"hook_event_name", "Notification"}, {"message", "x"}},
         AgentEventKind::unknown,
         QStringLiteral("Notification"),
         QStringLiteral("x"),
         std::nullopt},
        {AgentCapabilityMatrix::claudeCode(),
         {{"hook_event_name", "PermissionRequest"},
          {"tool_input", {{"description", " "}, {"command", "rm -rf build"}}},
          {"tool_name", "Bash"}},
         AgentEventKind::permission,
         QStringLiteral("PermissionRequest"),
         QStringLiteral("rm -rf build"),
         AgentSessionState::active},
        {AgentCapabilityMatrix::grok(),
         {{"hook_event_name", "Stop"}, {"reason", "tool_use"}},
         std::nullopt,
         QString(),
         QString(),
         AgentSessionState::active},
        {AgentCapabilityMatrix::grok(),
         {{"hook_event_name", "Stop"}, {"reason", "end_turn"}},
         AgentEventKind::turnCompleted,
         QStringLiteral("Stop"),
         QString(),
         AgentSessionState::active},
        {AgentCapabilityMatrix::claudeCode(),
         {{"hook_event_name", "SessionStart"}},
         std::nullopt,
         QString(),
         QString(),
         AgentSessionState::active},
        {AgentCapabilityMatrix::claudeCode(),
         {{"hook_event_name", "stop"}, {"prompt", "p"}},
         AgentEventKind::unknown,
         QStringLiteral("stop"),
         QStringLiteral("p"),
         std::nullopt},
    };
    for (const auto& c : cases) {
        AgentEventNormalizer normalizer(c.matrix);
        Fixture f;
        Json event = c.event;
        event["session_id"] = "s1";
        const auto r = normalizer.normalize(payload(event), f.context());
        const std::string label = c.event.dump();
        if (!c.kind) {
            const auto* only = std::get_if<AgentNormalizedSessionOnly>(&r);
            ASSERT_TRUE(only) << label;
            EXPECT_EQ(only->observation.sessionState, c.state) << label;
            EXPECT_EQ(only->observation.reopensSession, c.event["hook_event_name"] == "SessionStart");
            continue;
        }
        const auto item = itemOf(r);
        ASSERT_TRUE(item) << label;
        EXPECT_EQ(item->eventKind, *c.kind) << label;
        EXPECT_EQ(item->sourceEvent, c.sourceEvent) << label;
        EXPECT_EQ(item->essence, c.essence) << label;
        EXPECT_EQ(std::get<AgentNormalizedItem>(r).observation.sessionState, c.state) << label;
    }
}

// Duplicate completions and folding need the inbox to apply each result before the next event.
TEST(AgentNormalizer, CompletionsAreDeduplicatedThroughTheInbox) {
    using namespace detail_AgentNormalizerTest;
    auto& clock = test::scheduler();
    AgentInboxStore store(std::nullopt, AgentCapabilityMatrix::claudeCode());
    const auto event = [&](Json j) {
        j["session_id"] = "s1";
        return store.ereignisVerarbeiten(payload(j), QStringLiteral("claude_code"));
    };
    const Json stop = {{"hook_event_name", "Stop"}, {"turn_id", "t1"}, {"last_assistant_message", "eins"}};
    ASSERT_TRUE(itemOf(event(stop)));
    EXPECT_EQ(dropOf(event(stop)), AgentDropReason::duplicateCompletion);

    // Stop-hook flag: replaces the card in place (same id) with the new text.
    const QUuid first = store.items().first().id;
    Json again = stop;
    again["stop_hook_active"] = true;
    again["last_assistant_message"] = "zwei";
    const auto replaced = itemOf(event(again));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->id, first);
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().essence, QStringLiteral("zwei"));

    // After the card is gone, the marker still recognises the turn; without turn ids only 10 s count.
    store.markiereUeberholt(first);
    EXPECT_EQ(dropOf(event(stop)), AgentDropReason::duplicateCompletion);
    const Json bare = {{"hook_event_name", "Stop"}, {"last_assistant_message", "ohne"}};
    EXPECT_EQ(dropOf(event(bare)), AgentDropReason::duplicateCompletion); // the marker is 0 s old
    clock.advance(std::chrono::seconds(11));
    ASSERT_TRUE(itemOf(event(bare)));
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(dropOf(event(bare)), AgentDropReason::duplicateCompletion);
    clock.advance(std::chrono::seconds(6));
    EXPECT_TRUE(itemOf(event(bare)));

    // A completion notification first, then the Stop of the same turn replaces it in place.
    clock.advance(std::chrono::seconds(11));
    const Json note = {{"hook_event_name", "Notification"},
                       {"notification_type", "agent_completed"},
                       {"turn_id", "t9"},
                       {"message", "fertig"}};
    const auto noteItem = itemOf(event(note));
    ASSERT_TRUE(noteItem);
    const QUuid noteId = noteItem->id;
    Json stop9 = {{"hook_event_name", "Stop"}, {"turn_id", "t9"}, {"last_assistant_message", "fertig!"}};
    EXPECT_EQ(itemOf(event(stop9))->id, noteId);
    EXPECT_EQ(dropOf(event(note)), AgentDropReason::duplicateCompletion);
}

TEST(AgentNormalizer, UnknownEventsFoldPerSessionAndAttentionCardsReplaceEachOther) {
    using namespace detail_AgentNormalizerTest;
    AgentInboxStore store(std::nullopt, AgentCapabilityMatrix::claudeCode());
    const auto event = [&](const char* session, Json j) {
        j["session_id"] = session;
        return store.ereignisVerarbeiten(payload(j), QStringLiteral("claude_code"));
    };
    const QUuid id = itemOf(event("s1", {{"hook_event_name", "Eins"}}))->id;
    test::scheduler().advance(std::chrono::seconds(3));
    const auto second = itemOf(event("s1", {{"hook_event_name", "Zwei"}}));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, id);
    EXPECT_EQ(second->wiederholungen, 2);
    const auto third = itemOf(event("s1", {{"hook_event_name", "Drei"}}));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->wiederholungen, 3);
    EXPECT_EQ(third->sourceEvent, QStringLiteral("Drei"));
    EXPECT_EQ(third->observedAt, store.element(id)->observedAt);
    EXPECT_NE(itemOf(event("s2", {{"hook_event_name", "Eins"}}))->id, id);

    const auto idle =
        itemOf(event("s1", {{"hook_event_name", "Notification"}, {"notification_type", "idle_prompt"}}));
    ASSERT_TRUE(idle);
    const QUuid idleId = idle->id;
    store.markiereBeantwortet(idleId, AgentRequestState::answered); // no state, clipboard: refused
    const auto needs = itemOf(
        event("s1", {{"hook_event_name", "Notification"}, {"notification_type", "agent_needs_input"}}));
    ASSERT_TRUE(needs);
    EXPECT_EQ(needs->id, idleId);
    EXPECT_EQ(needs->sourceEvent, QStringLiteral("Notification:agent_needs_input"));
}

} // namespace zv
