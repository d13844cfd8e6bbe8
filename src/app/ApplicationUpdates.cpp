// Updates: the update controller on the platform's update machinery, with the feed and the
// signing key of the build, and the poller of the service's required-update policy. The controller
// is built here; it is started, given its safety gates and its launch gate by the one-time wiring
// of the stores, in that wiring's order.

#include "app/Application.h"
#include "app/ApplicationDelegatePeers.h"

#include "app/UpdateSettings.h"
#include "controller/DictationEntries.h"
#include "controller/DictationPipeline.h"
#include "diagnostics/TelemetryContext.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/Observe.h"
#include "history/HistoryStore.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "platform/workspace/Workspace.h"
#include "session/DictationSession.h"
#include "shell/AppDelegate.h"
#include "shell/Bootstrap.h"
#include "shell/DelegateUpdateTermination.h"
#include "shell/UpdateGates.h"
#include "shell/UpdatePolicyService.h"
#include "shell/UpdaterController.h"
#include "stores/SessionStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace zv {

void Application::startUpdates(const ApplicationPaths& paths) {
    UpdateConfig config;
    config.feed = QUrl(QString::fromUtf8(build::kUpdateFeed));
    config.publicKey = QString::fromUtf8(build::kUpdatePublicKey);
    config.installationFolder = QCoreApplication::applicationDirPath();
    config.executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    config.stagingFolder = paths.supportSubfolder(QStringLiteral("Updates"));
    // The machinery's quit for an install is an ordinary termination, asked of the delegate once
    // it exists.
    updateTermination_ = std::make_unique<DelegateUpdateTermination>();
    config.termination = updateTermination_.get();
    // The safety gates read the live dictation, the controller's own answers, the sign-in's
    // redemption, the history's writes, agent mode's open work and the reader-aloud.
    updateGateInputs_ = std::make_unique<DictationUpdateGateInputs>(
        dictationSession_, controller_.get(), session_.get(), history_.get(),
        DictationUpdateGateInputs::Agent{agentLoop_.get(), vorleser_.get()});
    updateGates_ = std::make_unique<UpdateGateAnswers>(*updateGateInputs_);
    updater_ =
        std::make_unique<UpdaterController>(*platform_.softwareUpdater, *updateGates_, std::move(config));
    started(QStringLiteral("updater"), [this] {
        // A verified update staged for this quit goes to the installer now.
        platform_.softwareUpdater->installIfStaged();
        updater_.reset();
        updateGates_.reset();
        updateGateInputs_.reset();
    });

    RequiredUpdateService::Config policyConfig;
    policyConfig.routerURL = APIClient::routerURLFor(service_.baseUrl);
    policyConfig.workspace = platform_.workspace;
    installationFacts_ = std::make_unique<RunningInstallationFacts>();
    requiredUpdates_ = std::make_unique<RequiredUpdateService>(std::move(policyConfig), *installationFacts_);
    QObject::connect(requiredUpdates_.get(), &RequiredUpdateService::policyHandedOn, updater_.get(),
                     &UpdaterController::setRequiredPolicy);
    started(QStringLiteral("required updates"), [this] { requiredUpdates_.reset(); });
}

void Application::addUpdatesBootStep(Bootstrap& boot, const QString& name) {
    QPointer<AppDelegate> delegate(appDelegate_.get());
    QPointer<UpdaterController> updater(updater_.get());
    if (name == QLatin1String("update gates"))
        return boot.add(name, [this, delegate, updater] {
            if (!updater)
                return;
            updater->start();
            if (delegate && delegatePeers_)
                delegatePeers_->program.bindUpdater(updater);
        });
    if (name == QLatin1String("required updates"))
        return boot.add(name, [this, updater] {
            if (updater && session_ && requiredUpdates_)
                requiredUpdates_->start(*session_);
        });
    if (name == QLatin1String("launch gate"))
        return boot.add(name, [this, delegate, updater] {
            if (!updater || !delegate)
                return;
            observe(updater.data(), &UpdaterController::launchGatePassed,
                    &UpdaterController::launchGatePassedChanged, delegate.data(),
                    [this, delegate](bool passed) {
                        if (!delegate)
                            return;
                        delegate->setLaunchGateActive(!passed);
                        // The window the start asked for comes up once the gate has passed.
                        if (!passed || !std::exchange(windowAwaitsLaunchGate_, false))
                            return;
                        delegate->showMainWindow();
                        if (!mainWindow_)
                            QCoreApplication::exit(1); // its errors are in the log
                    });
        });
    if (name == QLatin1String("update launch gate"))
        return boot.add(name, [updater] {
            if (updater)
                updater->beginLaunchGate();
        });
    // A name without a step still counts as run.
    boot.add(name, [] {});
}

} // namespace zv
