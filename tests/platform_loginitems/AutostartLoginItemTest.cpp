#include "platform/loginitems/linux/AutostartLoginItem.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace zv {

TEST(AutostartLoginItem, WritesAndRemovesTheEntry) {
    const QString entry = test::makeTempDir() + QStringLiteral("/autostart/zelvan.desktop");
    AutostartLoginItem item(entry, QStringLiteral("/opt/Zelvan Voice/bin/zelvan"),
                            QStringLiteral("ZelvanVoice"));
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_TRUE(item.isEnabled());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/Zelvan Voice/bin/zelvan\"\n")) << text.constData();
    EXPECT_EQ(QFileInfo(entry).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

    // An entry switched off by the desktop counts as disabled.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    EXPECT_FALSE(item.isEnabled());

    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_TRUE(item.setEnabled(false));
}

// The entry lies in the user's folder, where anything may stand under its name: a pipe or a link
// to a device reads as switched off at once, with a log line, and switching on writes a real entry
// in its place; a link to a real entry is followed, as the desktop does.
TEST(AutostartLoginItem, AnEntryThatIsNoFileReadsAsOffAndIsReplaced) {
    const QString dir = test::makeTempDir();
    const QString entry = dir + QStringLiteral("/zelvan.desktop");
    const QString real = dir + QStringLiteral("/elsewhere.desktop");
    const struct {
        const char* what;
        std::function<void()> place;
        bool enabled;
    } cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0); }, false},
        {"link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), entry)); }, false},
        {"link to an entry",
         [&] {
             AutostartLoginItem(real, QStringLiteral("/usr/bin/zelvan"), QStringLiteral("Z"))
                 .setEnabled(true);
             ASSERT_TRUE(QFile::link(real, entry));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::logs().clear();
        QFile::remove(entry);
        c.place();
        AutostartLoginItem item(entry, QStringLiteral("/usr/bin/zelvan"), QStringLiteral("ZelvanVoice"));
        EXPECT_EQ(item.isEnabled(), c.enabled);
        EXPECT_EQ(test::logs().containsAnywhere(QStringLiteral("Autostart-Eintrag")), !c.enabled);
        ASSERT_TRUE(item.setEnabled(true));
        EXPECT_TRUE(QFileInfo(entry).isFile() && !QFileInfo(entry).isSymLink());
        EXPECT_TRUE(item.isEnabled());
    }
}

TEST(AutostartLoginItem, QuotesTheExecutableForTheExecLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/zelvan", R"("/usr/bin/zelvan")"},
        {R"(/a b/"q"/$HOME/`x`)", R"("/a b/\\"q\\"/\\$HOME/\\`x\\`")"},
        {R"(/back\slash)", R"("/back\\\\slash")"},
        {"/100%", R"("/100%%")"},
    };
    for (const auto& [path, quoted] : cases)
        EXPECT_EQ(AutostartLoginItem::quotedExecArgument(QString::fromUtf8(path)), QString::fromUtf8(quoted))
            << path;
    EXPECT_FALSE(AutostartLoginItem::quotedExecArgument(QStringLiteral("/bad\nExec=evil")));

    const QString entry = test::makeTempDir() + QStringLiteral("/zelvan.desktop");
    EXPECT_FALSE(AutostartLoginItem(entry, QStringLiteral("/x\n"), QStringLiteral("Z")).setEnabled(true));
    EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST(AutostartLoginItem, DefaultLocationFollowsXdgConfigHome) {
    EXPECT_EQ(AutostartLoginItem::defaultEntryPath(QStringLiteral("at.qelto.zelvan.zodi")),
              QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                  QStringLiteral("/autostart/at.qelto.zelvan.zodi.desktop"));
}

} // namespace zv
