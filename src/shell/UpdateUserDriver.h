#pragma once
// The update machinery's user driver. It shows nothing itself: it answers what can be answered at
// once (permission, automatic download, acknowledgements), remembers the update in hand, and hands
// the decisive moments to the update controller: the moment to install through the handler the
// controller sets before it starts the machinery, everything else as signals.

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

    void showUpdatePermissionRequest(std::function<void(bool, bool)> reply) override;
    void showUpdateFound(const FoundUpdate& item, const FoundUpdateState& state,
                         std::function<void(UpdateChoice)> reply) override;
    void showUpdateNotFound(const QString& reason, std::function<void()> acknowledgement) override;
    void showUpdaterError(const QString& message, std::function<void()> acknowledgement) override;
    void showDownloadInitiated() override;
    void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) override;
    void showInstallingUpdate(bool applicationTerminated, std::function<void()> retry) override;
    void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) override;
    void dismissUpdateInstallation() override;

Q_SIGNALS:
    void dismissed();
    // A check the user asked for found an update.
    void checkFoundUpdate(std::optional<QString> displayVersion);
    void checkFoundNoUpdate();
    void updaterError(QString message);
    void downloadStarted();
    // A downloaded update is ready: the update controller answers `reply` once it has decided;
    // unanswered, nothing is installed.
    void readyToInstall(std::optional<QString> displayVersion, std::function<void(UpdateChoice)> reply);
    // The installation waits for the application to quit; `retry` asks again.
    void terminationPending(std::function<void()> retry);
};

} // namespace zv
