#include "FakeAgentTool.h"
#include "agent/AgentIntegrationInstaller.h"
#include "agent/AgentPluginPayload.h"
#include "foundation/DispatchQueue.h"
#include "platform/process/linux/PosixProcessSpawner.h"
#include "support/StateOf.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zv::test {

namespace detail_ClaudeIntegrationTest {

using Zaehler = AgentIntegrationInstaller::Zaehler;

QStringList args(std::initializer_list<const char*> a) {
    QStringList out;
    for (const char* s : a)
        out << QString::fromUtf8(s);
    return out;
}

struct ClaudeFixture {
    FakeAgentTool claude{QStringLiteral("claude")};
    QString dir = makeTempDir() + QStringLiteral("/agent");
    QString p = dir + QStringLiteral("/plugin");
    std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.test-claude"));

    AgentIntegrationInstaller::Config config() {
        AgentIntegrationInstaller::Config c;
        c.verzeichnis = dir;
        c.helferQuelleOverride = builtCompanionPath();
        c.claudeOrte = {claude.path()};
        c.lauf = {std::make_shared<PosixProcessSpawner>(), Cancellable()};
        c.queue = queue;
        return c;
    }
    QByteArray ourMarketplace() const {
        return R"([{"name":"zelvanvoice","source":"directory","path":")" + p.toUtf8() + R"("}])";
    }
    static QByteArray plugin(bool enabled) {
        return R"([{"id":"cc-plugin-privacy@builtin","enabled":true},{"id":"zelvanvoice-agent-modus@zelvanvoice","enabled":)" +
               QByteArray(enabled ? "true" : "false") + "}]";
    }
    QByteArray zustand() const { return readBytes(dir + QStringLiteral("/integration.json")); }
};

} // namespace detail_ClaudeIntegrationTest

using namespace detail_ClaudeIntegrationTest;

TEST(ClaudeIntegration, InstallsOnACleanMachineInOrder) {
    ClaudeFixture f;
    f.claude.antworte("[]")
        .antworte("[]")
        .antworte("added")
        .antworte("installed")
        .antworte("", 1)
        .antworte(ClaudeFixture::plugin(true));
    AgentIntegrationInstaller installer(f.config());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert());
    bisFertig(installer.einrichten());

    const QString r = QStringLiteral("zelvanvoice-agent-modus@zelvanvoice");
    EXPECT_EQ(f.claude.aufrufe(),
              (std::vector<QStringList>{
                  args({"plugin", "marketplace", "list", "--json"}),
                  args({"plugin", "list", "--json"}),
                  {QStringLiteral("plugin"), QStringLiteral("marketplace"), QStringLiteral("add"), f.p},
                  {QStringLiteral("plugin"), QStringLiteral("install"), r, QStringLiteral("--scope"),
                   QStringLiteral("user")},
                  {QStringLiteral("plugin"), QStringLiteral("enable"), r},
                  args({"plugin", "list", "--json"}),
              }));
    // The refused enable was judged by the listing.
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    EXPECT_EQ(f.zustand(), R"({"aktiviert":true,"payloadVersion":9})");
    struct stat st {};
    ::lstat(QFile::encodeName(f.dir + QStringLiteral("/integration.json")).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(AgentPluginPayload::isCurrent(f.p, f.dir + QStringLiteral("/zelvan-agent")));
    EXPECT_EQ(readBytes(f.dir + QStringLiteral("/agent.token")).size(), 16);
    Zaehler expected;
    expected.aktivierungen = 1;
    expected.binaryKopien = 1;
    expected.nutzlastSchreibvorgaenge = 1;
    expected.kommandoFehler = 1;
    EXPECT_EQ(installer.zaehler(), expected);
    EXPECT_FALSE(installer.fehlergrund());
}

