#include "agent/AgentToolProcess.h"
#include "FakeAgentTool.h"
#include "platform/process/linux/PosixProcessSpawner.h"
#include "platform/process/sim/SimProcessSpawner.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AgentToolProcessTest {

AgentLaufUmgebung echterLauf() {
    return {std::make_shared<PosixProcessSpawner>(), Cancellable()};
}

QJsonValue jsonWert(const char* text) {
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

} // namespace detail_AgentToolProcessTest

using namespace detail_AgentToolProcessTest;

// Both runners with a program that prints 300 000 bytes, with one that ignores SIGTERM past its
// limit, with invalid UTF-8, and with a missing program.
TEST(AgentToolProcess, RunnersCapOutputStopOverrunsAndReportMissingPrograms) {
    const AgentLaufUmgebung lauf = echterLauf();
    const QString dir = makeTempDir();
    const QString gross =
        writeProgram(dir + QStringLiteral("/gross"), "head -c 300000 /dev/zero | tr '\\0' x\n");
    const QString stur = writeProgram(dir + QStringLiteral("/stur"),
                                      "trap '' TERM\nprintf partial\nwhile :; do sleep 1; done\n");
    const QString kaputt = writeProgram(dir + QStringLiteral("/kaputt"), "printf 'a\\377b'\nexit 2\n");
    const QStringList umgebung = agentProzessUmgebung();

    const AgentKommandoErgebnis claudeGross =
        agentProzessLauf(lauf, gross, {}, std::chrono::seconds(20), umgebung);
    EXPECT_EQ(claudeGross.exitCode, 0);
    EXPECT_EQ(claudeGross.ausgabe, QString(qsizetype(kAgentAusgabeGrenze), QLatin1Char('x')));

    const auto codexGross = codexProzessLauf(lauf, gross, {}, std::chrono::seconds(20));
    ASSERT_TRUE(codexGross);
    EXPECT_EQ(codexGross->exitCode, 0);
    // Whole chunks are kept while the output holds at most 262 143 bytes.
    EXPECT_GE(codexGross->ausgabe.size(), qsizetype(kAgentAusgabeGrenze));
    EXPECT_LE(codexGross->ausgabe.size(), qsizetype(kAgentAusgabeGrenze - 1 + kAgentLesepuffer));

    const AgentKommandoErgebnis claudeStur =
        agentProzessLauf(lauf, stur, {}, std::chrono::milliseconds(1500), umgebung);
    EXPECT_EQ(claudeStur, (AgentKommandoErgebnis{-1, QStringLiteral("partial")}));
    EXPECT_FALSE(codexProzessLauf(lauf, stur, {}, std::chrono::milliseconds(300)));

    EXPECT_EQ(agentProzessLauf(lauf, kaputt, {}, std::chrono::seconds(20), umgebung),
              (AgentKommandoErgebnis{2, QStringLiteral("a\uFFFDb")}));
    EXPECT_EQ(codexProzessLauf(lauf, kaputt, {}, std::chrono::seconds(20)),
              (AgentKommandoErgebnis{2, QStringLiteral("a\uFFFDb")}));

    EXPECT_EQ(agentProzessLauf(lauf, dir + QStringLiteral("/fehlt"), {}, std::chrono::seconds(20), umgebung),
              AgentKommandoErgebnis{});
    EXPECT_FALSE(codexProzessLauf(lauf, dir + QStringLiteral("/fehlt"), {}, std::chrono::seconds(20)));
}

