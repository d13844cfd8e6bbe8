// Starts a browser sign-in the way the app does, through the session store's own call, and prints
// the sign-in page's address instead of opening a browser. The verifier goes to the user's
// keyring and the state to the app's defaults, where the app finds them when the page's callback
// reaches it. Run it before the app starts (the app keeps its defaults in memory).
// The app dictates only once its first-run flow has ended; the driver ends it through the settings
// store's own call, the one the flow's last step makes.
//   zv-signin-driver SERVICE_URL

#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/Keychain.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zv-signin-driver SERVICE_URL\n");
        return 2;
    }
    QString base = args[1];
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString bundle = zv::AppInfo::current().bundleIdentifier;
    int status = 1;
    {
        const std::unique_ptr<zv::FallbackKeychain> keychain = zv::makeKeychain(zv::PlatformChoice::Real);
        zv::KeychainStore keys(*keychain, bundle);
        zv::UserDefaults defaults(zv::ApplicationPaths(bundle).defaultsFile());
        zv::APIClient client(zv::APIClient::routerURLFor(QUrl(base)));
        zv::SessionStore::Dependencies deps;
        deps.keychain = &keys;
        deps.defaults = &defaults;
        deps.client = &client;
        deps.webBaseURL = base;
        deps.webPathPrefix = [] { return QStringLiteral("/"); };
        deps.credentialsInMemoryOnly = [&] { return keychain->isMemoryOnly(); };
        deps.openURL = [&](const QUrl& url) {
            if (keychain->isMemoryOnly()) {
                std::fprintf(stderr, "zv-signin-driver: no Secret Service, the verifier would be lost\n");
                return false;
            }
            QTextStream(stdout) << url.toString(QUrl::FullyEncoded) << Qt::endl;
            status = 0;
            return true;
        };
        zv::SessionStore session(std::move(deps));
        session.startBrowserLogin(false);
        // The keyring answers on the main queue (bounded by its own time-out); the page address
        // or an error follows its answer.
        while (status != 0 && session.authErrorText().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (status == 0)
            zv::SettingsStore(defaults).completeOnboarding();
        defaults.flush();
    }
    zv::DispatchQueue::shutdownAll();
    return status;
}
