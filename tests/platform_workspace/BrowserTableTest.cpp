#include "platform/workspace/BrowserTable.h"
#include "platform/workspace/Workspace.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_BrowserTableTest {

RunningApplication program(const char* name, const char* windowClass = "") {
    RunningApplication app;
    app.pid = 4242;
    app.bundleId = QString::fromLatin1(name);
    app.windowClass = QString::fromLatin1(windowClass);
    return app;
}

} // namespace detail_BrowserTableTest

using detail_BrowserTableTest::program;

// Linux names a browser by its executable or by its windows' class, either one.
TEST(BrowserTable, LinuxBrowsersByExecutableOrWindowClass) {
    struct Case {
        const char* executable;
        const char* windowClass;
        const char* browser;
        bool bridged;
    };
    const Case cases[] = {
        {"chrome", "", "Google Chrome", true},
        {"", "google-chrome", "Google Chrome", true},
        {"", "Google-chrome", "Google Chrome", true},
        {"chromium", "", "Chromium", true},
        {"chromium-browser", "", "Chromium", true},
        {"", "chromium", "Chromium", true},
        {"", "Chromium", "Chromium", true},
        {"brave", "", "Brave", true},
        {"", "brave-browser", "Brave", true},
        {"", "Brave-browser", "Brave", true},
        {"msedge", "", "Microsoft Edge", true},
        {"", "microsoft-edge", "Microsoft Edge", true},
        {"", "Microsoft-edge", "Microsoft Edge", true},
        {"vivaldi-bin", "", "Vivaldi", false},
        {"opera", "Opera", "Opera", false},
    };
    const BrowserTable& table = BrowserTable::linuxDesktop();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.executable) + " / " + c.windowClass);
        const RunningApplication app = program(c.executable, c.windowClass);
        const KnownBrowser* found = table.find(app);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, QString::fromLatin1(c.browser));
        EXPECT_TRUE(table.isChromium(app));
        EXPECT_FALSE(table.isSafari(app));
        EXPECT_EQ(table.bridgedFamily(app),
                  c.bridged ? std::optional(BrowserFamily::chromium) : std::optional<BrowserFamily>());
    }
}

// Another program, a name of another desktop, or no name at all is no browser here.
TEST(BrowserTable, ForeignProgramsAreNoBrowsers) {
    const BrowserTable& table = BrowserTable::linuxDesktop();
    for (const RunningApplication& app :
         {program("firefox-esr", "firefox-esr"), program("com.google.Chrome"), program("com.apple.Safari"),
          program("gedit", "Gedit"), program("Chromium"), program("", "chrome"), program("", "")}) {
        SCOPED_TRACE(app.bundleId.toStdString() + " / " + app.windowClass.toStdString());
        EXPECT_EQ(table.find(app), nullptr);
        EXPECT_FALSE(table.bridgedFamily(app));
        EXPECT_FALSE(table.isChromium(app));
    }
}

// The companion may be started only by a bridged browser's executable, each at its installed
// place; every bridged browser has the folder its host manifests go to.
TEST(BrowserTable, ExecutablesAndFoldersOfTheBridgedBrowsers) {
    const BrowserTable& table = BrowserTable::linuxDesktop();
    const QStringList images = table.images();
    for (const char* image : {"/usr/lib/chromium/chromium", "/opt/google/chrome/chrome",
                              "/opt/brave.com/brave/brave", "/opt/microsoft/msedge/msedge"})
        EXPECT_TRUE(images.contains(QString::fromLatin1(image))) << image;
    QStringList folders;
    for (const KnownBrowser& b : table.browsers()) {
        EXPECT_EQ(b.bridged, !b.configFolder.isEmpty()) << b.name.toStdString();
        EXPECT_EQ(b.bridged, !b.images.isEmpty()) << b.name.toStdString();
        folders << b.configFolder;
    }
    folders.removeAll(QString());
    EXPECT_EQ(folders,
              (QStringList{QStringLiteral("google-chrome"), QStringLiteral("chromium"),
                           QStringLiteral("BraveSoftware/Brave-Browser"), QStringLiteral("microsoft-edge")}));
}

// The simulated desktop keeps the identifiers of the desktop it stands in for.
TEST(BrowserTable, TheSimulatedDesktopKeepsItsIdentifiers) {
    const BrowserTable& table = BrowserTable::simulatedDesktop();
    EXPECT_EQ(table.bridgedFamily(program("com.google.Chrome")), BrowserFamily::chromium);
    EXPECT_EQ(table.bridgedFamily(program("com.apple.Safari")), BrowserFamily::safari);
    EXPECT_TRUE(table.isSafari(program("com.apple.Safari")));
    EXPECT_TRUE(table.isChromium(program("com.brave.Browser")));
    EXPECT_FALSE(table.bridgedFamily(program("com.brave.Browser")));
    EXPECT_EQ(table.find(program("chromium")), nullptr);
    EXPECT_TRUE(table.images().isEmpty());
}

} // namespace zv
