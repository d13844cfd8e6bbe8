#pragma once
// Who may talk to the browser bridge. Linux has no code signature to check, so a peer is
// recognised by the file it runs: the companion or the Safari handler installed beside the app
// (same device and inode, so a copy elsewhere fails), and for the companion a parent that runs one
// of the root-owned browser executables of the desktop's browser table, or the file that was there
// when it started (a browser updated in place keeps running its old file until it restarts). Process
// identities (pid, parent, start time) are read again after the checks, so a process that exits or is
// replaced meanwhile fails.

#include "bridge/BrowserPeerChecks.h"
#include "platform/workspace/BrowserTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <optional>
#include <sys/types.h>
#include <utility>

namespace zv {

struct ProcessIdentity {
    pid_t pid = 0;
    pid_t parent = 0;
    std::int64_t startSeconds = 0;
    std::int32_t startMicroseconds = 0;
    bool operator==(const ProcessIdentity&) const = default;
};

class BrowserPeerVerifier final : public BrowserPeerChecks {
public:
    struct Config {
        QString companionPath;     // the zelvan-agent beside the app
        QString safariHandlerPath; // the ZelvanVoiceSafari beside the app
        QStringList browserImages; // executables trusted to start the companion
    };

    explicit BrowserPeerVerifier(Config config) : config_(std::move(config)) {}
    // The programs beside the running executable and the browsers' executables of the table.
    static BrowserPeerVerifier forInstalledApp(const BrowserTable& browsers);

    // None for pids below 2, zombies, and processes that cannot be read.
    static std::optional<ProcessIdentity> processIdentity(pid_t pid);
    // The process was started from one of the browser images, and the file it runs is owned by
    // root and writable by nobody else.
    bool runsTrustedBrowser(pid_t pid) const;

    // (companion pid, browser pid), or none.
    std::optional<std::pair<std::int32_t, std::int32_t>> verifyChromePeer(int fd) const override;
    bool verifySafariRelay(int fd, const QString& expectedIdentifier) const override;

    const Config& config() const { return config_; }

private:
    bool runsCompanion(pid_t pid) const;
    Config config_;
};

// "chrome-extension://<id>/" for a non-empty id, else nothing.
QStringList allowedOrigins(const QString& extensionId);
// The origins of the build's extension id, and of `admittedId` when that is set (an extension the
// user or a test admits besides it).
QStringList extensionOrigins(const std::optional<QString>& admittedId);

struct ChromeManifestError {
    QString reason;
    bool operator==(const ChromeManifestError&) const = default;
};

// Writes the native-messaging host manifest "at.qelto.zelvanvoice.json" naming the companion in
// `appDirectory` into `directory`, created when missing. True when written; false when nothing
// needed writing (no origins, or the same bytes are there already). Nothing ever removes it.
std::expected<bool, ChromeManifestError>
installChromeHostManifest(const QString& appDirectory, const QString& directory, const QStringList& origins);
// The manifest in the "NativeMessagingHosts" folder of every bridged browser of the table whose
// own folder exists below `configHome` (a browser that was never started has none). The number of
// manifests written, or the first error (the other folders are still tried).
std::expected<int, ChromeManifestError> installChromeHostManifests(const QString& appDirectory,
                                                                   const QStringList& origins,
                                                                   const QString& configHome,
                                                                   const BrowserTable& browsers);
// The manifest bytes: pretty-printed, keys sorted, slashes unescaped, one final line feed.
QByteArray chromeHostManifest(const QString& appDirectory, const QStringList& origins);

} // namespace zv