TEST(ClaudeIntegration, StopsBeforeWritingWhenTheListingIsNotOurs) {
    struct Case {
        const char* name;
        QByteArray listing;
        int code;
        AgentSetupFailure grund;
    };
    ClaudeFixture probe;
    const Case cases[] = {
        {"other folder", R"([{"name":"zelvanvoice","source":"directory","path":"/other/plugin"}])", 0,
         AgentSetupFailure::collision},
        {"another folder in a second text",
         R"([{"name":"zelvanvoice","source":{"url":"file:///srv/plugin"}}])", 0,
         AgentSetupFailure::collision},
        // Without a state file of ours, an entry that shows no path is not taken for ours.
        {"no local path", R"([{"name":"zelvanvoice","source":"github","repo":"someone/zelvanvoice"}])", 0,
         AgentSetupFailure::collision},
        {"ours and a foreign one",
         probe.ourMarketplace().chopped(1) + R"(,{"name":"zelvanvoice","path":"/x"}])", 0,
         AgentSetupFailure::collision},
        {"unreadable listing", "Error: not json", 0, AgentSetupFailure::stateUnreadable},
        {"failed listing", "[]", 1, AgentSetupFailure::stateUnreadable},
    };
    for (const Case& c : cases) {
        ClaudeFixture f;
        f.claude.antworte(QByteArray(c.listing).replace(probe.p.toUtf8(), f.p.toUtf8()), c.code);
        AgentIntegrationInstaller installer(f.config());
        bisFertig(installer.einrichten());
        EXPECT_EQ(installer.fehlergrund(), c.grund) << c.name;
        EXPECT_EQ(installer.status().kind, AgentIntegrationStatus::Kind::fehler) << c.name;
        EXPECT_EQ(f.claude.aufrufe().size(), 1u) << c.name;
        EXPECT_FALSE(QFileInfo::exists(f.dir)) << c.name;
        EXPECT_EQ(installer.zaehler().kollisionsAbbrueche, 1) << c.name;
    }

    // Without the program: nothing runs, nothing is written, and the row says the program is missing.
    ClaudeFixture f;
    auto config = f.config();
    config.claudeOrte = {f.dir + QStringLiteral("/none")};
    AgentIntegrationInstaller installer(config);
    bisFertig(installer.einrichten());
    EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::cliMissing);
    ASSERT_EQ(installer.status().kind, AgentIntegrationStatus::Kind::fehler);
    EXPECT_TRUE(installer.status().text.startsWith(QStringLiteral("Claude Code wurde ")))
        << installer.status().text.toStdString();
    EXPECT_TRUE(installer.status().text.contains(QStringLiteral("nicht gefunden")));
    EXPECT_EQ(installer.zaehler().claudeNichtGefunden, 1);
    EXPECT_EQ(installer.zaehler().kollisionsAbbrueche, 1);
    EXPECT_FALSE(QFileInfo::exists(f.dir));
}

TEST(ClaudeIntegration, UpdatesItsOwnMarketplaceAndRollsBackWhatItAdded) {
    {
        // Ours already (a file URL with a trailing slash): updates, no install, nothing to roll back.
        ClaudeFixture f;
        f.claude
            .antworte(R"({"marketplaces":[{"name":"zelvanvoice","source":{"url":"file://)" + f.p.toUtf8() +
                      R"(/"}}]})")
            .antworte(ClaudeFixture::plugin(false))
            .antworte("")
            .antworte("")
            .antworte("")
            .antworte("")
            .antworte(ClaudeFixture::plugin(false));
        AgentIntegrationInstaller installer(f.config());
        bisFertig(installer.einrichten());
        const auto calls = f.claude.aufrufe();
        ASSERT_EQ(calls.size(), 7u);
        EXPECT_EQ(calls[3], args({"plugin", "marketplace", "update", "zelvanvoice"}));
        EXPECT_EQ(calls[4],
                  args({"plugin", "update", "zelvanvoice-agent-modus@zelvanvoice", "--scope", "user"}));
        EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::commandFailed);
        EXPECT_EQ(installer.zaehler().rollbackSchritte, 0);
    }
    {
        // The state file cannot be written (a folder in its place): plugin and marketplace go again.
        ClaudeFixture f;
        QDir().mkpath(f.dir + QStringLiteral("/integration.json"));
        f.claude.antworte("[]").antworte("[]").antworte("").antworte("").antworte("").antworte(
            ClaudeFixture::plugin(true));
        AgentIntegrationInstaller installer(f.config());
        bisFertig(installer.einrichten());
        const auto calls = f.claude.aufrufe();
        ASSERT_EQ(calls.size(), 8u);
        EXPECT_EQ(calls[6],
                  args({"plugin", "uninstall", "zelvanvoice-agent-modus@zelvanvoice", "--scope", "user"}));
        EXPECT_EQ(calls[7], args({"plugin", "marketplace", "remove", "zelvanvoice"}));
        EXPECT_EQ(installer.zaehler().rollbackSchritte, 2);
        EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::stateUnwritable);
    }
}

