#include "agent/AgentIntegrationFiles.h"
#include "FakeAgentTool.h"
#include "agent/AgentIntegrationStatus.h"
#include "agent/AgentPluginPayload.h"
#include "foundation/AppInfo.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::test {

namespace detail_AgentIntegrationFilesTest {

unsigned modus(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

double mtime(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
}

void setMtime(const QString& path, double seconds) {
    const timespec t{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    const timespec times[2] = {t, t};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

struct DevBuild {
    AppInfo before = AppInfo::current();
    explicit DevBuild(const QString& identifier) {
        AppInfo info = before;
        info.bundleIdentifier = identifier;
        AppInfo::setCurrent(info);
    }
    ~DevBuild() { AppInfo::setCurrent(before); }
};

} // namespace detail_AgentIntegrationFilesTest

using namespace detail_AgentIntegrationFilesTest;

TEST(AgentSetupFailure, RawTextsAndTelemetryReasonsMatch) {
    EXPECT_EQ(toRaw(AgentSetupFailure::fsError), QStringLiteral("fs_error"));
    for (int i = 0; i <= int(AgentSetupFailure::questionToolFailed); ++i) {
        const auto failure = AgentSetupFailure(i);
        EXPECT_EQ(rawValue(agentSetupReason(failure)), toRaw(failure));
    }
    EXPECT_EQ(AgentIntegrationStatus::fehler(QStringLiteral("a")),
              AgentIntegrationStatus::fehler(QStringLiteral("a")));
    EXPECT_NE(AgentIntegrationStatus::fehler(QStringLiteral("a")),
              AgentIntegrationStatus::fehler(QStringLiteral("b")));
    EXPECT_NE(AgentIntegrationStatus::fehler(QStringLiteral("a")),
              AgentIntegrationStatus::nichtInstalliert());
}

TEST(AgentHelperCopy, CopiesWhenSizeOrTimeDiffersAndOnlyToASafeTarget) {
    const QString dir = makeTempDir() + QStringLiteral("/agent");
    const QString quelle = writeProgram(makeTempDir() + QStringLiteral("/zelvan-agent"), "echo v1\n");
    const QString ziel = dir + QStringLiteral("/zelvan-agent");
    setMtime(quelle, 1700000000.0);

    EXPECT_EQ(agentHelferKopieren(ziel, dir, quelle), true);
    EXPECT_EQ(modus(dir), 0700u);
    EXPECT_EQ(modus(ziel), 0700u);
    EXPECT_DOUBLE_EQ(mtime(ziel), 1700000000.0);
    EXPECT_EQ(readBytes(ziel), readBytes(quelle));
    EXPECT_EQ(agentHelferKopieren(ziel, dir, quelle), false);

    setMtime(ziel, 1700000000.5);
    EXPECT_EQ(agentHelferKopieren(ziel, dir, quelle), false);
    setMtime(ziel, 1700000001.0);
    EXPECT_EQ(agentHelferKopieren(ziel, dir, quelle), true);

    // Same time, other size.
    writeProgram(quelle, "echo version2\n");
    setMtime(quelle, 1700000000.0);
    EXPECT_EQ(agentHelferKopieren(ziel, dir, quelle), true);
    EXPECT_EQ(readBytes(ziel), readBytes(quelle));

    // A copy with the right size and time but a wrong mode, or a link in its place, is not current.
    ::chmod(QFile::encodeName(ziel).constData(), 0755);
    EXPECT_EQ(agentHelferKopieren(ziel, dir, quelle), true);
    EXPECT_EQ(modus(ziel), 0700u);
    ::unlink(QFile::encodeName(ziel).constData());
    QFile::link(quelle, ziel);
    EXPECT_EQ(agentHelferKopieren(ziel, dir, quelle), true);
    EXPECT_FALSE(QFileInfo(ziel).isSymLink());

    // An earlier crash's temporary file is left alone; no temporary file remains.
    writeBytes(dir + QStringLiteral("/zelvan-agent.tmp-00000000-0000-0000-0000-000000000000"), "stale");
    setMtime(ziel, 1.0);
    EXPECT_EQ(agentHelferKopieren(ziel, dir, quelle), true);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 2);

    EXPECT_EQ(agentHelferKopieren(ziel, dir, dir + QStringLiteral("/none")),
              std::unexpected(AgentDateiFehler::quelleFehlt));
}

TEST(AgentHelperCopy, SupportFolderIsRemovedOnlyWhenItIsTheUsersDirectory) {
    const QString base = makeTempDir();
    EXPECT_TRUE(agentSupportVerzeichnisRaeumen(base + QStringLiteral("/missing")));

    const QString echt = base + QStringLiteral("/real");
    QDir().mkpath(echt + QStringLiteral("/plugin"));
    writeBytes(echt + QStringLiteral("/plugin/file"), "x");
    const QString link = base + QStringLiteral("/link");
    QFile::link(echt, link);
    EXPECT_FALSE(agentSupportVerzeichnisRaeumen(link));
    EXPECT_TRUE(QFileInfo::exists(echt + QStringLiteral("/plugin/file")));

    // A link inside the folder goes; what it points to stays.
    const QString draussen = makeTempDir() + QStringLiteral("/keep");
    writeBytes(draussen, "keep");
    QFile::link(draussen, echt + QStringLiteral("/plugin/outside"));
    EXPECT_TRUE(agentSupportVerzeichnisRaeumen(echt));
    EXPECT_FALSE(QFileInfo::exists(echt));
    EXPECT_EQ(readBytes(draussen), "keep");
}

TEST(AgentPluginPayload, WritesTheFolderByteForByte) {
    const QString root = makeTempDir() + QStringLiteral("/agent/plugin");
    const QString helfer =
        QStringLiteral("/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent");
    ASSERT_TRUE(AgentPluginPayload::write(root, helfer));

    EXPECT_EQ(AgentPluginPayload::pathHash(QStringLiteral("abc")), 433931u);
    EXPECT_EQ(AgentPluginPayload::pathHash(QString()), 656037u);
    EXPECT_EQ(AgentPluginPayload::pluginVersion(QStringLiteral("abc")), QStringLiteral("1.9.433931"));

    const QString plugin = root + QStringLiteral("/zelvanvoice-agent-modus");
    EXPECT_EQ(readBytes(plugin + QStringLiteral("/hooks/hooks.json")), QByteArray(R"({
    "hooks": {
        "Notification": [
            {
                "hooks": [
                    {
                        "args": [
                            "hook"
                        ],
                        "async": true,
                        "command": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent",
                        "timeout": 2,
                        "type": "command"
                    }
                ]
            }
        ],
        "PermissionRequest": [
            {
                "hooks": [
                    {
                        "args": [
                            "permission"
                        ],
                        "command": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent",
                        "timeout": 2250,
                        "type": "command"
                    }
                ]
            }
        ],
        "SessionEnd": [
            {
                "hooks": [
                    {
                        "args": [
                            "hook"
                        ],
                        "async": true,
                        "command": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent",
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
                        "args": [
                            "hook"
                        ],
                        "async": true,
                        "command": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent",
                        "timeout": 2,
                        "type": "command"
                    }
                ]
            },
            {
                "hooks": [
                    {
                        "args": [
                            "context"
                        ],
                        "command": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent",
                        "timeout": 5,
                        "type": "command"
                    }
                ]
            }
        ],
        "Stop": [
            {
                "hooks": [
                    {
                        "args": [
                            "stop"
                        ],
                        "command": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent",
                        "timeout": 600,
                        "type": "command"
                    }
                ]
            }
        ],
        "StopFailure": [
            {
                "hooks": [
                    {
                        "args": [
                            "hook"
                        ],
                        "async": true,
                        "command": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent",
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
                        "args": [
                            "context"
                        ],
                        "command": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent",
                        "timeout": 5,
                        "type": "command"
                    }
                ]
            }
        ]
    }
}
)"));
    EXPECT_EQ(readBytes(plugin + QStringLiteral("/.mcp.json")), QByteArray(R"({
    "mcpServers": {
        "zelvanvoice": {
            "args": [
                "mcp"
            ],
            "command": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent"
        }
    }
}
)"));
    EXPECT_EQ(readBytes(root + QStringLiteral("/.claude-plugin/marketplace.json")), QByteArray(R"({
    "name": "zelvanvoice",
    "owner": {
        "name": "ZelvanVoice"
    },
    "plugins": [
        {
            "description": "Meldet Ereignisse laufender Claude-Code-Sitzungen an die ZelvanVoice-App (Agent-Modus).",
            "name": "zelvanvoice-agent-modus",
            "source": "./zelvanvoice-agent-modus"
        }
    ]
}
)"));
    const QByteArray manifest = readBytes(plugin + QStringLiteral("/.claude-plugin/plugin.json"));
    EXPECT_TRUE(
        manifest.contains("\"version\": \"" + AgentPluginPayload::pluginVersion(helfer).toUtf8() + "\""));
    EXPECT_TRUE(manifest.contains("\"displayName\": \"ZelvanVoice Agent-Modus\""));
    EXPECT_EQ(readBytes(root + QStringLiteral("/.zelvanvoice-payload.json")), QByteArray(R"({
    "helperPath": "/Users/me/Library/Application Support/ZelvanTone/agent/zelvan-agent",
    "payloadVersion": 9,
    "pluginName": "zelvanvoice-agent-modus"
}
)"));
    for (const QString& d : {root, root + QStringLiteral("/.claude-plugin"), plugin,
                             plugin + QStringLiteral("/.claude-plugin"), plugin + QStringLiteral("/hooks")})
        EXPECT_EQ(modus(d), 0700u) << d.toStdString();
    EXPECT_EQ(modus(plugin + QStringLiteral("/hooks/hooks.json")), 0600u);
    EXPECT_EQ(modus(root + QStringLiteral("/.zelvanvoice-payload.json")), 0600u);

    // Written again: the same bytes, no temporary files.
    const QByteArray hooks = readBytes(plugin + QStringLiteral("/hooks/hooks.json"));
    ASSERT_TRUE(AgentPluginPayload::write(root, helfer));
    EXPECT_EQ(readBytes(plugin + QStringLiteral("/hooks/hooks.json")), hooks);
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral(".zelvanvoice-payload.json")});
}

