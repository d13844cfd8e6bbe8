#include "shell/UpdaterController.h"

#include "foundation/AppInfo.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <chrono>

namespace zv {

Q_LOGGING_CATEGORY(lcUpdater, "at.qelto.zelvan.zodi.Updater")

namespace detail_UpdaterController {
double wallSeconds() {
    return std::chrono::duration<double>(Scheduler::current().wallNow().time_since_epoch()).count();
}
Duration continuousNow() {
    return Scheduler::current().clock().continuous();
}
} // namespace detail_UpdaterController

QString UpdaterController::notConfigured() const {
    // A build made without an update feed is meant not to update itself: it says so.
    if (config_.feed.isEmpty())
        return QCoreApplication::translate("UpdaterController", "Dieser Build aktualisiert sich nicht selbst.");
    return QCoreApplication::translate("UpdaterController", "Updater nicht konfiguriert");
}

qint64 UpdaterController::buildFromVersionText(const QString& text) {
    return UpdaterUserDriver::parseBuild(text).value_or(0);
}

UpdaterController::UpdaterController(SoftwareUpdater& machinery, const UpdateSafetyGates& gates,
                                     UpdateConfig config, std::optional<qint64> build, QObject* parent)
    : QObject(parent), machinery_(machinery), gates_(gates), config_(std::move(config)),
      currentBuild_(build ? *build : buildFromVersionText(AppInfo::current().buildNumber)) {
    config_.currentBuild = currentBuild_;
}

UpdaterController::~UpdaterController() {
    requiredTask_.cancel();
    terminationRetryTask_.cancel();
    launchGateTimeout_.cancel();
    forcedTimeout_.cancel();
}

Cancellable UpdaterController::after(Duration delay, void (UpdaterController::*step)()) {
    QPointer<UpdaterController> self(this);
    return Scheduler::current().after(MainQueue::instance(), delay, [self, step] {
        if (self)
            (self.data()->*step)();
    });
}

void UpdaterController::start() {
    if (started_)
        return;
    QPointer<UpdaterController> self(this);
    QObject::connect(&driver_, &UpdaterUserDriver::readyToInstall, this,
                     [self](std::optional<QString> version) {
                         if (self)
                             self->handleReadyToInstall(std::move(version));
                     });
    QObject::connect(&driver_, &UpdaterUserDriver::terminationPending, this, [self] {
        if (self)
            self->handleTerminationPending();
    });
    QObject::connect(&driver_, &UpdaterUserDriver::checkFoundUpdate, this,
                     [self](std::optional<QString> version) {
                         if (self)
                             self->handleUpdateFound(std::move(version));
                     });
    QObject::connect(&driver_, &UpdaterUserDriver::downloadStarted, this, [self] {
        if (self)
            self->handleDownloadStarted();
    });
    QObject::connect(&driver_, &UpdaterUserDriver::checkFoundNoUpdate, this, [self] {
        if (self)
            self->handleNoUpdateFound();
    });
    QObject::connect(&driver_, &UpdaterUserDriver::updaterError, this, [self](const QString& message) {
        if (self)
            self->handleUpdaterError(message);
    });
    QObject::connect(&driver_, &UpdaterUserDriver::dismissed, this, [self] {
        if (self)
            self->handleDismiss();
    });
    if (auto result = machinery_.start(driver_, config_); !result) {
        // A build made without an update feed is meant not to update itself: no failure, but said
        // once for whoever reads the log.
        if (config_.feed.isEmpty()) {
            if (!toldNoFeed_)
                qCInfo(lcUpdater) << "Dieser Build aktualisiert sich nicht selbst (kein Update-Feed).";
            toldNoFeed_ = true;
        } else {
            qCWarning(lcUpdater).noquote() << "Updater-Start fehlgeschlagen:" << result.error();
        }
        setManualCheck(ManualCheck::Failed{notConfigured()});
        return;
    }
    started_ = true;
}

void UpdaterController::setManualCheck(ManualCheckState state) {
    ++manualResetToken_;
    const bool changed = !(manualCheck_ == state);
    manualCheck_ = std::move(state);
    if (changed)
        Q_EMIT manualCheckChanged();
    if (std::holds_alternative<ManualCheck::Failed>(manualCheck_) ||
        std::holds_alternative<ManualCheck::UpToDate>(manualCheck_)) {
        const int token = manualResetToken_;
        Scheduler::current().after(MainQueue::instance(), kManualResultShown,
                                   [self = QPointer<UpdaterController>(this), token] {
                                       if (!self || self->manualResetToken_ != token)
                                           return;
                                       self->manualCheck_ = ManualCheck::Idle{};
                                       Q_EMIT self->manualCheckChanged();
                                   });
    }
}

void UpdaterController::setUpdateReady(bool ready, std::optional<QString> version) {
    if (readyVersion_ != version) {
        readyVersion_ = std::move(version);
        Q_EMIT readyVersionChanged();
    }
    if (updateReady_ != ready) {
        updateReady_ = ready;
        Q_EMIT updateReadyChanged();
    }
}

void UpdaterController::checkForUpdates() {
    if (!started_)
        return setManualCheck(ManualCheck::Failed{notConfigured()});
    if (machinery_.sessionInProgress())
        return;
    setManualCheck(ManualCheck::Checking{});
    machinery_.checkForUpdates();
}

void UpdaterController::checkFromAppMenu(std::function<void(AppMenuCheckResult)> completion) {
    if (!started_) {
        setManualCheck(ManualCheck::Failed{notConfigured()});
        if (completion)
            completion(AppMenuResult::Failed{notConfigured()});
        return;
    }
    if (updateReady_) {
        if (completion)
            completion(AppMenuResult::UpdateReady{});
        return;
    }
    if (machinery_.sessionInProgress()) {
        if (completion)
            completion(AppMenuResult::AlreadyInProgress{});
        return;
    }
    pendingAppMenuResult_ = std::move(completion);
    setManualCheck(ManualCheck::Checking{});
    machinery_.checkForUpdates();
}

void UpdaterController::beginLaunchGate() {
    if (launchGatePassed_ || launchGateActive_)
        return;
    if (!started_)
        return passLaunchGate();
    launchGateActive_ = true;
    pendingForcedInstall_ = true;
    launchGateTimeout_.cancel();
    launchGateTimeout_ = after(kLaunchGateWait, &UpdaterController::passLaunchGate);
    machinery_.checkForUpdates();
}

void UpdaterController::passLaunchGate() {
    launchGateTimeout_.cancel();
    launchGateTimeout_ = {};
    launchGateActive_ = false;
    pendingForcedInstall_ = false;
    if (!launchGatePassed_) {
        launchGatePassed_ = true;
        Q_EMIT launchGatePassedChanged();
    }
}

void UpdaterController::extendWaitDeadlines() {
    if (launchGateActive_) {
        launchGateTimeout_.cancel();
        launchGateTimeout_ = after(kExtendedWait, &UpdaterController::passLaunchGate);
    }
    if (forcedInstallAsked_) {
        forcedTimeout_.cancel();
        forcedTimeout_ = after(kExtendedWait, &UpdaterController::runForcedFallback);
    }
}

void UpdaterController::handleUpdateFound(std::optional<QString> version) {
    extendWaitDeadlines();
    if (launchGateActive_)
        return;
    setManualCheck(ManualCheck::FoundDownloading{version});
    if (auto completion = std::exchange(pendingAppMenuResult_, {}))
        completion(AppMenuResult::FoundDownloading{version});
}

void UpdaterController::handleDownloadStarted() {
    extendWaitDeadlines();
}

void UpdaterController::handleNoUpdateFound() {
    if (launchGateActive_)
        return passLaunchGate();
    setManualCheck(ManualCheck::UpToDate{});
    if (forcedInstallAsked_)
        runForcedFallback();
    if (auto completion = std::exchange(pendingAppMenuResult_, {}))
        completion(AppMenuResult::UpToDate{});
}

void UpdaterController::handleUpdaterError(const QString& message) {
    endInstallHandover();
    if (launchGateActive_)
        return passLaunchGate();
    if (forcedInstallAsked_)
        return runForcedFallback();
    if (std::holds_alternative<ManualCheck::Idle>(manualCheck_))
        return;
    setManualCheck(ManualCheck::Failed{message});
    if (auto completion = std::exchange(pendingAppMenuResult_, {}))
        completion(AppMenuResult::Failed{message});
}

void UpdaterController::handleDismiss() {
    endInstallHandover();
    driver_.dropInstallQuestion();
    setUpdateReady(false, std::nullopt);
    if (launchGateActive_)
        passLaunchGate();
}

void UpdaterController::handleTerminationPending() {
    if (installHandover_ == UpdateHandover::none)
        return driver_.dropTerminationRetry();
    if (terminationDeferred_)
        scheduleTerminationRetry();
}

void UpdaterController::handleReadyToInstall(std::optional<QString> version) {
    // The driver keeps the install question open until it is answered here.
    if (!pendingForcedInstall_) {
        setUpdateReady(true, std::move(version));
        setManualCheck(ManualCheck::Idle{});
        evaluateRequiredPolicy();
        return;
    }
    const UpdateHandover kind =
        forcedInstallAsked_ ? UpdateHandover::userRequested : UpdateHandover::automatic;
    pendingForcedInstall_ = false;
    forcedTimeout_.cancel();
    forcedTimeout_ = {};
    launchGateTimeout_.cancel();
    launchGateTimeout_ = {};
    if (canInstall(kind, false)) {
        if (launchGateActive_)
            launchGateTimeout_ = after(launchHandoverVisibilityDeadline_, &UpdaterController::passLaunchGate);
        setManualCheck(ManualCheck::Idle{});
        installHandover_ = kind;
        driver_.answerInstall(UpdateChoice::install);
        return;
    }
    forcedInstallAsked_ = false;
    setUpdateReady(true, std::move(version));
    setManualCheck(ManualCheck::Idle{});
    if (launchGateActive_)
        passLaunchGate();
    if (std::exchange(forcedBlockedNoticeDue_, false))
        Q_EMIT requiredInstallBlocked();
}

bool UpdaterController::canInstall(UpdateHandover kind, bool requireDeliveryComplete) const {
    switch (kind) {
    case UpdateHandover::none:
        return true;
    case UpdateHandover::automatic:
        return gates_.isSafeToAutomaticallyInstall();
    case UpdateHandover::userRequested:
        if (!gates_.isSafeToInstall())
            return false;
        if (!requireDeliveryComplete)
            return true;
        return gates_.isDictationDeliveryComplete();
    }
    return false;
}

void UpdaterController::installReadyUpdate() {
    if (!gates_.isSafeToInstall())
        return;
    if (driver_.installAwaitsAnswer()) {
        installHandover_ = UpdateHandover::userRequested;
        driver_.answerInstall(UpdateChoice::install);
    }
}

void UpdaterController::installRequiredUpdateNow() {
    if (!started_)
        return Q_EMIT requiredInstallFellBack();
    if (driver_.installAwaitsAnswer()) {
        if (!gates_.isSafeToInstall())
            return Q_EMIT requiredInstallBlocked();
        setUpdateReady(false, std::nullopt);
        setManualCheck(ManualCheck::Idle{});
        installHandover_ = UpdateHandover::userRequested;
        forcedInstallAsked_ = true;
        driver_.answerInstall(UpdateChoice::install);
        return;
    }
    pendingForcedInstall_ = true;
    forcedInstallAsked_ = true;
    forcedBlockedNoticeDue_ = true;
    setManualCheck(ManualCheck::Checking{});
    forcedTimeout_.cancel();
    forcedTimeout_ = after(driver_.isDownloading ? kExtendedWait : kForcedInstallWait,
                           &UpdaterController::runForcedFallback);
    if (!machinery_.sessionInProgress())
        machinery_.checkForUpdates();
}

void UpdaterController::runForcedFallback() {
    forcedTimeout_.cancel();
    forcedTimeout_ = {};
    pendingForcedInstall_ = false;
    forcedBlockedNoticeDue_ = false;
    if (std::exchange(forcedInstallAsked_, false))
        Q_EMIT requiredInstallFellBack();
}

void UpdaterController::endInstallHandover() {
    const UpdateHandover old = std::exchange(installHandover_, UpdateHandover::none);
    driver_.dropTerminationRetry();
    terminationDeferred_ = false;
    terminationRetryTask_.cancel();
    terminationRetryTask_ = {};
    terminationRetryRunning_ = false;
    if (old == UpdateHandover::none)
        return;
    nextRequiredCheck_ = detail_UpdaterController::continuousNow() + kRequiredCheckInterval;
    if (forcedInstallAsked_)
        runForcedFallback();
}

void UpdaterController::setRequiredPolicy(std::optional<RequiredUpdatePolicy> policy) {
    if (policy && !policy->applies(currentBuild_, detail_UpdaterController::wallSeconds()))
        policy.reset();
    if (policy != requiredPolicy_)
        nextRequiredCheck_ = Duration::min();
    requiredPolicy_ = std::move(policy);
    policyReceivedAt_ = detail_UpdaterController::continuousNow();
    if (!requiredPolicy_) {
        requiredTask_.cancel();
        requiredTask_ = {};
        requiredTaskRunning_ = false;
        return;
    }
    if (!requiredTaskRunning_) {
        requiredTaskRunning_ = true;
        scheduleRequiredEvaluation();
    }
    evaluateRequiredPolicy();
}

void UpdaterController::scheduleRequiredEvaluation() {
    requiredTask_ = after(kPolicyEvaluationPeriod, &UpdaterController::requiredEvaluationTick);
}

void UpdaterController::requiredEvaluationTick() {
    if (!requiredTaskRunning_)
        return;
    evaluateRequiredPolicy();
    scheduleRequiredEvaluation();
}

void UpdaterController::evaluateRequiredPolicy() {
    if (installHandover_ != UpdateHandover::none || !launchGatePassed_ || !started_ || !requiredPolicy_)
        return;
    const Duration now = detail_UpdaterController::continuousNow();
    if (!policyReceivedAt_ || now - *policyReceivedAt_ >= kPolicyFreshness)
        return;
    const double wall = detail_UpdaterController::wallSeconds();
    if (!requiredPolicy_->applies(currentBuild_, wall))
        return;
    if (driver_.installAwaitsAnswer()) {
        const std::optional<qint64> build = driver_.latestBuild;
        if (!build || *build < requiredPolicy_->minimumBuild) {
            // The waiting update cannot satisfy the policy: drop it so that a newer one is fetched.
            setUpdateReady(false, std::nullopt);
            driver_.answerInstall(UpdateChoice::skip);
            return;
        }
        if (requiredPolicy_->installDue(currentBuild_, build, wall) &&
            gates_.isSafeToAutomaticallyInstall()) {
            installHandover_ = UpdateHandover::automatic;
            driver_.answerInstall(UpdateChoice::install);
        }
        return;
    }
    if (machinery_.sessionInProgress())
        return;
    if (now >= nextRequiredCheck_) {
        nextRequiredCheck_ = now + kRequiredCheckInterval;
        machinery_.checkForUpdates();
    }
}

bool UpdaterController::terminationGatePasses(UpdateHandover kind) const {
    switch (kind) {
    case UpdateHandover::none:
        return true;
    case UpdateHandover::automatic:
        return gates_.isSafeToAutomaticallyInstall();
    case UpdateHandover::userRequested:
        return gates_.isSafeToInstall() && gates_.isDictationDeliveryComplete();
    }
    return false;
}

bool UpdaterController::allowsTermination() {
    if (terminationGatePasses(installHandover_))
        return true;
    terminationDeferred_ = true;
    if (launchGateActive_)
        passLaunchGate();
    scheduleTerminationRetry();
    return false;
}

void UpdaterController::scheduleTerminationRetry() {
    if (terminationRetryRunning_)
        return;
    terminationRetryRunning_ = true;
    terminationRetryTask_ = after(kTerminationRetry, &UpdaterController::terminationRetryTick);
}

void UpdaterController::terminationRetryTick() {
    if (installHandover_ == UpdateHandover::none || !terminationDeferred_) {
        terminationRetryRunning_ = false;
        terminationRetryTask_ = {};
        return;
    }
    if (driver_.terminationRetryOpen() && terminationGatePasses(installHandover_)) {
        terminationDeferred_ = false;
        terminationRetryRunning_ = false;
        terminationRetryTask_ = {};
        driver_.retryTermination();
        return;
    }
    terminationRetryTask_ = after(kTerminationRetry, &UpdaterController::terminationRetryTick);
}

} // namespace zv
