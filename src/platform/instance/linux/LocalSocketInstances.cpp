#include "platform/instance/linux/LocalSocketInstances.h"

#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv {

namespace detail_LocalSocketInstances {

// A request line is short; anything longer is not one of ours.
constexpr qint64 kMaxLine = 8192;
// A connected copy that has not sent its line by then is dropped.
constexpr Duration kRequestTimeout = std::chrono::seconds(2);

QString socketPath(const QString& folder, std::int64_t pid) {
    return folder + QLatin1Char('/') + QString::number(pid) + QStringLiteral(".sock");
}

// A connected, non-blocking client socket to `path`, or -1.
int connectTo(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof addr.sun_path))
        return -1;
    std::memcpy(addr.sun_path, native.constData(), std::size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int error = errno;
        ::close(fd);
        // Nobody listens there any more: the copy ended without leaving the registry.
        if (error == ECONNREFUSED)
            ::unlink(native.constData());
        return -1;
    }
    return fd;
}

// The running copy's answer once it has checked the asking process and read its request. The
// asking process stays alive until then: a process that is gone can no longer be checked, and
// its request would be dropped.
const QByteArray kTaken = QByteArrayLiteral("ok\n");
constexpr int kAnswerPollMs = 100;
// How long the asking process waits for that answer. The running copy was verified as alive, and
// its request line is in the socket before it accepts it, but on a busy machine its main thread
// may take seconds to get to it: a start that gave up too early would run as a second copy.
constexpr Duration kAnswerWait = std::chrono::seconds(10);

bool awaitTaken(int fd) {
    // Bounded by the polls themselves.
    const int polls =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerWait).count() / kAnswerPollMs);
    QByteArray answer;
    for (int i = 0; i < polls && answer.size() < kTaken.size(); ++i) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, kAnswerPollMs);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0) {
            char buffer[8];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return false;
            if (n > 0)
                answer.append(buffer, qsizetype(n));
        }
    }
    return answer.startsWith(kTaken);
}

} // namespace detail_LocalSocketInstances

LocalSocketInstances::LocalSocketInstances()
    : LocalSocketInstances(ApplicationPaths(AppInfo::current().bundleIdentifier).runtimeDirectory() +
                               QLatin1Char('/') +
                               ApplicationPaths(AppInfo::current().bundleIdentifier).folderName() +
                               QStringLiteral("-instances"),
                           programOf(::getpid()).value_or(QString())) {}

LocalSocketInstances::LocalSocketInstances(QString registryFolder, QString ownExecutable)
    : folder_(std::move(registryFolder)), ownProgram_(std::move(ownExecutable)) {}

LocalSocketInstances::~LocalSocketInstances() {
    stopListening();
}

std::optional<QString> LocalSocketInstances::programOf(std::int64_t pid, bool* replaced) {
    char target[4096];
    const QByteArray link = "/proc/" + QByteArray::number(qint64(pid)) + "/exe";
    const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
    if (n <= 0)
        return std::nullopt;
    QString path = QFile::decodeName(QByteArray(target, qsizetype(n)));
    const QLatin1String mark(" (deleted)");
    const bool gone = path.endsWith(mark);
    if (gone)
        path.chop(mark.size());
    if (replaced)
        *replaced = gone;
    return path;
}

std::optional<std::uint64_t> LocalSocketInstances::startTimeOf(std::int64_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name may hold spaces and parentheses; the fields follow its last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is field 3 (state), so field 22 (starttime) is fields[19].
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    bool ok = false;
    const std::uint64_t start = fields[19].toULongLong(&ok);
    return ok ? std::optional(start) : std::nullopt;
}

