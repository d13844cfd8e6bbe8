// The integrations against the real command-line programs of Claude Code and Codex (pinned
// versions, run offline in this test's private home folder), and every hook command they were
// given run as the agent tool would run it: the companion copy's frame must reach the app's socket.

#include "agent/AgentIntegrationInstaller.h"
#include "agent/AgentPluginPayload.h"
#include "agent/AgentSocketServer.h"
#include "agent/CodexIntegrationInstaller.h"
#include "agent/CodexProgramm.h"
#include "agent/GrokIntegrationInstaller.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Json.h"
#include "platform/process/linux/PosixProcessSpawner.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_RealAgentToolsTest {

// The folder with the installed programs, from the fixture that installed them.
std::optional<QString> cliOrdner() {
    QFile pointer(binaryDir() + QStringLiteral("/agent-clis.path"));
    if (!pointer.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString bin = QString::fromUtf8(pointer.readAll()).trimmed();
    if (bin.isEmpty() || !QFileInfo(bin + QStringLiteral("/claude")).isExecutable() ||
        !QFileInfo(bin + QStringLiteral("/codex")).isExecutable())
        return std::nullopt;
    return bin;
}

QByteArray lesen(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void schreiben(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

Task<void> messenNach(CodexIntegrationInstaller* installer,
                      std::shared_ptr<std::optional<QList<CodexHookBefund>>> ziel) {
    std::optional<QList<CodexHookBefund>> r = co_await installer->messen();
    *ziel = std::move(r);
}

struct Befehl {
    QString programm;
    QStringList argumente;
    QString ereignis;
};

class RealAgentTools : public ::testing::Test {
protected:
    void SetUp() override {
        const auto bin = cliOrdner();
        if (!bin) {
            if (qgetenv("CI") == "true")
                FAIL()
                    << "the agent tools' programs are missing although CI=true (see agenttools.install_clis)";
            GTEST_SKIP() << "the agent tools' programs are not installed (no npm or no registry)";
        }
        bin_ = *bin;
        // Offline: no update checks, reports or other traffic of the tools.
        for (const char* name :
             {"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "DISABLE_AUTOUPDATER", "DISABLE_TELEMETRY",
              "DISABLE_ERROR_REPORTING", "CODEX_DISABLE_UPDATE_CHECK"})
            qputenv(name, "1");
        home_ = QString::fromLocal8Bit(qgetenv("HOME"));
        verzeichnis_ = makeShortSocketDir() + QStringLiteral("/agent");
        server_ = std::make_unique<AgentSocketServer>(verzeichnis_);
        QObject::connect(server_.get(), &AgentSocketServer::hookPayload,
                         [this](const std::optional<wire::AgentHookEvent>&, const QString&) { ++frames_; });
        QObject::connect(
            server_.get(), &AgentSocketServer::mcpRequest,
            [this](const std::optional<wire::AgentRequest>&, std::shared_ptr<AgentMcpVerbindung> handle) {
                ++frames_;
                handle->schliessen();
            });
        ASSERT_TRUE(server_->start());
    }
    void TearDown() override {
        if (server_)
            server_->stoppen();
    }

    QString helfer() const { return verzeichnis_ + QStringLiteral("/zelvan-agent"); }
    AgentLaufUmgebung lauf() const { return {spawner_, Cancellable()}; }

    AgentKommandoErgebnis claude(const QStringList& args) const {
        return agentProzessLauf(lauf(), bin_ + QStringLiteral("/claude"), args, std::chrono::seconds(90),
                                codexUmgebung(bin_ + QStringLiteral("/claude")));
    }
    AgentKommandoErgebnis codex(const QStringList& args) const {
        return codexProzessLauf(lauf(), bin_ + QStringLiteral("/codex"), args, std::chrono::seconds(90))
            .value_or(AgentKommandoErgebnis{});
    }
    // Claude Code's entry of our plugin in its listing.
    std::optional<QJsonObject> unserPlugin() const {
        const auto r = claude({QStringLiteral("plugin"), QStringLiteral("list"), QStringLiteral("--json")});
        for (const QJsonValue& v : QJsonDocument::fromJson(r.ausgabe.toUtf8()).array())
            if (v.toObject().value(QLatin1String("id")).toString() ==
                QLatin1String("zelvanvoice-agent-modus@zelvanvoice"))
                return v.toObject();
        return std::nullopt;
    }

    AgentIntegrationInstaller::Config claudeKonfig() {
        AgentIntegrationInstaller::Config c;
        c.verzeichnis = verzeichnis_;
        c.helferQuelleOverride = binaryDir() + QStringLiteral("/src/zelvan-agent/zelvan-agent");
        c.claudeOrte = {bin_ + QStringLiteral("/claude")};
        c.lauf = lauf();
        c.queue = queue_;
        return c;
    }
    CodexIntegrationInstaller::Config codexKonfig() {
        CodexIntegrationInstaller::Config c;
        c.configPfad = home_ + QStringLiteral("/.codex/config.toml");
        c.verzeichnis = verzeichnis_;
        c.helferQuelle = binaryDir() + QStringLiteral("/src/zelvan-agent/zelvan-agent");
        c.codexOrte = {bin_ + QStringLiteral("/codex")};
        c.lauf = lauf();
        c.queue = queue_;
        return c;
    }

    // The codex program an installer with `k` finds and runs.
    static CodexProgramm programmFuer(const CodexIntegrationInstaller::Config& k) {
        return CodexProgramm(CodexProgramm::Config{k.lauf, k.codexOrte, k.configPfad, k.queue});
    }

    template <class T> void bisFertig(Task<T> task) {
        TaskScope scope;
        scope.start(std::move(task));
        ASSERT_TRUE(
            scheduler().pumpUntil([&] { return scope.runningCount() == 0; }, std::chrono::minutes(5)));
    }

    // Runs each command as the tool would, with a hook payload on standard input; each must bring
    // its frames to the app (a stop asks the app's state first, then forwards the event). The companion gives
    // a hook run 150 ms: on a stalled machine a run may end before its frame went out, so a run without a
    // frame is repeated, twice at most.
    void befehleLaufen(const std::vector<Befehl>& befehle) {
        for (const Befehl& b : befehle) {
            bool angekommen = false;
            for (int versuch = 0; versuch < 3 && !angekommen; ++versuch) {
                const std::size_t vorher = frames_;
                const QByteArray payload =
                    QJsonDocument(QJsonObject{{QStringLiteral("hook_event_name"), b.ereignis},
                                              {QStringLiteral("session_id"), QStringLiteral("s1")},
                                              {QStringLiteral("tool_name"), QStringLiteral("Bash")},
                                              {QStringLiteral("cwd"), QStringLiteral("/tmp")}})
                        .toJson(QJsonDocument::Compact);
                auto kind = spawner_->start({b.programm, b.argumente, std::nullopt, true, payload, false});
                ASSERT_TRUE(kind) << b.programm.toStdString();
                kind->closeInput();
                ASSERT_TRUE(scheduler().pumpUntil([&] { return !kind->running(); }, std::chrono::seconds(30)))
                    << b.argumente.join(QLatin1Char(' ')).toStdString();
                // What the companion wrote before it ended is in the socket: read it.
                scheduler().pumpUntil([&] { return frames_ > vorher; }, std::chrono::seconds(2));
                angekommen = frames_ > vorher;
            }
            EXPECT_TRUE(angekommen) << b.argumente.join(QLatin1Char(' ')).toStdString() << " "
                                    << b.ereignis.toStdString();
        }
    }

    std::shared_ptr<PosixProcessSpawner> spawner_ = std::make_shared<PosixProcessSpawner>();
    std::shared_ptr<DispatchQueue> queue_ =
        DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.test-tools"));
    QString bin_, home_, verzeichnis_;
    std::unique_ptr<AgentSocketServer> server_;
    std::size_t frames_ = 0; // frames the server handed on
};

} // namespace detail_RealAgentToolsTest

using namespace detail_RealAgentToolsTest;

TEST_F(RealAgentTools, ClaudeCodeInstallsDisablesAndRemovesThePlugin) {
    AgentIntegrationInstaller installer(claudeKonfig());
    bisFertig(installer.einrichten());
    ASSERT_EQ(installer.status(), AgentIntegrationStatus::installiert())
        << installer.status().text.toStdString();

    auto plugin = unserPlugin();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(json::boolean(*plugin, u"enabled"), true);
    EXPECT_EQ(plugin->value(QLatin1String("mcpServers"))
                  .toObject()
                  .value(QLatin1String("zelvanvoice"))
                  .toObject()
                  .value(QLatin1String("command")),
              helfer());

    // Every hook handler runs the companion copy with its arguments.
    std::vector<Befehl> befehle;
    const QJsonObject hooks =
        QJsonDocument::fromJson(
            lesen(verzeichnis_ + QStringLiteral("/plugin/zelvanvoice-agent-modus/hooks/hooks.json")))
            .object()
            .value(QLatin1String("hooks"))
            .toObject();
    for (auto it = hooks.begin(); it != hooks.end(); ++it)
        for (const QJsonValue& gruppe : it.value().toArray())
            for (const QJsonValue& h : gruppe.toObject().value(QLatin1String("hooks")).toArray()) {
                QStringList args;
                for (const QJsonValue& a : h.toObject().value(QLatin1String("args")).toArray())
                    args << a.toString();
                befehle.push_back({h.toObject().value(QLatin1String("command")).toString(), args, it.key()});
            }
    ASSERT_EQ(befehle.size(), 8u);
    befehleLaufen(befehle);

    bisFertig(installer.deaktivieren());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::deaktiviert());
    plugin = unserPlugin();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(json::boolean(*plugin, u"enabled"), false);

    bisFertig(installer.entfernen());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert())
        << installer.status().text.toStdString();
    EXPECT_FALSE(unserPlugin());
    const auto maerkte = claude({QStringLiteral("plugin"), QStringLiteral("marketplace"),
                                 QStringLiteral("list"), QStringLiteral("--json")});
    EXPECT_EQ(maerkte.exitCode, 0);
    EXPECT_FALSE(maerkte.ausgabe.contains(QLatin1String("zelvanvoice")));
    EXPECT_FALSE(QFileInfo::exists(verzeichnis_ + QStringLiteral("/plugin")));
}

