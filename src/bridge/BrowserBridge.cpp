#include "bridge/BrowserBridge.h"

#include "agent/wire/AgentSocket.h"
#include "bridge/BrowserBridgeCore.h"
#include "foundation/DispatchQueue.h"
#include "foundation/EventLoopQueue.h"
#include "foundation/Json.h"
#include "foundation/Latch.h"
#include "foundation/Scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace detail_BrowserBridge {

const char* const kBundleIdentifiers[] = {"at.qelto.zelvan.zodi", "at.qelto.zelvan.zodi.dev"};

bool isKnownBundle(const std::optional<QString>& id) {
    return id && (*id == QLatin1String(kBundleIdentifiers[0]) || *id == QLatin1String(kBundleIdentifiers[1]));
}

BrowserBridgeStartError systemError(int error) {
    return {BrowserBridgeStartError::Case::system, error};
}
BrowserBridgeStartError startError(BrowserBridgeStartError::Case c) {
    return {c, 0};
}

// Removes the socket file only while it is still the one this listener bound.
void removeOwnSocketFile(const QString& path, dev_t device, ino_t inode) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0 && st.st_uid == ::geteuid() && S_ISSOCK(st.st_mode) &&
        st.st_dev == device && st.st_ino == inode)
        ::unlink(native.constData());
}

std::expected<void, BrowserBridgeStartError> secureSocketFolder(const QString& parent,
                                                                const QString& folder) {
    for (const QString& dir : {parent, folder}) {
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
            return std::unexpected(systemError(errno));
    }
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(startError(BrowserBridgeStartError::Case::unsafeDirectory));
    struct stat st {};
    const bool safe =
        ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    if (!safe)
        return std::unexpected(startError(BrowserBridgeStartError::Case::unsafeDirectory));
    return {};
}

} // namespace detail_BrowserBridge

void BrowserSourceDeleter::operator()(QSocketNotifier* source) const {
    source->setEnabled(false);
    source->deleteLater();
}

// ---- BrowserBridge --------------------------------------------------------------------------

BrowserBridge::BrowserBridge(Config config) {
    core_ = std::make_shared<BrowserBridgeCore>(std::move(config));
}

BrowserBridge::~BrowserBridge() {
    auto core = core_;
    core->runSync([core] { core->teardown(); });
}

std::expected<void, BrowserBridge::StartError> BrowserBridge::start() {
    using Result = std::expected<void, StartError>;
    auto result = std::make_shared<Result>(std::unexpected(StartError{StartError::Case::system, ETIMEDOUT}));
    auto core = core_;
    core->runSync([result, core] { *result = core->start(); });
    return *result;
}

std::expected<void, BrowserBridge::StartError> BrowserBridge::startSafari(const QString& containerFolder) {
    using Result = std::expected<void, StartError>;
    auto result = std::make_shared<Result>(std::unexpected(StartError{StartError::Case::system, ETIMEDOUT}));
    auto core = core_;
    core->runSync([result, core, containerFolder] { *result = core->startSafari(containerFolder); });
    return *result;
}

void BrowserBridge::announceToSafari() {
    std::weak_ptr<BrowserBridgeCore> weak = core_;
    core_->queue->post([weak] {
        if (auto core = weak.lock())
            core->announceToSafari();
    });
}

void BrowserBridge::dropSafariConnections() {
    std::weak_ptr<BrowserBridgeCore> weak = core_;
    core_->queue->post([weak] {
        if (auto core = weak.lock())
            core->dropSafariConnections();
    });
}

void BrowserBridge::dropChromeConnections(std::int32_t chromePID) {
    std::weak_ptr<BrowserBridgeCore> weak = core_;
    core_->queue->post([weak, chromePID] {
        if (auto core = weak.lock())
            core->dropChromeConnections(chromePID);
    });
}

std::vector<BrowserConnection> BrowserBridge::connections() const {
    auto list = std::make_shared<std::vector<BrowserConnection>>();
    auto core = core_;
    core->runSync([list, core] { *list = BrowserBridgeCore::connectionList(core->peers); });
    return *list;
}

