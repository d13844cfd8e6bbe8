// The browser bridge: the Chrome listener when an extension id is built in or admitted by the
// setting ZV_ADMITTED_EXTENSION_ID (after its host manifests are in place), the Safari relay
// listener in the app-group container when this build has a Safari extension. The bridge's events go to the
// dictation pipeline, which anchors web fields by them; until it exists, only the bridge's diagnostics are
// logged.

#include "app/Application.h"
#include "app/Log.h"
#include "bridge/BridgeBuildSettings.h"
#include "bridge/BrowserBridge.h"
#include "bridge/BrowserPeerVerifier.h"
#include "bridge/SafariExtensionAccess.h"
#include "controller/DictationPipeline.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <mutex>

namespace zv {

namespace detail_ApplicationBridge {

void logBridgeEvent(const BrowserBridgeEvent& event) {
    const auto* d = std::get_if<BrowserBridgeEvent::Diagnostic>(&event.value);
    if (!d)
        return;
    DiagFields fields{{QStringLiteral("result"), QStringLiteral("diagnostic")},
                      {QStringLiteral("reason"), d->text},
                      {QStringLiteral("browser"), toRaw(d->browser)}};
    if (d->hostPID)
        fields.emplace(QStringLiteral("hostPID"), QString::number(*d->hostPID));
    if (d->chromePID)
        fields.emplace(QStringLiteral("chromePID"), QString::number(*d->chromePID));
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("web_bridge"), fields);
}

// An extension id admitted besides the build's own: the setting is the user's (or a test's).
std::optional<QString> admittedExtensionId() {
    const QString id = qEnvironmentVariable("ZV_ADMITTED_EXTENSION_ID");
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

// In the platform log with its case, and in the diagnostic log as the listener that failed.
void logStartError(const char* which, const QString& reason, const BrowserBridgeStartError& e) {
    qCWarning(lcApp).noquote() << "Browser-Brücke" << which << "nicht gestartet, Fall" << int(e.kind)
                               << "errno" << e.errorNumber;
    ZVDiag::shared().log(
        DiagCategory::insert, QStringLiteral("web_bridge"),
        {{QStringLiteral("result"), QStringLiteral("failed")}, {QStringLiteral("reason"), reason}});
}

} // namespace detail_ApplicationBridge

// Events arrive on the bridge's own queue; where they go is set on the main thread.
struct Application::BridgeEventRoute final : BrowserBridgeEvents {
    std::mutex mutex;
    std::shared_ptr<BrowserBridgeEvents> target;

    void bridgeEvent(const BrowserBridgeEvent& event) override {
        std::shared_ptr<BrowserBridgeEvents> current;
        {
            std::lock_guard lock(mutex);
            current = target;
        }
        if (current)
            current->bridgeEvent(event);
        else
            detail_ApplicationBridge::logBridgeEvent(event);
    }
};

void Application::routeBridgeEventsToController() {
    if (!bridgeEvents_ || !controller_)
        return;
    std::lock_guard lock(bridgeEvents_->mutex);
    bridgeEvents_->target = controller_->browserBridgeEvents();
}

void Application::startBridge(const ApplicationPaths& paths) {
    using namespace detail_ApplicationBridge;
    const QString bundle = AppInfo::current().bundleIdentifier;
    const auto safariExtension = SafariExtensionAccess::safariExtensionBundleIdentifier(bundle);

    BrowserBridge::Config config;
    config.bundleIdentifier = bundle.isEmpty() ? std::nullopt : std::optional(bundle);
    config.applicationSupport = paths.applicationSupport();
    bridgeEvents_ = std::make_shared<BridgeEventRoute>();
    config.events = bridgeEvents_;
    if (safariExtension)
        config.safari = std::make_shared<SafariExtensionSender>(platform_.safari);
    config.checks = std::make_shared<BrowserPeerVerifier>(
        BrowserPeerVerifier::forInstalledApp(platform_.workspace->browsers()));
    browserBridge_ = std::make_shared<BrowserBridge>(std::move(config));
    started(QStringLiteral("browser bridge"), [this] {
        browserBridge_.reset();
        bridgeEvents_.reset();
    });

    chromeOrigins_ = extensionOrigins(admittedExtensionId());
    if (!chromeOrigins_.isEmpty()) {
        const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const auto installed =
            installChromeHostManifests(QCoreApplication::applicationDirPath(), chromeOrigins_, configHome,
                                       platform_.workspace->browsers());
        if (!installed)
            ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("web_bridge"),
                                 {{QStringLiteral("result"), QStringLiteral("failed")},
                                  {QStringLiteral("reason"), QStringLiteral("manifest_install")}});
        if (auto listening = browserBridge_->start(); !listening)
            logStartError("Chrome", QStringLiteral("start_failed"), listening.error());
    }
    if (safariExtension) {
        const auto container = SafariExtensionAccess::appGroupContainerURL(
            paths.runtimeDirectory(), QString::fromUtf8(bridgesettings::kAppGroupIdentifier));
        if (!container) {
            logStartError("Safari", QStringLiteral("safari_start_failed"),
                          {BrowserBridgeStartError::Case::invalidBundle, 0});
        } else if (auto listening = browserBridge_->startSafari(*container); !listening) {
            logStartError("Safari", QStringLiteral("safari_start_failed"), listening.error());
        } else {
            browserBridge_->announceToSafari();
        }
    }
}

} // namespace zv
