#pragma once
// The software-update machinery: reads the update feed, downloads a newer build, checks its
// signature, stages it and installs it when the application quits. It has no user interface:
// every moment at which it would talk to the user goes to the user driver that the application
// supplies, on the main thread.

#include "platform/PlatformChoice.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

enum class UpdateChoice { skip, install, dismiss };

struct FoundUpdate {
    QString displayVersion; // "1.4.2"
    QString version;        // the build number as the feed writes it
    bool operator==(const FoundUpdate&) const = default;
};

enum class UpdateStage { notDownloaded, downloaded, installing };

struct FoundUpdateState {
    UpdateStage stage = UpdateStage::notDownloaded;
    bool userInitiated = false;
    bool operator==(const FoundUpdateState&) const = default;
};

// What the machinery tells or asks the user. Every reply or acknowledgement may be called later,
// at most once.
class UpdateUserDriver {
public:
    using PermissionReply = std::function<void(bool automaticChecks, bool sendProfile)>;
    using ChoiceReply = std::function<void(UpdateChoice)>;
    // An answer that carries nothing: an acknowledgement, or the wish to try once more.
    using Answer = std::function<void()>;

    virtual ~UpdateUserDriver() = default;
    // May it check automatically, and send a system profile?
    virtual void showUpdatePermissionRequest(PermissionReply reply) = 0;
    virtual void showUpdateFound(const FoundUpdate& item, const FoundUpdateState& state,
                                 ChoiceReply reply) = 0;
    virtual void showUpdateNotFound(const QString& reason, Answer acknowledgement) = 0;
    virtual void showUpdaterError(const QString& message, Answer acknowledgement) = 0;
    virtual void showDownloadInitiated() = 0;
    virtual void showReadyToInstallAndRelaunch(ChoiceReply reply) = 0;
    // Installing needs the application to quit; `retry` asks it to quit once more.
    virtual void showInstallingUpdate(bool applicationTerminated, Answer retry) = 0;
    virtual void showUpdateInstalledAndRelaunched(bool relaunched, Answer acknowledgement) = 0;
    virtual void dismissUpdateInstallation() = 0;
};

// Asked to quit the application for an install.
class UpdateTermination {
public:
    virtual ~UpdateTermination() = default;
    // False when the application declined for now.
    virtual bool requestTermination() = 0;
};

struct UpdateConfig {
    QUrl feed;         // https, or http to this machine
    QString publicKey; // Ed25519, base64 of the 32 raw bytes
    qint64 currentBuild = 0;
    QString installationFolder; // the folder the program runs from
    QString executableName;     // the program inside it
    QString stagingFolder;      // where a verified download waits for the quit
    // Asked to quit the application for the install; none: the install waits for the user to quit.
    UpdateTermination* termination = nullptr;
};

class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;
    // Starts the machinery; a message when it cannot run (no feed, no key, a feed over plain http
    // to another machine).
    virtual std::expected<void, QString> start(UpdateUserDriver& driver, const UpdateConfig& config) = 0;
    // A check, download or install is under way.
    virtual bool sessionInProgress() const = 0;
    // A check on the user's behalf.
    virtual void checkForUpdates() = 0;
    // Called as the application quits: hands a staged, verified update to the installer.
    virtual void installIfStaged() = 0;
};

// Real: the feed over QNetworkAccessManager, Ed25519 through OpenSSL, the install by a helper
// that replaces the installation folder after the process ended.
std::unique_ptr<SoftwareUpdater> makeSoftwareUpdater(PlatformChoice choice);

} // namespace zv