void BrowserBridge::send(const QByteArray& message, BrowserConnectionID to, double timeoutSeconds,
                         Completion completion) {
    if (!std::isfinite(timeoutSeconds) || timeoutSeconds <= 0 || timeoutSeconds > 600) {
        completion(Failure::invalidRequest);
        return;
    }
    const Duration deadline =
        Scheduler::current().uptime() +
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(timeoutSeconds));
    // Anything but a JSON object counts as an empty object, which the type check refuses.
    QJsonObject object = json::parseObject(message).value_or(QJsonObject());
    std::weak_ptr<BrowserBridgeCore> weak = core_;
    core_->queue->post(
        [weak, object = std::move(object), to, deadline, completion = std::move(completion)]() mutable {
            auto core = weak.lock();
            if (!core) {
                completion(Failure::connectionLostBeforeSend);
                return;
            }
            core->prepareSend(std::move(object), to, deadline, std::move(completion));
        });
}

std::optional<QString> BrowserBridge::chromeSocketPath(const std::optional<QString>& bundleIdentifier,
                                                       const QString& applicationSupport) {
    if (!detail_BrowserBridge::isKnownBundle(bundleIdentifier) || applicationSupport.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(applicationSupport) + QStringLiteral("/agent/browser.sock");
}

std::optional<QString> BrowserBridge::safariSocketPath(const std::optional<QString>& bundleIdentifier,
                                                       const QString& containerFolder) {
    if (!detail_BrowserBridge::isKnownBundle(bundleIdentifier) || containerFolder.isEmpty())
        return std::nullopt;
    const bool release = *bundleIdentifier == QLatin1String(detail_BrowserBridge::kBundleIdentifiers[0]);
    return QDir::cleanPath(containerFolder) +
           (release ? QStringLiteral("/zodi.sock") : QStringLiteral("/zodi-dev.sock"));
}

// ---- Core: queues, listeners ----------------------------------------------------------------

BrowserBridgeCore::BrowserBridgeCore(BrowserBridge::Config c)
    : queue(EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.browser-bridge"))),
      callbacks(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.browser-events"))),
      config(std::move(c)) {}

BrowserBridgeCore::~BrowserBridgeCore() = default;

bool BrowserBridgeCore::runSync(const Job& job) {
    if (queue->isCurrent()) {
        job();
        return true;
    }
    auto latch = std::make_shared<Latch>();
    queue->post([latch, job] {
        job();
        latch->countDown();
    });
    // Jobs capture only shared state, so one that runs after this gave up touches nothing here.
    return Scheduler::current().wait(*latch, std::chrono::seconds(10));
}

Duration BrowserBridgeCore::now() const {
    return Scheduler::current().uptime();
}

qint64 BrowserBridgeCore::wallMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               Scheduler::current().wallNow().time_since_epoch())
        .count();
}

std::expected<void, BrowserBridgeStartError> BrowserBridgeCore::start() {
    using C = BrowserBridgeStartError::Case;
    if (chrome.fd >= 0)
        return std::unexpected(detail_BrowserBridge::startError(C::alreadyRunning));
    const auto path = BrowserBridge::chromeSocketPath(config.bundleIdentifier, config.applicationSupport);
    if (!path)
        return std::unexpected(detail_BrowserBridge::startError(C::invalidBundle));
    if (!wire::agentSocketAddress(QFile::encodeName(*path).toStdString()))
        return std::unexpected(detail_BrowserBridge::startError(C::pathTooLong));
    const QString folder = QFileInfo(*path).path();
    if (auto secured = detail_BrowserBridge::secureSocketFolder(QFileInfo(folder).path(), folder); !secured)
        return std::unexpected(secured.error());
    return openListener(*path, chrome, &BrowserBridgeCore::acceptChrome);
}

std::expected<void, BrowserBridgeStartError>
BrowserBridgeCore::openListener(const QString& path, Listener& out, void (BrowserBridgeCore::*onReadable)()) {
    using C = BrowserBridgeStartError::Case;
    const QByteArray native = QFile::encodeName(path);
    const auto address =
        wire::agentSocketAddress(std::string_view(native.constData(), std::size_t(native.size())));
    if (!address)
        return std::unexpected(detail_BrowserBridge::startError(C::pathTooLong));
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
            return std::unexpected(detail_BrowserBridge::startError(C::occupiedSocket));
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            return std::unexpected(detail_BrowserBridge::startError(C::occupiedSocket));
        const int rc =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address->address), address->length);
        const int error = errno;
        ::close(probe);
        if (rc == 0 || error != ECONNREFUSED)
            return std::unexpected(detail_BrowserBridge::startError(C::occupiedSocket));
        if (::unlink(native.constData()) != 0)
            return std::unexpected(detail_BrowserBridge::systemError(errno));
    } else if (errno != ENOENT) {
        return std::unexpected(detail_BrowserBridge::systemError(errno));
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::unexpected(detail_BrowserBridge::systemError(errno));
    // The socket file is created owner-only from the start, so there is no moment in which
    // another user could connect before the mode is set.
    const mode_t previous = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length);
    const int bindError = errno;
    ::umask(previous);
    if (bound != 0) {
        ::close(fd);
        return std::unexpected(detail_BrowserBridge::systemError(bindError));
    }
    if (::lstat(native.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return std::unexpected(detail_BrowserBridge::startError(C::occupiedSocket));
    }
    if (::chmod(native.constData(), 0600) != 0 || ::listen(fd, kListenBacklog) != 0) {
        const int error = errno;
        ::close(fd);
        detail_BrowserBridge::removeOwnSocketFile(path, st.st_dev, st.st_ino);
        return std::unexpected(detail_BrowserBridge::systemError(error));
    }
    out.fd = fd;
    out.path = path;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.source.reset(new QSocketNotifier(qintptr(fd), QSocketNotifier::Read));
    std::weak_ptr<BrowserBridgeCore> weak = weak_from_this();
    QObject::connect(out.source.get(), &QSocketNotifier::activated, out.source.get(), [weak, onReadable] {
        if (auto core = weak.lock())
            ((*core).*onReadable)();
    });
    return {};
}

