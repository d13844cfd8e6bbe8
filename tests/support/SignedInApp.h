#pragma once
// Brings an application under test to where its main window shows its pages: the launch-time
// update check over, a test user signed in against the test's own development service, the first
// run completed (the content modules' welcomes seen), and what signing in sets off (account,
// dictionary, text modules) finished.

#include "app/Application.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "shell/UpdaterController.h"
#include "stores/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"

namespace zv::test {

// Options for an application that talks only to `server`, with every facility simulated unless
// `choose` says otherwise.
inline Application::Options
signedInOptions(const ServiceFixture& server,
                PlatformResolver choose = PlatformResolver::all(PlatformChoice::Sim)) {
    return Application::Options{ServiceConfig::fromSetting(server.baseURL()), std::move(choose)};
}

// Returns whether the service answered what signing in sent it.
[[nodiscard]] inline bool signInAsOnboardedUser(Application& app, ServiceFixture& server) {
    scheduler().settle();
    scheduler().advance(UpdaterController::kLaunchGateWait);
    signInTestUser(app.session());
    app.settings().completeOnboarding();
    // The modules' one-time welcomes were seen on an earlier launch.
    for (const ContentModule& module : ContentModule::all())
        app.settings().defaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
    scheduler().settle();
    const bool answered = server.roundTrip();
    scheduler().settle();
    return answered;
}

} // namespace zv::test
