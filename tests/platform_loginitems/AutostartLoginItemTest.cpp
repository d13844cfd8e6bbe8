#include "platform/loginitems/linux/AutostartLoginItem.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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