void BrowserBridgeCore::closeListener(Listener& listener) {
    if (listener.fd < 0)
        return;
    listener.source.reset();
    ::close(listener.fd);
    listener.fd = -1;
    detail_BrowserBridge::removeOwnSocketFile(listener.path, listener.device, listener.inode);
    listener.path.clear();
}

void BrowserBridgeCore::teardown() {
    if (tornDown_)
        return;
    tornDown_ = true;
    closeListener(chrome);
    closeListener(safari);
    if (safariLiveness)
        safariLiveness->cancel();
    for (auto& [fd, relay] : relays) {
        relay->timer.cancel();
        relay->source.reset();
        ::close(fd);
    }
    relays.clear();
    const Peers all = std::exchange(peers, {});
    for (const auto& peer : all) {
        if (peer->stall)
            peer->stall->cancel();
        peer->read.reset();
        peer->write.reset();
        if (peer->fd >= 0)
            ::close(std::exchange(peer->fd, -1));
        failAllPending(*peer, BrowserBridgeFailure::connectionLost);
    }
}

// ---- Core: Chrome connections ---------------------------------------------------------------

void BrowserBridgeCore::acceptChrome() {
    for (int i = 0; i < kAcceptsPerWakeUp && chrome.fd >= 0; ++i) {
        const int fd = ::accept4(chrome.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        int chromeCount = 0;
        for (const auto& p : std::as_const(peers))
            chromeCount += p->browser == BrowserKind::chrome ? 1 : 0;
        if (chromeCount >= kMaxChromeConnections) {
            ::close(fd);
            continue;
        }
        // Without checks no peer is admitted.
        const auto pids = config.checks ? config.checks->verifyChromePeer(fd) : std::nullopt;
        if (!pids) {
            diagnostic("peer_rejected", BrowserKind::chrome);
            ::close(fd);
            continue;
        }
        auto peer = std::make_shared<Peer>();
        peer->handle = {QUuid::createUuid(), ++serial};
        peer->browser = BrowserKind::chrome;
        peer->fd = fd;
        peer->hostPID = pids->first;
        peer->chromePID = pids->second;
        peer->lastSeen = now();
        peer->input.bigEndian = true;
        peers.insert(peer->handle.id, peer);
        peer->read.reset(new QSocketNotifier(qintptr(fd), QSocketNotifier::Read));
        std::weak_ptr<BrowserBridgeCore> weak = weak_from_this();
        const QUuid id = peer->handle.id;
        const Peer* raw = peer.get();
        QObject::connect(peer->read.get(), &QSocketNotifier::activated, peer->read.get(), [weak, id, raw] {
            if (auto core = weak.lock())
                core->readChrome(id, raw);
        });
        diagnostic("host_and_chrome_verified", BrowserKind::chrome, peer->hostPID, peer->chromePID);
        emitEvent({BrowserBridgeEvent::Connected{snapshot(*peer)}});
        const QJsonObject hello{{QStringLiteral("type"), QStringLiteral("hello")},
                                {QStringLiteral("protocol"), 1},
                                {QStringLiteral("state"), QStringLiteral("connected")}};
        const QJsonObject app{{QStringLiteral("event"), QStringLiteral("app")},
                              {QStringLiteral("protocol"), 1},
                              {QStringLiteral("state"), QStringLiteral("connected")}};
        if (!sendObject(*peer, hello) || !isCurrent(id, raw) || !sendObject(*peer, app)) {
            if (isCurrent(id, raw))
                drop(peer);
        }
    }
}

bool BrowserBridgeCore::isCurrent(const QUuid& id, const Peer* expected) const {
    const auto it = peers.constFind(id);
    return it != peers.cend() && it.value().get() == expected;
}

void BrowserBridgeCore::readChrome(const QUuid& id, const Peer* expected) {
    if (!isCurrent(id, expected))
        return;
    const std::shared_ptr<Peer> peer = peers.value(id);
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    const ssize_t n = ::read(peer->fd, chunk.data(), std::size_t(chunk.size()));
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        if (!peer->input.buffer.isEmpty())
            diagnostic("partial_eof", BrowserKind::chrome, peer->hostPID, peer->chromePID);
        drop(peer);
        return;
    }
    chunk.truncate(qsizetype(n));
    auto payloads = peer->input.append(chunk);
    if (!payloads) {
        diagnostic("malformed_frame", BrowserKind::chrome, peer->hostPID, peer->chromePID);
        drop(peer);
        return;
    }
    for (const QByteArray& payload : *payloads) {
        if (!isCurrent(id, expected))
            return;
        if (!handleMessage(peer, payload)) {
            diagnostic("malformed_frame", BrowserKind::chrome, peer->hostPID, peer->chromePID);
            drop(peer);
            return;
        }
    }
}