TEST_F(RealAgentTools, ClaudeCodeMarketplaceOfOurNameThatIsNotOursStopsTheInstall) {
    const QString fremd = makeTempDir() + QStringLiteral("/fremd");
    QDir().mkpath(fremd + QStringLiteral("/.claude-plugin"));
    schreiben(fremd + QStringLiteral("/.claude-plugin/marketplace.json"),
              R"({"name":"zelvanvoice","owner":{"name":"Someone"},"plugins":[]})");
    ASSERT_EQ(claude({QStringLiteral("plugin"), QStringLiteral("marketplace"), QStringLiteral("add"), fremd})
                  .exitCode,
              0);
    const auto vorher = claude({QStringLiteral("plugin"), QStringLiteral("marketplace"),
                                QStringLiteral("list"), QStringLiteral("--json")});

    AgentIntegrationInstaller installer(claudeKonfig());
    bisFertig(installer.einrichten());
    EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::collision);
    EXPECT_EQ(claude({QStringLiteral("plugin"), QStringLiteral("marketplace"), QStringLiteral("list"),
                      QStringLiteral("--json")}),
              vorher);
    EXPECT_FALSE(QFileInfo::exists(verzeichnis_ + QStringLiteral("/plugin")));
    EXPECT_FALSE(unserPlugin());
}

