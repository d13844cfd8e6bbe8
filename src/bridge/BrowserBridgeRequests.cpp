#include "base/Uuid.h"
#include "bridge/BrowserBridgeCore.h"
#include "foundation/EventLoopQueue.h"
#include "foundation/Json.h"
#include "foundation/Scheduler.h"

#include <QJsonDocument>

namespace zv {

namespace detail_BrowserBridgeRequests {

bool isRequestType(const QString& type) {
    static const char* const kTypes[] = {"tag_query", "context", "write", "probe",
                                         "release",   "next",    "focus"};
    for (const char* t : kTypes)
        if (type == QLatin1String(t))
            return true;
    return false;
}

} // namespace detail_BrowserBridgeRequests

void BrowserBridgeCore::prepareSend(QJsonObject message, BrowserConnectionID to, Duration deadline,
                                    BrowserBridge::Completion completion) {
    const auto it = peers.constFind(to.id);
    if (it == peers.cend() || it.value()->handle.run != to.run) {
        completion(BrowserBridgeFailure::connectionLostBeforeSend);
        return;
    }
    const std::shared_ptr<Peer> peer = it.value();
    if (!peer->version) {
        completion(BrowserBridgeFailure::notReady);
        return;
    }
    if (*peer->version != 1) {
        completion(BrowserBridgeFailure::unsupportedProtocol);
        return;
    }
    if (!peer->ready || (peer->browser == BrowserKind::safari && now() - peer->lastSeen >= kSilence)) {
        completion(BrowserBridgeFailure::notReady);
        return;
    }
    const auto type = json::string(message, u"type");
    const auto token = json::string(message, u"token");
    if (!type || !detail_BrowserBridgeRequests::isRequestType(*type) || !token || token->isEmpty()) {
        completion(BrowserBridgeFailure::invalidRequest);
        return;
    }
    const Duration current = now();
    const qint64 nowMs = wallMs();
    if (current >= deadline) {
        completion(BrowserBridgeFailure::expiredBeforeSend);
        return;
    }
    if (const auto d = json::number(message, u"deadline"); d && double(nowMs) > *d) {
        completion(BrowserBridgeFailure::expiredBeforeSend);
        return;
    }
    if (!message.contains(QLatin1String("sentAt")))
        message.insert(QStringLiteral("sentAt"), nowMs);
    if (!message.contains(QLatin1String("deadline")))
        message.insert(QStringLiteral("deadline"),
                       nowMs +
                           std::chrono::duration_cast<std::chrono::milliseconds>(deadline - current).count());
    enqueue(peer, std::move(message), token, deadline, std::move(completion));
}

void BrowserBridgeCore::enqueue(const std::shared_ptr<Peer>& peer, QJsonObject object,
                                std::optional<QString> token, Duration deadline,
                                BrowserBridge::Completion completion) {
    if (!isCurrent(peer->handle.id, peer.get())) {
        completion(BrowserBridgeFailure::connectionLostBeforeSend);
        return;
    }
    if (now() >= deadline) {
        completion(BrowserBridgeFailure::expiredBeforeSend);
        return;
    }
    if (peer->pending.size() >= kMaxPending) {
        completion(BrowserBridgeFailure::busy);
        return;
    }
    const QString id = QString::fromStdString(makeUuidText());
    object.insert(QStringLiteral("id"), id);
    if (peer->instance)
        object.insert(QStringLiteral("instance"), *peer->instance);
    const QByteArray payload = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const auto frame = BrowserFrames::frame(payload, true);
    if (!frame) {
        completion(BrowserBridgeFailure::invalidRequest);
        return;
    }
    if (peer->browser == BrowserKind::safari) {
        if (!config.safari || !config.safari->sendToSafari(payload)) {
            completion(BrowserBridgeFailure::connectionLostBeforeSend);
            return;
        }
    } else if (peer->output.size() + frame->size() > kOutputLimit) {
        completion(BrowserBridgeFailure::busy);
        return;
    }
    Pending entry;
    entry.run = peer->handle.run;
    entry.token = std::move(token);
    entry.deadline = deadline;
    entry.complete = std::move(completion);
    std::weak_ptr<BrowserBridgeCore> weak = weak_from_this();
    const QUuid peerId = peer->handle.id;
    const BrowserConnectionID handle = peer->handle;
    entry.timer = Scheduler::current().after(*queue, std::max(Duration(0), deadline - now()),
                                             [weak, peerId, handle, id] {
                                                 if (auto core = weak.lock())
                                                     core->requestExpired(peerId, handle, id);
                                             });
    peer->pending.emplace(id, std::move(entry));
    if (peer->browser == BrowserKind::chrome)
        queueOutput(*peer, *frame);
}

void BrowserBridgeCore::requestExpired(const QUuid& peerId, BrowserConnectionID handle,
                                       const QString& requestId) {
    const auto it = peers.constFind(peerId);
    if (it == peers.cend() || it.value()->handle != handle)
        return;
    auto& pending = it.value()->pending;
    const auto entry = pending.find(requestId);
    if (entry == pending.end())
        return;
    auto complete = std::move(entry->second.complete);
    pending.erase(entry);
    complete(BrowserBridgeFailure::timedOut);
}

void BrowserBridgeCore::handleReply(Peer& peer, const QJsonObject& reply, const QByteArray& payload) {
    const QString id = reply.value(QLatin1String("id")).toString();
    const auto entry = peer.pending.find(id);
    if (entry == peer.pending.end() || entry->second.run != peer.handle.run)
        return;
    if (entry->second.token && json::string(reply, u"token") != entry->second.token)
        return;
    Pending done = std::move(entry->second);
    peer.pending.erase(entry);
    done.timer.cancel();
    if (now() < done.deadline)
        done.complete(BrowserMessage{payload});
    else
        done.complete(BrowserBridgeFailure::timedOut);
}

void BrowserBridgeCore::failAllPending(Peer& peer, BrowserBridgeFailure failure) {
    auto pending = std::exchange(peer.pending, {});
    for (auto& [id, entry] : pending) {
        entry.timer.cancel();
        if (entry.complete)
            entry.complete(failure);
    }
}

} // namespace zv
