#include "agent/AgentInboxItem.h"
#include "base/ReferenceDate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zv {

namespace detail_AgentInboxItemTest {

nlohmann::json minimal() {
    return nlohmann::json::parse(R"({
        "id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "schemaVersion": 1, "eventKind": "turn_completed",
        "sessionId": "abc", "adapter": "codex", "sourceEvent": "Stop", "observedAt": 0,
        "essence": "fertig", "displayName": "abc", "replyCapability": "clipboard", "sensitive": true})");
}

} // namespace detail_AgentInboxItemTest

TEST(AgentInboxItem, MinimalItemRoundTripsToExactlyTheRequiredKeys) {
    const auto json = detail_AgentInboxItemTest::minimal();
    const auto item = agentItemFromJson(json);
    ASSERT_TRUE(item);
    EXPECT_EQ(secondsSinceReferenceDate(item->observedAt), 0.0);
    EXPECT_FALSE(item->requestState || item->turnId || item->choices || item->nachholen);
    const auto written = agentItemToJson(*item);
    EXPECT_EQ(written.size(), 11u);
    EXPECT_EQ(written["id"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(agentItemFromJson(written), item);
}

TEST(AgentInboxItem, FullItemRoundTrips) {
    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.eventKind = AgentEventKind::question;
    item.sessionId = QStringLiteral("s");
    item.adapter = QStringLiteral("claude_code");
    item.requestState = AgentRequestState::drafting;
    item.snoozedUntil = wallTimeFromReferenceSeconds(800000000.25);
    item.observedAt = wallTimeFromReferenceSeconds(799999999.5);
    item.wiederholungen = 3;
    item.choices = QList<AgentAuswahl>{{QStringLiteral("a"), QStringLiteral("A")}};
    item.nachholen = false;
    item.freigabeSprechteile = AgentFreigabeSprechteile{std::nullopt, QStringLiteral("ls"), std::nullopt};
    item.antwortEntwurf = QStringLiteral("Entwurf");
    const auto back = agentItemFromJson(agentItemToJson(item));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, item);
}

TEST(AgentInboxItem, DecodingRules) {
    struct Case {
        const char* key;
        nlohmann::json value;
        bool readable;
    };
    const Case cases[] = {
        {"requestState", nullptr, true},    // null reads as absent
        {"requestState", "pending", false}, // unknown state: unreadable
        {"eventKind", "whatever", true},    // falls back to unknown
        {"replyCapability", "fax", true},   // falls back to terminalOnly
        {"id", "not-a-uuid", false},
        {"sensitive", "yes", false},   // wrong type
        {"schemaVersion", 1.5, false}, // integers must be integers
        {"turnId", 5, false},          // optional of the wrong type
        {"choices", nlohmann::json::array({{{"id", "a"}}}), false},
    };
    for (const auto& c : cases) {
        auto json = detail_AgentInboxItemTest::minimal();
        json[c.key] = c.value;
        const auto item = agentItemFromJson(json);
        EXPECT_EQ(item.has_value(), c.readable) << c.key;
        if (item && std::string(c.key) == "eventKind") {
            EXPECT_EQ(item->eventKind, AgentEventKind::unknown);
        }
        if (item && std::string(c.key) == "replyCapability") {
            EXPECT_EQ(item->replyCapability, AgentReplyCapability::terminalOnly);
        }
    }
    auto missing = detail_AgentInboxItemTest::minimal();
    missing.erase("essence");
    EXPECT_FALSE(agentItemFromJson(missing));
}

TEST(AgentInboxItem, ProjectNameAndTitle) {
    EXPECT_EQ(agentProjektName(QStringLiteral("/")), std::nullopt);
    EXPECT_EQ(agentProjektName(QStringLiteral(" \t ")), std::nullopt);
    EXPECT_EQ(agentProjektName(std::nullopt), std::nullopt);
    EXPECT_EQ(agentProjektName(QStringLiteral("/Users/a/mein  \tProjekt")), QStringLiteral("mein Projekt"));
    EXPECT_EQ(agentProjektName(QStringLiteral("/Users/a/app/")), QStringLiteral("app"));

    AgentInboxItem item;
    item.adapter = QStringLiteral("grok");
    EXPECT_EQ(item.anzeigeTitel(), QStringLiteral("Grok Build"));
    item.adapter = QStringLiteral("other");
    EXPECT_EQ(item.anzeigeTitel(), QStringLiteral("Agent"));
    item.cwd = QStringLiteral("/src/zelvan");
    EXPECT_EQ(item.anzeigeTitel(), QStringLiteral("zelvan"));
    item.titel = QString();
    EXPECT_EQ(item.anzeigeTitel(), QString());
}

TEST(AgentInboxItem, ChoiceList) {
    const auto parse = [](const char* text) {
        const auto json = nlohmann::json::parse(text);
        return AgentAuswahl::liste(&json);
    };
    nlohmann::json ten = nlohmann::json::array();
    for (int i = 0; i < 10; ++i)
        ten.push_back({{"id", std::to_string(i)}, {"label", "L" + std::to_string(i)}});
    EXPECT_EQ(AgentAuswahl::liste(&ten)->size(), 8);

    const auto list = parse(R"([{"id":"a","label":"Ja"},{"id":" a","label":"Doppelt"},
                                {"label":"Nur Label"},{"id":"x","label":"\u200B"},{"id":"y"}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ((*list)[0], (AgentAuswahl{QStringLiteral("a"), QStringLiteral("Ja")}));
    EXPECT_EQ((*list)[1].id, QStringLiteral("Nur Label"));

    const std::string longLabel(100, 'w');
    const std::string longId(300, 'i');
    const nlohmann::json cut = nlohmann::json::array({{{"id", longId}, {"label", longLabel}}});
    const auto cutList = AgentAuswahl::liste(&cut);
    EXPECT_EQ((*cutList)[0].label.size(), 61);
    EXPECT_EQ((*cutList)[0].id.size(), 256);

    EXPECT_EQ(parse("[]"), std::nullopt);
    EXPECT_EQ(parse(R"([{"label":""}])"), std::nullopt);
    EXPECT_EQ(parse(R"({"id":"a","label":"b"})"), std::nullopt);
    EXPECT_EQ(AgentAuswahl::liste(nullptr), std::nullopt);
}

TEST(AgentInboxItem, FingerprintCoversWhatIsReadAloud) {
    AgentInboxItem item;
    item.essence = QStringLiteral("Frage");
    item.choices = QList<AgentAuswahl>{{QStringLiteral("a"), QStringLiteral("Ja")}};
    const auto base = item.sprechFingerabdruck();
    auto idChanged = item;
    (*idChanged.choices)[0].id = QStringLiteral("b");
    EXPECT_EQ(idChanged.sprechFingerabdruck(), base);
    auto labelChanged = item;
    (*labelChanged.choices)[0].label = QStringLiteral("Nein");
    EXPECT_NE(labelChanged.sprechFingerabdruck(), base);
    auto emptySummary = item;
    emptySummary.kurzfassung = QString();
    EXPECT_NE(emptySummary.sprechFingerabdruck(), base);
}

} // namespace zv