TEST_F(RealAgentTools, CodexTrustsTheBlockAndRemovalRestoresTheConfiguration) {
    QDir().mkpath(home_ + QStringLiteral("/.codex"));
    const QString config = home_ + QStringLiteral("/.codex/config.toml");
    const QByteArray original = "model = \"o3\"\n";
    schreiben(config, original);

    const CodexIntegrationInstaller::Config konfig = codexKonfig();
    CodexProgramm programm = programmFuer(konfig);
    CodexIntegrationInstaller installer(konfig, programm);
    bisFertig(installer.einrichten());
    ASSERT_EQ(installer.status(), AgentIntegrationStatus::installiert())
        << installer.status().text.toStdString();
    EXPECT_TRUE(installer.frageToolBereit());

    // Codex itself: our MCP entry, and six hooks trusted and enabled.
    const auto mcp = CodexCommandLine::mcpListeAuswerten(
        codex({QStringLiteral("mcp"), QStringLiteral("list"), QStringLiteral("--json")}));
    ASSERT_TRUE(mcp);
    EXPECT_TRUE(std::any_of(mcp->begin(), mcp->end(), [&](const QJsonObject& e) {
        return CodexCommandLine::mcpEintragPasst(e, helfer());
    }));
    auto gemessen = std::make_shared<std::optional<QList<CodexHookBefund>>>();
    bisFertig(messenNach(&installer, gemessen));
    const std::optional<QList<CodexHookBefund>>& befunde = *gemessen;
    ASSERT_TRUE(befunde);
    EXPECT_EQ(befunde->size(), 6);
    for (const CodexHookBefund& b : *befunde)
        EXPECT_TRUE(b.trusted && b.enabled) << b.key.toStdString();

    // Each hook command runs through the shell, as Codex runs it.
    std::vector<Befehl> befehle;
    static const QRegularExpression kommando(QStringLiteral(R"re(^command = "(.*) (hook|context) codex"$)re"),
                                             QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(lesen(config));
    for (auto it = kommando.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        befehle.push_back({QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"),
                            m.captured(1) + QLatin1Char(' ') + m.captured(2) + QStringLiteral(" codex")},
                           m.captured(2) == QLatin1String("hook") ? QStringLiteral("Stop")
                                                                  : QStringLiteral("UserPromptSubmit")});
    }
    ASSERT_EQ(befehle.size(), 6u);
    befehleLaufen(befehle);

    // A table the user adds meanwhile (Codex puts it inside our block) stays; the rest is as before.
    ASSERT_EQ(codex({QStringLiteral("mcp"), QStringLiteral("add"), QStringLiteral("other"),
                     QStringLiteral("--"), QStringLiteral("/bin/true")})
                  .exitCode,
              0);
    bisFertig(installer.deaktivieren());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::deaktiviert())
        << installer.status().text.toStdString();
    const QByteArray mitFremdem = original + "\n[mcp_servers.other]\ncommand = \"/bin/true\"\n";
    EXPECT_EQ(lesen(config), mitFremdem);

    schreiben(config, original);
    bisFertig(installer.einrichten());
    ASSERT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    bisFertig(installer.entfernen());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_EQ(lesen(config), original);
    const auto danach = CodexCommandLine::mcpListeAuswerten(
        codex({QStringLiteral("mcp"), QStringLiteral("list"), QStringLiteral("--json")}));
    ASSERT_TRUE(danach);
    EXPECT_TRUE(danach->isEmpty());
}

