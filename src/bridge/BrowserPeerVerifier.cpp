#include "bridge/BrowserPeerVerifier.h"

#include "agent/wire/AgentSocket.h"
#include "agent/wire/BrowserRelayWire.h"
#include "bridge/BridgeBuildSettings.h"
#include "foundation/AtomicFile.h"
#include "foundation/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

Q_LOGGING_CATEGORY(lcHostManifest, "at.qelto.zelvan.zodi.BrowserBridge")

namespace detail_BrowserPeerVerifier {

// A manifest is a few hundred bytes; one far larger is no manifest of ours.
constexpr qint64 kManifestLimit = qint64(1) << 20;

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool startedBefore(const ProcessIdentity& a, const ProcessIdentity& b) {
    return a.startSeconds < b.startSeconds ||
           (a.startSeconds == b.startSeconds && a.startMicroseconds < b.startMicroseconds);
}

} // namespace detail_BrowserPeerVerifier

BrowserPeerVerifier BrowserPeerVerifier::forInstalledApp(const BrowserTable& browsers) {
    const QString dir = QCoreApplication::applicationDirPath();
    Config c;
    c.companionPath = dir + QStringLiteral("/zelvan-agent");
    c.safariHandlerPath = dir + QStringLiteral("/ZelvanVoiceSafari");
    c.browserImages = browsers.images();
    return BrowserPeerVerifier(std::move(c));
}

std::optional<ProcessIdentity> BrowserPeerVerifier::processIdentity(pid_t pid) {
    if (pid < 2)
        return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
    const auto close = line.rfind(')');
    long long recorded = 0;
    const auto parsed = std::from_chars(line.data(), line.data() + line.size(), recorded);
    if (close == std::string::npos || parsed.ec != std::errc() || recorded != pid)
        return std::nullopt;
    std::istringstream fields(line.substr(close + 2));
    std::string state;
    long long parent = 0;
    fields >> state >> parent;
    // Fields 5 to 21 lie between the parent and the start time (field 22).
    std::string skip;
    for (int i = 5; i <= 21 && fields; ++i)
        fields >> skip;
    unsigned long long startTicks = 0;
    fields >> startTicks;
    if (!fields || state == "Z" || state == "X")
        return std::nullopt;
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (ticks <= 0)
        return std::nullopt;
    ProcessIdentity id;
    id.pid = pid;
    id.parent = pid_t(parent);
    id.startSeconds = std::int64_t(startTicks / (unsigned long long)ticks);
    id.startMicroseconds =
        std::int32_t((startTicks % (unsigned long long)ticks) * 1000000ULL / (unsigned long long)ticks);
    if (id.startSeconds <= 0)
        return std::nullopt;
    return id;
}

bool BrowserPeerVerifier::runsTrustedBrowser(pid_t pid) const {
    // The file the process runs: owned by root and writable by nobody else. A browser updated in
    // place while it runs runs a file that is no longer at its path (the kernel marks the path
    // " (deleted)"), so the path it was started from names the browser, not the file there now.
    if (pid <= 0)
        return false;
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    struct stat running {};
    if (::stat(exe.c_str(), &running) != 0 || !S_ISREG(running.st_mode) || running.st_uid != 0 ||
        (running.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return false;
    char buffer[4096];
    const ssize_t length = ::readlink(exe.c_str(), buffer, sizeof buffer);
    if (length <= 0 || std::size_t(length) >= sizeof buffer)
        return false;
    std::string path(buffer, std::size_t(length));
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted))
        path.resize(path.size() - deleted.size());
    for (const QString& image : config_.browserImages) {
        if (image.isEmpty())
            continue;
        // The table may name a link to the browser's file (as /usr/bin names its programs).
        const QString resolved = QFileInfo(image).canonicalFilePath();
        if (path == detail_BrowserPeerVerifier::native(image) ||
            (!resolved.isEmpty() && path == detail_BrowserPeerVerifier::native(resolved)))
            return true;
    }
    return false;
}

bool BrowserPeerVerifier::runsCompanion(pid_t pid) const {
    return !config_.companionPath.isEmpty() &&
           wire::processRunsFile(pid, detail_BrowserPeerVerifier::native(config_.companionPath));
}

std::optional<std::pair<std::int32_t, std::int32_t>> BrowserPeerVerifier::verifyChromePeer(int fd) const {
    const auto peer = wire::agentPeerCredentials(fd);
    if (!peer || peer->uid != ::geteuid())
        return std::nullopt;
    if (!runsCompanion(peer->pid))
        return std::nullopt;
    const auto h1 = processIdentity(peer->pid);
    if (!h1)
        return std::nullopt;
    const auto p1 = processIdentity(h1->parent);
    if (!p1 || !detail_BrowserPeerVerifier::startedBefore(*p1, *h1))
        return std::nullopt;
    if (!runsTrustedBrowser(p1->pid))
        return std::nullopt;
    if (processIdentity(p1->pid) != p1 || processIdentity(h1->pid) != h1)
        return std::nullopt;
    if (!runsCompanion(peer->pid))
        return std::nullopt;
    if (processIdentity(p1->pid) != p1)
        return std::nullopt;
    return std::pair{std::int32_t(h1->pid), std::int32_t(p1->pid)};
}