// Long limits in the simulation: nothing waits in real time.
TEST(AgentToolProcess, LimitsHoldOnTheSpawnersClock) {
    auto spawner = std::make_shared<sim::SimProcessSpawner>();
    sim::SimProcessRun still;
    still.output = {"begun"};
    still.exits = false;
    spawner->install(QStringLiteral("/bin/still"), still);
    const AgentLaufUmgebung lauf{spawner, Cancellable()};
    const Duration start = spawner->now();
    const auto r = agentProzessLauf(lauf, QStringLiteral("/bin/still"), {}, std::chrono::seconds(90), {});
    EXPECT_EQ(r, (AgentKommandoErgebnis{-1, QStringLiteral("begun")}));
    EXPECT_GE(spawner->now() - start, std::chrono::seconds(90));
    EXPECT_LT(spawner->now() - start, std::chrono::seconds(91));
    EXPECT_TRUE(spawner->launches().back().terminated);
    EXPECT_FALSE(codexProzessLauf(lauf, QStringLiteral("/bin/still"), {}, std::chrono::seconds(20)));

    // A stop request ends a run as its limit would.
    Cancellable abbruch;
    abbruch.cancel();
    EXPECT_EQ(
        agentProzessLauf({spawner, abbruch}, QStringLiteral("/bin/still"), {}, std::chrono::seconds(90), {})
            .exitCode,
        -1);
}

TEST(AgentToolProcess, SearchPathFindsTheProgramsInterpreter) {
    struct Case {
        QStringList umgebung;
        QString programm;
        QString path;
    };
    const Case cases[] = {
        {{QStringLiteral("HOME=/h")},
         QStringLiteral("/opt/homebrew/bin/codex"),
         QStringLiteral("PATH=/usr/bin:/bin:/usr/sbin:/sbin:/opt/homebrew/bin:/usr/local/bin")},
        {{QStringLiteral("PATH=::")},
         QStringLiteral("/x/node_modules/.bin/codex"),
         QStringLiteral(
             "PATH=/usr/bin:/bin:/usr/sbin:/sbin:/x/node_modules/.bin:/opt/homebrew/bin:/usr/local/bin")},
        {{QStringLiteral("PATH=/usr/local/bin:/a"), QStringLiteral("LANG=C")},
         QStringLiteral("/usr/local/bin/codex"),
         QStringLiteral("PATH=/usr/local/bin:/a:/opt/homebrew/bin")},
    };
    for (const Case& c : cases) {
        const QStringList env = codexUmgebung(c.programm, c.umgebung);
        EXPECT_EQ(env.filter(QStringLiteral("PATH=")), QStringList{c.path}) << c.programm.toStdString();
        EXPECT_EQ(env.size(),
                  c.umgebung.size() + (c.umgebung.filter(QStringLiteral("PATH=")).isEmpty() ? 1 : 0));
    }
}

TEST(AgentToolProcess, ListingsBecomeListsOfObjects) {
    struct Case {
        const char* text;
        std::optional<int> anzahl;
        const char* ersterName = nullptr;
        const char* erstesA = nullptr;
    };
    const Case cases[] = {
        {"[]", 0},
        {"{}", 0},
        {R"({"data":[]})", 0},
        {"[1]", std::nullopt},
        {"1", std::nullopt},
        {"\"text\"", std::nullopt},
        {"not json", std::nullopt},
        {R"({"x":{"a":"1"}})", 1, "x", "1"},
        {R"({"x":{"name":"y"}})", 1, "y"},
        {R"({"marketplaces":[{"name":"m"}],"items":[{"name":"i"}]})", 1, "m"},
        {R"({"items":[1],"entries":[{"name":"e"}]})", 1, "e"},
        {R"({"count":3})", std::nullopt},
        {R"([{"name":"a"},{"name":"b"}])", 2, "a"},
    };
    for (const Case& c : cases) {
        const auto r = agentJSONEintraege(QString::fromUtf8(c.text));
        ASSERT_EQ(r.has_value(), c.anzahl.has_value()) << c.text;
        if (!r)
            continue;
        EXPECT_EQ(r->size(), *c.anzahl) << c.text;
        if (c.ersterName) {
            EXPECT_EQ(r->front().value(QLatin1String("name")).toString(), QLatin1String(c.ersterName))
                << c.text;
        }
        if (c.erstesA) {
            EXPECT_EQ(r->front().value(QLatin1String("a")).toString(), QLatin1String(c.erstesA)) << c.text;
        }
    }
    EXPECT_EQ(agentAlleTexte(jsonWert(R"({"a":["b",{"c":"d"}],"e":1,"f":null,"g":true})")),
              (QStringList{QStringLiteral("b"), QStringLiteral("d")}));
}

} // namespace zv::test
