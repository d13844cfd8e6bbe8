#include "shell/AppDelegate.h"

#include "foundation/MainQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "platform/statusitem/StatusItem.h"
#include "shell/AppNotifications.h"
#include "shell/StatusMenu.h"

#include <cmath>

namespace zv {

namespace detail_AppDelegate {

const QString kCleanShutdown = QStringLiteral("diagnostics.cleanShutdown");
const QString kInstallReported = QStringLiteral("diagnostics.installReported");
const QString kHangProbe = QStringLiteral("dev.hangProbe.enabled");
const QString kMenuBarIconVisible = QStringLiteral("settings.menuBarIconVisible");
const QString kHideDockIcon = QStringLiteral("settings.hideDockIcon");
const QString kOnboarded = QStringLiteral("hasCompletedOnboarding");

QString policyWord(ActivationPolicy policy) {
    switch (policy) {
    case ActivationPolicy::regular:
        return QStringLiteral("regular");
    case ActivationPolicy::accessory:
        return QStringLiteral("accessory");
    case ActivationPolicy::prohibited:
        return QStringLiteral("prohibited");
    case ActivationPolicy::unknown:
        break;
    }
    return QStringLiteral("unbekannt");
}

} // namespace detail_AppDelegate

AppDelegate::AppDelegate(Dependencies deps, Peers peers)
    : deps_(std::move(deps)), diagnostics_(peers.diagnostics), program_(&peers.program),
      agentNotices_(peers.agentNotices), windows_(peers.windows) {}

AppDelegate::~AppDelegate() {
    if (authClearObserver_)
        NotificationCenter::defaultCenter().removeObserver(*authClearObserver_);
}

void AppDelegate::log(const QString& event, const DiagFields& fields) {
    diagnostics().log(event, fields);
}

void AppDelegate::willFinishLaunching() {
    program().takeOverOlderInstances();
    program().moveToApplicationsIfNeeded();
}

void AppDelegate::finishLaunching() {
    using namespace detail_AppDelegate;
    reconcileDockIconSetting();
    installStatusItem();

    if (agentNotices().deliverDictationNoticeClicks(*this))
        handleDictationNoticeClick();
    agentNotices().deliverAgentNoticeClicks(*this);
    agentNotices().agentLoopAttachAndStart();

    UserDefaults* defaults = deps_.defaults;
    if (defaults && defaults->boolValue(kHangProbe).value_or(false))
        diagnostics().startHangProbe();

    // A run that ended without its orderly termination left the flag false. A first launch has none.
    if (defaults) {
        const QVariant stored = defaults->value(kCleanShutdown);
        if (stored.isValid() && stored.typeId() == QMetaType::Bool && !stored.toBool())
            diagnostics().record(TelemetryEvent(TelemetryEvent::UncleanExit{}), {});
        defaults->setBool(kCleanShutdown, false);

        // The flag is written only once the milestone is stored, so a lost one is sent again.
        if (!defaults->boolValue(kInstallReported).value_or(false))
            diagnostics().record(TelemetryEvent(TelemetryEvent::MsInstall{}),
                                 [defaults = QPointer<UserDefaults>(defaults)] {
                                     MainQueue::instance().post([defaults] {
                                         if (defaults)
                                             defaults->setBool(kInstallReported, true);
                                     });
                                 });
    }
    diagnostics().count(TelemetryCounter::appStart);
    diagnostics().count(TelemetryCounter::versionSeen);
    diagnostics().flushTelemetry(diagnostics().storedSessionToken());

    if (authClearObserver_)
        NotificationCenter::defaultCenter().removeObserver(*authClearObserver_);
    authClearObserver_ = NotificationCenter::defaultCenter().addObserver(
        AppNotifications::kAuthDidClear, this, [this](const QVariantMap& info) { handleAuthCleared(info); });

    program().installMainMenuPruner();

    launchFinished_ = true;
    Q_EMIT launchFinishedNow();
}

void AppDelegate::handleDictationNoticeClick() {
    log(QStringLiteral("notif_click_diktat"));
    showMainWindow();
}

void AppDelegate::handleAgentNoticeClick(QUuid item) {
    log(QStringLiteral("notif_click_agent"));
    agentNotices().agentLoopOpenPanel(item);
}

void AppDelegate::handleAuthCleared(const QVariantMap& userInfo) {
    const QString reason = userInfo.value(QStringLiteral("reason")).toString();
    if (reason == toRaw(AuthClearReason::AccountDeleted)) {
        diagnostics().wipeLogs();
        if (!diagnostics().wipeTelemetryBuffer())
            diagnostics().record(TelemetryEvent(TelemetryEvent::WipeIncomplete{}), {});
    }
    if (!windowVisible_)
        showMainWindow();
}

void AppDelegate::handleShowMainWindowRequest() {
    // A later start of the program is this desktop's reopen. Which launcher started it is not
    // known; the window comes to the front even when it is open, since nothing else raises it here.
    log(QStringLiteral("reopen"),
        {{QStringLiteral("sender"), QStringLiteral("nil")},
         {QStringLiteral("sichtbar"), windowVisible_ ? QStringLiteral("1") : QStringLiteral("0")}});
    if (!launchGateActive_)
        showMainWindow();
}

void AppDelegate::showMainWindow() {
    if (launchGateActive_)
        return;
    windowVisible_ = true;
    statusMenuTransient_ = false;
    if (menuController_)
        menuController_->cancelPendingReopen();
    applyActivationPolicy(false);
    if (!windows().openMainWindow())
        reopenOwnBundle();
    if (deps_.activation)
        deps_.activation->activateIgnoringOtherApps();
}

void AppDelegate::reopenOwnBundle() {
    const Duration now = Scheduler::current().clock().uptime();
    if (now - lastSyntheticReopen_ <= kSyntheticReopenSpacing)
        return;
    lastSyntheticReopen_ = now;
    program().openOwnBundle();
}

QSize AppDelegate::menuBarIconSize(QSize asset) {
    if (asset.height() <= 0)
        return {21, 16};
    return {int(std::lround(double(asset.width()) / asset.height() * 16.0)), 16};
}

void AppDelegate::installStatusItem() {
    StatusItem* item = deps_.statusItem;
    if (!item)
        return;
    if (!statusItemCreated_) {
        statusItemCreated_ = true;
        item->create();
        if (item->hasButton()) {
            const QSize size = menuBarIconSize(deps_.menuBarIconAsset);
            item->setIcon(deps_.menuBarIconAsset.isEmpty() ? QString() : deps_.menuBarIconPath, size.width(),
                          size.height());
        }
        if (menuController_)
            menuController_->attach(*item);
    }
    item->setVisible(menuBarIconVisibleSetting());
}

void AppDelegate::setMenuController(MenuBarController* controller) {
    menuController_ = controller;
    if (controller && statusItemCreated_ && deps_.statusItem)
        controller->attach(*deps_.statusItem);
}

bool AppDelegate::menuBarIconVisibleSetting() const {
    if (!deps_.defaults)
        return true;
    return deps_.defaults->boolValue(detail_AppDelegate::kMenuBarIconVisible).value_or(true);
}

void AppDelegate::reconcileDockIconSetting() {
    using namespace detail_AppDelegate;
    if (deps_.defaults && deps_.defaults->boolValue(kHideDockIcon).value_or(false) &&
        !menuBarIconVisibleSetting())
        deps_.defaults->setBool(kHideDockIcon, false);
}

void AppDelegate::applyActivationPolicy(bool isRetry) {
    using namespace detail_AppDelegate;
    Activation* activation = deps_.activation;
    if (!activation)
        return;
    const bool icon = menuBarIconVisibleSetting();
    const bool hide = deps_.defaults && deps_.defaults->boolValue(kHideDockIcon).value_or(false);
    const bool wantsAccessory = icon && (statusMenuTransient_ || (hide && !windowVisible_));
    const ActivationPolicy wanted = wantsAccessory ? ActivationPolicy::accessory : ActivationPolicy::regular;

    const ActivationPolicy before = activation->policy();
    const bool set = activation->setPolicy(wanted);
    const ActivationPolicy after = activation->policy();
    if (after == wanted && (set || before == wanted))
        return;
    log(QStringLiteral("policy_set_failed"),
        {{QStringLiteral("soll"), policyWord(wanted)},
         {QStringLiteral("ist"), policyWord(after)},
         {QStringLiteral("nachversuch"), isRetry ? QStringLiteral("1") : QStringLiteral("0")}});
    if (!isRetry)
        Scheduler::current().after(MainQueue::instance(), kPolicyRetryDelay,
                                   [self = QPointer<AppDelegate>(this)] {
                                       if (self)
                                           self->applyActivationPolicy(true);
                                   });
}

void AppDelegate::didBecomeActive() {
    diagnostics().flushTelemetry(diagnostics().storedSessionToken());
    program().refreshMainMenuPruner();
}

bool AppDelegate::shouldTerminate() {
    return program().allowsUpdateTermination();
}

bool AppDelegate::keepsRunningWithoutWindows() const {
    const bool signedIn = diagnostics().storedSessionToken().has_value();
    return signedIn && deps_.defaults &&
           deps_.defaults->boolValue(detail_AppDelegate::kOnboarded).value_or(false);
}

bool AppDelegate::shouldTerminateAfterLastWindowClosed() const {
    if (keepsRunningWithoutWindows())
        return false;
    return !launchGateActive_;
}

void AppDelegate::willTerminate() {
    if (deps_.defaults) {
        deps_.defaults->setBool(detail_AppDelegate::kCleanShutdown, true);
        deps_.defaults->flush();
    }
    agentNotices().agentLoopShutdown();
}

} // namespace zv
