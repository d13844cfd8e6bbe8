// Short spoken versions: revisions, joined fetches with their own deadlines, remembered failures,
// the limits of the kept texts, and how a raw version is made ready to speak.

#include "agent/AgentSprechfassung.h"
#include "support/ServiceFixture.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace {

// The service as the test answers it: each call waits until the test completes it. It also
// stands for the session: the token the fixture holds, and the refused ones kept.
struct FakeService final : AgentSprechfassungsAbruf::Dienst, AgentDienstZugang {
    struct Call {
        QString text;
        bool mehr = false;
        QString sprache;
        QString token;
        std::function<void(std::optional<QString>, bool)> fertig;
    };
    std::vector<Call> calls;
    std::vector<QString> refused;
    std::optional<QString>* tokenQuelle = nullptr;

    void abrufen(const QString& text, bool mehr, const QString& sprache, const QString& t,
                 std::function<void(std::optional<QString>, bool)> fertig) override {
        calls.push_back({text, mehr, sprache, t, std::move(fertig)});
    }
    std::optional<QString> token() override { return *tokenQuelle; }
    void abgelehnt(const QString& t) override { refused.push_back(t); }
};

struct Answers {
    std::vector<std::optional<QString>> got;
    std::function<void(std::optional<QString>)> record() {
        return [this](std::optional<QString> text) { got.push_back(std::move(text)); };
    }
};

} // namespace

class SpokenVersions : public ::testing::Test {
protected:
    FakeService service;
    std::optional<QString> token = QStringLiteral("tok-1");
    AgentSprechfassungsAbruf fetcher;
    SpokenVersions() {
        service.tokenQuelle = &token;
        fetcher.anschliessen(service, service);
    }
    Answers answers;
    const QUuid id = QUuid::createUuid();
    const QString de = QStringLiteral("de");
};

TEST_F(SpokenVersions, RequestsJoinOneFetchEachWithItsOwnDeadlineAndLaterOnesGetTheStoredVersion) {
    fetcher.merken(QStringLiteral("Ich habe die Datei geändert."), id);
    fetcher.abrufen(id, false, de, answers.record());
    scheduler().advance(std::chrono::seconds(2));
    fetcher.abrufen(id, false, de, answers.record());
    ASSERT_EQ(service.calls.size(), 1U) << "the second request joins the first fetch";
    EXPECT_EQ(service.calls[0].text, QStringLiteral("Ich habe die Datei geändert."));
    EXPECT_EQ(service.calls[0].token, QStringLiteral("tok-1"));

    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(answers.got, (std::vector<std::optional<QString>>{std::nullopt})) << "the first deadline";
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(answers.got.size(), 2U);
    EXPECT_TRUE(logs().contains(QStringLiteral("AgentLoop"),
                                QStringLiteral("Sprechfassung: Frist abgelaufen, Rückfall")));

    service.calls[0].fertig(QStringLiteral("Die Datei ist geändert."), false);
    EXPECT_EQ(answers.got.size(), 2U) << "each request is answered once";
    fetcher.abrufen(id, false, de, answers.record());
    EXPECT_EQ(answers.got.back(), QStringLiteral("Die Datei ist geändert."));
    EXPECT_EQ(service.calls.size(), 1U);
}

TEST_F(SpokenVersions, RevisionsFailuresAndUnknownItems) {
    // Unknown, blank and signed-out requests are answered at once with none.
    fetcher.abrufen(id, false, de, answers.record());
    fetcher.merken(QStringLiteral("  \n "), id);
    fetcher.abrufen(id, false, de, answers.record());
    EXPECT_EQ(answers.got.size(), 2U);
    EXPECT_TRUE(service.calls.empty());

    fetcher.merken(QStringLiteral("Erste Fassung."), id);
    fetcher.abrufen(id, false, de, answers.record());
    service.calls.back().fertig(std::nullopt, false);
    EXPECT_EQ(answers.got.back(), std::nullopt);
    EXPECT_TRUE(
        logs().contains(QStringLiteral("AgentLoop"), QStringLiteral("Sprechfassung: Abruf gescheitert")));
    fetcher.merken(QStringLiteral("Erste Fassung."), id); // unchanged: the failure stays
    fetcher.abrufen(id, false, de, answers.record());
    EXPECT_EQ(service.calls.size(), 1U) << "a failed key is not fetched again";

    // A new text: a new revision, fetched anew; the old fetch's late answer stores nothing.
    fetcher.merken(QStringLiteral("Zweite Fassung."), id);
    fetcher.abrufen(id, true, de, answers.record());
    ASSERT_EQ(service.calls.size(), 2U);
    fetcher.merken(QStringLiteral("Dritte Fassung."), id);
    service.calls[1].fertig(QStringLiteral("Alte Antwort."), false);
    EXPECT_EQ(answers.got.back(), std::nullopt) << "the revision moved on";
    fetcher.abrufen(id, true, de, answers.record());
    ASSERT_EQ(service.calls.size(), 3U);
    EXPECT_EQ(service.calls[2].text, QStringLiteral("Dritte Fassung."));
    EXPECT_TRUE(service.calls[2].mehr);

    // A refused token goes to the reader's report.
    service.calls[2].fertig(std::nullopt, true);
    EXPECT_EQ(service.refused, std::vector<QString>{QStringLiteral("tok-1")});

    token.reset();
    const QUuid other = QUuid::createUuid();
    fetcher.merken(QStringLiteral("Ohne Anmeldung."), other);
    fetcher.abrufen(other, false, de, answers.record());
    EXPECT_EQ(answers.got.back(), std::nullopt);
    EXPECT_EQ(service.calls.size(), 3U);
}