Task<void> queuePruefen(CodexIntegrationInstaller* installer, std::shared_ptr<std::optional<bool>> ziel) {
    const bool r = co_await installer->queueThreadVerfuegbar();
    *ziel = r;
}

// Whether replies can be queued into a running Codex thread is asked of the program itself: this
// Codex has the queue, a program of that name without one answers no.
TEST_F(RealAgentTools, CodexQueueProbeAsksTheProgram) {
    CodexProgramm echtesProgramm = programmFuer(codexKonfig());
    CodexIntegrationInstaller echt(codexKonfig(), echtesProgramm);
    auto antwort = std::make_shared<std::optional<bool>>();
    bisFertig(queuePruefen(&echt, antwort));
    EXPECT_EQ(*antwort, true);

    const QString ohneQueue = makeTempDir(QStringLiteral("codex-ohne-queue")) + QStringLiteral("/codex");
    schreiben(ohneQueue, "#!/bin/sh\n[ \"$1\" = queue ] && { echo \"error: unrecognized subcommand 'queue'\" "
                         ">&2; exit 2; }\nexit 0\n");
    QFile::setPermissions(ohneQueue, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CodexIntegrationInstaller::Config konfig = codexKonfig();
    konfig.codexOrte = {ohneQueue};
    CodexProgramm altesProgramm = programmFuer(konfig);
    CodexIntegrationInstaller alt(std::move(konfig), altesProgramm);
    antwort->reset();
    bisFertig(queuePruefen(&alt, antwort));
    EXPECT_EQ(*antwort, false);
}

TEST_F(RealAgentTools, GrokHookCommandsReachTheApp) {
    QDir().mkpath(home_ + QStringLiteral("/.grok"));
    GrokIntegrationInstaller installer({home_ + QStringLiteral("/.grok"), verzeichnis_,
                                        binaryDir() + QStringLiteral("/src/zelvan-agent/zelvan-agent")});
    bisFertig(installer.aktivieren());
    ASSERT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    std::vector<Befehl> befehle;
    const QJsonObject hooks = QJsonDocument::fromJson(lesen(installer.hookDatei()))
                                  .object()
                                  .value(QLatin1String("hooks"))
                                  .toObject();
    for (auto it = hooks.begin(); it != hooks.end(); ++it)
        for (const QJsonValue& gruppe : it.value().toArray())
            for (const QJsonValue& h : gruppe.toObject().value(QLatin1String("hooks")).toArray())
                befehle.push_back(
                    {QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), h.toObject().value(QLatin1String("command")).toString()},
                     it.key()});
    ASSERT_EQ(befehle.size(), 6u);
    befehleLaufen(befehle);
}

} // namespace zv::test
