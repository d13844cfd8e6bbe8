#pragma once
// The web browsers a desktop knows: which running program is one, whether it is one of the
// Chromium family (they run Chrome extensions and start native-messaging hosts) or Safari, whether
// our extension reaches its pages, which executables may start the companion, and where it looks
// for native-messaging host manifests. One table per desktop: the Linux one names programs by
// their executables and X11 window classes; the simulated desktop keeps the identifiers of the
// desktop it stands in for. Each workspace answers its own table.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zv {

struct RunningApplication;

enum class BrowserFamily { chromium, safari };

struct KnownBrowser {
    QString name;
    BrowserFamily family = BrowserFamily::chromium;
    // Our extension and its native-messaging host (or the Safari handler) reach its pages.
    bool bridged = false;
    // The names the desktop gives the running program (`RunningApplication::bundleId`): on Linux
    // the executable's file name.
    QStringList programs;
    // X11 window classes (instance or class name of WM_CLASS).
    QStringList windowClasses;
    // Absolute paths of the executables allowed to start the companion as their host.
    QStringList images;
    // Below the user's configuration folder: the browser's own folder, whose
    // "NativeMessagingHosts" holds host manifests; empty when it has none.
    QString configFolder;
    bool operator==(const KnownBrowser&) const = default;
};

class BrowserTable {
public:
    explicit BrowserTable(std::vector<KnownBrowser> browsers) : browsers_(std::move(browsers)) {}

    // Chrome, Chromium, Brave and Edge (bridged), Vivaldi and Opera, as Linux installs them.
    static const BrowserTable& linuxDesktop();
    // The identifiers of the simulated desktop: Chrome and Safari bridged, the other Chromium
    // browsers known.
    static const BrowserTable& simulatedDesktop();

    // The browser the program is, by its name or its window class; none for any other program.
    const KnownBrowser* find(const RunningApplication& app) const;
    // The family of a browser our extension reaches; none for every other program.
    std::optional<BrowserFamily> bridgedFamily(const RunningApplication& app) const;
    // Whether the program is a browser of the Chromium family.
    bool isChromium(const RunningApplication& app) const;
    bool isSafari(const RunningApplication& app) const;
    // Every executable allowed to start the companion as its native host: those of the bridged
    // Chromium-family browsers, in table order.
    QStringList images() const;

    const std::vector<KnownBrowser>& browsers() const { return browsers_; }

private:
    std::vector<KnownBrowser> browsers_;
};

} // namespace zv
