#include "FakeAgentTool.h"
#include "agent/GrokIntegrationInstaller.h"
#include "foundation/Crypto.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zv::test {

namespace detail_GrokIntegrationTest {

struct GrokFixture {
    QString home = makeTempDir();
    QString grok = home + QStringLiteral("/.grok");
    QString dir = makeTempDir() + QStringLiteral("/agent");
    QString hookDatei = grok + QStringLiteral("/hooks/zelvanvoice-agent-modus.json");
    GrokFixture() { QDir().mkpath(grok); }
    GrokIntegrationInstaller::Config konfig() const { return {grok, dir, builtCompanionPath()}; }
    QByteArray zustand() const { return readBytes(dir + QStringLiteral("/grok-integration.json")); }
};

} // namespace detail_GrokIntegrationTest

using namespace detail_GrokIntegrationTest;

TEST(GrokIntegration, HookFileIsExactAndItsDigestRecorded) {
    const QByteArray inhalt =
        *GrokIntegrationInstaller::hookDateiInhalt(QStringLiteral("/s/agent/zelvan-agent"));
    EXPECT_EQ(inhalt, QByteArray(R"({
    "hooks": {
        "SessionEnd": [
            {
                "hooks": [
                    {
                        "command": "'/s/agent/zelvan-agent' hook grok",
                        "timeout": 2,
                        "type": "command"
                    }
                ]
            }
        ],
        "SessionStart": [
            {
                "hooks": [
                    {
                        "command": "'/s/agent/zelvan-agent' hook grok",
                        "timeout": 2,
                        "type": "command"
                    }
                ]
            }
        ],
        "Stop": [
            {
                "hooks": [
                    {
                        "command": "'/s/agent/zelvan-agent' stop grok",
                        "timeout": 600,
                        "type": "command"
                    }
                ]
            }
        ],
        "StopCancelled": [
            {
                "hooks": [
                    {
                        "command": "'/s/agent/zelvan-agent' hook grok",
                        "timeout": 2,
                        "type": "command"
                    }
                ]
            }
        ],
        "StopFailure": [
            {
                "hooks": [
                    {
                        "command": "'/s/agent/zelvan-agent' hook grok",
                        "timeout": 2,
                        "type": "command"
                    }
                ]
            }
        ],
        "UserPromptSubmit": [
            {
                "hooks": [
                    {
                        "command": "'/s/agent/zelvan-agent' hook grok",
                        "timeout": 2,
                        "type": "command"
                    }
                ]
            }
        ]
    }
}
)"));

    GrokFixture f;
    GrokIntegrationInstaller installer(f.konfig());
    bisFertig(installer.aktivieren());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    const QByteArray geschrieben = readBytes(f.hookDatei);
    EXPECT_EQ(geschrieben,
              *GrokIntegrationInstaller::hookDateiInhalt(f.dir + QStringLiteral("/zelvan-agent")));
    EXPECT_EQ(f.zustand(), R"({"aktiviert":true,"inhaltHash":")" + sha256Hex(geschrieben).toUtf8() + R"("})");
    struct stat st {};
    ::lstat(QFile::encodeName(f.hookDatei).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(f.grok + QStringLiteral("/hooks")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(GrokIntegration, NeverTouchesAFileItDidNotWrite) {
    struct Case {
        const char* name;
        std::function<void(const GrokFixture&)> vorbereiten;
    };
    const Case cases[] = {
        {"other content", [](const GrokFixture& f) { writeBytes(f.hookDatei, "{\"hooks\":{}}"); }},
        {"a folder", [](const GrokFixture& f) { QDir().mkpath(f.hookDatei); }},
        // Read without waiting and without end: a pipe and a device are nobody's hook file.
        {"a named pipe",
         [](const GrokFixture& f) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(f.hookDatei).constData(), 0600), 0);
         }},
        {"a link to /dev/zero",
         [](const GrokFixture& f) { QFile::link(QStringLiteral("/dev/zero"), f.hookDatei); }},
        {"a link to our own bytes",
         [](const GrokFixture& f) {
             const QString ziel = makeTempDir() + QStringLiteral("/ours.json");
             writeBytes(ziel,
                        *GrokIntegrationInstaller::hookDateiInhalt(f.dir + QStringLiteral("/zelvan-agent")));
             QFile::link(ziel, f.hookDatei);
         }},
    };
    for (const Case& c : cases) {
        GrokFixture f;
        QDir().mkpath(f.grok + QStringLiteral("/hooks"));
        c.vorbereiten(f);
        const QFileInfo vorher(f.hookDatei);
        GrokIntegrationInstaller installer(f.konfig());
        bisFertig(installer.aktivieren());
        EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::collision) << c.name;
        EXPECT_EQ(installer.zaehler().fremdeDateiAbbrueche, 1) << c.name;
        EXPECT_FALSE(QFileInfo::exists(f.dir + QStringLiteral("/grok-integration.json"))) << c.name;
        bisFertig(installer.entfernen());
        EXPECT_EQ(installer.fehlergrund(), AgentSetupFailure::removeIncomplete) << c.name;
        EXPECT_EQ(QFileInfo(f.hookDatei).isSymLink(), vorher.isSymLink()) << c.name;
        EXPECT_TRUE(QFileInfo::exists(f.hookDatei) || QFileInfo(f.hookDatei).isSymLink()) << c.name;
    }

    // Byte-identical to what would be written: ours.
    GrokFixture f;
    QDir().mkpath(f.grok + QStringLiteral("/hooks"));
    writeBytes(f.hookDatei,
               *GrokIntegrationInstaller::hookDateiInhalt(f.dir + QStringLiteral("/zelvan-agent")));
    GrokIntegrationInstaller installer(f.konfig());
    bisFertig(installer.aktivieren());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
}

