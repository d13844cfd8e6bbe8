#pragma once
// The application's one owner of the update machinery. It starts the machinery with its own user
// driver, publishes what the views show (an update waiting, the state of a manual check), keeps
// the main window hidden while the first check of a start runs (the launch gate), installs a
// downloaded update without asking once the service's required-update policy is due, and holds a
// quit for an install back until no dictation is running or still delivering.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "services/RequiredUpdatePolicy.h"
#include "shell/UpdateUserDriver.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

namespace zv {

// The three questions the update controller asks before it installs: may a user-requested install
// start, has every dictation delivered its text, and may an install start that nobody asked for.
class UpdateSafetyGates {
public:
    virtual ~UpdateSafetyGates() = default;
    virtual bool isSafeToAutomaticallyInstall() const = 0;
    virtual bool isSafeToInstall() const = 0;
    virtual bool isDictationDeliveryComplete() const = 0;
};

// The required update's "install now". How it ends is told by the update controller's signals:
// exactly one of `requiredInstallFellBack` and `requiredInstallBlocked` follows, or neither when the
// app relaunches.
class RequiredUpdateInstall {
public:
    virtual ~RequiredUpdateInstall() = default;
    virtual void installRequiredUpdateNow() = 0;
};

class UpdaterController : public QObject, public RequiredUpdateInstall {
    Q_OBJECT
    Q_PROPERTY(bool updateReady READ updateReady NOTIFY updateReadyChanged)
    Q_PROPERTY(QString readyVersion READ readyVersionText NOTIFY readyVersionChanged)
    Q_PROPERTY(bool launchGatePassed READ launchGatePassed NOTIFY launchGatePassedChanged)
public:
    static constexpr Duration kPolicyEvaluationPeriod = std::chrono::seconds(5);
    static constexpr Duration kPolicyFreshness = std::chrono::seconds(600);
    static constexpr Duration kRequiredCheckInterval = std::chrono::seconds(300);
    static constexpr Duration kLaunchGateWait = std::chrono::seconds(3);
    static constexpr Duration kExtendedWait = std::chrono::seconds(90);
    static constexpr Duration kForcedInstallWait = std::chrono::seconds(12);
    static constexpr Duration kTerminationRetry = std::chrono::seconds(1);
    static constexpr Duration kManualResultShown = std::chrono::seconds(5);

    struct ManualCheck {
        struct Idle {
            bool operator==(const Idle&) const = default;
        };
        struct Checking {
            bool operator==(const Checking&) const = default;
        };
        struct UpToDate {
            bool operator==(const UpToDate&) const = default;
        };
        struct FoundDownloading {
            std::optional<QString> version;
            bool operator==(const FoundDownloading&) const = default;
        };
        struct Failed {
            QString message;
            bool operator==(const Failed&) const = default;
        };
    };
    using ManualCheckState = std::variant<ManualCheck::Idle, ManualCheck::Checking, ManualCheck::UpToDate,
                                          ManualCheck::FoundDownloading, ManualCheck::Failed>;

    struct AppMenuResult {
        struct FoundDownloading {
            std::optional<QString> version;
            bool operator==(const FoundDownloading&) const = default;
        };
        struct Failed {
            QString message;
            bool operator==(const Failed&) const = default;
        };
        struct UpToDate {
            bool operator==(const UpToDate&) const = default;
        };
        struct UpdateReady {
            bool operator==(const UpdateReady&) const = default;
        };
        struct AlreadyInProgress {
            bool operator==(const AlreadyInProgress&) const = default;
        };
    };
    using AppMenuCheckResult =
        std::variant<AppMenuResult::FoundDownloading, AppMenuResult::Failed, AppMenuResult::UpToDate,
                     AppMenuResult::UpdateReady, AppMenuResult::AlreadyInProgress>;

    // `build`: the running build; without one the program's own build number (0 when it is none).
    UpdaterController(SoftwareUpdater& machinery, const UpdateSafetyGates& gates, UpdateConfig config,
                      std::optional<qint64> build = std::nullopt, QObject* parent = nullptr);
    ~UpdaterController() override;

    const UpdateSafetyGates& gates() const { return gates_; }