TEST_F(SpokenVersions, KeptTextsAreLimitedInNumberAndLength) {
    std::vector<QUuid> ids;
    for (int i = 0; i < 501; ++i) {
        ids.push_back(QUuid::createUuid());
        fetcher.merken(QStringLiteral("Text %1").arg(i), ids.back());
    }
    fetcher.abrufen(ids.front(), false, de, answers.record());
    EXPECT_TRUE(service.calls.empty()) << "the oldest of 501 is forgotten";
    fetcher.abrufen(ids[1], false, de, answers.record());
    EXPECT_EQ(service.calls.size(), 1U);

    const QString long9000 = QString(4500, u'a') + QString(4500, u'b');
    EXPECT_EQ(agentSprechfassungRohtext(long9000),
              QString(3992, u'a') + QStringLiteral("\n[…]\n") + QString(3992, u'b'));
    const QString short8000(8000, u'c');
    EXPECT_EQ(agentSprechfassungRohtext(short8000), short8000);
}

TEST(SpokenVersionText, TheMessagesOwnClosingQuestionEndsTheVersion) {
    const QString de = QStringLiteral("de");
    // The version asks something else than the message: the message's question closes it.
    EXPECT_EQ(agentSprechfassungAufbereiten(
                  QStringLiteral("Ich habe die Tests repariert. Soll ich weitermachen?"),
                  QStringLiteral("Alle Tests laufen wieder. Soll ich den Zweig zusammenführen?"), false, de),
              QStringLiteral("Ich habe die Tests repariert. Soll ich den Zweig zusammenführen?"));
    // The message asks nothing: the version's question goes; a version that only asked is none.
    EXPECT_EQ(agentSprechfassungAufbereiten(QStringLiteral("Fertig. Noch etwas?"), QStringLiteral("Fertig."),
                                            false, de),
              QStringLiteral("Fertig."));
    EXPECT_FALSE(
        agentSprechfassungAufbereiten(QStringLiteral("Noch etwas?"), QStringLiteral("Fertig."), false, de));
    EXPECT_FALSE(agentSprechfassungAufbereiten(QStringLiteral("… 42 …"), QStringLiteral("x"), false, de));

    // The longer version may be 1400 characters, the short one 1200.
    QString viele;
    for (int i = 0; i < 60; ++i)
        viele += QStringLiteral("Das ist Satz Nummer %1 der Antwort. ").arg(i, 2, 10, QLatin1Char('0'));
    const auto kurz = agentSprechfassungAufbereiten(viele, QStringLiteral("Fertig."), false, de);
    const auto mehr = agentSprechfassungAufbereiten(viele, QStringLiteral("Fertig."), true, de);
    ASSERT_TRUE(kurz && mehr);
    EXPECT_LE(kurz->size(), 1200);
    EXPECT_GT(kurz->size(), 1100);
    EXPECT_LE(mehr->size(), 1400);
    EXPECT_GT(mehr->size(), 1300);

    EXPECT_EQ(agentSchlussfrageAbtrennen(QStringLiteral("Erledigt. Passt das so?")),
              QStringLiteral("Erledigt."));
    EXPECT_EQ(agentSchlussfrageAbtrennen(QStringLiteral("Passt das so?")), QString());
    EXPECT_EQ(agentSchlussfrageAbtrennen(QStringLiteral("Erledigt.")), QStringLiteral("Erledigt."));
}

} // namespace zv::test