TEST(GrokIntegration, FlowsFollowTheStateFile) {
    GrokFixture f;
    GrokIntegrationInstaller installer(f.konfig());
    bisFertig(installer.startAbgleich()); // no state: nothing
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_FALSE(QFileInfo::exists(f.dir));

    bisFertig(installer.aktivieren());
    const QByteArray zustand = f.zustand();
    // A matching file: nothing is touched.
    const QDateTime geaendert = QFileInfo(f.hookDatei).lastModified();
    bisFertig(installer.startAbgleich());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::installiert());
    EXPECT_EQ(QFileInfo(f.hookDatei).lastModified(), geaendert);
    // A changed file whose digest is the recorded one (the companion moved): still ours.
    const QByteArray alt = readBytes(f.hookDatei);
    const QByteArray anders = QByteArray(alt).replace("timeout\": 2,", "timeout\": 3,");
    writeBytes(f.hookDatei, anders);
    writeBytes(f.dir + QStringLiteral("/grok-integration.json"),
               R"({"aktiviert":true,"inhaltHash":")" + sha256Hex(anders).toUtf8() + R"("})");
    bisFertig(installer.startAbgleich());
    EXPECT_EQ(readBytes(f.hookDatei), alt);
    EXPECT_EQ(f.zustand(), zustand);

    bisFertig(installer.deaktivieren());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::deaktiviert());
    EXPECT_FALSE(QFileInfo::exists(f.hookDatei));
    EXPECT_EQ(f.zustand(), QByteArray(zustand).replace("true", "false"));

    bisFertig(installer.entfernen());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_FALSE(QFileInfo::exists(f.dir + QStringLiteral("/grok-integration.json")));
    EXPECT_TRUE(QFileInfo::exists(f.dir + QStringLiteral("/zelvan-agent")));

    // Without a state file, switching off leaves an existing hook file alone.
    writeBytes(f.hookDatei, "x");
    bisFertig(installer.deaktivieren());
    EXPECT_EQ(installer.status(), AgentIntegrationStatus::nichtInstalliert());
    EXPECT_EQ(readBytes(f.hookDatei), "x");

    // The state file cannot be written: the hook file of this run goes again.
    GrokFixture g;
    QDir().mkpath(g.dir + QStringLiteral("/grok-integration.json"));
    GrokIntegrationInstaller voll(g.konfig());
    bisFertig(voll.aktivieren());
    EXPECT_EQ(voll.fehlergrund(), AgentSetupFailure::stateUnwritable);
    EXPECT_FALSE(QFileInfo::exists(g.hookDatei));

    // A companion path with a quote or a control character, or no Grok Build at all.
    for (const QString& ordner :
         {makeTempDir() + QStringLiteral("/it's"), makeTempDir() + QStringLiteral("/a\nb")}) {
        GrokFixture q;
        GrokIntegrationInstaller quote({q.grok, ordner, builtCompanionPath()});
        bisFertig(quote.aktivieren());
        EXPECT_EQ(quote.fehlergrund(), AgentSetupFailure::fsError);
        EXPECT_FALSE(QFileInfo::exists(ordner));
    }
    GrokFixture n;
    QDir(n.grok).removeRecursively();
    GrokIntegrationInstaller ohne(n.konfig());
    bisFertig(ohne.aktivieren());
    EXPECT_EQ(ohne.fehlergrund(), AgentSetupFailure::cliMissing);
    EXPECT_EQ(ohne.zaehler().grokNichtGefunden, 1);
}

} // namespace zv::test
