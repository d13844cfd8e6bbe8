// The rescue clients and the network recovery monitor: built, installed behind their shared()
// accessors and torn down by the application object. The monitor runs until the end of the run.

#include "app/Application.h"

#include "foundation/SharedInstance.h"
#include "networking/APIClient.h"
#include "rescue/NetworkRecoveryMonitor.h"
#include "rescue/RescueTranscribeService.h"
#include "rescue/ShadowFetchService.h"

namespace zv {

void Application::startRescue() {
    const QString routerURL = APIClient::routerURLFor(service_.baseUrl);

    rescue_ = std::make_unique<RescueTranscribeService>(RescueTranscribeService::Config{routerURL});
    auto rescueScope = std::make_shared<SharedInstance<RescueTranscribeService>::Scope>(rescue_.get());
    started(QStringLiteral("rescue service"), [this, rescueScope]() mutable {
        rescueScope.reset();
        rescue_.reset();
    });

    shadowFetch_ = std::make_unique<ShadowFetchService>(ShadowFetchService::Config{routerURL});
    auto fetchScope = std::make_shared<SharedInstance<ShadowFetchService>::Scope>(shadowFetch_.get());
    started(QStringLiteral("comparison fetch"), [this, fetchScope]() mutable {
        fetchScope.reset();
        shadowFetch_.reset();
    });

    networkMonitor_ = std::make_unique<NetworkRecoveryMonitor>(*platform_.networkPath);
    networkMonitor_->start();
    started(QStringLiteral("network recovery monitor"), [this] { networkMonitor_.reset(); });
}

} // namespace zv