bool LocalSocketInstances::registryUsable() const {
    if (folder_.isEmpty() || ownProgram_.isEmpty())
        return false;
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder_);
    if (::lstat(native.constData(), &st) != 0) {
        if (!makePrivateDirectory(folder_) || ::lstat(native.constData(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

std::optional<InstancePeer> LocalSocketInstances::verifiedPeer(int fd) const {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || cred.pid <= 0 ||
        cred.uid != ::geteuid())
        return std::nullopt;
    bool replaced = false;
    const auto program = programOf(cred.pid, &replaced);
    const auto start = startTimeOf(cred.pid);
    if (!program || *program != ownProgram_ || !start)
        return std::nullopt;
    return InstancePeer{cred.pid, *start, replaced};
}

InstancePeer LocalSocketInstances::self() const {
    bool replaced = false;
    programOf(::getpid(), &replaced);
    return {::getpid(), startTimeOf(::getpid()).value_or(0), replaced};
}

bool LocalSocketInstances::listen() {
    if (server_ || !registryUsable())
        return false;
    const QString path = detail_LocalSocketInstances::socketPath(folder_, ::getpid());
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &LocalSocketInstances::accept);
    return true;
}

void LocalSocketInstances::stopListening() {
    if (!server_)
        return;
    const QString path = server_->fullServerName();
    server_->close();
    delete server_;
    server_ = nullptr;
    QFile::remove(path);
}

void LocalSocketInstances::accept() {
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (!verifiedPeer(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void LocalSocketInstances::serve(QLocalSocket* socket) {
    QPointer<QLocalSocket> guard(socket);
    Cancellable timeout = Scheduler::current().after(MainQueue::instance(),
                                                     detail_LocalSocketInstances::kRequestTimeout, [guard] {
                                                         if (guard)
                                                             guard->abort();
                                                     });
    connect(socket, &QLocalSocket::disconnected, socket, [socket, timeout] {
        timeout.cancel();
        socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > detail_LocalSocketInstances::kMaxLine)
                socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(detail_LocalSocketInstances::kMaxLine).trimmed();
        // The asking copy waits for this answer: it must not end before it was checked here.
        socket->write(detail_LocalSocketInstances::kTaken);
        socket->flush();
        socket->disconnectFromServer();
        if (line == "quit") {
            Q_EMIT quitRequested();
        } else if (line == "show") {
            Q_EMIT showMainWindowRequested();
        } else if (line.startsWith("open ")) {
            const QUrl url(QString::fromUtf8(line.mid(5)), QUrl::StrictMode);
            if (url.isValid())
                Q_EMIT openURLRequested(url);
        }
    });
}

std::vector<InstancePeer> LocalSocketInstances::others() {
    std::vector<InstancePeer> peers;
    if (!registryUsable())
        return peers;
    const QDir dir(folder_);
    const std::int64_t own = ::getpid();
    std::vector<std::int64_t> pids;
    for (const QString& name : dir.entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files)) {
        bool ok = false;
        const std::int64_t pid = name.chopped(5).toLongLong(&ok);
        if (ok && pid > 0 && pid != own)
            pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    for (std::int64_t pid : pids) {
        const int fd =
            detail_LocalSocketInstances::connectTo(detail_LocalSocketInstances::socketPath(folder_, pid));
        if (fd < 0)
            continue;
        auto peer = verifiedPeer(fd);
        ::close(fd);
        // The file's name must agree with the process that listens behind it.
        if (peer && peer->pid == pid)
            peers.push_back(*peer);
    }
    return peers;
}

bool LocalSocketInstances::isTerminated(const InstancePeer& peer) {
    return startTimeOf(peer.pid) != std::optional(peer.startTime);
}

bool LocalSocketInstances::send(const InstancePeer& peer, const QByteArray& line) {
    const int fd =
        detail_LocalSocketInstances::connectTo(detail_LocalSocketInstances::socketPath(folder_, peer.pid));
    if (fd < 0)
        return false;
    const auto verified = verifiedPeer(fd);
    bool sent = false;
    if (verified && verified->pid == peer.pid && verified->startTime == peer.startTime) {
        const QByteArray data = line + '\n';
        sent = ::send(fd, data.constData(), std::size_t(data.size()), MSG_NOSIGNAL) == data.size() &&
               detail_LocalSocketInstances::awaitTaken(fd);
    }
    ::close(fd);
    return sent;
}

bool LocalSocketInstances::requestQuit(const InstancePeer& peer) {
    return send(peer, "quit");
}

bool LocalSocketInstances::forceQuit(const InstancePeer& peer) {
    // Only the same process that was verified: same start, same program, same user.
    if (isTerminated(peer) || programOf(peer.pid) != std::optional(ownProgram_))
        return false;
    QFile file(QStringLiteral("/proc/%1").arg(peer.pid));
    struct stat st {};
    if (::stat(QFile::encodeName(file.fileName()).constData(), &st) != 0 || st.st_uid != ::geteuid())
        return false;
    return ::kill(pid_t(peer.pid), SIGKILL) == 0;
}

bool LocalSocketInstances::requestShowMainWindow(const InstancePeer& peer) {
    return send(peer, "show");
}

bool LocalSocketInstances::openURL(const InstancePeer& peer, const QUrl& url) {
    const QByteArray encoded = url.toEncoded();
    if (encoded.contains('\n') || encoded.size() > detail_LocalSocketInstances::kMaxLine - 16)
        return false;
    return send(peer, "open " + encoded);
}

} // namespace zv
