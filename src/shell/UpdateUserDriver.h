#pragma once
// The update machinery's user driver. It shows nothing itself: it answers what can be answered at
// once (permission, automatic download, acknowledgements), remembers the update in hand, and hands
// the decisive moments to the update controller as signals. The two questions that wait for the
// controller (install now? quit once more?) stay open here until it answers them.

#include "platform/updates/SoftwareUpdate.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

class UpdaterUserDriver final : public QObject, public UpdateUserDriver {
    Q_OBJECT
public:
    bool isDownloading = false;
    std::optional<QString> latestVersion;
    std::optional<qint64> latestBuild;

    // A build number: decimal digits with an optional leading sign; nothing for anything else.
    static std::optional<qint64> parseBuild(const QString& version);

    void showUpdatePermissionRequest(PermissionReply reply) override;
    void showUpdateFound(const FoundUpdate& item, const FoundUpdateState& state, ChoiceReply reply) override;
    void showUpdateNotFound(const QString& reason, Answer acknowledgement) override;
    void showUpdaterError(const QString& message, Answer acknowledgement) override;
    void showDownloadInitiated() override;
    void showReadyToInstallAndRelaunch(ChoiceReply reply) override;
    void showInstallingUpdate(bool applicationTerminated, Answer retry) override;
    void showUpdateInstalledAndRelaunched(bool relaunched, Answer acknowledgement) override;
    void dismissUpdateInstallation() override;

    // The install question of `readyToInstall` waits for an answer.
    bool installAwaitsAnswer() const { return static_cast<bool>(installReply_); }
    // Answers the waiting install question, once; nothing when none waits.
    void answerInstall(UpdateChoice choice);
    // Forgets the waiting install question unanswered: nothing is installed.
    void dropInstallQuestion() { installReply_ = nullptr; }
    // The installation of `terminationPending` can be asked to try the quit again.
    bool terminationRetryOpen() const { return static_cast<bool>(terminationRetry_); }
    // Asks the installation to try the quit again; the offer stays open.
    void retryTermination();
    void dropTerminationRetry() { terminationRetry_ = nullptr; }

Q_SIGNALS:
    void dismissed();
    // A check the user asked for found an update.
    void checkFoundUpdate(std::optional<QString> displayVersion);
    void checkFoundNoUpdate();
    void updaterError(QString message);
    void downloadStarted();
    // A downloaded update is ready: the update controller answers through `answerInstall` once it
    // has decided; unanswered, nothing is installed.
    void readyToInstall(std::optional<QString> displayVersion);
    // The installation waits for the application to quit; `retryTermination` asks again.
    void terminationPending();

private:
    // The machinery's reply to the install question, kept until the controller decides.
    std::function<void(UpdateChoice)> installReply_;
    // The machinery's offer to try the quit again, while an installation waits for it.
    std::function<void()> terminationRetry_;
};

} // namespace zv
