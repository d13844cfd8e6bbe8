#include "shell/UpdateUserDriver.h"

#include <utility>

namespace zv {

std::optional<qint64> UpdaterUserDriver::parseBuild(const QString& version) {
    if (version.isEmpty())
        return std::nullopt;
    const qsizetype digitsFrom = (version[0] == QLatin1Char('+') || version[0] == QLatin1Char('-')) ? 1 : 0;
    if (digitsFrom == version.size())
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < version.size(); ++i)
        if (version[i] < QLatin1Char('0') || version[i] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = version.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

void UpdaterUserDriver::showUpdatePermissionRequest(PermissionReply reply) {
    if (reply)
        reply(true, false);
}

void UpdaterUserDriver::showUpdateFound(const FoundUpdate& item, const FoundUpdateState& state,
                                        ChoiceReply reply) {
    latestVersion = item.displayVersion;
    latestBuild = parseBuild(item.version);
    if (state.stage == UpdateStage::installing) {
        // Already downloaded and staged: the controller answers once it has decided.
        installReply_ = std::move(reply);
        Q_EMIT readyToInstall(latestVersion);
        return;
    }
    if (state.userInitiated)
        Q_EMIT checkFoundUpdate(item.displayVersion);
    // Every update found is downloaded; asking happens once it is ready.
    if (reply)
        reply(UpdateChoice::install);
}

void UpdaterUserDriver::showUpdateNotFound(const QString&, Answer acknowledgement) {
    Q_EMIT checkFoundNoUpdate();
    if (acknowledgement)
        acknowledgement();
}

void UpdaterUserDriver::showUpdaterError(const QString& message, Answer acknowledgement) {
    isDownloading = false;
    Q_EMIT updaterError(message);
    if (acknowledgement)
        acknowledgement();
    Q_EMIT dismissed();
}

void UpdaterUserDriver::showDownloadInitiated() {
    isDownloading = true;
    Q_EMIT downloadStarted();
}

void UpdaterUserDriver::showReadyToInstallAndRelaunch(ChoiceReply reply) {
    isDownloading = false;
    installReply_ = std::move(reply);
    Q_EMIT readyToInstall(latestVersion);
}

void UpdaterUserDriver::showInstallingUpdate(bool applicationTerminated, Answer retry) {
    if (applicationTerminated)
        return;
    terminationRetry_ = std::move(retry);
    Q_EMIT terminationPending();
}

void UpdaterUserDriver::showUpdateInstalledAndRelaunched(bool, Answer acknowledgement) {
    if (acknowledgement)
        acknowledgement();
}

void UpdaterUserDriver::answerInstall(UpdateChoice choice) {
    if (auto reply = std::exchange(installReply_, nullptr))
        reply(choice);
}

void UpdaterUserDriver::retryTermination() {
    // A copy: the retry may hand over a new offer while it runs.
    if (auto retry = terminationRetry_)
        retry();
}

void UpdaterUserDriver::dismissUpdateInstallation() {
    isDownloading = false;
    latestBuild.reset();
    Q_EMIT dismissed();
}

} // namespace zv