bool BrowserBridgeCore::sendObject(Peer& peer, const QJsonObject& object) {
    const auto frame = BrowserFrames::frame(QJsonDocument(object).toJson(QJsonDocument::Compact), true);
    return frame && queueOutput(peer, *frame);
}

bool BrowserBridgeCore::queueOutput(Peer& peer, const QByteArray& frame) {
    const std::shared_ptr<Peer> self = peers.value(peer.handle.id);
    if (self.get() != &peer)
        return false;
    if (peer.output.size() + frame.size() > kOutputLimit) {
        drop(self);
        return false;
    }
    const bool wasEmpty = peer.output.isEmpty();
    peer.output.append(frame);
    const QUuid id = peer.handle.id;
    const Peer* raw = &peer;
    std::weak_ptr<BrowserBridgeCore> weak = weak_from_this();
    if (wasEmpty) {
        peer.stall = Scheduler::current().after(*queue, kWriteStall, [weak, id, raw] {
            auto core = weak.lock();
            if (!core || !core->isCurrent(id, raw))
                return;
            auto current = core->peers.value(id);
            if (current->output.isEmpty())
                return;
            core->diagnostic("write_stall", BrowserKind::chrome, current->hostPID, current->chromePID);
            core->drop(current);
        });
    }
    flush(id, raw);
    return isCurrent(id, raw);
}