bool BrowserPeerVerifier::verifySafariRelay(int fd, const QString& expectedIdentifier) const {
    if (!wire::safariSocketFileName(expectedIdentifier.toStdString()))
        return false;
    const auto peer = wire::agentPeerCredentials(fd);
    if (!peer || peer->uid != ::geteuid())
        return false;
    return !config_.safariHandlerPath.isEmpty() &&
           wire::processRunsFile(peer->pid, detail_BrowserPeerVerifier::native(config_.safariHandlerPath));
}

QStringList allowedOrigins(const QString& extensionId) {
    if (extensionId.isEmpty())
        return {};
    return {QStringLiteral("chrome-extension://") + extensionId + QLatin1Char('/')};
}

QStringList extensionOrigins(const std::optional<QString>& admittedId) {
    QStringList origins = allowedOrigins(QString::fromUtf8(bridgesettings::kChromeExtensionId));
    if (admittedId)
        for (const QString& origin : allowedOrigins(*admittedId))
            if (!origins.contains(origin))
                origins << origin;
    return origins;
}

QByteArray chromeHostManifest(const QString& appDirectory, const QStringList& origins) {
    QJsonObject manifest{
        {QStringLiteral("name"), QStringLiteral("at.qelto.zelvanvoice")},
        {QStringLiteral("description"), QStringLiteral("ZelvanVoice")},
        {QStringLiteral("path"), QDir::cleanPath(appDirectory) + QStringLiteral("/zelvan-agent")},
        {QStringLiteral("type"), QStringLiteral("stdio")},
        {QStringLiteral("allowed_origins"), QJsonArray::fromStringList(origins)},
    };
    QByteArray bytes = QJsonDocument(manifest).toJson(QJsonDocument::Indented);
    while (bytes.endsWith('\n'))
        bytes.chop(1);
    bytes.append('\n');
    return bytes;
}

std::expected<bool, ChromeManifestError>
installChromeHostManifest(const QString& appDirectory, const QString& directory, const QStringList& origins) {
    using namespace detail_BrowserPeerVerifier;
    if (origins.isEmpty())
        return false;
    if (!QDir().mkpath(directory))
        return std::unexpected(ChromeManifestError{QStringLiteral("folder not created")});
    const QByteArray bytes = chromeHostManifest(appDirectory, origins);
    const QString path = directory + QStringLiteral("/at.qelto.zelvanvoice.json");
    // The browser's folder is the user's: what stands under the manifest's name may be anything. It
    // is read only when it is a regular file of a manifest's size; anything else is replaced.
    const auto existing = readRegularFile(path, kManifestLimit);
    if (existing && *existing == bytes)
        return false;
    if (existing) {
        // Another install's manifest of the same name (another copy of the app, the companion
        // elsewhere): it is replaced, which that copy's browser bridge will notice.
        const QString ours = QDir::cleanPath(appDirectory) + QStringLiteral("/zelvan-agent");
        const auto old = json::parseObject(*existing);
        const std::optional<QString> named = old ? json::string(*old, u"path") : std::nullopt;
        if (named != ours)
            qCWarning(lcHostManifest).noquote()
                << QStringLiteral("Fremdes Host-Manifest %1 ersetzt; es nannte %2.")
                       .arg(path, named ? *named : QStringLiteral("kein Programm"));
    } else if (existing.error() != FileError::NotFound) {
        qCWarning(lcHostManifest).noquote()
            << QStringLiteral("Host-Manifest %1 ist keine lesbare Datei (%2) – wird ersetzt.")
                   .arg(path, describe(existing.error()));
    }
    AtomicWriteOptions options;
    options.ownerOnly = false;
    if (auto written = writeFileAtomically(path, bytes, options); !written)
        return std::unexpected(ChromeManifestError{describe(written.error())});
    return true;
}

std::expected<int, ChromeManifestError> installChromeHostManifests(const QString& appDirectory,
                                                                   const QStringList& origins,
                                                                   const QString& configHome,
                                                                   const BrowserTable& browsers) {
    if (origins.isEmpty())
        return 0;
    if (configHome.isEmpty())
        return std::unexpected(ChromeManifestError{QStringLiteral("no configuration folder")});
    int written = 0;
    std::optional<ChromeManifestError> failed;
    for (const KnownBrowser& b : browsers.browsers()) {
        if (!b.bridged || b.family != BrowserFamily::chromium || b.configFolder.isEmpty())
            continue;
        const QString own = configHome + QLatin1Char('/') + b.configFolder;
        const QFileInfo folder(own);
        if (!folder.exists() && !folder.isSymLink())
            continue;
        if (!folder.isDir()) {
            // Not the folder the browser keeps: it never finds a manifest in there.
            qCWarning(lcHostManifest).noquote()
                << QStringLiteral("%1 ist kein Ordner – der Browser bekommt kein Host-Manifest.").arg(own);
            continue;
        }
        const auto installed =
            installChromeHostManifest(appDirectory, own + QStringLiteral("/NativeMessagingHosts"), origins);
        if (!installed && !failed)
            failed = installed.error();
        else if (installed && *installed)
            ++written;
    }
    if (failed)
        return std::unexpected(*failed);
    return written;
}

} // namespace zv
