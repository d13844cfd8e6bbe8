#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"

#include "support/ServiceFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {

namespace detail_LLMRoutesTest {
QJsonObject bodyOf(const test::HttpRequest& r) {
    return QJsonDocument::fromJson(r.body).object();
}
QString contentOf(const test::HttpRequest& r) {
    return bodyOf(r)[QStringLiteral("messages")]
        .toArray()[0]
        .toObject()[QStringLiteral("content")]
        .toString();
}

struct Fixture : ::testing::Test, CleanupTelemetry {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    QStringList events;

    // Each clean-up's outcome, as "deadline:<sdid>" or "responded:<sdid>".
    struct Report final : CleanupReport {
        QStringList& events;
        explicit Report(QStringList& e) : events(e) {}
        void ended(CleanupEvent e, const std::optional<QString>& sdid) override {
            events << (e == CleanupEvent::Deadline ? QStringLiteral("deadline:")
                                                   : QStringLiteral("responded:")) +
                          sdid.value_or(QString());
        }
    };
    std::shared_ptr<CleanupReport> begin() override { return std::make_shared<Report>(events); }

    void SetUp() override { client.setCleanupTelemetry(this); }
};
} // namespace detail_LLMRoutesTest

using LLMRoutesTest = detail_LLMRoutesTest::Fixture;
using detail_LLMRoutesTest::bodyOf;
using detail_LLMRoutesTest::contentOf;

TEST(LLMTypesTest, CleanupContentBodyAndDeadline) {
    const QString t = QStringLiteral("text");
    EXPECT_EQ(cleanupUserContent(t, std::nullopt, std::nullopt), t);
    EXPECT_EQ(cleanupUserContent(t, QString(), std::nullopt), t);
    EXPECT_EQ(cleanupUserContent(t, std::nullopt, QStringLiteral(" ")),
              QStringLiteral("<FOLLOWING_TEXT> </FOLLOWING_TEXT>\n<TRANSCRIPT>text</TRANSCRIPT>"));
    EXPECT_EQ(cleanupUserContent(t, QStringLiteral("a"), QStringLiteral("b")),
              QStringLiteral("<PRECEDING_TEXT>a</PRECEDING_TEXT>\n<FOLLOWING_TEXT>b</FOLLOWING_TEXT>\n"
                             "<TRANSCRIPT>text</TRANSCRIPT>"));
    const QJsonObject minimal =
        cleanupBody({.transcript = t, .token = QStringLiteral("x"), .promptID = QStringLiteral("full")});
    EXPECT_EQ(minimal.keys(),
              (QStringList{QStringLiteral("messages"), QStringLiteral("mode"), QStringLiteral("prompt_id")}));
    const QJsonObject full = cleanupBody({.transcript = t,
                                          .promptID = QStringLiteral("default"),
                                          .multilingualDetected = false,
                                          .dropFinalPeriod = true});
    EXPECT_EQ(full[QStringLiteral("multilingual_detected")], QJsonValue(false));
    EXPECT_EQ(full[QStringLiteral("drop_final_period")], QJsonValue(true));
    EXPECT_FALSE(full.contains(QStringLiteral("fewer_commas")));

    EXPECT_DOUBLE_EQ(cleanupDeadlineSeconds(QString()), 8.5);
    EXPECT_NEAR(cleanupDeadlineSeconds(QString(1000, QLatin1Char('a'))), 11.7, 1e-9);
    // Scalars, not UTF-16 units: 1000 emoji are 1000 scalars.
    QString emoji;
    for (int i = 0; i < 1000; ++i)
        emoji += QString::fromUcs4(U"\U0001F600", 1);
    EXPECT_NEAR(cleanupDeadlineSeconds(emoji), 11.7, 1e-9);
    EXPECT_DOUBLE_EQ(cleanupDeadlineSeconds(QString(20000, QLatin1Char('a'))), 50);
}