void BrowserBridgeCore::flush(const QUuid& id, const Peer* expected) {
    if (!isCurrent(id, expected))
        return;
    const std::shared_ptr<Peer> peer = peers.value(id);
    if (peer->output.isEmpty())
        return;
    const ssize_t n = ::send(peer->fd, peer->output.constData(), std::size_t(peer->output.size()),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        drop(peer);
        return;
    }
    if (n > 0)
        peer->output.remove(0, qsizetype(n));
    if (peer->output.isEmpty()) {
        if (peer->stall)
            peer->stall->cancel();
        peer->stall.reset();
        peer->write.reset();
    } else if (!peer->write) {
        peer->write.reset(new QSocketNotifier(qintptr(peer->fd), QSocketNotifier::Write));
        std::weak_ptr<BrowserBridgeCore> weak = weak_from_this();
        QObject::connect(peer->write.get(), &QSocketNotifier::activated, peer->write.get(),
                         [weak, id, expected] {
                             if (auto core = weak.lock())
                                 core->flush(id, expected);
                         });
    }
}

// ---- Core: messages shared by both browsers -------------------------------------------------

namespace detail_BrowserBridge {

// A string of 1 to `max` UTF-8 bytes.
std::optional<QString> shortString(const QJsonObject& o, QStringView key, qsizetype max) {
    const auto s = json::string(o, key);
    if (!s)
        return std::nullopt;
    const qsizetype bytes = s->toUtf8().size();
    if (bytes < 1 || bytes > max)
        return std::nullopt;
    return s;
}

// A whole number of 0 or more.
std::optional<std::int64_t> protocolOf(const QJsonObject& o) {
    const auto v = json::integer(o, u"protocol");
    if (!v || *v < 0)
        return std::nullopt;
    return v;
}

} // namespace detail_BrowserBridge

bool BrowserBridgeCore::handleMessage(const std::shared_ptr<Peer>& peer, const QByteArray& payload) {
    const QJsonObject message = json::parseObject(payload).value_or(QJsonObject());
    if (const auto event = json::string(message, u"event")) {
        if (*event == QLatin1String("hello") && peer->browser == BrowserKind::chrome) {
            const auto protocol = detail_BrowserBridge::protocolOf(message);
            const auto extension =
                detail_BrowserBridge::shortString(message, u"extensionVersion", kMaxFieldBytes);
            if (!protocol || !extension)
                return false;
            if (peer->version) {
                failAllPending(*peer, BrowserBridgeFailure::connectionLost);
                emitEvent({BrowserBridgeEvent::Disconnected{peer->handle}});
                peer->handle.run = ++serial;
            }
            peer->version = protocol;
            peer->extensionVersion = extension;
            peer->ready = false;
            emitEvent({BrowserBridgeEvent::Hello{snapshot(*peer)}});
            const QUuid id = peer->handle.id;
            if (!sendObject(*peer, QJsonObject{{QStringLiteral("event"), QStringLiteral("app")},
                                               {QStringLiteral("protocol"), 1},
                                               {QStringLiteral("state"), QStringLiteral("connected")}}) ||
                !isCurrent(id, peer.get()))
                return true;
            if (*protocol == 1)
                startClearAll(peer);
        } else if (*event == QLatin1String("anchor_lost")) {
            if (peer->ready && json::string(message, u"token"))
                emitEvent({BrowserBridgeEvent::AnchorLost{peer->handle, BrowserMessage{payload}}});
        }
        return true;
    }
    if (json::string(message, u"id"))
        handleReply(*peer, message, payload);
    return true;
}