TEST(AgentPluginPayload, MarkerDecidesWhetherThePayloadIsCurrent) {
    const QString root = makeTempDir() + QStringLiteral("/plugin");
    const QString helfer = QStringLiteral("/a/zelvan-agent");
    EXPECT_FALSE(AgentPluginPayload::isCurrent(root, helfer));
    EXPECT_EQ(AgentPluginPayload::write(root, QStringLiteral("relative/zelvan-agent")),
              std::unexpected(AgentPluginPayloadError::helperPathNotAbsolute));
    EXPECT_FALSE(QFileInfo::exists(root));

    ASSERT_TRUE(AgentPluginPayload::write(root, helfer));
    EXPECT_TRUE(AgentPluginPayload::isCurrent(root, helfer));
    EXPECT_FALSE(AgentPluginPayload::isCurrent(root, helfer + QLatin1Char('/')));
    {
        DevBuild dev(QStringLiteral("at.qelto.zelvan.zodi.dev"));
        EXPECT_EQ(AgentPluginPayload::pluginName(), QStringLiteral("zelvanvoice-agent-modus-dev"));
        EXPECT_EQ(AgentPluginPayload::marketplaceName(), QStringLiteral("zelvanvoice-dev"));
        EXPECT_FALSE(AgentPluginPayload::isCurrent(root, helfer));
    }
    {
        DevBuild none{QString()};
        EXPECT_EQ(AgentPluginPayload::pluginName(), QStringLiteral("zelvanvoice-agent-modus"));
    }
    const QString marker = root + QStringLiteral("/.zelvanvoice-payload.json");
    writeBytes(
        marker,
        R"({"helperPath":"/a/zelvan-agent","payloadVersion":8,"pluginName":"zelvanvoice-agent-modus"})");
    EXPECT_FALSE(AgentPluginPayload::isCurrent(root, helfer));
    writeBytes(
        marker,
        R"({"helperPath":"/a/zelvan-agent","payloadVersion":9,"pluginName":"zelvanvoice-agent-modus","x":1})");
    EXPECT_TRUE(AgentPluginPayload::isCurrent(root, helfer));
    writeBytes(marker, R"({"helperPath":"/a/zelvan-agent","payloadVersion":9})");
    EXPECT_FALSE(AgentPluginPayload::isCurrent(root, helfer));

    // A root that is a link is not written through.
    const QString ziel = makeTempDir();
    const QString link = makeTempDir() + QStringLiteral("/linked");
    QFile::link(ziel, link);
    EXPECT_EQ(AgentPluginPayload::write(link, helfer), std::unexpected(AgentPluginPayloadError::writeFailed));
    EXPECT_TRUE(QDir(ziel).isEmpty());
}

} // namespace zv::test