TEST(LLMTypesTest, ResultSelection) {
    struct Row {
        const char* name;
        std::optional<QString> policy, profile, tier;
        QString prompt;
        bool projected;
    };
    const QString s = QStringLiteral("s");
    const Row rows[] = {
        {"policy wins",
         QStringLiteral("server_small_word_gap_zodi_v4"),
         QStringLiteral("small"),
         {},
         QStringLiteral("default"),
         false},
        {"profile Small", {}, QStringLiteral("Small"), {}, QStringLiteral("full"), true},
        {"profile with space", {}, QStringLiteral("small "), {}, QStringLiteral("default"), false},
        {"profile decides over tier", {}, QStringLiteral("medium"), s, QStringLiteral("default"), false},
        {"tier S minimal", {}, {}, QStringLiteral("S"), QStringLiteral("minimal"), false},
        {"tier S default", {}, {}, QStringLiteral("S"), QStringLiteral("default"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LLMCleanupResponse answer{QStringLiteral("Hallo, Welt."), row.tier, {}, row.profile, {}, {}};
        if (row.policy)
            answer.cleanupPlanOutputPolicy = row.policy;
        EXPECT_EQ(chooseCleanupResult(answer, QStringLiteral("hallo welt"), row.prompt),
                  row.projected ? QStringLiteral("hallo welt") : QStringLiteral("Hallo, Welt."));
    }
}

TEST(LLMTypesTest, AssistantResultParse) {
    using M = AssistantResult::Mode;
    EXPECT_EQ(AssistantResult::parse(QStringLiteral("[[mode:replace]] Neuer Text")),
              (AssistantResult{M::Replace, QStringLiteral("Neuer Text"), false}));
    EXPECT_EQ(AssistantResult::parse(QStringLiteral("  [[Mode:Answer]]\nText  ")),
              (AssistantResult{M::Answer, QStringLiteral("Text"), false}));
    EXPECT_EQ(AssistantResult::parse(QStringLiteral("[[mode:insert]]")),
              (AssistantResult{M::Answer, QString(), false}));
    EXPECT_EQ(AssistantResult::parse(QStringLiteral("Das ist [[mode:insert]] kein Marker")),
              (AssistantResult{M::Answer, QStringLiteral("Das ist [[mode:insert]] kein Marker"), false}));
    EXPECT_EQ(AssistantFieldContext::categoryFor(QStringLiteral("Email")), QString());
    EXPECT_EQ(AssistantFieldContext::categoryFor(QStringLiteral("coding")), QStringLiteral("coding"));
}

TEST_F(LLMRoutesTest, AssistantAndAgentSpeechRequests) {
    server.on("llm", test::HttpReply::json(200, R"({"text":"[[mode:replace]] Neu","fach_hint":"pruefen"})"));
    auto r = test::awaitCall<APIResult<AssistantResult>>([&](auto done) {
        client.askAssistant(QStringLiteral("Frage"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            QStringLiteral("tok"), done);
    });
    EXPECT_EQ(r, (AssistantResult{AssistantResult::Mode::Replace, QStringLiteral("Neu"), true}));
    const QJsonObject body = bodyOf(server.lastRequest());
    EXPECT_EQ(body.keys(),
              (QStringList{QStringLiteral("messages"), QStringLiteral("mode"), QStringLiteral("prompt_id")}));
    EXPECT_EQ(body[QStringLiteral("mode")], QStringLiteral("assistant"));

    server.on("llm", test::HttpReply::json(200, R"({"text":"  Kurz gesagt \n"})"));
    for (const auto& [language, word] :
         {std::pair{"de", "Deutsch"}, std::pair{"en", "Englisch"}, std::pair{"EN", "Deutsch"}}) {
        auto speech = test::awaitCall<APIResult<QString>>([&](auto done) {
            client.agentSpeechText(QStringLiteral("Agent sagt"), false, QString::fromLatin1(language),
                                   QStringLiteral("tok"), done);
        });
        EXPECT_EQ(speech, QStringLiteral("Kurz gesagt"));
        EXPECT_EQ(contentOf(server.lastRequest()),
                  QStringLiteral("Stufe: KURZ\nSprache: ") + QString::fromLatin1(word));
        EXPECT_EQ(bodyOf(server.lastRequest())[QStringLiteral("context_blocks")],
                  QStringLiteral("Agent sagt"));
        EXPECT_EQ(bodyOf(server.lastRequest())[QStringLiteral("prompt_id")], QStringLiteral("agent_speech"));
    }
    server.on("llm", test::HttpReply::json(200, R"({"text":" \n "})"));
    auto empty = test::awaitCall<APIResult<QString>>([&](auto done) {
        client.agentSpeechText(QStringLiteral("x"), true, QStringLiteral("de"), QStringLiteral("t"), done);
    });
    EXPECT_EQ(empty, std::unexpected(APIError::decoding()));
}

TEST_F(LLMRoutesTest, CleanupAnswersWithinDeadlineAndRecordsTelemetry) {
    server.on("llm", test::HttpReply::json(200, R"({"text":"Hallo, Welt.","semantic_profile":"small"})"));
    auto r = test::awaitCall<APIResult<QString>>([&](auto done) {
        client.cleanupTranscript({.transcript = QStringLiteral("hallo welt"),
                                  .token = QStringLiteral("t"),
                                  .promptID = QStringLiteral("default"),
                                  .sourceDictationId = QStringLiteral("D1")},
                                 done);
    });
    EXPECT_EQ(r, QStringLiteral("hallo welt"));
    EXPECT_EQ(events, QStringList{QStringLiteral("responded:D1")});

    server.on("llm", test::HttpReply::json(200, R"({"semantic_profile":"small"})"));
    r = test::awaitCall<APIResult<QString>>([&](auto done) {
        client.cleanupTranscript({.transcript = QStringLiteral("x"),
                                  .token = QStringLiteral("t"),
                                  .promptID = QStringLiteral("default")},
                                 done);
    });
    EXPECT_EQ(r, std::unexpected(APIError::decoding()));
    EXPECT_EQ(events.size(), 1);
}

TEST_F(LLMRoutesTest, CleanupDeadlineFailsAsTransportAndIgnoresLateAnswer) {
    server.on("llm", test::HttpReply::heldUntilReleased(200, R"({"text":"spät"})", QStringLiteral("late")));
    auto box = std::make_shared<std::optional<APIResult<QString>>>();
    client.cleanupTranscript({.transcript = QString(1000, QLatin1Char('a')),
                              .token = QStringLiteral("t"),
                              .promptID = QStringLiteral("default"),
                              .sourceDictationId = QStringLiteral("D2")},
                             [box](auto r) { *box = r; });
    ASSERT_TRUE(server.waitForRequests(1));
    test::scheduler().advance(std::chrono::milliseconds(11699));
    EXPECT_FALSE(box->has_value());
    test::scheduler().advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(box->has_value());
    EXPECT_EQ(**box, std::unexpected(APIError::transport()));
    EXPECT_EQ(events, QStringList{QStringLiteral("deadline:D2")});
    server.release(QStringLiteral("late"));
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return client.completedCalls() == 1; }));
    test::scheduler().advance(std::chrono::seconds(60));
    EXPECT_EQ(**box, std::unexpected(APIError::transport()));
    EXPECT_EQ(events.size(), 1);
}

} // namespace zv
