#include "agent/wire/BrowserRelayWire.h"
#include "bridge/BrowserBridgeCore.h"
#include "foundation/EventLoopQueue.h"
#include "foundation/Json.h"
#include "foundation/Scheduler.h"
#include <QDir>
#include <QFile>

#include <QSocketNotifier>

#include <cerrno>
#include <cmath>
#include <sys/socket.h>
#include <unistd.h>

namespace zv {

namespace detail_BrowserBridgeSafari {

// A string of 1 to `max` UTF-8 bytes.
std::optional<QString> boundedString(const QJsonObject& o, QStringView key, qsizetype min, qsizetype max) {
    const auto s = json::string(o, key);
    if (!s)
        return std::nullopt;
    const qsizetype bytes = s->toUtf8().size();
    if (bytes < min || bytes > max)
        return std::nullopt;
    return s;
}

} // namespace detail_BrowserBridgeSafari

std::expected<void, BrowserBridgeStartError> BrowserBridgeCore::startSafari(const QString& containerFolder) {
    using C = BrowserBridgeStartError::Case;
    if (safari.fd >= 0)
        return std::unexpected(BrowserBridgeStartError{C::alreadyRunning, 0});
    const auto path = BrowserBridge::safariSocketPath(config.bundleIdentifier, containerFolder);
    if (!config.safari || !config.bundleIdentifier || !path)
        return std::unexpected(BrowserBridgeStartError{C::invalidBundle, 0});
    // The container is shared with the handler only: it must be ours and closed to everyone else.
    if (!wire::isPrivateFolder(QFile::encodeName(QDir::cleanPath(containerFolder)).toStdString()))
        return std::unexpected(BrowserBridgeStartError{C::unsafeDirectory, 0});
    if (auto opened = openListener(*path, safari, &BrowserBridgeCore::acceptRelays); !opened)
        return opened;
    std::weak_ptr<BrowserBridgeCore> weak = weak_from_this();
    safariLiveness = Scheduler::current().every(*queue, kLivenessTick, Duration(0), [weak] {
        if (auto core = weak.lock())
            core->livenessTick();
    });
    return {};
}

void BrowserBridgeCore::announceToSafari() {
    if (safari.fd < 0 || !config.safari)
        return;
    const auto payload =
        BrowserFrames::encodeObject(QJsonObject{{QStringLiteral("type"), QStringLiteral("hello")},
                                                {QStringLiteral("instance"), QStringLiteral("*")}});
    if (payload)
        config.safari->sendToSafari(*payload);
}

void BrowserBridgeCore::dropSafariConnections() {
    const auto all = peers.values();
    for (const auto& peer : all)
        if (peer->browser == BrowserKind::safari)
            drop(peer);
}

void BrowserBridgeCore::acceptRelays() {
    for (int i = 0; i < kAcceptsPerWakeUp && safari.fd >= 0; ++i) {
        const int fd = ::accept4(safari.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const bool admitted =
            relays.size() < kMaxRelays && config.bundleIdentifier && config.checks &&
            config.checks->verifySafariRelay(fd, *config.bundleIdentifier + QStringLiteral(".safari"));
        if (!admitted) {
            diagnostic("relay_rejected", BrowserKind::safari);
            ::close(fd);
            continue;
        }
        const char greeting = char(wire::kBrowserRelayGreeting);
        if (::send(fd, &greeting, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
            ::close(fd);
            continue;
        }
        auto relay = std::make_unique<Relay>();
        relay->fd = fd;
        relay->input.bigEndian = true;
        relay->source.reset(new QSocketNotifier(qintptr(fd), QSocketNotifier::Read));
        std::weak_ptr<BrowserBridgeCore> weak = weak_from_this();
        QObject::connect(relay->source.get(), &QSocketNotifier::activated, relay->source.get(), [weak, fd] {
            if (auto core = weak.lock())
                core->readRelay(fd);
        });
        const Relay* raw = relay.get();
        relay->timer = Scheduler::current().after(*queue, kRelayTimeout, [weak, fd, raw] {
            auto core = weak.lock();
            if (!core)
                return;
            const auto it = core->relays.find(fd);
            if (it == core->relays.end() || it->second.get() != raw)
                return;
            core->diagnostic("relay_timeout", BrowserKind::safari);
            core->removeRelay(fd);
        });
        relays[fd] = std::move(relay);
    }
}

void BrowserBridgeCore::removeRelay(int fd) {
    const auto it = relays.find(fd);
    if (it == relays.end())
        return;
    it->second->timer.cancel();
    it->second->source.reset();
    ::close(fd);
    relays.erase(it);
}

void BrowserBridgeCore::readRelay(int fd) {
    const auto it = relays.find(fd);
    if (it == relays.end())
        return;
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    const ssize_t n = ::read(fd, chunk.data(), std::size_t(chunk.size()));
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        removeRelay(fd);
        return;
    }
    chunk.truncate(qsizetype(n));
    const auto payloads = it->second->input.append(chunk);
    if (!payloads) {
        diagnostic("malformed_frame", BrowserKind::safari);
        removeRelay(fd);
        return;
    }
    if (payloads->empty())
        return;
    const QByteArray payload = payloads->front();
    removeRelay(fd);
    handleEnvelope(payload);
}

void BrowserBridgeCore::handleEnvelope(const QByteArray& envelopeBytes) {
    using detail_BrowserBridgeSafari::boundedString;
    const QJsonObject envelope = json::parseObject(envelopeBytes).value_or(QJsonObject());
    const auto message = json::object(envelope, u"message");
    if (!message)
        return;
    const auto instance = boundedString(*message, u"instance", 1, kMaxFieldBytes);
    if (!instance)
        return;
    const auto payload = BrowserFrames::encodeObject(*message);
    if (!payload)
        return;
    std::optional<QString> profile;
    const QJsonValue profileValue = envelope.value(QLatin1String("profile"));
    if (profileValue.isString()) {
        profile = boundedString(envelope, u"profile", 0, kMaxFieldBytes);
        if (!profile)
            return;
    } else if (!profileValue.isNull()) {
        return; // missing, or another type
    }
    const QString event = json::string(*message, u"event").value_or(QString());
    const bool announces = event == QLatin1String("hello") || event == QLatin1String("heartbeat");

    std::shared_ptr<Peer> known;
    for (const auto& p : std::as_const(peers))
        if (p->browser == BrowserKind::safari && p->instance == instance)
            known = p;
    if (known) {
        known->lastSeen = now();
        if (!announces && !handleMessage(known, *payload))
            diagnostic("malformed_frame", BrowserKind::safari);
        return;
    }
    if (!announces)
        return;
    const auto protocol = json::integer(*message, u"protocol");
    const auto extension = boundedString(*message, u"extensionVersion", 1, kMaxFieldBytes);
    const auto bootAt = json::number(*message, u"bootAt");
    if (!protocol || *protocol < 0 || !extension || !bootAt || !std::isfinite(*bootAt)) {
        diagnostic("malformed_frame", BrowserKind::safari);
        return;
    }
    for (const auto& p : std::as_const(peers))
        if (p->browser == BrowserKind::safari && p->profile == profile && p->bootAt >= *bootAt)
            return;
    if (safariCount() >= kMaxSafariInstances) {
        diagnostic("safari_instances_full", BrowserKind::safari);
        return;
    }
    auto peer = std::make_shared<Peer>();
    peer->handle = {QUuid::createUuid(), ++serial};
    peer->browser = BrowserKind::safari;
    peer->instance = instance;
    peer->profile = profile;
    peer->bootAt = *bootAt;
    peer->version = protocol;
    peer->extensionVersion = extension;
    peer->lastSeen = now();
    peers.insert(peer->handle.id, peer);
    emitEvent({BrowserBridgeEvent::Connected{snapshot(*peer)}});
    emitEvent({BrowserBridgeEvent::Hello{snapshot(*peer)}});
    if (*protocol == 1)
        startClearAll(peer);
}

void BrowserBridgeCore::livenessTick() {
    const Duration current = now();
    const auto all = peers.values();
    for (const auto& peer : all) {
        if (peer->browser == BrowserKind::safari && current - peer->lastSeen >= kSilence) {
            diagnostic("safari_silent", BrowserKind::safari);
            drop(peer);
        }
    }
}

bool BrowserBridgeCore::deduplicate(const std::shared_ptr<Peer>& peer) {
    std::vector<std::shared_ptr<Peer>> same;
    for (const auto& p : std::as_const(peers))
        if (p != peer && p->browser == BrowserKind::safari && p->profile == peer->profile)
            same.push_back(p);
    for (const auto& p : same) {
        if (p->ready && p->bootAt > peer->bootAt) {
            drop(peer);
            return true;
        }
    }
    for (const auto& p : same)
        if (p->bootAt <= peer->bootAt)
            drop(p);
    return false;
}

} // namespace zv