void BrowserBridgeCore::startClearAll(const std::shared_ptr<Peer>& peer) {
    peer->ready = false;
    std::weak_ptr<BrowserBridgeCore> weak = weak_from_this();
    const QUuid id = peer->handle.id;
    const BrowserConnectionID handle = peer->handle;
    enqueue(peer, QJsonObject{{QStringLiteral("type"), QStringLiteral("clear_all")}}, std::nullopt,
            now() + kClearAllDeadline, [weak, id, handle](BrowserSendResult result) {
                if (auto core = weak.lock())
                    core->clearAllCompleted(id, handle, result);
            });
}

void BrowserBridgeCore::clearAllCompleted(const QUuid& id, BrowserConnectionID handle,
                                          const BrowserSendResult& result) {
    const auto it = peers.constFind(id);
    if (tornDown_ || it == peers.cend() || it.value()->handle != handle)
        return;
    const std::shared_ptr<Peer> peer = it.value();
    if (const auto* failure = std::get_if<BrowserBridgeFailure>(&result)) {
        if (*failure != BrowserBridgeFailure::connectionLost)
            drop(peer);
        return;
    }
    const QJsonObject reply =
        json::parseObject(std::get<BrowserMessage>(result).data).value_or(QJsonObject());
    if (json::string(reply, u"result") != QStringLiteral("ok")) {
        drop(peer);
        return;
    }
    peer->ready = true;
    diagnostic("clear_all_confirmed", peer->browser, peer->hostPID, peer->chromePID);
    if (peer->browser == BrowserKind::safari && deduplicate(peer))
        return;
    emitEvent({BrowserBridgeEvent::Hello{snapshot(*peer)}});
}

// ---- Core: records and events ---------------------------------------------------------------

void BrowserBridgeCore::dropChromeConnections(std::int32_t chromePID) {
    const auto all = peers.values();
    for (const auto& peer : all)
        if (peer->browser == BrowserKind::chrome && peer->chromePID == chromePID)
            drop(peer);
}

void BrowserBridgeCore::drop(const std::shared_ptr<Peer>& peer) {
    const auto it = peers.find(peer->handle.id);
    if (it == peers.end() || it.value() != peer)
        return;
    peers.erase(it);
    if (peer->stall)
        peer->stall->cancel();
    peer->stall.reset();
    peer->write.reset();
    peer->read.reset();
    if (peer->fd >= 0)
        ::close(std::exchange(peer->fd, -1));
    failAllPending(*peer, BrowserBridgeFailure::connectionLost);
    peer->output.clear();
    emitEvent({BrowserBridgeEvent::Disconnected{peer->handle}});
}

BrowserConnection BrowserBridgeCore::snapshot(const Peer& p) {
    return {p.handle, p.browser, p.hostPID, p.chromePID, p.profile, p.version, p.extensionVersion, p.ready};
}

std::vector<BrowserConnection> BrowserBridgeCore::connectionList(const Peers& table) {
    std::vector<BrowserConnection> list;
    if (table.isEmpty())
        return list;
    list.reserve(std::size_t(table.size()));
    for (const auto& peer : table)
        list.push_back(snapshot(*peer));
    return list;
}

void BrowserBridgeCore::emitEvent(BrowserBridgeEvent event) {
    if (tornDown_ || !config.events)
        return;
    callbacks->post([events = config.events, event = std::move(event)] { events->bridgeEvent(event); });
}

void BrowserBridgeCore::diagnostic(const char* text, BrowserKind browser, std::optional<std::int32_t> hostPID,
                                   std::optional<std::int32_t> chromePID) {
    emitEvent({BrowserBridgeEvent::Diagnostic{QString::fromLatin1(text), hostPID, chromePID, browser}});
}

int BrowserBridgeCore::safariCount() const {
    int n = 0;
    for (const auto& p : peers)
        n += p->browser == BrowserKind::safari ? 1 : 0;
    return n;
}

} // namespace zv
