#include "platform/workspace/BrowserTable.h"

#include "platform/workspace/Workspace.h"

namespace zv {

namespace detail_BrowserTable {

KnownBrowser chromium(QString name, bool bridged, QStringList programs, QStringList windowClasses,
                      QStringList images = {}, QString configFolder = {}) {
    return {std::move(name),        BrowserFamily::chromium,  bridged,
            std::move(programs),    std::move(windowClasses), std::move(images),
            std::move(configFolder)};
}

} // namespace detail_BrowserTable

const BrowserTable& BrowserTable::linuxDesktop() {
    using detail_BrowserTable::chromium;
    static const BrowserTable table({
        chromium(QStringLiteral("Google Chrome"), true, {QStringLiteral("chrome")},
                 {QStringLiteral("google-chrome"), QStringLiteral("Google-chrome")},
                 {QStringLiteral("/opt/google/chrome/chrome")}, QStringLiteral("google-chrome")),
        chromium(QStringLiteral("Chromium"), true,
                 {QStringLiteral("chromium"), QStringLiteral("chromium-browser")},
                 {QStringLiteral("chromium"), QStringLiteral("Chromium"), QStringLiteral("chromium-browser"),
                  QStringLiteral("Chromium-browser")},
                 {QStringLiteral("/usr/lib/chromium/chromium"),
                  QStringLiteral("/usr/lib/chromium-browser/chromium-browser"),
                  QStringLiteral("/usr/lib64/chromium-browser/chromium-browser")},
                 QStringLiteral("chromium")),
        chromium(QStringLiteral("Brave"), true, {QStringLiteral("brave")},
                 {QStringLiteral("brave-browser"), QStringLiteral("Brave-browser")},
                 {QStringLiteral("/opt/brave.com/brave/brave")},
                 QStringLiteral("BraveSoftware/Brave-Browser")),
        chromium(QStringLiteral("Microsoft Edge"), true, {QStringLiteral("msedge")},
                 {QStringLiteral("microsoft-edge"), QStringLiteral("Microsoft-edge")},
                 {QStringLiteral("/opt/microsoft/msedge/msedge")}, QStringLiteral("microsoft-edge")),
        chromium(QStringLiteral("Vivaldi"), false, {QStringLiteral("vivaldi-bin")},
                 {QStringLiteral("vivaldi-stable"), QStringLiteral("Vivaldi-stable")}),
        chromium(QStringLiteral("Opera"), false, {QStringLiteral("opera")},
                 {QStringLiteral("opera"), QStringLiteral("Opera")}),
    });
    return table;
}

const BrowserTable& BrowserTable::simulatedDesktop() {
    using detail_BrowserTable::chromium;
    static const BrowserTable table({
        chromium(QStringLiteral("Google Chrome"), true, {QStringLiteral("com.google.Chrome")}, {}, {},
                 QStringLiteral("Google/Chrome")),
        chromium(QStringLiteral("Chromium"), false,
                 {QStringLiteral("com.google.Chrome.beta"), QStringLiteral("com.google.Chrome.dev"),
                  QStringLiteral("com.google.Chrome.canary"), QStringLiteral("com.microsoft.edgemac"),
                  QStringLiteral("com.brave.Browser"), QStringLiteral("com.operasoftware.Opera"),
                  QStringLiteral("com.vivaldi.Vivaldi"), QStringLiteral("com.openai.atlas"),
                  QStringLiteral("company.thebrowser.Browser"), QStringLiteral("org.chromium.Chromium")},
                 {}),
        KnownBrowser{QStringLiteral("Safari"),
                     BrowserFamily::safari,
                     true,
                     {QStringLiteral("com.apple.Safari")},
                     {},
                     {},
                     {}},
    });
    return table;
}

const KnownBrowser* BrowserTable::find(const RunningApplication& app) const {
    for (const KnownBrowser& b : browsers_) {
        if (!app.bundleId.isEmpty() && b.programs.contains(app.bundleId))
            return &b;
        if (!app.windowClass.isEmpty() && b.windowClasses.contains(app.windowClass))
            return &b;
    }
    return nullptr;
}

std::optional<BrowserFamily> BrowserTable::bridgedFamily(const RunningApplication& app) const {
    const KnownBrowser* b = find(app);
    if (!b || !b->bridged)
        return std::nullopt;
    return b->family;
}

bool BrowserTable::isChromium(const RunningApplication& app) const {
    const KnownBrowser* b = find(app);
    return b && b->family == BrowserFamily::chromium;
}

bool BrowserTable::isSafari(const RunningApplication& app) const {
    const KnownBrowser* b = find(app);
    return b && b->family == BrowserFamily::safari;
}

QStringList BrowserTable::images() const {
    QStringList out;
    for (const KnownBrowser& b : browsers_)
        if (b.bridged && b.family == BrowserFamily::chromium)
            out << b.images;
    return out;
}

} // namespace zv