    void start();
    void beginLaunchGate();
    // The quit question while an install is handed over; false defers the quit.
    bool allowsTermination();
    void setRequiredPolicy(std::optional<RequiredUpdatePolicy> policy);
    void checkForUpdates();
    void checkFromAppMenu(std::function<void(AppMenuCheckResult)> completion);
    void installReadyUpdate();
    void installRequiredUpdateNow() override;

    bool updateReady() const { return updateReady_; }
    const std::optional<QString>& readyVersion() const { return readyVersion_; }
    QString readyVersionText() const { return readyVersion_.value_or(QString()); }
    const ManualCheckState& manualCheck() const { return manualCheck_; }
    bool launchGatePassed() const { return launchGatePassed_; }
    bool launchGateActive() const { return launchGateActive_; }
    UpdateHandover installHandover() const { return installHandover_; }
    bool hasUpdater() const { return started_; }
    qint64 currentBuild() const { return currentBuild_; }
    const std::optional<RequiredUpdatePolicy>& requiredPolicy() const { return requiredPolicy_; }
    // On the continuous clock (it counts through sleep).
    Duration nextRequiredCheck() const { return nextRequiredCheck_; }
    UpdaterUserDriver& driver() { return driver_; }

    // The build number of a bundle version text: decimal with an optional sign, else 0.
    static qint64 buildFromVersionText(const QString& text);

Q_SIGNALS:
    void updateReadyChanged();
    void readyVersionChanged();
    void manualCheckChanged();
    void launchGatePassedChanged();
    // The required install found nothing to install (or ended without a relaunch): the one who
    // asked falls back.
    void requiredInstallFellBack();
    // The required install waits for a dictation to end.
    void requiredInstallBlocked();

private:
    bool canInstall(UpdateHandover kind, bool requireDeliveryComplete) const;
    bool terminationGatePasses(UpdateHandover kind) const;
    void setManualCheck(ManualCheckState state);
    void setUpdateReady(bool ready, std::optional<QString> version);
    void passLaunchGate();
    void extendWaitDeadlines();
    void runForcedFallback();
    void endInstallHandover();
    void evaluateRequiredPolicy();
    void scheduleRequiredEvaluation();
    void scheduleTerminationRetry();
    void terminationRetryTick();
    // Runs `step` after `delay` while this controller lives.
    Cancellable after(Duration delay, void (UpdaterController::*step)());
    void requiredEvaluationTick();

    void handleReadyToInstall(std::optional<QString> version);
    void handleTerminationPending();
    void handleUpdateFound(std::optional<QString> version);
    void handleDownloadStarted();
    void handleNoUpdateFound();
    void handleUpdaterError(const QString& message);
    void handleDismiss();

    // Why no updater runs, for the user: the build has no update feed, or the updater did not start.
    QString notConfigured() const;

    SoftwareUpdater& machinery_;
    const UpdateSafetyGates& gates_;
    UpdateConfig config_;
    bool updateReady_ = false;
    std::optional<QString> readyVersion_;
    ManualCheckState manualCheck_ = ManualCheck::Idle{};
    bool started_ = false;
    bool toldNoFeed_ = false; // the log said that this build does not update itself
    UpdaterUserDriver driver_;
    bool pendingForcedInstall_ = false;
    // A required install was asked for and has not ended yet; its blocked notice is still due.
    bool forcedInstallAsked_ = false;
    bool forcedBlockedNoticeDue_ = false;
    Cancellable forcedTimeout_;
    int manualResetToken_ = 0;
    std::function<void(AppMenuCheckResult)> pendingAppMenuResult_;
    bool launchGatePassed_ = false;
    bool launchGateActive_ = false;
    Cancellable launchGateTimeout_;
    Duration launchHandoverVisibilityDeadline_ = std::chrono::seconds(60);
    std::optional<RequiredUpdatePolicy> requiredPolicy_;
    // Continuous-clock times: how old a policy is and when the next check may start must not
    // jump with the wall clock.
    std::optional<Duration> policyReceivedAt_;
    Duration nextRequiredCheck_ = Duration::min();
    Cancellable requiredTask_;
    bool requiredTaskRunning_ = false;
    bool terminationDeferred_ = false;
    Cancellable terminationRetryTask_;
    bool terminationRetryRunning_ = false;
    UpdateHandover installHandover_ = UpdateHandover::none;
    qint64 currentBuild_ = 0;
};

} // namespace zv
