// Updates: the update controller on the platform's update machinery, with the feed and the
// signing key of the build, and the poller of the service's required-update policy.

#include "app/Application.h"

#include "app/UpdateSettings.h"
#include "diagnostics/TelemetryContext.h"
#include "foundation/ApplicationPaths.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "shell/UpdatePolicyService.h"
#include "shell/UpdaterController.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zv {

void Application::startUpdates(const ApplicationPaths& paths) {
    UpdateConfig config;
    config.feed = QUrl(QString::fromUtf8(build::kUpdateFeed));
    config.publicKey = QString::fromUtf8(build::kUpdatePublicKey);
    config.installationFolder = QCoreApplication::applicationDirPath();
    config.executableName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    config.stagingFolder = paths.supportSubfolder(QStringLiteral("Updates"));
    config.requestTermination = [this] {
        if (!updater_ || !updater_->allowsTermination())
            return false;
        QCoreApplication::quit();
        return true;
    };
    updater_ = std::make_unique<UpdaterController>(*platform_.softwareUpdater, std::move(config));
    updater_->start();
    updater_->beginLaunchGate();
    started(QStringLiteral("updater"), [this] {
        // A verified update staged for this quit goes to the installer now.
        platform_.softwareUpdater->installIfStaged();
        updater_.reset();
    });

    RequiredUpdateService::Config policyConfig;
    policyConfig.routerURL = APIClient::routerURLFor(service_.baseUrl);
    policyConfig.installationID = [] { return TelemetryEnvelope::current().installID; };
    policyConfig.appVersion = [] { return AppCompatibilityGate::currentAppVersion(); };
    requiredUpdates_ = std::make_unique<RequiredUpdateService>(std::move(policyConfig));
    requiredUpdates_->start(*session_, *updater_);
    started(QStringLiteral("required updates"), [this] { requiredUpdates_.reset(); });
}

} // namespace zv