// Claude Code may list our marketplace by a file inside the payload, or without any path: both
// are ours, the second only while our own state file and payload marker are in place.
TEST(ClaudeIntegration, RecognisesItsMarketplaceByThePayloadPathOrItsOwnFiles) {
    const auto eigenErkannt = [](ClaudeFixture& f, const QByteArray& listing) {
        const std::size_t vorher = f.claude.aufrufe().size();
        f.claude.antworte(listing)
            .antworte(ClaudeFixture::plugin(true))
            .antworte("")
            .antworte("")
            .antworte("")
            .antworte("")
            .antworte(ClaudeFixture::plugin(true));
        AgentIntegrationInstaller installer(f.config());
        bisFertig(installer.einrichten());
        const auto calls = f.claude.aufrufe();
        // Ours: the marketplace is updated, not refused as foreign.
        EXPECT_EQ(calls.size(), vorher + 7) << listing.toStdString();
        EXPECT_EQ(calls.at(vorher + 3), args({"plugin", "marketplace", "update", "zelvanvoice"}))
            << listing.toStdString();
        EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert()) << listing.toStdString();
    };
    {
        ClaudeFixture f;
        eigenErkannt(f,
                     R"({"marketplaces":[{"name":"zelvanvoice","source":{"source":"directory","manifest":")" +
                         f.p.toUtf8() + R"(/.claude-plugin/marketplace.json"}}]})");
    }
    {
        ClaudeFixture f;
        f.claude.antworte("[]").antworte("[]").antworte("").antworte("").antworte("").antworte(
            ClaudeFixture::plugin(true));
        {
            AgentIntegrationInstaller installer(f.config());
            bisFertig(installer.einrichten());
            ASSERT_EQ(installer.status(), AgentIntegrationStatus::installiert());
        }
        const QByteArray ohnePfad = R"([{"name":"zelvanvoice","source":"directory"}])";
        eigenErkannt(f, ohnePfad);

        // Without the payload's marker the same entry is foreign.
        ::unlink(QFile::encodeName(f.p + QStringLiteral("/.zelvanvoice-payload.json")).constData());
        const std::size_t vorher = f.claude.aufrufe().size();
        f.claude.antworte(ohnePfad);
        AgentIntegrationInstaller installer(f.config());
        bisFertig(installer.einrichten());
        EXPECT_EQ(f.claude.aufrufe().size(), vorher + 1);
        EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::collision);
    }
}

TEST(ClaudeIntegration, DisableAndRemoveAreJudgedByTheListing) {
    ClaudeFixture f;
    f.claude.antworte("[]").antworte("[]").antworte("").antworte("").antworte("").antworte(
        ClaudeFixture::plugin(true));
    AgentIntegrationInstaller installer(f.config());
    bisFertig(installer.einrichten());
    ASSERT_EQ(installer.status(), AgentIntegrationStatus::installiert());

    // Still enabled after the disable command: refused, the state stays on.
    f.claude.antworte("").antworte(ClaudeFixture::plugin(true));
    bisFertig(installer.deaktivieren());
    EXPECT_EQ(installer.status(),
              AgentIntegrationStatus::fehler(QStringLiteral("Claude Code hat die Integration abgelehnt.")));
    EXPECT_EQ(f.zustand(), R"({"aktiviert":true,"payloadVersion":9})");

    f.claude.antworte("", 1).antworte(ClaudeFixture::plugin(false));
    bisFertig(installer.deaktivieren());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::deaktiviert());
    EXPECT_EQ(f.zustand(), R"({"aktiviert":false,"payloadVersion":9})");
    // The earlier failure's reason stays.
    EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::commandFailed);

    // An uninstall that fails still removes our marketplace and keeps the files for a second try.
    f.claude.antworte(f.ourMarketplace()).antworte(ClaudeFixture::plugin(false)).antworte("", 1).antworte("");
    bisFertig(installer.entfernen());
    auto calls = f.claude.aufrufe();
    EXPECT_EQ(calls.back(), args({"plugin", "marketplace", "remove", "zelvanvoice"}));
    EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::removeIncomplete);
    EXPECT_TRUE(QFileInfo::exists(f.p));
    EXPECT_TRUE(QFileInfo::exists(f.dir + QStringLiteral("/integration.json")));

    f.claude.antworte(f.ourMarketplace()).antworte(ClaudeFixture::plugin(false)).antworte("").antworte("");
    bisFertig(installer.entfernen());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_FALSE(QFileInfo::exists(f.p));
    EXPECT_FALSE(QFileInfo::exists(f.dir + QStringLiteral("/integration.json")));
    // The companion copy and the token stay for the other integrations.
    EXPECT_TRUE(QFileInfo::exists(f.dir + QStringLiteral("/zelvan-agent")));
    EXPECT_EQ(installer.zaehler().entfernungen, 1);
    EXPECT_EQ(installer.zaehler().entfernenFehler, 1);
}

