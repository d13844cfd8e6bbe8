#include "agent/CodexConfigBlock.h"
#include "FakeAgentTool.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zv::test {

namespace detail_CodexConfigBlockTest {

const QString kHelfer = QStringLiteral("/home/u/.local/share/ZelvanTone/agent/zelvan-agent");

QString installiert(const QString& vorher, const QList<CodexConfigBlock::Freigabe>& f = {}) {
    return vorher + QStringLiteral("\n\n") + CodexConfigBlock::verwalteterBlock(f, kHelfer) +
           QLatin1Char('\n');
}

unsigned modus(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace detail_CodexConfigBlockTest

using namespace detail_CodexConfigBlockTest;

TEST(CodexConfigBlock, BlockTextIsExact) {
    const QString block = CodexConfigBlock::verwalteterBlock({}, kHelfer);
    const QStringList zeilen = block.split(QLatin1Char('\n'));
    EXPECT_EQ(zeilen.size(), 38);
    EXPECT_EQ(zeilen.front().toUtf8(), "# >>> zelvanvoice-agent-modus >>> (verwaltet von ZelvanVoice "
                                       "\xE2\x80\x94 nicht von Hand \xC3\xA4ndern)");
    EXPECT_EQ(zeilen.back(), QStringLiteral("# <<< zelvanvoice-agent-modus <<<"));
    EXPECT_EQ(
        zeilen.mid(1, 6),
        (QStringList{QStringLiteral("[[hooks.SessionStart]]"), QStringLiteral("[[hooks.SessionStart.hooks]]"),
                     QStringLiteral("type = \"command\""),
                     QStringLiteral("command = \"'") + kHelfer + QStringLiteral("' hook codex\""),
                     QStringLiteral("timeout = 2"), QString()}));
    EXPECT_EQ(zeilen[31], QStringLiteral("[[hooks.UserPromptSubmit]]"));
    EXPECT_EQ(zeilen[34], QStringLiteral("command = \"'") + kHelfer + QStringLiteral("' context codex\""));

    const QString mit =
        CodexConfigBlock::verwalteterBlock({{QStringLiteral("k1"), QStringLiteral("sha256:1")},
                                            {QStringLiteral("k2"), QStringLiteral("sha256:2")}},
                                           kHelfer);
    const QStringList mitZeilen = mit.split(QLatin1Char('\n'));
    EXPECT_EQ(mitZeilen.size(), 46);
    EXPECT_EQ(
        mitZeilen.mid(37, 8),
        (QStringList{QStringLiteral("[hooks.state.\"k1\"]"), QStringLiteral("trusted_hash = \"sha256:1\""),
                     QStringLiteral("enabled = true"), QString(), QStringLiteral("[hooks.state.\"k2\"]"),
                     QStringLiteral("trusted_hash = \"sha256:2\""), QStringLiteral("enabled = true"),
                     QString()}));
    EXPECT_FALSE(block.endsWith(QLatin1Char('\n')));

    EXPECT_TRUE(CodexConfigBlock::freigabeSchlicht(QStringLiteral("/h/.codex/config.toml:stop:0:0")));
    for (const char* unsafe : {"a\"b", "a\\b", "a\nb", "a\x01"})
        EXPECT_FALSE(CodexConfigBlock::freigabeSchlicht(QString::fromUtf8(unsafe))) << unsafe;
}

TEST(CodexConfigBlock, CuttingTheBlockGivesBackTheTextAsItWas) {
    for (const QString& vorher :
         {QStringLiteral("model = \"o3\"\n"), QStringLiteral("model = \"o3\""), QString(),
          QStringLiteral("a = 1\r\n"), QStringLiteral("a = 1\r"), QStringLiteral("a = 1\rb = 2\r")}) {
        const QString text = installiert(vorher, {{QStringLiteral("k"), QStringLiteral("h")}});
        EXPECT_EQ(CodexConfigBlock::ohneBlock(text), vorher) << vorher.toStdString();
    }
    EXPECT_EQ(installiert(QStringLiteral("x\n")).left(5), QStringLiteral("x\n\n\n#"));

    // A block with CR LF lines is found the same way.
    QString crlf = installiert(QStringLiteral("a = 1\n"));
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(CodexConfigBlock::ohneBlock(crlf), QStringLiteral("a = 1\r\n"));

    // Lines before and after a block that lost its blank lines stay apart.
    const QString eng = QStringLiteral("a = 1\n") + CodexConfigBlock::verwalteterBlock({}, kHelfer) +
                        QStringLiteral("\nb = 2\n");
    EXPECT_EQ(CodexConfigBlock::ohneBlock(eng), QStringLiteral("a = 1\nb = 2\n"));

    // A table another program put between the markers stays.
    QString mitFremdem =
        installiert(QStringLiteral("model = \"o3\"\n"), {{QStringLiteral("k"), QStringLiteral("h")}});
    mitFremdem.insert(mitFremdem.indexOf(CodexConfigBlock::endMarker()),
                      QStringLiteral("[mcp_servers.other]\ncommand = \"/bin/true\"\n\n"));
    EXPECT_EQ(CodexConfigBlock::ohneBlock(mitFremdem),
              QStringLiteral("model = \"o3\"\n\n[mcp_servers.other]\ncommand = \"/bin/true\"\n"));

    // A composed and a decomposed umlaut in the marker are the same marker.
    QString zerlegt = installiert(QStringLiteral("a = 1\n"));
    zerlegt.replace(QStringLiteral("\u00e4ndern"), QStringLiteral("a\u0308ndern"));
    EXPECT_EQ(CodexConfigBlock::ohneBlock(zerlegt), QStringLiteral("a = 1\n"));
}

TEST(CodexConfigBlock, ForeignHalfOrDuplicatedMarkersGiveNothing) {
    const QString start = CodexConfigBlock::startMarker();
    const QString ende = CodexConfigBlock::endMarker();
    const QString block = CodexConfigBlock::verwalteterBlock({}, kHelfer);
    const QString faelle[] = {
        QStringLiteral("# quoted: ") + start + QStringLiteral("\n"),
        QStringLiteral("# quoted: ") + start + QStringLiteral("\n") + ende + QStringLiteral("\n"),
        block + QStringLiteral("\n") + block + QStringLiteral("\n"),
        ende + QStringLiteral("\n"),
        start + QStringLiteral("\n"),
        ende + QStringLiteral("\n") + start + QStringLiteral("\n"),
        QStringLiteral("x = \"") + ende + QStringLiteral("\"\n"),
    };
    for (const QString& text : faelle)
        EXPECT_FALSE(CodexConfigBlock::ohneBlock(text)) << text.toStdString();
    EXPECT_EQ(CodexConfigBlock::ohneBlock(QStringLiteral("plain = 1\n")), QStringLiteral("plain = 1\n"));
}

TEST(CodexConfigBlock, ComparisonIgnoresLayoutAndTrustEntries) {
    const QString plain = CodexConfigBlock::verwalteterBlock({}, kHelfer);
    QString locker = plain;
    locker.replace(QStringLiteral("\n"), QStringLiteral("\n\n   "));
    EXPECT_EQ(CodexConfigBlock::normalisiert(locker), CodexConfigBlock::normalisiert(plain));

    const QString mit = installiert(QStringLiteral("a = 1\n"), {{QStringLiteral("k"), QStringLiteral("h")}});
    const auto ohne = CodexConfigBlock::blockOhneFreigaben(mit);
    ASSERT_TRUE(ohne);
    EXPECT_EQ(CodexConfigBlock::normalisiert(*ohne), CodexConfigBlock::normalisiert(plain));
    EXPECT_FALSE(CodexConfigBlock::blockOhneFreigaben(QStringLiteral("a = 1\n")));

    QString bearbeitet = mit;
    bearbeitet.replace(QStringLiteral("timeout = 2"), QStringLiteral("timeout = 9"));
    EXPECT_NE(CodexConfigBlock::normalisiert(*CodexConfigBlock::blockOhneFreigaben(bearbeitet)),
              CodexConfigBlock::normalisiert(plain));
}

TEST(CodexConfigDatei, RewritesOnlyUnchangedFilesKeepingModeAndLink) {
    const QString home = makeTempDir();
    const QString support = makeTempDir() + QStringLiteral("/agent");
    const QString echt = home + QStringLiteral("/dotfiles/config.toml");
    QDir().mkpath(home + QStringLiteral("/dotfiles"));
    QDir().mkpath(home + QStringLiteral("/.codex"));
    writeBytes(echt, "a = 1\n");
    ::chmod(QFile::encodeName(echt).constData(), 0644);
    const QString config = home + QStringLiteral("/.codex/config.toml");
    QFile::link(echt, config);
    CodexConfigDatei datei(config, support);

    EXPECT_TRUE(datei.configErsetzen(QStringLiteral("a = 2\n"), QStringLiteral("a = 1\n")));
    EXPECT_TRUE(QFileInfo(config).isSymLink());
    EXPECT_EQ(readBytes(echt), "a = 2\n");
    EXPECT_EQ(detail_CodexConfigBlockTest::modus(echt), 0644u);
    EXPECT_EQ(readBytes(support + QStringLiteral("/codex-config.bak.toml")), "a = 1\n");
    EXPECT_EQ(detail_CodexConfigBlockTest::modus(support + QStringLiteral("/codex-config.bak.toml")), 0600u);

    // Someone else wrote in between: nothing is overwritten, the backup holds what was read.
    EXPECT_FALSE(datei.configErsetzen(QStringLiteral("a = 3\n"), QStringLiteral("a = 1\n")));
    EXPECT_EQ(readBytes(echt), "a = 2\n");
    EXPECT_EQ(readBytes(support + QStringLiteral("/codex-config.bak.toml")), "a = 1\n");
    EXPECT_EQ(QDir(home + QStringLiteral("/dotfiles")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("config.toml")});

    // Leftovers of an interrupted rewrite beside the configuration go.
    writeBytes(home + QStringLiteral("/.codex/config.toml.zelvanvoice-tmp-1"), "x");
    writeBytes(home + QStringLiteral("/.codex/keep.toml"), "x");
    datei.configTempsRaeumen();
    EXPECT_EQ(QDir(home + QStringLiteral("/.codex")).entryList(QDir::Files | QDir::System),
              (QStringList{QStringLiteral("config.toml"), QStringLiteral("keep.toml")}));
}

TEST(CodexConfigDatei, RemovingTheBlockRestoresTheFile) {
    const QString home = makeTempDir();
    QDir().mkpath(home + QStringLiteral("/.codex"));
    const QString config = home + QStringLiteral("/.codex/config.toml");
    CodexConfigDatei datei(config, std::nullopt);
    EXPECT_EQ(datei.blockEntfernen(), BlockEntfernung::ok); // no file

    writeBytes(config, installiert(QStringLiteral("model = \"o3\"")).toUtf8());
    EXPECT_EQ(datei.blockEntfernen(), BlockEntfernung::ok);
    EXPECT_EQ(readBytes(config), "model = \"o3\"");

    writeBytes(config, installiert(QString()).toUtf8());
    EXPECT_EQ(datei.blockEntfernen(), BlockEntfernung::ok);
    EXPECT_EQ(readBytes(config), "");

    const QByteArray fremd = "# " + CodexConfigBlock::startMarker().toUtf8() + "\n";
    writeBytes(config, fremd);
    EXPECT_EQ(datei.blockEntfernen(), BlockEntfernung::fremd);
    EXPECT_EQ(readBytes(config), fremd);

    writeBytes(config, "\xff\xfe");
    EXPECT_EQ(datei.blockEntfernen(), BlockEntfernung::fehler);
}

} // namespace zv::test