TEST(ClaudeIntegration, StartCheckRunsCommandsOnlyForAChangedPayloadOfAnEnabledIntegration) {
    ClaudeFixture f;
    f.claude.antworte("[]").antworte("[]").antworte("").antworte("").antworte("").antworte(
        ClaudeFixture::plugin(true));
    {
        AgentIntegrationInstaller installer(f.config());
        bisFertig(installer.einrichten());
    }
    const std::size_t before = f.claude.aufrufe().size();

    // Nothing changed: no command, the state file is written again.
    AgentIntegrationInstaller installer(f.config());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    ::unlink(QFile::encodeName(f.dir + QStringLiteral("/integration.json")).constData());
    writeBytes(f.dir + QStringLiteral("/integration.json"), R"({"aktiviert":true,"payloadVersion":9})");
    bisFertig(installer.startAbgleich());
    EXPECT_EQ(f.claude.aufrufe().size(), before);
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    struct stat st {};
    ::lstat(QFile::encodeName(f.dir + QStringLiteral("/integration.json")).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The payload went stale: rewritten, and Claude Code's copy updated under the names set-up
    // registered, without asking for the listings.
    writeBytes(f.p + QStringLiteral("/.zelvanvoice-payload.json"), "{}");
    f.claude.antworte("").antworte("");
    bisFertig(installer.startAbgleich());
    auto calls = f.claude.aufrufe();
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_EQ(calls[before], args({"plugin", "marketplace", "update", "zelvanvoice"}));
    EXPECT_EQ(calls[before + 1],
              args({"plugin", "update", "zelvanvoice-agent-modus@zelvanvoice", "--scope", "user"}));
    EXPECT_TRUE(AgentPluginPayload::isCurrent(f.p, f.dir + QStringLiteral("/zelvan-agent")));
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());

    // An update Claude Code refuses ends there, the state file untouched.
    writeBytes(f.p + QStringLiteral("/.zelvanvoice-payload.json"), "{}");
    writeBytes(f.dir + QStringLiteral("/integration.json"), R"({"aktiviert":true,"payloadVersion":8})");
    f.claude.antworte("", 1);
    bisFertig(installer.startAbgleich());
    EXPECT_EQ(f.claude.aufrufe().size(), before + 3);
    EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::commandFailed);
    EXPECT_EQ(f.zustand(), R"({"aktiviert":true,"payloadVersion":8})");

    // Switched off: the payload is rewritten, no command runs.
    writeBytes(f.dir + QStringLiteral("/integration.json"), R"({"aktiviert":false,"payloadVersion":8})");
    writeBytes(f.p + QStringLiteral("/.zelvanvoice-payload.json"), "{}");
    bisFertig(installer.startAbgleich());
    EXPECT_EQ(f.claude.aufrufe().size(), before + 3);
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::deaktiviert());
    EXPECT_EQ(f.zustand(), R"({"aktiviert":false,"payloadVersion":9})");
}

TEST(ClaudeIntegration, InjectedRunnerReplacesTheProgram) {
    ClaudeFixture f;
    auto config = f.config();
    config.claudeOrte = {};
    struct Laeufer final : AgentIntegrationInstaller::KommandoLaeufer {
        int runs = 0;
        AgentKommandoErgebnis ausfuehren(const QStringList&) override {
            ++runs;
            return AgentKommandoErgebnis{1, QString()};
        }
    };
    auto laeufer = std::make_shared<Laeufer>();
    const int& runs = laeufer->runs;
    config.kommandoLaeufer = laeufer;
    AgentIntegrationInstaller installer(config);
    EXPECT_FALSE(installer.claudeFehlt());
    for (int i = 0; i < 25; ++i)
        bisFertig(installer.kommandoAusfuehren({QString::number(i)}, i == 24));
    EXPECT_EQ(runs, 25);
    ASSERT_EQ(test::stateOf(installer).gesammelteKommandos.size(), 20u);
    EXPECT_EQ(test::stateOf(installer).gesammelteKommandos.front(), QStringList{QStringLiteral("5")});
    EXPECT_EQ(installer.zaehler().kommandoFehler, 25);
    EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::commandFailed);
    EXPECT_EQ(f.claude.aufrufe().size(), 0u);
}

} // namespace zv::test
